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
    SdlDriver() = default;
    ~SdlDriver() override;
    SdlDriver(const SdlDriver&) = delete;
    SdlDriver& operator=(const SdlDriver&) = delete;

    std::unique_ptr<Output> open(const OutputRequest& request, std::string& why) override;
    void reset() override;

  private:
    bool up_ = false;  // SDL's audio subsystem is initialised
};

}  // namespace console::audio
