// SPDX-License-Identifier: GPL-2.0-or-later
#include "console/blink.hpp"

namespace console {

bool blink_shown_at(Duration now) {
    if (now < Duration::zero()) now = -now;
    return (now / blink_half_period) % 2 == 0;
}

Duration next_blink_turn(Duration now) {
    // The phase turns at every whole multiple of the half-period: the next one after `now`.
    auto whole = now / blink_half_period;
    if (now < Duration::zero() && now % blink_half_period != Duration::zero()) --whole;
    return (whole + 1) * blink_half_period;
}

}  // namespace console
