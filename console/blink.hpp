// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The blink clock every front end shares: blinking glyphs are shown for one half-period and
// hidden for the next, about 1.9 Hz, all in phase. The phase is a pure function of the monotonic
// clock, so every front end (and every frame of one) blinks in step.

#include <chrono>

#include "console/clock.hpp"

namespace console {

inline constexpr Duration blink_half_period = std::chrono::milliseconds(267);

// Whether blinking glyphs are shown at `now`, a time on the monotonic clock since its epoch.
bool blink_shown_at(Duration now);
// The first moment after `now` at which the phase turns.
Duration next_blink_turn(Duration now);

// The monotonic clock the blink runs on, as a Duration since its epoch.
inline Duration blink_clock_now() {
    return std::chrono::duration_cast<Duration>(
        std::chrono::steady_clock::now().time_since_epoch());
}

}  // namespace console
