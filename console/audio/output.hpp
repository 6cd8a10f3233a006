// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// What every way out of the voice looks like: something that asks for blocks of samples on its
// own clock. The SDL device and the silent pacing sink are its two kinds; a driver opens the
// first, the second is always there to fall back on.

#include <cstddef>
#include <functional>
#include <memory>
#include <string>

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
