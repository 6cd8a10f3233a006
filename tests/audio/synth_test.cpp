// SPDX-License-Identifier: GPL-2.0-or-later
// The synthesiser on its own: tick timing, the timer's wave, band-limiting, DC blocking, level
// and the fade-out, fed by a scripted tick source.

#include "console/synth.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <functional>
#include <numbers>
#include <vector>

namespace {

using console::Synth;
using console::timer_hz;

constexpr double A = Synth::level;

// Pitch of tick n, as a function of n.
using Script = std::function<std::uint16_t(std::uint64_t)>;

struct Rendered {
    std::vector<float> out;
    std::uint64_t ticks = 0;
};

Rendered render(const Script& script, int rate, std::size_t frames, std::size_t block = 512) {
    std::uint64_t n = 0;
    Synth synth([&] { return script(n++); }, rate);
    Rendered run;
    run.out.resize(frames);
    for (std::size_t at = 0; at < frames; at += block)
        synth.render(run.out.data() + at, std::min(block, frames - at));
    run.ticks = synth.ticks_taken();
    return run;
}

Script steady(std::uint16_t pitch) {
    return [pitch](std::uint64_t) { return pitch; };
}

// Interpolated times (in samples) where the output crosses zero upwards or downwards.
std::vector<double> crossings(const std::vector<float>& x, bool rising, std::size_t from = 1) {
    std::vector<double> at;
    for (std::size_t i = std::max<std::size_t>(from, 1); i < x.size(); ++i) {
        const bool up = x[i - 1] < 0 && x[i] >= 0;
        const bool down = x[i - 1] > 0 && x[i] <= 0;
        if (rising ? up : down) at.push_back(i - 1 + x[i - 1] / (x[i - 1] - x[i]));
    }
    return at;
}

// Amplitude of one frequency in a Hann-windowed stretch of signal.
double amplitude_at(const std::vector<float>& x, std::size_t from, std::size_t count, double hz,
                    int rate) {
    std::complex<double> sum = 0;
    double wsum = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const double w = 0.5 - 0.5 * std::cos(2 * std::numbers::pi * i / count);
        const double ph = 2 * std::numbers::pi * hz * i / rate;
        sum += w * x[from + i] * std::complex<double>(std::cos(ph), -std::sin(ph));
        wsum += w;
    }
    return 2 * std::abs(sum) / wsum;
}

double db(double ratio) {
    return 20 * std::log10(ratio);
}

// ---- Timing ----

TEST(SynthTiming, TickStartsAtExactSampleOverLongRunAtEveryRate) {
    // A one-tick blip every 997 ticks for 100,000 ticks (almost three minutes): each blip's rising
    // edge must fall inside sample floor(n x 2048 x rate / 1,193,180), however far into the run.
    struct Case {
        int rate;
        std::size_t block;
    };
    for (const Case c : {Case{48000, 512}, Case{44100, 441}, Case{22050, 1}, Case{96000, 4096},
                         Case{11025, 333}}) {
        SCOPED_TRACE(c.rate);
        constexpr std::uint64_t every = 997, last = 100000;
        const std::size_t frames = Synth::tick_start_sample(last + 2, c.rate);
        const Rendered run =
            render([](std::uint64_t n) -> std::uint16_t { return n % every == 5 ? 440 : 0; },
                   c.rate, frames, c.block);
        int checked = 0;
        for (std::uint64_t n = 5; n <= last; n += every) {
            const std::uint64_t s = n * 2048ULL * c.rate / timer_hz;
            ASSERT_EQ(s, Synth::tick_start_sample(n, c.rate));
            ASSERT_LT(run.out[s - 1], 0.2 * A) << "tick " << n;
            ASSERT_LE(run.out[s], 0.5 * A + 0.02) << "tick " << n;
            ASSERT_GE(run.out[s + 1], 0.5 * A - 0.02) << "tick " << n;
            ASSERT_GT(run.out[s + 2], 0.8 * A) << "tick " << n;
            ++checked;
        }
        EXPECT_EQ(checked, 101);
    }
}

TEST(SynthTiming, TicksAreTakenAtTheVoicesPaceWithoutDrift) {
    // Ten minutes of audio take ten minutes of fast ticks, to within the short look-ahead.
    for (const int rate : {48000, 44100}) {
        SCOPED_TRACE(rate);
        const std::size_t frames = static_cast<std::size_t>(rate) * 600;
        const Rendered run = render(steady(0), rate, frames, 512);
        const double expected = 600.0 * timer_hz / 2048;
        EXPECT_GE(static_cast<double>(run.ticks), expected);
        EXPECT_LE(static_cast<double>(run.ticks), expected + 2);
    }
}

TEST(SynthTiming, OutputDoesNotDependOnBlockSize) {
    const Script script = [](std::uint64_t n) -> std::uint16_t {
        return (n / 7) % 3 == 0 ? 0 : static_cast<std::uint16_t>(200 + 37 * (n % 50));
    };
    const Rendered whole = render(script, 48000, 48000, 48000);
    for (const std::size_t block : {1u, 64u, 511u, 512u, 1777u}) {
        SCOPED_TRACE(block);
        const Rendered pieces = render(script, 48000, 48000, block);
        ASSERT_EQ(pieces.out, whole.out);
    }
}

// ---- The wave ----

TEST(SynthWave, HighLastsCeilHalfDivisorAndLowFloorHalf) {
    struct Case {
        std::uint16_t pitch;
        std::uint32_t divisor, high, low;
    };
    // 596 Hz divides to an odd 2001 (1001 high, 1000 low); 597 Hz to an even 1998.
    for (const Case c : {Case{596, 2001, 1001, 1000}, Case{597, 1998, 999, 999}}) {
        SCOPED_TRACE(c.pitch);
        ASSERT_EQ(Synth::divisor(c.pitch), c.divisor);
        constexpr int rate = 48000;
        constexpr std::uint64_t periods = 1000;
        const auto frames = static_cast<std::size_t>(periods * c.divisor *
                                                     static_cast<std::uint64_t>(rate) / timer_hz);
        const Rendered run = render(steady(c.pitch), rate, frames);
        const auto high =
            std::count_if(run.out.begin(), run.out.end(), [](float v) { return v > 0; });
        const auto low = static_cast<std::ptrdiff_t>(frames) - high;
        const double want_high = static_cast<double>(periods * c.high) * rate / timer_hz;
        const double want_low = static_cast<double>(periods * c.low) * rate / timer_hz;
        EXPECT_NEAR(high, want_high, 3);
        EXPECT_NEAR(low, want_low, 3);
    }
}

TEST(SynthWave, SoundsAtTimerFrequencyNotNominalPitch) {
    struct Case {
        std::uint16_t pitch;
        double sounding_hz;
    };
    // 4000 Hz sounds at 1,193,180 / 298 = 4003.96 Hz.
    for (const Case c : {Case{4000, 4003.960}, Case{1760, 1762.452}, Case{37, 37.000}}) {
        SCOPED_TRACE(c.pitch);
        const Rendered run = render(steady(c.pitch), 48000, 48000 * 10);
        const auto rises = crossings(run.out, true);
        ASSERT_GE(rises.size(), 2u);
        const double hz = (rises.size() - 1) / ((rises.back() - rises.front()) / 48000.0);
        EXPECT_NEAR(hz, c.sounding_hz, 0.01);
    }
}

TEST(SynthWave, EdgesSitAtExactClockTimesAcrossTicksOfTheSamePitch) {
    // A steady 1000 Hz (divisor 1193) runs across 280 tick boundaries - as it does across entries
    // of the same pitch: every crossing must sit where the one unbroken timer wave puts it.
    constexpr int rate = 48000;
    const Rendered run = render(steady(1000), rate, 48000 / 5);
    const std::uint32_t d = Synth::divisor(1000);
    for (const bool rising : {true, false}) {
        SCOPED_TRACE(rising);
        const auto at = crossings(run.out, rising, 100);
        ASSERT_GT(at.size(), 150u);
        for (const double t : at) {
            // Nearest edge of that direction in clocks: rises at k*D, falls at k*D + ceil(D/2).
            const double clocks = t * timer_hz / rate - (rising ? 0 : (d + 1) / 2);
            const double k = std::round(clocks / d);
            const double want = (k * d + (rising ? 0 : (d + 1) / 2)) * rate / timer_hz;
            ASSERT_NEAR(t, want, 0.1);
        }
    }
}

TEST(SynthWave, NewPitchKeepsTheLevelAndStartsAFreshHalfCycle) {
    // 440 Hz for one tick (high 1356 clocks, then low), then 880 Hz: the wave is low at the
    // boundary and stays low for floor(1355/2) = 677 more clocks before rising.
    constexpr int rate = 1193180 / 4;  // four clocks a sample keeps the arithmetic readable
    const Rendered run =
        render([](std::uint64_t n) -> std::uint16_t { return n == 0 ? 440 : 880; }, rate, 4096);
    const auto rises = crossings(run.out, true, 10);
    ASSERT_FALSE(rises.empty());
    const double want = (2048.0 + Synth::divisor(880) / 2) / 4;
    EXPECT_NEAR(rises.front(), want, 0.1);
}

// ---- Band-limiting and DC ----

TEST(SynthSpectrum, HighToneHasNoAudibleAliases) {
    // 7902 Hz (divisor floor(1193180 / 7902) = 150, 7954.53 Hz): a plainly sampled square of
    // that divisor folds its 5th, 7th and 11th harmonics back to 8227, 7682 and 8500 Hz at -14
    // to -21 dB. The band-limited wave must not.
    constexpr int rate = 48000;
    const std::uint32_t d = Synth::divisor(7902);
    ASSERT_EQ(d, 150u);
    const double f = static_cast<double>(timer_hz) / d;
    const Rendered run = render(steady(7902), rate, rate * 2);
    // The comparison: the same divisor and duty, sampled without band-limiting.
    std::vector<float> naive(run.out.size());
    for (std::size_t i = 0; i < naive.size(); ++i) {
        const auto clocks = static_cast<std::uint64_t>(i) * timer_hz / rate;
        naive[i] = clocks % d < (d + 1) / 2 ? A : -A;
    }
    const std::size_t from = rate / 2, count = rate;
    const double fund = amplitude_at(run.out, from, count, f, rate);
    const double naive_fund = amplitude_at(naive, from, count, f, rate);
    EXPECT_NEAR(fund, 4 / std::numbers::pi * A, 0.15 * A);
    for (const double alias : {48000 - 5 * f, 7 * f - 48000, 96000 - 11 * f}) {
        SCOPED_TRACE(alias);
        EXPECT_GT(db(amplitude_at(naive, from, count, alias, rate) / naive_fund), -25);
        EXPECT_LT(db(amplitude_at(run.out, from, count, alias, rate) / fund), -50);
    }
}

TEST(SynthSpectrum, UltrasonicToneIsNearlySilentAndItsDcIsBlocked) {
    // 62,798 Hz divides to 19: 10 clocks high, 9 low, far above hearing. What is left is the
    // duty's DC share (A/19), and the blocker takes that away too.
    constexpr int rate = 48000;
    ASSERT_EQ(Synth::divisor(62798), 19u);
    const Rendered run = render(steady(62798), rate, rate * 3);
    auto mean = [&](std::size_t from, std::size_t n) {
        double s = 0;
        for (std::size_t i = from; i < from + n; ++i) s += run.out[i];
        return s / n;
    };
    auto rms_about_mean = [&](std::size_t from, std::size_t n) {
        const double m = mean(from, n);
        double s = 0;
        for (std::size_t i = from; i < from + n; ++i) s += (run.out[i] - m) * (run.out[i] - m);
        return std::sqrt(s / n);
    };
    EXPECT_GT(mean(100, 480), 0.8 * A / 19);              // the DC is there at first
    EXPECT_LT(std::abs(mean(rate * 2, rate)), 1e-4 * A);  // and gone within seconds
    EXPECT_LT(rms_about_mean(rate, rate), 0.01 * A);      // no audible alias either
}

TEST(SynthSpectrum, SilenceAfterAToneSettlesToZero) {
    const Rendered run =
        render([](std::uint64_t n) -> std::uint16_t { return n < 100 ? 37 : 0; }, 48000, 48000 * 4);
    double worst = 0;
    for (std::size_t i = 48000 * 3; i < run.out.size(); ++i)
        worst = std::max(worst, std::abs(static_cast<double>(run.out[i])));
    EXPECT_LT(worst, 1e-3 * A);
}

// ---- Level and fade ----

TEST(SynthLevel, PeakIsAboutMinus12DbfsAtEveryPitch) {
    for (const std::uint16_t pitch : {37, 65, 110, 440, 1000, 1760, 4000, 7902}) {
        SCOPED_TRACE(pitch);
        const Rendered run = render(steady(pitch), 48000, 48000);
        float peak = 0;
        for (const float v : run.out) peak = std::max(peak, std::abs(v));
        EXPECT_GT(db(peak), -14.0);
        EXPECT_LT(db(peak), -10.0);
    }
}

TEST(SynthLevel, RampDownReachesZeroWithinAFewMsAndStopsTakingTicks) {
    constexpr int rate = 48000;
    std::uint64_t n = 0;
    Synth synth([&] { return ++n, std::uint16_t{1000}; }, rate);
    std::vector<float> out(4800);
    synth.render(out.data(), out.size());
    float before = 0;
    for (const float v : out) before = std::max(before, std::abs(v));

    synth.ramp_down();
    EXPECT_FALSE(synth.silent());
    std::vector<float> fade(rate / 100, 1.0f);  // 10 ms
    synth.render(fade.data(), fade.size());
    EXPECT_TRUE(synth.silent());
    const std::size_t ramp = rate * Synth::ramp_ms / 1000;
    for (std::size_t i = 0; i < fade.size(); ++i) {
        ASSERT_LE(std::abs(fade[i]), before) << i;
        if (i >= ramp) {
            ASSERT_EQ(fade[i], 0.0f) << i;
        }
    }
    // Gain falls smoothly: the first samples are still near full level for this wave.
    EXPECT_GT(std::abs(fade[0]) + std::abs(fade[1]) + std::abs(fade[2]), 0.5 * A);

    const std::uint64_t taken = synth.ticks_taken();
    std::vector<float> after(4800, 1.0f);
    synth.render(after.data(), after.size());
    EXPECT_EQ(synth.ticks_taken(), taken);
    EXPECT_TRUE(std::all_of(after.begin(), after.end(), [](float v) { return v == 0.0f; }));
}

}  // namespace
