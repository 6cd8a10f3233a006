// SPDX-License-Identifier: GPL-2.0-or-later
#include "packaging/icon/png.hpp"

#include <algorithm>
#include <array>
#include <stdexcept>

namespace packaging {

namespace {

constexpr std::array<std::uint32_t, 256> crc_table() {
    std::array<std::uint32_t, 256> table{};
    for (std::uint32_t n = 0; n < 256; ++n) {
        std::uint32_t c = n;
        for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        table[n] = c;
    }
    return table;
}

void put_u32(std::string& out, std::uint32_t v) {
    out += static_cast<char>(v >> 24);
    out += static_cast<char>(v >> 16);
    out += static_cast<char>(v >> 8);
    out += static_cast<char>(v);
}

// One chunk: length, type, data, and the CRC of type and data.
void put_chunk(std::string& out, std::string_view type, std::string_view data) {
    put_u32(out, static_cast<std::uint32_t>(data.size()));
    const std::string body = std::string(type) + std::string(data);
    out += body;
    put_u32(out, crc32(body));
}

}  // namespace

std::uint32_t crc32(std::string_view bytes) {
    static constexpr std::array<std::uint32_t, 256> table = crc_table();
    std::uint32_t c = 0xFFFFFFFFu;
    for (const char ch : bytes) c = table[(c ^ static_cast<std::uint8_t>(ch)) & 0xFF] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}

std::uint32_t adler32(std::string_view bytes) {
    constexpr std::uint32_t mod = 65521;
    std::uint32_t a = 1;
    std::uint32_t b = 0;
    for (const char ch : bytes) {
        a = (a + static_cast<std::uint8_t>(ch)) % mod;
        b = (b + a) % mod;
    }
    return (b << 16) | a;
}

std::string zlib_stored(std::string_view bytes) {
    // Header: deflate with a 32 KB window, no dictionary, the check bits making it a multiple
    // of 31.
    std::string out = "\x78\x01";
    std::size_t at = 0;
    do {
        const std::size_t n = std::min<std::size_t>(bytes.size() - at, 65535);
        const bool last = at + n == bytes.size();
        out += static_cast<char>(last ? 1 : 0);  // BFINAL, BTYPE 00: stored
        out += static_cast<char>(n & 0xFF);      // LEN, then its complement, little-endian
        out += static_cast<char>(n >> 8);
        out += static_cast<char>(~n & 0xFF);
        out += static_cast<char>((~n >> 8) & 0xFF);
        out.append(bytes.substr(at, n));
        at += n;
    } while (at < bytes.size());
    put_u32(out, adler32(bytes));
    return out;
}

std::string png_rgb(int width, int height, const std::vector<std::uint8_t>& rgb) {
    if (width <= 0 || height <= 0 ||
        rgb.size() != static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 3)
        throw std::invalid_argument("png_rgb: the pixels do not fill the image");
    std::string out = "\x89PNG\r\n\x1a\n";

    std::string header;
    put_u32(header, static_cast<std::uint32_t>(width));
    put_u32(header, static_cast<std::uint32_t>(height));
    header += '\x08';  // 8 bits a sample
    header += '\x02';  // RGB
    header += '\x00';  // deflate
    header += '\x00';  // adaptive filtering (each row says its filter)
    header += '\x00';  // not interlaced
    put_chunk(out, "IHDR", header);

    // Each row: filter type 0 (none), then its pixels.
    const std::size_t row_bytes = static_cast<std::size_t>(width) * 3;
    std::string raw;
    raw.reserve((row_bytes + 1) * static_cast<std::size_t>(height));
    for (int y = 0; y < height; ++y) {
        raw += '\x00';
        raw.append(reinterpret_cast<const char*>(rgb.data()) + y * row_bytes, row_bytes);
    }
    put_chunk(out, "IDAT", zlib_stored(raw));
    put_chunk(out, "IEND", "");
    return out;
}

}  // namespace packaging
