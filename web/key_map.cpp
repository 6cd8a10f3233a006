// SPDX-License-Identifier: GPL-2.0-or-later
#include "web/key_map.hpp"

#include <array>
#include <utility>

namespace web {

namespace {

using console::KeyPosition;
using console::Keystroke;

// The browser's names of the keys that type no character of their own.
constexpr std::array<std::pair<std::string_view, KeyPosition>, 42> positions{{
    {"Escape", KeyPosition::escape},
    {"Backspace", KeyPosition::backspace},
    {"Tab", KeyPosition::tab},
    {"Enter", KeyPosition::enter},
    {"ArrowUp", KeyPosition::up},
    {"ArrowLeft", KeyPosition::left},
    {"ArrowRight", KeyPosition::right},
    {"ArrowDown", KeyPosition::down},
    {"Home", KeyPosition::home},
    {"End", KeyPosition::end},
    {"PageUp", KeyPosition::page_up},
    {"PageDown", KeyPosition::page_down},
    {"Insert", KeyPosition::insert},
    {"Delete", KeyPosition::del},
    {"F1", KeyPosition::f1},
    {"F2", KeyPosition::f2},
    {"F3", KeyPosition::f3},
    {"F4", KeyPosition::f4},
    {"F5", KeyPosition::f5},
    {"F6", KeyPosition::f6},
    {"F7", KeyPosition::f7},
    {"F8", KeyPosition::f8},
    {"F9", KeyPosition::f9},
    {"F10", KeyPosition::f10},
    {"F11", KeyPosition::f11},
    {"F12", KeyPosition::f12},
    {"Numpad0", KeyPosition::keypad_0},
    {"Numpad1", KeyPosition::keypad_1},
    {"Numpad2", KeyPosition::keypad_2},
    {"Numpad3", KeyPosition::keypad_3},
    {"Numpad4", KeyPosition::keypad_4},
    {"Numpad5", KeyPosition::keypad_5},
    {"Numpad6", KeyPosition::keypad_6},
    {"Numpad7", KeyPosition::keypad_7},
    {"Numpad8", KeyPosition::keypad_8},
    {"Numpad9", KeyPosition::keypad_9},
    {"NumpadDecimal", KeyPosition::keypad_period},
    {"NumpadEnter", KeyPosition::keypad_enter},
    {"NumpadAdd", KeyPosition::keypad_plus},
    {"NumpadSubtract", KeyPosition::keypad_minus},
    {"NumpadMultiply", KeyPosition::keypad_multiply},
    {"NumpadDivide", KeyPosition::keypad_divide},
}};

std::optional<KeyPosition> position_named(std::string_view name) {
    for (const auto& [n, position] : positions)
        if (n == name) return position;
    return std::nullopt;
}

bool is_printable(std::string_view key) {
    return key.size() == 1 && key[0] >= ' ' && key[0] <= '~';
}

// The character of a key's own place, for Ctrl and Alt: "KeyA" is a, "Digit1" is 1, whatever
// the layout or the system's Alt made the key type; otherwise what it typed.
std::optional<char> key_character(std::string_view key, std::string_view code) {
    if (code.size() == 4 && code.substr(0, 3) == "Key" && code[3] >= 'A' && code[3] <= 'Z')
        return static_cast<char>(code[3] - 'A' + 'a');
    if (code.size() == 6 && code.substr(0, 5) == "Digit" && code[5] >= '0' && code[5] <= '9')
        return code[5];
    if (!is_printable(key)) return std::nullopt;
    const char c = key[0];
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

PageKey meaning(Keystroke k) {
    if (k.char_code == console::key_code::ctrl_c) return {PageKey::Kind::break_request, {}};
    return {PageKey::Kind::keystroke, k};
}

}  // namespace

std::optional<PageKey> page_key(std::string_view key, std::string_view code, PageModifiers held) {
    // Ctrl-Break, which browsers call "Cancel" (or Pause with Ctrl), is the break request.
    if (key == "Cancel" || (held.ctrl && (key == "Pause" || code == "Pause")))
        return PageKey{PageKey::Kind::break_request, {}};
    console::Modifiers pc;
    pc.ctrl = held.ctrl;
    pc.alt = held.alt;
    // The place first (the keypad is known only by it), then the key's name where a browser
    // gives no place.
    auto position = position_named(code);
    if (!position && !is_printable(key)) position = position_named(key);
    if (position) {
        // The keypad types its digit while Num Lock is on: its key is then the digit itself
        // (Shift is already counted in it).
        pc.num_lock = is_printable(key);
        pc.shift = position == KeyPosition::tab && held.shift;
        const auto k = console::pc_key(*position, pc);
        if (!k) return std::nullopt;
        return meaning(*k);
    }
    std::optional<Keystroke> k;
    if (held.ctrl || held.alt) {
        if (const auto c = key_character(key, code)) k = console::pc_key(*c, pc);
    } else if (is_printable(key)) {
        k = console::pc_key(key[0], {});
    }
    if (!k) return std::nullopt;
    return meaning(*k);
}

}  // namespace web
