// SPDX-License-Identifier: GPL-2.0-or-later
// The actor table: the new-game draws, the resets, drawing and restoring a cell.

#include "game/actors.hpp"

#include <gtest/gtest.h>

#include <limits>
#include <set>
#include <utility>

#include "game_fixture.hpp"

namespace {

using game::Actor;

// Checks how the actor table is filled for a new game, how it is put back after a death or an
// eaten chaser, and how one actor is drawn and taken off the screen again. The tests set up
// records and screen cells through the fixture, call into the game, then compare whole Actor
// records and single screen cells. Records and screen are checked apart, because the resets move
// records without drawing anybody at the new cells. The fright test needs no game and counts down
// on a bare Actor.
class Actors : public game_testing::GameFixture {};

TEST_F(Actors, InitTakesSignThenAxisForEachChaserInTurn) {
    std::set<std::pair<int, int>> seen[6];
    for (int seed = -300; seed < 300; ++seed) {
        // A table left over from an earlier game is replaced whole.
        for (Actor& a : g.actors) {
            a.fright = 9;
            a.want_drow = 1;
            a.colour = console::FLASH_GREEN;
            a.under = 249;
        }
        g.con.random.seed_random(static_cast<std::int16_t>(seed));
        // A copy of the seeded generator replays the same draws beside the game's own, so the
        // expected headings follow the stream itself.
        console::Random reference = g.con.random;
        game::init_actors(g);

        EXPECT_EQ(g.actors[1], (Actor{1, 7, 19, 19, 32, 0, 0, 0, 0, 0}));
        for (int i = 2; i <= 5; ++i) {
            const int s = reference.coin_flip() == 0 ? -1 : 1;
            // The first flip gives the sign, the second the axis: flips 0 and 0 give s = -1, v = 0
            // and the heading (0, -1); flips 1 and 1 give (1, 0).
            const int v = reference.coin_flip();
            const Actor expected{static_cast<std::int16_t>(i + 1),
                                 7,
                                 14,
                                 static_cast<std::int16_t>(i + 16),
                                 32,
                                 0,
                                 static_cast<std::int16_t>(v * s),
                                 static_cast<std::int16_t>((1 - v) * s),
                                 0,
                                 0};
            ASSERT_EQ(g.actors[i], expected) << "seed " << seed << " chaser " << i;
            seen[i].insert({g.actors[i].drow, g.actors[i].dcol});
        }
        // Eight draws in all: the stream goes on where the reference is.
        ASSERT_EQ(g.con.random.next_random(), reference.next_random());
    }
    const std::set<std::pair<int, int>> all = {{-1, 0}, {1, 0}, {0, -1}, {0, 1}};
    for (int i = 2; i <= 5; ++i) EXPECT_EQ(seen[i], all) << "chaser " << i;
}

TEST_F(Actors, InitDrawsNothing) {
    const auto before = screen.snapshot().cells;
    game::init_actors(g);
    EXPECT_EQ(screen.snapshot().cells, before);
}

TEST_F(Actors, ResetAfterDeathRestoresInIndexOrderAndGoesBackUndrawn) {
    fill_walls();
    // The player and chaser 2 recorded at one cell: chaser 2's under is what the cell shows.
    place_drawn(1, 5, 5, 0, 1);
    g.actors[1].want_drow = -1;
    place(2, 5, 5, 1, 0, 249);
    Actor& c3 = place_drawn(3, 7, 7, 0, -1, 249);
    c3.colour = console::FLASH_GREEN;
    c3.fright = 12;
    place_drawn(4, 9, 9, -1, 0, 32);
    place_drawn(5, 11, 11, 0, 1, 249);
    put(11, 11, 6, console::FLASH_GREEN);

    // Headings survive this reset; colour, fright, under and the player's request do not. Chaser i
    // goes to column i + 17, one to the right of the i + 16 that init_actors and reset_eaten use:
    // chaser 2 lands on 19 here and on 18 in a new game.
    game::reset_after_death(g);

    EXPECT_EQ(glyph_at(5, 5), 249);
    EXPECT_EQ(glyph_at(7, 7), 249);
    EXPECT_EQ(glyph_at(9, 9), 32);
    EXPECT_EQ(glyph_at(11, 11), 249);
    EXPECT_EQ(attr_at(11, 11), 7);  // restored in GREY
    EXPECT_EQ(g.actors[1], (Actor{1, 7, 19, 19, 32, 0, 0, 0, 0, 0}));
    EXPECT_EQ(g.actors[2], (Actor{3, 7, 14, 19, 32, 0, 1, 0, 0, 0}));
    EXPECT_EQ(g.actors[3], (Actor{4, 7, 14, 20, 32, 0, 0, -1, 0, 0}));
    EXPECT_EQ(g.actors[4], (Actor{5, 7, 14, 21, 32, 0, -1, 0, 0, 0}));
    EXPECT_EQ(g.actors[5], (Actor{6, 7, 14, 22, 32, 0, 0, 1, 0, 0}));
    // Nobody is drawn at the new places.
    EXPECT_EQ(glyph_at(19, 19), game_testing::wall);
    for (int col = 19; col <= 22; ++col) EXPECT_EQ(glyph_at(14, col), game_testing::wall);
}

TEST_F(Actors, ResetEatenKeepsFrightAndDirectionAndWritesNothing) {
    Actor& a = place_drawn(4, 8, 3, 0, -1, 249);
    a.colour = console::FLASH_GREEN;
    a.fright = 5;
    const auto before = screen.snapshot().cells;
    // Only the record moves. The glyph at (8, 3) stays on the screen, so the caller has to deal
    // with the cell the chaser leaves.
    game::reset_eaten(g, 4);
    EXPECT_EQ(g.actors[4], (Actor{5, 7, 14, 20, 32, 5, 0, -1, 0, 0}));
    EXPECT_EQ(screen.snapshot().cells, before);
}

TEST_F(Actors, DrawingWritesOnlyTheKeyColumnAndLeavesGrey) {
    put(6, 10, 249, console::FLASH_GREEN);
    // Board column 10 has the key column 2 * 10 + 1 = 21; screen column 20 beside it must keep
    // what it shows.
    const console::ScreenCell filler = screen.cell(6, 20);
    Actor& a = place(2, 6, 10, 0, 1, 249);
    a.colour = console::FLASH_GREEN;
    game::draw_actor(g, 2, game::Cell{6, 10});
    EXPECT_EQ(screen.cell(6, 21), (console::ScreenCell{3, 138}));
    EXPECT_EQ(screen.cell(6, 20), filler);
    EXPECT_EQ(screen.current_attribute(), 7);
    // Restoring puts the under back in GREY: a covered flashing dot comes back plain.
    game::restore_cell(g, 2);
    EXPECT_EQ(screen.cell(6, 21), (console::ScreenCell{249, 7}));
}

TEST(Fright, CountsDownWithoutWrappingRound) {
    Actor a;
    a.fright = 1;
    game::count_down_fright(a);
    EXPECT_EQ(a.fright, 0);
    game::count_down_fright(a);
    EXPECT_EQ(a.fright, -1);
    // A bare decrement of -32768 stored in 16 bits would come round to 32767, a long fright out of
    // nowhere. Any result at or below zero passes.
    a.fright = std::numeric_limits<std::int16_t>::min();
    game::count_down_fright(a);
    EXPECT_LE(a.fright, 0);
}

}  // namespace
