// SPDX-License-Identifier: GPL-2.0-or-later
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
#include "console/fast_tick.hpp"
#include "console/keyboard.hpp"

namespace console {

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
    // How deeply "X" references may nest: a stored text that refers to itself ends with
    // "Illegal function call" at this depth instead of reading on for ever.
    static constexpr int max_reference_depth = 16;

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
    // Nothing sounds and nothing waits, as of now.
    bool idle() const;
    // Sees every entry as it is queued (tests).
    void set_tap(std::function<void(const ToneEntry&)> tap) { tap_ = std::move(tap); }
    // How many fast ticks ahead of the voice a foreground entry may be queued: 0 (the default)
    // queues it when the entry before it has finished. An output that renders the voice in
    // blocks sets one block and a little more, so that each entry is in the queue before the
    // block in which the one before it ends: foreground entries then join without a gap.
    void set_foreground_lead(std::uint32_t ticks) {
        foreground_lead_.store(ticks, std::memory_order_relaxed);
    }
    // Told after every entry is published, on the producer's thread: an output that sleeps
    // while the voice is idle wakes on it. Set while no entry is being queued.
    void set_queued_hook(std::function<void()> hook) { queued_hook_ = std::move(hook); }
    // Told before the producer looks at the queue: an output that moves the voice on only when
    // it is looked at (one that plays to nobody) brings it up to the present. Set while no
    // entry is being queued.
    void set_look_hook(std::function<void()> hook) { look_hook_ = std::move(hook); }

  private:
    friend class Voice;
    Keyboard& keyboard_;
    Timebase& timebase_;
    Voice voice_{*this};
    std::function<void(const ToneEntry&)> tap_;
    std::function<void()> queued_hook_;
    std::function<void()> look_hook_;
    std::atomic<std::uint32_t> foreground_lead_{0};

    // --- The music state: changed only by music strings, kept from one text to the next. ---
    enum class Articulation { normal, legato, staccato };
    int tempo_ = 120;
    int octave_ = 4;
    int length_ = 4;
    Articulation articulation_ = Articulation::normal;
    bool background_ = false;

    // --- The tone queue: a ring the game thread appends to and the voice takes from. ---
    // The entry at the head is the one sounding; the rest wait behind it. The head and the fast
    // ticks already sounded of the head entry move together in one atomic word, so stop_sound
    // (any thread) can empty the ring and silence the voice in one compare-and-swap.
    static constexpr std::size_t ring_size = 512;  // a power of two above 256 + 1
    static constexpr std::uint64_t ring_mask = ring_size - 1;
    static constexpr unsigned elapsed_bits = 16;
    std::array<std::atomic<std::uint32_t>, ring_size> slots_{};  // duration << 16 | pitch
    std::atomic<std::uint64_t> position_{0};  // head << 16 | fast ticks sounded of the head entry
    std::atomic<std::uint64_t> tail_{0};      // entries ever appended; written by the producer only

    // Fast ticks left of the sounding entry and entries in the ring (sounding one included).
    struct QueueView {
        std::uint32_t left = 0;
        std::uint64_t count = 0;
    };
    QueueView view() const;
    void look() const {
        if (look_hook_) look_hook_();
    }
    void enqueue(ToneEntry entry);
    // Fast ticks the voice has still to sound of what is queued.
    std::uint64_t ticks_ahead() const;
    // Waits (sleeping, never spinning) while `blocked()` holds, delivering key events and
    // ending the program on a break request. Each sleep lasts until the moment the wait can end
    // if the voice keeps its pace: `to_go()` fast ticks from now.
    template <typename Blocked, typename ToGo>
    void wait_while(Blocked blocked, ToGo to_go);
    void check_break();

    // --- Music strings. ---
    class Reader;
    void play(std::string_view text, int depth);
    void queue_note(int pitch_hz, std::uint32_t duration);
    std::uint32_t note_ticks(int length) const;

    // --- Stored values that music strings refer to. ---
    struct StoredNumber {
        bool real = false;
        std::int16_t integer = 0;
        double value = 0.0;
    };
    std::vector<std::string> texts_;
    std::vector<StoredNumber> numbers_;  // integers and reals share one run of handles
    long stored_number(char kind, std::uint16_t handle) const;
};

}  // namespace console
