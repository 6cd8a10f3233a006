// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// A PNG writer for the build's icons: 8-bit RGBA, no filtering, the image data deflated with
// zlib.

#include <cstdint>
#include <string>
#include <vector>

namespace packaging {

// The PNG file of a width x height image given as 0xAARRGGBB pixels (not premultiplied), top
// row first.
std::string png_rgba(int width, int height, const std::vector<std::uint32_t>& argb);

}  // namespace packaging
