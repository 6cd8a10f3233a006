// SPDX-License-Identifier: GPL-2.0-or-later
#include "console/pc_keys.hpp"

#include <array>
#include <string_view>

namespace console {
namespace {

// The character keys of the PC's (US) keyboard, row by row from their first scan code: the
// character unshifted and shifted.
struct KeyRow {
    std::uint8_t first_scan;
    std::string_view plain;
    std::string_view shifted;
};
// The rows are indexed together: a key's scan code is first_scan plus its position, and the same
// position in `shifted` is read for the same key. Both strings of a row must therefore be equally
// long. For example, 'e' is at position 2 of the row starting at 16, so its scan code is 18.
constexpr std::array<KeyRow, 5> character_rows{{
    {2, "1234567890-=", "!@#$%^&*()_+"},
    {16, "qwertyuiop[]", "QWERTYUIOP{}"},
    {30, "asdfghjkl;'`", "ASDFGHJKL:\"~"},
    {43, "\\zxcvbnm,./", "|ZXCVBNM<>?"},
    {57, " ", " "},
}};

struct CharacterKey {
    std::uint8_t scan = 0;
    char plain = 0;  // what the key types unshifted
};

// A linear search that matches either face of a key but returns the unshifted one, so callers can
// choose Ctrl and Alt codes without caring about case: 'c' and 'C' both give scan 46 and plain
// 'c'.
std::optional<CharacterKey> character_key(char c) {
    for (const KeyRow& row : character_rows) {
        for (std::size_t i = 0; i < row.plain.size(); ++i) {
            if (row.plain[i] == c || row.shifted[i] == c) {
                return CharacterKey{static_cast<std::uint8_t>(row.first_scan + i), row.plain[i]};
            }
        }
    }
    return std::nullopt;
}

// Scan codes of the keys that type no character (the keypad's share the grey keys' codes).
namespace scan {
constexpr std::uint8_t escape = 1;
constexpr std::uint8_t backspace = 14;
constexpr std::uint8_t tab = 15;
constexpr std::uint8_t enter = 28;
constexpr std::uint8_t keypad_multiply = 55;
constexpr std::uint8_t keypad_minus = 74;
constexpr std::uint8_t keypad_5 = 76;
constexpr std::uint8_t keypad_plus = 78;
constexpr std::uint8_t keypad_divide = 53;
constexpr std::uint8_t alt_1 = 120;  // Alt+1 .. Alt+9, Alt+0: 120..129; Alt+- 130, Alt+= 131
constexpr std::uint8_t alt_minus = 130;
constexpr std::uint8_t alt_equals = 131;
}  // namespace scan

// The keypad's keys: the special key they are without digits, and the digit they type.
struct KeypadKey {
    std::uint8_t scan;
    char digit;
};
// Indexed by distance from KeyPosition::keypad_0, so the order must follow the enum from keypad_0
// to keypad_period.
constexpr std::array<KeypadKey, 11> keypad_keys{{
    {key_code::insert, '0'},
    {key_code::end, '1'},
    {key_code::down, '2'},
    {key_code::page_down, '3'},
    {key_code::left, '4'},
    {scan::keypad_5, '5'},
    {key_code::right, '6'},
    {key_code::home, '7'},
    {key_code::up, '8'},
    {key_code::page_up, '9'},
    {key_code::del, '.'},
}};

// Character 0 is what marks a keystroke as special, so the code alone has to identify the key.
constexpr Keystroke special(std::uint8_t code) {
    return Keystroke{code, 0};
}
constexpr Keystroke typed(std::uint8_t code, char c) {
    return Keystroke{code, static_cast<std::uint8_t>(c)};
}

}  // namespace

std::optional<Keystroke> pc_key(KeyPosition position, Modifiers held) {
    using P = KeyPosition;
    const auto at = static_cast<int>(position);
    // Relies on f1 to f10 being consecutive in the enum: F3 gives 59 + 2 = 61. F11 and F12 do not
    // continue that run (133 and 134, not 69 and 70), so the switch below handles them.
    if (position >= P::f1 && position <= P::f10) {
        return special(static_cast<std::uint8_t>(key_code::f1 + at - static_cast<int>(P::f1)));
    }
    if (position >= P::keypad_0 && position <= P::keypad_period) {
        const KeypadKey& k =
            keypad_keys[static_cast<std::size_t>(at - static_cast<int>(P::keypad_0))];
        // The inequality is an exclusive or: digits come with Num Lock alone or Shift alone, and
        // both together cancel out. Ctrl or Alt always selects the navigation key instead.
        if (held.num_lock != held.shift && !held.ctrl && !held.alt) return typed(k.scan, k.digit);
        // The 5 has no navigation meaning, so it also gives nothing with Num Lock on when Shift,
        // Ctrl or Alt is held.
        if (k.scan == scan::keypad_5) return std::nullopt;
        return special(k.scan);
    }
    switch (position) {
        case P::escape:
            return typed(scan::escape, key_code::escape);
        case P::backspace:
            return typed(scan::backspace, key_code::backspace);
        case P::tab:
            // Tab and Shift-Tab both carry code 15. Only the character, 9 or 0, tells them apart.
            return held.shift ? special(key_code::back_tab) : typed(scan::tab, key_code::tab);
        case P::enter:
        case P::keypad_enter:
            return typed(scan::enter, held.ctrl ? key_code::line_feed : key_code::enter);
        case P::up:
            return special(key_code::up);
        case P::left:
            return special(key_code::left);
        case P::right:
            return special(key_code::right);
        case P::down:
            return special(key_code::down);
        case P::home:
            return special(key_code::home);
        case P::end:
            return special(key_code::end);
        case P::page_up:
            return special(key_code::page_up);
        case P::page_down:
            return special(key_code::page_down);
        case P::insert:
            return special(key_code::insert);
        case P::del:
            return special(key_code::del);
        case P::f11:
            return special(key_code::f11);
        case P::f12:
            return special(key_code::f12);
        case P::keypad_plus:
            return typed(scan::keypad_plus, '+');
        case P::keypad_minus:
            return typed(scan::keypad_minus, '-');
        case P::keypad_multiply:
            return typed(scan::keypad_multiply, '*');
        case P::keypad_divide:
            return typed(scan::keypad_divide, '/');
        // Every enumerator is handled above or in the switch, so only a value outside the enum
        // gets here.
        default:
            return std::nullopt;
    }
}

std::optional<Keystroke> pc_key(char c, Modifiers held) {
    const auto key = character_key(c);
    if (!key) return std::nullopt;
    if (held.ctrl && held.alt) return std::nullopt;
    if (held.ctrl) {
        const char plain = key->plain;
        // Counts from the unshifted letter, so Shift makes no difference: 'c' gives 99 - 97 + 1 =
        // 3.
        if (plain >= 'a' && plain <= 'z')
            return typed(key->scan, static_cast<char>(plain - 'a' + 1));
        // These cases name keys by their unshifted character, so Ctrl-^ arrives as '6' and Ctrl-_
        // as '-'.
        switch (plain) {
            case '[':
                return typed(key->scan, key_code::escape);
            case '\\':
                return typed(key->scan, 28);
            case ']':
                return typed(key->scan, 29);
            case '6':
                return typed(key->scan, 30);
            case '-':
                return typed(key->scan, 31);
            case '2':
                // A special key, because its character would be 0 anyway; 3 is the scan code of
                // the '2' key. Ctrl-C differs, with scan code 46 and character 3.
                return special(3);  // Ctrl-@: the PC's NUL key
            default:
                return std::nullopt;
        }
    }
    if (held.alt) {
        const char plain = key->plain;
        if (plain >= '1' && plain <= '9') {
            return special(static_cast<std::uint8_t>(scan::alt_1 + (plain - '1')));
        }
        // '0' sorts before '1' in ASCII but follows 9 on the keyboard, so it needs its own case to
        // reach 129.
        if (plain == '0') return special(scan::alt_1 + 9);
        if (plain == '-') return special(scan::alt_minus);
        if (plain == '=') return special(scan::alt_equals);
        // Space keeps its character under Alt, unlike the other keys, which become special.
        if (plain == ' ') return typed(key->scan, ' ');
        return special(key->scan);
    }
    // Returns `c` itself rather than the plain face, since Shift is already applied to it: 'A'
    // gives scan 30 with 'A'. held.shift is not consulted in this function.
    return typed(key->scan, c);
}

}  // namespace console
