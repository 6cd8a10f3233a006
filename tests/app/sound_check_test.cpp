// SPDX-License-Identifier: GPL-2.0-or-later
// dotvore --sound-check on a device the test controls: it succeeds only when the device asked
// for the notes, and otherwise fails saying why.

#include "app/sound_check.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "console/audio/silent_sink.hpp"

namespace {

using namespace std::chrono_literals;

// The check plays on the machine's clock, so its device does too: one that asks for a block every
// block's time from its first, which comes `first_block_after` after it starts, from a thread of
// its own.
class ClockedDevice final : public console::audio::Output {
  public:
    ClockedDevice(const console::audio::OutputRequest& request, std::chrono::milliseconds first,
                  std::atomic<std::uint64_t>& blocks)
        : request_(request), first_(first), blocks_(blocks) {}
    ~ClockedDevice() override {
        {
            std::lock_guard lock(mutex_);
            stop_ = true;
        }
        cv_.notify_all();
        if (thread_.joinable()) thread_.join();
    }
    ClockedDevice(const ClockedDevice&) = delete;
    ClockedDevice& operator=(const ClockedDevice&) = delete;
    void start() override {
        thread_ = std::thread([this] {
            std::vector<float> buffer(request_.frames);
            const auto block = std::chrono::nanoseconds(
                1'000'000'000LL * static_cast<long long>(request_.frames) / request_.rate);
            auto due = std::chrono::steady_clock::now() + first_;
            std::unique_lock lock(mutex_);
            while (!cv_.wait_until(lock, due, [this] { return stop_; })) {
                request_.fill(buffer.data(), buffer.size());
                ++blocks_;
                due += block;
            }
        });
    }
    bool lost() const override { return false; }
    int rate() const override { return request_.rate; }
    std::size_t block() const override { return request_.frames; }
    std::string name() const override { return "fake: test device"; }

  private:
    console::audio::OutputRequest request_;
    std::chrono::milliseconds first_;
    std::atomic<std::uint64_t>& blocks_;
    std::mutex mutex_;
    std::condition_variable cv_;
    bool stop_ = false;
    std::thread thread_;
};

struct ClockedDriver final : console::audio::Driver {
    bool refuse = false;
    std::chrono::milliseconds first_block_after{0};
    std::atomic<std::uint64_t> blocks{0};
    std::unique_ptr<console::audio::Output> open(const console::audio::OutputRequest& request,
                                                 std::string& why) override {
        if (refuse) {
            why = "fake: refused";
            return nullptr;
        }
        return std::make_unique<ClockedDevice>(request, first_block_after, blocks);
    }
};

struct CheckRun {
    int status;
    std::string said;
};

CheckRun check(const std::shared_ptr<ClockedDriver>& driver, console::Duration grace,
               std::chrono::milliseconds patience) {
    std::FILE* out = std::tmpfile();
    EXPECT_NE(out, nullptr);
    app::SoundCheckSetup setup;
    setup.drivers = {driver, std::make_shared<console::audio::SilentDriver>()};
    setup.audio.start_grace = grace;
    setup.patience = patience;
    setup.out = out;
    CheckRun run{app::sound_check(app::Options{}, setup), ""};
    std::rewind(out);
    char buffer[512];
    while (std::fgets(buffer, sizeof buffer, out) != nullptr) run.said += buffer;
    std::fclose(out);
    return run;
}

TEST(SoundCheck, SucceedsOnlyWhenTheDeviceAskedForTheNotes) {
    enum class Device { plays, never_asks, refuses };
    struct Case {
        const char* what;
        Device device;
        console::Duration grace;
        std::chrono::milliseconds patience;
        int status;
        const char* says;
    };
    const Case cases[] = {
        {"a device that plays", Device::plays, 5s, 15s, 0,
         "sound check: played through fake: test device\n"},
        // Given up by the output after its grace: the sink played the notes.
        {"a device that opens but never asks, past its grace", Device::never_asks, 300ms, 15s, 1,
         "sound check: the notes went silently: fake: test device asked for no sound within"},
        // The check's patience ends first: the output still counts on the device.
        {"a device that opens but never asks, within its grace", Device::never_asks, 1h, 500ms, 1,
         "sound check: the notes went silently: the device played nothing\n"},
        {"no device", Device::refuses, 5s, 15s, 1,
         "sound check: no sound device (fake: refused); the game plays silently\n"},
    };
    for (const Case& c : cases) {
        auto driver = std::make_shared<ClockedDriver>();
        driver->refuse = c.device == Device::refuses;
        if (c.device == Device::never_asks) driver->first_block_after = 1h;
        const CheckRun run = check(driver, c.grace, c.patience);
        EXPECT_EQ(run.status, c.status) << c.what << ": " << run.said;
        EXPECT_NE(run.said.find(c.says), std::string::npos) << c.what << ": " << run.said;
        if (c.device == Device::plays) {
            EXPECT_GT(driver->blocks.load(), 0u) << c.what;
        }
    }
}

}  // namespace
