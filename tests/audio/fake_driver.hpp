// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// A sound device for the output's tests: it asks for blocks on the real clock as a device does,
// and the test makes it slow to start, hang, vanish, or refuse to open.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "console/audio/output.hpp"

namespace audio_test {

class FakeDriver;

class FakeDevice final : public console::audio::Output {
  public:
    FakeDevice(FakeDriver& driver, const console::audio::OutputRequest& request,
               std::chrono::milliseconds first_block_after, int prefill);
    ~FakeDevice() override;
    FakeDevice(const FakeDevice&) = delete;
    FakeDevice& operator=(const FakeDevice&) = delete;

    void start() override;
    bool lost() const override { return lost_.load(); }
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

  private:
    void run();

    FakeDriver& driver_;
    int rate_;
    std::size_t block_;
    console::audio::Fill fill_;
    std::chrono::milliseconds first_block_after_;
    int prefill_;
    std::atomic<bool> stalled_{false};
    std::atomic<bool> lost_{false};
    std::mutex mutex_;
    std::condition_variable cv_;
    bool stop_ = false;
    std::thread thread_;
};

class FakeDriver final : public console::audio::Driver {
  public:
    // What the next open() does: refuse (no device), or open a device whose first block comes
    // this long after start().
    std::atomic<bool> refuse{false};
    std::atomic<int> slow_start_ms{0};
    // Blocks asked for at once on start(), before the slow start (a stream filling its buffer).
    std::atomic<int> prefill_blocks{0};

    std::atomic<int> opens{0};  // open() calls, refused ones included
    std::atomic<int> resets{0};
    std::atomic<int> open_devices{0};
    std::atomic<std::uint64_t> blocks{0};  // blocks filled by all its devices

    std::unique_ptr<console::audio::Output> open(const console::audio::OutputRequest& request,
                                                 std::string& why) override {
        ++opens;
        if (refuse) {
            why = "fake: refused";
            return nullptr;
        }
        auto device = std::make_unique<FakeDevice>(
            *this, request, std::chrono::milliseconds(slow_start_ms.load()), prefill_blocks.load());
        std::lock_guard lock(mutex_);
        current_ = device.get();
        return device;
    }
    void reset() override { ++resets; }

    // Acts on the device open now, if any.
    template <typename Action>
    void with_device(Action action) {
        std::lock_guard lock(mutex_);
        if (current_ != nullptr) action(*current_);
    }

  private:
    friend class FakeDevice;
    std::mutex mutex_;
    FakeDevice* current_ = nullptr;
};

inline FakeDevice::FakeDevice(FakeDriver& driver, const console::audio::OutputRequest& request,
                              std::chrono::milliseconds first_block_after, int prefill)
    : driver_(driver),
      rate_(request.rate),
      block_(request.frames),
      fill_(request.fill),
      first_block_after_(first_block_after),
      prefill_(prefill) {
    ++driver_.open_devices;
}

inline FakeDevice::~FakeDevice() {
    {
        std::lock_guard lock(mutex_);
        stop_ = true;
    }
    cv_.notify_all();
    if (thread_.joinable()) thread_.join();
    std::lock_guard lock(driver_.mutex_);
    if (driver_.current_ == this) driver_.current_ = nullptr;
    --driver_.open_devices;
}

inline void FakeDevice::start() {
    thread_ = std::thread([this] { run(); });
}

// Block k is asked for at the first block's time + k blocks, like a device's clock.
inline void FakeDevice::run() {
    std::vector<float> buffer(block_);
    for (int i = 0; i < prefill_; ++i) {
        fill_(buffer.data(), buffer.size());
        ++driver_.blocks;
    }
    const auto first = std::chrono::steady_clock::now() + first_block_after_;
    for (std::uint64_t k = 0;; ++k) {
        const auto due = first + std::chrono::nanoseconds(static_cast<std::int64_t>(
                                     k * block_ * 1'000'000'000ULL / static_cast<unsigned>(rate_)));
        std::unique_lock lock(mutex_);
        if (cv_.wait_until(lock, due, [this] { return stop_; })) return;
        lock.unlock();
        if (stalled_) continue;
        fill_(buffer.data(), buffer.size());
        ++driver_.blocks;
    }
}

}  // namespace audio_test
