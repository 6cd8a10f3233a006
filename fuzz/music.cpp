// SPDX-License-Identifier: GPL-2.0-or-later
// Random music strings on a simulated console: every text ends normally or with one of the
// program-ending messages, never crashes or hangs, and every entry it queues is well formed.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "console/console.hpp"
#include "console/program_end.hpp"

namespace {

[[noreturn]] void fail(const char* what) {
    std::fprintf(stderr, "music fuzz: %s\n", what);
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Long texts of long notes only take longer to read, they find nothing new.
    if (size > 2048) return 0;
    console::SimConsole sim;
    console::Sound& sound = sim.console.sound;
    // Stored values for "X" and "=" to find: text 0 the scale, text 1 refers to itself,
    // number 0 an integer, number 1 a real.
    sound.store_text("cc#dd#eff#gg#aa#b");
    sound.store_text("l64 c x" + sound.text_reference(1));
    sound.store_integer(120);
    sound.store_real(2.5);
    sound.set_tap([&](const console::ToneEntry& e) {
        if (e.duration == 0) fail("entry of no fast ticks");
        if (e.pitch != 0 && e.pitch < 37) fail("pitch below 37 Hz");
        if (sound.waiting() > console::Sound::queue_capacity)
            fail("more entries waiting than the queue holds");
    });
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    try {
        sound.play_music(text);
    } catch (const console::ProgramEnd& e) {
        const std::string m = e.message();
        if (m != console::illegal_function_call_message && m != console::type_mismatch_message)
            fail("unexpected program end");
    }
    if (sound.waiting() > console::Sound::queue_capacity) fail("queue over capacity");
    sound.stop_sound();
    if (!sound.voice().idle() || sound.waiting() != 0) fail("stop_sound left sound");
    return 0;
}
