#pragma once
// Stands in for the sound device when there is none (or with --mute): renders the same blocks at
// the same real-time pace, so the voice empties the tone queue exactly as it would with sound.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include "console/clock.hpp"

namespace console::audio {

class SilentSink {
  public:
    using Render = std::function<void(float* out, std::size_t frames)>;

    SilentSink(Timebase& time, int rate, std::size_t block, Render render);

    // Renders block k at start + k x block / rate (k = 0, 1, ...), at once for blocks already
    // due, until stop(). Runs on the calling thread.
    void run(Duration start);
    // Ends run() promptly. Safe from any thread, also before run() begins.
    void stop();

    // When block k is due, relative to the start: exact, with no rounding carried from block to
    // block.
    Duration block_time(std::uint64_t k) const;
    std::uint64_t blocks_rendered() const { return blocks_.load(std::memory_order_relaxed); }

  private:
    Timebase& time_;
    std::uint64_t rate_;
    std::size_t block_;
    Render render_;
    std::vector<float> buffer_;
    std::atomic<bool> stop_{false};
    std::atomic<std::uint64_t> blocks_{0};
};

}  // namespace console::audio
