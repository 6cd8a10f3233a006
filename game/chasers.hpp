// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// One pass over the four chasers: pen rules, chase, straight on, random turn, draw, catch.

#include "game/game.hpp"

namespace game {

Outcome chaser_step(Game& g);

}  // namespace game
