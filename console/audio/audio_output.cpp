// SPDX-License-Identifier: GPL-2.0-or-later
#include "console/audio/audio_output.hpp"

#include <SDL.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "console/audio/sample_ring.hpp"
#include "console/audio/silent_sink.hpp"
#include "console/audio/wav_writer.hpp"
#include "console/synth.hpp"

namespace console::audio {

namespace {

using namespace std::chrono_literals;

constexpr auto watchdog_period = 250ms;
constexpr auto writer_period = 10ms;
constexpr auto header_period = 1s;
constexpr auto ramp_wait = 100ms;
constexpr std::size_t ring_samples = 1 << 18;  // over five seconds at 48 kHz

std::int64_t steady_ns() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Sound libraries beneath SDL print their probing failures (no card, no server) straight to
// standard error, which would write over the game's screen; they are silenced while the device
// is looked for.
class QuietStderr {
  public:
    QuietStderr() {
        std::fflush(stderr);
        saved_ = ::dup(STDERR_FILENO);
        const int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
        if (saved_ >= 0 && null >= 0) ::dup2(null, STDERR_FILENO);
        if (null >= 0) ::close(null);
    }
    ~QuietStderr() {
        if (saved_ < 0) return;
        std::fflush(stderr);
        ::dup2(saved_, STDERR_FILENO);
        ::close(saved_);
    }
    QuietStderr(const QuietStderr&) = delete;
    QuietStderr& operator=(const QuietStderr&) = delete;

  private:
    int saved_ = -1;
};

}  // namespace

AudioOutput::AudioOutput(std::function<std::uint16_t()> next_tick, std::function<void()> silence,
                         const AudioOptions& options, std::function<bool()> idle)
    : next_tick_(std::move(next_tick)),
      silence_(std::move(silence)),
      idle_(std::move(idle)),
      longest_nap_(options.longest_nap) {
    if (!options.wav_path.empty()) wav_ = std::make_unique<WavWriter>(options.wav_path, rate_);
    const bool device = !options.mute && open_device();

    synth_ = std::make_unique<Synth>(next_tick_, rate_);
    if (wav_) {
        wav_->set_rate(rate_);
        ring_ = std::make_unique<SampleRing>(ring_samples);
        writer_ = std::thread([this] { writer_loop(); });
    }
    if (device) {
        has_device_.store(true, std::memory_order_release);
        last_callback_ns_.store(steady_ns());
        SDL_PauseAudioDevice(device_, 0);
        watchdog_ = std::thread([this] { watchdog_loop(); });
    } else {
        start_sink(sink_time_.now());
    }
}

AudioOutput::~AudioOutput() {
    if (sound_ != nullptr) sound_->set_queued_hook({});
    shutdown();
}

bool AudioOutput::open_device() {
    // The program handles its own signals; SDL must not take SIGINT or SIGTERM.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    const QuietStderr quiet;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
    sdl_up_ = true;
    SDL_AudioSpec want{};
    want.freq = requested_rate;
    want.format = AUDIO_F32SYS;
    want.channels = 1;
    want.samples = requested_frames;
    want.callback = &AudioOutput::audio_callback;
    want.userdata = this;
    SDL_AudioSpec have{};
    // Only opening tells whether there is a device: SDL_Init succeeds on machines without sound.
    device_ =
        SDL_OpenAudioDevice(nullptr, 0, &want, &have,
                            SDL_AUDIO_ALLOW_FREQUENCY_CHANGE | SDL_AUDIO_ALLOW_SAMPLES_CHANGE);
    if (device_ == 0 || have.freq <= 0) {
        if (device_ != 0) SDL_CloseAudioDevice(device_);
        device_ = 0;
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        sdl_up_ = false;
        return false;
    }
    rate_ = have.freq;
    if (have.samples > 0) block_ = have.samples;
    return true;
}

void AudioOutput::audio_callback(void* self, std::uint8_t* stream, int bytes) {
    auto* out = static_cast<AudioOutput*>(self);
    out->render_block(reinterpret_cast<float*>(stream),
                      static_cast<std::size_t>(bytes) / sizeof(float));
    out->last_callback_ns_.store(steady_ns(), std::memory_order_relaxed);
}

void AudioOutput::render_block(float* out, std::size_t frames) {
    synth_->render(out, frames);
    if (ring_) ring_->push(out, frames);
}

void AudioOutput::start_sink(Duration start) {
    // A recording needs every block, silent or not, so a recording sink never naps.
    SilentSink::Idle idle;
    if (idle_ && !wav_) idle = idle_;
    sink_ = std::make_unique<SilentSink>(
        sink_time_, rate_, static_cast<std::size_t>(block_),
        [this](float* out, std::size_t n) { render_block(out, n); }, std::move(idle), longest_nap_);
    running_sink_.store(sink_.get(), std::memory_order_release);
    sink_thread_ = std::thread([this, start] { sink_->run(start); });
}

bool StallWatch::stalled(std::int64_t now_ns, std::int64_t last_block_ns) {
    if (now_ns - last_look_ns_ > max_look_gap_ns) watching_since_ns_ = now_ns;
    last_look_ns_ = now_ns;
    return now_ns - std::max(last_block_ns, watching_since_ns_) > stall_limit_ns;
}

void AudioOutput::stall_device() {
    std::lock_guard lock(watchdog_mutex_);
    if (device_ != 0) SDL_PauseAudioDevice(device_, 1);
}

bool AudioOutput::napping() const {
    const SilentSink* sink = running_sink_.load(std::memory_order_acquire);
    return sink != nullptr && sink->napping();
}

void AudioOutput::notify_queued() {
    if (SilentSink* sink = running_sink_.load(std::memory_order_acquire)) sink->wake();
}

void AudioOutput::watchdog_loop() {
    std::unique_lock lock(watchdog_mutex_);
    StallWatch watch(steady_ns());
    while (!watchdog_cv_.wait_for(lock, watchdog_period, [this] { return watchdog_stop_; })) {
        // Gone is a device SDL reports stopped (unplugged, its server ended), or one that has
        // not asked for a block for far longer than a block lasts (a hung driver).
        const bool stopped = SDL_GetAudioDeviceStatus(device_) == SDL_AUDIO_STOPPED;
        const bool stalled =
            watch.stalled(steady_ns(), last_callback_ns_.load(std::memory_order_relaxed));
        if (!stopped && !stalled) continue;
        // Close it (this waits for any callback still running), then let the sink go on from
        // when the next block was due, so the voice keeps its pace.
        SDL_CloseAudioDevice(device_);
        device_ = 0;
        has_device_.store(false, std::memory_order_release);
        const Duration next_due = std::chrono::nanoseconds(last_callback_ns_.load()) +
                                  std::chrono::nanoseconds(1'000'000'000LL * block_ / rate_);
        start_sink(next_due);
        return;
    }
}

void AudioOutput::writer_loop() {
    std::vector<std::int16_t> chunk(8192);
    auto last_header = std::chrono::steady_clock::now();
    std::unique_lock lock(writer_mutex_);
    for (;;) {
        const bool stopping = writer_stop_;
        lock.unlock();
        while (const std::size_t n = ring_->pop(chunk.data(), chunk.size()))
            wav_->write(chunk.data(), n);
        if (std::chrono::steady_clock::now() - last_header >= header_period) {
            wav_->update_header();
            last_header = std::chrono::steady_clock::now();
        }
        lock.lock();
        if (stopping) return;
        writer_cv_.wait_for(lock, writer_period, [this] { return writer_stop_; });
    }
}

void AudioOutput::shutdown() {
    std::lock_guard guard(shutdown_mutex_);
    if (shut_down_) return;
    shut_down_ = true;

    if (silence_) silence_();

    if (watchdog_.joinable()) {
        {
            std::lock_guard lock(watchdog_mutex_);
            watchdog_stop_ = true;
        }
        watchdog_cv_.notify_all();
        watchdog_.join();
    }

    // Fade out on whichever path renders; give up waiting if nothing is pulling samples.
    synth_->ramp_down();
    const auto give_up = std::chrono::steady_clock::now() + ramp_wait;
    const auto faded = [this] { return synth_->silent() || napping(); };  // a nap is silence
    while (!faded() && std::chrono::steady_clock::now() < give_up) std::this_thread::sleep_for(1ms);

    if (device_ != 0) {
        SDL_CloseAudioDevice(device_);
        device_ = 0;
        has_device_.store(false, std::memory_order_release);
    }
    if (sdl_up_) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        sdl_up_ = false;
    }
    if (sink_) {
        sink_->stop();
        if (sink_thread_.joinable()) sink_thread_.join();
    }

    if (writer_.joinable()) {
        {
            std::lock_guard lock(writer_mutex_);
            writer_stop_ = true;
        }
        writer_cv_.notify_all();
        writer_.join();
    }
    if (wav_) wav_->finish();
}

std::string AudioOutput::recording_problem() const {
    if (!wav_) return {};
    std::string problem = wav_->error();
    if (ring_ && ring_->dropped() > 0 && problem.empty())
        problem =
            "recording " + wav_->path() + " lost " + std::to_string(ring_->dropped()) + " samples";
    return problem;
}

}  // namespace console::audio
