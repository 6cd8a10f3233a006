// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The game's face, wherever a desktop shows it (the window's icon, the menu's icons): glyph 1 of
// the VGA font, the player, in GREY as the game draws it, each font pixel 1.35 times as tall as
// wide as on the PC's 4:3 screen, centred in a square, black inside its outline and transparent
// around it.

#include <cstdint>
#include <vector>

#include "console/pixels/font.hpp"

namespace console::pixels {

// A size x size picture of the glyph's lit pixels, cropped to them and centred, scaled by nearest
// neighbour: 0xAARRGGBB (not premultiplied), rows top first. `ink` where the glyph is lit, `paper`
// on the unlit pixels its outline encloses (or touches only diagonally: a face's eyes and
// mouth), fully transparent everywhere else.
std::vector<std::uint32_t> glyph_picture(const GlyphRows& glyph, int size, std::uint32_t ink,
                                         std::uint32_t paper);

// The game's face at `size`.
std::vector<std::uint32_t> face_picture(int size);

}  // namespace console::pixels
