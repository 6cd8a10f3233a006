// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The game's sound: five music cues and two tones, each started at one place in the game.

#include "game/game.hpp"

namespace game {

// Stores the scale text and fixes the cue texts; run once at program start (by Game's constructor).
Cues make_cues(console::Sound& sound);

void start_intro_cue(Game& g);
void start_dot_cue(Game& g);
void start_power_cue(Game& g);
void start_death_cue(Game& g);
void start_eaten_cue(Game& g);
void step_tone(Game& g);
void bump_tone(Game& g);

// The eaten cue's 29-character text, put together from references to the scale text.
std::string eaten_cue_text(const Game& g);

}  // namespace game
