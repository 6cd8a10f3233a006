// SPDX-License-Identifier: GPL-2.0-or-later
#include "console/keyboard.hpp"

#include <algorithm>
#include <utility>

#include "console/program_end.hpp"

namespace console {

namespace {

std::optional<ArrowKey> arrow_of(std::uint8_t code) {
    switch (code) {
        case key_code::up:
            return ArrowKey::up;
        case key_code::left:
            return ArrowKey::left;
        case key_code::right:
            return ArrowKey::right;
        case key_code::down:
            return ArrowKey::down;
        default:
            return std::nullopt;
    }
}

std::size_t index_of(ArrowKey key) {
    return static_cast<std::size_t>(key);
}

}  // namespace

Keyboard::Keyboard(Screen& screen, Timebase& timebase) : screen_(screen), timebase_(timebase) {}

// ---- Inbox ----

void Keyboard::press(Keystroke k) {
    if (k.char_code == key_code::ctrl_c) {
        request_break();
        return;
    }
    if (k.char_code == 0 && k.scan_code == 0) return;  // no key at all
    {
        std::lock_guard lock(mutex_);
        sort_press(k);
    }
    timebase_.wake();
}

void Keyboard::sort_press(Keystroke k) {
    // By the scan code alone: the keypad's arrows steer whatever character they type.
    if (const auto arrow = arrow_of(k.scan_code)) {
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
    if (type_ahead_.size() < type_ahead_capacity) type_ahead_.push_back(k);
}

void Keyboard::request_break() {
    break_.store(true, std::memory_order_release);
    std::vector<std::function<void()>> listeners;
    {
        std::lock_guard lock(mutex_);
        listeners = break_listeners_;
    }
    released_.notify_all();  // a held game goes on to where the request is taken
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

void Keyboard::hold(bool held) {
    {
        std::lock_guard lock(mutex_);
        held_ = held;
        event_waiting_.store(held_ || !event_queue_.empty(), std::memory_order_release);
    }
    released_.notify_all();
    timebase_.wake();
}

void Keyboard::deliver_slow() {
    {
        std::unique_lock lock(mutex_);
        released_.wait(
            lock, [this] { return !held_ || ending_ || break_.load(std::memory_order_acquire); });
    }
    // A handler that itself reaches a check point must not see the next event delivered.
    if (delivering_) return;
    std::function<void()> handler;
    {
        std::lock_guard lock(mutex_);
        if (event_queue_.empty()) {
            event_waiting_.store(held_, std::memory_order_release);
            return;
        }
        const ArrowKey key = event_queue_.front();
        event_queue_.pop_front();
        Event& e = events_[index_of(key)];
        e.pending = false;
        handler = e.handler;
        event_waiting_.store(held_ || !event_queue_.empty(), std::memory_order_release);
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
    // The request that led here is taken already: the writes below pass their check points
    // even while the game is held.
    {
        std::lock_guard lock(mutex_);
        ending_ = true;
    }
    released_.notify_all();
    screen_.new_line();
    screen_.write_text(break_message);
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
    if (k->special()) return std::string{'\0', static_cast<char>(k->scan_code)};
    return std::string(1, static_cast<char>(k->char_code));
}

}  // namespace console
