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

// SDL's events as PC keys, through the one PC key table. Printable characters come from text
// input, so the keyboard layout and Shift count; key presses give the keys that have no text
// (told by SDL's scancode, their place on the keyboard), and the keys pressed with Ctrl or Alt
// (told by the layout's key, with the PC's control and Alt codes). The keypad is told by its
// scancodes: with Num Lock on its 8 is scan code 72 with character 8, so it steers, and the text
// input SDL sends after it is not taken a second time. Automatic repeats count as presses, as on
// the PC.
class KeyMap {
  public:
    // Appends what the event means (nothing for most events; one action per character of a
    // text input).
    void actions(const SDL_Event& event, std::vector<KeyAction>& out);

  private:
    void key_down(const SDL_KeyboardEvent& key, std::vector<KeyAction>& out);
    // The last key press gave its character already: the text input that follows it is its own.
    bool text_given_ = false;
};

// The close button ends the program as Ctrl-C does: the break request. Where the game takes no
// break request (the play-again question only polls it away), the "n" typed after it answers no,
// so the program ends there too. The window repeats this until the program has ended.
void press_close(Keyboard& keyboard);

}  // namespace console::window
