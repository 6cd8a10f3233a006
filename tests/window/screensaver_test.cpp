// SPDX-License-Identifier: GPL-2.0-or-later
// The screensaver may start while the game waits for the player (the speed entry, "Play
// again???") and is held off while a game is in play. A whole program on virtual time, watched
// as the window's picture would show it.

#include <gtest/gtest.h>

#include <optional>

#include "console/window/key_map.hpp"
#include "console/window/window.hpp"
#include "game/flow.hpp"
#include "tests/support/game_run.hpp"

namespace {

using testing_support::GameRun;
using testing_support::shows;

TEST(Screensaver, AllowedAtTheEntryAndTheQuestionHeldOffInPlay) {
    // The player never moves; the chasers take the three lives and the question comes.
    GameRun run;
    run.sim.type_later("10000\r");
    int at_entry = 0, in_play = 0, at_question = 0;
    std::optional<console::Duration> asked_at;
    run.watch = [&] {
        const console::ScreenSnapshot screen = run.screen().snapshot();
        const bool allowed = console::window::screensaver_allowed(screen);
        if (shows(run.screen(), 25, 10, "Play again???")) {
            ++at_question;
            EXPECT_TRUE(allowed) << "at the question";
            if (!asked_at) asked_at = run.now();
            if (run.now() - *asked_at > std::chrono::seconds(1)) {
                console::window::press_close(run.sim.console.keyboard);
            }
        } else if (shows(run.screen(), 1, 1, "How fast (0-30000)? ") && screen.cursor_visible) {
            ++at_entry;
            EXPECT_TRUE(allowed) << "at the speed entry";
        } else if (testing_support::dots_shown(run.screen()) >= 0) {
            ++in_play;
            EXPECT_FALSE(allowed) << "in play, with " << testing_support::lives_shown(run.screen())
                                  << " lives shown";
        }
    };
    EXPECT_EQ(run.run(), game::farewell);
    EXPECT_GT(at_entry, 0);
    EXPECT_GT(in_play, 0);
    EXPECT_GT(at_question, 0);
}

}  // namespace
