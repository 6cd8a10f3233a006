// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// What an SDL event means to the game: a keystroke with the PC's code, the break request, the
// full-screen toggle or the close button. Pure: it reads the event and nothing else, so it is
// tested without a display.

#include <SDL2/SDL_events.h>

#include <vector>

#include "console/keyboard.hpp"

namespace console::window {

struct KeyAction {
    enum class Kind {
        Press,       // `key` goes to the keyboard
        Break,       // Ctrl-C or Ctrl-Break
        FullScreen,  // Alt+Enter: full screen on or off
        Close,       // the window's close button
    };
    Kind kind = Kind::Press;
    Keystroke key{};
    bool operator==(const KeyAction&) const = default;
};

// Appends what the event means (nothing for most events; one action per character of a text
// input). Printable characters come from text input, so the keyboard layout and Shift count;
// key presses give the keys that have no text. Automatic repeats count as presses, as on the PC.
// The keypad gives arrows and the other special keys while Num Lock is off; while it is on its
// digits arrive as text.
void key_actions(const SDL_Event& event, std::vector<KeyAction>& out);

// The close button ends the program as Ctrl-C does: the break request. Where the game takes no
// break request (the play-again question only polls it away), the "n" typed after it answers no,
// so the program ends there too. The window repeats this until the program has ended.
void press_close(Keyboard& keyboard);

}  // namespace console::window
