// SPDX-License-Identifier: GPL-2.0-or-later
#include "console/window/key_map.hpp"

#include <optional>

namespace console::window {
namespace {

// The keys that type no character of their own, by SDL's scancode (their place on the keyboard).
std::optional<KeyPosition> position_of(SDL_Scancode scancode) {
    switch (scancode) {
        case SDL_SCANCODE_ESCAPE:
            return KeyPosition::escape;
        case SDL_SCANCODE_BACKSPACE:
            return KeyPosition::backspace;
        case SDL_SCANCODE_TAB:
            return KeyPosition::tab;
        case SDL_SCANCODE_RETURN:
        case SDL_SCANCODE_RETURN2:
            return KeyPosition::enter;
        case SDL_SCANCODE_UP:
            return KeyPosition::up;
        case SDL_SCANCODE_LEFT:
            return KeyPosition::left;
        case SDL_SCANCODE_RIGHT:
            return KeyPosition::right;
        case SDL_SCANCODE_DOWN:
            return KeyPosition::down;
        case SDL_SCANCODE_HOME:
            return KeyPosition::home;
        case SDL_SCANCODE_END:
            return KeyPosition::end;
        case SDL_SCANCODE_PAGEUP:
            return KeyPosition::page_up;
        case SDL_SCANCODE_PAGEDOWN:
            return KeyPosition::page_down;
        case SDL_SCANCODE_INSERT:
            return KeyPosition::insert;
        case SDL_SCANCODE_DELETE:
            return KeyPosition::del;
        case SDL_SCANCODE_F1:
            return KeyPosition::f1;
        case SDL_SCANCODE_F2:
            return KeyPosition::f2;
        case SDL_SCANCODE_F3:
            return KeyPosition::f3;
        case SDL_SCANCODE_F4:
            return KeyPosition::f4;
        case SDL_SCANCODE_F5:
            return KeyPosition::f5;
        case SDL_SCANCODE_F6:
            return KeyPosition::f6;
        case SDL_SCANCODE_F7:
            return KeyPosition::f7;
        case SDL_SCANCODE_F8:
            return KeyPosition::f8;
        case SDL_SCANCODE_F9:
            return KeyPosition::f9;
        case SDL_SCANCODE_F10:
            return KeyPosition::f10;
        case SDL_SCANCODE_F11:
            return KeyPosition::f11;
        case SDL_SCANCODE_F12:
            return KeyPosition::f12;
        case SDL_SCANCODE_KP_0:
            return KeyPosition::keypad_0;
        case SDL_SCANCODE_KP_1:
            return KeyPosition::keypad_1;
        case SDL_SCANCODE_KP_2:
            return KeyPosition::keypad_2;
        case SDL_SCANCODE_KP_3:
            return KeyPosition::keypad_3;
        case SDL_SCANCODE_KP_4:
            return KeyPosition::keypad_4;
        case SDL_SCANCODE_KP_5:
            return KeyPosition::keypad_5;
        case SDL_SCANCODE_KP_6:
            return KeyPosition::keypad_6;
        case SDL_SCANCODE_KP_7:
            return KeyPosition::keypad_7;
        case SDL_SCANCODE_KP_8:
            return KeyPosition::keypad_8;
        case SDL_SCANCODE_KP_9:
            return KeyPosition::keypad_9;
        case SDL_SCANCODE_KP_PERIOD:
            return KeyPosition::keypad_period;
        case SDL_SCANCODE_KP_ENTER:
            return KeyPosition::keypad_enter;
        case SDL_SCANCODE_KP_PLUS:
            return KeyPosition::keypad_plus;
        case SDL_SCANCODE_KP_MINUS:
            return KeyPosition::keypad_minus;
        case SDL_SCANCODE_KP_MULTIPLY:
            return KeyPosition::keypad_multiply;
        case SDL_SCANCODE_KP_DIVIDE:
            return KeyPosition::keypad_divide;
        default:
            return std::nullopt;
    }
}

KeyAction action_of(Keystroke k) {
    // Ctrl-C is the break request, in the window as in the terminal.
    if (k.char_code == key_code::ctrl_c) return {KeyAction::Kind::Break, {}};
    return {KeyAction::Kind::Press, k};
}

bool is_enter(SDL_Scancode scancode) {
    return scancode == SDL_SCANCODE_RETURN || scancode == SDL_SCANCODE_KP_ENTER ||
           scancode == SDL_SCANCODE_RETURN2;
}

}  // namespace

void KeyMap::key_down(const SDL_KeyboardEvent& key, std::vector<KeyAction>& out) {
    text_given_ = false;
    const SDL_Keycode sym = key.keysym.sym;
    const SDL_Scancode scancode = key.keysym.scancode;
    const Uint16 mod = key.keysym.mod;
    Modifiers held;
    held.shift = (mod & KMOD_SHIFT) != 0;
    held.ctrl = (mod & KMOD_CTRL) != 0;
    // AltGr (the layout's third level) types characters; it is no Alt.
    held.alt = (mod & KMOD_ALT) != 0 && (mod & KMOD_MODE) == 0;
    held.num_lock = (mod & KMOD_NUM) != 0;

    if (held.alt && is_enter(scancode)) {
        if (!key.repeat) out.push_back({KeyAction::Kind::FullScreen, {}});
        return;
    }
    // Ctrl-Break is Ctrl with the Pause key (X reports it as Pause or as Break).
    if (held.ctrl && (sym == SDLK_PAUSE || scancode == SDL_SCANCODE_PAUSE || sym == SDLK_CANCEL)) {
        out.push_back({KeyAction::Kind::Break, {}});
        return;
    }
    std::optional<Keystroke> k;
    if (const auto position = position_of(scancode)) {
        k = pc_key(*position, held);
    } else if ((held.ctrl || held.alt) && sym >= ' ' && sym <= '~') {
        // A character key with Ctrl or Alt: the layout's key, with the PC's code for it.
        k = pc_key(static_cast<char>(sym), held);
    }
    if (!k) return;
    out.push_back(action_of(*k));
    // A key that typed its character here (the keypad's, one with Ctrl or Alt) is not typed
    // again by the text input SDL may send after it.
    text_given_ = k->char_code >= ' ' || held.ctrl || held.alt;
}

void KeyMap::actions(const SDL_Event& event, std::vector<KeyAction>& out) {
    switch (event.type) {
        case SDL_KEYDOWN:
            key_down(event.key, out);
            return;
        case SDL_TEXTINPUT:
            if (text_given_) {
                text_given_ = false;
                return;
            }
            // Printable ASCII only, as from the terminal; anything else has no key on the PC's
            // keyboard that the game could tell.
            for (const char* p = event.text.text;
                 *p != '\0' && p < event.text.text + sizeof event.text.text; ++p) {
                const auto c = static_cast<unsigned char>(*p);
                if (c < ' ' || c > '~') continue;
                if (const auto k = pc_key(static_cast<char>(c), {})) out.push_back(action_of(*k));
            }
            return;
        case SDL_QUIT:
            out.push_back({KeyAction::Kind::Close, {}});
            return;
        case SDL_WINDOWEVENT:
            if (event.window.event == SDL_WINDOWEVENT_CLOSE) {
                out.push_back({KeyAction::Kind::Close, {}});
            }
            return;
        default:
            return;
    }
}

void press_close(Keyboard& keyboard) {
    keyboard.request_break();
    if (const auto n = pc_key('n', {})) keyboard.press(*n);
}

}  // namespace console::window
