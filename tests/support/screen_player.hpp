// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// A scripted player that knows only what the Screen shows, as a person would: it finds its face,
// the dots and the chasers by reading cells, and steers with arrow-key presses.

#include <cstdint>
#include <optional>
#include <random>

#include "console/console.hpp"
#include "game/game.hpp"

namespace testing_support {

class ScreenPlayer {
  public:
    enum class Style {
        greedy,  // heads for the nearest dot or frightened chaser, keeping clear of grey ones
        random,  // presses a random arrow now and then
    };

    ScreenPlayer(console::SimConsole& sim, Style style, std::uint32_t seed = 1);

    // Looks at the Screen and presses an arrow key when it wants another direction.
    void look();

    // Where the face is on the board, if it is drawn.
    static std::optional<game::Cell> find_player(const console::Screen& screen);

  private:
    void press(console::ArrowKey key);
    std::optional<console::ArrowKey> greedy_choice(game::Cell from);

    console::SimConsole& sim_;
    Style style_;
    std::mt19937 rng_;
    std::optional<console::ArrowKey> last_;
    console::Duration next_random_press_{0};
    std::uint64_t seen_generation_ = ~0ull;
};

}  // namespace testing_support
