// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The real terminal: takes it over through ncursesw, shows the Screen on a display thread, reads
// key bytes on an input thread, and handles the job-control and ending signals on one signal
// thread. The terminal is given back exactly as it was found on every way out.

#include <termios.h>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>

#include "console/keyboard.hpp"
#include "console/screen.hpp"
#include "console/terminal/frame.hpp"
#include "console/terminal/renderer.hpp"

struct screen;

namespace console::terminal {

// Blocks the signals the signal thread takes in the calling thread; every thread started after
// it (ours and the audio library's) inherits the mask. Call first thing, before any thread.
void block_signals();

// Whether standard input and output are both terminals.
bool standard_streams_are_terminals();

class Terminal {
  public:
    // Runs on the signal thread for SIGTERM, SIGHUP and SIGQUIT, with the signal's number, once the
    // terminal has been given back. It is expected to end the process; if it returns, the
    // process exits with 128 + the signal's number.
    using FatalHandler = std::function<void(int signal)>;

    // Takes the terminal and starts the threads; throws std::runtime_error when the terminal
    // cannot be used.
    Terminal(Screen& screen, Keyboard& keyboard, FatalHandler on_fatal);
    ~Terminal();
    Terminal(const Terminal&) = delete;
    Terminal& operator=(const Terminal&) = delete;

    // Shows the Screen as it is now, at once.
    void show_now();
    // Stops reading keys and drawing, and gives the terminal back (endwin, cursor shown, the tty
    // attributes found at start restored). Idempotent, callable from any thread.
    void give_back();

  private:
    void display_loop();
    void input_loop();
    void signal_loop();
    void draw_locked(bool force);  // caller holds curses_mutex_
    void resize_locked();          // caller holds curses_mutex_
    void suspend();
    // Sets a flag the display thread waits on and wakes it.
    void wake_display(std::atomic<bool>& flag);
    void restore_tty_locked();  // caller holds curses_mutex_

    Screen& screen_;
    Keyboard& keyboard_;
    FatalHandler on_fatal_;

    termios saved_tty_{};
    bool have_saved_tty_ = false;

    // Guards every ncurses call and the state below it.
    std::mutex curses_mutex_;
    ::screen* curses_ = nullptr;
    bool taken_ = false;
    FrameBuilder builder_;
    CursesRenderer renderer_;
    std::uint64_t drawn_generation_ = ~std::uint64_t{0};
    bool drawn_blink_ = true;
    bool drawn_has_blink_ = false;  // whether anything drawn blinks, so the blink needs frames

    std::atomic<bool> stopping_{false};
    std::atomic<bool> resized_{false};
    std::atomic<bool> redraw_whole_{false};
    std::mutex wake_mutex_;
    std::condition_variable wake_display_;
    int stop_pipe_[2] = {-1, -1};

    std::thread display_thread_;
    std::thread input_thread_;
    std::thread signal_thread_;
};

}  // namespace console::terminal
