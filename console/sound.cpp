// SPDX-License-Identifier: GPL-2.0-or-later
// The tone queue and the voice that empties it. Music strings fill the queue from music.cpp.
#include "console/sound.hpp"

#include <algorithm>
#include <cmath>

#include "console/fast_tick.hpp"
#include "console/program_end.hpp"

namespace console {

namespace {

constexpr std::uint32_t pack(ToneEntry e) {
    return static_cast<std::uint32_t>(e.duration) << 16 | e.pitch;
}
constexpr ToneEntry unpack(std::uint32_t v) {
    return ToneEntry{static_cast<std::uint16_t>(v >> 16), static_cast<std::uint16_t>(v & 0xffff)};
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// The voice (consumer): runs on the audio thread, or inside simulated waits.

std::uint16_t Voice::tick() {
    std::uint64_t pos = sound_.position_.load(std::memory_order_acquire);
    const std::uint64_t head = pos >> Sound::elapsed_bits;
    if (head == sound_.tail_.load(std::memory_order_acquire)) return 0;  // idle
    const ToneEntry e =
        unpack(sound_.slots_[head & Sound::ring_mask].load(std::memory_order_relaxed));
    const std::uint64_t sounded = (pos & 0xffff) + 1;
    const std::uint64_t next = sounded >= e.duration ? (head + 1) << Sound::elapsed_bits : pos + 1;
    // Fails only when stop_sound emptied the ring meanwhile: the voice is silent from then on.
    if (!sound_.position_.compare_exchange_strong(pos, next, std::memory_order_acq_rel)) return 0;
    return e.pitch;
}

bool Voice::idle() const {
    return (sound_.position_.load(std::memory_order_acquire) >> Sound::elapsed_bits) ==
           sound_.tail_.load(std::memory_order_acquire);
}

// ---------------------------------------------------------------------------------------------
// The queue (producer side).

Sound::Sound(Keyboard& keyboard, Timebase& timebase) : keyboard_(keyboard), timebase_(timebase) {
    keyboard_.add_break_listener([this] { stop_sound(); });
}

Sound::QueueView Sound::view() const {
    const std::uint64_t pos = position_.load(std::memory_order_acquire);
    const std::uint64_t head = pos >> elapsed_bits;
    const std::uint64_t tail = tail_.load(std::memory_order_acquire);
    QueueView v;
    v.count = tail - head;
    if (v.count != 0) {
        const ToneEntry e = unpack(slots_[head & ring_mask].load(std::memory_order_relaxed));
        const auto sounded = static_cast<std::uint32_t>(pos & 0xffff);
        v.left = e.duration > sounded ? e.duration - sounded : 0;
    }
    return v;
}

std::size_t Sound::waiting() const {
    look();
    const QueueView v = view();
    return v.count == 0 ? 0 : static_cast<std::size_t>(v.count - 1);
}

bool Sound::idle() const {
    look();
    return (position_.load(std::memory_order_acquire) >> elapsed_bits) ==
           tail_.load(std::memory_order_acquire);
}

void Sound::stop_sound() {
    std::uint64_t pos = position_.load(std::memory_order_acquire);
    for (;;) {
        const std::uint64_t tail = tail_.load(std::memory_order_acquire);
        if (position_.compare_exchange_weak(pos, tail << elapsed_bits, std::memory_order_acq_rel))
            return;
    }
}

void Sound::check_break() {
    if (keyboard_.take_break()) {
        stop_sound();
        keyboard_.end_on_break();
    }
}

template <typename Blocked, typename ToGo>
void Sound::wait_while(Blocked blocked, ToGo to_go) {
    // Every entry passes here before it is published: the voice is brought up to the present, so
    // that an idle voice starts the entry now and not where it was last looked at.
    look();
    if (!blocked()) return;
    for (;;) {
        keyboard_.deliver_key_event();
        check_break();
        look();
        if (!blocked()) return;
        // A break request or a key wakes the wait; nothing else needs to, so it sleeps once to
        // the moment it can go on (at least one fast tick, should the voice not have moved).
        const std::uint64_t left = std::max<std::uint64_t>(to_go(), 1);
        const Duration now = timebase_.now();
        timebase_.wait_until(time_of_fast_tick(fast_ticks_at(now) + left));
    }
}

std::uint64_t Sound::ticks_ahead() const {
    const std::uint64_t pos = position_.load(std::memory_order_acquire);
    const std::uint64_t head = pos >> elapsed_bits;
    const std::uint64_t tail = tail_.load(std::memory_order_acquire);
    if (head == tail) return 0;
    std::uint64_t ahead = 0;
    for (std::uint64_t i = head; i != tail; ++i)
        ahead += unpack(slots_[i & ring_mask].load(std::memory_order_relaxed)).duration;
    // The voice may have moved on meanwhile; what it sounded of the head entry, read with it,
    // is at most its duration.
    return ahead - std::min<std::uint64_t>(pos & 0xffff, ahead);
}

void Sound::enqueue(ToneEntry entry) {
    // Foreground: every entry waits until the one before it has finished, less the lead the
    // output needs to take it without a gap; the wait ends when the queued music, all of it,
    // has sounded down to the lead.
    if (!background_) {
        const std::uint64_t lead = foreground_lead_.load(std::memory_order_relaxed);
        wait_while([this, lead] { return ticks_ahead() > lead; },
                   [this, lead] {
                       const std::uint64_t ahead = ticks_ahead();
                       return ahead - std::min(ahead, lead);
                   });
    }
    check_break();
    // Background: up to queue_capacity entries wait behind the sounding one, and a place comes
    // free when the sounding entry ends.
    if (background_)
        wait_while([this] { return view().count > queue_capacity; },
                   [this] { return std::uint64_t{view().left}; });
    const std::uint64_t tail = tail_.load(std::memory_order_relaxed);
    slots_[tail & ring_mask].store(pack(entry), std::memory_order_relaxed);
    // Publishing the entry starts an idle voice in the same step.
    tail_.store(tail + 1, std::memory_order_release);
    if (queued_hook_) queued_hook_();
    if (tap_) tap_(entry);
}

void Sound::tone(int freq_hz, double ticks) {
    keyboard_.deliver_key_event();
    if (freq_hz < 37 || freq_hz > 65535 || !(ticks >= 0.0) || ticks >= 65536.0)
        illegal_function_call();
    const double n = std::floor(ticks * 32.0 + 0.5);
    const auto fast = static_cast<std::uint16_t>(std::min(n, 65535.0));
    if (fast == 0) {
        stop_sound();
        return;
    }
    enqueue(ToneEntry{fast, static_cast<std::uint16_t>(freq_hz)});
}

}  // namespace console
