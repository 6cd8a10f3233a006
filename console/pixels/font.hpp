// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The PC's VGA 8 x 16 text font: all 256 code page 437 glyphs. The table is generated at build time
// from the installed console font (console/pixels/font_table.cmake), not kept in the repository.

#include <array>
#include <cstdint>

namespace console::pixels {

// One glyph: 16 rows, top first; in each row bit 7 is the leftmost of its 8 pixels.
using GlyphRows = std::array<std::uint8_t, 16>;

// Indexed by glyph code (code page 437).
extern const std::array<GlyphRows, 256> vga_font;

}  // namespace console::pixels
