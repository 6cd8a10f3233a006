// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The terminal front end: takes the terminal over through ncursesw, shows the Screen on a display
// thread, reads key bytes on an input thread, and handles job control (Ctrl-Z, fg) and resizes on
// the program's signal thread. The terminal is given back exactly as it was found on every way
// out.

#include <signal.h>
#include <termios.h>

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>

#include "console/display_pacer.hpp"
#include "console/front_end.hpp"
#include "console/keyboard.hpp"
#include "console/screen.hpp"
#include "console/terminal/frame.hpp"
#include "console/terminal/renderer.hpp"

struct screen;

namespace console::terminal {

// Whether standard input and output are both terminals.
bool standard_streams_are_terminals();
// Empty when the game can be shown here: standard input and output are terminals, and TERM
// names a type that can place the cursor. Otherwise the line that says why not. Nothing is taken.
std::string terminal_unavailable();

// What terminfo says about a terminal type.
enum class TerminalType { usable, unknown, no_cursor_addressing };
// Looks `term` up in terminfo (null or empty: unknown).
TerminalType terminal_type_of(const char* term);
// The line that refuses `term` (the value of TERM, null when unset), naming the problem and the
// value; empty for a usable type.
std::string terminal_type_problem(const char* term, TerminalType type);

// The terminal as app/ offers it: the default front end.
FrontEndKind terminal_front_end();

class Terminal : public FrontEnd {
  public:
    // Takes the terminal and starts the threads; routes Ctrl-Z, its resume and resizes through
    // `parts.signals` when there is one. Throws std::runtime_error when the terminal cannot be
    // used.
    explicit Terminal(const FrontEndParts& parts);
    ~Terminal() override;
    Terminal(const Terminal&) = delete;
    Terminal& operator=(const Terminal&) = delete;

    void show_now() override;
    // Stops reading keys and drawing, and gives the terminal back (endwin, cursor shown, the tty
    // attributes found at start restored).
    void give_back() override;

  private:
    void display_loop();
    void input_loop();
    void terminal_gone();
    void draw_locked(bool force);  // caller holds curses_mutex_
    void resize_locked();          // caller holds curses_mutex_
    void suspend();
    // Sets a flag the display thread reads and wakes it.
    void wake_display(std::atomic<bool>& flag);
    void restore_tty_locked();  // caller holds curses_mutex_
    // Puts a placeholder handler on SIGTSTP where it has none (see the constructor).
    void claim_stop_signal();
    // Holds the game at its next check point, or lets it go on; caller holds curses_mutex_.
    void hold_game_locked(bool hold);

    Screen& screen_;
    Keyboard& keyboard_;

    termios saved_tty_{};
    bool have_saved_tty_ = false;
    struct sigaction stop_signal_before_ {};
    bool stop_signal_claimed_ = false;

    // Guards every ncurses call and the state below it.
    std::mutex curses_mutex_;
    ::screen* curses_ = nullptr;
    bool taken_ = false;
    FrameBuilder builder_;
    CursesRenderer renderer_;
    std::uint64_t drawn_generation_ = ~std::uint64_t{0};
    bool drawn_blink_ = true;
    bool drawn_has_blink_ = false;   // whether anything drawn blinks, so the blink needs frames
    bool clear_on_leaving_ = false;  // the terminal has no second screen to leave

    std::atomic<bool> resized_{false};
    std::atomic<bool> redraw_whole_{false};
    DisplayPacer pacer_;
    int stop_pipe_[2] = {-1, -1};

    std::thread display_thread_;
    std::thread input_thread_;
};

}  // namespace console::terminal
