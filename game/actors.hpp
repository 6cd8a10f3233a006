// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The actor table: filling it at a new game, the resets after a lost life and after an eaten
// chaser, and drawing and restoring an actor's cell.

#include "game/game.hpp"

namespace game {

void init_actors(Game& g);
void reset_after_death(Game& g);
void reset_eaten(Game& g, int i);

// Draws actor i at `cell` in its colour (GREY on black set again at once).
void draw_actor(Game& g, int i, Cell cell);
// Writes actor i's under glyph at its own cell, in the current colour (GREY).
void restore_cell(Game& g, int i);

// Takes one step off a chaser's fright: at the start of each of its turns, and for every chaser
// each time one is eaten. The count is only ever tested for being above 0, so it stops at the
// smallest value instead of wrapping round to a long fright.
void count_down_fright(Actor& a);

}  // namespace game
