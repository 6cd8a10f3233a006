// SPDX-License-Identifier: GPL-2.0-or-later
// One frame after a typical main-loop pass: the player and four chasers move one cell each and
// the dot count is rewritten. Measures building the frame and the bytes ncurses sends for it;
// and the whole redraw of the real playfield that follows a resize or a resume.
#include <benchmark/benchmark.h>
#include <ncursesw/curses.h>

#include <clocale>
#include <cstdio>

#include "console/console.hpp"
#include "console/terminal/frame.hpp"
#include "console/terminal/renderer.hpp"
#include "game/game.hpp"
#include "game/playfield.hpp"
#include "tests/support/start_of_play.hpp"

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

// An 80 x 25 xterm that ncurses paints into a file, to count the bytes it sends.
class FileTerminal {
  public:
    FileTerminal() {
        std::setlocale(LC_ALL, "C.UTF-8");
        out_ = std::tmpfile();
        in_ = std::fopen("/dev/null", "r");
        scr_ = newterm("xterm-256color", out_, in_);
        if (scr_ == nullptr) return;
        set_term(scr_);
        resizeterm(25, 80);
        renderer.init_colours();
        renderer.set_output(fileno(out_));
    }
    ~FileTerminal() {
        if (scr_ != nullptr) {
            endwin();
            delscreen(scr_);
        }
        std::fclose(in_);
        std::fclose(out_);
    }
    FileTerminal(const FileTerminal&) = delete;
    FileTerminal& operator=(const FileTerminal&) = delete;

    bool ok() const { return scr_ != nullptr; }
    // Paints a frame and returns the bytes it took.
    long paint(const console::terminal::Frame& frame) {
        renderer.paint(frame);
        std::fflush(out_);
        const long now = std::ftell(out_);
        const long bytes = now - sent_;
        sent_ = now;
        return bytes;
    }

    console::terminal::CursesRenderer renderer;

  private:
    std::FILE* out_ = nullptr;
    std::FILE* in_ = nullptr;
    SCREEN* scr_ = nullptr;
    long sent_ = 0;
};

// The same frames painted through ncurses: bytes per frame.
void BM_FramePaintedBytes(benchmark::State& state) {
    FileTerminal term;
    if (!term.ok()) {
        state.SkipWithError("no xterm-256color terminfo");
        return;
    }
    console::terminal::FrameBuilder builder;
    ScreenSnapshot s = playfield();
    term.paint(builder.build(s, true, 25, 80));
    int n = 0;
    long bytes = 0;
    for (auto _ : state) {
        pass(s, ++n);
        bytes = term.paint(builder.build(s, true, 25, 80));
    }
    state.counters["bytes_per_frame"] = static_cast<double>(bytes);
}
BENCHMARK(BM_FramePaintedBytes);

// The real playfield and status row drawn whole, as after a resize: time and bytes.
void BM_WholeRedraw(benchmark::State& state) {
    FileTerminal term;
    if (!term.ok()) {
        state.SkipWithError("no xterm-256color terminfo");
        return;
    }
    console::SimConsole sim;
    game::Game g(sim.console);
    testing_support::start_of_play(g);
    const ScreenSnapshot s = sim.console.screen.snapshot();
    console::terminal::FrameBuilder builder;
    term.paint(builder.build(s, true, 25, 80));
    long bytes = 0;
    for (auto _ : state) {
        builder.invalidate();
        term.renderer.forget_cursor();
        bytes = term.paint(builder.build(s, true, 25, 80));
    }
    state.counters["bytes_per_redraw"] = static_cast<double>(bytes);
}
BENCHMARK(BM_WholeRedraw);

}  // namespace
