// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The keys of a web page as the game's keyboard sees them: a browser names a key by its
// KeyboardEvent.key ("a", "ArrowUp", "F5", "Home") and the modifiers held; this gives the
// character or PC key code the other front ends give for the same key, or the break request.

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

// nullopt for a key the game has no code for (a lone Shift, a letter with Alt, a character
// beyond ASCII).
std::optional<PageKey> page_key(std::string_view key, bool ctrl, bool alt);

}  // namespace web
