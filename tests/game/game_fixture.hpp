// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// A game on a simulated console, with helpers to draw small mazes cell by cell and to name the
// sounds that were queued.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/console.hpp"
#include "game/game.hpp"

namespace game_testing {

inline constexpr std::uint8_t wall = 186;

class GameFixture : public ::testing::Test {
  protected:
    GameFixture();

    console::SimConsole sim;
    console::Screen& screen = sim.console.screen;
    game::Game g{sim.console};
    std::vector<console::ToneEntry> entries;

    // 3 lives, 468 dots, every actor at rest in GREY, nothing heard: for a table of cases that
    // starts each case afresh (the Screen is the case's own to draw).
    void reset_game();
    // Fills every key column of rows 1 to 24 with a wall, so a test opens only the cells it needs.
    void fill_walls();
    // Writes `glyph` at the key column of (row, col) in colour `fg`, GREY again afterwards.
    void put(int row, int col, std::uint8_t glyph, int fg = console::GREY);
    void put_dot(int row, int col) { put(row, col, console::glyph::dot); }
    void put_flashing_dot(int row, int col) {
        put(row, col, console::glyph::dot, console::FLASH_GREEN);
    }
    void open(int row, int col) { put(row, col, console::glyph::blank); }

    std::uint8_t glyph_at(int row, int col) const {
        return screen.cell(row, game::key_column(col)).glyph;
    }
    std::uint8_t attr_at(int row, int col) const {
        return screen.cell(row, game::key_column(col)).attribute;
    }

    // Places actor i at a cell with a direction (record only; nothing drawn).
    game::Actor& place(int i, int row, int col, int drow = 0, int dcol = 0, int under = 32);
    // Places actor i and draws it there in its colour.
    game::Actor& place_drawn(int i, int row, int col, int drow = 0, int dcol = 0, int under = 32);
    // Moves a chaser off the field: boxed in at row 2, far from everything the test draws.
    void park(int i, int col);

    // The sounds queued since entry `from`, by name: "step", "bump", "dot", "power", "death",
    // "eaten", separated by blanks.
    std::string heard(std::size_t from = 0) const;
};

}  // namespace game_testing
