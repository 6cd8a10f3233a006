// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The PC's picture of the Screen: 720 x 400 pixels, each cell 9 x 16 from the VGA font, in the
// 16-colour text palette, blinking cells in step with the blink phase, the cursor as the PC's
// underline. Standard library only: the window draws it into its surface, the web page onto a
// canvas.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "console/clock.hpp"
#include "console/screen.hpp"

namespace console::pixels {

inline constexpr int cell_width = 9;
inline constexpr int cell_height = 16;
inline constexpr int picture_width = ScreenSnapshot::cols * cell_width;    // 720
inline constexpr int picture_height = ScreenSnapshot::rows * cell_height;  // 400
inline constexpr int cell_count = ScreenSnapshot::rows * ScreenSnapshot::cols;

// The cursor: an underline on pixel rows 13 and 14 of its cell, in the cell's foreground colour.
inline constexpr int cursor_top_row = 13;
inline constexpr int cursor_bottom_row = 14;

struct Rgb {
    std::uint8_t r = 0;
    std::uint8_t g = 0;
    std::uint8_t b = 0;
    bool operator==(const Rgb&) const = default;
};

// The 16 text colours by colour number; 6 is the PC's brown, not a dark yellow.
inline constexpr std::array<Rgb, 16> text_palette{{
    {0x00, 0x00, 0x00},  // 0 black
    {0x00, 0x00, 0xAA},  // 1 blue
    {0x00, 0xAA, 0x00},  // 2 green
    {0x00, 0xAA, 0xAA},  // 3 cyan
    {0xAA, 0x00, 0x00},  // 4 red
    {0xAA, 0x00, 0xAA},  // 5 magenta
    {0xAA, 0x55, 0x00},  // 6 brown
    {0xAA, 0xAA, 0xAA},  // 7 grey
    {0x55, 0x55, 0x55},  // 8 dark grey
    {0x55, 0x55, 0xFF},  // 9 light blue
    {0x55, 0xFF, 0x55},  // 10 light green
    {0x55, 0xFF, 0xFF},  // 11 light cyan
    {0xFF, 0x55, 0x55},  // 12 light red
    {0xFF, 0x55, 0xFF},  // 13 light magenta
    {0xFF, 0xFF, 0x55},  // 14 yellow
    {0xFF, 0xFF, 0xFF},  // 15 bright white
}};

// The 16 colours as pixel values in the format of whatever the picture is drawn into.
using Palette = std::array<std::uint32_t, 16>;
// 0x00RRGGBB: X11 and SDL surfaces of 24-bit depth.
Palette palette_xrgb();
// Bytes R, G, B, 255 in memory (as a little-endian 32-bit value): a canvas's ImageData.
Palette palette_rgba_bytes();

// The nine pixels of row `row` (0..15) of a glyph as the PC shows it, bit 8 the leftmost. The
// ninth column is blank, except for the line-drawing glyphs C0..DF, where it repeats the eighth so
// that lines and blocks join from cell to cell.
std::uint16_t glyph_row9(std::uint8_t glyph, int row);

// Where both blinks stand: the blinking glyphs' (about 1.9 Hz) and the cursor's own, twice as fast.
struct Phase {
    bool blink_shown = true;
    bool cursor_shown = true;
    bool operator==(const Phase&) const = default;
};
// Both phases at `now` on the shared blink clock (console/blink.hpp): the cursor turns at every
// half of the blink's half-period, so it is in step with the blink as well.
Phase phase_at(Duration now);
// The next moment after `now` at which the picture turns by itself: the blink's next turn, or
// the cursor's when it is shown.
Duration next_turn(Duration now, bool cursor_shown);

// What one cell shows: a glyph in a foreground colour on a background colour (0..15 both), and
// whether the cursor's underline is drawn over it.
struct CellLook {
    std::uint8_t glyph = 32;
    std::uint8_t fg = 7;
    std::uint8_t bg = 0;
    bool underline = false;
    bool operator==(const CellLook&) const = default;
};

// A cell's attribute: bit 7 blink (the glyph is hidden while the blink is off), bits 6..4 the
// background, bits 3..0 the foreground. `cursor_here`: the cursor is shown on this cell.
CellLook look_of(ScreenCell cell, bool cursor_here, Phase phase);

// Draws one 9 x 16 cell whose top-left pixel is `at`; `pitch` is the distance from one pixel row
// to the next, in pixels.
void draw_cell(CellLook look, const Palette& palette, std::uint32_t* at, std::ptrdiff_t pitch);

// The whole picture of the Screen, brought up to date cell by cell: only the cells that look
// different from what it shows are drawn again.
class Picture {
  public:
    explicit Picture(const Palette& palette);

    // Draws what changed since the last update. Returns the cells drawn as indices
    // (row - 1) * 80 + (col - 1), in increasing order; valid until the next update.
    const std::vector<int>& update(const ScreenSnapshot& snapshot, Phase phase);
    // The next update draws every cell.
    void invalidate() { valid_ = false; }

    // picture_width x picture_height pixels, row after row.
    std::span<const std::uint32_t> pixels() const { return pixels_; }
    // Whether the last update drew any blinking cell, or the cursor: then the picture changes
    // at the blink's next turn (or the cursor's) even when the Screen does not.
    bool has_blink() const { return has_blink_; }
    bool has_cursor() const { return has_cursor_; }

  private:
    Palette palette_;
    std::vector<std::uint32_t> pixels_;
    std::array<CellLook, cell_count> shown_{};
    std::vector<int> drawn_;
    bool valid_ = false;
    bool has_blink_ = false;
    bool has_cursor_ = false;
};

}  // namespace console::pixels
