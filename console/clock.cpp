// SPDX-License-Identifier: GPL-2.0-or-later
#include "console/clock.hpp"

#include <cmath>
#include <cstdio>

#include "console/program_end.hpp"

namespace console {

namespace {

struct RoundedTime {
    int hours;
    int minutes;
    int seconds;
};

// The time of day to the nearest second, carrying into minutes and hours; the hour is left
// unwrapped so that the last half second of the day reads 24:00:00.
RoundedTime round_to_second(const TimeOfDay& t) {
    RoundedTime r{t.hours, t.minutes, t.seconds};
    if (t.hundredths >= 50) {
        if (++r.seconds == 60) {
            r.seconds = 0;
            if (++r.minutes == 60) {
                r.minutes = 0;
                ++r.hours;
            }
        }
    }
    return r;
}

}  // namespace

std::string time_text(const TimeOfDay& t) {
    const RoundedTime r = round_to_second(t);
    char text[40];
    std::snprintf(text, sizeof text, "%02d:%02d:%02d", r.hours, r.minutes, r.seconds);
    return text;
}

std::int16_t clock_reading(const TimeOfDay& t) {
    // The same fields the time text shows, all from the one reading passed in.
    const RoundedTime r = round_to_second(t);
    return static_cast<std::int16_t>(r.hours * 360 + r.minutes * 60 + r.seconds);
}

std::optional<std::int16_t> checked_round(double x) {
    if (std::isnan(x)) return std::nullopt;
    if (std::fabs(x) < 0.5) return std::int16_t{0};
    // std::round takes halves away from zero and is exact for every double.
    const double r = std::round(x);
    if (r < -32768.0 || r > 32767.0) return std::nullopt;
    return static_cast<std::int16_t>(r);
}

std::int16_t round_to_int(double x) {
    if (const auto r = checked_round(x)) return *r;
    throw ProgramEnd(ProgramEnd::Kind::error, overflow_message);
}

// ---- Random stream ----
//
// The state runs through a full-period 32-bit linear congruential sequence; each output is a
// bijective scramble of the state cut to its top 24 bits. Over one period every 24-bit value
// comes out exactly 256 times, so the numbers are exactly uniform over the multiples of 2^-24,
// and the scramble keeps successive top bits (the coin flips) from following the generator's
// short low-bit cycles.

namespace {

constexpr std::uint32_t lcg_multiplier = 1664525u;  // = 1 mod 4: full period with an odd step
constexpr std::uint32_t lcg_increment = 1013904223u;
constexpr std::uint32_t start_state = 0x2545F491u;

std::uint32_t scramble(std::uint32_t x) {
    x ^= x >> 16;
    x *= 0x7FEB352Du;
    x ^= x >> 15;
    x *= 0x846CA68Bu;
    x ^= x >> 16;
    return x;
}

}  // namespace

Random::Random() : state_(start_state) {}

double Random::next_random() {
    state_ = state_ * lcg_multiplier + lcg_increment;
    return static_cast<double>(scramble(state_) >> 8) / 16777216.0;
}

void Random::seed_random(std::int16_t n) {
    // Every 16-bit seed gives its own state (odd multiplier and xor are one-to-one).
    const auto bits = static_cast<std::uint16_t>(n);
    state_ = (static_cast<std::uint32_t>(bits) * 0x9E3779B1u) ^ start_state;
}

}  // namespace console
