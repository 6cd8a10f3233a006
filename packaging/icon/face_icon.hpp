// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The game's icon: the player's smiling face, glyph 1 of the VGA font, grey on black as the game
// shows it, each font pixel drawn 1.35 times as tall as wide, as on the PC's 4:3 screen.

#include <cstdint>
#include <vector>

#include "console/pixels/font.hpp"
#include "console/pixels/pixels.hpp"

namespace packaging {

// A size x size RGB image of the glyph's lit pixels, cropped to them and centred, scaled by
// nearest neighbour so that every font pixel covers at least one image pixel.
std::vector<std::uint8_t> glyph_icon(const console::pixels::GlyphRows& glyph, int size,
                                     console::pixels::Rgb ink, console::pixels::Rgb paper);

// The game's icon at `size`.
std::vector<std::uint8_t> face_icon(int size);

}  // namespace packaging
