// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// What every way out of the voice looks like: something that plays the voice at a device's pace.
// The SDL device asks for blocks of samples on its own clock; the silent sink has none and keeps
// the pace of the output's clock. Drivers open them, tried in order; the silent sink's is last
// and always opens.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "console/clock.hpp"

namespace console::audio {

// Fills `out` with the next `frames` mono samples; called on the output's own thread.
using Fill = std::function<void(float* out, std::size_t frames)>;

class Output {
  public:
    virtual ~Output() = default;  // stops asking; returns once no block is being filled
    // Begins asking for blocks.
    virtual void start() = 0;
    // True once the output has reported itself gone (unplugged, its server ended).
    virtual bool lost() const = 0;
    virtual int rate() const = 0;
    virtual std::size_t block() const = 0;
    // How a player would name it: the driver and the device ("pulseaudio: Null Output").
    virtual std::string name() const = 0;
};

struct OutputRequest {
    int rate = 48000;
    std::size_t frames = 512;
    bool rate_may_change = true;  // else the driver converts to `rate` if the device differs
    Fill fill;
    // Given when nobody wants the samples (nothing records): moves the voice on by a number of
    // fast ticks without rendering them. An output that plays to nobody uses it instead of fill.
    std::function<void(std::uint64_t ticks)> advance;
    // The output's clock, for an output that has none of its own.
    Timebase* clock = nullptr;
};

// Opens devices of one kind. open() gives nullptr and says why when there is none.
class Driver {
  public:
    virtual ~Driver() = default;
    virtual std::unique_ptr<Output> open(const OutputRequest& request, std::string& why) = 0;
    // Forgets what was learned of the system, so the next open() looks afresh (a sound server
    // that ended may have started again). Called only while no output of this driver is open.
    virtual void reset() {}
};

}  // namespace console::audio
