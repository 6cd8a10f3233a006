// SPDX-License-Identifier: GPL-2.0-or-later
#include "app/sound_check.hpp"

#include <chrono>
#include <cstdio>
#include <exception>
#include <string>

#include "console/audio/audio_output.hpp"
#include "console/console.hpp"
#include "game/cues.hpp"

namespace app {

namespace {

using namespace std::chrono_literals;

// The intro tune up to its pause: its first eight notes, about a second.
std::string first_notes(console::Sound& sound) {
    const std::string intro = game::make_cues(sound).intro;
    const std::size_t pause = intro.find("p8");
    return pause == std::string::npos ? intro : intro.substr(0, pause);
}

}  // namespace

int sound_check(const Options& options, const SoundCheckSetup& setup) {
    console::RealTimebase machine_time;
    console::RealTimebase machine_audio_clock;
    console::Timebase& timebase = setup.clock != nullptr ? *setup.clock : machine_time;
    console::Timebase& audio_clock = setup.clock != nullptr ? *setup.clock : machine_audio_clock;
    console::Console con(timebase);
    std::FILE* const report = setup.out;
    try {
        console::audio::AudioOptions audio = setup.audio;
        audio.mute = options.mute;
        audio.wav_path = options.wav_path;
        console::audio::AudioOutput out(
            audio_clock, setup.drivers.empty() ? console::audio::default_drivers() : setup.drivers,
            con.sound, audio);
        const console::audio::AudioOutput::Status opened = out.status();
        if (!opened.device) {
            std::fprintf(report, "sound check: no sound device (%s); the game plays silently\n",
                         opened.problem.c_str());
            return 1;
        }
        std::fprintf(report, "sound check: playing the first notes of the intro through %s\n",
                     opened.name.c_str());
        std::fflush(report);
        // Waits until `until` on the check's clock (a wake() cuts no wait short).
        const auto wait_until = [&](console::Duration until) {
            if (setup.play_until) {
                setup.play_until(out, until);
            } else {
                while (timebase.now() < until) timebase.wait_until(until);
            }
        };
        con.sound.play_music(first_notes(con.sound));
        // The device may be slow to start; it has its grace, then the notes play in a second.
        const console::Duration give_up = timebase.now() + setup.patience;
        while (!con.sound.idle() && timebase.now() < give_up) wait_until(timebase.now() + 10ms);
        wait_until(timebase.now() + 200ms);  // the last note's rest, and the device's buffer
        const console::audio::AudioOutput::Status played = out.status();
        out.shutdown();
        if (!played.device || out.device_blocks() == 0) {
            std::fprintf(
                report, "sound check: the notes went silently: %s\n",
                played.problem.empty() ? "the device played nothing" : played.problem.c_str());
            return 1;
        }
        std::fprintf(report, "sound check: played through %s\n", played.name.c_str());
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(report, "sound check: %s\n", e.what());
        return 1;
    }
}

}  // namespace app
