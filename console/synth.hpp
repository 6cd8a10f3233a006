// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// Turns the voice's fast ticks into audio samples: the timer's square wave, with edges placed at
// their exact times and band-limited, then a DC blocker. Time is kept in whole numbers: one unit
// is 1/(timer_hz x rate) s, so the clock, the fast ticks and the samples never drift apart.

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include "console/sound.hpp"

namespace console {

class Synth {
  public:
    // Level of the square wave (full scale is 1): it swings between +level and -level, about
    // -13 dBFS; the band-limited edges overshoot that by about a quarter, to about -11 dBFS.
    static constexpr float level = 0.22f;
    // Half the width of the band-limited step, in samples: also the look-ahead of the rendering.
    static constexpr int kernel_half = 16;
    // How long ramp_down takes to reach silence.
    static constexpr int ramp_ms = 3;

    // `next_tick` is asked for one fast tick at a time (the pitch sounding during it, 0 for
    // silence); `rate` is the sample rate in Hz. Given `idle` (true while the voice has nothing
    // to sound), an entry that arrives after the voice fell idle starts at the first sample not
    // yet rendered, not behind the silent ticks already taken ahead; and while the last entry's
    // end is only taken ahead, not rendered, exactly where that entry ended.
    Synth(std::function<std::uint16_t()> next_tick, int rate, std::function<bool()> idle = {});

    // Fills `out` with the next `frames` samples, asking for the ticks they need.
    void render(float* out, std::size_t frames);
    // Fades the output to zero within ramp_ms, after which it stays silent and no more ticks are
    // taken. Safe from any thread.
    void ramp_down();
    // True once the ramp has finished. Safe from any thread.
    bool silent() const { return silent_.load(std::memory_order_acquire); }

    int rate() const { return static_cast<int>(rate_); }
    std::uint64_t ticks_taken() const { return ticks_taken_; }
    std::uint64_t frames_rendered() const { return pos_; }

    // The sample in which fast tick `n` (counted from 0) begins: floor(n x 2048 x rate / timer_hz).
    static std::uint64_t tick_start_sample(std::uint64_t n, int rate) {
        return n * clocks_per_fast_tick * static_cast<std::uint64_t>(rate) / timer_hz;
    }
    // The timer's divisor for a pitch (0 for silence): the wave sounds at timer_hz / divisor.
    static std::uint32_t divisor(std::uint16_t pitch) {
        if (pitch == 0) return 0;
        const std::uint32_t d = timer_hz / pitch;
        return d < 2 ? 2 : d;
    }

  private:
    static constexpr std::size_t ring_size = 4096;  // power of two
    static constexpr std::size_t chunk = 1024;      // samples rendered per pass of the loop

    // Generates every tick and edge that begins before clock `limit`.
    void advance_to(std::uint64_t limit);
    void start_pitch(std::uint16_t pitch);
    // An entry came while the ticks taken ahead were idle ones: they are taken back.
    void restart_after_idle();
    // The first timer clock at or after the start of sample `sample`.
    std::uint64_t clock_of_sample(std::uint64_t sample) const {
        return (sample * timer_hz + rate_ - 1) / rate_;
    }
    void add_edge(std::uint64_t clock, int new_level);

    std::function<std::uint16_t()> next_tick_;
    std::function<bool()> idle_;
    std::uint64_t rate_;

    std::uint64_t pos_ = 0;          // next sample to emit
    std::uint64_t clock_ = 0;        // timer clocks generated so far
    std::uint64_t tick_end_ = 0;     // clock at which the current tick ends
    std::uint64_t ticks_taken_ = 0;  // ticks asked for so far
    std::uint32_t divisor_ = 0;      // of the sounding pitch; 0 while silent
    int level_ = 0;                  // +1 high, -1 low, 0 silent
    std::uint64_t next_edge_ = 0;    // clock of the next edge while sounding

    // Since the voice fell idle, every tick taken found it so: from clock idle_start_, where the
    // wave was as the saved fields say.
    bool idle_run_ = false;
    std::uint64_t idle_start_ = 0;
    int saved_level_ = 0;
    std::uint32_t saved_divisor_ = 0;
    std::uint64_t saved_next_edge_ = 0;

    std::vector<double> ring_;  // band-limited steps, as differences, by sample
    double integrator_ = 0;     // leaky: integrates the steps and blocks DC in one
    double leak_;

    std::atomic<bool> ramp_requested_{false};
    std::atomic<bool> silent_{false};
    bool ramping_ = false;
    std::uint32_t ramp_left_ = 0;
    std::uint32_t ramp_length_ = 1;
};

}  // namespace console
