// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The sound device through SDL2 audio: whatever SDL's own driver finds (PulseAudio, PipeWire,
// ALSA, or the driver SDL_AUDIODRIVER names).

#include <memory>
#include <string>

#include "console/audio/output.hpp"

namespace console::audio {

class SdlDriver final : public Driver {
  public:
    // How much sound a PulseAudio stream (PipeWire's too, through its PulseAudio server) keeps
    // buffered: SDL asks for one block (10.7 ms), which leaves nothing to spare, and a loaded
    // machine then misses the server's requests now and then (two underruns a minute beside a
    // build). 15 ms keeps the key-to-sound latency under 25 ms, a block included. A value the
    // user has set in PULSE_LATENCY_MSEC is kept.
    static constexpr const char* stream_latency_ms = "15";

    SdlDriver();
    ~SdlDriver() override;
    SdlDriver(const SdlDriver&) = delete;
    SdlDriver& operator=(const SdlDriver&) = delete;

    std::unique_ptr<Output> open(const OutputRequest& request, std::string& why) override;
    void reset() override;

  private:
    bool up_ = false;  // SDL's audio subsystem is initialised
};

}  // namespace console::audio
