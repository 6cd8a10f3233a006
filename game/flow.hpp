// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// Program flow: the delay-count question, new games, the main loop, the win sequence and the
// play-again question.

#include <functional>
#include <string>

#include "game/game.hpp"

namespace game {

// Runs the program until the player declines another game; returns the farewell line. Ends by
// exception (console::ProgramEnd) on a break request or an error.
std::string run_program(console::Console& con);

void new_game(Game& g);
// `after_pass`, when given, runs after every pass that leaves the game going (soak checks).
Outcome main_loop(Game& g, const std::function<void()>& after_pass = nullptr);
void delay_loop(Game& g);
void win_sequence(Game& g);
// Returns true for another game; false after "n" (the farewell is on the Screen).
bool play_again(Game& g);

// Chaser steps in one pass for a given elapsed reading: 1 + (elapsed - 1) div 180, at least 1.
int chaser_series_length(std::int16_t elapsed);

inline constexpr const char* farewell = "...Hope you had a good time";

}  // namespace game
