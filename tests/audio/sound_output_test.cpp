// SPDX-License-Identifier: GPL-2.0-or-later
// The real sound service played through the output (silent sink, recorded): what the tone queue
// holds is what the recording shows, to the sample.

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <vector>

#include "console/audio/audio_output.hpp"
#include "console/audio/silent_sink.hpp"
#include "console/clock.hpp"
#include "console/keyboard.hpp"
#include "console/screen.hpp"
#include "console/sound.hpp"
#include "console/synth.hpp"
#include "tests/support/wav_file.hpp"

namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

// Plays `music` through a muted, recording output, `lead` after the output started, and gives
// back the recording from its first block on. All on virtual time: the sink renders its blocks as
// the clock passes their moments, also inside the waits of a foreground melody.
std::vector<float> record(const std::string& music, std::chrono::microseconds lead = {}) {
    std::string dir = (fs::temp_directory_path() / "dotvore-sound-XXXXXX").string();
    if (!mkdtemp(dir.data())) throw std::runtime_error("mkdtemp failed");
    const std::string path = dir + "/music.wav";
    {
        console::SimTimebase time;
        console::Screen screen;
        console::Keyboard keyboard(screen, time);
        console::Sound sound(keyboard, time);
        console::audio::AudioOptions options;
        options.mute = true;
        options.wav_path = path;
        options.own_thread = false;
        console::audio::AudioOutput out(time, {std::make_shared<console::audio::SilentDriver>()},
                                        sound, options);
        time.add_listener([&](console::Duration, console::Duration) { out.run_due(); });
        time.advance(lead);
        sound.play_music(music);
        for (int i = 0; i < 10'000 && !sound.idle(); ++i) time.advance(1ms);
        EXPECT_TRUE(sound.idle());
        time.advance(30ms);  // let the rest after the last note be recorded
    }
    const testing_support::WavFile wav = testing_support::read_wav(path);
    fs::remove_all(dir);
    std::vector<float> samples;
    for (const std::int16_t v : wav.samples) samples.push_back(v / 32767.0f);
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

// Where each note rises out of silence: a stretch of 100 samples or more below half the level
// (a rest; no wave of the notes here has a half-period that long) ends a note.
std::vector<double> onsets(const std::vector<float>& x) {
    const float half = console::Synth::level / 2;
    std::vector<double> at;
    std::size_t last_loud = 0;
    for (std::size_t i = 1; i < x.size(); ++i) {
        if (std::abs(x[i]) < half) continue;
        if (at.empty() || i - last_loud >= 100) {
            const float a = std::abs(x[i - 1]), c = std::abs(x[i]);
            at.push_back(i - 1 + (half - a) / (c - a));
        }
        last_loud = i;
    }
    return at;
}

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

// Foreground notes follow each other at their tempo on real output too: each entry starts at
// the tick where the one before it ended, whatever block of the output that falls in, so a
// melody neither gaps nor slows down.
TEST(SoundThroughOutput, ForegroundNotesJoinAcrossBlocksAndKeepTheTempo) {
    // Tempo 255, sixteenths: 34 fast ticks a note, 29 sounding and 4 of rest in normal
    // articulation (one tick less than the note), all 34 sounding in legato.
    struct Case {
        const char* music;
        std::size_t notes;    // separately heard onsets
        double step_ticks;    // from one onset to the next
        double length_ticks;  // from the first onset to the end of the last note
    };
    for (const Case c : {Case{"T255 L16 O4 CDEFGAB O5 C", 8, 33, 7 * 33 + 29},
                         Case{"T255 L16 O4 ML CDEFGAB O5 C", 1, 0, 8 * 34}}) {
        SCOPED_TRACE(c.music);
        const auto x = record(c.music);
        const Burst b = find_burst(x);
        ASSERT_GE(b.start, 0);
        EXPECT_NEAR(b.end - b.start, c.length_ticks * samples_per_tick, 1.0);
        const std::vector<double> at = onsets(x);
        ASSERT_EQ(at.size(), c.notes);
        for (std::size_t k = 1; k < at.size(); ++k)
            EXPECT_NEAR(at[k] - at[0], static_cast<double>(k) * c.step_ticks * samples_per_tick,
                        1.0)
                << "note " << k;
    }
}

// An entry queued on an idle voice starts with the first sample the output takes after it,
// not behind the silent ticks already rendered ahead: in the recording, at the very start of a
// block (the muted output renders blocks of 512 from the recording's first sample).
TEST(SoundThroughOutput, AnEntryOnAnIdleVoiceStartsAtTheNextBlock) {
    for (const auto lead : {50ms, 53ms, 57ms}) {  // queued at different points of a block
        SCOPED_TRACE(lead.count());
        const auto x = record("MB T255 L16 O4 C", lead);
        const Burst b = find_burst(x);
        ASSERT_GE(b.start, 0);
        const double into_block = std::fmod(b.start + 2, 512.0) - 2;
        EXPECT_GE(into_block, -1.0);
        EXPECT_LE(into_block, 1.0) << "the entry started " << into_block << " samples into a block";
    }
}

}  // namespace
