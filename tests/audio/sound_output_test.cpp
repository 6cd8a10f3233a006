// SPDX-License-Identifier: GPL-2.0-or-later
// The real sound service played through the output (silent sink, recorded): what the tone queue
// holds is what the recording shows, to the sample.

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <thread>
#include <vector>

#include "console/audio/audio_output.hpp"
#include "console/clock.hpp"
#include "console/keyboard.hpp"
#include "console/screen.hpp"
#include "console/sound.hpp"
#include "console/synth.hpp"

namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

std::vector<float> record(const std::string& music) {
    std::string dir = (fs::temp_directory_path() / "dotvore-sound-XXXXXX").string();
    if (!mkdtemp(dir.data())) throw std::runtime_error("mkdtemp failed");
    const std::string path = dir + "/music.wav";
    {
        console::RealTimebase time;
        console::Screen screen;
        console::Keyboard keyboard(screen, time);
        console::Sound sound(keyboard, time);
        console::audio::AudioOutput out(sound, {true, path});
        sound.play_music(music);
        const auto give_up = std::chrono::steady_clock::now() + 20s;
        while (!sound.voice().idle() && std::chrono::steady_clock::now() < give_up)
            std::this_thread::sleep_for(5ms);
        EXPECT_TRUE(sound.voice().idle());
        std::this_thread::sleep_for(30ms);  // let the rest after the last note be recorded
    }
    std::ifstream in(path, std::ios::binary);
    std::vector<char> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    fs::remove_all(dir);
    std::vector<float> samples;
    for (std::size_t i = 44; i + 1 < bytes.size(); i += 2) {
        const auto lo = static_cast<unsigned char>(bytes[i]);
        const auto hi = static_cast<unsigned char>(bytes[i + 1]);
        samples.push_back(static_cast<std::int16_t>(lo | hi << 8) / 32767.0f);
    }
    return samples;
}

struct Burst {
    double start = -1, end = -1;  // interpolated, in samples
};

// Where the sound rises out of silence and where it last falls back into it.
Burst find_burst(const std::vector<float>& x) {
    const float half = console::Synth::level / 2;
    Burst b;
    for (std::size_t i = 1; i < x.size() && b.start < 0; ++i)
        if (x[i] >= half) b.start = i - 1 + (half - x[i - 1]) / (x[i] - x[i - 1]);
    for (std::size_t i = x.size() - 1; i > 0 && b.end < 0; --i) {
        const float a = std::abs(x[i - 1]), c = std::abs(x[i]);
        if (a >= half && c < half) b.end = i - 1 + (a - half) / (a - c);
    }
    return b;
}

constexpr double samples_per_tick = 2048.0 * 48000 / console::timer_hz;

TEST(SoundThroughOutput, NoteLastsItsSoundingTicksExactly) {
    // Tempo 255, a sixty-fourth: 8 fast ticks, 7 sounding and 1 of rest.
    const auto x = record("MB T255 L64 O4 C");
    const Burst b = find_burst(x);
    ASSERT_GE(b.start, 0);
    EXPECT_NEAR(b.end - b.start, 7 * samples_per_tick, 0.5);
}

TEST(SoundThroughOutput, SamePitchEntriesJoinWithoutPhaseBreak) {
    // Two legato notes of the same pitch are two entries of 8 ticks: one unbroken wave of 16.
    const auto x = record("MB T255 L64 ML O4 CC");
    const Burst b = find_burst(x);
    ASSERT_GE(b.start, 0);
    EXPECT_NEAR(b.end - b.start, 16 * samples_per_tick, 0.5);
    const double period = 48000.0 * console::Synth::divisor(1047) / console::timer_hz;
    std::vector<double> rises;
    // From a few samples past the onset, whose own step out of silence is no crossing of the wave.
    for (auto i = static_cast<std::size_t>(b.start) + 3; i < static_cast<std::size_t>(b.end); ++i)
        if (x[i - 1] < 0 && x[i] >= 0) rises.push_back(i - 1 + x[i - 1] / (x[i - 1] - x[i]));
    ASSERT_GT(rises.size(), 25u);
    for (std::size_t i = 1; i < rises.size(); ++i)
        EXPECT_NEAR(rises[i] - rises[i - 1], period, 0.1) << i;
}

}  // namespace
