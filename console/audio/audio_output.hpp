// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The voice's way out. The drivers are tried in order (the SDL device, then the silent sink): the
// first that opens plays the voice; the last, the silent sink, keeps the same pace when no device
// opens, with --mute, and whenever the device fails or vanishes, until the device opens again.
// Everything played can also be recorded to a WAV file, whichever output plays it. All its time
// is the clock it is given.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "console/audio/output.hpp"
#include "console/clock.hpp"
#include "console/sound.hpp"

namespace console {
class Synth;
}

namespace console::audio {

class Recorder;
class SilentSink;

using Drivers = std::vector<std::shared_ptr<Driver>>;
// SDL's own driver (PulseAudio, PipeWire, ALSA, or what SDL_AUDIODRIVER names), then the silent
// sink.
Drivers default_drivers();

struct AudioOptions {
    bool mute = false;  // only the last driver, the silent sink, is used
    std::string wav_path;
    // A device just opened may take this long to ask for its first block (a sound server that
    // renders far ahead, a device waking from suspend) before it is taken for hung.
    Duration start_grace = std::chrono::seconds(5);
    // While the sink stands in for a device that failed or vanished, the device is tried again
    // this often.
    Duration retry_period = std::chrono::seconds(3);
    // The device is closed once the voice has been idle and its output silent this long, and
    // opened again when an entry is queued (never while recording: the file keeps every block).
    Duration idle_close = std::chrono::seconds(1);
    // Whether the output runs its own thread for what falls due (watching the device, trying it
    // again, the recording's blocks). Without it the owner calls run_due() at the moments it
    // returns: tests do, on virtual time.
    bool own_thread = true;
};

// Tells a hung device from a slow one and from a program that stood still. A device has started
// once it has asked for blocks over start_span_ns: the few blocks it asks for at once to fill its
// buffer when it opens are no start, since a sound server may read the first of them only
// seconds later. Until it has started it has `start_grace` from the opening; after that it is
// stalled when it has not asked for a block for stall_limit_ns of watching without a gap. A
// program stopped by Ctrl-Z stops the device's thread too, and the time it stood still does not
// count.
class StallWatch {
  public:
    static constexpr std::int64_t stall_limit_ns = 1'000'000'000;
    static constexpr std::int64_t start_span_ns = 200'000'000;
    static constexpr std::int64_t default_grace_ns = 5'000'000'000;
    // Looks further apart than this mean the watcher itself stood still: watching starts over.
    static constexpr std::int64_t max_look_gap_ns = 1'000'000'000;

    explicit StallWatch(std::int64_t now_ns, std::int64_t start_grace_ns = default_grace_ns)
        : opened_ns_(now_ns),
          last_look_ns_(now_ns),
          watching_since_ns_(now_ns),
          grace_ns_(start_grace_ns) {}
    // The time of a block never asked for.
    static constexpr std::int64_t none = std::numeric_limits<std::int64_t>::min();

    // Whether blocks asked for from `first_block_ns` to `last_block_ns` (none for none) make a
    // started device.
    static bool started(std::int64_t first_block_ns, std::int64_t last_block_ns) {
        return first_block_ns != none && last_block_ns - first_block_ns >= start_span_ns;
    }
    // One look at `now_ns`, given when the device first and last asked for a block since it
    // opened (none while it has asked for none).
    bool stalled(std::int64_t now_ns, std::int64_t first_block_ns, std::int64_t last_block_ns);

  private:
    std::int64_t opened_ns_;
    std::int64_t last_look_ns_;
    std::int64_t watching_since_ns_;
    std::int64_t grace_ns_;
};

class AudioOutput {
  public:
    static constexpr int requested_rate = 48000;
    static constexpr int requested_frames = 512;

    // Opens the WAV file first (throws std::runtime_error "dotvore: cannot write FILE: reason"
    // if it cannot), then the first driver that opens (with mute only the last). The last driver
    // must give the silent sink. `clock` is the output's own: its wake() belongs to the output,
    // so no other thread may wait on it (an output without its own thread may share one).
    AudioOutput(Timebase& clock, Drivers drivers, Sound& sound, const AudioOptions& options);
    // The same for any tick source: `next_tick` gives the pitch of each fast tick, `silence`
    // stops it at once (for the real voice, Sound::stop_sound). Given `idle` (true while nothing
    // sounds or waits), the device is closed through idle stretches when nothing is recorded;
    // the source then calls notify_queued() after queueing. Whoever looks at the source calls
    // look() first.
    AudioOutput(Timebase& clock, Drivers drivers, std::function<std::uint16_t()> next_tick,
                std::function<void()> silence, const AudioOptions& options,
                std::function<bool()> idle = {});
    ~AudioOutput();  // = shutdown()
    AudioOutput(const AudioOutput&) = delete;
    AudioOutput& operator=(const AudioOutput&) = delete;

    // Idempotent, any thread: silences the voice, fades out, closes the device, stops the sink
    // and finalises the WAV file.
    void shutdown();
    // Something was queued: a device closed through an idle stretch opens again. Any thread.
    void notify_queued();
    // The voice is about to be looked at: the silent sink brings it up to the present. Cheap
    // while a device plays. Any thread.
    void look();
    // Does what is due at the clock's present (watching the device, trying it again, hand-overs,
    // the recording's blocks) and returns the moment something is next due, at most a day
    // ahead. The output's own thread runs it; without one, its owner does.
    Duration run_due();

    // Which output plays the voice now.
    struct Status {
        bool device = false;  // a device (also while it rests closed through an idle stretch)
        std::string name;     // the device's, or "silent sink"
        std::string problem;  // why the last device failed or none opened ("" if none did)
    };
    Status status() const;
    bool has_device() const { return has_device_.load(std::memory_order_acquire); }
    // True while the output rests through an idle stretch (the device is closed), or renders
    // nothing since it plays to nobody (the silent sink with nothing recorded).
    bool napping() const;
    // Blocks of the voice the device has played (not the silence of a hand-over).
    std::uint64_t device_blocks() const { return device_blocks_.load(std::memory_order_relaxed); }
    int rate() const { return rate_; }
    // Fast ticks a foreground entry must be queued ahead of the voice for the output to take it
    // without a gap: the voice is rendered a block at a time, and the producer may wake a block
    // late.
    std::uint32_t foreground_lead() const;
    // After shutdown: what went wrong with the recording, if anything ("" when all is well).
    std::string recording_problem() const;

  private:
    // Who may advance the voice: at most one output at a time.
    enum class Owner { none, device, sink };
    // What the control side is doing with the outputs.
    enum class State { device, asleep, sink, handover };

    void render_block(float* out, std::size_t frames);
    void advance_voice(std::uint64_t ticks);
    void device_fill(float* out, std::size_t frames);
    std::unique_ptr<Output> open_device(bool first, std::string& why);
    void use_device(std::unique_ptr<Output> device, std::int64_t now_ns);
    void start_sink(Duration from);
    void stop_sink(Duration now);
    void fall_back(std::int64_t now_ns, const std::string& why);
    void try_sleep(std::int64_t now_ns);
    void wake_device(std::int64_t now_ns);
    void try_again(std::int64_t now_ns);
    void finish_handover(std::int64_t now_ns);
    void control_loop();
    void control_step(std::int64_t now_ns);
    void set_status(bool device, std::string name, std::string problem);
    std::int64_t now_ns() const;

    Timebase& clock_;
    Drivers devices_;  // every driver but the last, in order
    std::shared_ptr<Driver> silent_driver_;
    std::function<std::uint16_t()> next_tick_;
    std::function<void()> silence_;
    std::function<bool()> idle_;
    Sound* sound_ = nullptr;  // whose hooks point here, when built for the real voice
    AudioOptions options_;
    int rate_ = requested_rate;
    std::size_t block_ = requested_frames;

    std::unique_ptr<Synth> synth_;
    std::unique_ptr<Recorder> recorder_;

    std::atomic<Owner> owner_{Owner::none};
    // Clock ns of the device's first and last requests for a block; StallWatch::none while it
    // made none.
    std::atomic<std::int64_t> first_pull_ns_{StallWatch::none};
    std::atomic<std::int64_t> last_pull_ns_{StallWatch::none};
    // Since when the device's blocks have been silent with the voice idle; none while sounding.
    std::atomic<std::int64_t> quiet_since_ns_{StallWatch::none};
    std::atomic<std::uint64_t> device_blocks_{0};
    std::atomic<bool> has_device_{false};
    std::atomic<bool> asleep_{false};  // the device is closed through an idle stretch

    // Owned by the control side (run_due) once it runs (by the constructor before, by shutdown
    // after).
    State state_ = State::sink;
    std::unique_ptr<Output> device_;
    StallWatch watch_{0};
    bool retrying_ = false;
    std::int64_t retry_at_ns_ = 0;
    std::int64_t handover_since_ns_ = 0;

    // The sink, and who may move it on: the control side and whoever looks at the voice.
    std::mutex sink_mutex_;
    std::unique_ptr<SilentSink> sink_;

    std::thread control_;
    std::atomic<bool> control_stop_{false};

    mutable std::mutex status_mutex_;
    Status status_;

    std::mutex shutdown_mutex_;
    bool shut_down_ = false;
};

}  // namespace console::audio
