// SPDX-License-Identifier: GPL-2.0-or-later
// What the sound service costs the game: reading a cue into the queue, and the voice's tick.

#include <benchmark/benchmark.h>

#include "console/console.hpp"
#include "game/cues.hpp"
#include "game/game.hpp"

namespace {

// The eaten cue: the most entries of any cue (72), read through three stored-text references.
void BM_EatenCue(benchmark::State& state) {
    console::SimConsole sim;
    game::Game g(sim.console);
    for (auto _ : state) {
        game::start_eaten_cue(g);
        sim.console.sound.stop_sound();  // empty the queue between iterations
    }
    state.SetItemsProcessed(state.iterations() * 72);
}
BENCHMARK(BM_EatenCue);

// The death cue: the longest in time (1764 fast ticks), then drained by the voice tick by tick.
void BM_DeathCueQueuedAndPlayed(benchmark::State& state) {
    console::SimConsole sim;
    game::Game g(sim.console);
    console::Voice& voice = sim.console.sound.voice();
    std::uint64_t ticks = 0;
    for (auto _ : state) {
        game::start_death_cue(g);
        while (!voice.idle()) {
            benchmark::DoNotOptimize(voice.tick());
            ++ticks;
        }
    }
    state.counters["fast_ticks"] =
        benchmark::Counter(static_cast<double>(ticks), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_DeathCueQueuedAndPlayed);

}  // namespace
