// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The voice's time base: the timer's input clock, and the fast tick made of 2048 of its clocks.
// The queue's waits, the simulated voice and the synthesis all count on this one grid, in exact
// integer arithmetic, so nothing drifts.

#include <algorithm>
#include <cstdint>

#include "console/clock.hpp"

namespace console {

inline constexpr std::uint32_t timer_hz = 1193180;
inline constexpr std::uint32_t clocks_per_fast_tick = 2048;

// Fast ticks completed at monotonic time t: t * 1,193,180 / (2048 * 10^9 ns), rounded down.
inline std::uint64_t fast_ticks_at(Duration t) {
    __extension__ using wide = unsigned __int128;
    const auto ns = static_cast<wide>(std::max<std::int64_t>(t.count(), 0));
    return static_cast<std::uint64_t>(ns * timer_hz /
                                      (static_cast<wide>(clocks_per_fast_tick) * 1'000'000'000u));
}

// The first moment at which fast tick k is complete (the inverse of fast_ticks_at, rounded up).
inline Duration time_of_fast_tick(std::uint64_t k) {
    __extension__ using wide = unsigned __int128;
    const wide den = timer_hz;
    const wide num = static_cast<wide>(k) * clocks_per_fast_tick * 1'000'000'000u;
    return Duration(static_cast<std::int64_t>((num + den - 1) / den));
}

}  // namespace console
