// SPDX-License-Identifier: GPL-2.0-or-later
// Kept apart so that programs driving AudioOutput from another tick source need not link Sound.
#include "console/audio/audio_output.hpp"

namespace console::audio {

AudioOutput::AudioOutput(Sound& sound, const AudioOptions& options)
    : AudioOutput([&sound] { return sound.voice().tick(); }, [&sound] { sound.stop_sound(); },
                  options, [&sound] { return sound.voice().idle(); }) {
    sound_ = &sound;
    sound.set_foreground_lead(foreground_lead());
    sound.set_queued_hook([this] { notify_queued(); });
}

}  // namespace console::audio
