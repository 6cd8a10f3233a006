// SPDX-License-Identifier: GPL-2.0-or-later
// How long a tone takes from being queued to being heard at a sound server's output. The game's
// own output plays tones through the device it would use; the server's monitor, recorded with a
// low latency, comes in on standard input (bare 16-bit mono samples at 48 kHz), each chunk
// stamped as it arrives; a tone's first loud sample, placed within its chunk, is when it was
// heard. The monitor's own recording adds a little, so the figures are upper bounds.
//   parec -d SINK.monitor --format=s16le --rate=48000 --channels=1 --raw --latency-msec=1 |
//       sound_latency [TONES]

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <optional>
#include <random>
#include <thread>
#include <vector>

#include "console/audio/audio_output.hpp"
#include "console/clock.hpp"
#include "console/keyboard.hpp"
#include "console/screen.hpp"
#include "console/sound.hpp"

namespace {

using Clock = std::chrono::steady_clock;

// The monitor as it arrives: the time its first loud sample after `armed` was heard.
class Monitor {
  public:
    void arm(Clock::time_point at) {
        std::lock_guard lock(mutex_);
        armed_ = at;
        heard_.reset();
    }
    std::optional<Clock::time_point> heard() {
        std::lock_guard lock(mutex_);
        return heard_;
    }
    bool ended() const { return ended_.load(); }

    void read_stdin() {
        std::vector<std::int16_t> chunk(4800);
        for (;;) {
            const ssize_t n = ::read(STDIN_FILENO, chunk.data(), chunk.size() * 2);
            const Clock::time_point now = Clock::now();
            if (n <= 0) break;
            const auto count = static_cast<std::size_t>(n) / 2;
            std::lock_guard lock(mutex_);
            if (heard_ || armed_ == Clock::time_point{}) continue;
            for (std::size_t i = 0; i < count; ++i) {
                if (std::abs(chunk[i]) < 3000) continue;
                // The chunk's last sample arrived now; this one (count - i) samples earlier.
                const auto before = std::chrono::nanoseconds((count - i) * 1'000'000'000LL / 48000);
                if (now - before >= armed_) heard_ = now - before;
                break;
            }
        }
        ended_ = true;
    }

  private:
    std::mutex mutex_;
    Clock::time_point armed_{};
    std::optional<Clock::time_point> heard_;
    std::atomic<bool> ended_{false};
};

}  // namespace

int main(int argc, char** argv) {
    const int tones = argc > 1 ? std::atoi(argv[1]) : 100;
    console::RealTimebase time;
    console::Screen screen;
    console::Keyboard keyboard(screen, time);
    console::Sound sound(keyboard, time);
    console::RealTimebase audio_clock;
    console::audio::AudioOutput out(audio_clock, console::audio::default_drivers(), sound, {});
    const auto status = out.status();
    std::printf("output: %s%s%s\n", status.name.c_str(), status.problem.empty() ? "" : ", ",
                status.problem.c_str());
    Monitor monitor;
    std::thread reader([&] { monitor.read_stdin(); });
    sound.play_music("MB");

    std::mt19937 random(7);
    std::vector<double> ms;
    // The first tone waits for the device's start (a null sink renders far ahead while idle);
    // it is told apart.
    for (int k = -1; k < tones && !monitor.ended(); ++k) {
        // Apart by more than the tone and its tail, at every point of the output's block cycle.
        std::this_thread::sleep_for(std::chrono::microseconds(150'000 + random() % 100'000));
        const Clock::time_point queued = Clock::now();
        monitor.arm(queued);
        sound.tone(1000, 0.5);  // 16 fast ticks, about 27 ms
        const auto give_up = queued + std::chrono::seconds(3);
        std::optional<Clock::time_point> heard;
        while (!(heard = monitor.heard()) && Clock::now() < give_up)
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        if (!heard) continue;
        const double latency = std::chrono::duration<double, std::milli>(*heard - queued).count();
        if (k < 0)
            std::printf("first tone after the output opened: %.1f ms\n", latency);
        else
            ms.push_back(latency);
    }
    out.shutdown();
    ::close(STDIN_FILENO);
    reader.detach();
    if (ms.empty()) {
        std::printf("no tone was heard on the monitor\n");
        return 1;
    }
    std::sort(ms.begin(), ms.end());
    double sum = 0;
    for (double v : ms) sum += v;
    std::printf(
        "tones heard %zu of %d; queue to monitor: mean %.1f ms, median %.1f, 95%% %.1f, "
        "max %.1f\n",
        ms.size(), tones, sum / static_cast<double>(ms.size()), ms[ms.size() / 2],
        ms[ms.size() * 95 / 100], ms.back());
    return 0;
}
