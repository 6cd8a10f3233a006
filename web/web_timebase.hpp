// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// Time on a web page, where the program has one thread and may never block it: every wait is cut
// into slices of at most slice_length, each of which hands the thread back to the browser and
// ends early when a key arrives. Before each slice the page does what the terminal's threads do
// (takes the keys that came, shows the Screen, renders the sound that is due).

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

    explicit WebTimebase(Yield& yield) : yield_(yield) {}

    // Runs before every slice and once before a wait ends: the front end's work.
    void set_before_slice(std::function<void()> work) { before_slice_ = std::move(work); }

    console::Duration now() override { return yield_.now(); }
    console::TimeOfDay time_of_day() override { return console::local_time_of_day(); }
    void wait_until(console::Duration deadline) override;
    void wake() override { woken_ = true; }

  private:
    Yield& yield_;
    std::function<void()> before_slice_;
    bool woken_ = false;
};

}  // namespace web
