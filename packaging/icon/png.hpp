// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// A PNG writer with the standard library only: 8-bit RGB, no filtering, the image data in
// stored (uncompressed) deflate blocks. Enough for the build's icons, which are small.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace packaging {

// The CRC-32 of PNG chunks and zip files (polynomial 0xEDB88320, reflected, inverted).
std::uint32_t crc32(std::string_view bytes);
// The Adler-32 checksum that ends a zlib stream.
std::uint32_t adler32(std::string_view bytes);
// A zlib stream of `bytes` in stored blocks of at most 65,535 bytes each.
std::string zlib_stored(std::string_view bytes);

// The PNG file of a width x height image given as rows of R, G, B bytes, top row first.
std::string png_rgb(int width, int height, const std::vector<std::uint8_t>& rgb);

}  // namespace packaging
