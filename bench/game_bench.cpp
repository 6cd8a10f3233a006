// SPDX-License-Identifier: GPL-2.0-or-later
// One chaser step on the full playfield: four chasers reading back and redrawing their cells.

#include <benchmark/benchmark.h>

#include "console/console.hpp"
#include "game/actors.hpp"
#include "game/chasers.hpp"
#include "game/playfield.hpp"
#include "tests/support/start_of_play.hpp"

namespace {

void BM_ChaserStep(benchmark::State& state) {
    console::SimConsole sim;
    game::Game g(sim.console);
    testing_support::start_of_play(g, 1234);  // the player stays undrawn: no catch ends the roam
    for (auto _ : state) benchmark::DoNotOptimize(game::chaser_step(g));
}
BENCHMARK(BM_ChaserStep);

}  // namespace
