// SPDX-License-Identifier: GPL-2.0-or-later
// Holding the game at its check points while a front end cannot show the Screen.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "console/console.hpp"
#include "console/program_end.hpp"
#include "tests/support/screen_text.hpp"
#include "tests/support/threads.hpp"

namespace console {
namespace {

using namespace std::chrono_literals;

// The game's thread reaching one check point; the test holds and releases it from outside.
struct CheckPoint {
    explicit CheckPoint(Keyboard& kb) : kb(kb) {
        thread = std::thread([&kb, this] {
            kb.deliver_key_event();
            passed = true;
        });
    }
    // A check point still held when the test is over (its rule broken) is let go, so the test
    // fails instead of hanging.
    ~CheckPoint() {
        if (!passed) kb.hold(false);
        thread.join();
    }
    Keyboard& kb;
    // Whether it got past within `limit` (real time: a real thread is held).
    bool passes_within(std::chrono::milliseconds limit) const {
        const auto end = std::chrono::steady_clock::now() + limit;
        while (!passed && std::chrono::steady_clock::now() < end) std::this_thread::sleep_for(1ms);
        return passed;
    }
    std::atomic<bool> passed{false};
    std::thread thread;
};

TEST(Hold, TheNextCheckPointWaitsUntilReleasedThenDeliversWhatCameMeanwhile) {
    SKIP_WITHOUT_THREADS();
    SimConsole sim;
    Keyboard& kb = sim.console.keyboard;
    std::vector<ArrowKey> delivered;
    kb.key_event_on(ArrowKey::up);
    kb.bind_key_event(ArrowKey::up, [&delivered] { delivered.push_back(ArrowKey::up); });

    kb.hold(true);
    EXPECT_TRUE(kb.event_waiting()) << "a check point with nothing queued must still stop";
    CheckPoint game(kb);
    EXPECT_FALSE(game.passes_within(50ms));
    sim.press(Keystroke::key(key_code::up));  // sorted at once, delivered only after the hold
    EXPECT_FALSE(game.passes_within(20ms));
    EXPECT_TRUE(delivered.empty());
    kb.hold(false);
    ASSERT_TRUE(game.passes_within(30'000ms));
    EXPECT_EQ(delivered, std::vector<ArrowKey>{ArrowKey::up});
    EXPECT_FALSE(kb.event_waiting()) << "released, with nothing queued: check points are free";
}

TEST(Hold, ABreakRequestLetsTheGameGoOnToWhereItIsTaken) {
    SKIP_WITHOUT_THREADS();
    SimConsole sim;
    Keyboard& kb = sim.console.keyboard;
    kb.hold(true);
    {
        CheckPoint game(kb);
        EXPECT_FALSE(game.passes_within(50ms));
        kb.request_break();
        EXPECT_TRUE(game.passes_within(30'000ms));
    }
    // Still held, but the request is pending: the check points on the way to it do not stop.
    CheckPoint next(kb);
    EXPECT_TRUE(next.passes_within(30'000ms));
    EXPECT_TRUE(kb.take_break());
}

// Ctrl-C at the line entry while the game is held (a terminal too small): the entry takes the
// request and ends the program, and the writes of its ending pass their check points although
// the hold is still on.
TEST(Hold, ABreakAtTheHeldLineEntryEndsTheProgram) {
    SKIP_WITHOUT_THREADS();
    SimConsole sim;
    Keyboard& kb = sim.console.keyboard;
    std::atomic<bool> ended{false};
    kb.hold(true);
    std::thread entry([&] {
        try {
            kb.input_integer();
        } catch (const ProgramEnd& end) {
            ended = end.kind() == ProgramEnd::Kind::break_request;
        }
    });
    kb.request_break();
    const auto limit = std::chrono::steady_clock::now() + 30s;
    while (!ended && std::chrono::steady_clock::now() < limit) std::this_thread::sleep_for(1ms);
    const bool ended_while_held = ended;
    kb.hold(false);  // a broken rule lets the entry go, so the test fails instead of hanging
    entry.join();
    EXPECT_TRUE(ended_while_held) << "the held entry did not end on its break request";
    EXPECT_TRUE(ended);
    EXPECT_EQ(testing_support::trimmed(testing_support::row_text(sim.console.screen, 2, 1, 80)),
              "*Break*");
}

}  // namespace
}  // namespace console
