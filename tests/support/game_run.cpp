// SPDX-License-Identifier: GPL-2.0-or-later
#include "tests/support/game_run.hpp"

#include <stdexcept>

namespace testing_support {

// Reads status figures off the Screen and drives a whole program run in virtual time. The
// constructor schedules the first tick, and each tick checks the limit, calls watch if one is set
// and schedules its successor. run() turns a ProgramEnd into its message and end_kind.
int lives_shown(const console::Screen& screen) {
    int n = 0;
    for (int c = 15; c <= 17; ++c) n += screen.cell(25, c).glyph == console::glyph::player;
    return n;
}

int dots_shown(const console::Screen& screen) {
    if (!shows(screen, 25, 1, "dots")) return -1;
    const std::string digits = row_text(screen, 25, 5, 5);
    try {
        return std::stoi(digits);
    } catch (const std::exception&) {
        return -1;
    }
}

GameRun::GameRun(console::TimeOfDay start, console::Duration period, console::Duration limit)
    : sim(start), period_(period), limit_(limit) {
    sim.timebase.schedule(period_, [this] { tick(); });
}

void GameRun::tick() {
    // A tick at exactly the limit still calls watch; a tick that throws schedules no successor.
    if (sim.timebase.now() > limit_) throw std::runtime_error("virtual time limit reached");
    if (watch) watch();
    sim.timebase.schedule(sim.timebase.now() + period_, [this] { tick(); });
}

std::string GameRun::run() {
    try {
        return game::run_program(sim.console);
    } catch (const console::ProgramEnd& e) {
        end_kind = e.kind();
        return e.message();
    }
}

}  // namespace testing_support
