// SPDX-License-Identifier: GPL-2.0-or-later
// The least a program can do to keep a sound stream going through SDL2 with the game's settings:
// SDL's own driver, 48 kHz mono floats, the game's block and, through a PulseAudio server, the
// game's stream latency; the callback writes a quiet square wave and nothing else happens. The
// figure scripts measure its CPU beside the game's.
//   bare_stream SECONDS [FRAMES]

#include <SDL.h>

#include <cstdio>
#include <cstdlib>

#include "console/audio/sdl_device.hpp"

namespace {

struct Wave {
    int phase = 0;
};

void callback(void* user, Uint8* stream, int bytes) {
    auto* wave = static_cast<Wave*>(user);
    auto* out = reinterpret_cast<float*>(stream);
    const int frames = bytes / static_cast<int>(sizeof(float));
    // 440 Hz at 48 kHz: about 55 samples high, 55 low.
    for (int i = 0; i < frames; ++i, ++wave->phase)
        out[i] = (wave->phase / 55) % 2 ? 0.05f : -0.05f;
}

}  // namespace

int main(int argc, char** argv) {
    const int seconds = argc > 1 ? std::atoi(argv[1]) : 20;
    const int frames = argc > 2 ? std::atoi(argv[2]) : 512;
    // The same stream the game asks for.
    ::setenv("PULSE_LATENCY_MSEC", console::audio::SdlDriver::stream_latency_ms, 0);
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        std::fprintf(stderr, "bare_stream: %s\n", SDL_GetError());
        return 1;
    }
    Wave wave;
    SDL_AudioSpec want{};
    want.freq = 48000;
    want.format = AUDIO_F32SYS;
    want.channels = 1;
    want.samples = static_cast<Uint16>(frames);
    want.callback = callback;
    want.userdata = &wave;
    SDL_AudioSpec have{};
    const SDL_AudioDeviceID id =
        SDL_OpenAudioDevice(nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_SAMPLES_CHANGE);
    if (id == 0) {
        std::fprintf(stderr, "bare_stream: %s\n", SDL_GetError());
        return 1;
    }
    std::printf("bare_stream: %s, %d Hz, %d frames a block\n", SDL_GetCurrentAudioDriver(),
                have.freq, have.samples);
    std::fflush(stdout);
    SDL_PauseAudioDevice(id, 0);
    SDL_Delay(static_cast<Uint32>(seconds) * 1000);
    SDL_CloseAudioDevice(id);
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return 0;
}
