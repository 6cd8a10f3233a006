// SPDX-License-Identifier: GPL-2.0-or-later
// The silent sink: its pace on virtual time, its naps through idle stretches.

#include "console/audio/silent_sink.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

#include "console/clock.hpp"
#include "console/synth.hpp"
#include "tests/audio/audio_test_support.hpp"

namespace {

using namespace std::chrono_literals;
using audio_test::eventually;
using console::Synth;
using console::timer_hz;
using console::audio::SilentSink;

// ---- Silent sink on virtual time ----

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
        std::vector<console::Duration> at;
        SilentSink sink(time, c.rate, c.block, [&](float* out, std::size_t n) {
            at.push_back(time.now());
            synth.render(out, n);
        });
        const console::Duration start = 5s;
        const console::Duration length = 10min;
        // Stopped just after the ten minutes, so the block due at exactly 10 min is rendered.
        time.schedule(start + length + 1us, [&] { sink.stop(); });
        sink.run(start);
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

// An idle voice whose output has died away: the sink sleeps instead of rendering silence, and an
// entry queued mid-nap is taken on the next block of the same grid, as a device would take it.
TEST(SilentSink, NapsWhileIdleAndWakesOnTheNextBlockForANewEntry) {
    console::SimTimebase time;
    bool idle = true;
    float level = 0;  // what each rendered block holds
    std::vector<console::Duration> at;
    SilentSink sink(
        time, 48000, 512,
        [&](float* out, std::size_t n) {
            at.push_back(time.now());
            std::fill(out, out + n, level);
        },
        [&] { return idle; });
    const console::Duration block = sink.block_time(1);  // 10.666 ms
    // An entry queued 7 minutes in, between two blocks and just after the nap last looked at the
    // voice by itself (every second from the first block); it plays 50 ms, then the voice rests.
    const console::Duration queued = 7min + 20ms;
    time.schedule(queued, [&] {
        idle = false;
        level = 0.2f;
        sink.wake();
    });
    time.schedule(queued + 50ms, [&] { idle = true; });
    time.schedule(queued + 50ms + 5 * block, [&] { level = 0; });
    time.schedule(10min, [&] { sink.stop(); });
    sink.run(0s);

    // Block 0 found the voice idle and quiet; nothing was rendered until the entry came.
    ASSERT_GE(at.size(), 3u);
    EXPECT_EQ(at[0], 0s);
    const std::uint64_t first = sink.first_block_at(queued);
    EXPECT_EQ(at[1], sink.block_time(first));
    EXPECT_GE(at[1], queued);
    EXPECT_LT(at[1] - queued, block) << "the entry waits at most one block";
    // Then every block on the grid while the entry sounds and its tail dies away, then a nap.
    for (std::size_t i = 2; i < at.size(); ++i) EXPECT_EQ(at[i], sink.block_time(first + i - 1));
    EXPECT_GE(at.back(), queued + 50ms + 5 * block);
    EXPECT_LT(at.back(), queued + 50ms + 7 * block);
    EXPECT_EQ(sink.blocks_rendered(), at.size());
    EXPECT_EQ(sink.blocks_rendered() + sink.blocks_skipped(), sink.first_block_at(10min));
}

// On the real clock: a nap meant to last a minute ends as soon as an entry is queued.
TEST(SilentSink, WakeEndsANapAtOnce) {
    console::RealTimebase time;
    std::atomic<bool> idle{true};
    SilentSink sink(
        time, 48000, 512, [](float* out, std::size_t n) { std::fill(out, out + n, 0.0f); },
        [&] { return idle.load(); }, 1min);
    std::thread runner([&] { sink.run(time.now()); });
    ASSERT_TRUE(eventually([&] { return sink.napping(); }));
    const std::uint64_t before = sink.blocks_rendered();
    idle = false;
    sink.wake();
    EXPECT_TRUE(eventually([&] { return sink.blocks_rendered() > before; }))
        << "the nap ran on after the entry was queued";
    sink.stop();
    runner.join();
}

// Idle but still sounding (the tail of a note), or not told about idleness: every block renders.
TEST(SilentSink, NeverNapsWhileTheOutputSoundsOrWithoutAnIdleSource) {
    for (const bool with_idle : {true, false}) {
        SCOPED_TRACE(with_idle);
        console::SimTimebase time;
        std::uint64_t blocks = 0;
        const auto render = [&](float* out, std::size_t n) {
            ++blocks;
            std::fill(out, out + n, with_idle ? 0.001f : 0.0f);
        };
        SilentSink sink(time, 48000, 512, render,
                        with_idle ? SilentSink::Idle([] { return true; }) : SilentSink::Idle());
        time.schedule(1s + 1us, [&] { sink.stop(); });
        sink.run(0s);
        EXPECT_EQ(blocks, 1 + 48000 / 512);
        EXPECT_EQ(sink.blocks_skipped(), 0u);
    }
}

TEST(SilentSink, FirstBlockAtIsTheFirstBlockNotBeforeTheTime) {
    console::SimTimebase time;
    SilentSink sink(time, 44100, 512, [](float*, std::size_t) {});
    for (const std::uint64_t k : {0ull, 1ull, 2ull, 86ull, 44100ull, 1'000'000'007ull}) {
        SCOPED_TRACE(k);
        const console::Duration t = sink.block_time(k);
        EXPECT_EQ(sink.first_block_at(t), k);
        EXPECT_EQ(sink.first_block_at(t + 1ns), k + 1);
        if (k > 0) {
            EXPECT_EQ(sink.first_block_at(t - 1ns), k);
        }
    }
    EXPECT_EQ(sink.first_block_at(-5s), 0u);
}

TEST(SilentSink, StopBeforeRunReturnsAtOnce) {
    console::SimTimebase time;
    int blocks = 0;
    SilentSink sink(time, 48000, 512, [&](float*, std::size_t) { ++blocks; });
    sink.stop();
    sink.run(0s);
    EXPECT_EQ(blocks, 0);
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
