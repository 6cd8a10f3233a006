// SPDX-License-Identifier: GPL-2.0-or-later
// One game set up for real, then single passes of the main loop with the clock and the actors
// arranged by the test: the chaser series and the new game's set-up.

#include <gtest/gtest.h>

#include <array>

#include "game/actors.hpp"
#include "game/flow.hpp"
#include "game/player.hpp"
#include "game/playfield.hpp"
#include "tests/support/game_run.hpp"

namespace {

using namespace std::chrono_literals;
using game::Outcome;

struct PassOver {};

class MainLoopPass : public ::testing::Test {
  protected:
    MainLoopPass() : sim({10, 30, 0, 0}), g(sim.console) {
        game::new_game(g);
        EXPECT_EQ(game::player_step(g), Outcome::playing);  // draws the player at its start cell
    }

    // Runs exactly one pass of the main loop.
    void one_pass() {
        EXPECT_THROW(game::main_loop(g, [] { throw PassOver{}; }), PassOver);
    }

    void frighten_all(std::int16_t fright) {
        for (int i = game::first_chaser; i <= game::last_chaser; ++i) g.actors[i].fright = fright;
    }

    // The heart, grey and on a dot in the player's row 19 at `col`, heading `dcol`; every chaser
    // frightened for 50 turns, so a death shows in the fright counts.
    void grey_heart_in_row_19(int col, int dcol) {
        auto& heart = g.actors[game::first_chaser];
        heart.row = 19;
        heart.col = static_cast<std::int16_t>(col);
        heart.under = console::glyph::dot;
        heart.drow = 0;
        heart.dcol = static_cast<std::int16_t>(dcol);
        game::draw_actor(g, game::first_chaser, {19, heart.col});
        frighten_all(50);
        heart.colour = console::GREY;
    }

    console::SimConsole sim;
    game::Game g;
};

TEST_F(MainLoopPass, NewGameSetsUpAFreshGame) {
    EXPECT_EQ(g.lives, 3);
    EXPECT_EQ(g.dots_left, 468);
    EXPECT_EQ(testing_support::dots_shown(sim.console.screen), 468);
    EXPECT_EQ(testing_support::lives_shown(sim.console.screen), 3);
    // The intro's 120 positions last at least 35 ms each before the playfield is drawn.
    EXPECT_GE(sim.timebase.now(), 120 * 35ms);
    // The key events are on and bound: an Up press is delivered to the player's handler.
    sim.press(console::Keystroke::key(console::key_code::up));
    sim.console.keyboard.deliver_key_event();
    EXPECT_EQ(g.player().want_drow, -1);
    EXPECT_EQ(g.player().want_dcol, 0);
}

TEST_F(MainLoopPass, TheSeriesLengthFollowsTheClock) {
    struct Case {
        int elapsed;
        int steps;
    };
    for (const Case c : {Case{0, 1}, Case{180, 1}, Case{181, 2}, Case{361, 3}}) {
        g.pace_origin = static_cast<std::int16_t>(sim.console.clock.clock_reading() - c.elapsed);
        frighten_all(100);
        one_pass();
        for (int i = game::first_chaser; i <= game::last_chaser; ++i)
            EXPECT_EQ(g.actors[i].fright, 100 - c.steps)
                << "elapsed " << c.elapsed << " chaser " << i;
    }
}

// The delay count is the pass's length in counts of 10 us: at 10,000 ten passes take one second
// of the clock, the steps themselves none.
TEST_F(MainLoopPass, TenPassesAtTenThousandTakeOneSecond) {
    g.speed = 10'000;
    const console::Duration start = sim.timebase.now();
    for (int pass = 0; pass < 10; ++pass) one_pass();
    EXPECT_EQ(g.lives, 3);
    EXPECT_EQ(sim.timebase.now() - start, 1s);
}

TEST_F(MainLoopPass, AReadingAcrossAnHourChangeGivesOneStep) {
    sim.timebase.set_time_of_day({10, 59, 59, 0});
    g.pace_origin = sim.console.clock.clock_reading();
    ASSERT_EQ(g.pace_origin, 7199);
    sim.timebase.set_time_of_day({11, 0, 0, 0});
    ASSERT_EQ(sim.console.clock.clock_reading(), 3960);
    frighten_all(100);
    one_pass();
    EXPECT_EQ(g.actors[game::last_chaser].fright, 99);
}

TEST_F(MainLoopPass, AMeetingInTheFirstOfThreeStepsLeavesTwoToRun) {
    // The heart stands left of the player, heading right: its straight-on step is the catch.
    grey_heart_in_row_19(18, 1);
    g.pace_origin = static_cast<std::int16_t>(sim.console.clock.clock_reading() - 361);
    one_pass();
    EXPECT_EQ(g.lives, 2);
    // The death reset every fright to 0; the two remaining steps of the series counted it down.
    for (int i = game::first_chaser; i <= game::last_chaser; ++i)
        EXPECT_EQ(g.actors[i].fright, -2) << i;
}

// A meeting in the player step that leaves the game going ends only the player step: the pass
// still runs its chaser series.
TEST_F(MainLoopPass, APlayerWhoWalksIntoAChaserStillLeavesTheSeriesToRun) {
    grey_heart_in_row_19(20, -1);
    game::want_right(g);
    g.pace_origin = static_cast<std::int16_t>(sim.console.clock.clock_reading() - 181);
    one_pass();
    EXPECT_EQ(g.lives, 2);
    // Still the pass of the meeting: the player, sent back undrawn, has not stepped again.
    EXPECT_EQ(sim.console.screen.read_glyph(19, game::key_column(19)), console::glyph::blank);
    // The death reset every fright to 0 and restarted the pace, so one chaser step ran (two if
    // the series were counted before the player step).
    for (int i = game::first_chaser; i <= game::last_chaser; ++i) {
        EXPECT_EQ(g.actors[i].fright, -1) << i;
        EXPECT_EQ(sim.console.screen.read_glyph(g.actors[i].row, game::key_column(g.actors[i].col)),
                  g.actors[i].glyph)
            << "chaser " << i << " drawn by its turn";
    }
}

// A step that returns won or lost ends the game at once: the main loop returns it in the same
// pass, running no further step of the pass (no chaser step after the player step, no further
// chaser step of the series).
TEST(MainLoopEnd, AWonOrLostStepEndsTheGameInItsPass) {
    enum class Who { player_walks_in, chaser_catches };
    struct Case {
        const char* what;
        Who who;
        int lives, dots_left;
        int heart_colour;
        Outcome outcome;
        std::array<int, 4> fright;  // of chasers 2 to 5 afterwards, from 50
    };
    const Case cases[] = {
        // The player eats the last dot: the eaten chaser's dot is the last one.
        {"player eats a flashing chaser on the last dot",
         Who::player_walks_in,
         3,
         1,
         console::FLASH_GREEN,
         Outcome::won,
         {49, 49, 49, 49}},
        {"player walks into a grey chaser with its last life",
         Who::player_walks_in,
         1,
         400,
         console::GREY,
         Outcome::lost,
         {50, 50, 50, 50}},
        {"a flashing chaser on the last dot catches the player",
         Who::chaser_catches,
         3,
         1,
         console::FLASH_GREEN,
         Outcome::won,
         {48, 49, 49, 49}},
        {"a grey chaser takes the player's last life",
         Who::chaser_catches,
         1,
         400,
         console::GREY,
         Outcome::lost,
         {49, 50, 50, 50}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        console::SimConsole sim({10, 30, 0, 0});
        game::Game g(sim.console);
        game::new_game(g);
        ASSERT_EQ(game::player_step(g), Outcome::playing);  // the player drawn at its start
        g.lives = static_cast<std::int16_t>(c.lives);
        g.dots_left = static_cast<std::int16_t>(c.dots_left);
        for (int i = game::first_chaser; i <= game::last_chaser; ++i) g.actors[i].fright = 50;
        // The heart right of the player on a dot, heading left at it.
        auto& heart = g.actors[game::first_chaser];
        heart.row = 19;
        heart.col = 20;
        heart.under = console::glyph::dot;
        heart.drow = 0;
        heart.dcol = -1;
        heart.colour = static_cast<std::int16_t>(c.heart_colour);
        game::draw_actor(g, game::first_chaser, {19, 20});
        if (c.who == Who::player_walks_in) game::want_right(g);
        // Three chaser steps a pass, unless the game ends first.
        g.pace_origin = static_cast<std::int16_t>(sim.console.clock.clock_reading() - 361);
        Outcome o = Outcome::playing;
        EXPECT_NO_THROW(o = game::main_loop(g, [] { throw PassOver{}; }))
            << "the pass went on to its end";
        EXPECT_EQ(o, c.outcome);
        for (int i = game::first_chaser; i <= game::last_chaser; ++i)
            EXPECT_EQ(g.actors[i].fright, c.fright[i - game::first_chaser]) << "chaser " << i;
    }
}

}  // namespace
