// SPDX-License-Identifier: GPL-2.0-or-later
#include "packaging/icon/png.hpp"

#include <zlib.h>

#include <stdexcept>
#include <string_view>

namespace packaging {

namespace {

// Builds a PNG file in memory as one byte string: signature, header chunk, a single chunk of
// compressed pixels, end chunk. png_rgba lays out the raw rows, deflated packs them and put_chunk
// frames each part, with numbers written high byte first as PNG requires.
void put_u32(std::string& out, std::uint32_t v) {
    out += static_cast<char>(v >> 24);
    out += static_cast<char>(v >> 16);
    out += static_cast<char>(v >> 8);
    out += static_cast<char>(v);
}

// One chunk: length, type, data, and the CRC-32 of type and data.
void put_chunk(std::string& out, std::string_view type, std::string_view data) {
    // The length leaves out the type: IEND is written with length 0, though its checksum still
    // covers four bytes.
    put_u32(out, static_cast<std::uint32_t>(data.size()));
    const std::string body = std::string(type) + std::string(data);
    out += body;
    put_u32(out, static_cast<std::uint32_t>(::crc32(0, reinterpret_cast<const Bytef*>(body.data()),
                                                    static_cast<uInt>(body.size()))));
}

std::string deflated(const std::string& raw) {
    // compressBound gives the worst case, so the buffer is large enough; compress2 then sets size
    // to the length really used, and the resize drops the rest.
    uLongf size = compressBound(static_cast<uLong>(raw.size()));
    std::string out(size, '\0');
    if (compress2(reinterpret_cast<Bytef*>(out.data()), &size,
                  reinterpret_cast<const Bytef*>(raw.data()), static_cast<uLong>(raw.size()),
                  Z_BEST_COMPRESSION) != Z_OK)
        throw std::runtime_error("png_rgba: zlib could not compress the image");
    out.resize(size);
    return out;
}

}  // namespace

std::string png_rgba(int width, int height, const std::vector<std::uint32_t>& argb) {
    if (width <= 0 || height <= 0 ||
        argb.size() != static_cast<std::size_t>(width) * static_cast<std::size_t>(height))
        throw std::invalid_argument("png_rgba: the pixels do not fill the image");
    std::string out = "\x89PNG\r\n\x1a\n";

    std::string header;
    put_u32(header, static_cast<std::uint32_t>(width));
    put_u32(header, static_cast<std::uint32_t>(height));
    header += '\x08';  // 8 bits a sample
    header += '\x06';  // RGBA
    header += '\x00';  // deflate
    header += '\x00';  // adaptive filtering (each row says its filter)
    header += '\x00';  // not interlaced
    put_chunk(out, "IHDR", header);

    // Each row: filter type 0 (none), then its pixels as R, G, B, A.
    std::string raw;
    raw.reserve((static_cast<std::size_t>(width) * 4 + 1) * static_cast<std::size_t>(height));
    for (int y = 0; y < height; ++y) {
        // Added as a char, since the string literal "\x00" would count as empty and append
        // nothing.
        raw += '\x00';
        for (int x = 0; x < width; ++x) {
            const std::uint32_t p = argb[static_cast<std::size_t>(y) * width + x];
            // Alpha is the top byte of the pixel but goes last in the file: 0x80112233 becomes 11
            // 22 33 80.
            raw += static_cast<char>(p >> 16);
            raw += static_cast<char>(p >> 8);
            raw += static_cast<char>(p);
            raw += static_cast<char>(p >> 24);
        }
    }
    put_chunk(out, "IDAT", deflated(raw));
    put_chunk(out, "IEND", "");
    return out;
}

}  // namespace packaging
