// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// Time and chance: the Timebase (monotonic clock, time of day, waits), the clock reading that
// paces the chasers, rounding, and the random stream.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace console {

using Duration = std::chrono::nanoseconds;

struct TimeOfDay {
    int hours = 0;       // 0..23
    int minutes = 0;     // 0..59
    int seconds = 0;     // 0..59
    int hundredths = 0;  // 0..99
};

// The source of time for everything in the program. The real one follows the machine's clocks;
// the simulated one moves only when somebody waits, so whole games run in milliseconds.
class Timebase {
  public:
    virtual ~Timebase() = default;

    // Monotonic time since an arbitrary origin.
    virtual Duration now() = 0;
    // The local time of day, with hundredths, read once.
    virtual TimeOfDay time_of_day() = 0;
    // Sleeps until `deadline` (on the monotonic clock) or until wake() is called, whichever comes
    // first; Duration::max() is no deadline. A wake() made while nobody waits cuts the next wait
    // short.
    virtual void wait_until(Duration deadline) = 0;
    // Sleeps until wake() is called (a key, a break request), however long that takes: a wait for
    // the player wakes for nothing else.
    virtual void wait_for_key() { wait_until(Duration::max()); }
    // Ends the current (or next) wait at once. Safe from any thread.
    virtual void wake() = 0;

    void wait_for(Duration d) { wait_until(now() + d); }

    // Told, on the waiting thread, each time a wait is about to sleep, and until when (at the
    // latest; Duration::max() when not known): the display pacer learns there that the game is
    // done writing for now, and when it may write next.
    class SleepHook {
      public:
        virtual void sleeping(Duration until) = 0;

      protected:
        ~SleepHook() = default;
    };
    // One hook at a time; null takes it away. Safe from any thread.
    void set_sleep_hook(SleepHook* hook) { sleep_hook_.store(hook, std::memory_order_release); }

  protected:
    // Each implementation calls this before its wait sleeps, with the wait's deadline if it has
    // one.
    void about_to_sleep(Duration until = Duration::max()) {
        if (SleepHook* hook = sleep_hook_.load(std::memory_order_acquire)) hook->sleeping(until);
    }

  private:
    std::atomic<SleepHook*> sleep_hook_{nullptr};
};

// The machine's local time of day, with hundredths, from one reading of the clock.
TimeOfDay local_time_of_day();

class RealTimebase final : public Timebase {
  public:
    Duration now() override;
    TimeOfDay time_of_day() override;
    void wait_until(Duration deadline) override;
    void wake() override;

  private:
    std::mutex mutex_;
    std::condition_variable cv_;
    bool woken_ = false;
};

// Virtual time, starting at 0 and at a chosen time of day. A wait jumps straight to its deadline,
// or to the first scheduled action before it; listeners see every move (the voice is advanced
// there, and scripted players look at the Screen there).
class SimTimebase final : public Timebase {
  public:
    explicit SimTimebase(TimeOfDay start = {10, 0, 0, 0});

    Duration now() override { return now_; }
    TimeOfDay time_of_day() override;
    // Throws std::logic_error for a wait that could never end (no deadline, nothing scheduled):
    // a test that forgot to type a key fails instead of hanging.
    void wait_until(Duration deadline) override;
    // Moves virtual time on by a second (or to the first scheduled action before that): its
    // listeners, scripted players among them, see the time pass while the game waits for them.
    void wait_for_key() override { wait_until(now_ + std::chrono::seconds(1)); }
    void wake() override { woken_ = true; }

    // Moves virtual time forward by `d` at once (listeners and due actions run).
    void advance(Duration d);
    // Sets the time of day shown from now on, without moving the monotonic clock.
    void set_time_of_day(TimeOfDay t);
    // Runs `action` when virtual time reaches `at` (inside a wait, which then returns).
    void schedule(Duration at, std::function<void()> action);
    // Called with (from, to) every time virtual time moves.
    void add_listener(std::function<void(Duration from, Duration to)> listener);
    // How many waits have been made: lets a test check that a loop really waited.
    std::uint64_t waits() const { return waits_; }

  private:
    void move_to(Duration t);

    Duration now_{0};
    std::int64_t day_origin_hundredths_;  // time of day at now_ == 0, in hundredths
    bool woken_ = false;
    std::uint64_t waits_ = 0;
    std::multimap<Duration, std::function<void()>> scheduled_;
    std::vector<std::function<void(Duration, Duration)>> listeners_;
};

// The 8-character "HH:MM:SS" text of a time of day, rounded to the nearest second; the hour is
// not wrapped (23:59:59.50 gives 24:00:00).
std::string time_text(const TimeOfDay& t);
// hours * 360 + minutes * 60 + seconds of the time text.
std::int16_t clock_reading(const TimeOfDay& t);

// The nearest integer, halves away from zero; nullopt outside -32768..32767.
std::optional<std::int16_t> checked_round(double x);
// As checked_round, ending the program with "Overflow" outside the 16-bit range.
std::int16_t round_to_int(double x);

// The clock service the game calls.
class Clock {
  public:
    explicit Clock(Timebase& timebase) : timebase_(timebase) {}
    std::string time_text() { return console::time_text(timebase_.time_of_day()); }
    std::int16_t clock_reading() { return console::clock_reading(timebase_.time_of_day()); }

  private:
    Timebase& timebase_;
};

// One program-wide uniform stream of multiples of 2^-24 in [0, 1).
class Random {
  public:
    Random();
    double next_random();
    void seed_random(std::int16_t n);
    int coin_flip() { return round_to_int(next_random()); }
    int random_sign() { return coin_flip() == 0 ? -1 : 1; }

  private:
    std::uint32_t state_;
};

}  // namespace console
