// SPDX-License-Identifier: GPL-2.0-or-later
// The window's drawing without a display: the PC's picture of the real playfield drawn whole
// (every cell rasterised, then scaled into a window-sized buffer, as after a resize), the same
// at a blink turn (only the ten flashing dots), and after one main-loop pass (the actors move).
#include <benchmark/benchmark.h>

#include <vector>

#include "console/console.hpp"
#include "console/pixels/pixels.hpp"
#include "console/window/scaler.hpp"
#include "game/game.hpp"
#include "game/playfield.hpp"
#include "tests/support/start_of_play.hpp"

namespace {

using console::ScreenSnapshot;
namespace pixels = console::pixels;
using console::window::Rect;
using console::window::Scaler;

ScreenSnapshot real_playfield() {
    console::SimConsole sim;
    game::Game g(sim.console);
    testing_support::start_of_play(g);
    return sim.console.screen.snapshot();
}

// Rasterising all 2,000 cells (the 720 x 400 picture).
void BM_PictureWhole(benchmark::State& state) {
    const ScreenSnapshot s = real_playfield();
    pixels::Picture picture(pixels::palette_xrgb());
    for (auto _ : state) {
        picture.invalidate();
        benchmark::DoNotOptimize(picture.update(s, {}).size());
    }
}
BENCHMARK(BM_PictureWhole);

// A whole redraw into a window of the given size: every cell, then every window pixel.
void BM_WholeRedrawInWindow(benchmark::State& state) {
    const int w = static_cast<int>(state.range(0));
    const int h = static_cast<int>(state.range(1));
    const ScreenSnapshot s = real_playfield();
    pixels::Picture picture(pixels::palette_xrgb());
    Scaler scaler(pixels::picture_width, pixels::picture_height);
    scaler.resize(w, h);
    std::vector<std::uint32_t> window(static_cast<std::size_t>(w) * h);
    for (auto _ : state) {
        picture.invalidate();
        picture.update(s, {});
        scaler.draw_border(0, window.data(), w);
        scaler.draw(picture.pixels(), {0, 0, w, h}, window.data(), w);
        benchmark::DoNotOptimize(window.data());
    }
    state.counters["pixels"] = static_cast<double>(w) * h;
}
BENCHMARK(BM_WholeRedrawInWindow)
    ->Args({720, 400})
    ->Args({960, 720})
    ->Args({1440, 1080})
    ->Unit(benchmark::kMicrosecond);

// What a blink turn draws: the cells that changed (the flashing dots), each scaled.
void BM_BlinkTurnInWindow(benchmark::State& state) {
    const int w = 960;
    const int h = 720;
    const ScreenSnapshot s = real_playfield();
    pixels::Picture picture(pixels::palette_xrgb());
    Scaler scaler(pixels::picture_width, pixels::picture_height);
    scaler.resize(w, h);
    std::vector<std::uint32_t> window(static_cast<std::size_t>(w) * h);
    picture.update(s, {});
    bool shown = true;
    std::size_t cells = 0;
    for (auto _ : state) {
        shown = !shown;
        const std::vector<int>& drawn = picture.update(s, {shown, true});
        cells = drawn.size();
        for (int i : drawn) {
            const Rect r = scaler.window_rect_of({(i % 80) * pixels::cell_width,
                                                  (i / 80) * pixels::cell_height,
                                                  pixels::cell_width, pixels::cell_height});
            scaler.draw(picture.pixels(), r, window.data(), w);
        }
        benchmark::DoNotOptimize(window.data());
    }
    state.counters["cells"] = static_cast<double>(cells);
}
BENCHMARK(BM_BlinkTurnInWindow)->Unit(benchmark::kMicrosecond);

}  // namespace
