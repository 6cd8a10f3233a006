// SPDX-License-Identifier: GPL-2.0-or-later
// Cost of turning fast ticks into samples (budget: one second of 48 kHz audio in well under 1% of
// a core, i.e. 10 ms), and how long the voice takes to notice a new entry through the output.

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "console/audio/audio_output.hpp"
#include "console/synth.hpp"

namespace {

constexpr int rate = 48000;

// Pitch of tick n: steady, or a tune that changes note every 50 ticks with rests between.
std::uint16_t tune(std::uint64_t n) {
    static constexpr std::uint16_t notes[] = {262, 330, 392, 523, 659, 784, 1047, 2093};
    return n % 50 >= 44 ? 0 : notes[(n / 50) % 8];
}

void render_second(benchmark::State& state, std::uint16_t (*pitch)(std::uint64_t)) {
    std::uint64_t n = 0;
    console::Synth synth([&] { return pitch(n++); }, rate);
    std::vector<float> block(512);
    for (auto _ : state) {
        for (int done = 0; done < rate; done += 512) synth.render(block.data(), block.size());
        benchmark::DoNotOptimize(block.data());
    }
    const auto frames = static_cast<std::int64_t>(state.iterations()) * (rate / 512) * 512;
    state.SetItemsProcessed(frames);
    // Share of one core that real-time playback takes: seconds of CPU per second of audio.
    state.counters["cpu_per_audio_second"] =
        benchmark::Counter(static_cast<double>(frames) / rate,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_SynthOneSecondTune(benchmark::State& state) {
    render_second(state, tune);
}
void BM_SynthOneSecond1kHz(benchmark::State& state) {
    render_second(state, [](std::uint64_t) -> std::uint16_t { return 1000; });
}
// The worst case: the highest pitch, an edge every 9 timer clocks.
void BM_SynthOneSecondHighest(benchmark::State& state) {
    render_second(state, [](std::uint64_t) -> std::uint16_t { return 65535; });
}
void BM_SynthOneSecondSilence(benchmark::State& state) {
    render_second(state, [](std::uint64_t) -> std::uint16_t { return 0; });
}

BENCHMARK(BM_SynthOneSecondTune)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SynthOneSecond1kHz)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SynthOneSecondHighest)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SynthOneSecondSilence)->Unit(benchmark::kMicrosecond);

// A tick source that sounds only while armed and notes when the voice first asked for a tick
// after the arming: from the moment an entry becomes available to the first tick that plays it.
class EntryProbe {
  public:
    static std::int64_t now_ns() {
        return std::chrono::duration_cast<std::chrono::nanoseconds>(
                   std::chrono::steady_clock::now().time_since_epoch())
            .count();
    }
    std::uint16_t tick() {
        if (armed_ns_.load() == 0) return 0;
        std::int64_t zero = 0;
        heard_ns_.compare_exchange_strong(zero, now_ns());
        return 440;
    }
    bool idle() const { return armed_ns_.load() == 0; }
    void arm() {
        heard_ns_.store(0);
        armed_ns_.store(now_ns());
    }
    void disarm() { armed_ns_.store(0); }
    // Waits until the armed entry is heard, looking at the voice as a producer does; returns
    // how long that took, in ms.
    double wait_heard(console::audio::AudioOutput& out) const {
        for (;;) {
            out.look();
            if (heard_ns_.load() != 0) break;
            std::this_thread::sleep_for(std::chrono::microseconds(100));
        }
        return static_cast<double>(heard_ns_.load() - armed_ns_.load()) / 1e6;
    }

  private:
    std::atomic<std::int64_t> armed_ns_{0};
    std::atomic<std::int64_t> heard_ns_{0};
};

// Through the real output (the device if one opens, else the silent sink): the wait a cue sees
// before it starts to sound, apart from the device's own buffering.
void BM_OutputEntryLatency(benchmark::State& state) {
    EntryProbe probe;
    console::RealTimebase clock;
    console::audio::AudioOutput out(
        clock, console::audio::default_drivers(), [&] { return probe.tick(); }, [] {}, {});
    double total_ms = 0;
    for (auto _ : state) {
        probe.arm();
        const double ms = probe.wait_heard(out);
        total_ms += ms;
        state.SetIterationTime(ms / 1e3);
        probe.disarm();
        // Wait a fraction of a block so the next arming lands at another point of the cycle.
        std::this_thread::sleep_for(std::chrono::microseconds(3700));
    }
    state.counters["mean_ms"] = total_ms / static_cast<double>(state.iterations());
    state.counters["device"] = out.has_device() ? 1 : 0;
    state.counters["block_ms"] = 512.0 * 1000 / out.rate();
}

BENCHMARK(BM_OutputEntryLatency)->UseManualTime()->Iterations(200)->Unit(benchmark::kMillisecond);

}  // namespace
