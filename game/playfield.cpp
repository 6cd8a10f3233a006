// SPDX-License-Identifier: GPL-2.0-or-later
#include "game/playfield.hpp"

#include <string>

#include "game/game.hpp"

namespace game {

using console::glyphs;

// Rows 2 to 23, columns 1 to 79: the level as it looks on the Screen.
const std::array<std::string_view, last_maze_row - first_maze_row + 1> maze_rows = {
    "# . . . . . . . . | . . . . . * . . . | . . . . . * . . . | . . . . . . . . . #",  // 2,
    "# . | . A====== . | . ========v==== . | . ====v======== . | . ========B . | . #",  // 3,
    "# . | . | . . . . . . . . . . | . . . | . . . | . . . . . . . . . . . | . | . #",  // 4,
    "# . | . | . =============== . | . ====^==== . | . ================= . | . | . #",  // 5,
    "# * | . . . . . . . . . . . . . . . . . . . . . . . . . . . . . . . . . . | * #",  // 6,
    "# . | . ========= . ======B . A=======v=======v==== . A==== . ========= . | . #",  // 7,
    "# . | . . . . . . . . . A=D . | . . . | . . . | . . . | . . . . . . . . . | . #",  // 8,
    "# . | . | . ========B . | . . . . | . . . | . . . | . | . A======== . | . | . #",  // 9,
    "# . . . | . . . . . | . | . | . ==^=======^==== . | . | . | . . . . . | . . . #",  // 10,
    "~~~~~~~~~ . | . | . . . | . | . . . . . . . . . . | . | . . . | . | . ~~~~~~~~~",  // 11,
    "--- . . . . | . | * | . | . | . A====     ====B . | . | . | * | . | . . . . ---",  // 12,
    "_________ . | . | . | . | . . . |             | . . . | . | . | . | . _________",  // 13,
    "# . . . | . . . | . | . | . | . |             | . | . | . | . | . . . | . . . #",  // 14,
    "# . | . | . | . . . | . | . | . |             | . | . | . | . . . | . | . | . #",  // 15,
    "# . | . | . C==== . | . | . | . C=============D . | . | . | . ====D . | . | . #",  // 16,
    "# . | . . . . . . . | . . . . . . . . . . . . . . . . . . | . . . . . . . | . #",  // 17,
    "# . | . ============D . C=============================D . C============ . | . #",  // 18,
    "# * | . . . . . . . . . . . . . . . .   . . . . . . . . . . . . . . . . . | * #",  // 19,
    "# . | . | . =============== . | . ====v==== . | . ================= . | . | . #",  // 20,
    "# . | . | . . . . . . . . . . | . . . | . . . | . . . . . . . . . . . | . | . #",  // 21,
    "# . | . C====== . | . ========^==== . | . ====^======== . | . ========D . | . #",  // 22,
    "# . . . . . . . . | . . . . . * . . . | . . . . . * . . . | . . . . . . . . . #",  // 23,
};

// Turns one legend character into the code written on the Screen. The choice decides movement as
// well as looks: the actors can enter only cells that read back as blank or dot, and the player
// the tunnel mark too, so the other codes act as walls.
std::uint8_t glyph_of(char legend) {
    switch (legend) {
        case '.':
        case '*':
            // Both kinds of dot get the same code, so both count alike; what sets a flashing dot
            // apart is the colour draw_playfield gives it later.
            return 249;
        case '#':
            return 219;
        case '_':
            return 220;
        case '~':
            return 223;
        case '|':
            return 186;
        case '=':
            return 205;
        case '-':
            // The legend has this character only at the two ends of row 12, three cells on each
            // side.
            return 196;
        case 'A':
            return 201;
        case 'B':
            return 187;
        case 'C':
            return 200;
        case 'D':
            return 188;
        case 'v':
            return 203;
        case '^':
            return 202;
        default:
            // Covers the filler columns between the board's cells, the inside of the pen and the
            // one gap in the dots of row 19.
            return 32;
    }
}

// Screen rows and columns, one for each '*' in maze_rows, and the two have to be changed together:
// the '*' alone draws a plain dot. The columns are key columns, so 3 is board column 1 and 77 is
// board column 38.
const std::array<ScreenPos, 10> flashing_dots = {{
    {6, 3},
    {6, 77},
    {19, 3},
    {2, 31},
    {2, 51},
    {23, 31},
    {23, 51},
    {19, 77},
    {12, 19},
    {12, 61},
}};

// The leading blank parts it from the title. Its 31 characters run from column 46 to 76.
const std::string_view credit_line = " Eat every dot. Mind the suits.";

namespace {

constexpr std::uint8_t top_border = 220;
constexpr std::uint8_t bottom_border = 223;

// Gives one output character for each legend character, so a position in a legend row is also its
// Screen column, counted from 1.
std::string row_glyphs(std::string_view legend) {
    std::string text;
    text.reserve(legend.size());
    for (char c : legend) text.push_back(static_cast<char>(glyph_of(c)));
    return text;
}

}  // namespace

// Draws the whole level. The actors later read walls and dots back from these cells, so this has
// to be finished before the first step. The order matters where text overlaps: the maze goes down
// before the flashing dots, or its plain dots would replace them.
void draw_playfield(console::Screen& screen) {
    using console::BLACK;
    screen.clear_screen();
    screen.set_colour(console::BRIGHT_WHITE, BLACK);
    screen.move_cursor(status_row, title_col);
    screen.write_text(title);
    screen.set_colour(console::GREY, BLACK);
    screen.write_text(credit_line);  // continues the title's row at column 46
    screen.move_cursor(bottom_border_row, 1);
    screen.write_formatted("&", glyphs(bottom_border, row_length));
    screen.move_cursor(top_border_row, 1);
    screen.write_text(glyphs(top_border, row_length));
    for (int r = first_maze_row; r <= last_maze_row; ++r) {
        screen.move_cursor(r, 1);
        // Row r sits at index r - first_maze_row, so rows 2 to 23 use entries 0 to 21. Written in
        // GREY, its dots do not pass move_player's test for a colour above GREY.
        screen.write_text(row_glyphs(maze_rows[r - first_maze_row]));
    }
    // The flashing dots overdraw their plain ones, together with the filler column to the left.
    screen.set_colour(console::FLASH_GREEN, BLACK);
    // This colour is the only mark of a dot that starts the fright. For the entry at row 6, column
    // 3, the blank goes to column 2 and the dot to column 3.
    for (const ScreenPos& dot : flashing_dots) {
        screen.move_cursor(dot.row, dot.col - 1);
        screen.write_text(" " + glyphs(console::glyph::dot));
    }
    // Later writes such as the status texts and restore_cell use the current colour and count on
    // GREY; left green, restored dots would start a fright.
    screen.set_colour(console::GREY, BLACK);
}

// Needs dots_left set beforehand, as it prints the count right after the word. Later changes
// rewrite only the number, at dot_count_col.
void draw_status(Game& g) {
    auto& screen = g.con.screen;
    screen.move_cursor(status_row, 1);
    screen.write_text("dots");
    screen.write_int(g.dots_left);
    screen.move_cursor(status_row, lives_col);
    // Shows the full number of lives, not g.lives; the two agree because new_game has just set one
    // from the other.
    screen.write_text(glyphs(console::glyph::player, max_lives));
}

}  // namespace game
