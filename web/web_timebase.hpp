// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// Time on a web page, where the program has one thread and may never block it: a wait gives the
// thread back to the browser until its deadline, a key, or the moment the page's front end needs
// the thread again (a frame, a blink turn, sound to render), whichever comes first. While the game
// computes (its waits already over or shorter than a millisecond), the browser gets the thread at
// most every slice_length, so the page stays responsive without waking for nothing.

#include <functional>

#include "console/clock.hpp"

namespace web {

// How the thread is given back to the browser for at most `d`, returning early when the page
// signals a key. The page build yields for real; a test counts and moves a clock.
class Yield {
  public:
    virtual ~Yield() = default;
    virtual console::Duration now() = 0;
    virtual void sleep(console::Duration d) = 0;
};

class WebTimebase final : public console::Timebase {
  public:
    static constexpr console::Duration slice_length = std::chrono::milliseconds(10);
    // A wait at most this long, made within slice_length of the last yield, is spun: it is the
    // game computing (a count), not a pause the browser could use.
    static constexpr console::Duration spin_limit = std::chrono::milliseconds(1);
    // What the front end's work returns when it needs the thread only for keys.
    static constexpr console::Duration nothing_due = console::Duration::max();

    explicit WebTimebase(Yield& yield) : yield_(yield) {}

    // Runs before every sleep and once before a wait ends: the front end's work. It returns the
    // moment it needs the thread again (nothing_due when only a key would).
    void set_before_slice(std::function<console::Duration()> work) {
        before_slice_ = std::move(work);
    }

    console::Duration now() override { return yield_.now(); }
    console::TimeOfDay time_of_day() override { return console::local_time_of_day(); }
    void wait_until(console::Duration deadline) override;
    void wake() override { woken_ = true; }

  private:
    Yield& yield_;
    std::function<console::Duration()> before_slice_;
    bool woken_ = false;
    console::Duration last_yield_{};
};

}  // namespace web
