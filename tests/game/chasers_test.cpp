// SPDX-License-Identifier: GPL-2.0-or-later
// The chaser step: pen band, chase, straight on, random turn, draw and catch, each on a few
// cells drawn by the test; and many passes over the real playfield.

#include "game/chasers.hpp"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "game/actors.hpp"
#include "game/player.hpp"
#include "game/playfield.hpp"
#include "game_fixture.hpp"
#include "tests/support/start_of_play.hpp"

namespace {

using game::Actor;
using game::Cell;
using game::Outcome;

// Drives the chasers' step and checks where each chaser goes, what it leaves on the screen and
// when it catches the player. The small tests start from a board of walls, open a few cells, and
// place chaser 2 so that its choice is forced or depends on one known coin. Chasers decide from
// two sources that the tests set separately: the player's recorded cell steers the chase, while
// the glyphs on the screen tell what can be entered and what is a catch. The last test runs whole
// passes over the real playfield and checks rules that hold after every step.
class ChaserStep : public game_testing::GameFixture {
  protected:
    void SetUp() override { boxed_in(); }
    // Walls everywhere; chasers 3 to 5 boxed in at row 2, the player recorded far away.
    void boxed_in() {
        // The walls go first, since they cover every board cell and would wipe out the parked
        // chasers. The player gets a record only, with no glyph, so nothing can be caught unless a
        // test draws it.
        fill_walls();
        for (int i = 3; i <= 5; ++i) park(i, 2 * i);
        place(1, 22, 36);
    }
    Actor& chaser() { return g.actors[2]; }
};

// One forced move: chaser 2's cell and heading, the only cells opened around it, the player's
// recorded cell, and the cell and heading expected after one step. A target equal to the starting
// cell means that the chaser stays.
struct Rule {
    const char* what;
    int row, col, drow, dcol;
    std::vector<std::pair<int, int>> open;
    int player_row, player_col;
    int to_row, to_col, to_drow, to_dcol;
};

TEST_F(ChaserStep, PenBandAndChaseRules) {
    // The rows work in contrasting pairs. At (11, 20) heading left, with the player straight below
    // at (20, 20), the chaser passes the open cell (12, 20) and goes on to (11, 19); the same
    // layout at column 17 turns down to (12, 17), because the band covers only columns 18 to 23.
    const Rule rules[] = {
        {"row 11 in the band goes straight on",
         11,
         20,
         0,
         -1,
         {{11, 19}, {12, 20}},
         20,
         20,
         11,
         19,
         0,
         -1},
        {"column 17 is outside the band and chases",
         11,
         17,
         0,
         -1,
         {{11, 16}, {12, 17}},
         20,
         17,
         12,
         17,
         1,
         0},
        {"column 23 is inside the band", 11, 23, 0, 1, {{11, 24}, {12, 23}}, 20, 23, 11, 24, 0, 1},
        {"column 24 chases", 11, 24, 0, 1, {{11, 25}, {12, 24}}, 20, 24, 12, 24, 1, 0},
        {"the gate goes straight up", 12, 19, -1, 0, {{11, 19}, {12, 20}}, 12, 30, 11, 19, -1, 0},
        {"pen rows stay when only straight ahead is open",
         14,
         20,
         -1,
         0,
         {{13, 20}},
         20,
         20,
         14,
         20,
         -1,
         0},
        {"pen rows turn to the one open side",
         14,
         20,
         -1,
         0,
         {{13, 20}, {14, 19}},
         20,
         20,
         14,
         19,
         0,
         -1},
        {"pen rows step back last", 14, 20, -1, 0, {{13, 20}, {15, 20}}, 20, 20, 15, 20, 1, 0},
        {"the pen's leftmost column chases",
         13,
         17,
         0,
         1,
         {{13, 18}, {14, 17}},
         20,
         17,
         14,
         17,
         1,
         0},
        {"a wall beside: straight on as if no chase", 5, 10, 0, 1, {{5, 11}}, 8, 12, 5, 11, 0, 1},
        {"an open side towards the player's row",
         5,
         10,
         0,
         1,
         {{5, 11}, {6, 10}},
         8,
         12,
         6,
         10,
         1,
         0},
        {"moving along a column, towards the player's column",
         5,
         10,
         1,
         0,
         {{6, 10}, {5, 9}},
         8,
         2,
         5,
         9,
         0,
         -1},
        {"never reverses towards the player while it can go on",
         5,
         10,
         0,
         1,
         {{5, 9}, {5, 11}},
         5,
         2,
         5,
         11,
         0,
         1},
    };
    for (const Rule& r : rules) {
        for (int seed = 0; seed < 6; ++seed) {  // the coin must not matter here
            // The previous run moved the chaser and left cells open, so the board is rebuilt for
            // each seed.
            boxed_in();
            g.con.random.seed_random(static_cast<std::int16_t>(seed));
            for (const auto& [row, col] : r.open) open(row, col);
            place(1, r.player_row, r.player_col);
            place_drawn(2, r.row, r.col, r.drow, r.dcol);
            ASSERT_EQ(game::chaser_step(g), Outcome::playing) << r.what;
            EXPECT_EQ(
                (Cell{chaser().row, chaser().col}),
                (Cell{static_cast<std::int16_t>(r.to_row), static_cast<std::int16_t>(r.to_col)}))
                << r.what << ", seed " << seed;
            EXPECT_EQ(chaser().drow, r.to_drow) << r.what;
            EXPECT_EQ(chaser().dcol, r.to_dcol) << r.what;
            EXPECT_EQ(glyph_at(r.to_row, r.to_col), 3) << r.what;
            // A chaser that stays has its glyph in the starting cell, so the check for a blank
            // applies only after a move.
            if (r.to_row != r.row || r.to_col != r.col) {
                EXPECT_EQ(glyph_at(r.row, r.col), 32) << r.what;
            }
        }
    }
}

TEST_F(ChaserStep, RandomTurnTakesThePerpendicularTheCoinGives) {
    // A heading, the coin's sign s, and the turn they give. The turn is the heading with its two
    // parts swapped and multiplied by s: heading up (-1, 0) with s = 1 gives (0, -1), left, and
    // with s = -1 gives (0, 1), right.
    struct Case {
        int drow, dcol, s, to_drow, to_dcol;
    };
    const Case cases[] = {
        {-1, 0, 1, 0, -1}, {-1, 0, -1, 0, 1}, {1, 0, 1, 0, 1}, {1, 0, -1, 0, -1},
        {0, -1, 1, -1, 0}, {0, -1, -1, 1, 0}, {0, 1, 1, 1, 0}, {0, 1, -1, -1, 0},
    };
    for (const Case& c : cases) {
        boxed_in();
        // Every side open but straight ahead; the player recorded on the chaser's own line.
        for (auto [dr, dc] : {std::pair{-1, 0}, {1, 0}, {0, -1}, {0, 1}}) {
            if (dr != c.drow || dc != c.dcol) open(5 + dr, 10 + dc);
        }
        // With the player recorded on the chaser's own cell, no side leads towards it, so the
        // chase cannot choose the turn before the coin does.
        place(1, 5, 10);
        place_drawn(2, 5, 10, c.drow, c.dcol);
        std::int16_t seed = 0;
        // Looks for a seed whose first sign is the wanted one. Chaser 2 moves first in a pass, so
        // that first sign is the one it gets.
        for (;; ++seed) {
            console::Random peek;
            peek.seed_random(seed);
            if (peek.random_sign() == c.s) break;
        }
        g.con.random.seed_random(seed);
        ASSERT_EQ(game::chaser_step(g), Outcome::playing);
        EXPECT_EQ(chaser().drow, c.to_drow) << c.drow << "," << c.dcol << " s " << c.s;
        EXPECT_EQ(chaser().dcol, c.to_dcol) << c.drow << "," << c.dcol << " s " << c.s;
        EXPECT_EQ(chaser().row, 5 + c.to_drow);
        EXPECT_EQ(chaser().col, 10 + c.to_dcol);
    }
}

// The seed whose first random sign is `s`.
std::int16_t seed_giving(int s) {
    // The loop ends only on a match, so s has to be a value that random_sign() can return, 1 or
    // -1. Each try uses its own generator and leaves the game's stream alone.
    for (std::int16_t seed = 0;; ++seed) {
        console::Random peek;
        peek.seed_random(seed);
        if (peek.random_sign() == s) return seed;
    }
}

// With exactly one perpendicular open and the cell behind open too, the random turn takes the
// perpendicular, whether the coin made it the first try or the second: the step back comes last.
TEST_F(ChaserStep, RandomTurnTriesTheSecondPerpendicularBeforeTheStepBack) {
    struct Case {
        int drow, dcol;            // heading
        int open_drow, open_dcol;  // the one open perpendicular
    };
    const Case cases[] = {
        {-1, 0, 0, -1}, {-1, 0, 0, 1}, {1, 0, 0, -1}, {1, 0, 0, 1},
        {0, -1, -1, 0}, {0, -1, 1, 0}, {0, 1, -1, 0}, {0, 1, 1, 0},
    };
    for (const Case& c : cases) {
        // Both signs are run for each case, so the open side is once the first try and once the
        // second. Heading up with only the left open, s = 1 finds it at once; s = -1 tries the
        // right, meets a wall, and must then take the left instead of the cell behind.
        for (int s : {1, -1}) {
            SCOPED_TRACE(testing::Message() << "heading " << c.drow << "," << c.dcol << ", open "
                                            << c.open_drow << "," << c.open_dcol << ", s " << s);
            boxed_in();
            open(5 + c.open_drow, 10 + c.open_dcol);
            open(5 - c.drow, 10 - c.dcol);  // behind
            place(1, 5, 10);                // on the chaser's own cell: no chase applies
            place_drawn(2, 5, 10, c.drow, c.dcol);
            g.con.random.seed_random(seed_giving(s));
            ASSERT_EQ(game::chaser_step(g), Outcome::playing);
            EXPECT_EQ((Cell{chaser().row, chaser().col}),
                      (Cell{static_cast<std::int16_t>(5 + c.open_drow),
                            static_cast<std::int16_t>(10 + c.open_dcol)}));
            EXPECT_EQ(chaser().drow, c.open_drow);
            EXPECT_EQ(chaser().dcol, c.open_dcol);
        }
    }
}

// Rows 13, 14 and 15 of the band (board columns 18 to 23) never go straight on: a chaser there
// whose only open cell is straight ahead stays. Next to the band, the same cells let it go on.
TEST_F(ChaserStep, PenBandRowsThirteenToFifteenTurnInsteadOfGoingOn) {
    struct Case {
        int row, col;
        bool moves;
    };
    // The cases that move stand just outside the band on each side: rows 12 and 16, columns 17 and
    // 24. They show that the limits are rows 13 to 15 and columns 18 to 23, which is not quite the
    // pen itself.
    const Case cases[] = {
        {13, 18, false}, {14, 18, false}, {15, 18, false}, {13, 23, false}, {14, 23, false},
        {15, 23, false}, {13, 20, false}, {15, 21, false}, {16, 20, true},  {12, 20, true},
        {13, 17, true},  {15, 17, true},  {13, 24, true},  {15, 24, true},
    };
    for (const Case& c : cases) {
        for (int s : {1, -1}) {
            SCOPED_TRACE(testing::Message() << "row " << c.row << " col " << c.col << ", s " << s);
            boxed_in();
            open(c.row - 1, c.col);
            // The player lies to the right, where the chaser has a wall beside it, so no chase
            // turn is possible and only the rule for going straight on decides.
            place(1, 20, c.col + 5);
            place_drawn(2, c.row, c.col, -1, 0);
            g.con.random.seed_random(seed_giving(s));
            ASSERT_EQ(game::chaser_step(g), Outcome::playing);
            EXPECT_EQ(chaser().row, c.moves ? c.row - 1 : c.row);
            EXPECT_EQ(chaser().col, c.col);
            // A chaser that finds no way keeps its heading, so the next pass starts from the same
            // state.
            EXPECT_EQ(chaser().drow, -1);
            EXPECT_EQ(glyph_at(chaser().row, chaser().col), 3);
        }
    }
}

TEST_F(ChaserStep, LaterChasersSeeEarlierOnesAndNeverEnterThem) {
    // The one free cell lies between two chasers heading at each other. Chaser 2 moves and is
    // drawn before chaser 3 looks, so chaser 3 sees glyph 3 there; deciding all moves before
    // drawing would put both in (5, 6).
    open(5, 6);
    place(1, 5, 20);
    place_drawn(2, 5, 5, 0, 1);
    place_drawn(3, 5, 7, 0, -1);
    ASSERT_EQ(game::chaser_step(g), Outcome::playing);
    EXPECT_EQ((Cell{chaser().row, chaser().col}), (Cell{5, 6}));
    // Chaser 3 found chaser 2 ahead and nowhere else to go: it stays, redrawn.
    EXPECT_EQ((Cell{g.actors[3].row, g.actors[3].col}), (Cell{5, 7}));
    EXPECT_EQ(g.actors[3].dcol, -1);
    EXPECT_EQ(glyph_at(5, 6), 3);
    EXPECT_EQ(glyph_at(5, 7), 4);
}

TEST_F(ChaserStep, NeverEntersTheTunnel) {
    game::draw_playfield(screen);
    // Parked again after the playfield is drawn, so that their glyphs are on the screen whatever
    // the drawing put in those cells.
    for (int i = 3; i <= 5; ++i) park(i, 2 * i);
    // On the chaser's own row, so no chase turn arises while it heads left along it.
    place(1, 12, 19);
    place_drawn(2, 12, 2, 0, -1, 249);
    ASSERT_EQ(game::chaser_step(g), Outcome::playing);
    EXPECT_EQ((Cell{chaser().row, chaser().col}), (Cell{12, 3}));
    EXPECT_EQ(chaser().dcol, 1);
    EXPECT_EQ(glyph_at(12, 2), 249);  // its dot is back
    // These are screen columns, not board columns: 1 and 3 are the key columns of board columns 0
    // and 1, the tunnel cells ahead of the chaser.
    EXPECT_EQ(screen.read_glyph(12, 1), 196);
    EXPECT_EQ(screen.read_glyph(12, 3), 196);
}

TEST_F(ChaserStep, DotsSurviveAndFlashingOnesComeBackPlain) {
    put(5, 5, 32);
    put_flashing_dot(5, 6);
    put_dot(5, 7);
    open(5, 8);
    place(1, 5, 20);
    place_drawn(2, 5, 5, 0, 1).colour = console::FLASH_GREEN;
    // Fright is counted down before the chaser is drawn. From 2, the first step draws it with 1
    // left, still flashing; the second reaches 0 and draws it in GREY.
    chaser().fright = 2;

    ASSERT_EQ(game::chaser_step(g), Outcome::playing);
    EXPECT_EQ(screen.cell(5, 13), (console::ScreenCell{3, 138}));  // fright 1: still flashing
    EXPECT_EQ(chaser().under, 249);
    ASSERT_EQ(game::chaser_step(g), Outcome::playing);
    EXPECT_EQ(screen.cell(5, 15), (console::ScreenCell{3, 7}));  // fright 0: GREY
    EXPECT_EQ(screen.cell(5, 13), (console::ScreenCell{249, 7}));
    EXPECT_EQ(chaser().colour, console::GREY);
    ASSERT_EQ(game::chaser_step(g), Outcome::playing);
    EXPECT_EQ(screen.cell(5, 15), (console::ScreenCell{249, 7}));
    // Chasers walk over dots without eating them, so the count stays at the value reset_game()
    // set.
    EXPECT_EQ(g.dots_left, 468);

    // The player stepping onto the restored dot gets no fright.
    place_drawn(1, 5, 5, 0, 1);
    ASSERT_EQ(game::player_step(g), Outcome::playing);
    EXPECT_EQ(heard(), "dot");
    EXPECT_EQ(g.actors[3].colour, console::GREY);
}

TEST_F(ChaserStep, OneThatCannotMoveIsRedrawnInPlace) {
    put(5, 5, 3, console::FLASH_GREEN);
    Actor& c = place(2, 5, 5, 1, 0, 249);
    c.colour = console::FLASH_GREEN;
    c.fright = 1;
    ASSERT_EQ(game::chaser_step(g), Outcome::playing);
    EXPECT_EQ(screen.cell(5, 11), (console::ScreenCell{3, 7}));
    // The dot it stands on must be kept. Reading the cell again while its own glyph is shown there
    // would record glyph 3 as what lies beneath it.
    EXPECT_EQ(c.under, 249);
    EXPECT_EQ(c.drow, 1);
    EXPECT_EQ(c.fright, 0);
}

TEST_F(ChaserStep, WalksOntoAnUndrawnPlayerWithoutACatch) {
    open(5, 6);
    place(1, 5, 6);  // recorded there, not drawn
    place_drawn(2, 5, 5, 0, 1);
    // The step goes by what (5, 6) shows, a blank, and not by the player's record, so there is no
    // catch, no lost life and no cue.
    EXPECT_EQ(game::chaser_step(g), Outcome::playing);
    EXPECT_EQ((Cell{chaser().row, chaser().col}), (Cell{5, 6}));
    EXPECT_EQ(g.lives, 3);
    EXPECT_TRUE(entries.empty());
}

// Sets chaser 2 right beside the drawn player and heading at it, while chasers 3 to 5 each have a
// free cell below them. If the pass went on after the catch, they would move and differ from the
// snapshot. Each test draws chaser 2 itself, since the colour shown decides whether the player
// dies or the chaser is eaten.
class CatchByChaserTwo : public ChaserStep {
  protected:
    void SetUp() override {
        ChaserStep::SetUp();
        // Chasers 3 to 5 each with an open cell ahead, which they would take in their turns.
        for (int i = 3; i <= 5; ++i) {
            open(4, 2 * i);
            place_drawn(i, 3, 2 * i, 1, 0);
            open(3, 2 * i);
            put(3, 2 * i, static_cast<std::uint8_t>(i + 1));
        }
        place_drawn(1, 10, 5);
        open(10, 6);
        place(2, 10, 6, 0, -1, 249);
        // Taken last, so that it holds every placement made above.
        before = g.actors;
    }
    std::array<Actor, 6> before;
};

TEST_F(CatchByChaserTwo, LeavesTheOthersUnmovedWhenTheGameIsLost) {
    g.lives = 1;
    put(10, 6, 3);
    EXPECT_EQ(game::chaser_step(g), Outcome::lost);
    for (int i = 3; i <= 5; ++i) EXPECT_EQ(g.actors[i], before[i]) << i;
    // Chaser 2's own count had already gone from 0 to -1 when the catch came; the others, compared
    // whole above, still have 0.
    EXPECT_EQ(chaser().fright, -1);
    EXPECT_EQ(chaser().drow, 0);
    EXPECT_EQ(chaser().dcol, -1);
    EXPECT_EQ(screen.cell(10, 13), (console::ScreenCell{168, 138}));
}

TEST_F(CatchByChaserTwo, LeavesTheOthersUnmovedWhenItIsEaten) {
    put(10, 6, 3, console::FLASH_GREEN);
    chaser().colour = console::FLASH_GREEN;
    EXPECT_EQ(game::chaser_step(g), Outcome::playing);
    for (int i = 3; i <= 5; ++i) {
        Actor expected = before[i];
        expected.fright = -1;  // the eaten chaser's step off every fright, no turn of their own
        EXPECT_EQ(g.actors[i], expected) << i;
        EXPECT_EQ(glyph_at(3, 2 * i), i + 1);
    }
    EXPECT_EQ(glyph_at(10, 6), 1);
}

// Many passes over the real playfield with the player standing at its start cell.
TEST(ChasersOnThePlayfield, StayOnOpenCellsAndLeaveThePenByTheGate) {
    int exits = 0;
    for (int seed = 1; seed <= 8; ++seed) {
        console::SimConsole sim;
        game::Game g(sim.console);
        testing_support::start_of_play(g, static_cast<std::int16_t>(seed * 1000));
        ASSERT_EQ(game::player_step(g), Outcome::playing);

        auto in_pen = [](const Actor& a) {
            // The pen's columns are 17 to 22, one to the left of the band's 18 to 23 that the step
            // rules use.
            return a.row >= 13 && a.row <= 15 && a.col >= 17 && a.col <= 22;
        };
        std::array<Actor, 6> prev = g.actors;
        for (int pass = 0; pass < 400; ++pass) {
            const std::int16_t lives = g.lives;
            const Outcome o = game::chaser_step(g);
            if (o == Outcome::lost) break;
            ASSERT_EQ(o, Outcome::playing);
            // Everyone has been put back at the starting cells, which may be many cells away, so
            // the checks for single steps below would fail. The comparison starts afresh from the
            // new places.
            if (g.lives != lives) {  // a catch sent everyone back
                prev = g.actors;
                continue;
            }
            for (int i = 2; i <= 5; ++i) {
                const Actor& a = g.actors[i];
                const Actor& p = prev[i];
                // The maze rows are strings indexed from 0 while screen columns start at 1, hence
                // the - 1: board column 10 has key column 21 and index 20.
                const char legend =
                    game::maze_rows[a.row - game::first_maze_row][game::key_column(a.col) - 1];
                ASSERT_TRUE(legend == '.' || legend == '*' || legend == ' ')
                    << "chaser " << i << " at " << a.row << "," << a.col;
                ASSERT_EQ(std::abs(a.row - p.row) + std::abs(a.col - p.col) <= 1, true);
                ASSERT_EQ(std::abs(a.drow) + std::abs(a.dcol), 1);
                if (g.lives == lives && p.row == a.row && p.col == a.col) continue;
                // The only way out is the gate: from (13, 19) or (13, 20) straight up to row 12 in
                // the same column.
                if (in_pen(p) && !in_pen(a)) {
                    ++exits;
                    EXPECT_EQ(p.row, 13);
                    EXPECT_TRUE(p.col == 19 || p.col == 20) << p.col;
                    EXPECT_EQ(a.row, 12);
                    EXPECT_EQ(a.col, p.col);
                }
            }
            prev = g.actors;
        }
    }
    // Without this the checks on leaving could pass simply because no chaser ever left the pen.
    EXPECT_GT(exits, 0);
}

}  // namespace
