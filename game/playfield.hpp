// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The playfield: the maze, its dots and flashing dots, the pen, the tunnel and the status row,
// drawn on the Screen. After drawing, the Screen itself is the only map; what follows is the
// board's geometry that every step and sequence of the game goes by.

#include <array>
#include <cstdint>
#include <string_view>

#include "console/screen.hpp"

namespace game {

struct Game;

// --- Rows. The playfield takes rows 1 to 24: two border rows around the 22 maze rows. ---
inline constexpr int top_border_row = 1;
inline constexpr int first_maze_row = 2;
inline constexpr int last_maze_row = 23;
inline constexpr int bottom_border_row = 24;
// Border and maze rows are written from column 1 and end at column 79: nothing reaches column
// 80, where a write on row 24 would scroll the playfield.
inline constexpr int row_length = 79;

// --- Columns. The maze is 40 board columns wide, 0 to 39. Board column c covers screen columns
// 2c and 2c + 1; its key column 2c + 1 holds the dot, wall or actor and is the only one ever read
// back; the even filler column keeps what the drawing put there. ---
inline constexpr int board_columns = 40;
inline constexpr int last_board_col = board_columns - 1;

// Screen column of a board column's key column.
constexpr int key_column(int col) {
    return 2 * col + 1;
}

// A cell of the maze: screen row and board column.
struct Cell {
    std::int16_t row = 0;
    std::int16_t col = 0;
    bool operator==(const Cell&) const = default;
};

// --- The tunnel: row 12 ends in glyph 196 at board columns 0, 1, 38 and 39 on both sides; a
// mouth leads to the mirrored board column on the other side. ---
inline constexpr std::int16_t tunnel_row = 12;
constexpr std::int16_t mirrored_col(int col) {
    return static_cast<std::int16_t>(last_board_col - col);
}

// --- The pen: inner cells rows 13 to 15, board columns 17 to 22; its top wall on row 12 (the
// tunnel's row) has the gate at board columns 19 and 20. ---
inline constexpr int pen_top_row = 12;
inline constexpr int pen_first_row = 13;
inline constexpr int pen_last_row = 15;
inline constexpr int pen_first_col = 17;
inline constexpr int pen_last_col = 22;
// The pen band, where the chasers follow the pen rules instead of chasing: board columns 18 to
// 23 (one right of the pen's inner columns) on rows 11 to 15. On rows 11 and 12, the row above
// the pen and the gate's, a chaser goes straight on; on the pen's inner rows it turns.
inline constexpr int band_first_row = 11;
inline constexpr int band_first_col = 18;
inline constexpr int band_last_col = 23;

// --- Start cells. The player starts at row 19, board column 19 (blank, no dot). Chaser i
// (2 to 5) starts on the pen's middle row at board column i + 16, 18 to 21, and goes back there
// when eaten; after a lost life the chasers stand one column further right. ---
inline constexpr Cell player_start{19, 19};
inline constexpr std::int16_t chaser_start_row = 14;
constexpr std::int16_t chaser_start_col(int i) {
    return static_cast<std::int16_t>(i + 16);
}

inline constexpr std::int16_t total_dots = 468;  // ten of them flashing

// --- The status row. ---
inline constexpr int status_row = 25;
inline constexpr int dot_count_col = 5;  // after the word "dots" at column 1
inline constexpr int lives_col = 15;     // one glyph 1 per life
inline constexpr int message_col = 10;   // "You did it!!!" and "Play again???" over the lives
inline constexpr int title_col = 28;     // the title, then the credit line up to column 76

// The maze rows 2..23 as level data, one character per screen column 1..79, in the legend of the
// map: '.' dot, '*' flashing dot, '#' 219, '_' 220, '~' 223, '|' 186, '=' 205, '-' 196,
// 'A' 201, 'B' 187, 'C' 200, 'D' 188, 'v' 203, '^' 202, ' ' blank. ('*' rows are drawn as plain
// dots first and overdrawn in FLASH_GREEN, with the blank to their left.)
extern const std::array<std::string_view, last_maze_row - first_maze_row + 1> maze_rows;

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
