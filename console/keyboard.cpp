// SPDX-License-Identifier: GPL-2.0-or-later
#include "console/keyboard.hpp"

#include <algorithm>
#include <utility>

#include "console/program_end.hpp"

namespace console {

namespace {

// The line entry sleeps in steps of this length: a key press cuts a step short, and on virtual
// time each step just moves the clock on.
constexpr Duration entry_wait_step = std::chrono::seconds(1);

std::optional<ArrowKey> arrow_of(std::uint8_t code) {
    switch (code) {
        case key_code::up:
            return ArrowKey::Up;
        case key_code::left:
            return ArrowKey::Left;
        case key_code::right:
            return ArrowKey::Right;
        case key_code::down:
            return ArrowKey::Down;
        default:
            return std::nullopt;
    }
}

std::size_t index_of(ArrowKey key) {
    return static_cast<std::size_t>(key);
}

// Characters the line entry stores: everything shown as a picture except control codes and DEL.
bool takes_character(std::uint8_t code) {
    return code >= 32 && code != 127;
}

}  // namespace

Keyboard::Keyboard(Screen& screen, Timebase& timebase) : screen_(screen), timebase_(timebase) {}

// ---- Inbox ----

void Keyboard::press(Keystroke k) {
    if (!k.special && k.code == key_code::ctrl_c) {
        request_break();
        return;
    }
    if (!k.special && k.code == 0) return;  // no ordinary key has code 0
    {
        std::lock_guard lock(mutex_);
        sort_press(k);
    }
    timebase_.wake();
}

void Keyboard::sort_press(Keystroke k) {
    if (k.special) {
        if (const auto arrow = arrow_of(k.code)) {
            Event& e = events_[index_of(*arrow)];
            if (e.on) {
                // At most one event per key waits; a press (or repeat) meanwhile is dropped.
                if (e.pending) return;
                e.pending = true;
                if (e.handler) {
                    event_queue_.push_back(*arrow);
                    event_waiting_.store(true, std::memory_order_release);
                }
                return;
            }
        }
    }
    if (type_ahead_.size() < type_ahead_capacity) type_ahead_.push_back(k);
}

void Keyboard::request_break() {
    break_.store(true, std::memory_order_release);
    std::vector<std::function<void()>> listeners;
    {
        std::lock_guard lock(mutex_);
        listeners = break_listeners_;
    }
    for (auto& listener : listeners) listener();
    timebase_.wake();
}

void Keyboard::add_break_listener(std::function<void()> listener) {
    std::lock_guard lock(mutex_);
    break_listeners_.push_back(std::move(listener));
}

// ---- Events ----

void Keyboard::key_event_on(ArrowKey key) {
    std::lock_guard lock(mutex_);
    events_[index_of(key)].on = true;
}

void Keyboard::bind_key_event(ArrowKey key, std::function<void()> handler) {
    std::lock_guard lock(mutex_);
    Event& e = events_[index_of(key)];
    const bool had_handler = static_cast<bool>(e.handler);
    e.handler = std::move(handler);
    // A press that came while the key had no handler waits as pending; it is queued now.
    if (e.on && e.pending && !had_handler && e.handler &&
        std::find(event_queue_.begin(), event_queue_.end(), key) == event_queue_.end()) {
        event_queue_.push_back(key);
        event_waiting_.store(true, std::memory_order_release);
    }
}

void Keyboard::deliver_slow() {
    // A handler that itself reaches a check point must not see the next event delivered.
    if (delivering_) return;
    std::function<void()> handler;
    {
        std::lock_guard lock(mutex_);
        if (event_queue_.empty()) {
            event_waiting_.store(false, std::memory_order_release);
            return;
        }
        const ArrowKey key = event_queue_.front();
        event_queue_.pop_front();
        Event& e = events_[index_of(key)];
        e.pending = false;
        handler = e.handler;
        event_waiting_.store(!event_queue_.empty(), std::memory_order_release);
    }
    if (!handler) return;
    delivering_ = true;
    struct Reset {
        bool& flag;
        ~Reset() { flag = false; }
    } reset{delivering_};
    handler();
}

void Keyboard::end_on_break() {
    screen_.new_line();
    screen_.write_text(kBreakMessage);
    screen_.new_line();
    end_with_break();
}

void Keyboard::release() {
    std::lock_guard lock(mutex_);
    for (Event& e : events_) e.on = false;
}

// ---- Reading keys ----

std::optional<Keystroke> Keyboard::take_keystroke() {
    std::lock_guard lock(mutex_);
    if (type_ahead_.empty()) return std::nullopt;
    const Keystroke k = type_ahead_.front();
    type_ahead_.pop_front();
    return k;
}

bool Keyboard::anything_waiting() const {
    if (break_.load(std::memory_order_acquire)) return true;
    std::lock_guard lock(mutex_);
    return !type_ahead_.empty();
}

std::string Keyboard::poll_key() {
    if (take_break()) return std::string(1, static_cast<char>(key_code::ctrl_c));
    const auto k = take_keystroke();
    if (!k) return "";
    if (k->special) return std::string{'\0', static_cast<char>(k->code)};
    return std::string(1, static_cast<char>(k->code));
}

// ---- Line entry ----

std::int16_t Keyboard::input_integer() {
    for (;;) {
        screen_.write_text("? ");
        const std::string entry = edit_entry();
        screen_.new_line();
        const Conversion c = convert_entry(entry);
        if (c.status == Conversion::Status::Ok) return c.value;
        if (c.status == Conversion::Status::Overflow) screen_.write_line(kOverflow);
        screen_.write_line("?Redo from start");
    }
}

std::string Keyboard::edit_entry() {
    std::string entry;
    // Where each character of the entry stands on the Screen, kept up to date through scrolls,
    // so Backspace can find it again after the entry wrapped onto a new row.
    std::vector<std::pair<int, int>> where;

    for (;;) {
        if (take_break()) {
            end_on_break();
        }
        const auto k = take_keystroke();
        if (!k) {
            screen_.show_cursor(true);
            while (!anything_waiting()) {
                deliver_key_event();
                timebase_.wait_until(timebase_.now() + entry_wait_step);
            }
            screen_.show_cursor(false);
            continue;
        }
        if (k->special) continue;  // no special key edits the entry

        if (k->code == key_code::enter) return entry;
        if (k->code == key_code::backspace) {
            if (entry.empty()) continue;
            const auto [row, col] = where.back();
            entry.pop_back();
            where.pop_back();
            screen_.move_cursor(row, col);
            // A blank written into column 80 of row 25 would scroll the Screen; that one cell
            // keeps its old picture, the cursor still goes back.
            if (!(row == Screen::rows && col == Screen::cols)) {
                screen_.write_text(" ");
                screen_.move_cursor(row, col);
            }
            continue;
        }
        if (!takes_character(k->code) || entry.size() >= max_entry_length) continue;

        const int row = screen_.cursor_row();
        const int col = screen_.cursor_col();
        entry.push_back(static_cast<char>(k->code));
        where.emplace_back(row, col);
        screen_.write_text(std::string(1, static_cast<char>(k->code)));
        if (col == Screen::cols && row >= Screen::rows - 1) {
            // That character scrolled rows 1 to 24 up by one; row 25 stays where it is.
            for (auto& [r, c] : where) {
                if (r < Screen::rows) --r;
            }
        }
    }
}

}  // namespace console
