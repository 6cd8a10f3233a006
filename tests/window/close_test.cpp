// SPDX-License-Identifier: GPL-2.0-or-later
// The close button ends the program wherever it is pressed: with "*Break*" at the entry and in
// play, as Ctrl-C does, and at "Play again???" (where a break request alone is polled away) as
// the answer no. Whole programs on virtual time.

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "console/window/key_map.hpp"
#include "game/flow.hpp"
#include "tests/support/game_run.hpp"

namespace {

using testing_support::GameRun;
using testing_support::shows;

TEST(CloseButton, AtTheEntryEndsWithBreak) {
    GameRun run;
    bool pressed = false;
    run.watch = [&] {
        if (!pressed && shows(run.screen(), 1, 1, "How fast (0-30000)? ")) {
            console::window::press_close(run.sim.console.keyboard);
            pressed = true;
        }
    };
    EXPECT_EQ(run.run(), "*Break*");
    EXPECT_TRUE(pressed);
}

TEST(CloseButton, InPlayEndsWithBreak) {
    GameRun run;
    run.sim.type_later("10000\r");
    bool pressed = false;
    run.watch = [&] {
        if (!pressed && testing_support::dots_shown(run.screen()) == 468 &&
            testing_support::lives_shown(run.screen()) == 3) {
            console::window::press_close(run.sim.console.keyboard);
            pressed = true;
        }
    };
    EXPECT_EQ(run.run(), "*Break*");
    EXPECT_TRUE(pressed);
}

TEST(CloseButton, AtThePlayAgainQuestionEndsAsNo) {
    // The player never moves; the chasers take the three lives and the question comes. A break
    // request alone is polled away there and the question stays; the close button ends it.
    GameRun run;
    run.sim.type_later("10000\r");
    std::optional<console::Duration> asked_at;
    bool closed = false;
    run.watch = [&] {
        if (!shows(run.screen(), 25, 10, "Play again???")) return;
        if (!asked_at) {
            run.sim.console.keyboard.request_break();
            asked_at = run.now();
        } else if (!closed && run.now() - *asked_at > std::chrono::seconds(2)) {
            console::window::press_close(run.sim.console.keyboard);
            closed = true;
        }
    };
    EXPECT_EQ(run.run(), game::farewell);
    EXPECT_TRUE(asked_at.has_value());
    EXPECT_TRUE(closed);
}

}  // namespace
