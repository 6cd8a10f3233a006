// SPDX-License-Identifier: GPL-2.0-or-later
#include "game/game.hpp"

#include "game/cues.hpp"

namespace game {

Game::Game(console::Console& console) : con(console), cues(make_cues(console.sound)) {}

}  // namespace game
