// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// Stands in for the sound device when there is none (or with --mute): renders the same blocks at
// the same real-time pace, so the voice empties the tone queue exactly as it would with sound.
// While the voice is idle and the output has died away it naps instead of rendering silence, and
// wakes when an entry is queued, on the next block a device would have asked for.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "console/audio/output.hpp"
#include "console/clock.hpp"

namespace console::audio {

class SilentSink final : public Output {
  public:
    using Render = Fill;
    // True while nothing sounds and nothing waits in the queue. Without it the sink never naps.
    using Idle = std::function<bool()>;

    // A block whose samples all stay below this is silence (half the step of a 16-bit sample).
    static constexpr float quiet_level = 1.0f / 65536;
    // How long a nap lasts at most before the sink looks at the voice again by itself; wake()
    // ends it at once.
    static constexpr Duration default_nap = std::chrono::seconds(1);

    SilentSink(Timebase& time, int rate, std::size_t block, Render render, Idle idle = {},
               Duration longest_nap = default_nap);
    ~SilentSink() override;  // halt()
    SilentSink(const SilentSink&) = delete;
    SilentSink& operator=(const SilentSink&) = delete;

    // As an output: start() runs run(start_at) on a thread of its own named "audio", halt() ends
    // it and makes the sink ready to start again.
    void set_start(Duration start_at) { start_at_ = start_at; }
    void start() override;
    void halt();
    bool lost() const override { return false; }
    int rate() const override { return static_cast<int>(rate_); }
    std::size_t block() const override { return block_; }
    std::string name() const override { return "silent sink"; }

    // Renders block k at start + k x block / rate (k = 0, 1, ...), at once for blocks already
    // due, until stop(). Runs on the calling thread. After a nap it goes on with the first block
    // not yet due; the blocks that fell due meanwhile were silence and are not rendered.
    void run(Duration start);
    // Ends run() promptly. Safe from any thread, also before run() begins.
    void stop();
    // An entry has been queued: ends a nap at once. Safe from any thread; cheap when not napping.
    void wake();

    // When block k is due, relative to the start: exact, with no rounding carried from block to
    // block.
    Duration block_time(std::uint64_t k) const;
    // The first block due at or after `elapsed` since the start.
    std::uint64_t first_block_at(Duration elapsed) const;
    // True while napping: the output has died away and nothing is rendered.
    bool napping() const { return napping_.load(std::memory_order_acquire); }
    std::uint64_t blocks_rendered() const { return blocks_.load(std::memory_order_relaxed); }
    std::uint64_t blocks_skipped() const { return skipped_.load(std::memory_order_relaxed); }

  private:
    bool stopped() const { return stop_.load(std::memory_order_acquire); }
    bool block_is_quiet() const;
    // Sleeps while the voice is idle; returns the block to go on with.
    std::uint64_t nap(Duration start, std::uint64_t next);

    Timebase& time_;
    std::uint64_t rate_;
    std::size_t block_;
    Render render_;
    Idle idle_;
    Duration longest_nap_;
    std::vector<float> buffer_;
    std::atomic<bool> stop_{false};
    std::atomic<bool> napping_{false};
    std::atomic<std::uint64_t> blocks_{0};
    std::atomic<std::uint64_t> skipped_{0};
    Duration start_at_{};
    std::thread thread_;
};

}  // namespace console::audio
