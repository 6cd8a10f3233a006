// One frame after a typical main-loop pass: the player and four chasers move one cell each and
// the dot count is rewritten. Measures building the frame and the bytes ncurses sends for it.
#include <benchmark/benchmark.h>
#include <ncursesw/curses.h>

#include <clocale>
#include <cstdio>

#include "console/terminal/frame.hpp"
#include "console/terminal/renderer.hpp"

namespace {

using console::ScreenCell;
using console::ScreenSnapshot;

ScreenSnapshot playfield() {
    ScreenSnapshot s;
    for (int row = 1; row <= 25; ++row) {
        for (int col = 1; col <= 80; ++col) {
            const bool wall = row == 2 || row == 24 || col == 1 || col == 80 || (row % 4 == 0);
            const std::uint8_t glyph = wall ? 205 : (col % 2 == 0 ? 249 : 32);
            s.cells[(row - 1) * 80 + col - 1] = ScreenCell{glyph, 7};
        }
    }
    return s;
}

void set(ScreenSnapshot& s, int row, int col, std::uint8_t glyph, std::uint8_t attribute = 7) {
    s.cells[(row - 1) * 80 + col - 1] = ScreenCell{glyph, attribute};
    ++s.generation;
}

// Two alternating positions of the five actors and the dot count.
void pass(ScreenSnapshot& s, int n) {
    const int shift = n % 2 == 0 ? 0 : 2;
    set(s, 10, 21 + shift, 1);
    set(s, 10, 23 - shift, 32);
    for (int i = 0; i < 4; ++i) {
        set(s, 13 + i, 41 + shift, static_cast<std::uint8_t>(3 + i));
        set(s, 13 + i, 43 - shift, 249);
    }
    set(s, 25, 7, static_cast<std::uint8_t>('0' + n % 10));
}

void BM_FrameAfterPass(benchmark::State& state) {
    console::terminal::FrameBuilder builder;
    ScreenSnapshot s = playfield();
    builder.build(s, true, 25, 80);
    int n = 0;
    std::size_t cells = 0;
    for (auto _ : state) {
        pass(s, ++n);
        auto frame = builder.build(s, true, 25, 80);
        cells = frame.changes.size();
        benchmark::DoNotOptimize(frame);
    }
    state.counters["cells"] = static_cast<double>(cells);
}
BENCHMARK(BM_FrameAfterPass);

// The same frames painted through ncurses into a file: bytes per frame.
void BM_FramePaintedBytes(benchmark::State& state) {
    std::setlocale(LC_ALL, "C.UTF-8");
    std::FILE* out = std::tmpfile();
    std::FILE* in = std::fopen("/dev/null", "r");
    SCREEN* scr = newterm("xterm-256color", out, in);
    if (scr == nullptr) {
        state.SkipWithError("no xterm-256color terminfo");
        return;
    }
    set_term(scr);
    resizeterm(25, 80);
    console::terminal::CursesRenderer renderer;
    renderer.init_colours();
    console::terminal::FrameBuilder builder;
    ScreenSnapshot s = playfield();
    renderer.paint(builder.build(s, true, 25, 80));
    std::fflush(out);
    long before = std::ftell(out);
    int n = 0;
    long bytes = 0;
    for (auto _ : state) {
        pass(s, ++n);
        renderer.paint(builder.build(s, true, 25, 80));
        std::fflush(out);
        const long now = std::ftell(out);
        bytes = now - before;
        before = now;
    }
    state.counters["bytes_per_frame"] = static_cast<double>(bytes);
    endwin();
    delscreen(scr);
    std::fclose(in);
    std::fclose(out);
}
BENCHMARK(BM_FramePaintedBytes);

}  // namespace
