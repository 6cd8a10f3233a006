// SPDX-License-Identifier: GPL-2.0-or-later
#include "console/console.hpp"

#include <algorithm>
#include <exception>

#include "console/fast_tick.hpp"
#include "console/program_end.hpp"

namespace console {

// Builds the services on one timebase and supplies the waits that double as check points. Both
// waits deliver a key event, test the deadline, then sleep until it or a wake. On simulated time,
// a listener ticks the voice as time moves and typed keys arrive as scheduled actions. run_to_end
// turns the way a program ends, by return or by exception, into one outcome.
Console::Console(Timebase& tb)
    : timebase(tb), keyboard(screen, tb), sound(keyboard, tb), clock(tb) {
    // The callback holds `this`, so a Console must stay where it was built.
    screen.set_check_point([this] { keyboard.deliver_key_event(); });
}

void Console::idle_counts(int count, Duration minimum) {
    const Duration start = timebase.now();
    // A negative count is taken as zero; 500 counts last 5 ms unless `minimum` is longer.
    const Duration deadline = start + std::max(count_length * std::max(count, 0), minimum);
    int used = 0;
    for (;;) {
        // Each wake-up uses up one count, so at most `count` events are delivered here and later
        // ones stay queued.
        if (used < count) {
            keyboard.deliver_key_event();
            ++used;
        }
        if (timebase.now() >= deadline) return;
        // Another event already waits: it gets the next count; otherwise sleep until a key
        // arrives or the counts are over.
        const Duration next = start + count_length * used;
        timebase.wait_until(used < count && keyboard.event_waiting() ? std::min(next, deadline)
                                                                     : deadline);
    }
}

void Console::pause_until(Duration deadline) {
    for (;;) {
        keyboard.deliver_key_event();
        // Tested after the delivery, so even a deadline already past gives one check point.
        if (timebase.now() >= deadline) return;
        timebase.wait_until(deadline);
    }
}

void advance_voice(Voice& voice, Duration from, Duration to) {
    // A difference of running totals: many short moves add up to the same ticks as one long move.
    for (std::uint64_t n = fast_ticks_at(to) - fast_ticks_at(from); n > 0; --n) {
        voice.tick();
        if (voice.idle()) return;
    }
}

SimConsole::SimConsole(TimeOfDay start) : timebase(start) {
    timebase.add_listener(
        [this](Duration from, Duration to) { advance_voice(console.sound.voice(), from, to); });
}

void SimConsole::type(std::string_view text) {
    // The cast keeps codes above 127 from turning negative where char is signed.
    for (char c : text) console.keyboard.press(Keystroke::character(static_cast<std::uint8_t>(c)));
}

void SimConsole::type_later(std::string_view text, Duration gap) {
    Duration at = timebase.now();
    for (char c : text) {
        // Added before scheduling: with a 20 ms gap, two keys arrive 20 and 40 ms from now.
        at += gap;
        timebase.schedule(at, [this, c] {
            console.keyboard.press(Keystroke::character(static_cast<std::uint8_t>(c)));
        });
    }
}

void SimConsole::press_later(Keystroke k, Duration delay) {
    timebase.schedule(timebase.now() + delay, [this, k] { console.keyboard.press(k); });
}

ProgramOutcome run_to_end(Console& con, const std::function<std::string()>& program) {
    ProgramOutcome outcome;
    try {
        outcome.line = program();
    } catch (const ProgramEnd& e) {
        if (e.kind() == ProgramEnd::Kind::error) {
            // A failure while showing the message is dropped, so the outcome below still carries
            // the program's own ending.
            try {
                con.screen.new_line();
                con.screen.write_line(e.message());
            } catch (const std::exception&) {
            }
        }
        outcome.line = e.message();
        outcome.status = e.exit_status();
    } catch (const std::exception& e) {
        outcome.line = e.what();
        outcome.status = 1;
        outcome.failed = true;
    }
    try {
        con.screen.new_line();
    } catch (const std::exception&) {
    }
    con.keyboard.release();
    return outcome;
}

}  // namespace console
