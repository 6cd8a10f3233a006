// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// A key press as the PC's keyboard gives it (a scan code and a character, character 0 for the
// special keys), and the one table that every front end turns its keys into PC keys with: the
// front end names a key by its place on the keyboard (or the character it typed) and the
// modifiers held; the table gives the PC key, so every front end gives the same for the same key.

#include <cstdint>
#include <optional>

namespace console {

struct Keystroke {
    std::uint8_t scan_code = 0;  // the key's place on the PC's keyboard (0: not known)
    std::uint8_t char_code = 0;  // the character typed; 0 for a special key

    // An ordinary key by its character alone (scan code unknown), and a special key by its code.
    static Keystroke character(std::uint8_t c) { return {0, c}; }
    static Keystroke key(std::uint8_t scan) { return {scan, 0}; }
    bool special() const { return char_code == 0; }
    bool operator==(const Keystroke&) const = default;
};

namespace key_code {
inline constexpr std::uint8_t up = 72;
inline constexpr std::uint8_t left = 75;
inline constexpr std::uint8_t right = 77;
inline constexpr std::uint8_t down = 80;
inline constexpr std::uint8_t f1 = 59;  // F1..F10 are 59..68
inline constexpr std::uint8_t f11 = 133;
inline constexpr std::uint8_t f12 = 134;
inline constexpr std::uint8_t home = 71;
inline constexpr std::uint8_t end = 79;
inline constexpr std::uint8_t page_up = 73;
inline constexpr std::uint8_t page_down = 81;
inline constexpr std::uint8_t insert = 82;
inline constexpr std::uint8_t del = 83;
inline constexpr std::uint8_t back_tab = 15;  // Shift-Tab
// Ordinary keys with control codes.
inline constexpr std::uint8_t enter = 13;
inline constexpr std::uint8_t line_feed = 10;  // Ctrl-J, Ctrl+Enter
inline constexpr std::uint8_t backspace = 8;
inline constexpr std::uint8_t ctrl_c = 3;
inline constexpr std::uint8_t tab = 9;
inline constexpr std::uint8_t escape = 27;
}  // namespace key_code

// The keys that type no character of their own, by their place on the keyboard. The grey
// arrows and editing keys and the keypad's are told apart: only the keypad's type digits.
enum class KeyPosition : std::uint8_t {
    escape,
    backspace,
    tab,
    enter,
    up,
    left,
    right,
    down,
    home,
    end,
    page_up,
    page_down,
    insert,
    del,
    f1,
    f2,
    f3,
    f4,
    f5,
    f6,
    f7,
    f8,
    f9,
    f10,
    f11,
    f12,
    keypad_0,
    keypad_1,
    keypad_2,
    keypad_3,
    keypad_4,
    keypad_5,
    keypad_6,
    keypad_7,
    keypad_8,
    keypad_9,
    keypad_period,
    keypad_enter,
    keypad_plus,
    keypad_minus,
    keypad_multiply,
    keypad_divide,
};

struct Modifiers {
    bool shift = false;
    bool ctrl = false;
    bool alt = false;
    // The keypad types digits (Num Lock on; Shift turns it round, as on the PC).
    bool num_lock = false;
};

// The PC key of a key that types no character of its own, with the modifiers held. The arrows
// (the keypad's too, while it does not type digits) are 72, 75, 77, 80 whatever is held; nullopt
// where the PC gives nothing (the keypad's 5 without Num Lock).
std::optional<Keystroke> pc_key(KeyPosition position, Modifiers held);

// The PC key of a character key: `c` is the printable ASCII character it types (the layout and
// Shift applied), or with Ctrl or Alt the character of the key itself. Ctrl gives the control
// codes (Ctrl-A 1 .. Ctrl-Z 26, Ctrl-C 3 being the break), Alt the PC's Alt codes (character 0:
// Alt+letter the letter's scan code, Alt+1 .. Alt+0 120..129). nullopt for anything else (beyond
// ASCII, Ctrl with Alt, Ctrl with a key that has no control code).
std::optional<Keystroke> pc_key(char c, Modifiers held);

}  // namespace console
