// SPDX-License-Identifier: GPL-2.0-or-later
#include "console/blink.hpp"

#include <gtest/gtest.h>

namespace console {
namespace {

using std::chrono::milliseconds;

TEST(Blink, PhaseAndTurnsFollowTheClock) {
    struct Case {
        int ms;
        bool shown;
        int next_turn_ms;
    };
    const Case cases[] = {
        {0, true, 267},    {266, true, 267}, {267, false, 534},
        {533, false, 534}, {534, true, 801}, {801, false, 1068},
        {-1, true, 0},     {-267, false, 0}, {-268, false, -267},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(blink_shown_at(milliseconds(c.ms)), c.shown) << c.ms << " ms";
        EXPECT_EQ(next_blink_turn(milliseconds(c.ms)), milliseconds(c.next_turn_ms))
            << c.ms << " ms";
    }
}

TEST(Blink, AboutOnePointNineHertzAndEvenHalves) {
    // A whole cycle is two half-periods: 534 ms, 1.87 Hz.
    const double hertz = 1e9 / (2.0 * static_cast<double>(Duration(blink_half_period).count()));
    EXPECT_NEAR(hertz, 1.9, 0.05);
    // Within a half-period the phase never changes, and it changes at the turn.
    for (Duration t{0}; t < std::chrono::seconds(3); t += milliseconds(7)) {
        const Duration turn = next_blink_turn(t);
        EXPECT_EQ(blink_shown_at(turn - Duration(1)), blink_shown_at(t));
        EXPECT_NE(blink_shown_at(turn), blink_shown_at(t));
    }
}

}  // namespace
}  // namespace console
