// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// Meetings of the player and a chaser, decided by the attribute the Screen shows at the meeting
// cell: a lost life or an eaten chaser.

#include <chrono>

#include "game/game.hpp"

namespace game {

// Each write of the held glyph lasts at least this long, so the pause is seen on a fast screen.
inline constexpr console::Duration hold_write_length = std::chrono::milliseconds(5);

Outcome collide(Game& g, Cell meeting, std::int16_t meeting_glyph);
Outcome lose_life(Game& g, Cell meeting);
Outcome eat_chaser(Game& g, Cell meeting, std::int16_t meeting_glyph);

}  // namespace game
