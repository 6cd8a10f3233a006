#include "console/audio/silent_sink.hpp"

#include <algorithm>

namespace console::audio {

SilentSink::SilentSink(Timebase& time, int rate, std::size_t block, Render render)
    : time_(time),
      rate_(static_cast<std::uint64_t>(std::max(rate, 1))),
      block_(std::max<std::size_t>(block, 1)),
      render_(std::move(render)),
      buffer_(block_) {}

Duration SilentSink::block_time(std::uint64_t k) const {
    const std::uint64_t frames = k * block_;
    const std::uint64_t seconds = frames / rate_;
    const std::uint64_t rest = frames % rate_;
    return std::chrono::seconds(seconds) +
           std::chrono::nanoseconds(rest * 1'000'000'000ULL / rate_);
}

void SilentSink::run(Duration start) {
    for (std::uint64_t k = 0;; ++k) {
        const Duration due = start + block_time(k);
        while (!stop_.load(std::memory_order_acquire) && time_.now() < due) time_.wait_until(due);
        if (stop_.load(std::memory_order_acquire)) return;
        render_(buffer_.data(), buffer_.size());
        blocks_.fetch_add(1, std::memory_order_relaxed);
    }
}

void SilentSink::stop() {
    stop_.store(true, std::memory_order_release);
    time_.wake();
}

}  // namespace console::audio
