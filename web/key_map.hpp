// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The keys of a web page as the game's keyboard sees them: a browser names a key by its place
// (KeyboardEvent.code: "KeyA", "ArrowUp", "Numpad8"), what it typed (KeyboardEvent.key: "a",
// "8", "ArrowUp") and the modifiers held; the one PC key table gives the PC key the other front
// ends give for the same key, or the break request.

#include <optional>
#include <string_view>

#include "console/keyboard.hpp"

namespace web {

struct PageKey {
    enum class Kind { keystroke, break_request };
    Kind kind = Kind::keystroke;
    console::Keystroke keystroke{};
    bool operator==(const PageKey&) const = default;
};

struct PageModifiers {
    bool ctrl = false;
    bool alt = false;
    bool shift = false;
};

// nullopt for a key the game has no code for (a lone Shift, a character beyond ASCII). The
// keypad is told by `code`; whether it typed its digit (Num Lock) by `key`.
std::optional<PageKey> page_key(std::string_view key, std::string_view code, PageModifiers held);

}  // namespace web
