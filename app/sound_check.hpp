// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// dotvore --sound-check: plays the first notes of the intro tune through the output the game
// would use and tells which one played them, or why the game would be silent. The terminal is
// not taken.

#include <chrono>
#include <cstdio>
#include <functional>

#include "app/options.hpp"
#include "console/audio/audio_output.hpp"

namespace app {

// Where the check plays and how long it waits: the game's own output from SDL by default; the
// tests give a device of their own.
struct SoundCheckSetup {
    console::audio::AudioOptions audio{};  // its mute and wav_path come from the options
    // The drivers tried in order, the silent sink's last; none given: the game's own.
    console::audio::Drivers drivers{};
    // How long the notes may take to play before the check gives up on them.
    std::chrono::milliseconds patience = std::chrono::seconds(15);
    std::FILE* out = stdout;
    // The clock the check plays and waits on, and how it waits on it until a moment (the output's
    // due work and the device's blocks, for an output without its own thread); none: the
    // machine's clocks, an output with its own thread, and plain waits.
    console::Timebase* clock = nullptr;
    std::function<void(console::audio::AudioOutput&, console::Duration until)> play_until{};
};

// Prints what it found; 0 when the notes went through a sound device, 1 when they could not.
int sound_check(const Options& options, const SoundCheckSetup& setup = {});

}  // namespace app
