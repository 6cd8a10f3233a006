#pragma once
// The sound service: one square-wave voice sounding the entries of one tone queue. Music strings
// and plain tones fill the queue; the voice empties it on its own clock (the audio callback, the
// silent sink, or the simulated timebase).

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "console/clock.hpp"
#include "console/keyboard.hpp"

namespace console {

// The voice's time base: the timer's input clock, and the fast tick made of 2048 of its clocks.
inline constexpr std::uint32_t timer_hz = 1193180;
inline constexpr std::uint32_t clocks_per_fast_tick = 2048;

struct ToneEntry {
    std::uint16_t duration = 0;  // fast ticks, 1..65535
    std::uint16_t pitch = 0;     // whole hertz, 37..65535; 0 is a rest
    bool operator==(const ToneEntry&) const = default;
};

class Sound;

// The consumer side of the tone queue. Only one thread advances it at a time.
class Voice {
public:
    explicit Voice(Sound& sound) : sound_(sound) {}
    // Sounds one fast tick: returns the pitch sounding during it (0 when silent or resting) and
    // moves on, taking the next waiting entry when the current one ends.
    std::uint16_t tick();
    bool idle() const;

private:
    Sound& sound_;
};

class Sound {
public:
    static constexpr std::size_t queue_capacity = 256;

    Sound(Keyboard& keyboard, Timebase& timebase);

    void play_music(std::string_view text);
    void tone(int freq_hz, double ticks);
    // Silences the voice and discards every waiting entry. Safe from any thread.
    void stop_sound();

    // Stored values that music strings refer to: "X" takes a text reference (kind 3), "=" a
    // number reference (kind 2 for a 16-bit integer, 4 for a real).
    std::uint16_t store_text(std::string text);
    std::string text_reference(std::uint16_t handle) const;
    std::uint16_t store_integer(std::int16_t value);
    std::uint16_t store_real(double value);
    std::string number_reference(std::uint16_t handle) const;

    Voice& voice() { return voice_; }
    // Entries waiting behind the one sounding.
    std::size_t waiting() const;
    // Sees every entry as it is queued (tests).
    void set_tap(std::function<void(const ToneEntry&)> tap) { tap_ = std::move(tap); }

private:
    friend class Voice;
    Keyboard& keyboard_;
    Timebase& timebase_;
    Voice voice_{*this};
    std::function<void(const ToneEntry&)> tap_;
    // The music state, the queue and the stored values are the implementation's own.
};

}  // namespace console
