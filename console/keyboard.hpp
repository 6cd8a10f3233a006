// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The keyboard: every key press is sorted the moment it arrives (break request, arrow-key event,
// type-ahead buffer); events are delivered one per check point; keys are polled; one line of
// numeric entry is edited and converted.

#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "console/clock.hpp"
#include "console/pc_keys.hpp"
#include "console/screen.hpp"

namespace console {

enum class ArrowKey { up = 0, left = 1, right = 2, down = 3 };

// Result of converting a line entry to a 16-bit integer.
struct Conversion {
    enum class Status { ok, redo, overflow };
    Status status = Status::ok;
    std::int16_t value = 0;
    bool operator==(const Conversion&) const = default;
};
Conversion convert_entry(std::string_view entry);

class Keyboard {
  public:
    static constexpr std::size_t type_ahead_capacity = 15;
    static constexpr std::size_t max_entry_length = 255;

    Keyboard(Screen& screen, Timebase& timebase);

    // --- Inbox: called from any thread as keys arrive. ---
    // Sorted by its scan code: 72, 75, 77, 80 are the arrows' events while those are on (the
    // keypad's 8, 4, 6, 2 too, whatever character they type); character 3 is the break request;
    // everything else goes to the type-ahead buffer.
    void press(Keystroke k);
    // Ctrl-Break (Ctrl-C in the terminal, or SIGINT).
    void request_break();

    // --- Game side. ---
    void key_event_on(ArrowKey key);
    void bind_key_event(ArrowKey key, std::function<void()> handler);
    // A check point: runs at most one waiting handler, or holds while the game is held; one
    // atomic load when nothing waits.
    void deliver_key_event() {
        if (!event_waiting_.load(std::memory_order_acquire)) return;
        deliver_slow();
    }
    // From a front end that cannot show the Screen (a terminal too small): the game stops at its
    // next check point, as if the program were suspended, until released. A break request lets
    // it go on to where the request is taken, and a program that is ending on one (from there
    // on) is never held again.
    void hold(bool held);
    // "" when nothing waits; a one-character text for an ordinary key (code 3 for a break
    // request); "\0" followed by the key code for a special key.
    std::string poll_key();
    // Writes "? ", edits one entry, converts it; asks again until it converts.
    std::int16_t input_integer();

    // Whether a check point has work: an arrow-key event waits for delivery, or the game is held.
    bool event_waiting() const { return event_waiting_.load(std::memory_order_acquire); }
    bool break_requested() const { return break_.load(std::memory_order_acquire); }
    // Takes the break request: true (and cleared) when one was pending.
    bool take_break() { return break_.exchange(false, std::memory_order_acq_rel); }
    // Runs on every break request, on the thread that made it (the sound stops at once there).
    void add_break_listener(std::function<void()> listener);
    // Whether a key (of any kind) or a break request waits: the line editor's and the
    // question's waits end on it.
    bool anything_waiting() const;

    // Ends the program on a break request as the line entry does: a line break, "*Break*", a
    // line break, then ProgramEnd. The tone queue ends the same way.
    [[noreturn]] void end_on_break();

    // At program end: all four events off.
    void release();

  private:
    void deliver_slow();
    void sort_press(Keystroke k);  // caller holds mutex_
    std::optional<Keystroke> take_keystroke();
    std::string edit_entry();

    struct Event {
        bool on = false;
        bool pending = false;
        std::function<void()> handler;
    };

    Screen& screen_;
    Timebase& timebase_;
    mutable std::mutex mutex_;
    std::array<Event, 4> events_{};
    std::deque<ArrowKey> event_queue_;
    std::deque<Keystroke> type_ahead_;
    std::atomic<bool> event_waiting_{false};
    bool held_ = false;    // guarded by mutex_
    bool ending_ = false;  // guarded by mutex_: end_on_break has begun, no hold stops it
    std::condition_variable released_;
    std::atomic<bool> break_{false};
    std::vector<std::function<void()>> break_listeners_;
    bool delivering_ = false;  // game thread only: a handler is running
};

}  // namespace console
