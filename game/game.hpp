// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The game's own state: the values of the run, the actor table and the cue texts. The game is
// written only against the console services; it keeps no map: the Screen is the world.

#include <array>
#include <cstdint>
#include <string>

#include "console/console.hpp"
#include "game/playfield.hpp"

namespace game {

enum class Outcome { playing, won, lost };

// One moving figure. All fields are 16-bit signed, in this order.
struct Actor {
    std::int16_t glyph = 0;
    std::int16_t colour = 0;
    std::int16_t row = 0;
    std::int16_t col = 0;  // board column; drawn at key column 2*col+1
    std::int16_t under = 32;
    std::int16_t fright = 0;  // chasers: steps left of the frightened state while above 0
    std::int16_t drow = 0;
    std::int16_t dcol = 0;
    std::int16_t want_drow = 0;
    std::int16_t want_dcol = 0;
    bool operator==(const Actor&) const = default;
};

inline constexpr int player_index = 1;
inline constexpr int first_chaser = 2;
inline constexpr int last_chaser = 5;

// The cue texts fixed at program start, and the stored scale text.
struct Cues {
    std::string intro;
    std::string dot;
    std::string power;
    std::uint16_t scale_text = 0;  // handle of the stored text "cc#dd#eff#gg#aa#b"
};

// A game starts with this many lives; an eaten chaser gives one back, never beyond it.
inline constexpr std::int16_t max_lives = 3;

struct Game {
    explicit Game(console::Console& console);
    Game(const Game&) = delete;
    Game& operator=(const Game&) = delete;

    console::Console& con;
    std::int16_t speed = 0;
    std::int16_t lives = 0;
    std::int16_t dots_left = 0;
    std::int16_t pace_origin = 0;
    std::array<Actor, 6> actors{};  // 1 the player, 2..5 heart, diamond, club, spade; 0 unused
    Cues cues;

    Actor& player() { return actors[player_index]; }
};

}  // namespace game
