// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// Carries rendered samples from the audio thread to the WAV writer without a lock: one producer,
// one consumer. The producer never waits; what does not fit is counted and dropped.

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace console::audio {

class SampleRing {
  public:
    // `capacity` is rounded up to a power of two.
    explicit SampleRing(std::size_t capacity) {
        std::size_t c = 1;
        while (c < capacity) c <<= 1;
        buffer_.resize(c);
    }

    std::size_t capacity() const { return buffer_.size(); }

    // Producer: converts and appends; returns how many samples fitted.
    std::size_t push(const float* samples, std::size_t count) {
        const std::size_t head = head_.load(std::memory_order_relaxed);
        const std::size_t tail = tail_.load(std::memory_order_acquire);
        const std::size_t n = std::min(count, buffer_.size() - (head - tail));
        const std::size_t mask = buffer_.size() - 1;
        for (std::size_t i = 0; i < n; ++i) buffer_[(head + i) & mask] = to_pcm16(samples[i]);
        head_.store(head + n, std::memory_order_release);
        if (n < count) dropped_.fetch_add(count - n, std::memory_order_relaxed);
        return n;
    }

    // Consumer: takes up to `max` samples; returns how many.
    std::size_t pop(std::int16_t* out, std::size_t max) {
        const std::size_t tail = tail_.load(std::memory_order_relaxed);
        const std::size_t head = head_.load(std::memory_order_acquire);
        const std::size_t n = std::min(max, head - tail);
        const std::size_t mask = buffer_.size() - 1;
        for (std::size_t i = 0; i < n; ++i) out[i] = buffer_[(tail + i) & mask];
        tail_.store(tail + n, std::memory_order_release);
        return n;
    }

    std::uint64_t dropped() const { return dropped_.load(std::memory_order_relaxed); }

    static std::int16_t to_pcm16(float v) {
        const float c = std::clamp(v, -1.0f, 1.0f);
        return static_cast<std::int16_t>(std::lrint(c * 32767.0f));
    }

  private:
    std::vector<std::int16_t> buffer_;
    std::atomic<std::size_t> head_{0};  // samples ever pushed
    std::atomic<std::size_t> tail_{0};  // samples ever popped
    std::atomic<std::uint64_t> dropped_{0};
};

}  // namespace console::audio
