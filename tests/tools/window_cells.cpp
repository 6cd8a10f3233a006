// SPDX-License-Identifier: GPL-2.0-or-later
// Reads a window's pixels back as the Screen: an xwd capture of a 720 x 400 window is cut into
// 9 x 16 cells, and each cell is matched against every glyph of the VGA font in two colours.
// Prints 25 rows of glyph pictures (the characters of the fixtures), then 25 rows of colours
// (each cell's foreground as a hex digit 0..f, a blank where the cell shows only black, '?' for
// a colour outside the palette), then "cursor ROW COL" where a cell shows the cursor's underline,
// or "cursor none". A cell that matches no glyph prints '?' and makes the exit status 1.
//
// Usage: window_cells FILE.xwd

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "console/pixels/pixels.hpp"
#include "tests/support/pictures.hpp"

namespace {

using namespace console::pixels;

std::uint32_t big_endian(const std::vector<std::uint8_t>& d, std::size_t at) {
    return std::uint32_t{d[at]} << 24 | std::uint32_t{d[at + 1]} << 16 |
           std::uint32_t{d[at + 2]} << 8 | d[at + 3];
}

int shift_of(std::uint32_t mask) {
    int s = 0;
    while (mask != 0 && (mask & 1) == 0) {
        mask >>= 1;
        ++s;
    }
    return s;
}

struct Image {
    int w = 0;
    int h = 0;
    std::vector<std::uint32_t> rgb;  // 0x00RRGGBB
    std::uint32_t at(int x, int y) const { return rgb[static_cast<std::size_t>(y * w + x)]; }
};

std::optional<Image> read_xwd(const char* path) {
    std::ifstream in(path, std::ios::binary);
    const std::vector<std::uint8_t> d((std::istreambuf_iterator<char>(in)),
                                      std::istreambuf_iterator<char>());
    if (d.size() < 100) return std::nullopt;
    // The header: 25 big-endian 32-bit fields.
    const auto field = [&](int i) { return big_endian(d, static_cast<std::size_t>(i) * 4); };
    const std::uint32_t header_size = field(0);
    const std::uint32_t format = field(2);
    const int w = static_cast<int>(field(4));
    const int h = static_cast<int>(field(5));
    const std::uint32_t byte_order = field(7);
    const std::uint32_t bits_per_pixel = field(11);
    const std::uint32_t bytes_per_line = field(12);
    const std::uint32_t masks[3] = {field(14), field(15), field(16)};
    const std::uint32_t colours = field(19);
    if (format != 2 || bits_per_pixel != 32) {
        std::cerr << "window_cells: only 32-bit ZPixmap captures are read\n";
        return std::nullopt;
    }
    const std::size_t pixels_at = header_size + static_cast<std::size_t>(colours) * 12;
    if (d.size() < pixels_at + static_cast<std::size_t>(bytes_per_line) * h) return std::nullopt;
    Image image{w, h, std::vector<std::uint32_t>(static_cast<std::size_t>(w * h))};
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const std::size_t p = pixels_at + static_cast<std::size_t>(y) * bytes_per_line +
                                  static_cast<std::size_t>(x) * 4;
            const std::uint32_t v =
                byte_order == 0 ? (std::uint32_t{d[p + 3]} << 24 | std::uint32_t{d[p + 2]} << 16 |
                                   std::uint32_t{d[p + 1]} << 8 | d[p])
                                : big_endian(d, p);
            std::uint32_t rgb = 0;
            for (const std::uint32_t m : masks) {
                rgb = rgb << 8 | ((v & m) >> shift_of(m) & 0xFF);
            }
            image.rgb[static_cast<std::size_t>(y * w + x)] = rgb;
        }
    }
    return image;
}

int colour_number(std::uint32_t rgb) {
    const Palette palette = palette_xrgb();
    for (int i = 0; i < 16; ++i) {
        if (palette[static_cast<std::size_t>(i)] == rgb) return i;
    }
    return -1;
}

struct Cell {
    std::optional<int> glyph;  // nothing: no glyph matches
    int fg = -1;               // -1: nothing lit; -2: a colour outside the palette
    bool cursor = false;
};

// The glyph whose nine-column rows are `rows` (rows 13 and 14 left out when `skip_cursor`).
std::optional<int> glyph_of(const std::uint16_t (&rows)[16], bool skip_cursor) {
    // Blank first: codes 0, 32 and 255 all look blank.
    for (int n = 0; n < 256; ++n) {
        const int g = (n + 32) % 256;
        bool same = true;
        for (int r = 0; r < 16 && same; ++r) {
            if (skip_cursor && (r == cursor_top_row || r == cursor_bottom_row)) continue;
            same = glyph_row9(static_cast<std::uint8_t>(g), r) == rows[r];
        }
        if (same) return g;
    }
    return std::nullopt;
}

Cell read_cell(const Image& image, int row, int col) {
    const int x0 = col * cell_width;
    const int y0 = row * cell_height;
    // The game draws on black: anything not black is the foreground.
    const std::uint32_t black = palette_xrgb()[0];
    std::optional<std::uint32_t> fg;
    bool two_colours = true;
    std::uint16_t rows[16] = {};
    for (int y = 0; y < cell_height; ++y) {
        for (int x = 0; x < cell_width; ++x) {
            const std::uint32_t p = image.at(x0 + x, y0 + y);
            if (p == black) continue;
            if (fg && *fg != p) two_colours = false;
            fg = p;
            rows[y] = static_cast<std::uint16_t>(rows[y] | 1 << (cell_width - 1 - x));
        }
    }
    Cell cell;
    if (!two_colours) return cell;
    cell.fg = fg ? colour_number(*fg) : -1;
    if (fg && cell.fg < 0) cell.fg = -2;
    cell.glyph = glyph_of(rows, false);
    if (!cell.glyph && rows[cursor_top_row] == 0x1FF && rows[cursor_bottom_row] == 0x1FF) {
        cell.glyph = glyph_of(rows, true);
        cell.cursor = cell.glyph.has_value();
    }
    return cell;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: window_cells FILE.xwd\n";
        return 2;
    }
    const std::optional<Image> image = read_xwd(argv[1]);
    if (!image) {
        std::cerr << "window_cells: cannot read " << argv[1] << "\n";
        return 2;
    }
    if (image->w != picture_width || image->h != picture_height) {
        std::cerr << "window_cells: the capture is " << image->w << " x " << image->h
                  << ", not the PC's 720 x 400\n";
        return 2;
    }
    int status = 0;
    std::string glyphs;
    std::string colours;
    std::string cursor = "cursor none";
    for (int row = 0; row < 25; ++row) {
        for (int col = 0; col < 80; ++col) {
            const Cell c = read_cell(*image, row, col);
            if (!c.glyph) status = 1;
            glyphs += c.glyph
                          ? testing_support::picture_of_glyph(static_cast<std::uint8_t>(*c.glyph))
                          : "?";
            colours += c.fg == -1 ? ' ' : c.fg == -2 ? '?' : "0123456789abcdef"[c.fg];
            if (c.cursor)
                cursor = "cursor " + std::to_string(row + 1) + " " + std::to_string(col + 1);
        }
        glyphs += '\n';
        colours += '\n';
    }
    std::cout << glyphs << colours << cursor << '\n';
    return status;
}
