// SPDX-License-Identifier: GPL-2.0-or-later
#include "console/display_pacer.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "console/console.hpp"
#include "tests/support/real_clock.hpp"
#include "tests/support/screen_text.hpp"

namespace console {
namespace {

using namespace std::chrono_literals;

// ---- The decisions, on virtual time ----

struct PaceEvent {
    enum class Kind { drawn, drawn_blinking, burst_over, poke } kind;
    Duration at;
    Duration turn{};  // for drawn_blinking
};

struct PaceCase {
    const char* name;
    std::vector<PaceEvent> events;
    std::optional<Duration> due;
};

TEST(FramePace, DecidesWhenTheNextFrameIsDue) {
    using K = PaceEvent::Kind;
    const Duration f = frame_interval;
    const PaceCase cases[] = {
        {"nothing since the frame: no frame", {{K::drawn, 0ms}}, std::nullopt},
        {"a burst over long after the frame: at once",
         {{K::drawn, 0ms}, {K::burst_over, 100ms}},
         100ms},
        {"a burst over soon after the frame: a frame interval after it",
         {{K::drawn, 0ms}, {K::burst_over, 3ms}},
         f},
        {"two bursts before a frame: the first decides",
         {{K::drawn, 0ms}, {K::burst_over, 40ms}, {K::burst_over, 45ms}},
         40ms},
        {"a frame takes every burst before it",
         {{K::drawn, 0ms}, {K::burst_over, 40ms}, {K::drawn, 41ms}},
         std::nullopt},
        {"a blink turn", {{K::drawn_blinking, 0ms, 267ms}}, 267ms},
        {"a burst before the blink turn comes first",
         {{K::drawn_blinking, 0ms, 267ms}, {K::burst_over, 100ms}},
         100ms},
        {"a turn right after a frame waits the frame interval", {{K::drawn_blinking, 0ms, 2ms}}, f},
        {"a poke", {{K::drawn, 0ms}, {K::poke, 50ms}}, 50ms},
        {"before any frame a burst is shown at once", {{K::burst_over, 5ms}}, 5ms},
    };
    for (const PaceCase& c : cases) {
        FramePace pace;
        for (const PaceEvent& e : c.events) {
            switch (e.kind) {
                case K::drawn:
                    pace.drawn(e.at, std::nullopt);
                    break;
                case K::drawn_blinking:
                    pace.drawn(e.at, e.turn);
                    break;
                case K::burst_over:
                    pace.burst_over(e.at);
                    break;
                case K::poke:
                    pace.poke(e.at);
                    break;
            }
        }
        EXPECT_EQ(pace.due(), c.due) << c.name;
    }
}

// ---- The pacer with a game on virtual time ----

// A display that looks whenever virtual time moves (after the writer went to sleep) and draws
// what is due, keeping the text of row 1 of every frame.
struct VirtualDisplay {
    explicit VirtualDisplay(SimConsole& sim)
        : sim(sim), pacer(sim.console.screen, sim.console.keyboard, sim.timebase, [&sim] {
              return sim.timebase.now();
          }) {
        sim.timebase.add_listener([this](Duration, Duration) { look(); });
        look();
    }
    void look() {
        if (!pacer.frame_due()) return;
        const ScreenSnapshot shot = sim.console.screen.snapshot();
        frames.push_back(testing_support::trimmed(testing_support::row_text(shot, 1, 1, 80)));
        frame_times.push_back(sim.timebase.now());
        pacer.drawn(shot.generation, std::nullopt);
    }
    SimConsole& sim;
    DisplayPacer pacer;
    std::vector<std::string> frames;
    std::vector<Duration> frame_times;
};

// One pass: `cells` glyphs written one by one in row 1, then the delay loop's wait.
void pass(SimConsole& sim, int n, int cells, Duration wait) {
    Screen& screen = sim.console.screen;
    for (int i = 0; i < cells; ++i) {
        screen.move_cursor(1, i + 1);
        screen.write_text(std::string(1, static_cast<char>('a' + n % 26)));
    }
    sim.console.pause_for(wait);
}

TEST(DisplayPacer, DrawsOneWholeFramePerPassOnceTheWriterSleeps) {
    SimConsole sim;
    VirtualDisplay display(sim);
    display.frames.clear();
    for (int n = 0; n < 10; ++n) pass(sim, n, 5, 100ms);
    ASSERT_EQ(display.frames.size(), 10u);
    for (int n = 0; n < 10; ++n) {
        // Never part of a pass: every frame shows the pass whole.
        EXPECT_EQ(display.frames[n], std::string(5, static_cast<char>('a' + n))) << n;
    }
}

TEST(DisplayPacer, DrawsAtMostSixtyFramesASecondHoweverFastTheWriter) {
    SimConsole sim;
    VirtualDisplay display(sim);
    const std::size_t before = display.frames.size();
    for (int n = 0; n < 500; ++n) pass(sim, n, 3, 2ms);  // 500 passes a second
    const std::size_t frames = display.frames.size() - before;
    EXPECT_LE(frames, 61u);
    EXPECT_GE(frames, 30u);  // yet it keeps showing the game
    for (std::size_t i = 1; i < display.frame_times.size(); ++i) {
        EXPECT_GE(display.frame_times[i] - display.frame_times[i - 1], frame_interval) << i;
    }
    // The last pass is shown once the pace allows.
    sim.console.pause_for(50ms);
    EXPECT_EQ(display.frames.back(), std::string(3, static_cast<char>('a' + 499 % 26)));
}

TEST(DisplayPacer, AWriterThatOnlyWaitsAsksForNoFrame) {
    SimConsole sim;
    VirtualDisplay display(sim);
    const std::size_t before = display.frames.size();
    for (int n = 0; n < 100; ++n) sim.console.pause_for(10ms);
    EXPECT_EQ(display.frames.size(), before);
}

// ---- Between threads ----

TEST(DisplayPacer, TheWritersSleepWakesTheDisplayAndAChangeAloneDoesNot) {
    RealTimebase timebase;
    Screen screen;
    Keyboard keyboard(screen, timebase);
    DisplayPacer pacer(screen, keyboard, timebase);
    std::atomic<int> frames{0};
    std::thread display([&] {
        for (;;) {
            pacer.sleep();
            if (pacer.stopping()) return;
            pacer.drawn(screen.generation(), std::nullopt);
            ++frames;
        }
    });
    ASSERT_TRUE(testing_support::eventually([&] { return frames.load() == 1; }));  // the first
    screen.write_text("x");
    // Without the writer's sleep the change waits for it (the negative can only be sampled).
    std::this_thread::sleep_for(50ms);
    EXPECT_EQ(frames.load(), 1);
    timebase.wait_until(timebase.now());  // the writer goes to sleep
    EXPECT_TRUE(testing_support::eventually([&] { return frames.load() == 2; }));
    pacer.stop();
    display.join();
}

TEST(DisplayPacer, HoldsTheGameWhileThePlayerCannotSeeIt) {
    RealTimebase timebase;
    Screen screen;
    Keyboard keyboard(screen, timebase);
    DisplayPacer pacer(screen, keyboard, timebase);
    pacer.set_seen(false);
    std::atomic<bool> passed{false};
    std::thread game([&] {
        keyboard.deliver_key_event();  // a check point
        passed = true;
    });
    std::this_thread::sleep_for(50ms);
    EXPECT_FALSE(passed.load());
    pacer.set_seen(true);
    EXPECT_TRUE(testing_support::eventually([&] { return passed.load(); }));
    game.join();
}

}  // namespace
}  // namespace console
