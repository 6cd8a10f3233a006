// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The voice's way out: SDL2 audio when a device opens, else a silent sink at the same pace;
// either way everything played can be recorded to a WAV file.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "console/clock.hpp"
#include "console/sound.hpp"

namespace console {
class Synth;
}

namespace console::audio {

class SampleRing;
class SilentSink;
class WavWriter;

struct AudioOptions {
    bool mute = false;
    std::string wav_path;
    // How long the silent sink naps at most while the voice is idle before it looks again by
    // itself (a queued entry wakes it at once).
    Duration longest_nap = std::chrono::seconds(1);
};

// Tells a hung device from a program that stood still: the device is stalled when it has not
// asked for a block for stall_limit_ns of watching without a gap. A program stopped by Ctrl-Z
// stops the device's thread too, and the time it stood still does not count.
class StallWatch {
  public:
    static constexpr std::int64_t stall_limit_ns = 1'000'000'000;
    // Looks further apart than this mean the watcher itself stood still: watching starts over.
    static constexpr std::int64_t max_look_gap_ns = 1'000'000'000;

    explicit StallWatch(std::int64_t now_ns) : last_look_ns_(now_ns), watching_since_ns_(now_ns) {}
    // One look at `now_ns`; `last_block_ns` is when the device last asked for a block.
    bool stalled(std::int64_t now_ns, std::int64_t last_block_ns);

  private:
    std::int64_t last_look_ns_;
    std::int64_t watching_since_ns_;
};

class AudioOutput {
  public:
    static constexpr int requested_rate = 48000;
    static constexpr int requested_frames = 512;

    // Opens the WAV file first (throws std::runtime_error "dotvore: cannot write FILE: reason"
    // if it cannot), then the device; falls back to the silent sink when no device opens or
    // with mute.
    AudioOutput(Sound& sound, const AudioOptions& options);
    // The same for any tick source: `next_tick` gives the pitch of each fast tick, `silence`
    // stops it at once (for the real voice, Sound::stop_sound). Given `idle` (true while nothing
    // sounds or waits), the silent sink naps through idle stretches when it records nothing;
    // the source then calls notify_queued() after queueing anything.
    AudioOutput(std::function<std::uint16_t()> next_tick, std::function<void()> silence,
                const AudioOptions& options, std::function<bool()> idle = {});
    ~AudioOutput();  // = shutdown()
    AudioOutput(const AudioOutput&) = delete;
    AudioOutput& operator=(const AudioOutput&) = delete;

    // Idempotent, any thread: silences the voice, fades out, closes the device, stops the sink
    // and finalises the WAV file.
    void shutdown();
    // Something was queued: a napping sink wakes for it. Any thread; cheap.
    void notify_queued();
    // For tests: the device stops asking for blocks, as a hung driver would; within about a
    // second the output goes on through the silent sink.
    void stall_device();
    // True while the silent sink naps through an idle stretch.
    bool napping() const;
    bool has_device() const { return has_device_.load(std::memory_order_acquire); }
    int rate() const { return rate_; }
    // After shutdown: what went wrong with the recording, if anything ("" when all is well).
    std::string recording_problem() const;

  private:
    static void audio_callback(void* self, std::uint8_t* stream, int bytes);
    bool open_device();
    void render_block(float* out, std::size_t frames);
    void start_sink(Duration start);
    void watchdog_loop();
    void writer_loop();

    std::function<std::uint16_t()> next_tick_;
    std::function<void()> silence_;
    std::function<bool()> idle_;
    Duration longest_nap_;
    Sound* sound_ = nullptr;  // whose queued hook points here, when built for the real voice
    int rate_ = requested_rate;
    int block_ = requested_frames;

    std::unique_ptr<Synth> synth_;
    std::unique_ptr<WavWriter> wav_;
    std::unique_ptr<SampleRing> ring_;
    std::thread writer_;
    std::mutex writer_mutex_;
    std::condition_variable writer_cv_;
    bool writer_stop_ = false;

    bool sdl_up_ = false;
    std::uint32_t device_ = 0;
    std::atomic<bool> has_device_{false};
    std::atomic<std::int64_t> last_callback_ns_{0};  // steady clock, when the device last pulled
    std::thread watchdog_;
    std::mutex watchdog_mutex_;
    std::condition_variable watchdog_cv_;
    bool watchdog_stop_ = false;

    RealTimebase sink_time_;
    std::unique_ptr<SilentSink> sink_;
    std::atomic<SilentSink*> running_sink_{nullptr};  // sink_ once it runs, for notify_queued
    std::thread sink_thread_;

    std::mutex shutdown_mutex_;
    bool shut_down_ = false;
};

}  // namespace console::audio
