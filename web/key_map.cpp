// SPDX-License-Identifier: GPL-2.0-or-later
#include "web/key_map.hpp"

#include <array>
#include <cstdint>
#include <utility>

namespace web {

namespace {

using console::Keystroke;

PageKey stroke(Keystroke k) {
    return PageKey{PageKey::Kind::keystroke, k};
}

// Keys that give a PC key code (an extended key, a two-character text to the game).
constexpr std::array<std::pair<std::string_view, std::uint8_t>, 22> extended_keys{{
    {"ArrowUp", console::key_code::up},
    {"ArrowLeft", console::key_code::left},
    {"ArrowRight", console::key_code::right},
    {"ArrowDown", console::key_code::down},
    {"F1", 59},
    {"F2", 60},
    {"F3", 61},
    {"F4", 62},
    {"F5", 63},
    {"F6", 64},
    {"F7", 65},
    {"F8", 66},
    {"F9", 67},
    {"F10", 68},
    {"F11", 133},
    {"F12", 134},
    {"Home", 71},
    {"End", 79},
    {"PageUp", 73},
    {"PageDown", 81},
    {"Insert", 82},
    {"Delete", 83},
}};

// Keys that give an ordinary character code.
constexpr std::array<std::pair<std::string_view, std::uint8_t>, 4> control_keys{{
    {"Enter", console::key_code::enter},
    {"Backspace", console::key_code::backspace},
    {"Tab", 9},
    {"Escape", 27},
}};

}  // namespace

std::optional<PageKey> page_key(std::string_view key, bool ctrl, bool alt) {
    // Ctrl-Break (which browsers call "Cancel", or Pause with Ctrl) and Ctrl-C are the break
    // request.
    if (key == "Cancel" || (ctrl && key == "Pause") || (ctrl && !alt && (key == "c" || key == "C")))
        return PageKey{PageKey::Kind::break_request, {}};
    for (const auto& [name, code] : extended_keys)
        if (key == name) return stroke(Keystroke::key(code));
    if (alt) return std::nullopt;
    for (const auto& [name, code] : control_keys)
        if (key == name) return stroke(Keystroke::character(code));
    if (key.size() != 1) return std::nullopt;  // a named key without a code, or beyond ASCII
    const auto c = static_cast<unsigned char>(key[0]);
    if (c < 32 || c > 126) return std::nullopt;
    if (ctrl) {
        // Ctrl with a letter gives its control code, 1 for A to 26 for Z.
        if (c >= 'a' && c <= 'z') return stroke(Keystroke::character(c - 'a' + 1));
        if (c >= 'A' && c <= 'Z') return stroke(Keystroke::character(c - 'A' + 1));
        return std::nullopt;
    }
    return stroke(Keystroke::character(c));
}

}  // namespace web
