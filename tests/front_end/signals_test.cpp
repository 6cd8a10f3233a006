// SPDX-License-Identifier: GPL-2.0-or-later
#include "console/signals.hpp"

#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "tests/support/real_clock.hpp"

namespace console {
namespace {

using namespace std::chrono_literals;

// The handlers set their flags on another thread, so the flag is polled; false means it was still
// unset when the wait ran out.
bool becomes_true(const std::atomic<bool>& flag) {
    return testing_support::eventually([&] { return flag.load(); });
}

// Each case runs in a child process of its own: the signal mask and the signals sent to the
// whole process stay there.
TEST(SignalThreadDeathTest, InterruptIsTheBreakRequestAndARouteRuns) {
    // Status 7 needs both flags set, so it can't be mistaken for a normal exit (0) or a timed-out
    // wait (1).
    EXPECT_EXIT(
        {
            SignalThread signals({SIGWINCH});
            std::atomic<bool> broke{false};
            std::atomic<bool> resized{false};
            signals.route(SIGWINCH, [&resized] { resized = true; });
            signals.start([&broke] { broke = true; }, [](int) {});
            kill(getpid(), SIGINT);
            kill(getpid(), SIGWINCH);
            const bool both = becomes_true(broke) && becomes_true(resized);
            signals.stop();
            _exit(both ? 7 : 1);
        },
        testing::ExitedWithCode(7), "");
}

TEST(SignalThreadDeathTest, EndingSignalsEndWith128PlusTheirNumber) {
    for (int sig : {SIGTERM, SIGHUP, SIGQUIT}) {
        // The main thread only sleeps after kill, so the status must come from the signal thread:
        // 143 for SIGTERM (15), 129 for SIGHUP (1), 131 for SIGQUIT (3). Death by the signal's
        // default action is not an exit and would not match; if nothing ends the child, it exits
        // with 1 after 30 s.
        EXPECT_EXIT(
            {
                SignalThread signals;
                // An end action that returns: the thread ends the process itself.
                signals.start([] {}, [](int) {});
                kill(getpid(), sig);
                std::this_thread::sleep_for(30s);
                _exit(1);
            },
            testing::ExitedWithCode(128 + sig), "")
            << sig;
    }
}

TEST(SignalThreadDeathTest, TheEndActionIsToldWhichSignal) {
    // The action's own _exit comes before the thread's fallback, which would give 129; 42 shows
    // that it ran and was passed SIGHUP.
    EXPECT_EXIT(
        {
            SignalThread signals;
            signals.start([] {}, [](int s) { _exit(s == SIGHUP ? 42 : 1); });
            kill(getpid(), SIGHUP);
            std::this_thread::sleep_for(30s);
            _exit(1);
        },
        testing::ExitedWithCode(42), "");
}

TEST(SignalThreadDeathTest, SignalsBeforeTheStartWaitForIt) {
    // SIGINT's default action would kill the child at once, so the constructor alone must already
    // hold the signal pending until start supplies the break handler.
    EXPECT_EXIT(
        {
            SignalThread signals;
            kill(getpid(), SIGINT);
            std::atomic<bool> broke{false};
            signals.start([&broke] { broke = true; }, [](int) {});
            _exit(becomes_true(broke) ? 7 : 1);
        },
        testing::ExitedWithCode(7), "");
}

}  // namespace
}  // namespace console
