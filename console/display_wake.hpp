// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// How a front end's display thread sleeps: until the Screen changes, until the front end asks for
// a frame itself (a resize, a resume, a window event), until a given moment (the blink's next
// turn), or until it stops. It uses the Screen's change hook, so a display that has nothing to
// draw costs nothing, and a change made while the display was busy drawing is never missed.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>

#include "console/screen.hpp"

namespace console {

class DisplayWake {
  public:
    using TimePoint = std::chrono::steady_clock::time_point;

    // Becomes the Screen's change hook; set it up before anyone writes to the Screen from
    // another thread, and end it after.
    explicit DisplayWake(Screen& screen);
    ~DisplayWake();
    DisplayWake(const DisplayWake&) = delete;
    DisplayWake& operator=(const DisplayWake&) = delete;

    // Any thread: something besides the Screen needs a frame; the next wait returns at once.
    void poke();
    // Any thread: the display is to end; every wait returns at once from now on.
    void stop();
    bool stopping() const { return stopping_.load(); }

    // Sleeps until the Screen's generation differs from `drawn_generation`, a poke, stop(), or
    // `until` when one is given. A poke is used up by the wait it ends.
    void wait_for_change(std::uint64_t drawn_generation, std::optional<TimePoint> until);
    // Sleeps until `until` or stop(), whatever else happens: the pause between two frames.
    void pause_until(TimePoint until);

  private:
    Screen& screen_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::atomic<bool> poked_{false};
    std::atomic<bool> stopping_{false};
};

}  // namespace console
