// SPDX-License-Identifier: GPL-2.0-or-later
#include "packaging/icon/face_icon.hpp"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace packaging {

namespace {

// The PC's 720 x 400 text picture fills a 4:3 screen: a pixel is (400 / 3) / (720 / 4) = 1.35
// times as tall as it is wide.
constexpr double pixel_aspect = (720.0 / 4.0) / (400.0 / 3.0);
// The face fills this share of the icon's side; the rest is the black of the screen around it.
constexpr double fill = 0.875;

bool lit(const console::pixels::GlyphRows& glyph, int row, int col) {
    return (glyph[static_cast<std::size_t>(row)] >> (7 - col)) & 1;
}

}  // namespace

std::vector<std::uint8_t> glyph_icon(const console::pixels::GlyphRows& glyph, int size,
                                     console::pixels::Rgb ink, console::pixels::Rgb paper) {
    if (size <= 0) throw std::invalid_argument("glyph_icon: size must be positive");
    // The lit pixels' bounds.
    int top = 16, bottom = -1, left = 8, right = -1;
    for (int row = 0; row < 16; ++row)
        for (int col = 0; col < 8; ++col)
            if (lit(glyph, row, col)) {
                top = std::min(top, row);
                bottom = std::max(bottom, row);
                left = std::min(left, col);
                right = std::max(right, col);
            }

    std::vector<std::uint8_t> rgb;
    rgb.reserve(static_cast<std::size_t>(size) * static_cast<std::size_t>(size) * 3);
    const int rows = bottom - top + 1;
    const int cols = right - left + 1;
    // Image pixels per font pixel, across and down.
    const double scale = rows > 0 ? fill * size / std::max<double>(cols, rows * pixel_aspect) : 1.0;
    const double sx = scale;
    const double sy = scale * pixel_aspect;
    const double x0 = (size - cols * sx) / 2.0;
    const double y0 = (size - rows * sy) / 2.0;
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            // The font pixel under this image pixel's centre.
            const int col = static_cast<int>(std::floor((x + 0.5 - x0) / sx));
            const int row = static_cast<int>(std::floor((y + 0.5 - y0) / sy));
            const bool on = rows > 0 && row >= 0 && row < rows && col >= 0 && col < cols &&
                            lit(glyph, top + row, left + col);
            const console::pixels::Rgb c = on ? ink : paper;
            rgb.insert(rgb.end(), {c.r, c.g, c.b});
        }
    }
    return rgb;
}

std::vector<std::uint8_t> face_icon(int size) {
    // The player is glyph 1, drawn in GREY (7) on black.
    return glyph_icon(console::pixels::vga_font[1], size, console::pixels::text_palette[7],
                      console::pixels::text_palette[0]);
}

}  // namespace packaging
