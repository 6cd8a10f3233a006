// SPDX-License-Identifier: GPL-2.0-or-later
#include "game/player.hpp"

#include "game/actors.hpp"
#include "game/collisions.hpp"
#include "game/cues.hpp"
#include "game/playfield.hpp"

namespace game {

namespace {

// Moves the player one cell a step, using the Screen as the map. The arrow handlers only store a
// wanted direction; player_step tries that first and the current direction second. A chaser in the
// way goes to collide, while an open cell goes through move_player, which starts the fright if the
// cell is coloured, to place_player, which draws, counts the dot and tells a win. eat_chaser also
// ends in place_player.
bool open_glyph(int glyph) {
    return glyph == console::glyph::blank || glyph == console::glyph::dot;
}
bool chaser_glyph(int glyph) {
    return glyph >= console::glyph::heart && glyph <= console::glyph::spade;
}

void set_want(Game& g, std::int16_t drow, std::int16_t dcol) {
    Actor& p = g.player();
    p.want_drow = drow;
    p.want_dcol = dcol;
}

// What one try of a direction found.
struct Try {
    // For a meeting or an open cell, target is where the player or the chaser will be dealt with;
    // when blocked it is not used.
    enum class Kind { blocked, open, meeting } kind = Kind::blocked;
    Cell target;
    std::int16_t glyph = 0;
};

// The pair (0, 0) reads the player's own cell. That is blocked once the player is drawn there, but
// open after a reset while the cell still shows blank, and the step then draws the player in
// place.
Try try_direction(Game& g, std::int16_t dr, std::int16_t dc) {
    auto& screen = g.con.screen;
    const Actor& p = g.player();
    Try t;
    t.target = Cell{static_cast<std::int16_t>(p.row + dr), static_cast<std::int16_t>(p.col + dc)};
    t.glyph = screen.read_glyph(t.target.row, key_column(t.target.col));
    if (open_glyph(t.glyph)) {
        t.kind = Try::Kind::open;
    } else if (chaser_glyph(t.glyph)) {
        t.kind = Try::Kind::meeting;
    } else if (t.target.row == tunnel_row && t.glyph == console::glyph::tunnel) {
        // The far end mirrors the player's column; nothing there is met, a chaser only blocks.
        t.target = Cell{tunnel_row, mirrored_col(p.col)};
        // Read again because the first glyph was the tunnel mark itself. A wall or a chaser at the
        // far end leaves kind at blocked.
        t.glyph = screen.read_glyph(t.target.row, key_column(t.target.col));
        if (open_glyph(t.glyph)) t.kind = Try::Kind::open;
    }
    return t;
}

Outcome move_player(Game& g, Cell target, std::int16_t glyph) {
    // Must be read before place_player draws the player there in GREY, which would hide that the
    // dot was a flashing one.
    if (g.con.screen.read_attribute(target.row, key_column(target.col)) > console::GREY) {
        start_power_cue(g);
        // Uses the count that still includes the dot about to be taken.
        const std::int16_t fright = fright_duration(g.dots_left, g.lives);
        for (int i = first_chaser; i <= last_chaser; ++i) {
            // Only the record changes; a chaser shows the colour from its next draw, and collide
            // goes by what is shown.
            g.actors[i].colour = console::FLASH_GREEN;
            g.actors[i].fright = fright;
        }
    }
    return place_player(g, target, glyph);
}

}  // namespace

void want_up(Game& g) {
    set_want(g, -1, 0);
}
void want_left(Game& g) {
    set_want(g, 0, -1);
}
void want_right(Game& g) {
    set_want(g, 0, 1);
}
void want_down(Game& g) {
    set_want(g, 1, 0);
}

Outcome player_step(Game& g) {
    Actor& p = g.player();
    // The requested pair is read once; a key delivered during the step counts from the next one.
    const std::int16_t want_drow = p.want_drow;
    const std::int16_t want_dcol = p.want_dcol;

    // A blocked request is not cleared, so it is tried again on each step and the player turns at
    // the first opening.
    const Try wanted = try_direction(g, want_drow, want_dcol);
    if (wanted.kind == Try::Kind::meeting) return collide(g, wanted.target, wanted.glyph);
    if (wanted.kind == Try::Kind::open) {
        p.drow = want_drow;
        p.dcol = want_dcol;
        return move_player(g, wanted.target, wanted.glyph);
    }

    const Try ahead = try_direction(g, p.drow, p.dcol);
    if (ahead.kind == Try::Kind::meeting) return collide(g, ahead.target, ahead.glyph);
    if (ahead.kind == Try::Kind::open) return move_player(g, ahead.target, ahead.glyph);

    p.drow = 0;
    p.dcol = 0;
    bump_tone(g);
    return Outcome::playing;
}

Outcome place_player(Game& g, Cell target, std::int16_t target_glyph) {
    Actor& p = g.player();
    restore_cell(g, player_index);
    draw_actor(g, player_index, target);
    p.under = console::glyph::blank;
    p.row = target.row;
    p.col = target.col;
    if (target_glyph == console::glyph::dot && g.dots_left > 0) {
        --g.dots_left;
        g.con.screen.move_cursor(status_row, dot_count_col);
        g.con.screen.write_int(g.dots_left);
        start_dot_cue(g);
    } else {
        step_tone(g);
    }
    // Tested after moves without a dot as well, because eat_chaser may have taken the last one
    // itself.
    return g.dots_left < 1 ? Outcome::won : Outcome::playing;
}

// Fewer lives give a longer fright: with 100 dots left the sum is 40, which gives 40 steps at one
// life, 10 at two and 4 at three. lives must not be 0; during play it stays from 1 to max_lives.
std::int16_t fright_duration(std::int16_t dots_left, std::int16_t lives) {
    const float sum = static_cast<float>(dots_left) / 5.0f + 20.0f;
    const float duration = sum / static_cast<float>(lives * lives);
    return console::round_to_int(duration);
}

}  // namespace game
