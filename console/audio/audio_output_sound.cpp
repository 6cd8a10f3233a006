// SPDX-License-Identifier: GPL-2.0-or-later
// Kept apart so that programs driving AudioOutput from another tick source need not link Sound.
#include "console/audio/audio_output.hpp"

namespace console::audio {

AudioOutput::AudioOutput(Timebase& clock, Drivers drivers, Sound& sound,
                         const AudioOptions& options)
    : AudioOutput(
          clock, std::move(drivers), [&sound] { return sound.voice().tick(); },
          [&sound] { sound.stop_sound(); }, options, [&sound] { return sound.voice().idle(); }) {
    sound_ = &sound;
    sound.set_foreground_lead(foreground_lead());
    sound.set_queued_hook([this] { notify_queued(); });
    sound.set_look_hook([this] { look(); });
}

}  // namespace console::audio
