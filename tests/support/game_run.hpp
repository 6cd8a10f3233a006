// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// Runs the whole program on a simulated console while a watcher looks at the Screen every few
// milliseconds of virtual time, as a person at the keyboard would, and types what it likes.

#include <chrono>
#include <functional>
#include <optional>
#include <string>

#include "console/console.hpp"
#include "console/program_end.hpp"
#include "game/flow.hpp"
#include "tests/support/screen_text.hpp"

namespace testing_support {

using namespace std::chrono_literals;

// Number of copies of glyph 1 in the lives field (row 25, columns 15 to 17).
int lives_shown(const console::Screen& screen);
// The dot count of the status row, or -1 when row 25 does not start with "dots".
int dots_shown(const console::Screen& screen);

class GameRun {
  public:
    explicit GameRun(console::TimeOfDay start = {10, 0, 0, 0}, console::Duration period = 5ms,
                     console::Duration limit = 2h);

    console::SimConsole sim;
    console::Screen& screen() { return sim.console.screen; }
    console::Duration now() { return sim.timebase.now(); }

    // Called every `period` of virtual time while the program runs.
    std::function<void()> watch;

    // Runs the program to its end. Returns the farewell, or the message of a ProgramEnd.
    std::string run();
    std::optional<console::ProgramEnd::Kind> end_kind;

  private:
    void tick();
    console::Duration period_;
    console::Duration limit_;
};

}  // namespace testing_support
