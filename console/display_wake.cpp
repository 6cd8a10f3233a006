// SPDX-License-Identifier: GPL-2.0-or-later
#include "console/display_wake.hpp"

namespace console {

DisplayWake::DisplayWake(Screen& screen) : screen_(screen) {
    screen_.set_change_hook([this] {
        // Taking the lock orders this wake after a waiter's check of the generation.
        { std::lock_guard lock(mutex_); }
        wake_.notify_all();
    });
}

DisplayWake::~DisplayWake() {
    screen_.set_change_hook({});
}

void DisplayWake::poke() {
    {
        std::lock_guard lock(mutex_);
        poked_ = true;
    }
    wake_.notify_all();
}

void DisplayWake::stop() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
}

void DisplayWake::wait_for_change(std::uint64_t drawn_generation, std::optional<TimePoint> until) {
    std::unique_lock lock(mutex_);
    // Armed first, then compared: a change is either seen here or reported by the hook.
    screen_.arm_change_hook();
    const auto wanted = [&] {
        return stopping_.load() || poked_.load() || screen_.generation() != drawn_generation;
    };
    if (until) {
        wake_.wait_until(lock, *until, wanted);
    } else {
        wake_.wait(lock, wanted);
    }
    poked_ = false;
}

void DisplayWake::pause_until(TimePoint until) {
    std::unique_lock lock(mutex_);
    wake_.wait_until(lock, until, [this] { return stopping_.load(); });
}

}  // namespace console
