// SPDX-License-Identifier: GPL-2.0-or-later
#include "console/display_pacer.hpp"

#include <algorithm>

#include "console/blink.hpp"

namespace console {

// ---- The decisions ----

void FramePace::burst_over(Duration at) {
    // The first burst since the last frame decides when it is shown; later ones join it.
    if (!burst_over_) burst_over_ = at;
}

void FramePace::poke(Duration at) {
    if (!poked_) poked_ = at;
}

void FramePace::drawn(Duration at, std::optional<Duration> turn) {
    last_frame_ = at;
    burst_over_.reset();
    poked_.reset();
    turn_ = turn;
}

std::optional<Duration> FramePace::due() const {
    const auto paced = [&](Duration at) {
        return last_frame_ ? std::max(at, *last_frame_ + frame_interval) : at;
    };
    std::optional<Duration> best;
    const auto consider = [&](Duration at) {
        if (!best || at < *best) best = at;
    };
    if (turn_) {
        // The writer wakes within a frame's time after the turn: the frame of what it writes
        // then shows the turn too. Should it write nothing, the turn is a frame's time late.
        const bool writer_follows =
            writer_until_ >= *turn_ && writer_until_ - *turn_ <= frame_interval;
        consider(paced(writer_follows ? *turn_ + frame_interval : *turn_));
    }
    if (burst_over_) {
        Duration at = paced(*burst_over_);
        // Due within a frame's time before the turn: shown at the turn, in one frame with it.
        if (turn_ && at < *turn_ && *turn_ - at <= frame_interval) at = paced(*turn_);
        consider(at);
    }
    if (poked_) consider(paced(*poked_));
    return best;
}

// ---- The pacer between threads ----

DisplayPacer::DisplayPacer(Screen& screen, Keyboard& keyboard, Timebase& writer, Now now)
    : screen_(screen), keyboard_(keyboard), writer_(writer), now_(std::move(now)) {
    if (!now_) now_ = blink_clock_now;
    // Only noted: the writer's sleep, which follows, is what wakes the display.
    screen_.set_change_hook([this] { unshown_.store(true, std::memory_order_release); });
    writer_.set_sleep_hook(this);
    // Whatever the Screen holds now is shown by the first frame.
    std::lock_guard lock(mutex_);
    pace_.poke(now_());
}

DisplayPacer::~DisplayPacer() {
    writer_.set_sleep_hook(nullptr);
    screen_.set_change_hook({});
    if (!seen_.load()) keyboard_.hold(false);
}

void DisplayPacer::set_wake(std::function<void()> wake) {
    std::lock_guard lock(mutex_);
    external_wake_ = std::move(wake);
}

void DisplayPacer::sleeping(Duration until) {
    writer_until_.store(until.count(), std::memory_order_relaxed);
    // One load on every sleep of the writer; the lock only once a frame.
    if (!unshown_.load(std::memory_order_acquire) || !unshown_.exchange(false)) return;
    bool notify_display = false;
    {
        std::lock_guard lock(mutex_);
        pace_.burst_over(now_());
        pace_.writer_sleeps_until(until);
        if (must_rouse(pace_.due())) {
            rouse();
            notify_display = true;
        }
    }
    // Outside the lock, so that the display does not wake only to wait for it.
    if (notify_display) notify();
}

bool DisplayPacer::must_rouse(std::optional<Duration> due) const {
    // A display in a loop of its own is always told; ours only when it waits, and not when it
    // wakes by itself before the frame is due (it finds the frame then).
    if (external_wake_) return true;
    if (!waiting_ || !due) return waiting_;
    return !waiting_until_ || *due < *waiting_until_;
}

void DisplayPacer::rouse() {
    roused_ = true;
    if (external_wake_) external_wake_();
}

void DisplayPacer::notify() {
    wake_.notify_all();
}

void DisplayPacer::poke() {
    {
        std::lock_guard lock(mutex_);
        pace_.poke(now_());
        rouse();
    }
    notify();
}

void DisplayPacer::stop() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
        rouse();
    }
    notify();
}

void DisplayPacer::take_writers_sleep() {
    pace_.writer_sleeps_until(Duration(writer_until_.load(std::memory_order_relaxed)));
}

void DisplayPacer::sleep() {
    std::unique_lock lock(mutex_);
    for (;;) {
        if (stopping_) return;
        take_writers_sleep();
        const std::optional<Duration> due = pace_.due();
        if (due && *due <= now_()) return;
        roused_ = false;
        waiting_ = true;
        waiting_until_ = due;
        const auto woken = [this] { return roused_ || stopping_.load(); };
        if (due) {
            wake_.wait_until(
                lock,
                std::chrono::steady_clock::time_point(
                    std::chrono::duration_cast<std::chrono::steady_clock::duration>(*due)),
                woken);
        } else {
            wake_.wait(lock, woken);
        }
        waiting_ = false;
    }
}

std::optional<Duration> DisplayPacer::due() {
    std::lock_guard lock(mutex_);
    take_writers_sleep();
    return pace_.due();
}

bool DisplayPacer::frame_due() {
    std::lock_guard lock(mutex_);
    take_writers_sleep();
    return pace_.due_at(now_());
}

void DisplayPacer::drawn(std::uint64_t generation, std::optional<Duration> turn) {
    std::lock_guard lock(mutex_);
    pace_.drawn(now_(), turn);
    // Armed first, then compared: a change after the frame is either seen here or noted by the
    // hook, and in both cases shown once the writer sleeps.
    screen_.arm_change_hook();
    if (screen_.generation() != generation) {
        // Written while the frame was drawn: the writer may be asleep already.
        pace_.burst_over(now_());
        unshown_.store(true, std::memory_order_release);
    }
}

void DisplayPacer::set_seen(bool seen) {
    if (seen_.exchange(seen) == seen) return;
    keyboard_.hold(!seen);
    if (seen) poke();
}

}  // namespace console
