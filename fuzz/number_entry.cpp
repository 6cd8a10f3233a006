// SPDX-License-Identifier: GPL-2.0-or-later
// Feeds arbitrary bytes to the number conversion, and as key presses to the line entry on
// virtual time. The entry must end (on Enter with a good number, or on the break request sent
// after the last key), never crash or hang, and leave the cursor on the Screen and hidden.
//
// Input: byte 0 picks the row and byte 1 the column where the entry starts (so wrapping and
// scrolling at rows 24 and 25 are reached); the rest are keys, where a 0 byte makes the next
// byte a special key code (arrow keys included, two of which have events on).

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <string_view>

#include "console/clock.hpp"
#include "console/keyboard.hpp"
#include "console/program_end.hpp"
#include "console/screen.hpp"

namespace {

using namespace std::chrono_literals;
using console::Conversion;

[[noreturn]] void fail() {
    std::abort();
}

void check_conversion(std::string_view text) {
    const Conversion c = console::convert_entry(text);
    // Plain digit strings have an obvious value to compare with.
    if (text.empty() || text.size() > 9) return;
    long long plain = 0;
    for (char ch : text) {
        if (ch < '0' || ch > '9') return;
        plain = plain * 10 + (ch - '0');
    }
    const bool fits = plain <= 32767;
    if (fits != (c.status == Conversion::Status::ok)) fail();
    if (fits && c.value != plain) fail();
    if (!fits && c.status != Conversion::Status::overflow) fail();
}

void run_entry(const std::uint8_t* data, std::size_t size) {
    if (size < 2) return;
    constexpr std::size_t max_keys = 2048;
    console::SimTimebase timebase;
    console::Screen screen;
    console::Keyboard keyboard(screen, timebase);
    screen.set_check_point([&] { keyboard.deliver_key_event(); });
    int handled = 0;
    keyboard.key_event_on(console::ArrowKey::up);
    keyboard.key_event_on(console::ArrowKey::left);
    keyboard.bind_key_event(console::ArrowKey::up, [&] { ++handled; });
    // A handler that reaches check points of its own.
    keyboard.bind_key_event(console::ArrowKey::left, [&] { screen.read_glyph(1, 1); });

    screen.move_cursor(1 + data[0] % 25, 1 + data[1] % 80);

    console::Duration at{0};
    std::size_t keys = 0;
    for (std::size_t i = 2; i < size && keys < max_keys; ++i, ++keys) {
        console::Keystroke k = console::Keystroke::character(data[i]);
        if (data[i] == 0 && i + 1 < size) k = console::Keystroke::key(data[++i]);
        at += 1ms;
        timebase.schedule(at, [&keyboard, k] { keyboard.press(k); });
    }
    timebase.schedule(at + 5ms, [&keyboard] { keyboard.request_break(); });
    const console::Duration limit = at + 10s;
    timebase.add_listener([limit](console::Duration, console::Duration to) {
        if (to > limit) fail();  // still waiting long after the break request
    });

    try {
        (void)keyboard.input_integer();
    } catch (const console::ProgramEnd& e) {
        if (e.kind() != console::ProgramEnd::Kind::break_request) fail();
    }
    const int row = screen.cursor_row();
    const int col = screen.cursor_col();
    if (row < 1 || row > console::Screen::rows || col < 1 || col > console::Screen::cols) fail();
    if (screen.snapshot().cursor_visible) fail();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    check_conversion(std::string_view(reinterpret_cast<const char*>(data), size));
    run_entry(data, size);
    return 0;
}
