// SPDX-License-Identifier: GPL-2.0-or-later
// The whole output: which output plays the voice, and how the voice keeps its pace when that
// changes. A fake device stands for the sound device (slow to start, hung, vanished, refused);
// SDL's dummy driver for a real one where the machine has no sound.

#include "console/audio/audio_output.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <stdexcept>
#include <thread>
#include <vector>

#include "console/console.hpp"
#include "console/synth.hpp"
#include "tests/audio/audio_test_support.hpp"
#include "tests/audio/fake_driver.hpp"

namespace {

using namespace std::chrono_literals;
using audio_test::eventually;
using audio_test::FakeDriver;
using audio_test::read_wav;
using audio_test::TempDir;
using audio_test::Wav;
using console::Synth;
using console::timer_hz;
using console::audio::AudioOptions;
using console::audio::AudioOutput;

// A voice that plays 440 Hz for its first ticks, then rests; counts the ticks it was asked for.
struct FakeVoice {
    std::atomic<std::uint64_t> ticks{0};
    std::atomic<int> silenced{0};
    std::uint64_t sounding = 200;
    std::uint16_t tick() { return ticks.fetch_add(1) < sounding ? 440 : 0; }
};

// Until the voice has been asked for `n` ticks.
bool wait_for_ticks(FakeVoice& voice, std::uint64_t n) {
    return eventually([&] { return voice.ticks.load() >= n; });
}

AudioOutput make_output(FakeVoice& voice, const AudioOptions& options) {
    return AudioOutput([&voice] { return voice.tick(); }, [&voice] { ++voice.silenced; }, options);
}

class AudioOutputTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // Where the machine has no sound, SDL's dummy driver stands in; a choice made by whoever
        // runs the tests is kept.
        setenv("SDL_AUDIODRIVER", "dummy", 0);
    }
};

TEST_F(AudioOutputTest, MuteRecordsWhatThePacedSinkPlays) {
    TempDir dir;
    const std::string path = dir.file("mute.wav");
    FakeVoice voice;
    {
        AudioOutput out = make_output(voice, {true, path});
        EXPECT_FALSE(out.has_device());
        EXPECT_EQ(out.rate(), 48000);
        ASSERT_TRUE(wait_for_ticks(voice, 400));
        out.shutdown();
        EXPECT_EQ(voice.silenced.load(), 1);
        const std::uint64_t after = voice.ticks.load();
        std::this_thread::sleep_for(30ms);
        EXPECT_EQ(voice.ticks.load(), after);  // nothing pulls the voice after shutdown
        out.shutdown();
        EXPECT_EQ(voice.silenced.load(), 1);
        EXPECT_EQ(out.recording_problem(), "");
    }
    const Wav wav = read_wav(path);
    EXPECT_EQ(wav.rate, 48000);
    // The first 200 ticks (about 16,500 samples) hold the tone at about -12 dBFS, rising from
    // silence at sample 0; the recording ends silent.
    ASSERT_GT(wav.samples.size(), 400u * 82);
    int peak = 0;
    for (std::size_t i = 0; i < 16000; ++i) peak = std::max(peak, std::abs(int{wav.samples[i]}));
    EXPECT_NEAR(peak, 32767 * Synth::level, 32767 * 0.1);
    EXPECT_EQ(wav.samples.back(), 0);
    // Every sample the voice's ticks cover was recorded: ticks taken ~ samples / 82.39.
    EXPECT_NEAR(static_cast<double>(wav.samples.size()) * timer_hz / 48000 / 2048,
                static_cast<double>(voice.ticks.load()), 8);
}

TEST_F(AudioOutputTest, WavOpenFailureThrowsBeforeAnythingStarts) {
    TempDir dir;
    const std::string path = dir.file("no/such/dir.wav");
    FakeVoice voice;
    try {
        AudioOutput out = make_output(voice, {false, path});
        ADD_FAILURE() << "no exception";
    } catch (const std::runtime_error& e) {
        EXPECT_EQ(std::string(e.what()),
                  "dotvore: cannot write " + path + ": No such file or directory");
    }
    EXPECT_EQ(voice.ticks.load(), 0u);
}

TEST_F(AudioOutputTest, WithOrWithoutDeviceTheVoiceIsPulledAndTheRecordingMatchesTheRate) {
    TempDir dir;
    const std::string path = dir.file("device.wav");
    FakeVoice voice;
    int rate = 0;
    {
        AudioOutput out = make_output(voice, {false, path});
        rate = out.rate();
        EXPECT_GT(rate, 0);
        if (!out.has_device()) {
            EXPECT_EQ(rate, 48000);
        }
        ASSERT_TRUE(wait_for_ticks(voice, 300));
        // The destructor shuts down: the file must still be final.
    }
    EXPECT_EQ(voice.silenced.load(), 1);
    const Wav wav = read_wav(path);
    EXPECT_EQ(wav.rate, rate);
    EXPECT_GT(wav.samples.size(), 300u * 82 * rate / 48000 / 2);
}

TEST(StallWatch, TellsAHungDeviceFromASlowOneAndFromAProgramThatStoodStill) {
    constexpr std::int64_t ms = 1'000'000;
    struct Look {
        std::int64_t at_ms, first_block_ms, last_block_ms;
        bool stalled = false;
    };
    struct Case {
        const char* name;
        std::vector<Look> looks;
    };
    const Case cases[] = {
        {"blocks keep coming",
         {{250, 10, 240}, {500, 10, 490}, {750, 10, 745}, {1000, 10, 990}, {3000, 10, 2990}}},
        {"blocks stop: stalled a second after the last",
         {{250, 10, 240}, {500, 10, 240}, {1000, 10, 240}, {1240, 10, 240}, {1250, 10, 240, true}}},
        {"stopped for five seconds: no stall at once, and none once blocks come again",
         {{250, 10, 240}, {5250, 10, 240}, {5500, 10, 5490}, {5750, 10, 5740}}},
        {"stopped, then no block at all: a second of watching after the stop",
         {{250, 10, 240},
          {5250, 10, 240},
          {5500, 10, 240},
          {6250, 10, 240},
          {6260, 10, 240, true}}},
        {"no block yet: the start-up grace, not the second of a hang",
         {{250, 0, 0},
          {1250, 0, 0},
          {2250, 0, 0},
          {3250, 0, 0},
          {4250, 0, 0},
          {5000, 0, 0},
          {5010, 0, 0, true}}},
        {"only the blocks that fill its buffer at the opening: still the grace",
         {{250, 5, 6},
          {1250, 5, 6},
          {2250, 5, 6},
          {3250, 5, 6},
          {4250, 5, 6},
          {5000, 5, 6},
          {5010, 5, 6, true}}},
        {"read two seconds late, then played on: from then on a second without a block is a hang",
         {{250, 5, 6},
          {1250, 5, 6},
          {2250, 5, 2240},
          {2500, 5, 2490},
          {3500, 5, 3490},
          {4500, 5, 4490},
          {5250, 5, 4490},
          {5500, 5, 4490, true}}},
        {"stopped by Ctrl-Z before the start: the time stood still is no part of the grace",
         {{250, 0, 0},
          {1250, 0, 0},
          {60000, 0, 0},
          {61000, 0, 0},
          {62000, 0, 0},
          {63000, 0, 0},
          {63740, 0, 0},
          {63760, 0, 0, true}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        console::audio::StallWatch watch(0, 5000 * ms);
        for (const Look& look : c.looks)
            EXPECT_EQ(
                watch.stalled(look.at_ms * ms, look.first_block_ms * ms, look.last_block_ms * ms),
                look.stalled)
                << "at " << look.at_ms << " ms";
    }
}

// Options for an output on the fake device; the device is tried again only when a test says so.
AudioOptions on_fake(const std::shared_ptr<FakeDriver>& driver) {
    AudioOptions options;
    options.driver = driver;
    options.retry_period = 1h;
    return options;
}

constexpr double ticks_per_second = static_cast<double>(timer_hz) / 2048;

// A device that stops asking for blocks is dropped for the silent sink, and the voice goes on at
// the same pace: never faster than real time.
TEST(AudioOutputDevice, AStalledDeviceGivesWayToTheSinkAndThePaceHolds) {
    auto driver = std::make_shared<FakeDriver>();
    FakeVoice voice;
    voice.sounding = ~std::uint64_t{0};
    AudioOutput out([&voice] { return voice.tick(); }, [] {}, on_fake(driver));
    ASSERT_TRUE(out.has_device());
    ASSERT_TRUE(wait_for_ticks(voice, 300));  // half a second: the device has started
    const std::uint64_t from = voice.ticks.load();
    const auto t0 = std::chrono::steady_clock::now();
    driver->with_device([](audio_test::FakeDevice& d) { d.stall(); });
    ASSERT_TRUE(eventually([&] { return !out.has_device(); })) << "the stalled device was kept";
    EXPECT_EQ(out.status().name, "silent sink");
    EXPECT_EQ(out.status().problem, "fake: test device stopped asking for sound");
    EXPECT_EQ(driver->open_devices.load(), 0) << "the stalled device was not closed";

    // The sink takes over from the device's last block: two seconds of ticks from the stall
    // take two seconds, less at most a block and the synthesiser's look-ahead.
    const auto two_seconds = static_cast<std::uint64_t>(2 * ticks_per_second);
    ASSERT_TRUE(wait_for_ticks(voice, from + two_seconds)) << "the sink does not play the voice";
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - t0;
    EXPECT_GT(took.count(), 2.0 - 0.05) << "the voice ran ahead of the clock";
}

// The hang check counts from the device's start: a device that starts late within the grace
// keeps the voice; one that never starts gives way to the sink once the grace is over.
TEST(AudioOutputDevice, ASlowStartIsNoHangButNoStartAtAllIs) {
    struct Case {
        const char* name;
        int first_block_ms;
        bool kept;
    };
    for (const Case c : {Case{"first block after 1.5 s of a 3 s grace", 1500, true},
                         Case{"no block within the grace", 60'000, false}}) {
        SCOPED_TRACE(c.name);
        auto driver = std::make_shared<FakeDriver>();
        // As a sound server's stream does: two blocks to fill its buffer at once, then nothing
        // until the server first reads it.
        driver->prefill_blocks = 2;
        driver->slow_start_ms = c.first_block_ms;
        FakeVoice voice;
        AudioOptions options = on_fake(driver);
        options.start_grace = 3s;
        AudioOutput out([&voice] { return voice.tick(); }, [] {}, options);
        const auto opened = std::chrono::steady_clock::now();
        ASSERT_TRUE(out.has_device());
        if (c.kept) {
            ASSERT_TRUE(eventually([&] { return driver->blocks.load() > 20; }));
            std::this_thread::sleep_for(1500ms);  // the second of a hang, after the start
            EXPECT_TRUE(out.has_device()) << "a slow start was taken for a hang";
            EXPECT_GT(out.device_blocks(), 100u);
        } else {
            ASSERT_TRUE(eventually([&] { return !out.has_device(); }));
            const std::chrono::duration<double> after = std::chrono::steady_clock::now() - opened;
            EXPECT_GT(after.count(), 3.0 - 0.05) << "given up before the grace was over";
            EXPECT_EQ(out.status().problem, "fake: test device asked for no sound within 3 s");
            EXPECT_TRUE(wait_for_ticks(voice, 100)) << "the sink does not play the voice";
        }
    }
}

// A device that vanished is tried again every retry period; once it opens it takes the voice
// over from the sink at its first block, also when it starts slowly, and the voice's pace runs
// on through both switches without a jump.
TEST(AudioOutputDevice, AVanishedDeviceIsTriedAgainAndTakesTheVoiceBackAtThePace) {
    auto driver = std::make_shared<FakeDriver>();
    FakeVoice voice;
    voice.sounding = ~std::uint64_t{0};
    AudioOptions options = on_fake(driver);
    options.retry_period = 200ms;
    AudioOutput out([&voice] { return voice.tick(); }, [] {}, options);
    ASSERT_TRUE(wait_for_ticks(voice, 50));
    const auto t0 = std::chrono::steady_clock::now();
    const std::uint64_t ticks0 = voice.ticks.load();

    driver->refuse = true;
    driver->with_device([](audio_test::FakeDevice& d) { d.vanish(); });
    ASSERT_TRUE(eventually([&] { return !out.has_device(); }));
    EXPECT_EQ(out.status().problem, "fake: test device was lost");
    // Tried again, refused, tried again.
    ASSERT_TRUE(eventually([&] { return driver->opens.load() >= 3; }));
    EXPECT_TRUE(eventually([&] { return out.status().problem == "fake: refused"; }));
    EXPECT_FALSE(out.has_device());
    EXPECT_GE(driver->resets.load(), 2) << "the driver did not look afresh before a try";

    // Back, and slow to start: the sink plays on meanwhile.
    driver->prefill_blocks = 2;
    driver->slow_start_ms = 400;
    driver->refuse = false;
    ASSERT_TRUE(eventually([&] { return out.has_device(); })) << "the device was not taken back";
    EXPECT_EQ(out.status().name, "fake: test device");
    EXPECT_EQ(out.status().problem, "");
    const std::uint64_t device_blocks = out.device_blocks();
    std::this_thread::sleep_for(500ms);
    EXPECT_GT(out.device_blocks(), device_blocks + 30) << "the device does not play the voice";

    // From before the loss to now the voice took as many ticks as the time allows, within a
    // few blocks: it neither stood still through the slow start nor ran ahead.
    const std::chrono::duration<double> span = std::chrono::steady_clock::now() - t0;
    const double expected = span.count() * ticks_per_second;
    const auto taken = static_cast<double>(voice.ticks.load() - ticks0);
    EXPECT_NEAR(taken, expected, 25) << "over " << span.count() << " s";
}

TEST(AudioOutputDevice, MuteNeverOpensTheDevice) {
    auto driver = std::make_shared<FakeDriver>();
    FakeVoice voice;
    AudioOptions options = on_fake(driver);
    options.mute = true;
    options.retry_period = 50ms;
    AudioOutput out([&voice] { return voice.tick(); }, [] {}, options);
    ASSERT_TRUE(wait_for_ticks(voice, 200));
    EXPECT_FALSE(out.has_device());
    EXPECT_EQ(out.status().problem, "--mute");
    EXPECT_EQ(driver->opens.load(), 0);
}

// The real voice on the fake device: once nothing sounds for a while the device is closed, so
// that nothing wakes for it; a queued tone opens it again and plays; then it rests again.
TEST(AudioOutputDevice, AnIdleDeviceClosesAndAQueuedEntryOpensItAgain) {
    auto driver = std::make_shared<FakeDriver>();
    console::SimConsole sim;
    console::Sound& sound = sim.console.sound;
    AudioOptions options = on_fake(driver);
    options.idle_close = 100ms;
    options.longest_nap = 1min;
    AudioOutput out(sound, options);
    ASSERT_TRUE(eventually([&] { return out.napping(); })) << "the idle device was kept open";
    EXPECT_EQ(driver->open_devices.load(), 0);
    EXPECT_TRUE(out.has_device());
    const std::uint64_t blocks = out.device_blocks();

    sound.tone(1000, 1);  // 32 fast ticks, about 55 ms
    EXPECT_TRUE(eventually([&] { return sound.voice().idle(); })) << "the tone was not played";
    EXPECT_EQ(driver->opens.load(), 2);
    EXPECT_GE(out.device_blocks(), blocks + 5) << "the tone was not played by the device";
    EXPECT_TRUE(eventually([&] { return out.napping() && driver->open_devices.load() == 0; }));
}

// With a recording the device plays every block: the file keeps the silences too.
TEST(AudioOutputDevice, ARecordingKeepsTheDeviceOpenThroughSilence) {
    TempDir dir;
    auto driver = std::make_shared<FakeDriver>();
    console::SimConsole sim;
    AudioOptions options = on_fake(driver);
    options.wav_path = dir.file("silence.wav");
    options.idle_close = 50ms;
    {
        AudioOutput out(sim.console.sound, options);
        std::this_thread::sleep_for(400ms);
        EXPECT_FALSE(out.napping());
        EXPECT_EQ(driver->opens.load(), 1);
    }
    EXPECT_GT(read_wav(options.wav_path).samples.size(), 48000u * 3 / 10);
}

// The real voice without a device: the sink naps while nothing sounds, and a tone queued then
// plays at once, not when a nap of a minute would have ended.
TEST_F(AudioOutputTest, MutedOutputNapsWhileIdleAndPlaysAQueuedToneAtOnce) {
    console::SimConsole sim;
    console::Sound& sound = sim.console.sound;
    AudioOptions options{true, ""};
    options.longest_nap = 1min;
    AudioOutput out(sound, options);
    ASSERT_TRUE(eventually([&] { return out.napping(); }));
    sound.tone(1000, 1);  // 32 fast ticks, about 55 ms
    EXPECT_FALSE(sound.voice().idle());
    EXPECT_TRUE(eventually([&] { return sound.voice().idle(); })) << "the tone was not played";
    // Its sound dies away, then the sink naps again.
    EXPECT_TRUE(eventually([&] { return out.napping(); }));
}

TEST_F(AudioOutputTest, ConcurrentShutdownsSilenceOnce) {
    FakeVoice voice;
    AudioOutput out = make_output(voice, {true, ""});
    ASSERT_TRUE(wait_for_ticks(voice, 50));
    std::thread other([&] { out.shutdown(); });
    out.shutdown();
    other.join();
    EXPECT_EQ(voice.silenced.load(), 1);
    EXPECT_FALSE(out.has_device());
}

}  // namespace
