// SPDX-License-Identifier: GPL-2.0-or-later
#include "console/audio/sdl_device.hpp"

#include <SDL.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

namespace console::audio {

namespace {

// Sound libraries beneath SDL print their probing failures (no card, no server) straight to
// standard error, which would write over the game's screen; they are silenced while the device
// is looked for.
class QuietStderr {
  public:
    // Flushes first, so that text already buffered still reaches the real standard error, then
    // keeps a duplicate of the descriptor and points the original at /dev/null. If either
    // descriptor cannot be had, standard error stays as it was.
    QuietStderr() {
        std::fflush(stderr);
        saved_ = ::dup(STDERR_FILENO);
        const int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
        if (saved_ >= 0 && null >= 0) ::dup2(null, STDERR_FILENO);
        if (null >= 0) ::close(null);
    }
    ~QuietStderr() {
        if (saved_ < 0) return;
        // What stdio buffered during the silence goes to /dev/null here, before the descriptor is
        // put back.
        std::fflush(stderr);
        ::dup2(saved_, STDERR_FILENO);
        ::close(saved_);
    }
    QuietStderr(const QuietStderr&) = delete;
    QuietStderr& operator=(const QuietStderr&) = delete;

  private:
    int saved_ = -1;
};

// SDL holds a raw pointer to this object as the callback's userdata, so it must stay at one
// address while the device is open: it lives behind a unique_ptr and cannot be copied.
class SdlDevice final : public Output {
  public:
    explicit SdlDevice(Fill fill) : fill_(std::move(fill)) {}
    ~SdlDevice() override {
        // Closing in the destructor's body, before the members go, means fill_ still exists for
        // the last callback. An id of 0 means no device was opened.
        if (id_ != 0) SDL_CloseAudioDevice(id_);  // waits for a callback in progress
    }
    SdlDevice(const SdlDevice&) = delete;
    SdlDevice& operator=(const SdlDevice&) = delete;

    // Opens the default device, paused; "" or why not.
    std::string open(const OutputRequest& request, const std::string& driver);

    void start() override { SDL_PauseAudioDevice(id_, 0); }
    bool lost() const override { return SDL_GetAudioDeviceStatus(id_) == SDL_AUDIO_STOPPED; }
    int rate() const override { return rate_; }
    std::size_t block() const override { return block_; }
    std::string name() const override { return name_; }

  private:
    // SDL counts in bytes. With mono float samples, 2048 bytes are 512 frames.
    static void callback(void* self, std::uint8_t* stream, int bytes) {
        static_cast<SdlDevice*>(self)->fill_(reinterpret_cast<float*>(stream),
                                             static_cast<std::size_t>(bytes) / sizeof(float));
    }

    Fill fill_;
    SDL_AudioDeviceID id_ = 0;
    int rate_ = 0;
    std::size_t block_ = 0;
    std::string name_;
};

// Must run before another SDL call can replace the error text. With no text from SDL, `what`
// stands alone.
std::string sdl_error(const char* what) {
    const char* e = SDL_GetError();
    return e != nullptr && *e != '\0' ? std::string(what) + ": " + e : std::string(what);
}

}  // namespace

SdlDriver::SdlDriver() {
    ::setenv("PULSE_LATENCY_MSEC", stream_latency_ms, 0);
}

SdlDriver::~SdlDriver() {
    reset();
}

void SdlDriver::reset() {
    // up_ pairs each successful SDL_InitSubSystem with one quit, so a reset() followed by the
    // destructor does not quit twice.
    if (!up_) return;
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    up_ = false;
}

std::unique_ptr<Output> SdlDriver::open(const OutputRequest& request, std::string& why) {
    // Lives to the end of the function, so it covers both starting the subsystem and opening the
    // device.
    const QuietStderr quiet;
    if (!up_) {
        // The program handles its own signals; SDL must not take SIGINT or SIGTERM.
        SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
            why = sdl_error("SDL found no audio driver");
            return nullptr;
        }
        up_ = true;
    }
    const char* driver = SDL_GetCurrentAudioDriver();
    auto device = std::make_unique<SdlDevice>(request.fill);
    why = device->open(request, driver != nullptr ? driver : "unknown");
    // Dropping the device here also closes it if SDL had opened it but its rate was unusable. The
    // subsystem stays up for the next attempt, until reset().
    if (!why.empty()) return nullptr;
    return device;
}

std::string SdlDevice::open(const OutputRequest& request, const std::string& driver) {
    SDL_AudioSpec want{};
    want.freq = request.rate;
    want.format = AUDIO_F32SYS;
    want.channels = 1;
    want.samples = static_cast<std::uint16_t>(request.frames);
    want.callback = &SdlDevice::callback;
    want.userdata = this;
    SDL_AudioSpec have{};
    // Only opening tells whether there is a device: SDL_Init succeeds on machines without sound.
    const int changes = SDL_AUDIO_ALLOW_SAMPLES_CHANGE |
                        (request.rate_may_change ? SDL_AUDIO_ALLOW_FREQUENCY_CHANGE : 0);
    // Null and 0 ask for the default playback device. Format and channel count are not among the
    // allowed changes, so SDL converts those itself and the callback can rely on mono float. The
    // device starts paused, and no block is asked for until start().
    id_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, changes);
    if (id_ == 0) return sdl_error(("SDL's " + driver + " driver opened no device").c_str());
    if (have.freq <= 0) return "SDL's " + driver + " driver gave no sample rate";
    rate_ = have.freq;
    // What SDL granted counts, not what was asked for, since the block size may change on opening.
    block_ = have.samples > 0 ? have.samples : request.frames;
    std::string device_name = "default device";
    char* name = nullptr;
    SDL_AudioSpec spec{};
    // The name is allocated by SDL and freed below once copied. If the lookup fails, the generic
    // name stays and the device is still used.
    if (SDL_GetDefaultAudioInfo(&name, &spec, 0) == 0 && name != nullptr) device_name = name;
    SDL_free(name);
    name_ = driver + ": " + device_name;
    return {};
}

}  // namespace console::audio
