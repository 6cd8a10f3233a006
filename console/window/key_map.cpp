// SPDX-License-Identifier: GPL-2.0-or-later
#include "console/window/key_map.hpp"

#include <optional>

namespace console::window {
namespace {

KeyAction press_key(std::uint8_t code) {
    return {KeyAction::Kind::Press, Keystroke::key(code)};
}
KeyAction press_character(std::uint8_t code) {
    return {KeyAction::Kind::Press, Keystroke::character(code)};
}

// The keypad's keys while Num Lock is off, as the PC's navigation keys.
std::optional<std::uint8_t> keypad_navigation(SDL_Keycode sym) {
    switch (sym) {
        case SDLK_KP_8:
            return key_code::up;
        case SDLK_KP_4:
            return key_code::left;
        case SDLK_KP_6:
            return key_code::right;
        case SDLK_KP_2:
            return key_code::down;
        case SDLK_KP_7:
            return key_code::home;
        case SDLK_KP_1:
            return key_code::end;
        case SDLK_KP_9:
            return key_code::page_up;
        case SDLK_KP_3:
            return key_code::page_down;
        case SDLK_KP_0:
            return key_code::insert;
        case SDLK_KP_PERIOD:
            return key_code::del;
        default:
            return std::nullopt;
    }
}

std::optional<std::uint8_t> special_key(SDL_Keycode sym) {
    switch (sym) {
        case SDLK_UP:
            return key_code::up;
        case SDLK_LEFT:
            return key_code::left;
        case SDLK_RIGHT:
            return key_code::right;
        case SDLK_DOWN:
            return key_code::down;
        case SDLK_HOME:
            return key_code::home;
        case SDLK_END:
            return key_code::end;
        case SDLK_PAGEUP:
            return key_code::page_up;
        case SDLK_PAGEDOWN:
            return key_code::page_down;
        case SDLK_INSERT:
            return key_code::insert;
        case SDLK_DELETE:
            return key_code::del;
        case SDLK_F11:
            return key_code::f11;
        case SDLK_F12:
            return key_code::f12;
        default:
            break;
    }
    if (sym >= SDLK_F1 && sym <= SDLK_F10) {
        return static_cast<std::uint8_t>(key_code::f1 + (sym - SDLK_F1));
    }
    return std::nullopt;
}

void key_down(const SDL_KeyboardEvent& key, std::vector<KeyAction>& out) {
    const SDL_Keycode sym = key.keysym.sym;
    const Uint16 mod = key.keysym.mod;
    const bool ctrl = (mod & KMOD_CTRL) != 0;
    const bool alt = (mod & KMOD_ALT) != 0;
    const bool shift = (mod & KMOD_SHIFT) != 0;
    const bool enter = sym == SDLK_RETURN || sym == SDLK_KP_ENTER || sym == SDLK_RETURN2;

    if (alt && enter) {
        if (!key.repeat) out.push_back({KeyAction::Kind::FullScreen, {}});
        return;
    }
    // Ctrl-Break is Ctrl with the Pause key (X reports it as Pause or as Break).
    if (ctrl &&
        (sym == SDLK_PAUSE || key.keysym.scancode == SDL_SCANCODE_PAUSE || sym == SDLK_CANCEL)) {
        out.push_back({KeyAction::Kind::Break, {}});
        return;
    }
    if (ctrl && !alt && sym >= SDLK_a && sym <= SDLK_z) {
        if (sym == SDLK_c) {
            out.push_back({KeyAction::Kind::Break, {}});
        } else {
            // Ctrl and a letter give its control code (Ctrl-A 1 .. Ctrl-Z 26), as on the PC.
            out.push_back(press_character(static_cast<std::uint8_t>(sym - SDLK_a + 1)));
        }
        return;
    }
    if (enter) {
        out.push_back(press_character(key_code::enter));
        return;
    }
    switch (sym) {
        case SDLK_BACKSPACE:
            out.push_back(press_character(key_code::backspace));
            return;
        case SDLK_TAB:
            out.push_back(shift ? press_key(key_code::back_tab) : press_character(key_code::tab));
            return;
        case SDLK_ESCAPE:
            out.push_back(press_character(key_code::escape));
            return;
        default:
            break;
    }
    if ((mod & KMOD_NUM) == 0) {
        if (const auto code = keypad_navigation(sym)) {
            out.push_back(press_key(*code));
            return;
        }
    }
    if (const auto code = special_key(sym)) out.push_back(press_key(*code));
}

}  // namespace

void key_actions(const SDL_Event& event, std::vector<KeyAction>& out) {
    switch (event.type) {
        case SDL_KEYDOWN:
            key_down(event.key, out);
            return;
        case SDL_TEXTINPUT:
            // Printable ASCII only, as from the terminal; anything else has no key on the PC's
            // keyboard that the game could tell.
            for (const char* p = event.text.text;
                 *p != '\0' && p < event.text.text + sizeof event.text.text; ++p) {
                const auto c = static_cast<unsigned char>(*p);
                if (c >= 32 && c <= 126) out.push_back(press_character(c));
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
    keyboard.press(Keystroke::character('n'));
}

}  // namespace console::window
