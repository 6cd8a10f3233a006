// SPDX-License-Identifier: GPL-2.0-or-later
#include "console/audio/silent_sink.hpp"

#include <algorithm>

#include "console/fast_tick.hpp"

namespace console::audio {

// Paces the voice by the clock, with no thread of its own: start_from() fixes the origin, and each
// catch_up() does what has fallen due since the last. With an advance function it passes on just
// the difference in fast ticks and needs no sample buffer; without one it renders whole blocks
// into a buffer that is overwritten each time. Rate and block are raised to at least 1, so
// block_time() never divides by zero and its moments move on.
SilentSink::SilentSink(Timebase& clock, int rate, std::size_t block, Render render, Advance advance)
    : clock_(clock),
      rate_(static_cast<std::uint64_t>(std::max(rate, 1))),
      block_(std::max<std::size_t>(block, 1)),
      render_(std::move(render)),
      advance_(std::move(advance)),
      buffer_(advance_ ? 0 : block_) {}

void SilentSink::start_from(Duration from) {
    start_ = from;
    next_block_ = 0;
    // Fast ticks on the clock's own grid, the grid the queue's waits count on: a producer that
    // sleeps to the end of an entry finds it ended when it wakes.
    ticks_done_ = fast_ticks_at(from);
    running_ = true;
}

Duration SilentSink::catch_up(Duration now) {
    if (!running_) return Duration::max();
    if (advance_) {
        const std::uint64_t due = fast_ticks_at(now);
        if (due > ticks_done_) advance_(due - ticks_done_);
        // A `now` earlier than the last one leaves the count alone, so no tick is taken twice.
        ticks_done_ = std::max(ticks_done_, due);
        return Duration::max();
    }
    // A block is due at its beginning, so block 0 is rendered as soon as `now` reaches start_.
    while (start_ + block_time(next_block_) <= now) {
        render_(buffer_.data(), buffer_.size());
        blocks_.fetch_add(1, std::memory_order_relaxed);
        ++next_block_;
    }
    return start_ + block_time(next_block_);
}

Duration SilentSink::block_time(std::uint64_t k) const {
    // Counting from the start keeps rounding from adding up: at 48000 Hz with blocks of 512, block
    // 1 is due at 10,666,666 ns and block 3 at exactly 32 ms.
    const std::uint64_t frames = k * block_;
    const std::uint64_t seconds = frames / rate_;
    const std::uint64_t rest = frames % rate_;
    return std::chrono::seconds(seconds) +
           std::chrono::nanoseconds(rest * 1'000'000'000ULL / rate_);
}

std::unique_ptr<Output> SilentDriver::open(const OutputRequest& request, std::string& why) {
    if (request.clock == nullptr) {
        why = "the silent sink needs a clock";
        return nullptr;
    }
    return std::make_unique<SilentSink>(*request.clock, request.rate, request.frames, request.fill,
                                        request.advance);
}

}  // namespace console::audio
