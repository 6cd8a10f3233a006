// SPDX-License-Identifier: GPL-2.0-or-later
// Whole games on the simulated console: the delay-count entry, losing, winning, the question and
// the farewell, watched through the Screen only.

#include "game/flow.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "game/playfield.hpp"
#include "tests/support/game_run.hpp"
#include "tests/support/screen_player.hpp"

namespace {

using namespace std::chrono_literals;
using console::Keystroke;
using testing_support::dots_shown;
using testing_support::GameRun;
using testing_support::lives_shown;
using testing_support::ScreenPlayer;
using testing_support::shows;

// Question and win message are both looked for at row 25, column 10, so one replaces the other
// there. Tests that need to know whether the win message came first must remember having seen it.
constexpr std::string_view question = "Play again???";
constexpr std::string_view win_message = "You did it!!!";

bool question_shown(console::Screen& s) {
    return shows(s, 25, 10, question);
}

// Answers the delay-count entry once the prompt is up.
void type_speed(GameRun& run, std::string_view speed) {
    // The carriage return ends the entry. The keys are scheduled before the run starts, so no
    // watcher has to look for the prompt.
    run.sim.type_later(std::string(speed) + "\r");
}

// What the screen held when the question first appeared. It is copied then because the answer "n"
// clears the screen before the test's final checks.
struct QuestionSeen {
    console::Duration at;
    bool win_message_seen;
    int dots;
};

TEST(WholeGame, StandingPlayerIsCaughtUntilLostThenNEndsWithTheFarewell) {
    GameRun run;
    type_speed(run, "1000");
    std::vector<QuestionSeen> questions;
    bool win_seen = false;
    run.watch = [&] {
        auto& s = run.screen();
        // Once true this stays true, so a win message already overwritten by the question would
        // still be reported.
        win_seen = win_seen || shows(s, 25, 10, win_message);
        // The empty check limits the answer to one "n", even if the watcher sees the question
        // again before the key is read.
        if (question_shown(s) && questions.empty()) {
            questions.push_back({run.now(), win_seen, dots_shown(s)});
            EXPECT_EQ(s.cell(25, 10).attribute, 138);
            run.sim.type("n");
        }
    };
    EXPECT_EQ(run.run(), game::farewell);
    EXPECT_FALSE(run.end_kind.has_value());
    ASSERT_EQ(questions.size(), 1u);
    EXPECT_FALSE(questions[0].win_message_seen);
    // A game starts with 468 dots, so more than 460 left means that at most seven were eaten.
    EXPECT_GT(questions[0].dots, 460) << "a standing player eats almost nothing";
    // "n" clears the screen and leaves the farewell alone on row 1.
    EXPECT_TRUE(shows(run.screen(), 1, 1, game::farewell));
    EXPECT_EQ(testing_support::row_text(run.screen(), 3, 1, 80), std::string(80, ' '));
}

TEST(WholeGame, YRestartsWithThreeLivesAllDotsAndTheOldDelayCount) {
    GameRun run;
    type_speed(run, "20000");
    int games_asked = 0;
    bool restarted_fresh = false;
    bool prompt_again = false;
    // The times run across both games, so a second game that lost the delay count would show up as
    // a gap under 200 ms.
    std::vector<console::Duration> bumps;
    run.sim.console.sound.set_tap([&](const console::ToneEntry& e) {
        if (e.pitch == 4000) bumps.push_back(run.now());
    });
    bool awaiting_restart = false;
    run.watch = [&] {
        auto& s = run.screen();
        // The prompt is expected once before the first game, so it counts as a repeat only after a
        // question has been seen.
        prompt_again = prompt_again || (games_asked > 0 && shows(s, 1, 1, "How fast"));
        // Judges the new game at the first look where the question is gone and a dot count can be
        // read. Later looks would find dots already eaten.
        if (awaiting_restart && dots_shown(s) >= 0 && !question_shown(s)) {
            restarted_fresh = dots_shown(s) == 468 && lives_shown(s) == 3;
            awaiting_restart = false;
        }
        // While the "y" waits to be read the question may still be on screen. The flag keeps it
        // from being counted as a second one.
        if (question_shown(s) && !awaiting_restart) {
            ++games_asked;
            if (games_asked == 1) {
                run.sim.type("y");
                awaiting_restart = true;
            } else if (games_asked == 2) {
                run.sim.type("n");
            }
        }
    };
    EXPECT_EQ(run.run(), game::farewell);
    EXPECT_EQ(games_asked, 2);
    EXPECT_TRUE(restarted_fresh);
    EXPECT_FALSE(prompt_again) << "the delay count is asked once per run";
    // A standing player bumps once a pass; a pass is at least 20000 counts of 10 us in both games.
    ASSERT_GT(bumps.size(), 10u);
    for (std::size_t i = 1; i < bumps.size(); ++i) EXPECT_GE(bumps[i] - bumps[i - 1], 200ms) << i;
}

TEST(WholeGame, AnAnswerTypedDuringPlayIsReadAtOnce) {
    GameRun run;
    type_speed(run, "1000");
    run.sim.type_later("y", 2s);  // long before the first game ends
    int game = 1;
    int fewest_lives = 3;
    bool first_question_seen = false;
    bool second_question_seen = false;
    run.watch = [&] {
        auto& s = run.screen();
        if (game == 1) {
            // Time stands still between showing the question and reading the waiting "y", so
            // the watcher never sees the first question.
            first_question_seen = first_question_seen || question_shown(s);
            if (dots_shown(s) >= 0) {
                fewest_lives = std::min(fewest_lives, lives_shown(s));
                // The watcher can't see the first question, so it knows the second game by its
                // lives: they only fall within a game, so a display back at 3 after 1 or fewer
                // means a restart.
                if (fewest_lives <= 1 && lives_shown(s) == 3) game = 2;
            }
        } else if (question_shown(s) && !second_question_seen) {
            second_question_seen = true;
            run.sim.type("n");
        }
    };
    EXPECT_EQ(run.run(), game::farewell);
    EXPECT_FALSE(first_question_seen);
    EXPECT_EQ(game, 2);
    EXPECT_TRUE(second_question_seen);
}

TEST(WholeGame, OnlyLowerAndUpperYOrLowerNAnswer) {
    GameRun run;
    type_speed(run, "1000");
    // A negative time means that the question has not been seen yet.
    console::Duration asked{-1};
    bool still_asked = false;
    run.watch = [&] {
        auto& s = run.screen();
        if (asked.count() < 0 && question_shown(s)) {
            asked = run.now();
            run.sim.type("N");
            run.sim.type("x\r ");
            run.sim.press(Keystroke::key(console::key_code::f1));
            run.sim.press(Keystroke::key(console::key_code::up));
            run.sim.press(Keystroke::key(console::key_code::left));
            // A break request is sent along with the ordinary keys, and it too must leave the
            // question standing.
            run.sim.console.keyboard.request_break();
        }
        // Two seconds of simulated time give the game the chance to read all the wrong keys. Only
        // then is the question checked and the "n" sent that lets the run end.
        if (asked.count() >= 0 && run.now() >= asked + 2s && !still_asked) {
            still_asked = question_shown(s) && dots_shown(s) >= 0;
            run.sim.type("n");
        }
    };
    EXPECT_EQ(run.run(), game::farewell);
    EXPECT_TRUE(still_asked) << "none of the other keys answered the question";
}

TEST(WholeGame, AScreenReadingPlayerEatsEveryDotAndWins) {
    GameRun run({10, 0, 0, 0}, 5ms, 3h);
    type_speed(run, "10000");
    ScreenPlayer player(run.sim, ScreenPlayer::Style::greedy);
    console::Duration won_at{-1};
    console::Duration asked_at{-1};
    std::uint8_t win_attribute = 0;
    bool lost = false;
    run.watch = [&] {
        auto& s = run.screen();
        // This check comes before the one for the question, so a won game has its time set by the
        // time the question is judged.
        if (won_at.count() < 0 && shows(s, 25, 10, win_message)) {
            won_at = run.now();
            win_attribute = s.cell(25, 10).attribute;
        }
        if (question_shown(s)) {
            if (asked_at.count() < 0) {
                asked_at = run.now();
                // A question with no win message before it means that the last life was lost.
                lost = won_at.count() < 0;
                run.sim.type("n");
            }
            return;
        }
        // The player looks only while no question is up, so it sends no keys that could get in the
        // way of the answer.
        player.look();
    };
    EXPECT_EQ(run.run(), game::farewell);
    ASSERT_FALSE(lost) << "the scripted player lost its last life";
    ASSERT_GE(won_at.count(), 0);
    EXPECT_EQ(win_attribute, 138);
    // The hold is 15 s of the monotonic clock, then the question.
    EXPECT_GE(asked_at - won_at, 15s);
    EXPECT_LE(asked_at - won_at, 15s + 10ms);
}

// A won game, reached without luck: the test shuts the chasers in the pen (a wall across the
// gate) and keeps the player's corridor on row 19 full of dots, while the player runs back and
// forth along it. After the 468th dot the count shows 0 and the win message FLASH_GREEN; it
// holds 15 s, and the question follows.
TEST(WholeGame, AWonGameShowsTheWinMessageForFifteenSecondsBeforeTheQuestion) {
    GameRun run({10, 0, 0, 0}, 5ms, 1h);
    type_speed(run, "1000");
    auto& s = run.screen();
    bool shut_in = false;
    int dots_laid = 0;
    int heading = 0;
    console::Duration won_at{-1};
    console::Duration asked_at{-1};
    console::ScreenCell win_cell{};
    int dots_at_win = -1;
    int fewest_lives = 3;
    // Writes one glyph as the game would between its drawings, leaving cursor and colour as found.
    auto lay = [&](int row, int col, std::uint8_t glyph) {
        // The game goes on drawing from wherever its cursor stands, so the position is saved and
        // put back around the extra glyph.
        const int r = s.cursor_row(), c = s.cursor_col();
        s.move_cursor(row, game::key_column(col));
        s.write_text(console::glyphs(glyph));
        s.move_cursor(r, c);
    };
    run.watch = [&] {
        if (question_shown(s)) {
            if (asked_at.count() < 0) {
                asked_at = run.now();
                run.sim.type("n");
            }
            return;
        }
        if (shows(s, 25, 10, win_message)) {
            if (won_at.count() < 0) {
                won_at = run.now();
                win_cell = s.cell(25, 10);
                dots_at_win = dots_shown(s);
            }
            return;
        }
        // Text is written in the current colour, so nothing is laid unless that is 7. Otherwise
        // dots and wall would take on whatever colour the game had set for a drawing of its own.
        if (dots_shown(s) < 0 || s.current_attribute() != 7) return;
        fewest_lives = std::min(fewest_lives, lives_shown(s));
        if (!shut_in) {
            lay(12, 19, 205);
            lay(12, 20, 205);
            shut_in = true;
        }
        const auto at = ScreenPlayer::find_player(s);
        // With no player found on the screen its cell can't be spared, so this look lays no dots.
        if (!at) return;
        for (int col = 3; col <= 36; ++col) {  // the corridor between the walls at 2 and 37
            // Only blank cells are filled, so walls and chasers keep their glyphs, and the
            // player's own cell is left out.
            if (col != at->col &&
                s.cell(19, game::key_column(col)).glyph == console::glyph::blank) {
                lay(19, col, console::glyph::dot);
                ++dots_laid;
            }
        }
        // The heading is 0 before the first key, 1 to the right and -1 to the left. It changes
        // with each key press, so a turn is pressed once and not at every look: right at the
        // start, left from column 36, right again from column 3.
        if (heading <= 0 && (heading == 0 || at->col <= 3)) {
            run.sim.press(Keystroke::key(console::key_code::right));
            heading = 1;
        } else if (heading > 0 && at->col >= 36) {
            run.sim.press(Keystroke::key(console::key_code::left));
            heading = -1;
        }
    };
    EXPECT_EQ(run.run(), game::farewell);
    ASSERT_TRUE(shut_in);
    EXPECT_GT(dots_laid, 0);
    ASSERT_GE(won_at.count(), 0) << "no win";
    // The cell at row 25, column 10 holds the first letter of the win message.
    EXPECT_EQ(win_cell, (console::ScreenCell{'Y', 138}));
    EXPECT_EQ(dots_at_win, 0);
    // Lives are sampled only before the win message shows, so this covers the whole of play.
    EXPECT_EQ(fewest_lives, 3) << "no chaser met the player";
    ASSERT_GE(asked_at.count(), 0);
    EXPECT_GE(asked_at - won_at, 15s);
    EXPECT_LE(asked_at - won_at, 15s + 10ms);
}

TEST(ChaserSeries, StepsPerPassFollowTheElapsedReading) {
    struct Case {
        int elapsed;
        int steps;
    };
    // One step for each 180 begun, and never fewer than one: 180 gives 1, 181 gives 2, 361 gives
    // 3, and 11879 is 65 times 180 plus 179, so 66. Negative values occur because the clock
    // reading falls at some hours, as by 3239 from 10:59:59 to 11:00:00; they still give one step.
    const Case cases[] = {{-32768, 1}, {-3239, 1}, {0, 1},   {1, 1},   {180, 1},
                          {181, 2},    {360, 2},   {361, 3}, {540, 3}, {11879, 66}};
    for (const auto& c : cases) {
        EXPECT_EQ(game::chaser_series_length(static_cast<std::int16_t>(c.elapsed)), c.steps)
            << "elapsed " << c.elapsed;
    }
}

TEST(WinSequence, HoldsFifteenSecondsAtAnyHour) {
    // Both starts put a fall of the clock reading inside the hold: 23:59:50 runs to 00:00:05 and
    // 10:59:55 to 11:00:10. A hold measured by the time of day would go wrong there.
    for (console::TimeOfDay start :
         {console::TimeOfDay{23, 59, 50, 0}, console::TimeOfDay{10, 59, 55, 0}}) {
        console::SimConsole sim(start);
        game::Game g(sim.console);
        const auto t0 = sim.timebase.now();
        game::win_sequence(g);
        EXPECT_EQ(sim.timebase.now() - t0, 15s) << start.hours;
        EXPECT_TRUE(shows(sim.console.screen, 25, 10, win_message));
        EXPECT_EQ(sim.console.screen.cell(25, 10).attribute, 138);
        EXPECT_EQ(sim.console.screen.current_attribute(), 7) << "GREY again after the message";
    }
}

}  // namespace
