// SPDX-License-Identifier: GPL-2.0-or-later
// The lock-free ring between the audio thread and the recording's writer.

#include "console/audio/sample_ring.hpp"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;
using console::audio::SampleRing;

// ---- Sample ring ----

TEST(SampleRing, KeepsOrderAcrossWrapAndDropsOnlyWhatDoesNotFit) {
    SampleRing ring(8);
    ASSERT_EQ(ring.capacity(), 8u);
    std::vector<std::int16_t> got(16);
    const float a[5] = {0.0f, 0.5f, -0.5f, 1.0f, -1.0f};
    EXPECT_EQ(ring.push(a, 5), 5u);
    EXPECT_EQ(ring.pop(got.data(), 3), 3u);
    const float b[7] = {2.0f, -2.0f, 0.25f, 0.125f, 0.0f, 0.0f, 0.75f};  // 6 fit, one dropped
    EXPECT_EQ(ring.push(b, 7), 6u);
    EXPECT_EQ(ring.dropped(), 1u);
    EXPECT_EQ(ring.pop(got.data(), 16), 8u);
    const std::vector<std::int16_t> want{32767, -32767, 32767, -32767, 8192, 4096, 0, 0};
    EXPECT_EQ(std::vector<std::int16_t>(got.begin(), got.begin() + 8), want);
    EXPECT_EQ(ring.pop(got.data(), 16), 0u);
}

TEST(SampleRing, OneProducerOneConsumerLoseNothing) {
    SampleRing ring(64);
    constexpr int total = 200000;
    std::thread producer([&] {
        for (int i = 0; i < total;) {
            const float v = static_cast<float>(i % 30000) / 32767.0f;
            if (ring.push(&v, 1) == 1) {
                ++i;
            } else {
                std::this_thread::yield();
            }
        }
    });
    std::vector<std::int16_t> got;
    std::int16_t buf[32];
    while (got.size() < total) {
        const std::size_t n = ring.pop(buf, 32);
        got.insert(got.end(), buf, buf + n);
        if (n == 0) std::this_thread::yield();
    }
    producer.join();
    // Only the pushes that succeeded count; a full ring refused the rest without losing any.
    for (int i = 0; i < total; ++i) ASSERT_EQ(got[i], i % 30000) << i;
}

}  // namespace
