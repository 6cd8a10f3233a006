// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The one display pacer every front end shares: it decides when a frame is drawn and holds the
// game while the player cannot see it.
//
// A frame is drawn once the writer's burst is over (the game went to sleep after writing: a pass
// of the main loop, a line of text), at a blink or cursor turn of what is shown, or when the
// front end needs one (a resize, a resume, a lost picture); never more than 60 a second. The
// Screen's change hook only notes the change; the writer's going to sleep is what wakes the
// display, so a frame costs the display one wake-up. A turn and a burst within a frame's time of
// each other share one frame: a burst over just before a turn is shown at the turn, and a turn
// just before the writer wakes is shown with the burst that follows (at the latest a frame's
// time after the turn).

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <limits>
#include <mutex>
#include <optional>

#include "console/clock.hpp"
#include "console/keyboard.hpp"
#include "console/screen.hpp"

namespace console {

// The shortest time between two frames of any front end.
inline constexpr Duration frame_interval = std::chrono::nanoseconds(1'000'000'000 / 60);

// When frames are due, on any clock: the pacer's decisions without threads, so they are tested
// on virtual time.
class FramePace {
  public:
    // The writer went to sleep at `at` after changing the Screen: what it wrote since the last
    // frame is one burst, to be shown.
    void burst_over(Duration at);
    // The front end needs a frame (a resize, a resume, a lost picture).
    void poke(Duration at);
    // The writer sleeps until `until` at the latest (Duration::max(): not known).
    void writer_sleeps_until(Duration until) { writer_until_ = until; }
    // A frame was drawn at `at`; `turn` is the next blink or cursor turn of what it shows, if
    // anything in it blinks.
    void drawn(Duration at, std::optional<Duration> turn);
    // When the next frame is due; nullopt while nothing asks for one.
    std::optional<Duration> due() const;
    bool due_at(Duration now) const {
        const auto d = due();
        return d && *d <= now;
    }

  private:
    std::optional<Duration> last_frame_;
    std::optional<Duration> burst_over_;
    std::optional<Duration> poked_;
    std::optional<Duration> turn_;
    Duration writer_until_ = Duration::max();
};

class DisplayPacer final : public Timebase::SleepHook {
  public:
    using Now = std::function<Duration()>;

    // Takes the Screen's change hook and the writer's sleep hook of `writer` (the game's
    // timebase); both are given back by the destructor. `now` is the display's clock (the
    // blink's by default). Set it up before the game writes or waits, end it after.
    DisplayPacer(Screen& screen, Keyboard& keyboard, Timebase& writer, Now now = {});
    ~DisplayPacer();
    DisplayPacer(const DisplayPacer&) = delete;
    DisplayPacer& operator=(const DisplayPacer&) = delete;

    // How the display thread is roused when a frame becomes due, for a display that sleeps in
    // a loop of its own (an SDL event); without it, sleep() below is woken.
    void set_wake(std::function<void()> wake);

    // Any thread: the front end needs a frame as soon as the pace allows.
    void poke();
    // Any thread: the display is to end; sleep() returns at once from now on.
    void stop();
    bool stopping() const { return stopping_.load(); }

    // Display thread: sleeps until a frame is due, or stop().
    void sleep();
    // Display thread: when the next frame is due on the display's clock (nullopt: none until
    // the writer, a poke or a turn asks), and whether one is due now.
    std::optional<Duration> due();
    bool frame_due();
    // Display thread: a frame showing Screen generation `generation` was drawn now; `turn` is
    // the next blink or cursor turn of what it shows, if anything in it blinks. Arms the
    // Screen's change hook for the next change.
    void drawn(std::uint64_t generation, std::optional<Duration> turn);

    // Any thread: whether the player can see the picture (a terminal large enough, a window
    // shown, a page in view). While not, the game holds at its next check point, as a suspended
    // program does; a break request still ends it.
    void set_seen(bool seen);
    bool seen() const { return seen_.load(); }

    Duration now() const { return now_(); }

  private:
    // Timebase::SleepHook, on the writer's thread.
    void sleeping(Duration until) override;
    // Caller holds mutex_: whether the display must be roused for a frame due at `due`.
    bool must_rouse(std::optional<Duration> due) const;
    void rouse();  // caller holds mutex_; notify() after unlocking
    void notify();
    void take_writers_sleep();  // caller holds mutex_

    Screen& screen_;
    Keyboard& keyboard_;
    Timebase& writer_;
    Now now_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::function<void()> external_wake_;
    FramePace pace_;
    // Set by the change hook, taken by the writer's next sleep: one burst to show.
    std::atomic<bool> unshown_{false};
    std::atomic<bool> stopping_{false};
    std::atomic<bool> seen_{true};
    // When the writer's current sleep ends at the latest, in nanoseconds of its clock.
    std::atomic<std::int64_t> writer_until_{std::numeric_limits<std::int64_t>::max()};
    bool roused_ = false;
    // Whether sleep() waits, and until when (nullopt: until roused).
    bool waiting_ = false;
    std::optional<Duration> waiting_until_;
};

}  // namespace console
