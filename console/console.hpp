// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The console: the four services the game calls, built on one Timebase and passed to the game by
// reference. A test builds one on simulated time and scripted keys.

#include <functional>
#include <string>

#include "console/clock.hpp"
#include "console/keyboard.hpp"
#include "console/screen.hpp"
#include "console/sound.hpp"

namespace console {

// One count of a busy loop lasts this long, waited rather than spun.
inline constexpr Duration count_length = std::chrono::microseconds(10);

class Console {
  public:
    explicit Console(Timebase& timebase);
    Console(const Console&) = delete;
    Console& operator=(const Console&) = delete;

    Timebase& timebase;
    Screen screen;
    Keyboard keyboard;
    Sound sound;
    Clock clock;
    Random random;

    // `count` counts of count_length each, every count a check point; lasts at least `minimum`.
    // Sleeps, waking for each key event as it arrives.
    void idle_counts(int count, Duration minimum = Duration::zero());
    // Waits until `deadline` on the monotonic clock; every wake-up is a check point.
    void pause_until(Duration deadline);
    void pause_for(Duration d) { pause_until(timebase.now() + d); }
};

// Advances the voice by the fast ticks that fall between two moments of virtual time: the
// simulated timebase calls this, so sound plays and paces the game exactly as in real time.
void advance_voice(Voice& voice, Duration from, Duration to);

// A whole console on simulated time, for tests and soak runs.
class SimConsole {
  public:
    explicit SimConsole(TimeOfDay start = {10, 0, 0, 0});
    SimTimebase timebase;
    Console console{timebase};

    // Types keys now (they are sorted at once, like real presses).
    void type(std::string_view text);
    // Types keys one by one, `gap` of virtual time apart, starting `gap` from now: for entries
    // longer than the type-ahead buffer holds.
    void type_later(std::string_view text, Duration gap = std::chrono::milliseconds(20));
    void press_later(Keystroke k, Duration delay);
    void press(Keystroke k) { console.keyboard.press(k); }
};

// How a program on this console ended, for its front end to show and its caller to exit with.
struct ProgramOutcome {
    std::string line;     // the last line, in the Screen's code page (or an unexpected failure's)
    int status = 0;       // 0 for the normal end and a break request, 1 for an error
    bool failed = false;  // `line` describes an unexpected exception, not the program's own text
};

// Runs `program` to its end as every front end does: a program-ending message of the services
// ends it, an error message is shown on a line of its own (a break request has shown "*Break*"
// already), the Screen takes one more line break, and the keyboard returns to its ordinary state.
ProgramOutcome run_to_end(Console& con, const std::function<std::string()>& program);

}  // namespace console
