// SPDX-License-Identifier: GPL-2.0-or-later
#include "console/audio/audio_output.hpp"

#include <pthread.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "console/audio/recorder.hpp"
#include "console/audio/sdl_device.hpp"
#include "console/audio/silent_sink.hpp"
#include "console/synth.hpp"

namespace console::audio {

namespace {

using namespace std::chrono_literals;

// How often the control side looks at a playing device, and at a device handed the voice.
constexpr auto watch_period = 250ms;
constexpr auto handover_period = 2ms;
// How often a silent sink that renders a recording wakes by itself: its blocks are rendered when
// the voice is looked at, and this keeps the file growing while nothing looks.
constexpr auto recording_period = 250ms;
// How long the fade-out may take a device that plays it; and the furthest run_due looks ahead.
constexpr auto ramp_wait = 100ms;
constexpr Duration furthest = 24h;

constexpr std::int64_t none = StallWatch::none;

std::int64_t ns(Duration d) {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(d).count();
}

bool quiet(const float* block, std::size_t frames) {
    return std::all_of(block, block + frames,
                       [](float s) { return std::fabs(s) < SilentSink::quiet_level; });
}

std::string seconds_text(Duration d) {
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(d).count();
    return ms % 1000 == 0 ? std::to_string(ms / 1000) + " s" : std::to_string(ms) + " ms";
}

}  // namespace

bool StallWatch::stalled(std::int64_t now_ns, std::int64_t first_block_ns,
                         std::int64_t last_block_ns) {
    if (now_ns - last_look_ns_ > max_look_gap_ns) {
        // Standing still counts neither as a hang nor against the start-up grace.
        opened_ns_ += now_ns - last_look_ns_;
        watching_since_ns_ = now_ns;
    }
    last_look_ns_ = now_ns;
    if (!started(first_block_ns, last_block_ns)) return now_ns - opened_ns_ > grace_ns_;
    return now_ns - std::max(last_block_ns, watching_since_ns_) > stall_limit_ns;
}

Drivers default_drivers() {
    return {std::make_shared<SdlDriver>(), std::make_shared<SilentDriver>()};
}

AudioOutput::AudioOutput(Timebase& clock, Drivers drivers, std::function<std::uint16_t()> next_tick,
                         std::function<void()> silence, const AudioOptions& options,
                         std::function<bool()> idle)
    : clock_(clock),
      next_tick_(std::move(next_tick)),
      silence_(std::move(silence)),
      idle_(std::move(idle)),
      options_(options) {
    if (drivers.empty()) throw std::logic_error("an audio output needs the silent sink's driver");
    silent_driver_ = drivers.back();
    drivers.pop_back();
    if (!options.mute) devices_ = std::move(drivers);
    if (!options.wav_path.empty())
        recorder_ = std::make_unique<Recorder>(options.wav_path, requested_rate);

    std::string why = options.mute ? "--mute" : "no sound driver";
    std::unique_ptr<Output> device = open_device(true, why);
    if (device) rate_ = device->rate();
    block_ = device ? device->block() : requested_frames;

    synth_ = std::make_unique<Synth>(next_tick_, rate_, idle_);
    if (recorder_) recorder_->start(rate_);
    OutputRequest request;
    request.rate = rate_;
    request.frames = block_;
    request.rate_may_change = false;
    request.fill = [this](float* out, std::size_t n) { render_block(out, n); };
    // A recording needs every sample; with nothing recorded the sink renders none.
    if (!recorder_) request.advance = [this](std::uint64_t ticks) { advance_voice(ticks); };
    request.clock = &clock_;
    std::string sink_why;
    std::unique_ptr<Output> sink = silent_driver_->open(request, sink_why);
    sink_.reset(dynamic_cast<SilentSink*>(sink.get()));
    if (!sink_) throw std::logic_error("the last audio driver gave no silent sink: " + sink_why);
    sink.release();

    const std::int64_t now = now_ns();
    if (device) {
        use_device(std::move(device), now);
    } else {
        // No device at the start is no failure of one: the sink plays for the whole run.
        start_sink(clock_.now());
        state_ = State::sink;
        set_status(false, sink_->name(), why);
    }
    if (options.own_thread) {
        control_ = std::thread([this] {
            pthread_setname_np(pthread_self(), "audio-watch");
            control_loop();
        });
    }
}

AudioOutput::~AudioOutput() {
    if (sound_ != nullptr) {
        sound_->set_queued_hook({});
        sound_->set_look_hook({});
        sound_->set_foreground_lead(0);
    }
    shutdown();
}

std::int64_t AudioOutput::now_ns() const {
    return ns(clock_.now());
}

std::unique_ptr<Output> AudioOutput::open_device(bool first, std::string& why) {
    OutputRequest request;
    request.rate = rate_;
    request.frames = requested_frames;
    request.rate_may_change = first;  // later devices play at the rate the voice renders at
    request.fill = [this](float* out, std::size_t n) { device_fill(out, n); };
    request.clock = &clock_;
    for (const std::shared_ptr<Driver>& driver : devices_) {
        if (std::unique_ptr<Output> device = driver->open(request, why)) return device;
    }
    return nullptr;
}

void AudioOutput::set_status(bool device, std::string name, std::string problem) {
    std::lock_guard lock(status_mutex_);
    status_.device = device;
    status_.name = std::move(name);
    status_.problem = std::move(problem);
}

AudioOutput::Status AudioOutput::status() const {
    std::lock_guard lock(status_mutex_);
    return status_;
}

void AudioOutput::render_block(float* out, std::size_t frames) {
    synth_->render(out, frames);
    if (recorder_) recorder_->tee(out, frames);
}

void AudioOutput::advance_voice(std::uint64_t ticks) {
    for (; ticks > 0; --ticks) {
        next_tick_();
        // The rest of an idle stretch sounds nothing: an entry queued later starts when queued.
        if (idle_ && idle_()) return;
    }
}

void AudioOutput::device_fill(float* out, std::size_t frames) {
    const std::int64_t now = now_ns();
    if (first_pull_ns_.load(std::memory_order_relaxed) == none)
        first_pull_ns_.store(now, std::memory_order_relaxed);
    last_pull_ns_.store(now, std::memory_order_relaxed);
    if (owner_.load(std::memory_order_acquire) != Owner::device) {
        // The sink still plays the voice (a hand-over), or the device is being put to rest.
        std::fill(out, out + frames, 0.0f);
        return;
    }
    render_block(out, frames);
    device_blocks_.fetch_add(1, std::memory_order_relaxed);
    if (idle_ && quiet(out, frames) && idle_()) {
        if (quiet_since_ns_.load(std::memory_order_relaxed) == none)
            quiet_since_ns_.store(now, std::memory_order_relaxed);
    } else {
        quiet_since_ns_.store(none, std::memory_order_relaxed);
    }
}

// The sink plays the voice as from `from`; the voice is the sink's until stop_sink.
void AudioOutput::start_sink(Duration from) {
    std::lock_guard lock(sink_mutex_);
    sink_->start_from(from);
    owner_.store(Owner::sink, std::memory_order_release);
}

// The sink gives the voice up, brought up to `now`. The synthesiser goes on from its own last
// sample: the ticks the sink took meanwhile are no part of its wave.
void AudioOutput::stop_sink(Duration now) {
    std::lock_guard lock(sink_mutex_);
    if (owner_.load(std::memory_order_relaxed) != Owner::sink) return;
    sink_->catch_up(now);
    sink_->halt();
    owner_.store(Owner::none, std::memory_order_release);
}

// The device plays the voice from its first block on; until then the voice waits for it.
void AudioOutput::use_device(std::unique_ptr<Output> device, std::int64_t now_ns) {
    device_ = std::move(device);
    first_pull_ns_.store(none, std::memory_order_relaxed);
    last_pull_ns_.store(none, std::memory_order_relaxed);
    quiet_since_ns_.store(none, std::memory_order_relaxed);
    watch_ = StallWatch(now_ns, ns(options_.start_grace));
    owner_.store(Owner::device, std::memory_order_release);
    device_->start();
    state_ = State::device;
    retrying_ = false;
    set_status(true, device_->name(), "");
    has_device_.store(true, std::memory_order_release);
}

// The device is gone: the sink goes on from when its next block was due, so the voice keeps
// its pace, and the device is tried again from time to time.
void AudioOutput::fall_back(std::int64_t now_ns, const std::string& why) {
    owner_.store(Owner::none, std::memory_order_release);
    const std::size_t block = device_ ? device_->block() : sink_->block();
    device_.reset();  // waits for a block being filled
    set_status(false, sink_->name(), why);
    has_device_.store(false, std::memory_order_release);
    const std::int64_t last = last_pull_ns_.load(std::memory_order_relaxed);
    const std::int64_t due =
        last == none ? now_ns
                     : last + static_cast<std::int64_t>(1'000'000'000LL * block /
                                                        static_cast<std::uint64_t>(rate_));
    start_sink(std::chrono::nanoseconds(std::min(due, now_ns)));
    state_ = State::sink;
    retrying_ = !devices_.empty();
    retry_at_ns_ = now_ns + ns(options_.retry_period);
}

// Idle and silent for a while: the device is closed, so that nothing wakes for it. The voice is
// taken from the device first, so an entry queued meanwhile is not half played by it.
void AudioOutput::try_sleep(std::int64_t now_ns) {
    owner_.store(Owner::none, std::memory_order_seq_cst);
    if (!idle_()) {
        owner_.store(Owner::device, std::memory_order_release);
        quiet_since_ns_.store(none, std::memory_order_relaxed);
        return;
    }
    device_.reset();
    state_ = State::asleep;
    // Announce the rest before looking at the voice again; notify_queued looks at the
    // announcement after the producer has published its entry. One of them sees the other.
    asleep_.store(true, std::memory_order_relaxed);
    std::atomic_thread_fence(std::memory_order_seq_cst);
    if (!idle_()) wake_device(now_ns);
}

void AudioOutput::wake_device(std::int64_t now_ns) {
    asleep_.store(false, std::memory_order_relaxed);
    std::string why;
    std::unique_ptr<Output> device = open_device(false, why);
    if (device) {
        use_device(std::move(device), now_ns);
    } else {
        fall_back(now_ns, why);
    }
}

// The sink plays on while the device starts; the device takes the voice over at its first
// block, so a slow start costs no pace.
void AudioOutput::try_again(std::int64_t now_ns) {
    for (const std::shared_ptr<Driver>& driver : devices_) driver->reset();
    std::string why;
    device_ = open_device(false, why);
    if (!device_) {
        retry_at_ns_ = now_ns + ns(options_.retry_period);
        set_status(false, sink_->name(), why);
        return;
    }
    first_pull_ns_.store(none, std::memory_order_relaxed);
    last_pull_ns_.store(none, std::memory_order_relaxed);
    device_->start();
    state_ = State::handover;
    handover_since_ns_ = now_ns;
}

void AudioOutput::finish_handover(std::int64_t now_ns) {
    const bool started = StallWatch::started(first_pull_ns_.load(std::memory_order_relaxed),
                                             last_pull_ns_.load(std::memory_order_relaxed));
    if (started && !device_->lost()) {
        stop_sink(std::chrono::nanoseconds(now_ns));
        quiet_since_ns_.store(none, std::memory_order_relaxed);
        watch_ = StallWatch(now_ns, ns(options_.start_grace));
        owner_.store(Owner::device, std::memory_order_release);
        state_ = State::device;
        retrying_ = false;
        set_status(true, device_->name(), "");
        has_device_.store(true, std::memory_order_release);
        return;
    }
    if (device_->lost() || now_ns - handover_since_ns_ > ns(options_.start_grace)) {
        device_.reset();
        state_ = State::sink;
        retry_at_ns_ = now_ns + ns(options_.retry_period);
    }
}

void AudioOutput::control_step(std::int64_t now_ns) {
    switch (state_) {
        case State::device: {
            // Gone is a device that reports itself stopped (unplugged, its server ended), or
            // one that has not asked for a block for far longer than a block lasts (a hung
            // driver), or never asked at all within the start-up grace.
            const std::int64_t last = last_pull_ns_.load(std::memory_order_relaxed);
            if (device_->lost()) {
                fall_back(now_ns, device_->name() + " was lost");
            } else if (const std::int64_t first = first_pull_ns_.load(std::memory_order_relaxed);
                       watch_.stalled(now_ns, first, last)) {
                fall_back(now_ns, StallWatch::started(first, last)
                                      ? device_->name() + " stopped asking for sound"
                                      : device_->name() + " asked for no sound within " +
                                            seconds_text(options_.start_grace));
            } else if (const std::int64_t q = quiet_since_ns_.load(std::memory_order_relaxed);
                       idle_ && !recorder_ && q != none && now_ns - q >= ns(options_.idle_close)) {
                try_sleep(now_ns);
            }
            break;
        }
        case State::asleep:
            if (!idle_()) wake_device(now_ns);
            break;
        case State::sink:
            if (retrying_ && now_ns >= retry_at_ns_) try_again(now_ns);
            break;
        case State::handover:
            finish_handover(now_ns);
            break;
    }
}

Duration AudioOutput::run_due() {
    const Duration now = clock_.now();
    control_step(ns(now));
    Duration next = now + furthest;
    switch (state_) {
        case State::device:
            next = now + watch_period;
            break;
        case State::handover:
            next = now + handover_period;
            break;
        case State::asleep:
            break;  // notify_queued wakes it
        case State::sink:
            // Nothing to look after but the next try of the device, if any.
            if (retrying_) next = std::chrono::nanoseconds(std::max(retry_at_ns_, ns(now)));
            break;
    }
    {
        // The sink renders the recording's blocks due by now, with the voice as it was when each
        // fell due (whoever changes the queue looks first), so it need not wake for each one;
        // one that renders nothing is due only when the voice is looked at.
        std::lock_guard lock(sink_mutex_);
        if (owner_.load(std::memory_order_relaxed) == Owner::sink) {
            const Duration block_due = sink_->catch_up(clock_.now());
            next = std::min(
                next, sink_->renders() ? std::max(block_due, now + recording_period) : block_due);
        }
    }
    return next;
}

void AudioOutput::control_loop() {
    while (!control_stop_.load(std::memory_order_acquire)) {
        const Duration next = run_due();
        if (control_stop_.load(std::memory_order_acquire)) return;
        clock_.wait_until(next);
    }
}

bool AudioOutput::napping() const {
    return asleep_.load(std::memory_order_acquire) ||
           (owner_.load(std::memory_order_acquire) == Owner::sink && !sink_->renders());
}

void AudioOutput::notify_queued() {
    std::atomic_thread_fence(std::memory_order_seq_cst);
    if (asleep_.load(std::memory_order_relaxed)) clock_.wake();
}

void AudioOutput::look() {
    if (owner_.load(std::memory_order_acquire) != Owner::sink) return;
    std::lock_guard lock(sink_mutex_);
    if (owner_.load(std::memory_order_relaxed) == Owner::sink) sink_->catch_up(clock_.now());
}

void AudioOutput::shutdown() {
    std::lock_guard guard(shutdown_mutex_);
    if (shut_down_) return;
    shut_down_ = true;

    if (silence_) silence_();

    control_stop_.store(true, std::memory_order_release);
    clock_.wake();
    if (control_.joinable()) control_.join();

    synth_->ramp_down();
    if (owner_.load(std::memory_order_acquire) == Owner::device) {
        // Fade out on the device; give up waiting if it asks for nothing.
        const Duration give_up = clock_.now() + ramp_wait;
        while (!synth_->silent() && clock_.now() < give_up)
            clock_.wait_until(std::min(give_up, clock_.now() + 1ms));
    } else {
        // The sink: a recording gets what was played up to now, then the fade.
        std::lock_guard lock(sink_mutex_);
        if (owner_.load(std::memory_order_relaxed) == Owner::sink && sink_->renders()) {
            sink_->catch_up(clock_.now());
            std::vector<float> block(block_);
            for (int i = 0; i < 8 && !synth_->silent(); ++i) render_block(block.data(), block_);
        }
    }

    owner_.store(Owner::none, std::memory_order_release);
    sink_->halt();
    device_.reset();
    has_device_.store(false, std::memory_order_release);
    for (const std::shared_ptr<Driver>& driver : devices_) driver->reset();
    if (recorder_) recorder_->finish();
}

std::uint32_t AudioOutput::foreground_lead() const {
    const std::uint64_t clocks = block_ * std::uint64_t{timer_hz};
    const std::uint64_t per_tick =
        std::uint64_t{clocks_per_fast_tick} * static_cast<unsigned>(rate_);
    const auto block_ticks = static_cast<std::uint32_t>((clocks + per_tick - 1) / per_tick);
    return 2 * block_ticks + 2;  // and the synthesiser's look-ahead, under a tick
}

std::string AudioOutput::recording_problem() const {
    return recorder_ ? recorder_->problem() : std::string();
}

}  // namespace console::audio
