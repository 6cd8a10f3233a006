// SPDX-License-Identifier: GPL-2.0-or-later
#include "game/actors.hpp"

#include <limits>

namespace game {

// Sets the actors to their starting places, puts them back after a catch, and draws or wipes
// single cells. Placing an actor only changes its record; nothing appears until a later step draws
// it. So restore_cell has to run while row, col and under still describe the cell last drawn,
// before they are overwritten.
void init_actors(Game& g) {
    auto& random = g.con.random;
    Actor& p = g.player();
    p = Actor{};
    p.glyph = console::glyph::player;
    p.colour = console::GREY;
    p.row = player_start.row;
    p.col = player_start.col;
    p.under = console::glyph::blank;

    for (int i = first_chaser; i <= last_chaser; ++i) {
        Actor& a = g.actors[i];
        a = Actor{};
        // Indices 2 to 5 give glyph codes 3 to 6.
        a.glyph = static_cast<std::int16_t>(i + 1);
        a.colour = console::GREY;
        a.row = chaser_start_row;
        a.col = chaser_start_col(i);
        a.under = console::glyph::blank;
        // Two draws per chaser, the sign first, then the axis.
        const int s = random.random_sign();
        a.fright = 0;
        const int v = random.coin_flip();
        // v picks the axis and s the way along it, so just one of the two is nonzero: s = -1 and v
        // = 1 give drow -1 and dcol 0, upwards.
        a.dcol = static_cast<std::int16_t>((1 - v) * s);
        a.drow = static_cast<std::int16_t>(v * s);
        a.want_drow = 0;
        a.want_dcol = 0;
    }
}

void reset_after_death(Game& g) {
    for (int i = player_index; i <= last_chaser; ++i) {
        restore_cell(g, i);
        Actor& a = g.actors[i];
        a.under = console::glyph::blank;
        a.colour = console::GREY;
        a.fright = 0;
        if (i == player_index) {
            a.row = player_start.row;
            a.col = player_start.col;
            a.drow = 0;
            a.dcol = 0;
        } else {
            // One column right of the new-game places; the chasers keep their directions.
            a.row = chaser_start_row;
            a.col = static_cast<std::int16_t>(chaser_start_col(i) + 1);
        }
        a.want_drow = 0;
        a.want_dcol = 0;
    }
}

// Fright and direction stay as they are. The chaser is GREY again even with fright left, and
// collide goes by the shown colour.
void reset_eaten(Game& g, int i) {
    Actor& a = g.actors[i];
    a.colour = console::GREY;
    a.row = chaser_start_row;
    a.col = chaser_start_col(i);
    a.under = console::glyph::blank;
}

void draw_actor(Game& g, int i, Cell cell) {
    auto& screen = g.con.screen;
    const Actor& a = g.actors[i];
    screen.set_colour(a.colour, console::BLACK);
    screen.move_cursor(cell.row, key_column(cell.col));
    screen.write_text(console::glyphs(static_cast<std::uint8_t>(a.glyph)));
    screen.set_colour(console::GREY, console::BLACK);
}

void restore_cell(Game& g, int i) {
    auto& screen = g.con.screen;
    const Actor& a = g.actors[i];
    screen.move_cursor(a.row, key_column(a.col));
    // Just the glyph is kept, not its attribute: a flashing dot that a chaser has crossed comes
    // back GREY and then counts as a plain dot.
    screen.write_text(console::glyphs(static_cast<std::uint8_t>(a.under)));
}

void count_down_fright(Actor& a) {
    if (a.fright > std::numeric_limits<std::int16_t>::min()) --a.fright;
}

}  // namespace game
