// SPDX-License-Identifier: GPL-2.0-or-later
// The console services the game calls most: a check point with nothing waiting, writing one
// row of the playfield, reading one cell back.

#include <benchmark/benchmark.h>

#include <string>

#include "console/console.hpp"

namespace {

void BM_CheckPointNothingWaiting(benchmark::State& state) {
    console::SimConsole sim;
    console::Keyboard& keyboard = sim.console.keyboard;
    for (auto _ : state) {
        keyboard.deliver_key_event();
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_CheckPointNothingWaiting);

// A 79-character row at column 1 of row 12, as the playfield is drawn.
void BM_WriteText79(benchmark::State& state) {
    console::SimConsole sim;
    console::Screen& screen = sim.console.screen;
    const std::string row(79, '\xcd');
    for (auto _ : state) {
        screen.move_cursor(12, 1);
        screen.write_text(row);
    }
    state.SetBytesProcessed(state.iterations() * 79);
}
BENCHMARK(BM_WriteText79);

void BM_ReadGlyph(benchmark::State& state) {
    console::SimConsole sim;
    console::Screen& screen = sim.console.screen;
    int col = 1;
    for (auto _ : state) {
        benchmark::DoNotOptimize(screen.read_glyph(12, col));
        col = col == 80 ? 1 : col + 1;
    }
}
BENCHMARK(BM_ReadGlyph);

}  // namespace
