// SPDX-License-Identifier: GPL-2.0-or-later
// The player step, the arrow-key handlers, the placing of the player and the fright duration.

#include "game/player.hpp"

#include <gtest/gtest.h>

#include "game/actors.hpp"
#include "game/playfield.hpp"
#include "game_fixture.hpp"
#include "tests/support/screen_text.hpp"

namespace {

using testing_support::row_text;

using game::Outcome;

class PlayerStep : public game_testing::GameFixture {
  protected:
    void SetUp() override {
        fill_walls();
        for (int i = 2; i <= 5; ++i) park(i, 2 * i);
    }
};

TEST_F(PlayerStep, ArrowHandlersWriteTheRequestedPair) {
    struct Case {
        void (*handler)(game::Game&);
        int drow, dcol;
    };
    const Case cases[] = {{game::want_up, -1, 0},
                          {game::want_left, 0, -1},
                          {game::want_right, 0, 1},
                          {game::want_down, 1, 0}};
    for (const Case& c : cases) {
        g.player().want_drow = 7;
        g.player().want_dcol = 7;
        c.handler(g);
        EXPECT_EQ(g.player().want_drow, c.drow);
        EXPECT_EQ(g.player().want_dcol, c.dcol);
    }
}

TEST_F(PlayerStep, RequestedThenCurrentThenStop) {
    // A corridor along row 10 with a side passage up at column 6.
    for (int col = 4; col <= 8; ++col) put_dot(10, col);
    open(9, 6);
    place_drawn(1, 10, 5, 0, 1);
    g.player().want_drow = -1;  // up: blocked at column 5, so the player goes on right

    EXPECT_EQ(game::player_step(g), Outcome::playing);
    EXPECT_EQ(g.player().col, 6);
    EXPECT_EQ(g.player().dcol, 1);
    EXPECT_EQ(g.player().want_drow, -1);  // the request stays
    EXPECT_EQ(glyph_at(10, 5), 32);
    EXPECT_EQ(glyph_at(10, 6), 1);
    EXPECT_EQ(g.dots_left, 467);
    EXPECT_EQ(row_text(screen, 25, 5, 5), " 467 ");

    // Now the passage is open: the request turns the player.
    EXPECT_EQ(game::player_step(g), Outcome::playing);
    EXPECT_EQ(g.player().row, 9);
    EXPECT_EQ(g.player().drow, -1);
    EXPECT_EQ(g.player().dcol, 0);
    EXPECT_EQ(g.dots_left, 467);  // a blank: no dot

    // Up is a wall, and so is straight on: the player stops with the bump.
    const std::size_t mark = entries.size();
    EXPECT_EQ(game::player_step(g), Outcome::playing);
    EXPECT_EQ(g.player().row, 9);
    EXPECT_EQ(g.player().drow, 0);
    EXPECT_EQ(g.player().dcol, 0);
    EXPECT_EQ(heard(mark), "bump");
    EXPECT_EQ(heard(), "dot step bump");
}

// The requested pair is read once, at the start of the step: an arrow delivered at a check
// point inside the step (here its first read-back) neither changes the direction tried nor the
// one adopted; it counts from the next step.
TEST_F(PlayerStep, TheRequestIsReadOnceAtTheStartOfTheStep) {
    open(9, 5);
    put_dot(10, 4);
    put_dot(10, 6);
    place_drawn(1, 10, 5, 0, 1);
    auto& keyboard = g.con.keyboard;
    keyboard.key_event_on(console::ArrowKey::left);
    keyboard.bind_key_event(console::ArrowKey::left, [this] { game::want_left(g); });
    game::want_up(g);
    sim.press(console::Keystroke::key(console::key_code::left));

    EXPECT_EQ(game::player_step(g), Outcome::playing);
    EXPECT_EQ(g.player().want_dcol, -1) << "the press was delivered during the step";
    EXPECT_EQ((game::Cell{g.player().row, g.player().col}), (game::Cell{9, 5}));
    EXPECT_EQ(g.player().drow, -1);
    EXPECT_EQ(g.player().dcol, 0);
    EXPECT_EQ(glyph_at(10, 4), 249);

    // The next step takes the new request.
    open(9, 4);
    EXPECT_EQ(game::player_step(g), Outcome::playing);
    EXPECT_EQ((game::Cell{g.player().row, g.player().col}), (game::Cell{9, 4}));
    EXPECT_EQ(g.player().dcol, -1);
}

TEST_F(PlayerStep, FirstStepAfterAResetTakesTheOwnCellThenStandingBumps) {
    game::init_actors(g);
    open(19, 19);
    for (int i = 2; i <= 5; ++i) park(i, 2 * i);
    EXPECT_EQ(game::player_step(g), Outcome::playing);
    EXPECT_EQ(glyph_at(19, 19), 1);
    EXPECT_EQ(heard(), "step");
    EXPECT_EQ(game::player_step(g), Outcome::playing);
    EXPECT_EQ(game::player_step(g), Outcome::playing);
    EXPECT_EQ(heard(), "step bump bump");
    EXPECT_EQ(glyph_at(19, 19), 1);
}

TEST_F(PlayerStep, ChaserInTheRequestedDirectionMeetsEvenWhenAheadIsOpen) {
    put_dot(10, 6);
    open(9, 5);
    place_drawn(1, 10, 5, 0, 1);
    place_drawn(2, 9, 5, 0, 1);
    game::want_up(g);
    EXPECT_EQ(game::player_step(g), Outcome::playing);
    // A grey chaser: a life is lost, and the dot ahead was never taken.
    EXPECT_EQ(g.lives, 2);
    EXPECT_EQ(glyph_at(10, 6), 249);
    EXPECT_EQ(g.dots_left, 468);
    EXPECT_EQ(heard(), "death");
    EXPECT_EQ(g.actors[1].row, 19);
}

TEST_F(PlayerStep, ChaserAheadMeetsWhenTheRequestIsBlocked) {
    open(10, 6);
    place_drawn(1, 10, 5, 0, 1);
    place_drawn(3, 10, 6, 0, -1, 249);
    put(10, 6, 4, console::FLASH_GREEN);
    g.player().want_drow = 1;
    EXPECT_EQ(game::player_step(g), Outcome::playing);
    // A flashing chaser is eaten: the player takes its cell and its dot.
    EXPECT_EQ(glyph_at(10, 6), 1);
    EXPECT_EQ(g.dots_left, 467);
    EXPECT_EQ(heard(), "eaten step");
}

class Tunnel : public PlayerStep {
  protected:
    void SetUp() override {
        PlayerStep::SetUp();
        game::draw_playfield(screen);
        for (int i = 2; i <= 5; ++i) park(i, 2 * i);
    }
};

TEST_F(Tunnel, WrapsToTheMirrorColumnBothWays) {
    place_drawn(1, 12, 2, 0, -1);
    EXPECT_EQ(game::player_step(g), Outcome::playing);
    EXPECT_EQ(g.player().col, 37);
    EXPECT_EQ(g.player().dcol, -1);
    EXPECT_EQ(glyph_at(12, 37), 1);
    EXPECT_EQ(glyph_at(12, 2), 32);
    EXPECT_EQ(g.dots_left, 467);  // the dot at column 37

    g.player().dcol = 1;
    EXPECT_EQ(game::player_step(g), Outcome::playing);
    EXPECT_EQ(g.player().col, 2);
    EXPECT_EQ(glyph_at(12, 2), 1);
    EXPECT_EQ(g.dots_left, 467);
}

TEST_F(Tunnel, ChaserOnTheFarEndBlocksWithoutAMeeting) {
    place_drawn(1, 12, 2, 0, -1);
    g.player().want_dcol = -1;
    place_drawn(2, 12, 37, 0, 1, 249);
    EXPECT_EQ(game::player_step(g), Outcome::playing);
    EXPECT_EQ(g.player().col, 2);
    EXPECT_EQ(g.player().dcol, 0);
    EXPECT_EQ(g.lives, 3);
    EXPECT_EQ(glyph_at(12, 37), 3);
    EXPECT_EQ(heard(), "bump");
}

class FlashingDot : public PlayerStep {
  protected:
    void SetUp() override {
        PlayerStep::SetUp();
        put_flashing_dot(10, 6);
        place_drawn(1, 10, 5, 0, 1);
    }
};

TEST_F(FlashingDot, SetsEveryFrightAndColourThenCountsTheDot) {
    g.actors[2].fright = 50;  // still frightened: the new duration replaces it
    g.actors[3].fright = -4;  // eaten earlier: GREY again, made FLASH_GREEN once more
    g.actors[3].colour = console::GREY;
    EXPECT_EQ(game::player_step(g), Outcome::playing);
    for (int i = 2; i <= 5; ++i) {
        EXPECT_EQ(g.actors[i].fright, 13) << i;
        EXPECT_EQ(g.actors[i].colour, console::FLASH_GREEN) << i;
        EXPECT_EQ(attr_at(2, 2 * i), 7) << "not redrawn";
    }
    EXPECT_EQ(g.dots_left, 467);
    EXPECT_EQ(heard(), "power dot");
    EXPECT_EQ(attr_at(10, 6), 7);  // the player is drawn GREY
}

TEST_F(FlashingDot, DurationUsesTheCountBeforeTheDot) {
    g.lives = 2;
    g.dots_left = 10;
    EXPECT_EQ(game::player_step(g), Outcome::playing);
    EXPECT_EQ(g.actors[2].fright, 6);
    EXPECT_EQ(g.dots_left, 9);
}

TEST_F(FlashingDot, ThatWasTheLastDotWins) {
    g.dots_left = 1;
    EXPECT_EQ(game::player_step(g), Outcome::won);
    EXPECT_EQ(g.dots_left, 0);
    EXPECT_EQ(row_text(screen, 25, 5, 3), " 0 ");
    EXPECT_EQ(heard(), "power dot");
}

TEST_F(FlashingDot, OneThatAChaserCoveredIsPlain) {
    // The chaser's cover comes back GREY, and GREY frightens nobody.
    place(2, 10, 6, 0, 1, 249);
    game::restore_cell(g, 2);
    EXPECT_EQ(game::player_step(g), Outcome::playing);
    EXPECT_EQ(g.actors[3].fright, 0);
    EXPECT_EQ(g.actors[3].colour, console::GREY);
    EXPECT_EQ(heard(), "dot");
    EXPECT_EQ(g.dots_left, 467);
}

class Placement : public game_testing::GameFixture {};

TEST_F(Placement, CountsDotsAndRewritesTheCountFromColumnFive) {
    struct Case {
        int dots_before;
        int glyph;
        Outcome outcome;
        int dots_after;
        const char* count;  // columns 5 to 9 afterwards
        const char* sound;
    };
    const Case cases[] = {
        {100, 249, Outcome::playing, 99, " 99  ", "dot"},  // the old blank stays at column 9
        {468, 32, Outcome::playing, 468, "xxxxx", "step"},
        {1, 249, Outcome::won, 0, " 0 xx", "dot"},
        {1, 5, Outcome::playing, 1, "xxxxx", "step"},  // a chaser glyph counts no dot
        {0, 6, Outcome::won, 0, "xxxxx", "step"},      // its dot was taken by the caller
        {0, 249, Outcome::won, 0, "xxxxx", "step"},
        {20, 3, Outcome::playing, 20, "xxxxx", "step"},
    };
    for (const Case& c : cases) {
        screen.move_cursor(25, 5);
        screen.write_text("xxxxx");
        if (c.dots_before == 100) {
            screen.move_cursor(25, 5);
            screen.write_int(100);
        }
        place_drawn(1, 4, 4);
        g.dots_left = static_cast<std::int16_t>(c.dots_before);
        const std::size_t mark = entries.size();
        EXPECT_EQ(game::place_player(g, game::Cell{4, 5}, static_cast<std::int16_t>(c.glyph)),
                  c.outcome);
        EXPECT_EQ(g.dots_left, c.dots_after);
        EXPECT_EQ(row_text(screen, 25, 5, 5), c.count) << c.dots_before << " " << c.glyph;
        EXPECT_EQ(heard(mark), c.sound);
        EXPECT_EQ(glyph_at(4, 4), 32);
        EXPECT_EQ(screen.cell(4, 11), (console::ScreenCell{1, 7}));
        EXPECT_EQ((game::Cell{g.player().row, g.player().col}), (game::Cell{4, 5}));
        EXPECT_EQ(g.player().under, 32);
    }
}

TEST(FrightDuration, TellingValuesAndTheWholeRange) {
    struct Case {
        int lives, dots, duration;
    };
    const Case cases[] = {{3, 468, 13}, {2, 468, 28}, {1, 468, 114},
                          {2, 30, 7},   {2, 10, 6},   {3, 1, 2}};
    for (const Case& c : cases) {
        EXPECT_EQ(game::fright_duration(static_cast<std::int16_t>(c.dots),
                                        static_cast<std::int16_t>(c.lives)),
                  c.duration)
            << c.lives << " lives, " << c.dots << " dots";
    }
    for (int lives = 1; lives <= 3; ++lives) {
        for (int dots = 0; dots <= 468; ++dots) {
            const int l2 = lives * lives;
            ASSERT_EQ(game::fright_duration(static_cast<std::int16_t>(dots),
                                            static_cast<std::int16_t>(lives)),
                      (2 * dots + 200 + 5 * l2) / (10 * l2))
                << lives << " lives, " << dots << " dots";
        }
    }
}

}  // namespace
