// SPDX-License-Identifier: GPL-2.0-or-later
#include "console/display_wake.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "tests/support/real_clock.hpp"

namespace console {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// A display thread that waits once and records that it woke; the test makes the wake.
struct Waiter {
    explicit Waiter(DisplayWake& wake, std::uint64_t drawn) {
        thread = std::thread([&wake, drawn, this] {
            wake.wait_for_change(drawn, Clock::now() + 60s);
            woke = true;
        });
    }
    ~Waiter() { thread.join(); }
    std::atomic<bool> woke{false};
    std::thread thread;
};

// Real threads, so a real (short) wait: the wake must come from the event, never from the 60 s.
bool wakes_within(const std::atomic<bool>& woke, Clock::duration limit) {
    return testing_support::eventually([&] { return woke.load(); }, limit);
}

TEST(DisplayWake, ReturnsAtOnceWhenTheScreenChangedSinceTheFrame) {
    Screen screen;
    DisplayWake wake(screen);
    const std::uint64_t drawn = screen.generation();
    screen.write_text("x");
    const auto start = Clock::now();
    wake.wait_for_change(drawn, Clock::now() + 60s);
    EXPECT_LT(Clock::now() - start, 30s);
}

TEST(DisplayWake, WakesOnAChangeAPokeOrStop) {
    enum class Cause { change, poke, stop };
    for (Cause cause : {Cause::change, Cause::poke, Cause::stop}) {
        Screen screen;
        DisplayWake wake(screen);
        Waiter waiter(wake, screen.generation());
        std::this_thread::sleep_for(20ms);  // most likely asleep by now; either way it must wake
        EXPECT_FALSE(waiter.woke);
        switch (cause) {
            case Cause::change:
                screen.write_text("x");
                break;
            case Cause::poke:
                wake.poke();
                break;
            case Cause::stop:
                wake.stop();
                break;
        }
        EXPECT_TRUE(wakes_within(waiter.woke, 30s)) << static_cast<int>(cause);
    }
}

TEST(DisplayWake, APokeIsUsedUpAndStopHolds) {
    Screen screen;
    DisplayWake wake(screen);
    wake.poke();
    const auto poked = Clock::now();
    wake.wait_for_change(screen.generation(), Clock::now() + 60s);  // ends on the poke
    EXPECT_LT(Clock::now() - poked, 30s);
    const auto start = Clock::now();
    wake.wait_for_change(screen.generation(), Clock::now() + 50ms);  // the poke is gone
    EXPECT_GE(Clock::now() - start, 50ms);
    wake.stop();
    EXPECT_TRUE(wake.stopping());
    const auto stopped = Clock::now();
    wake.wait_for_change(screen.generation(), Clock::now() + 60s);
    wake.pause_until(Clock::now() + 60s);
    EXPECT_LT(Clock::now() - stopped, 30s) << "a stopped display waits no more";
}

}  // namespace
}  // namespace console
