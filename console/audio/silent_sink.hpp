// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// Stands in for the sound device when there is none (or with --mute), keeping the voice at the
// pace a device would. It has no clock of its own and never wakes by itself to render silence:
// whoever looks at the voice brings it up to the present with catch_up(). When nothing records
// it renders nothing at all and moves the voice on by the fast ticks of the clock, exactly as
// the simulated console does; when the voice is recorded it renders every block due by the
// moment it is brought up to date, each as a device would have asked for it then (nobody changes
// the voice's queue without looking first), and tells when the next one is due.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "console/audio/output.hpp"
#include "console/clock.hpp"

namespace console::audio {

class SilentSink final : public Output {
  public:
    using Render = Fill;
    // Moves the voice on by `ticks` fast ticks, without samples.
    using Advance = std::function<void(std::uint64_t ticks)>;

    // A block whose samples all stay below this is silence (half the step of a 16-bit sample).
    static constexpr float quiet_level = 1.0f / 65536;

    // With `advance`, the sink renders nothing and moves the voice on by the clock's fast ticks;
    // without it, it renders every block through `render`.
    SilentSink(Timebase& clock, int rate, std::size_t block, Render render, Advance advance = {});

    // Keeps the pace from now, or from `from` (a moment not after now: the blocks due since
    // then are rendered, or the ticks since then taken, at the first catch-up).
    void start() override { start_from(clock_.now()); }
    void start_from(Duration from);
    // Stops keeping the pace until started again.
    void halt() { running_ = false; }
    bool lost() const override { return false; }
    int rate() const override { return static_cast<int>(rate_); }
    std::size_t block() const override { return block_; }
    std::string name() const override { return "silent sink"; }
    // Whether it renders samples (for a recording) rather than only moving the voice on.
    bool renders() const { return !advance_; }

    // Brings the voice up to `now`: renders the blocks due by then, or takes the fast ticks
    // completed by then. Returns the moment it is next due by itself: the next block's when it
    // renders, Duration::max() when it only moves the voice on (then nothing is due until the
    // voice is looked at). Not safe against itself: its owner calls it from one thread at a time.
    Duration catch_up(Duration now);

    // When block k is due, relative to the start: exact, with no rounding carried from block to
    // block.
    Duration block_time(std::uint64_t k) const;
    std::uint64_t blocks_rendered() const { return blocks_.load(std::memory_order_relaxed); }

  private:
    Timebase& clock_;
    std::uint64_t rate_;
    std::size_t block_;
    Render render_;
    Advance advance_;
    std::vector<float> buffer_;
    bool running_ = false;
    Duration start_{};
    std::uint64_t next_block_ = 0;  // rendering: the next block, counted from the start
    std::uint64_t ticks_done_ = 0;  // moving on: fast ticks of the clock taken so far
    std::atomic<std::uint64_t> blocks_{0};
};

// Opens the silent sink on the request's clock: the driver that always opens, last in the list.
class SilentDriver final : public Driver {
  public:
    std::unique_ptr<Output> open(const OutputRequest& request, std::string& why) override;
};

}  // namespace console::audio
