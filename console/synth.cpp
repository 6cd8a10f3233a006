// SPDX-License-Identifier: GPL-2.0-or-later
#include "console/synth.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace console {

namespace {

constexpr int taps = 2 * Synth::kernel_half;
constexpr std::uint64_t phases = 512;  // sub-sample positions of an edge
constexpr double cutoff = 0.42;        // of the sample rate: just under Nyquist
constexpr double kaiser_beta = 7.0;
constexpr double dc_corner_hz = 2.0;

double bessel_i0(double x) {
    double sum = 1, term = 1;
    for (int k = 1; k < 40; ++k) {
        term *= (x / (2 * k)) * (x / (2 * k));
        sum += term;
        if (term < sum * 1e-17) break;
    }
    return sum;
}

// For each sub-sample phase f, the differences of a unit band-limited step placed at f: tap j
// goes to the sample j - kernel_half + 1 after the one holding the edge. Each row sums to 1, so
// the steps integrate to exact levels.
using StepTable = std::array<std::array<float, taps>, phases>;

const StepTable& step_table() {
    static const StepTable table = [] {
        StepTable t{};
        const double half = Synth::kernel_half;
        const double i0_beta = bessel_i0(kaiser_beta);
        for (std::uint64_t p = 0; p < phases; ++p) {
            const double f = static_cast<double>(p) / phases;
            std::array<double, taps> row{};
            double sum = 0;
            for (int j = 0; j < taps; ++j) {
                // Middle of the interval that sample's difference covers, relative to the edge.
                const double x = j - half + 0.5 - f;
                double w = 0;
                if (std::abs(x) < half) {
                    const double r = x / half;
                    w = bessel_i0(kaiser_beta * std::sqrt(1 - r * r)) / i0_beta;
                }
                const double a = 2 * cutoff * x * std::numbers::pi;
                const double sinc = a == 0 ? 1 : std::sin(a) / a;
                row[j] = sinc * w;
                sum += row[j];
            }
            for (int j = 0; j < taps; ++j) t[p][j] = static_cast<float>(row[j] / sum);
        }
        return t;
    }();
    return table;
}

}  // namespace

Synth::Synth(std::function<std::uint16_t()> next_tick, int rate, std::function<bool()> idle)
    : next_tick_(std::move(next_tick)),
      idle_(std::move(idle)),
      rate_(static_cast<std::uint64_t>(std::max(rate, 1))),
      ring_(ring_size, 0.0),
      leak_(std::exp(-2 * std::numbers::pi * dc_corner_hz / static_cast<double>(rate_))) {
    step_table();  // built here rather than in the first audio callback
    ramp_length_ = static_cast<std::uint32_t>(std::max<std::uint64_t>(1, rate_ * ramp_ms / 1000));
}

void Synth::ramp_down() {
    ramp_requested_.store(true, std::memory_order_release);
}

void Synth::start_pitch(std::uint16_t pitch) {
    const std::uint32_t d = divisor(pitch);
    if (d == divisor_) return;  // same pitch: the wave runs on in phase
    if (d == 0) {
        if (level_ != 0) add_edge(clock_, 0);
        divisor_ = 0;
        return;
    }
    if (level_ == 0) add_edge(clock_, +1);
    // A new pitch begins a fresh half-cycle at the tick where it starts, from the level the wave
    // is at: high lasts ceil(D/2) clocks, low floor(D/2).
    next_edge_ = clock_ + (level_ > 0 ? (d + 1) / 2 : d / 2);
    divisor_ = d;
}

void Synth::add_edge(std::uint64_t clock, int new_level) {
    const double delta = new_level - level_;
    level_ = new_level;
    const std::uint64_t units = clock * rate_;
    std::uint64_t sample = units / timer_hz;
    std::uint64_t phase = ((units % timer_hz) * phases + timer_hz / 2) / timer_hz;
    if (phase == phases) {
        phase = 0;
        ++sample;
    }
    const auto& row = step_table()[phase];
    const auto first = static_cast<std::int64_t>(sample) - kernel_half + 1;
    const auto emitted = static_cast<std::int64_t>(pos_);
    for (int j = 0; j < taps; ++j) {
        // Parts of a step that fall before the first sample not yet emitted go into it.
        const std::int64_t at = std::max(first + j, emitted);
        ring_[static_cast<std::size_t>(at) & (ring_size - 1)] += delta * row[j];
    }
}

void Synth::advance_to(std::uint64_t limit) {
    while (clock_ < limit) {
        if (clock_ == tick_end_) {
            const bool was_idle = idle_ && idle_();
            const std::uint16_t pitch = next_tick_();
            ++ticks_taken_;
            if (!was_idle || pitch != 0) {
                idle_run_ = false;
            } else if (!idle_run_) {
                idle_run_ = true;
                idle_start_ = clock_;
                saved_level_ = level_;
                saved_divisor_ = divisor_;
                saved_next_edge_ = next_edge_;
            }
            tick_end_ += clocks_per_fast_tick;
            start_pitch(pitch);
        }
        const std::uint64_t end = std::min(tick_end_, limit);
        while (divisor_ != 0 && next_edge_ < end) {
            const std::uint64_t at = next_edge_;
            const int to = -level_;
            // Rising edges start ceil(D/2) clocks of high, falling ones floor(D/2) of low.
            next_edge_ = at + (to > 0 ? (divisor_ + 1) / 2 : divisor_ / 2);
            add_edge(at, to);
        }
        clock_ = end;
    }
}

void Synth::restart_after_idle() {
    idle_run_ = false;
    const std::uint64_t next = clock_of_sample(pos_);
    if (idle_start_ >= next) {
        // The last entry's end has not been rendered yet: the new one follows it as if it had
        // been waiting, the fall to silence taken back and the wave running on.
        if (level_ != saved_level_) add_edge(idle_start_, saved_level_);
        divisor_ = saved_divisor_;
        next_edge_ = saved_next_edge_;
        clock_ = tick_end_ = idle_start_;
        return;
    }
    clock_ = tick_end_ = next;
}

void Synth::render(float* out, std::size_t frames) {
    std::size_t done = 0;
    while (done < frames) {
        if (silent_.load(std::memory_order_relaxed)) {
            std::fill(out + done, out + frames, 0.0f);
            pos_ += frames - done;
            return;
        }
        if (!ramping_ && ramp_requested_.load(std::memory_order_acquire)) {
            ramping_ = true;
            ramp_left_ = ramp_length_;
        }
        if (idle_run_ && !idle_()) restart_after_idle();
        const std::size_t n = std::min(chunk, frames - done);
        // Every edge up to kernel_half samples past this chunk reaches into it.
        const std::uint64_t horizon = (pos_ + n + kernel_half) * timer_hz;
        advance_to((horizon + rate_ - 1) / rate_);

        for (std::size_t k = 0; k < n; ++k) {
            const std::size_t idx = (pos_ + k) & (ring_size - 1);
            integrator_ = integrator_ * leak_ + ring_[idx];
            ring_[idx] = 0;
            if (std::abs(integrator_) < 1e-30) integrator_ = 0;  // no denormals in long silences
            double v = integrator_ * level;
            if (ramping_) {
                v *= static_cast<double>(ramp_left_) / ramp_length_;
                if (ramp_left_ > 0) --ramp_left_;
            }
            out[done + k] = static_cast<float>(v);
        }
        pos_ += n;
        done += n;
        if (ramping_ && ramp_left_ == 0) silent_.store(true, std::memory_order_release);
    }
}

}  // namespace console
