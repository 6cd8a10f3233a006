// SPDX-License-Identifier: GPL-2.0-or-later
#include "console/pixels/pixels.hpp"

#include "console/blink.hpp"
#include "console/pixels/font.hpp"

namespace console::pixels {

namespace {

// Takes a plain function pointer, so the lambdas passed in must not capture anything.
Palette pack(std::uint32_t (*pixel)(Rgb)) {
    Palette palette{};
    for (std::size_t i = 0; i < palette.size(); ++i) palette[i] = pixel(text_palette[i]);
    return palette;
}

}  // namespace

Palette palette_xrgb() {
    return pack([](Rgb c) { return std::uint32_t{c.r} << 16 | std::uint32_t{c.g} << 8 | c.b; });
}

Palette palette_rgba_bytes() {
    return pack([](Rgb c) {
        // Brown (AA, 55, 00) becomes 0xFF0055AA, which a little-endian machine stores as AA 55 00
        // FF.
        return std::uint32_t{0xFF} << 24 | std::uint32_t{c.b} << 16 | std::uint32_t{c.g} << 8 | c.r;
    });
}

std::uint16_t glyph_row9(std::uint8_t glyph, int row) {
    const std::uint16_t eight = vga_font[glyph][static_cast<std::size_t>(row)];
    const bool line_drawing = glyph >= 0xC0 && glyph <= 0xDF;
    // The shift frees bit 0 for the ninth column. A full row 0xFF becomes 0x1FF for a line-drawing
    // glyph and 0x1FE for any other.
    return static_cast<std::uint16_t>(eight << 1 | (line_drawing ? (eight & 1) : 0));
}

namespace {
constexpr Duration cursor_half_period = blink_half_period / 2;
}  // namespace

Phase phase_at(Duration now) {
    if (now < Duration::zero()) now = -now;
    return {blink_shown_at(now), (now / cursor_half_period) % 2 == 0};
}

Duration next_turn(Duration now, bool cursor_shown) {
    if (!cursor_shown || now < Duration::zero()) return next_blink_turn(now);
    // Strictly later than `now`: exactly on a turn, it gives the following one, so a caller
    // waiting for it does not get the same moment back.
    return (now / cursor_half_period + 1) * cursor_half_period;
}

CellLook look_of(ScreenCell cell, bool cursor_here, Phase phase) {
    CellLook look;
    look.fg = cell.attribute & 0x0F;
    // Only three bits, because bit 7 is the blink: 0x9E is a blinking glyph in colour 14 on
    // background 1.
    look.bg = (cell.attribute >> 4) & 0x07;
    const bool blinks = (cell.attribute & 0x80) != 0;
    // A blinking glyph in its hidden half leaves only the background.
    look.glyph = blinks && !phase.blink_shown ? glyph::blank : cell.glyph;
    look.underline = cursor_here && phase.cursor_shown;
    return look;
}

void draw_cell(CellLook look, const Palette& palette, std::uint32_t* at, std::ptrdiff_t pitch) {
    const std::uint32_t fg = palette[look.fg];
    const std::uint32_t bg = palette[look.bg];
    for (int row = 0; row < cell_height; ++row, at += pitch) {
        std::uint16_t bits = glyph_row9(look.glyph, row);
        // Replaces the glyph's bits on these rows, so all nine pixels take the foreground, even
        // when the glyph is blinked off.
        if (look.underline && row >= cursor_top_row && row <= cursor_bottom_row) bits = 0x1FF;
        for (int x = 0; x < cell_width; ++x) at[x] = (bits >> (cell_width - 1 - x)) & 1 ? fg : bg;
    }
}

Picture::Picture(const Palette& palette)
    : palette_(palette),
      pixels_(static_cast<std::size_t>(picture_width) * picture_height, palette[0]) {
    // An update records each cell at most once, so the list never outgrows this.
    drawn_.reserve(cell_count);
}

const std::vector<int>& Picture::update(const ScreenSnapshot& snapshot, Phase phase) {
    drawn_.clear();
    has_blink_ = false;
    has_cursor_ = snapshot.cursor_visible;
    // The cursor is 1-based and the index 0-based: row 2, column 5 is cell 84.
    const int cursor = (snapshot.cursor_row - 1) * ScreenSnapshot::cols + snapshot.cursor_col - 1;
    for (int i = 0; i < cell_count; ++i) {
        const ScreenCell cell = snapshot.cells[static_cast<std::size_t>(i)];
        // Noted before the skip below, so an unchanged blinking cell still counts.
        has_blink_ = has_blink_ || (cell.attribute & 0x80) != 0;
        const CellLook look = look_of(cell, snapshot.cursor_visible && i == cursor, phase);
        CellLook& shown = shown_[static_cast<std::size_t>(i)];
        // Compares looks, not cells, so a blink or cursor turn redraws just the cells it alters.
        // While valid_ is false, shown_ does not describe the pixels and must not be trusted.
        if (valid_ && look == shown) continue;
        shown = look;
        const int row = i / ScreenSnapshot::cols;
        const int col = i % ScreenSnapshot::cols;
        // Rows advance by whole cell heights: cell 82 (row 1, column 2, from 0) starts at pixel 1
        // * 16 * 720 + 2 * 9 = 11538.
        draw_cell(look, palette_,
                  pixels_.data() + static_cast<std::ptrdiff_t>(row) * cell_height * picture_width +
                      col * cell_width,
                  picture_width);
        drawn_.push_back(i);
    }
    valid_ = true;
    return drawn_;
}

}  // namespace console::pixels
