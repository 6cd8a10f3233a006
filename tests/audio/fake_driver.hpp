// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// A sound device for the output's tests, on the output's virtual clock: it asks for a block
// whenever the test plays time forward past the moment the block is due, as a device does on its
// own clock, and the test makes it slow to start, hang, vanish, or refuse to open. Everything
// runs on the test's thread.

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "console/audio/audio_output.hpp"
#include "console/audio/output.hpp"
#include "console/audio/silent_sink.hpp"
#include "console/clock.hpp"

namespace audio_test {

class FakeDriver;

class FakeDevice final : public console::audio::Output {
  public:
    FakeDevice(FakeDriver& driver, const console::audio::OutputRequest& request,
               std::chrono::milliseconds first_block_after, int prefill);
    ~FakeDevice() override;
    FakeDevice(const FakeDevice&) = delete;
    FakeDevice& operator=(const FakeDevice&) = delete;

    void start() override {
        started_ = true;
        started_at_ = clock_.now();
    }
    bool lost() const override { return lost_; }
    int rate() const override { return rate_; }
    std::size_t block() const override { return block_; }
    std::string name() const override { return "fake: test device"; }

    // Stops asking for blocks, saying nothing (a hung driver).
    void stall() { stalled_ = true; }
    // Stops asking and reports itself gone (a server that ended).
    void vanish() {
        stalled_ = true;
        lost_ = true;
    }

    // When it next asks for a block: the blocks that fill its buffer at once on start, then block
    // k at the first block's time + k blocks; never while stopped or stalled.
    console::Duration next_due() const {
        if (!started_ || stalled_) return console::Duration::max();
        if (prefill_ > 0) return started_at_;
        const auto ns = static_cast<std::int64_t>(k_ * block_ * 1'000'000'000ULL /
                                                  static_cast<unsigned>(rate_));
        return started_at_ + first_block_after_ + std::chrono::nanoseconds(ns);
    }
    void pull();

  private:
    FakeDriver& driver_;
    console::Timebase& clock_;
    int rate_;
    std::size_t block_;
    console::audio::Fill fill_;
    std::chrono::milliseconds first_block_after_;
    int prefill_;
    bool started_ = false;
    console::Duration started_at_{};
    std::uint64_t k_ = 0;
    bool stalled_ = false;
    bool lost_ = false;
    std::vector<float> buffer_;
};

class FakeDriver final : public console::audio::Driver {
  public:
    // What the next open() does: refuse (no device), or open a device whose first block comes
    // this long after start().
    bool refuse = false;
    int slow_start_ms = 0;
    // Blocks asked for at once on start(), before the slow start (a stream filling its buffer).
    int prefill_blocks = 0;

    int opens = 0;  // open() calls, refused ones included
    int resets = 0;
    int open_devices = 0;
    std::uint64_t blocks = 0;  // blocks filled by all its devices

    std::unique_ptr<console::audio::Output> open(const console::audio::OutputRequest& request,
                                                 std::string& why) override {
        ++opens;
        if (refuse) {
            why = "fake: refused";
            return nullptr;
        }
        auto device = std::make_unique<FakeDevice>(
            *this, request, std::chrono::milliseconds(slow_start_ms), prefill_blocks);
        current_ = device.get();
        return device;
    }
    void reset() override { ++resets; }

    // Acts on the device open now, if any.
    template <typename Action>
    void with_device(Action action) {
        if (current_ != nullptr) action(*current_);
    }
    console::Duration next_due() const {
        return current_ != nullptr ? current_->next_due() : console::Duration::max();
    }
    // Asks for every block due by `now`.
    void pull_due(console::Duration now) {
        while (current_ != nullptr && current_->next_due() <= now) current_->pull();
    }
    // The fake device, then the silent sink: what the output is given.
    static console::audio::Drivers with_sink(std::shared_ptr<FakeDriver> driver) {
        return {std::move(driver), std::make_shared<console::audio::SilentDriver>()};
    }

  private:
    friend class FakeDevice;
    FakeDevice* current_ = nullptr;
};

inline FakeDevice::FakeDevice(FakeDriver& driver, const console::audio::OutputRequest& request,
                              std::chrono::milliseconds first_block_after, int prefill)
    : driver_(driver),
      clock_(*request.clock),
      rate_(request.rate),
      block_(request.frames),
      fill_(request.fill),
      first_block_after_(first_block_after),
      prefill_(prefill),
      buffer_(block_) {
    ++driver_.open_devices;
}

inline FakeDevice::~FakeDevice() {
    if (driver_.current_ == this) driver_.current_ = nullptr;
    --driver_.open_devices;
}

inline void FakeDevice::pull() {
    if (prefill_ > 0) {
        --prefill_;
    } else {
        ++k_;
    }
    fill_(buffer_.data(), buffer_.size());
    ++driver_.blocks;
}

// Plays virtual time forward to `until`: the output's due work and the device's blocks, each at
// its moment, in order.
inline void play_until(console::SimTimebase& clock, console::audio::AudioOutput& out,
                       FakeDriver* driver, console::Duration until) {
    for (;;) {
        const console::Duration due = out.run_due();
        const console::Duration next =
            std::min(due, driver != nullptr ? driver->next_due() : console::Duration::max());
        if (next > until) break;
        if (next > clock.now()) clock.advance(next - clock.now());
        if (driver != nullptr) driver->pull_due(clock.now());
    }
    if (until > clock.now()) clock.advance(until - clock.now());
    out.run_due();
}

}  // namespace audio_test
