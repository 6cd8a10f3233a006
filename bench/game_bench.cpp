// SPDX-License-Identifier: GPL-2.0-or-later
// One chaser step on the full playfield: four chasers reading back and redrawing their cells.

#include <benchmark/benchmark.h>

#include "console/console.hpp"
#include "game/actors.hpp"
#include "game/chasers.hpp"
#include "game/playfield.hpp"

namespace {

void BM_ChaserStep(benchmark::State& state) {
    console::SimConsole sim;
    game::Game g(sim.console);
    game::draw_playfield(sim.console.screen);
    g.lives = 3;
    g.dots_left = 468;
    sim.console.random.seed_random(1234);
    game::init_actors(g);  // the player stays undrawn, so no catch ends the roaming
    for (auto _ : state) benchmark::DoNotOptimize(game::chaser_step(g));
}
BENCHMARK(BM_ChaserStep);

}  // namespace
