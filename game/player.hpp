// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The player: the arrow-key handlers, the player step and the placing of the player on a cell.

#include "game/game.hpp"

namespace game {

void want_up(Game& g);
void want_left(Game& g);
void want_right(Game& g);
void want_down(Game& g);

Outcome player_step(Game& g);
Outcome place_player(Game& g, Cell target, std::int16_t target_glyph);

// (dots_left / 5 + 20) / (lives * lives) in single precision, rounded.
std::int16_t fright_duration(std::int16_t dots_left, std::int16_t lives);

}  // namespace game
