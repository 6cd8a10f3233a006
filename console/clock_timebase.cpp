// SPDX-License-Identifier: GPL-2.0-or-later
#include <ctime>
#include <stdexcept>

#include "console/clock.hpp"

namespace console {

namespace {

// Two time sources share the rule that a wake stays noted until a wait consumes it. The real one
// sleeps on a condition variable against the steady clock. The simulated one keeps a counter that
// moves only in move_to, which reports the move to the listeners; wait_until and advance then run
// the scheduled actions that have come due. Its time of day is derived from that counter plus an
// origin, so the two cannot drift apart.
constexpr std::int64_t hundredths_per_day = 24LL * 60 * 60 * 100;

TimeOfDay from_hundredths(std::int64_t h) {
    h %= hundredths_per_day;
    // The remainder keeps the sign of `h`, so -1 becomes 8,639,999 here and reads 23:59:59.99.
    if (h < 0) h += hundredths_per_day;
    TimeOfDay t;
    t.hundredths = static_cast<int>(h % 100);
    h /= 100;
    t.seconds = static_cast<int>(h % 60);
    h /= 60;
    t.minutes = static_cast<int>(h % 60);
    t.hours = static_cast<int>(h / 60);
    return t;
}

std::int64_t to_hundredths(const TimeOfDay& t) {
    return ((t.hours * 60LL + t.minutes) * 60 + t.seconds) * 100 + t.hundredths;
}

// A wait this far off with nothing scheduled can only be a test that forgot its input. The
// longest wait the game can ask for is a foreground entry behind a full tone queue of the longest
// entries: 257 of 65,535 fast ticks, just over eight hours.
constexpr Duration endless_wait = std::chrono::hours(24);

}  // namespace

// ---- Real time ----

Duration RealTimebase::now() {
    return std::chrono::duration_cast<Duration>(
        std::chrono::steady_clock::now().time_since_epoch());
}

TimeOfDay RealTimebase::time_of_day() {
    return local_time_of_day();
}

TimeOfDay local_time_of_day() {
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    std::tm local{};
    localtime_r(&ts.tv_sec, &local);
    return TimeOfDay{local.tm_hour, local.tm_min, local.tm_sec,
                     static_cast<int>(ts.tv_nsec / 10'000'000)};
}

void RealTimebase::wait_until(Duration deadline) {
    // Called before the lock is taken, so a hook that calls wake() does not block on mutex_.
    about_to_sleep(deadline);
    std::unique_lock lock(mutex_);
    if (deadline == Duration::max()) {
        // The predicate catches a wake() made before this wait began and ignores spurious
        // wake-ups.
        cv_.wait(lock, [this] { return woken_; });
        woken_ = false;
        return;
    }
    const auto until = std::chrono::steady_clock::time_point(
        std::chrono::duration_cast<std::chrono::steady_clock::duration>(deadline));
    cv_.wait_until(lock, until, [this] { return woken_; });
    woken_ = false;
}

void RealTimebase::wake() {
    {
        std::lock_guard lock(mutex_);
        woken_ = true;
    }
    // Notified after unlocking, so the waiter does not wake only to block on the mutex.
    cv_.notify_all();
}

// ---- Simulated time ----

SimTimebase::SimTimebase(TimeOfDay start) : day_origin_hundredths_(to_hundredths(start)) {}

TimeOfDay SimTimebase::time_of_day() {
    const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(now_).count() / 10;
    return from_hundredths(day_origin_hundredths_ + elapsed);
}

void SimTimebase::set_time_of_day(TimeOfDay t) {
    const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(now_).count() / 10;
    // Solves time_of_day() for its origin: 5 s in, setting 12:00:00 stores 4,320,000 - 500 =
    // 4,319,500.
    day_origin_hundredths_ = to_hundredths(t) - elapsed;
}

void SimTimebase::move_to(Duration t) {
    if (t <= now_) return;
    const Duration from = now_;
    // Set before the listeners run, so now() called inside one already gives the new time.
    now_ = t;
    for (auto& listener : listeners_) listener(from, t);
}

void SimTimebase::wait_until(Duration deadline) {
    ++waits_;
    about_to_sleep(deadline);
    if (woken_) {
        woken_ = false;
        return;
    }
    if (deadline <= now_) return;
    // The comparison is strict: an action due exactly at the deadline still runs within this wait.
    if (scheduled_.empty() || scheduled_.begin()->first > deadline) {
        if (deadline - now_ > endless_wait)
            throw std::logic_error("simulated wait with nothing scheduled would never end");
        move_to(deadline);
        return;
    }
    // Run the first due action (and any others due at the same moment); the wait then ends.
    const Duration at = scheduled_.begin()->first;
    move_to(at);
    while (!scheduled_.empty() && scheduled_.begin()->first <= at) {
        auto action = std::move(scheduled_.begin()->second);
        // Removed before it runs, so an action may schedule others; one due by `at` runs in this
        // same loop.
        scheduled_.erase(scheduled_.begin());
        action();
    }
    // A wake made by the actions just run belongs to this wait, and left set would cut the next
    // one short.
    woken_ = false;
}

void SimTimebase::advance(Duration d) {
    const Duration target = now_ + d;
    // The queue is looked at afresh each round, so an action scheduled by another runs too if it
    // is due by `target`.
    while (!scheduled_.empty() && scheduled_.begin()->first <= target) {
        const Duration at = scheduled_.begin()->first;
        move_to(at);
        auto action = std::move(scheduled_.begin()->second);
        scheduled_.erase(scheduled_.begin());
        action();
    }
    move_to(target);
}

void SimTimebase::schedule(Duration at, std::function<void()> action) {
    // Actions for the same moment run in the order they were scheduled, as a multimap keeps equal
    // keys in insertion order.
    scheduled_.emplace(at, std::move(action));
}

void SimTimebase::add_listener(std::function<void(Duration, Duration)> listener) {
    listeners_.push_back(std::move(listener));
}

}  // namespace console
