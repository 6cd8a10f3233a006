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
    std::optional<Duration> best;
    const auto consider = [&](std::optional<Duration> wanted) {
        if (!wanted) return;
        Duration at = *wanted;
        if (last_frame_) at = std::max(at, *last_frame_ + frame_interval);
        if (!best || at < *best) best = at;
    };
    consider(burst_over_);
    consider(poked_);
    consider(turn_);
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

void DisplayPacer::sleeping() {
    // One load on every sleep of the writer; the lock only once a frame.
    if (!unshown_.load(std::memory_order_acquire) || !unshown_.exchange(false)) return;
    std::lock_guard lock(mutex_);
    pace_.burst_over(now_());
    rouse();
}

void DisplayPacer::rouse() {
    roused_ = true;
    if (external_wake_) external_wake_();
    wake_.notify_all();
}

void DisplayPacer::poke() {
    std::lock_guard lock(mutex_);
    pace_.poke(now_());
    rouse();
}

void DisplayPacer::stop() {
    std::lock_guard lock(mutex_);
    stopping_ = true;
    rouse();
}

void DisplayPacer::sleep() {
    std::unique_lock lock(mutex_);
    for (;;) {
        if (stopping_) return;
        const std::optional<Duration> due = pace_.due();
        if (due && *due <= now_()) return;
        roused_ = false;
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
    }
}

std::optional<Duration> DisplayPacer::due() {
    std::lock_guard lock(mutex_);
    return pace_.due();
}

bool DisplayPacer::frame_due() {
    std::lock_guard lock(mutex_);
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
