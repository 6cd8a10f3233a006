// SPDX-License-Identifier: GPL-2.0-or-later
// The output side: WAV recording, the sample ring, the silent sink's pace on virtual time, and
// the whole AudioOutput with or without a device.

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <thread>
#include <vector>

#include "console/audio/audio_output.hpp"
#include "console/audio/sample_ring.hpp"
#include "console/audio/silent_sink.hpp"
#include "console/audio/wav_writer.hpp"
#include "console/console.hpp"
#include "console/synth.hpp"

namespace {

using namespace std::chrono_literals;
using console::Synth;
using console::timer_hz;
using console::audio::AudioOptions;
using console::audio::AudioOutput;
using console::audio::SampleRing;
using console::audio::SilentSink;
using console::audio::WavWriter;
namespace fs = std::filesystem;

// A fresh directory per test, removed afterwards.
class TempDir {
  public:
    TempDir() {
        std::string templ = (fs::temp_directory_path() / "dotvore-audio-XXXXXX").string();
        if (!mkdtemp(templ.data())) throw std::runtime_error("mkdtemp failed");
        path_ = templ;
    }
    ~TempDir() { fs::remove_all(path_); }
    std::string file(const char* name) const { return (path_ / name).string(); }

  private:
    fs::path path_;
};

std::vector<std::uint8_t> read_bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::uint32_t le32(const std::vector<std::uint8_t>& b, std::size_t at) {
    return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<std::uint32_t>(b[at + 3]) << 24;
}
std::uint16_t le16(const std::vector<std::uint8_t>& b, std::size_t at) {
    return static_cast<std::uint16_t>(b[at] | b[at + 1] << 8);
}

// A parsed 16-bit mono WAV file; every field checked against the bytes that follow it.
struct Wav {
    int rate = 0;
    std::vector<std::int16_t> samples;
};

Wav parse_wav(const std::string& path) {
    const auto b = read_bytes(path);
    Wav w;
    EXPECT_GE(b.size(), 44u);
    if (b.size() < 44) return w;
    EXPECT_EQ(std::string(b.begin(), b.begin() + 4), "RIFF");
    EXPECT_EQ(le32(b, 4), b.size() - 8);
    EXPECT_EQ(std::string(b.begin() + 8, b.begin() + 16), "WAVEfmt ");
    EXPECT_EQ(le32(b, 16), 16u);
    EXPECT_EQ(le16(b, 20), 1);  // PCM
    EXPECT_EQ(le16(b, 22), 1);  // mono
    w.rate = static_cast<int>(le32(b, 24));
    EXPECT_EQ(le32(b, 28), static_cast<std::uint32_t>(w.rate) * 2);
    EXPECT_EQ(le16(b, 32), 2);
    EXPECT_EQ(le16(b, 34), 16);
    EXPECT_EQ(std::string(b.begin() + 36, b.begin() + 40), "data");
    EXPECT_EQ(le32(b, 40), b.size() - 44);
    for (std::size_t i = 44; i + 1 < b.size(); i += 2)
        w.samples.push_back(static_cast<std::int16_t>(le16(b, i)));
    return w;
}

// ---- WAV writer ----

TEST(WavWriter, HeaderAndSamplesAreExactAndValidBeforeAndAfterFinish) {
    TempDir dir;
    const std::string path = dir.file("out.wav");
    const std::vector<std::int16_t> first{0, 1, -1, 32767, -32768, 1234};
    const std::vector<std::int16_t> second{-5, 6};
    {
        WavWriter wav(path, 44100);
        const Wav empty = parse_wav(path);  // valid from the start
        EXPECT_EQ(empty.rate, 44100);
        EXPECT_TRUE(empty.samples.empty());

        wav.set_rate(48000);
        wav.write(first.data(), first.size());
        wav.update_header();  // what a crash after this point would leave
        const Wav mid = parse_wav(path);
        EXPECT_EQ(mid.rate, 48000);
        EXPECT_EQ(mid.samples, first);

        wav.write(second.data(), second.size());
        EXPECT_EQ(wav.samples_written(), 8u);
        // Leaving the scope finalises, as any exit path through the destructor does.
    }
    const Wav done = parse_wav(path);
    std::vector<std::int16_t> all = first;
    all.insert(all.end(), second.begin(), second.end());
    EXPECT_EQ(done.samples, all);
    EXPECT_EQ(done.rate, 48000);
}

TEST(WavWriter, FinishIsIdempotentAndLaterWritesAreIgnored) {
    TempDir dir;
    const std::string path = dir.file("twice.wav");
    WavWriter wav(path, 48000);
    const std::int16_t s[3] = {7, 8, 9};
    wav.write(s, 3);
    wav.finish();
    wav.finish();
    wav.write(s, 3);
    EXPECT_EQ(parse_wav(path).samples, (std::vector<std::int16_t>{7, 8, 9}));
    EXPECT_EQ(wav.error(), "");
}

TEST(WavWriter, UnwritablePathThrowsClearMessage) {
    TempDir dir;
    struct Case {
        std::string path;
        std::string reason;
    };
    for (const Case& c : {Case{dir.file("missing/out.wav"), "No such file or directory"},
                          Case{dir.file(""), "Is a directory"}}) {
        SCOPED_TRACE(c.path);
        try {
            WavWriter wav(c.path, 48000);
            ADD_FAILURE() << "no exception";
        } catch (const std::runtime_error& e) {
            EXPECT_EQ(std::string(e.what()), "dotvore: cannot write " + c.path + ": " + c.reason);
        }
    }
}

// ---- Sample ring ----

TEST(SampleRing, KeepsOrderAcrossWrapAndDropsOnlyWhatDoesNotFit) {
    SampleRing ring(8);
    ASSERT_EQ(ring.capacity(), 8u);
    std::vector<std::int16_t> got(16);
    const float a[5] = {0.0f, 0.5f, -0.5f, 1.0f, -1.0f};
    EXPECT_EQ(ring.push(a, 5), 5u);
    EXPECT_EQ(ring.pop(got.data(), 3), 3u);
    const float b[7] = {2.0f, -2.0f, 0.25f, 0.125f, 0.0f, 0.0f, 0.75f};  // 6 fit, one dropped
    EXPECT_EQ(ring.push(b, 7), 6u);
    EXPECT_EQ(ring.dropped(), 1u);
    EXPECT_EQ(ring.pop(got.data(), 16), 8u);
    const std::vector<std::int16_t> want{32767, -32767, 32767, -32767, 8192, 4096, 0, 0};
    EXPECT_EQ(std::vector<std::int16_t>(got.begin(), got.begin() + 8), want);
    EXPECT_EQ(ring.pop(got.data(), 16), 0u);
}

TEST(SampleRing, OneProducerOneConsumerLoseNothing) {
    SampleRing ring(64);
    constexpr int total = 200000;
    std::thread producer([&] {
        for (int i = 0; i < total;) {
            const float v = static_cast<float>(i % 30000) / 32767.0f;
            if (ring.push(&v, 1) == 1) {
                ++i;
            } else {
                std::this_thread::yield();
            }
        }
    });
    std::vector<std::int16_t> got;
    std::int16_t buf[32];
    while (got.size() < total) {
        const std::size_t n = ring.pop(buf, 32);
        got.insert(got.end(), buf, buf + n);
        if (n == 0) std::this_thread::yield();
    }
    producer.join();
    // Only the pushes that succeeded count; a full ring refused the rest without losing any.
    for (int i = 0; i < total; ++i) ASSERT_EQ(got[i], i % 30000) << i;
}

// Waits on the real clock, only to let the audio threads run, until `done` holds; a generous
// limit turns a stuck output into a failure instead of a hang.
template <typename Done>
bool eventually(Done done) {
    const auto give_up = std::chrono::steady_clock::now() + 30s;
    while (!done() && std::chrono::steady_clock::now() < give_up) std::this_thread::sleep_for(1ms);
    return done();
}

// ---- Silent sink on virtual time ----

TEST(SilentSink, RendersEachBlockWhenDueAndKeepsTheVoicesPace) {
    struct Case {
        int rate;
        std::size_t block;
    };
    for (const Case c : {Case{48000, 512}, Case{44100, 441}, Case{22050, 1000}}) {
        SCOPED_TRACE(c.rate);
        console::SimTimebase time;
        std::uint64_t ticks = 0;
        Synth synth([&] { return ++ticks, std::uint16_t{0}; }, c.rate);
        std::vector<console::Duration> at;
        SilentSink sink(time, c.rate, c.block, [&](float* out, std::size_t n) {
            at.push_back(time.now());
            synth.render(out, n);
        });
        const console::Duration start = 5s;
        const console::Duration length = 10min;
        // Stopped just after the ten minutes, so the block due at exactly 10 min is rendered.
        time.schedule(start + length + 1us, [&] { sink.stop(); });
        sink.run(start);
        EXPECT_EQ(sink.blocks_rendered(), at.size());

        // Block k at start + k x block / rate exactly (whole nanoseconds, rounded down).
        ASSERT_EQ(at.size(), 1 + (length.count() * c.rate / 1'000'000'000) / c.block);
        for (std::size_t k = 0; k < at.size(); k += 997) {
            const auto ns = static_cast<std::int64_t>(k) * c.block * 1'000'000'000LL / c.rate;
            ASSERT_EQ(at[k], start + std::chrono::nanoseconds(ns)) << k;
        }
        // Ten minutes of virtual time took ten minutes of fast ticks, plus the block rendered
        // ahead at the end and the synthesiser's short look-ahead.
        const double covered = 600.0 + static_cast<double>(c.block) / c.rate;
        const double want = covered * timer_hz / 2048;
        EXPECT_GE(static_cast<double>(ticks), want - 1);
        EXPECT_LE(static_cast<double>(ticks), want + 2);
    }
}

// An idle voice whose output has died away: the sink sleeps instead of rendering silence, and an
// entry queued mid-nap is taken on the next block of the same grid, as a device would take it.
TEST(SilentSink, NapsWhileIdleAndWakesOnTheNextBlockForANewEntry) {
    console::SimTimebase time;
    bool idle = true;
    float level = 0;  // what each rendered block holds
    std::vector<console::Duration> at;
    SilentSink sink(
        time, 48000, 512,
        [&](float* out, std::size_t n) {
            at.push_back(time.now());
            std::fill(out, out + n, level);
        },
        [&] { return idle; });
    const console::Duration block = sink.block_time(1);  // 10.666 ms
    // An entry queued 7 minutes in, between two blocks and just after the nap last looked at the
    // voice by itself (every second from the first block); it plays 50 ms, then the voice rests.
    const console::Duration queued = 7min + 20ms;
    time.schedule(queued, [&] {
        idle = false;
        level = 0.2f;
        sink.wake();
    });
    time.schedule(queued + 50ms, [&] { idle = true; });
    time.schedule(queued + 50ms + 5 * block, [&] { level = 0; });
    time.schedule(10min, [&] { sink.stop(); });
    sink.run(0s);

    // Block 0 found the voice idle and quiet; nothing was rendered until the entry came.
    ASSERT_GE(at.size(), 3u);
    EXPECT_EQ(at[0], 0s);
    const std::uint64_t first = sink.first_block_at(queued);
    EXPECT_EQ(at[1], sink.block_time(first));
    EXPECT_GE(at[1], queued);
    EXPECT_LT(at[1] - queued, block) << "the entry waits at most one block";
    // Then every block on the grid while the entry sounds and its tail dies away, then a nap.
    for (std::size_t i = 2; i < at.size(); ++i) EXPECT_EQ(at[i], sink.block_time(first + i - 1));
    EXPECT_GE(at.back(), queued + 50ms + 5 * block);
    EXPECT_LT(at.back(), queued + 50ms + 7 * block);
    EXPECT_EQ(sink.blocks_rendered(), at.size());
    EXPECT_EQ(sink.blocks_rendered() + sink.blocks_skipped(), sink.first_block_at(10min));
}

// On the real clock: a nap meant to last a minute ends as soon as an entry is queued.
TEST(SilentSink, WakeEndsANapAtOnce) {
    console::RealTimebase time;
    std::atomic<bool> idle{true};
    SilentSink sink(
        time, 48000, 512, [](float* out, std::size_t n) { std::fill(out, out + n, 0.0f); },
        [&] { return idle.load(); }, 1min);
    std::thread runner([&] { sink.run(time.now()); });
    ASSERT_TRUE(eventually([&] { return sink.napping(); }));
    const std::uint64_t before = sink.blocks_rendered();
    idle = false;
    sink.wake();
    EXPECT_TRUE(eventually([&] { return sink.blocks_rendered() > before; }))
        << "the nap ran on after the entry was queued";
    sink.stop();
    runner.join();
}

// Idle but still sounding (the tail of a note), or not told about idleness: every block renders.
TEST(SilentSink, NeverNapsWhileTheOutputSoundsOrWithoutAnIdleSource) {
    for (const bool with_idle : {true, false}) {
        SCOPED_TRACE(with_idle);
        console::SimTimebase time;
        std::uint64_t blocks = 0;
        const auto render = [&](float* out, std::size_t n) {
            ++blocks;
            std::fill(out, out + n, with_idle ? 0.001f : 0.0f);
        };
        SilentSink sink(time, 48000, 512, render,
                        with_idle ? SilentSink::Idle([] { return true; }) : SilentSink::Idle());
        time.schedule(1s + 1us, [&] { sink.stop(); });
        sink.run(0s);
        EXPECT_EQ(blocks, 1 + 48000 / 512);
        EXPECT_EQ(sink.blocks_skipped(), 0u);
    }
}

TEST(SilentSink, FirstBlockAtIsTheFirstBlockNotBeforeTheTime) {
    console::SimTimebase time;
    SilentSink sink(time, 44100, 512, [](float*, std::size_t) {});
    for (const std::uint64_t k : {0ull, 1ull, 2ull, 86ull, 44100ull, 1'000'000'007ull}) {
        SCOPED_TRACE(k);
        const console::Duration t = sink.block_time(k);
        EXPECT_EQ(sink.first_block_at(t), k);
        EXPECT_EQ(sink.first_block_at(t + 1ns), k + 1);
        if (k > 0) {
            EXPECT_EQ(sink.first_block_at(t - 1ns), k);
        }
    }
    EXPECT_EQ(sink.first_block_at(-5s), 0u);
}

TEST(SilentSink, StopBeforeRunReturnsAtOnce) {
    console::SimTimebase time;
    int blocks = 0;
    SilentSink sink(time, 48000, 512, [&](float*, std::size_t) { ++blocks; });
    sink.stop();
    sink.run(0s);
    EXPECT_EQ(blocks, 0);
}

TEST(SilentSink, BlockTimeHasNoCarriedRounding) {
    console::SimTimebase time;
    SilentSink sink(time, 44100, 512, [](float*, std::size_t) {});
    // 44100 blocks of 512 frames are exactly 512 s; one block is 11.609977... ms.
    EXPECT_EQ(sink.block_time(44100), 512s);
    EXPECT_EQ(sink.block_time(1), std::chrono::nanoseconds(11609977));
    EXPECT_EQ(sink.block_time(1'000'000'000), std::chrono::nanoseconds(11609977324263038LL));
}

// ---- The whole output ----

// A voice that plays 440 Hz for its first ticks, then rests; counts the ticks it was asked for.
struct FakeVoice {
    std::atomic<std::uint64_t> ticks{0};
    std::atomic<int> silenced{0};
    std::uint64_t sounding = 200;
    std::uint16_t tick() { return ticks.fetch_add(1) < sounding ? 440 : 0; }
};

// Waits (on the real clock, only to let the audio threads run) until the voice has been asked
// for `n` ticks; a generous limit turns a stuck output into a failure instead of a hang.
bool wait_for_ticks(FakeVoice& voice, std::uint64_t n) {
    const auto give_up = std::chrono::steady_clock::now() + 20s;
    while (voice.ticks.load() < n) {
        if (std::chrono::steady_clock::now() > give_up) return false;
        std::this_thread::sleep_for(5ms);
    }
    return true;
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
    const Wav wav = parse_wav(path);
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
    const Wav wav = parse_wav(path);
    EXPECT_EQ(wav.rate, rate);
    EXPECT_GT(wav.samples.size(), 300u * 82 * rate / 48000 / 2);
}

// A device that stops asking for blocks is dropped for the silent sink, and the voice goes on at
// the same pace: never faster than real time.
TEST_F(AudioOutputTest, AStalledDeviceGivesWayToTheSinkAndThePaceHolds) {
    FakeVoice voice;
    voice.sounding = ~std::uint64_t{0};
    AudioOutput out = make_output(voice, {false, ""});
    if (!out.has_device()) GTEST_SKIP() << "no SDL audio device, not even the dummy one";
    ASSERT_TRUE(wait_for_ticks(voice, 50));
    const std::uint64_t from = voice.ticks.load();
    const auto t0 = std::chrono::steady_clock::now();
    out.stall_device();
    const auto give_up = t0 + 30s;
    while (out.has_device() && std::chrono::steady_clock::now() < give_up)
        std::this_thread::sleep_for(5ms);
    ASSERT_FALSE(out.has_device()) << "the stalled device was kept";

    // The sink takes over from the device's last block: two seconds of ticks from the stall
    // take two seconds, less at most a block and the synthesiser's look-ahead.
    const std::uint64_t two_seconds = 2 * timer_hz / 2048;
    ASSERT_TRUE(wait_for_ticks(voice, from + two_seconds)) << "the sink does not play the voice";
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - t0;
    EXPECT_GT(took.count(), 2.0 - 0.05) << "the voice ran ahead of the clock";
}

TEST(StallWatch, TellsAHungDeviceFromAProgramThatStoodStill) {
    constexpr std::int64_t ms = 1'000'000;
    struct Look {
        std::int64_t at_ms, last_block_ms;
        bool stalled = false;
    };
    struct Case {
        const char* name;
        std::vector<Look> looks;
    };
    const Case cases[] = {
        {"blocks keep coming", {{250, 240}, {500, 490}, {750, 745}, {1000, 990}, {3000, 2990}}},
        {"blocks stop: stalled a second after the last",
         {{250, 240}, {500, 240}, {1000, 240}, {1240, 240}, {1250, 240, true}}},
        {"stopped for five seconds: no stall at once, and none once blocks come again",
         {{250, 240}, {5250, 240}, {5500, 5490}, {5750, 5740}}},
        {"stopped, then no block at all: a second of watching after the stop",
         {{250, 240}, {5250, 240}, {5500, 240}, {6250, 240}, {6260, 240, true}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        console::audio::StallWatch watch(0);
        for (const Look& look : c.looks)
            EXPECT_EQ(watch.stalled(look.at_ms * ms, look.last_block_ms * ms), look.stalled)
                << "at " << look.at_ms << " ms";
    }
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
