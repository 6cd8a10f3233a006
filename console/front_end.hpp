// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// A front end: what shows the game to a player and takes their keys. It shows Screen snapshots
// (the blink clock and the DisplayPacer are there for it), feeds key presses into the Keyboard,
// turns its own ways of stopping into the break request (Keyboard::request_break) or a program end,
// and gives everything back when it ends. The terminal is one; app/ chooses one from FrontEndKinds.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "console/clock.hpp"
#include "console/keyboard.hpp"
#include "console/screen.hpp"

namespace console {

class SignalThread;

class FrontEnd {
  public:
    // Stops the front end's threads and gives back whatever it took.
    virtual ~FrontEnd() = default;

    // Shows the Screen as it is now, at once: the game's last state, before giving back.
    virtual void show_now() = 0;
    // Gives back what the front end took (the terminal's modes, a window) and stops showing and
    // reading keys. Idempotent and callable from any thread, the signal thread included.
    virtual void give_back() = 0;
};

// What a front end is built on.
struct FrontEndParts {
    Screen& screen;
    Keyboard& keyboard;
    // The game's clock: the display pacer learns from its waits when a burst of writes is over.
    Timebase& timebase;
    // Where the front end routes the signals it named in FrontEndKind::signals (job control,
    // resizes); null where there are no signals (the web page).
    SignalThread* signals = nullptr;
    // Ends the program at once when what the front end shows on is gone (a display that went
    // away): the sound stopped, `line` written on a line of its own, status 1. Never returns.
    // Empty where nothing can go away (the web page); the front end then ends the process itself.
    std::function<void(const std::string& line)> lost;
};

// One kind of front end as app/ offers it: the option that chooses it, whether it can show
// anything here, and how it is built.
struct FrontEndKind {
    // The command-line option that chooses it ("--window"); empty for the default.
    std::string option;
    // Its line in --help, without the option ("show the game in a window").
    std::string help;
    // Signals the front end takes besides the ending ones, blocked from the start of the program.
    std::vector<int> signals;
    // Empty when there is something to show the game on; otherwise the one line that says why
    // not, as the player will read it ("dotvore: ..."). Checked before anything is taken.
    std::string (*unavailable)() = nullptr;
    // Takes what it shows on and starts; throws std::runtime_error when it cannot.
    std::unique_ptr<FrontEnd> (*make)(const FrontEndParts& parts) = nullptr;
};

}  // namespace console
