// SPDX-License-Identifier: GPL-2.0-or-later
#include "game/chasers.hpp"

#include "game/actors.hpp"
#include "game/collisions.hpp"

namespace game {

namespace {

// Moves the chasers one cell each, in index order. Each one picks a rule from its place on the
// board, tries neighbouring cells by reading the Screen, and is then wiped, redrawn and recorded
// at the cell it found. Since earlier chasers are already redrawn, a later one sees them at their
// new cells and is blocked by them. Reaching the player hands over to collide and ends the pass.
int sign(int v) {
    return (v > 0) - (v < 0);
}

enum class Found { blocked, open, player };

// Where a turn's list of tries begins.
enum class Rule { chase, straight_on, random_turn };

// In the column band, straight_on skips the pursuit and random_turn skips both the pursuit and the
// try ahead. Outside it, chase makes all the tries in turn.
Rule first_rule(const Actor& a) {
    if (a.col >= band_first_col && a.col <= band_last_col) {
        if (a.row >= band_first_row && a.row <= pen_top_row) return Rule::straight_on;
        if (a.row >= pen_first_row && a.row <= pen_last_row) return Rule::random_turn;
    }
    return Rule::chase;
}

}  // namespace

Outcome chaser_step(Game& g) {
    auto& screen = g.con.screen;
    const Actor& p = g.player();

    for (int i = first_chaser; i <= last_chaser; ++i) {
        Actor& a = g.actors[i];
        count_down_fright(a);

        Cell target{a.row, a.col};
        std::int16_t target_glyph = a.under;
        // Leaves the tried cell and its glyph in target and target_glyph even when blocked, so the
        // last try made is the one used below.
        auto try_cell = [&](int dr, int dc) {
            target =
                Cell{static_cast<std::int16_t>(a.row + dr), static_cast<std::int16_t>(a.col + dc)};
            target_glyph = screen.read_glyph(target.row, key_column(target.col));
            if (target_glyph == console::glyph::blank || target_glyph == console::glyph::dot) {
                return Found::open;
            }
            return target_glyph == p.glyph ? Found::player : Found::blocked;
        };

        const Rule rule = first_rule(a);
        Found found = Found::blocked;
        if (rule == Rule::chase) {
            // Only turns across the line of motion: at most one of the two applies.
            if (a.drow == 0 && a.row != p.row) found = try_cell(sign(p.row - a.row), 0);
            if (found == Found::blocked && a.dcol == 0 && a.col != p.col) {
                found = try_cell(0, sign(p.col - a.col));
            }
        }
        if (found == Found::blocked && rule != Rule::random_turn) found = try_cell(a.drow, a.dcol);
        if (found == Found::blocked) {
            const int s = g.con.random.random_sign();
            // Swapping the two parts turns the direction by a right angle: moving right (0, 1)
            // with s = -1 tries up (-1, 0), then down (1, 0). Turning back is the last resort.
            found = try_cell(a.dcol * s, a.drow * s);
            if (found == Found::blocked) found = try_cell(-a.dcol * s, -a.drow * s);
            if (found == Found::blocked) found = try_cell(-a.drow, -a.dcol);
        }

        if (found == Found::player) {
            // The meeting is at the catcher's own cell; the rest of the pass is over.
            return collide(g, Cell{a.row, a.col}, a.glyph);
        }
        if (found == Found::open) {
            a.drow = static_cast<std::int16_t>(target.row - a.row);
            a.dcol = static_cast<std::int16_t>(target.col - a.col);
        } else {
            // Nowhere to go: redrawn in place over what it covers.
            target = Cell{a.row, a.col};
            target_glyph = a.under;
        }

        restore_cell(g, i);
        // The count went down at the start of this turn, so a fright of 3 gives two coloured
        // draws, at 2 and 1, and a GREY one at 0.
        if (a.fright <= 0) a.colour = console::GREY;
        draw_actor(g, i, target);
        // Set after restore_cell has written the old value; the other order would print the new
        // cell's glyph at the old place.
        a.under = target_glyph;
        a.row = target.row;
        a.col = target.col;
    }
    return Outcome::playing;
}

}  // namespace game
