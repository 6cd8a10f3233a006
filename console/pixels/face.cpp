// SPDX-License-Identifier: GPL-2.0-or-later
#include "console/pixels/face.hpp"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "console/pixels/pixels.hpp"

namespace console::pixels {

namespace {

// The PC's 720 x 400 text picture fills a 4:3 screen: a pixel is (400 / 3) / (720 / 4) = 1.35
// times as tall as it is wide.
constexpr double pixel_aspect = (720.0 / 4.0) / (400.0 / 3.0);
// The face fills this share of the picture's side.
constexpr double fill = 0.875;

bool lit(const GlyphRows& glyph, int row, int col) {
    return (glyph[static_cast<std::size_t>(row)] >> (7 - col)) & 1;
}

std::uint32_t opaque(Rgb c) {
    return 0xFF000000u | std::uint32_t{c.r} << 16 | std::uint32_t{c.g} << 8 | c.b;
}

}  // namespace

std::vector<std::uint32_t> glyph_picture(const GlyphRows& glyph, int size, std::uint32_t ink,
                                         std::uint32_t paper) {
    if (size <= 0) throw std::invalid_argument("glyph_picture: size must be positive");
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
    const auto n = static_cast<std::size_t>(size);
    std::vector<std::uint32_t> out(n * n, 0);
    if (bottom < 0) return out;
    const int rows = bottom - top + 1;
    const int cols = right - left + 1;

    // Outside: the unlit font pixels reached from beyond the glyph's bounds through unlit
    // neighbours across or down (a diagonal gap in an outline does not let the outside in).
    std::vector<bool> outside(static_cast<std::size_t>((rows + 2) * (cols + 2)), false);
    const auto at = [&](int r, int c) { return static_cast<std::size_t>(r * (cols + 2) + c); };
    std::vector<std::pair<int, int>> todo{{0, 0}};
    outside[at(0, 0)] = true;
    while (!todo.empty()) {
        const auto [r, c] = todo.back();
        todo.pop_back();
        constexpr int steps[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
        for (const auto& s : steps) {
            const int nr = r + s[0], nc = c + s[1];
            if (nr < 0 || nc < 0 || nr >= rows + 2 || nc >= cols + 2 || outside[at(nr, nc)])
                continue;
            const bool inside_bounds = nr >= 1 && nc >= 1 && nr <= rows && nc <= cols;
            if (inside_bounds && lit(glyph, top + nr - 1, left + nc - 1)) continue;
            outside[at(nr, nc)] = true;
            todo.emplace_back(nr, nc);
        }
    }

    // Picture pixels per font pixel, across and down.
    const double sx = fill * size / std::max<double>(cols, rows * pixel_aspect);
    const double sy = sx * pixel_aspect;
    const double x0 = (size - cols * sx) / 2.0;
    const double y0 = (size - rows * sy) / 2.0;
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            // The font pixel under this picture pixel's centre.
            const int col = static_cast<int>(std::floor((x + 0.5 - x0) / sx));
            const int row = static_cast<int>(std::floor((y + 0.5 - y0) / sy));
            if (row < 0 || row >= rows || col < 0 || col >= cols) continue;
            std::uint32_t& px = out[static_cast<std::size_t>(y) * n + static_cast<std::size_t>(x)];
            if (lit(glyph, top + row, left + col)) {
                px = ink;
            } else if (!outside[at(row + 1, col + 1)]) {
                px = paper;
            }
        }
    }
    return out;
}

std::vector<std::uint32_t> face_picture(int size) {
    // The player is glyph 1, drawn in GREY (7) on the screen's black.
    return glyph_picture(vga_font[1], size, opaque(text_palette[7]), opaque(text_palette[0]));
}

}  // namespace console::pixels
