// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The board as a game stands when its play begins, without the intro, for the tests and
// benchmarks that work on the real playfield. Header only: it needs nothing but the game.

#include <cstdint>

#include "game/actors.hpp"
#include "game/game.hpp"
#include "game/playfield.hpp"

namespace testing_support {

// Draws the playfield and the status row (3 lives, 468 dots), restarts the pace, seeds the
// random stream with `seed` and sets up the actors (none drawn yet: the player appears at its
// first step, each chaser at its first turn).
inline void start_of_play(game::Game& g, std::int16_t seed = 0) {
    game::draw_playfield(g.con.screen);
    g.lives = game::max_lives;
    g.dots_left = game::total_dots;
    g.pace_origin = g.con.clock.clock_reading();
    game::draw_status(g);
    g.con.random.seed_random(seed);
    game::init_actors(g);
}

}  // namespace testing_support
