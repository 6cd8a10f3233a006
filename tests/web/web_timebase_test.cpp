// SPDX-License-Identifier: GPL-2.0-or-later
// The page's waits: slices of at most 10 ms, each after the front end's work, each given back to
// the browser, ending early when a key comes; never a slice spent spinning.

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
    Duration now() override { return now_; }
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

  private:
    Duration now_ = 1s;
    std::multimap<Duration, char> keys_;
};

TEST(WebTimebase, AWaitIsSlicedAndEachSliceFollowsTheFrontEndsWork) {
    FakeBrowser browser;
    WebTimebase tb(browser);
    std::vector<Duration> work_at;
    tb.set_before_slice([&] { work_at.push_back(browser.now()); });

    tb.wait_for(35ms);
    EXPECT_EQ(browser.now(), 1s + 35ms);
    EXPECT_EQ(browser.slices, (std::vector<Duration>{10ms, 10ms, 10ms, 5ms}));
    // Before every slice, and once more when the deadline is reached.
    EXPECT_EQ(work_at, (std::vector<Duration>{1s, 1s + 10ms, 1s + 20ms, 1s + 30ms, 1s + 35ms}));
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
    });
    browser.key_at(1s + 13ms, 'x');
    tb.wait_for(1s);
    EXPECT_EQ(pressed, 1);
    EXPECT_EQ(browser.now(), 1s + 13ms);
    EXPECT_EQ(browser.slices, (std::vector<Duration>{10ms, 10ms}));
}

TEST(WebTimebase, AWakeBeforeTheWaitOrAPastDeadlineGivesNoSlice) {
    FakeBrowser browser;
    WebTimebase tb(browser);
    tb.wake();
    tb.wait_for(50ms);
    tb.wait_until(browser.now() - 1ms);
    EXPECT_TRUE(browser.slices.empty());
    EXPECT_EQ(browser.now(), 1s);
    // The wake was used up: the next wait waits.
    tb.wait_for(10ms);
    EXPECT_EQ(browser.slices, std::vector<Duration>{10ms});
}

TEST(WebTimebase, TheEntryWaitsForKeysInSlicesWithoutSpinning) {
    FakeBrowser browser;
    WebTimebase tb(browser);
    console::Console con(tb);
    tb.set_before_slice([&] {
        for (char c : browser.take_keys())
            con.keyboard.press(console::Keystroke::character(static_cast<std::uint8_t>(c)));
    });
    const std::string typed = "10000\r";
    for (std::size_t i = 0; i < typed.size(); ++i)
        browser.key_at(1s + 700ms + 250ms * static_cast<int>(i), typed[i]);

    EXPECT_EQ(con.keyboard.input_integer(), 10000);
    const Duration waited = browser.now() - 1s;
    EXPECT_EQ(waited, 700ms + 250ms * 5);
    Duration slept{0};
    for (Duration d : browser.slices) {
        EXPECT_LE(d, WebTimebase::slice_length);
        slept += d;
    }
    // Every moment of the wait was given back to the browser, in about as few slices as the
    // slice length allows (a key cuts one short).
    EXPECT_EQ(slept, waited);
    EXPECT_LE(browser.slices.size(), static_cast<std::size_t>(waited / 10ms) + typed.size());
}

}  // namespace
}  // namespace web
