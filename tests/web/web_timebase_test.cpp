// SPDX-License-Identifier: GPL-2.0-or-later
// The page's waits: given back to the browser until the deadline, a key or the moment the front
// end needs the thread, after the front end's work; while the game computes, a yield at most
// every 10 ms; never a wait spent spinning.

#include "web/web_timebase.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <string>
#include <vector>

#include "console/console.hpp"

namespace web {
namespace {

using namespace std::chrono_literals;
using console::Duration;

// The browser as the timebase sees it: a clock that moves only while the thread is given back,
// and keys that arrive at chosen moments and cut the slice they fall in short.
class FakeBrowser final : public Yield {
  public:
    // Each reading of the clock takes `reading` (a spinning loop would otherwise never end).
    Duration now() override { return now_ += reading; }
    void sleep(Duration d) override {
        slices.push_back(d);
        Duration until = now_ + d;
        if (!keys_.empty() && keys_.begin()->first < until) until = keys_.begin()->first;
        now_ = std::max(now_, until);
    }
    void key_at(Duration at, char c) { keys_.emplace(at, c); }
    // The keys that have arrived by now, as the page would hand them over.
    std::string take_keys() {
        std::string out;
        while (!keys_.empty() && keys_.begin()->first <= now_) {
            out += keys_.begin()->second;
            keys_.erase(keys_.begin());
        }
        return out;
    }

    std::vector<Duration> slices;
    Duration reading{0};
    // The game's own work between two waits.
    void compute(Duration d) { now_ += d; }

  private:
    Duration now_ = 1s;
    std::multimap<Duration, char> keys_;
};

TEST(WebTimebase, AWaitSleepsToItsDeadlineOrToWhatTheFrontEndNeeds) {
    struct Case {
        const char* name;
        Duration wait;
        Duration need_every;  // the front end needs the thread this often (0: never)
        std::vector<Duration> slices;
    };
    const Case cases[] = {
        {"nothing needed: one sleep to the deadline", 35ms, 0ms, {35ms}},
        {"a long wait for a key: one sleep", 1h, 0ms, {1h}},
        {"a frame or sound due: woken for it", 35ms, 15ms, {15ms, 15ms, 5ms}},
    };
    for (const Case& c : cases) {
        FakeBrowser browser;
        WebTimebase tb(browser);
        std::vector<Duration> work_at;
        tb.set_before_slice([&] {
            work_at.push_back(browser.now());
            return c.need_every == 0ms ? WebTimebase::nothing_due : browser.now() + c.need_every;
        });
        tb.wait_for(c.wait);
        EXPECT_EQ(browser.now(), 1s + c.wait) << c.name;
        EXPECT_EQ(browser.slices, c.slices) << c.name;
        // Before every sleep, and once more when the deadline is reached.
        EXPECT_EQ(work_at.size(), c.slices.size() + 1) << c.name;
    }
}

TEST(WebTimebase, WhileTheGameComputesTheBrowserGetsTheThreadOnceASlice) {
    FakeBrowser browser;
    browser.reading = 1us;
    WebTimebase tb(browser);
    tb.set_before_slice([] { return WebTimebase::nothing_due; });
    // 100 ms of work in steps of 0.2 ms, each followed by a wait already over or a count of
    // 10 us.
    for (int i = 0; i < 500; ++i) {
        browser.compute(200us);
        tb.wait_until(browser.now() + (i % 2 == 0 ? 0us : 10us));
    }
    // About one yield each 10 ms, each as short as the wait it fell in; never one per wait.
    EXPECT_GE(browser.slices.size(), 8u);
    EXPECT_LE(browser.slices.size(), 11u);
    for (Duration d : browser.slices) EXPECT_LE(d, 10us);
}

TEST(WebTimebase, AKeyEndsTheWaitInTheSliceItArrivesIn) {
    FakeBrowser browser;
    WebTimebase tb(browser);
    int pressed = 0;
    tb.set_before_slice([&] {
        for (char c : browser.take_keys()) {
            (void)c;
            ++pressed;
            tb.wake();  // what the keyboard does for every key pressed
        }
        return WebTimebase::nothing_due;
    });
    browser.key_at(1s + 13ms, 'x');
    tb.wait_for(1s);
    EXPECT_EQ(pressed, 1);
    EXPECT_EQ(browser.now(), 1s + 13ms);
    EXPECT_EQ(browser.slices, (std::vector<Duration>{1s}));
}

TEST(WebTimebase, AWakeBeforeTheWaitOrAPastDeadlineRightAfterAYieldGivesNoSlice) {
    FakeBrowser browser;
    WebTimebase tb(browser);
    tb.wait_for(10ms);
    tb.wake();
    tb.wait_for(50ms);
    tb.wait_until(browser.now() - 1ms);
    EXPECT_EQ(browser.slices, std::vector<Duration>{10ms});
    EXPECT_EQ(browser.now(), 1s + 10ms);
    // The wake was used up: the next wait waits.
    tb.wait_for(10ms);
    EXPECT_EQ(browser.slices, (std::vector<Duration>{10ms, 10ms}));
    EXPECT_EQ(browser.now(), 1s + 20ms);
}

TEST(WebTimebase, TheEntryWaitsForKeysAsleepWithoutSpinning) {
    FakeBrowser browser;
    WebTimebase tb(browser);
    console::Console con(tb);
    tb.set_before_slice([&] {
        for (char c : browser.take_keys())
            con.keyboard.press(console::Keystroke::character(static_cast<std::uint8_t>(c)));
        return WebTimebase::nothing_due;
    });
    // The player thinks for 2.7 s before the first key.
    const std::string typed = "10000\r";
    for (std::size_t i = 0; i < typed.size(); ++i)
        browser.key_at(1s + 2700ms + 250ms * static_cast<int>(i), typed[i]);

    EXPECT_EQ(con.keyboard.input_integer(), 10000);
    const Duration waited = browser.now() - 1s;
    EXPECT_EQ(waited, 2700ms + 250ms * 5);
    // The wait was given back to the browser whole, with no deadline, woken by each key alone.
    EXPECT_EQ(browser.slices.size(), typed.size());
}

}  // namespace
}  // namespace web
