// SPDX-License-Identifier: GPL-2.0-or-later
// The whole output on virtual time: which output plays the voice, and how the voice keeps its
// pace when that changes. A fake device, pulled at its moments as the test plays time forward,
// stands for the sound device (slow to start, hung, vanished, refused); nothing here sleeps or
// reads the machine's clock.

#include "console/audio/audio_output.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "console/audio/sdl_device.hpp"
#include "console/audio/silent_sink.hpp"
#include "console/clock.hpp"
#include "console/fast_tick.hpp"
#include "console/keyboard.hpp"
#include "console/screen.hpp"
#include "console/sound.hpp"
#include "console/synth.hpp"
#include "tests/audio/audio_test_support.hpp"
#include "tests/audio/fake_driver.hpp"

namespace {

using namespace std::chrono_literals;
using audio_test::FakeDriver;
using audio_test::play_until;
using audio_test::read_wav;
using audio_test::TempDir;
using audio_test::Wav;
using console::Duration;
using console::fast_ticks_at;
using console::SimTimebase;
using console::Synth;
using console::time_of_fast_tick;
using console::timer_hz;
using console::audio::AudioOptions;
using console::audio::AudioOutput;

// A voice that plays 440 Hz for its first ticks, then rests; counts the ticks it was asked for.
struct FakeVoice {
    std::uint64_t ticks = 0;
    int silenced = 0;
    std::uint64_t sounding = 200;
    std::uint16_t tick() { return ticks++ < sounding ? 440 : 0; }
};

// Options for an output on virtual time, run by the test; the device is tried again only when a
// test says so.
AudioOptions on_virtual_time() {
    AudioOptions options;
    options.own_thread = false;
    options.retry_period = 1h;
    return options;
}

// An output for a fake voice on the fake device (or, without one, on the silent sink alone).
struct Rig {
    SimTimebase clock;
    std::shared_ptr<FakeDriver> driver = std::make_shared<FakeDriver>();
    FakeVoice voice;

    std::unique_ptr<AudioOutput> make(const AudioOptions& options) {
        return std::make_unique<AudioOutput>(
            clock, FakeDriver::with_sink(driver), [this] { return voice.tick(); },
            [this] { ++voice.silenced; }, options);
    }
    void play_until(AudioOutput& out, Duration until) {
        audio_test::play_until(clock, out, driver.get(), until);
    }
    void play_for(AudioOutput& out, Duration d) { play_until(out, clock.now() + d); }
};

// The real sound service on its own virtual clock, played through an output on another.
struct SoundRig {
    SimTimebase sound_time;
    console::Screen screen;
    console::Keyboard keyboard{screen, sound_time};
    console::Sound sound{keyboard, sound_time};
    SimTimebase clock;
    std::shared_ptr<FakeDriver> driver = std::make_shared<FakeDriver>();

    std::unique_ptr<AudioOutput> make(const AudioOptions& options) {
        return std::make_unique<AudioOutput>(clock, FakeDriver::with_sink(driver), sound, options);
    }
    void play_for(AudioOutput& out, Duration d) {
        audio_test::play_until(clock, out, driver.get(), clock.now() + d);
    }
};

// The real sound service and the output on one virtual clock, started late in a fast tick: the
// producer's waits move the clock, and its looks bring the sink up to date.
struct OneClock {
    OneClock() { clock.advance(1234567us); }
    SimTimebase clock;
    console::Screen screen;
    console::Keyboard keyboard{screen, clock};
    console::Sound sound{keyboard, clock};
};

constexpr double ticks_per_second = static_cast<double>(timer_hz) / 2048;

TEST(AudioOutput, MuteRecordsWhatThePacedSinkPlays) {
    TempDir dir;
    const std::string path = dir.file("mute.wav");
    Rig rig;
    AudioOptions options = on_virtual_time();
    options.mute = true;
    options.wav_path = path;
    {
        auto out = rig.make(options);
        EXPECT_FALSE(out->has_device());
        EXPECT_EQ(out->rate(), 48000);
        EXPECT_EQ(rig.driver->opens, 0);
        // A recording needs every block, but not a wake-up for each: the blocks due are rendered
        // when the voice is looked at, and by the sink itself a quarter second apart.
        EXPECT_EQ(out->run_due(), rig.clock.now() + 250ms);
        rig.play_until(*out, time_of_fast_tick(400));
        // Blocks 0 to 64 are due by then, and the synthesiser looks 16 samples past each.
        const std::uint64_t blocks = 1 + (time_of_fast_tick(400).count() * 48 / 1'000'000) / 512;
        const std::uint64_t samples = blocks * 512 + Synth::kernel_half;
        EXPECT_EQ(rig.voice.ticks, samples * timer_hz / 48000 / 2048 + 1);
        out->shutdown();
        EXPECT_EQ(rig.voice.silenced, 1);
        const std::uint64_t after = rig.voice.ticks;
        rig.clock.advance(1s);
        out->look();
        EXPECT_EQ(rig.voice.ticks, after);  // nothing pulls the voice after shutdown
        out->shutdown();
        EXPECT_EQ(rig.voice.silenced, 1);
        EXPECT_EQ(out->recording_problem(), "");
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
                static_cast<double>(rig.voice.ticks), 8);
}

// The recording's samples do not depend on when its blocks are rendered: block by block as a
// device would ask for them, or in batches when the producer looks at the voice and a quarter
// second apart. The producer queues music in the background at moments inside blocks.
TEST(AudioOutput, ARecordingHoldsTheSameSamplesHoweverSeldomItIsRendered) {
    TempDir dir;
    const auto record = [&](const char* name, bool block_by_block) {
        OneClock rig;
        SimTimebase& clock = rig.clock;
        console::Sound& sound = rig.sound;
        AudioOptions options = on_virtual_time();
        options.mute = true;
        options.wav_path = dir.file(name);
        {
            AudioOutput out(clock, {std::make_shared<console::audio::SilentDriver>()}, sound,
                            options);
            if (block_by_block) {
                // A look at the moment each block falls due, as a device's request would come.
                const Duration start = clock.now();
                for (int k = 1; k < 400; ++k) {
                    clock.schedule(
                        start + std::chrono::nanoseconds(k * 1'000'000'000LL * 512 / 48000),
                        [&out] { out.run_due(); });
                }
            }
            // Between the producer's looks only the sink's own wake-ups render, if any.
            // Each sound ends before the next is queued, so when it starts shows when it was
            // queued.
            sound.play_music("mb o3 l64 cde");
            clock.advance(137ms);
            sound.tone(880, 3);
            clock.advance(123ms);
            sound.tone(660, 5);
            sound.tone(220, 2);
            clock.advance(301ms);
            sound.play_music("l64 abab");
            audio_test::play_until(clock, out, nullptr, clock.now() + 900ms);
        }
        return read_wav(options.wav_path);
    };
    const Wav each = record("each.wav", true);
    const Wav batched = record("batched.wav", false);
    ASSERT_GT(each.samples.size(), 48000u);
    const auto loud = std::count_if(each.samples.begin(), each.samples.end(),
                                    [](std::int16_t v) { return std::abs(int{v}) > 1000; });
    EXPECT_GT(loud, 5000) << "too little was played to compare";
    ASSERT_EQ(batched.samples.size(), each.samples.size());
    EXPECT_TRUE(batched.samples == each.samples) << "the samples differ";
}

TEST(AudioOutput, WavOpenFailureThrowsBeforeAnythingStarts) {
    TempDir dir;
    const std::string path = dir.file("no/such/dir.wav");
    Rig rig;
    AudioOptions options = on_virtual_time();
    options.wav_path = path;
    try {
        auto out = rig.make(options);
        ADD_FAILURE() << "no exception";
    } catch (const std::runtime_error& e) {
        EXPECT_EQ(std::string(e.what()),
                  "dotvore: cannot write " + path + ": No such file or directory");
    }
    EXPECT_EQ(rig.voice.ticks, 0u);
    EXPECT_EQ(rig.driver->opens, 0);
}

// With --mute, or no device, and nothing recorded, the sink renders nothing and nothing of the
// output falls due: the voice moves on by the clock's fast ticks exactly, whenever it is looked
// at, as on the simulated console.
TEST(AudioOutput, APlayerlessSinkMovesTheVoiceByTheClockAndNeverWakes) {
    for (const bool mute : {true, false}) {
        SCOPED_TRACE(mute ? "--mute" : "no device");
        Rig rig;
        rig.driver->refuse = true;
        rig.voice.sounding = ~std::uint64_t{0};
        AudioOptions options = on_virtual_time();
        options.mute = mute;
        // Started at 0.7 s of the clock, looked at now and then, never woken by itself.
        rig.clock.advance(700ms);
        auto out = rig.make(options);
        EXPECT_FALSE(out->has_device());
        EXPECT_EQ(out->status().problem, mute ? "--mute" : "fake: refused");
        EXPECT_TRUE(out->napping());
        const std::uint64_t from = fast_ticks_at(rig.clock.now());
        for (const Duration at : {Duration(703ms), Duration(1s), time_of_fast_tick(1000),
                                  time_of_fast_tick(1000) + 1ns, Duration(61s)}) {
            rig.clock.advance(at - rig.clock.now());
            EXPECT_GE(out->run_due() - rig.clock.now(), 1h) << "the sink wakes by itself";
            out->look();
            EXPECT_EQ(rig.voice.ticks, fast_ticks_at(at) - fast_ticks_at(700ms))
                << "at " << at.count() << " ns";
        }
        EXPECT_EQ(rig.voice.ticks, fast_ticks_at(61s) - from);
    }
}

TEST(StallWatch, TellsAHungDeviceFromASlowOneAndFromAProgramThatStoodStill) {
    constexpr std::int64_t ms = 1'000'000;
    constexpr std::int64_t no = -1;  // no block yet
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
         {{250, no, no},
          {1250, no, no},
          {2250, no, no},
          {3250, no, no},
          {4250, no, no},
          {5000, no, no},
          {5010, no, no, true}}},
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
         {{250, no, no},
          {1250, no, no},
          {60000, no, no},
          {61000, no, no},
          {62000, no, no},
          {63000, no, no},
          {63740, no, no},
          {63760, no, no, true}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        console::audio::StallWatch watch(0, 5000 * ms);
        for (const Look& look : c.looks) {
            const auto at = [](std::int64_t t) {
                return t == no ? console::audio::StallWatch::none : t * ms;
            };
            EXPECT_EQ(
                watch.stalled(look.at_ms * ms, at(look.first_block_ms), at(look.last_block_ms)),
                look.stalled)
                << "at " << look.at_ms << " ms";
        }
    }
}

// A device that stops asking for blocks is dropped for the silent sink, and the voice goes on at
// the same pace: never faster than the clock.
TEST(AudioOutputDevice, AStalledDeviceGivesWayToTheSinkAndThePaceHolds) {
    Rig rig;
    rig.voice.sounding = ~std::uint64_t{0};
    auto out = rig.make(on_virtual_time());
    ASSERT_TRUE(out->has_device());
    rig.play_for(*out, 500ms);  // the device has started
    EXPECT_GT(out->device_blocks(), 40u);
    const std::uint64_t from = rig.voice.ticks;
    const Duration t0 = rig.clock.now();
    rig.driver->with_device([](audio_test::FakeDevice& d) { d.stall(); });
    // Not at once: a second without a block is a hang.
    rig.play_for(*out, 900ms);
    EXPECT_TRUE(out->has_device()) << "dropped before a second without a block";
    rig.play_for(*out, 400ms);
    ASSERT_FALSE(out->has_device()) << "the stalled device was kept";
    EXPECT_EQ(out->status().name, "silent sink");
    EXPECT_EQ(out->status().problem, "fake: test device stopped asking for sound");
    EXPECT_EQ(rig.driver->open_devices, 0) << "the stalled device was not closed";

    // The sink takes over from the device's last block: the ticks from the stall to now are
    // as many as the time allows, give or take the block and the look-ahead taken before.
    rig.play_until(*out, t0 + 3s);
    out->look();
    const double expected = 3 * ticks_per_second;
    EXPECT_NEAR(static_cast<double>(rig.voice.ticks - from), expected, 8)
        << "the voice ran ahead of the clock or stood still";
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
        Rig rig;
        // As a sound server's stream does: two blocks to fill its buffer at once, then nothing
        // until the server first reads it.
        rig.driver->prefill_blocks = 2;
        rig.driver->slow_start_ms = c.first_block_ms;
        AudioOptions options = on_virtual_time();
        options.start_grace = 3s;
        auto out = rig.make(options);
        ASSERT_TRUE(out->has_device());
        rig.play_for(*out, 2990ms);
        EXPECT_TRUE(out->has_device()) << "given up before the grace was over";
        rig.play_for(*out, 3000ms);
        if (c.kept) {
            EXPECT_TRUE(out->has_device()) << "a slow start was taken for a hang";
            EXPECT_GT(out->device_blocks(), 400u);
        } else {
            EXPECT_FALSE(out->has_device());
            EXPECT_EQ(out->status().problem, "fake: test device asked for no sound within 3 s");
            const std::uint64_t ticks = rig.voice.ticks;
            rig.play_for(*out, 100ms);
            out->look();
            EXPECT_GT(rig.voice.ticks, ticks + 50) << "the sink does not play the voice";
        }
    }
}

// A device that vanished is tried again every retry period; once it opens it takes the voice
// over from the sink at its first block, also when it starts slowly, and the voice's pace runs
// on through both switches without a jump.
TEST(AudioOutputDevice, AVanishedDeviceIsTriedAgainAndTakesTheVoiceBackAtThePace) {
    Rig rig;
    rig.voice.sounding = ~std::uint64_t{0};
    AudioOptions options = on_virtual_time();
    options.retry_period = 200ms;
    auto out = rig.make(options);
    rig.play_for(*out, 100ms);
    const Duration t0 = rig.clock.now();
    const std::uint64_t ticks0 = rig.voice.ticks;

    rig.driver->refuse = true;
    rig.driver->with_device([](audio_test::FakeDevice& d) { d.vanish(); });
    rig.play_for(*out, 300ms);
    ASSERT_FALSE(out->has_device());
    // Tried again, refused.
    rig.play_for(*out, 500ms);
    EXPECT_GE(rig.driver->opens, 3);
    EXPECT_EQ(out->status().problem, "fake: refused");
    EXPECT_FALSE(out->has_device());
    EXPECT_GE(rig.driver->resets, 2) << "the driver did not look afresh before a try";

    // Back, and slow to start: the sink plays on meanwhile.
    rig.driver->prefill_blocks = 2;
    rig.driver->slow_start_ms = 400;
    rig.driver->refuse = false;
    rig.play_for(*out, 250ms);
    EXPECT_FALSE(out->has_device()) << "taken back before it asked for sound";
    rig.play_for(*out, 600ms);
    ASSERT_TRUE(out->has_device()) << "the device was not taken back";
    EXPECT_EQ(out->status().name, "fake: test device");
    EXPECT_EQ(out->status().problem, "");
    const std::uint64_t device_blocks = out->device_blocks();
    rig.play_for(*out, 500ms);
    EXPECT_GT(out->device_blocks(), device_blocks + 40) << "the device does not play the voice";

    // From before the loss to now the voice took as many ticks as the time allows, within a
    // few blocks: it neither stood still through the slow start nor ran ahead.
    const double expected =
        std::chrono::duration<double>(rig.clock.now() - t0).count() * ticks_per_second;
    EXPECT_NEAR(static_cast<double>(rig.voice.ticks - ticks0), expected, 25);
}

TEST(AudioOutputDevice, MuteNeverOpensTheDevice) {
    Rig rig;
    AudioOptions options = on_virtual_time();
    options.mute = true;
    options.retry_period = 50ms;
    auto out = rig.make(options);
    rig.play_for(*out, 2s);
    out->look();
    EXPECT_GT(rig.voice.ticks, 1000u);
    EXPECT_FALSE(out->has_device());
    EXPECT_EQ(out->status().problem, "--mute");
    EXPECT_EQ(rig.driver->opens, 0);
}

// The real voice on the fake device: once nothing sounds for a while the device is closed, so
// that nothing wakes for it; a queued tone opens it again and plays; then it rests again.
TEST(AudioOutputDevice, AnIdleDeviceClosesAndAQueuedEntryOpensItAgain) {
    SoundRig rig;
    AudioOptions options = on_virtual_time();
    options.idle_close = 100ms;
    auto out = rig.make(options);
    rig.play_for(*out, 500ms);
    EXPECT_TRUE(out->napping()) << "the idle device was kept open";
    EXPECT_EQ(rig.driver->open_devices, 0);
    EXPECT_TRUE(out->has_device());
    EXPECT_GE(out->run_due() - rig.clock.now(), 1h) << "a closed device wakes for nothing";
    const std::uint64_t blocks = out->device_blocks();

    rig.sound.tone(1000, 1);  // 32 fast ticks, about 55 ms
    EXPECT_EQ(out->run_due(), rig.clock.now() + 250ms) << "the queued tone did not open it";
    EXPECT_EQ(rig.driver->opens, 2);
    // The device renders a block ahead: four blocks (42.7 ms) hold less than the tone.
    rig.play_for(*out, 40ms);
    EXPECT_FALSE(rig.sound.idle()) << "the tone was played before it was due";
    rig.play_for(*out, 40ms);
    EXPECT_TRUE(rig.sound.idle()) << "the tone was not played";
    EXPECT_GE(out->device_blocks(), blocks + 5) << "the tone was not played by the device";
    rig.play_for(*out, 1500ms);
    EXPECT_TRUE(out->napping());
    EXPECT_EQ(rig.driver->open_devices, 0);
}

// With a recording the device plays every block: the file keeps the silences too.
TEST(AudioOutputDevice, ARecordingKeepsTheDeviceOpenThroughSilence) {
    TempDir dir;
    SoundRig rig;
    AudioOptions options = on_virtual_time();
    options.wav_path = dir.file("silence.wav");
    options.idle_close = 50ms;
    {
        auto out = rig.make(options);
        rig.play_for(*out, 400ms);
        EXPECT_FALSE(out->napping());
        EXPECT_EQ(rig.driver->opens, 1);
    }
    EXPECT_GT(read_wav(options.wav_path).samples.size(), 48000u * 39 / 100);
}

// The real voice without a device: a tone queued sounds from the tick in which it was queued to
// the tick of its end, on the clock's grid, the voice moved on only when it is looked at.
TEST(AudioOutputDevice, AMutedToneLastsItsTicksOnTheClock) {
    SoundRig rig;
    AudioOptions options = on_virtual_time();
    options.mute = true;
    auto out = rig.make(options);
    rig.clock.advance(1234567us);
    rig.sound.tone(1000, 1);  // 32 fast ticks, about 55 ms
    const std::uint64_t queued = fast_ticks_at(rig.clock.now());
    EXPECT_FALSE(rig.sound.idle());
    rig.clock.advance(time_of_fast_tick(queued + 31) - rig.clock.now());
    EXPECT_FALSE(rig.sound.idle()) << "ended early";
    EXPECT_EQ(rig.sound.waiting(), 0u);
    rig.clock.advance(time_of_fast_tick(queued + 32) - rig.clock.now());
    EXPECT_TRUE(rig.sound.idle()) << "ended late";
}

// A full queue with no device: the producer sleeps to the end of the sounding entry and finds a
// place free when it wakes, once per entry, on the same grid of fast ticks as the sink's voice,
// however late in a tick the output started.
TEST(AudioOutputDevice, AFullQueueWakesItsProducerOncePerPlace) {
    OneClock rig;
    SimTimebase& clock = rig.clock;
    console::Sound& sound = rig.sound;
    AudioOptions options = on_virtual_time();
    options.mute = true;
    AudioOutput out(clock, {std::make_shared<console::audio::SilentDriver>()}, sound, options);
    sound.play_music("mb");
    const std::uint64_t start = fast_ticks_at(clock.now());
    for (int i = 0; i < 257; ++i) sound.tone(150, 0.1);  // 3 fast ticks each
    EXPECT_EQ(clock.waits(), 0u);
    for (int i = 1; i <= 10; ++i) {
        sound.tone(150, 0.1);
        EXPECT_EQ(clock.now(), time_of_fast_tick(start + 3 * i)) << "entry " << 256 + i;
    }
    EXPECT_EQ(clock.waits(), 10u) << "the producer woke more than once for a place";
    EXPECT_EQ(sound.waiting(), 256u);
}

// SDL's own device, on the machine's clock (SDL's dummy driver where the machine has no sound, or
// whatever SDL_AUDIODRIVER names): it opens at the game's rate, says which driver it is, and asks
// for blocks from a thread of its own once started.
TEST(SdlDriver, OpensTheDeviceWhichAsksForBlocksOnceStarted) {
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    console::audio::SdlDriver driver;
    std::atomic<int> blocks{0};
    console::audio::OutputRequest request;
    request.fill = [&blocks](float* out, std::size_t n) {
        std::fill(out, out + n, 0.0f);
        ++blocks;
    };
    std::string why;
    std::unique_ptr<console::audio::Output> device = driver.open(request, why);
    ASSERT_NE(device, nullptr) << why;
    EXPECT_EQ(why, "");
    EXPECT_GT(device->rate(), 0);
    EXPECT_GT(device->block(), 0u);
    const std::string driver_name = std::getenv("SDL_AUDIODRIVER");
    EXPECT_EQ(device->name().rfind(driver_name + ": ", 0), 0u) << device->name();
    EXPECT_EQ(blocks.load(), 0) << "asked for sound before it was started";
    device->start();
    EXPECT_TRUE(testing_support::eventually([&] { return blocks.load() >= 3; }));
    EXPECT_FALSE(device->lost());
}

TEST(AudioOutput, ConcurrentShutdownsSilenceOnce) {
    console::RealTimebase clock;
    FakeVoice voice;
    AudioOptions options;
    options.mute = true;
    AudioOutput out(
        clock, {std::make_shared<console::audio::SilentDriver>()},
        [&voice] { return voice.tick(); }, [&voice] { ++voice.silenced; }, options);
    std::thread other([&] { out.shutdown(); });
    out.shutdown();
    other.join();
    EXPECT_EQ(voice.silenced, 1);
    EXPECT_FALSE(out.has_device());
}

}  // namespace
