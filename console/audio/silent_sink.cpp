// SPDX-License-Identifier: GPL-2.0-or-later
#include "console/audio/silent_sink.hpp"

#include <pthread.h>

#include <algorithm>
#include <cmath>

namespace console::audio {

SilentSink::SilentSink(Timebase& time, int rate, std::size_t block, Render render, Idle idle,
                       Duration longest_nap)
    : time_(time),
      rate_(static_cast<std::uint64_t>(std::max(rate, 1))),
      block_(std::max<std::size_t>(block, 1)),
      render_(std::move(render)),
      idle_(std::move(idle)),
      longest_nap_(longest_nap),
      buffer_(block_) {}

SilentSink::~SilentSink() {
    halt();
}

void SilentSink::start() {
    stop_.store(false, std::memory_order_release);
    thread_ = std::thread([this] {
        pthread_setname_np(pthread_self(), "audio");
        run(start_at_);
    });
}

void SilentSink::halt() {
    stop();
    if (thread_.joinable()) thread_.join();
}

Duration SilentSink::block_time(std::uint64_t k) const {
    const std::uint64_t frames = k * block_;
    const std::uint64_t seconds = frames / rate_;
    const std::uint64_t rest = frames % rate_;
    return std::chrono::seconds(seconds) +
           std::chrono::nanoseconds(rest * 1'000'000'000ULL / rate_);
}

std::uint64_t SilentSink::first_block_at(Duration elapsed) const {
    if (elapsed <= Duration::zero()) return 0;
    const auto ns = static_cast<std::uint64_t>(
        std::chrono::duration_cast<std::chrono::nanoseconds>(elapsed).count());
    const std::uint64_t frames =
        ns / 1'000'000'000ULL * rate_ + ns % 1'000'000'000ULL * rate_ / 1'000'000'000ULL;
    // An estimate within a block of the answer, made exact against block_time itself.
    std::uint64_t k = frames / block_;
    while (block_time(k) < elapsed) ++k;
    while (k > 0 && block_time(k - 1) >= elapsed) --k;
    return k;
}

bool SilentSink::block_is_quiet() const {
    return std::all_of(buffer_.begin(), buffer_.end(),
                       [](float s) { return std::fabs(s) < quiet_level; });
}

void SilentSink::run(Duration start) {
    for (std::uint64_t k = 0;;) {
        const Duration due = start + block_time(k);
        while (!stopped() && time_.now() < due) time_.wait_until(due);
        if (stopped()) return;
        render_(buffer_.data(), buffer_.size());
        blocks_.fetch_add(1, std::memory_order_relaxed);
        ++k;
        if (idle_ && block_is_quiet() && idle_()) k = nap(start, k);
    }
}

std::uint64_t SilentSink::nap(Duration start, std::uint64_t next) {
    // Announce the nap before looking at the voice again; wake() looks at the announcement after
    // the producer has published its entry. With a fence on either side one of them sees the
    // other, so no entry is left waiting for a sleeping sink.
    napping_.store(true, std::memory_order_relaxed);
    std::atomic_thread_fence(std::memory_order_seq_cst);
    while (!stopped() && idle_()) time_.wait_until(time_.now() + longest_nap_);
    napping_.store(false, std::memory_order_relaxed);

    const std::uint64_t resume = std::max(next, first_block_at(time_.now() - start));
    skipped_.fetch_add(resume - next, std::memory_order_relaxed);
    return resume;
}

void SilentSink::wake() {
    std::atomic_thread_fence(std::memory_order_seq_cst);
    if (napping_.load(std::memory_order_relaxed)) time_.wake();
}

void SilentSink::stop() {
    stop_.store(true, std::memory_order_release);
    time_.wake();
}

}  // namespace console::audio
