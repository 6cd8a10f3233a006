// SPDX-License-Identifier: GPL-2.0-or-later
// The silent sink on virtual time: the recording's blocks each at its moment, and without a
// recording no samples at all, the voice moved on by the clock's fast ticks.

#include "console/audio/silent_sink.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "console/clock.hpp"
#include "console/fast_tick.hpp"
#include "console/synth.hpp"

namespace {

using namespace std::chrono_literals;
using console::Duration;
using console::Synth;
using console::timer_hz;
using console::audio::SilentSink;

// Rendering for a recording: block k at start + k x block / rate, each rendered once the clock
// has reached it, however the catch-ups fall.
TEST(SilentSink, RendersEachBlockWhenDueAndKeepsTheVoicesPace) {
    struct Case {
        int rate;
        std::size_t block;
    };
    for (const Case c : {Case{48000, 512}, Case{44100, 441}, Case{22050, 1000}}) {
        SCOPED_TRACE(c.rate);
        console::SimTimebase time;
        std::uint64_t ticks = 0;
        Synth synth([&] { return ++ticks, std::uint16_t{0}; }, c.rate);
        std::vector<Duration> at;
        SilentSink sink(time, c.rate, c.block, [&](float* out, std::size_t n) {
            at.push_back(time.now());
            synth.render(out, n);
        });
        const Duration start = 5s;
        const Duration length = 10min;
        time.advance(start);
        sink.start();
        // Caught up at each moment it names, and now and then between.
        for (Duration next = sink.catch_up(time.now()); next <= start + length;) {
            const Duration look = time.now() + 3ms;
            if (look < next) {
                time.advance(look - time.now());
                EXPECT_EQ(sink.catch_up(time.now()), next) << "a look rendered ahead";
            }
            time.advance(next - time.now());
            next = sink.catch_up(time.now());
        }
        EXPECT_EQ(sink.blocks_rendered(), at.size());

        // Block k at start + k x block / rate exactly (whole nanoseconds, rounded down).
        ASSERT_EQ(at.size(), 1 + (length.count() * c.rate / 1'000'000'000) / c.block);
        for (std::size_t k = 0; k < at.size(); k += 997) {
            const auto ns = static_cast<std::int64_t>(k) * c.block * 1'000'000'000LL / c.rate;
            ASSERT_EQ(at[k], start + std::chrono::nanoseconds(ns)) << k;
        }
        // Ten minutes of virtual time took ten minutes of fast ticks, plus the block rendered
        // ahead at the end and the synthesiser's short look-ahead.
        const double covered = 600.0 + static_cast<double>(c.block) / c.rate;
        const double want = covered * timer_hz / 2048;
        EXPECT_GE(static_cast<double>(ticks), want - 1);
        EXPECT_LE(static_cast<double>(ticks), want + 2);
    }
}

// Playing to nobody: no sample is rendered and nothing falls due; each catch-up takes the fast
// ticks the clock completed since the last, on the clock's own grid, from the start (or from the
// earlier moment it was started from) on.
TEST(SilentSink, WithNothingRecordedItTakesTheClocksTicksAndRendersNothing) {
    console::SimTimebase time;
    int rendered = 0;
    std::vector<std::uint64_t> taken;
    SilentSink sink(
        time, 48000, 512, [&](float*, std::size_t) { ++rendered; },
        [&](std::uint64_t ticks) { taken.push_back(ticks); });
    EXPECT_FALSE(sink.renders());
    time.advance(2s);
    EXPECT_EQ(sink.catch_up(time.now()), Duration::max()) << "not started, yet due";
    sink.start_from(1s);
    const std::uint64_t origin = console::fast_ticks_at(1s);
    std::uint64_t total = 0;
    for (const Duration at : {Duration(2s), Duration(2s), console::time_of_fast_tick(1200) - 1ns,
                              console::time_of_fast_tick(1200), Duration(3h)}) {
        time.advance(at - time.now());
        EXPECT_EQ(sink.catch_up(time.now()), Duration::max());
        for (const std::uint64_t t : taken) total += t;
        taken.clear();
        EXPECT_EQ(total, console::fast_ticks_at(at) - origin) << at.count() << " ns";
    }
    EXPECT_EQ(rendered, 0);
    sink.halt();
    time.advance(1s);
    sink.catch_up(time.now());
    EXPECT_TRUE(taken.empty()) << "a halted sink moved the voice on";
}

TEST(SilentSink, BlockTimeHasNoCarriedRounding) {
    console::SimTimebase time;
    SilentSink sink(time, 44100, 512, [](float*, std::size_t) {});
    // 44100 blocks of 512 frames are exactly 512 s; one block is 11.609977... ms.
    EXPECT_EQ(sink.block_time(44100), 512s);
    EXPECT_EQ(sink.block_time(1), std::chrono::nanoseconds(11609977));
    EXPECT_EQ(sink.block_time(1'000'000'000), std::chrono::nanoseconds(11609977324263038LL));
}

}  // namespace
