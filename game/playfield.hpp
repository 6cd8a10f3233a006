// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The playfield: the maze, its dots and flashing dots, the pen, the tunnel and the status row,
// drawn on the Screen. After drawing, the Screen itself is the only map.

#include <array>
#include <string_view>

#include "game/game.hpp"

namespace game {

inline constexpr int first_maze_row = 2;
inline constexpr int last_maze_row = 23;
inline constexpr int status_row = 25;

// The maze rows 2..23 as level data, one character per screen column 1..79, in the legend of the
// map: '.' dot, '*' flashing dot, '#' 219, '_' 220, '~' 223, '|' 186, '=' 205, '-' 196,
// 'A' 201, 'B' 187, 'C' 200, 'D' 188, 'v' 203, '^' 202, ' ' blank. ('*' rows are drawn as plain
// dots first and overdrawn in FLASH_GREEN, with the blank to their left.)
extern const std::array<std::string_view, 22> maze_rows;

// Glyph code of one legend character.
std::uint8_t glyph_of(char legend);

// The flashing dots, in drawing order: (row, screen column of the dot).
struct ScreenPos {
    int row;
    int col;
};
extern const std::array<ScreenPos, 10> flashing_dots;

// 31 characters written right after the title.
extern const std::string_view credit_line;
inline constexpr std::string_view title = "    D O T V O R E ";

void draw_playfield(console::Screen& screen);
void draw_status(Game& g);

}  // namespace game
