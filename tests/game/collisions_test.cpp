// SPDX-License-Identifier: GPL-2.0-or-later
// Meetings: decided by what the Screen shows at the meeting cell, the lost life and the eaten
// chaser with their held glyphs, lives field, resets and pace restarts.

#include "game/collisions.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <vector>

#include "game/actors.hpp"
#include "game/chasers.hpp"
#include "game/player.hpp"
#include "game_fixture.hpp"
#include "tests/support/screen_text.hpp"

namespace {

using testing_support::row_text;

using namespace std::chrono_literals;
using game::Cell;
using game::Outcome;

class Meeting : public game_testing::GameFixture {
  protected:
    void SetUp() override {
        // 10:00:00.10: a reading taken after a hold of half a second or more gives 3601.
        sim.timebase.set_time_of_day({10, 0, 0, 10});
        g.pace_origin = 100;
        fill_walls();
        for (int i = 2; i <= 5; ++i) park(i, 2 * i);
        for (int col = 4; col <= 8; ++col) put_dot(10, col);
        place_drawn(1, 10, 5, 0, 1);
        screen.move_cursor(25, 15);
        screen.write_text(std::string(16, 'x'));
    }
};

TEST_F(Meeting, GreyChaserCostsALifeAndResetsEveryone) {
    place_drawn(3, 10, 6, 0, -1, 249);
    g.player().want_drow = -1;
    const auto start = sim.timebase.now();
    EXPECT_EQ(game::collide(g, Cell{10, 6}, 4), Outcome::playing);
    EXPECT_GE(sim.timebase.now() - start, 200 * game::hold_write_length);
    EXPECT_EQ(heard(), "death");
    EXPECT_EQ(g.lives, 2);
    // Two faces, four blanks, then blanks to the next zone: columns 15 to 28; 29 on untouched.
    EXPECT_EQ(row_text(screen, 25, 15, 16), console::glyphs(1, 2) + std::string(12, ' ') + "xx");
    // Every cell restored: the chaser's dot is back, the player's cell blank.
    EXPECT_EQ(glyph_at(10, 6), 249);
    EXPECT_EQ(attr_at(10, 6), 7);
    EXPECT_EQ(glyph_at(10, 5), 32);
    EXPECT_EQ(glyph_at(2, 8), 32);  // chaser 4 taken off its cell
    EXPECT_EQ((Cell{g.player().row, g.player().col}), (Cell{19, 19}));
    EXPECT_EQ(g.player().want_drow, 0);
    for (int i = 2; i <= 5; ++i) {
        EXPECT_EQ((Cell{g.actors[i].row, g.actors[i].col}),
                  (Cell{14, static_cast<std::int16_t>(i + 17)}));
    }
    EXPECT_EQ(g.pace_origin, 3601);
}

TEST_F(Meeting, LastLifeLostLeavesTheMarkAndTheTable) {
    g.lives = 1;
    screen.move_cursor(25, 15);
    screen.write_text(console::glyphs(1));
    place_drawn(2, 10, 6, 0, -1, 249);
    const auto before = g.actors;
    EXPECT_EQ(game::collide(g, Cell{10, 6}, 3), Outcome::lost);
    EXPECT_EQ(screen.cell(10, 13), (console::ScreenCell{168, 138}));
    EXPECT_EQ(screen.current_attribute(), 7);
    EXPECT_EQ(glyph_at(10, 5), 32);  // the player was taken off
    EXPECT_EQ(row_text(screen, 25, 15, 2), console::glyphs(1) + "x");
    EXPECT_EQ(g.lives, 1);
    for (int i = 2; i <= 5; ++i) EXPECT_EQ(g.actors[i], before[i]);
    EXPECT_EQ(g.pace_origin, 100);
}

TEST_F(Meeting, FlashingChaserOnADotIsEatenAndItsDotCounted) {
    g.lives = 2;
    game::Actor& c = place(4, 10, 6, 0, -1, 249);
    c.colour = console::FLASH_GREEN;
    put(10, 6, 5, console::FLASH_GREEN);
    for (int i = 2; i <= 5; ++i) g.actors[i].fright = 10;
    g.player().want_drow = 1;
    const auto start = sim.timebase.now();
    EXPECT_EQ(game::collide(g, Cell{10, 6}, 5), Outcome::playing);
    EXPECT_GE(sim.timebase.now() - start, 100 * game::hold_write_length);
    EXPECT_EQ(heard(), "eaten step");  // no dot cue for the chaser's dot
    EXPECT_EQ(g.dots_left, 467);
    EXPECT_EQ(row_text(screen, 25, 5, 5), " 467 ");
    EXPECT_EQ(g.lives, 3);
    EXPECT_EQ(row_text(screen, 25, 15, 8), console::glyphs(1, 3) + "    x");
    EXPECT_EQ(g.actors[4], (game::Actor{5, 7, 14, 20, 32, 9, 0, -1, 0, 0}));
    for (int i = 2; i <= 5; ++i) EXPECT_EQ(g.actors[i].fright, 9) << i;
    // The player took the meeting cell; the request is kept.
    EXPECT_EQ(screen.cell(10, 13), (console::ScreenCell{1, 7}));
    EXPECT_EQ(glyph_at(10, 5), 32);
    EXPECT_EQ(g.player().want_drow, 1);
    EXPECT_EQ(g.pace_origin, 3601);
}

// What a player sees while an eaten chaser is held: the face gone from its cell and glyph 2 in
// FLASH_GREEN at the meeting cell, from the first write of the hold to the last, sampled at
// every check point of the Screen.
TEST_F(Meeting, TheEatenHoldShowsOnlyTheFlashingFaceAtTheMeetingCell) {
    place(2, 10, 6, 0, -1, 249).colour = console::FLASH_GREEN;
    put(10, 6, 3, console::FLASH_GREEN);
    struct Sample {
        console::Duration at;
        console::ScreenCell meeting;
        console::ScreenCell player_cell;
    };
    std::vector<Sample> samples;
    screen.set_check_point([&] {
        samples.push_back({sim.timebase.now(), screen.cell(10, game::key_column(6)),
                           screen.cell(10, game::key_column(5))});
    });
    EXPECT_EQ(game::collide(g, Cell{10, 6}, 3), Outcome::playing);
    screen.set_check_point(nullptr);

    const console::ScreenCell held{2, 138};
    std::size_t first = samples.size();
    std::size_t last = 0;
    for (std::size_t k = 0; k < samples.size(); ++k) {
        if (samples[k].meeting.glyph != 2) continue;
        first = std::min(first, k);
        last = k;
    }
    ASSERT_LT(first, samples.size()) << "glyph 2 never shown at the meeting cell";
    for (std::size_t k = first; k <= last; ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(samples[k].meeting, held);
        EXPECT_EQ(samples[k].player_cell, (console::ScreenCell{32, 7})) << "the face is removed";
    }
    // Shown for the whole hold: 100 writes, each lasting at least hold_write_length.
    EXPECT_GE(samples[last].at - samples[first].at, 99 * game::hold_write_length);
    // Afterwards the player stands on the meeting cell.
    EXPECT_EQ(screen.cell(10, game::key_column(6)), (console::ScreenCell{1, 7}));
}

// An eaten chaser gives back a life up to three: the lives field is rewritten (the lives and
// four blanks, nothing after them) only when a life is added.
TEST_F(Meeting, EatingAddsALifeUpToThree) {
    struct Case {
        int lives_before, lives_after;
        std::string field;  // columns 15 to 30
    };
    const Case cases[] = {
        {1, 2, console::glyphs(1, 2) + "    " + std::string(10, 'x')},
        {2, 3, console::glyphs(1, 3) + "    " + std::string(9, 'x')},
        {3, 3, std::string(16, 'x')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lives_before);
        reset_game();
        SetUp();
        g.lives = static_cast<std::int16_t>(c.lives_before);
        place(2, 10, 6, 0, -1, 32).colour = console::FLASH_GREEN;
        put(10, 6, 3, console::FLASH_GREEN);
        EXPECT_EQ(game::collide(g, Cell{10, 6}, 3), Outcome::playing);
        EXPECT_EQ(g.lives, c.lives_after);
        EXPECT_EQ(row_text(screen, 25, 15, 16), c.field);
        EXPECT_EQ(g.dots_left, 468);
    }
}

TEST_F(Meeting, TwoChasersOnTheMeetingCellAreBothEaten) {
    place(2, 10, 6, 1, 0, 249);
    place(5, 10, 6, 0, 1, 32);
    put(10, 6, 6, console::FLASH_GREEN);
    for (int i = 2; i <= 5; ++i) g.actors[i].fright = 4;
    EXPECT_EQ(game::collide(g, Cell{10, 6}, 6), Outcome::playing);
    EXPECT_EQ((Cell{g.actors[2].row, g.actors[2].col}), (Cell{14, 18}));
    EXPECT_EQ((Cell{g.actors[5].row, g.actors[5].col}), (Cell{14, 21}));
    EXPECT_EQ(g.dots_left, 467);
    for (int i = 2; i <= 5; ++i) EXPECT_EQ(g.actors[i].fright, 3) << i;
}

TEST_F(Meeting, EatingAChaserOnTheLastDotWins) {
    g.dots_left = 1;
    place(3, 10, 6, 0, -1, 249);
    put(10, 6, 4, console::FLASH_GREEN);
    EXPECT_EQ(game::collide(g, Cell{10, 6}, 4), Outcome::won);
    EXPECT_EQ(g.dots_left, 0);
    EXPECT_EQ(row_text(screen, 25, 5, 3), " 0 ");
    EXPECT_EQ(heard(), "eaten step");
}

// The chaser's turn meets by the Screen, not by its record: chaser 2, right of the player on
// row 10 and heading left at it, catches it in its turn, and what its cell shows decides.
TEST_F(Meeting, TheScreenDecidesACatchInTheChasersTurn) {
    struct Case {
        const char* what;
        std::uint8_t shown_glyph;
        int shown_colour;
        int under;
        int fright;  // before the turn; the chaser's record always says FLASH_GREEN
        bool eaten;
    };
    const Case cases[] = {
        {"drawn GREY before the flashing dot, not yet redrawn", 3, console::GREY, 249, 13, false},
        {"fright runs out this turn, still shown flashing", 3, console::FLASH_GREEN, 249, 1, true},
        {"not drawn since a reset: a GREY blank", 32, console::GREY, 32, 20, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        reset_game();
        SetUp();
        game::Actor& chaser = place(2, 10, 6, 0, -1, c.under);
        put(10, 6, c.shown_glyph, c.shown_colour);
        chaser.colour = console::FLASH_GREEN;
        chaser.fright = static_cast<std::int16_t>(c.fright);
        EXPECT_EQ(game::chaser_step(g), Outcome::playing);
        EXPECT_EQ(g.lives, c.eaten ? 3 : 2);
        EXPECT_EQ(heard(), c.eaten ? "eaten step" : "death");
        if (c.eaten) {
            // The meeting cell is the chaser's cell: the player is drawn there, one from where it
            // stood, and the chaser is back in the pen.
            EXPECT_EQ(glyph_at(10, 6), 1);
            EXPECT_EQ(glyph_at(10, 5), 32);
            EXPECT_EQ((Cell{chaser.row, chaser.col}), (Cell{14, 18}));
        }
    }
}

}  // namespace
