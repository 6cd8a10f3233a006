// SPDX-License-Identifier: GPL-2.0-or-later
#include "console/display_pacer.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "console/blink.hpp"
#include "console/console.hpp"
#include "tests/support/real_clock.hpp"
#include "tests/support/screen_text.hpp"

namespace console {
namespace {

using namespace std::chrono_literals;

// ---- The decisions, on virtual time ----

struct PaceEvent {
    enum class Kind { drawn, drawn_blinking, burst_over, poke, writer_sleeps } kind;
    Duration at;
    Duration turn{};  // for drawn_blinking; for writer_sleeps, until when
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
        {"a burst over within a frame's time before the turn is shown at the turn",
         {{K::drawn_blinking, 0ms, 267ms}, {K::burst_over, 255ms}},
         267ms},
        {"a burst over longer before the turn is shown at once",
         {{K::drawn_blinking, 0ms, 267ms}, {K::burst_over, 240ms}},
         240ms},
        {"a turn within a frame's time before the writer wakes waits for its burst",
         {{K::drawn_blinking, 0ms, 267ms}, {K::writer_sleeps, 100ms, 275ms}},
         267ms + f},
        {"a turn longer before the writer wakes is drawn at the turn",
         {{K::drawn_blinking, 0ms, 267ms}, {K::writer_sleeps, 100ms, 290ms}},
         267ms},
        {"a writer that wakes before the turn does not move it",
         {{K::drawn_blinking, 0ms, 267ms}, {K::writer_sleeps, 100ms, 260ms}},
         267ms},
        {"a writer asleep for good does not move the turn",
         {{K::drawn_blinking, 0ms, 267ms}, {K::writer_sleeps, 100ms, Duration::max()}},
         267ms},
        {"the burst of a writer woken after the turn is shown with it",
         {{K::drawn_blinking, 0ms, 267ms},
          {K::writer_sleeps, 100ms, 275ms},
          {K::burst_over, 275ms},
          {K::writer_sleeps, 275ms, 375ms}},
         267ms},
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
                case K::writer_sleeps:
                    pace.writer_sleeps_until(e.turn);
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

// A display that looks every millisecond of virtual time and draws what is due, as a blinking
// picture does: each frame names the next blink turn.
struct PollingDisplay {
    explicit PollingDisplay(SimConsole& sim)
        : sim(sim), pacer(sim.console.screen, sim.console.keyboard, sim.timebase, [&sim] {
              return sim.timebase.now();
          }) {
        look();
    }
    void look() {
        const Duration now = sim.timebase.now();
        if (pacer.frame_due()) {
            frame_times.push_back(now);
            pacer.drawn(sim.console.screen.snapshot().generation, next_blink_turn(now));
        }
        sim.timebase.schedule(now + 1ms, [this] { look(); });
    }
    SimConsole& sim;
    DisplayPacer pacer;
    std::vector<Duration> frame_times;
};

TEST(DisplayPacer, ABlinkTurnAndAPassWithinAFrameOfEachOtherShareOneFrame) {
    SimConsole sim;
    PollingDisplay display(sim);
    const Duration f = frame_interval;
    const Duration poll = 1ms;
    std::vector<Duration> pass_ends;
    // Passes of 110 ms against turns of 267 ms: passes end both just before and just after turns.
    for (int n = 0; n < 100; ++n) {
        pass(sim, n, 3, 110ms);
        pass_ends.push_back(sim.timebase.now());
    }
    pass_ends.pop_back();  // the last pass's frame is after the run
    pass_ends.insert(pass_ends.begin(), Duration::zero());
    std::vector<Duration> turns;
    for (Duration t = next_blink_turn(Duration::zero()); t < pass_ends.back();
         t = next_blink_turn(t))
        turns.push_back(t);
    const auto frame_in = [&](Duration from, Duration to) {
        return std::any_of(display.frame_times.begin(), display.frame_times.end(),
                           [&](Duration at) { return at >= from && at <= to; });
    };
    // Every pass and every turn is shown within a frame's time, never sooner than it happened,
    for (const Duration end : pass_ends) EXPECT_TRUE(frame_in(end, end + f + poll)) << end.count();
    for (const Duration turn : turns) EXPECT_TRUE(frame_in(turn, turn + f + poll)) << turn.count();
    // frames stay a frame interval apart,
    for (std::size_t i = 1; i < display.frame_times.size(); ++i) {
        EXPECT_GE(display.frame_times[i] - display.frame_times[i - 1], f) << i;
    }
    // and a turn within a frame's time of a pass's end is drawn in that pass's frame.
    std::size_t shared = 0;
    for (const Duration turn : turns) {
        shared += std::any_of(pass_ends.begin(), pass_ends.end(),
                              [&](Duration end) { return end - turn <= f && turn - end <= f; });
    }
    ASSERT_GE(shared, 10u);
    std::size_t frames_in_run = 0;
    for (const Duration at : display.frame_times) frames_in_run += at <= pass_ends.back();
    EXPECT_EQ(frames_in_run, pass_ends.size() + turns.size() - shared);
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
