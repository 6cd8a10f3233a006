// SPDX-License-Identifier: GPL-2.0-or-later
// SDL events as the game's keys: the PC's codes, the break request, full screen and the close
// button, without a display.

#include "console/window/key_map.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

using console::Keystroke;
using console::window::key_actions;
using console::window::KeyAction;
using Kind = KeyAction::Kind;

SDL_Event key_down(SDL_Keycode sym, Uint16 mod = KMOD_NONE, bool repeat = false,
                   SDL_Scancode scancode = SDL_SCANCODE_UNKNOWN) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.sym = sym;
    e.key.keysym.mod = mod;
    e.key.keysym.scancode = scancode;
    e.key.repeat = repeat ? 1 : 0;
    e.key.state = SDL_PRESSED;
    return e;
}

SDL_Event text(const char* utf8) {
    SDL_Event e{};
    e.type = SDL_TEXTINPUT;
    std::strncpy(e.text.text, utf8, sizeof e.text.text - 1);
    return e;
}

std::vector<KeyAction> actions(const SDL_Event& e) {
    std::vector<KeyAction> out;
    key_actions(e, out);
    return out;
}

KeyAction key(std::uint8_t code) {
    return {Kind::Press, Keystroke::key(code)};
}
KeyAction character(std::uint8_t code) {
    return {Kind::Press, Keystroke::character(code)};
}
const KeyAction break_request{Kind::Break, {}};
const KeyAction full_screen{Kind::FullScreen, {}};
const KeyAction close_button{Kind::Close, {}};

struct Case {
    const char* what;
    SDL_Event event;
    std::vector<KeyAction> expected;
};

TEST(KeyMap, EveryKeyGivesThePcCode) {
    const Case cases[] = {
        {"Up", key_down(SDLK_UP), {key(72)}},
        {"Left", key_down(SDLK_LEFT), {key(75)}},
        {"Right", key_down(SDLK_RIGHT), {key(77)}},
        {"Down", key_down(SDLK_DOWN), {key(80)}},
        {"Up held: each repeat a press", key_down(SDLK_UP, KMOD_NONE, true), {key(72)}},
        {"Shift+Up is still Up", key_down(SDLK_UP, KMOD_LSHIFT), {key(72)}},
        {"keypad 8, Num Lock off", key_down(SDLK_KP_8), {key(72)}},
        {"keypad 4, Num Lock off", key_down(SDLK_KP_4), {key(75)}},
        {"keypad 6, Num Lock off", key_down(SDLK_KP_6), {key(77)}},
        {"keypad 2, Num Lock off", key_down(SDLK_KP_2), {key(80)}},
        {"keypad 8, Num Lock on: its digit comes as text", key_down(SDLK_KP_8, KMOD_NUM), {}},
        {"keypad 7, Num Lock off: Home", key_down(SDLK_KP_7), {key(71)}},
        {"keypad 1: End", key_down(SDLK_KP_1), {key(79)}},
        {"keypad 9: PgUp", key_down(SDLK_KP_9), {key(73)}},
        {"keypad 3: PgDn", key_down(SDLK_KP_3), {key(81)}},
        {"keypad 0: Insert", key_down(SDLK_KP_0), {key(82)}},
        {"keypad .: Delete", key_down(SDLK_KP_PERIOD), {key(83)}},
        {"keypad 5 has no code", key_down(SDLK_KP_5), {}},
        {"Enter", key_down(SDLK_RETURN), {character(13)}},
        {"keypad Enter", key_down(SDLK_KP_ENTER), {character(13)}},
        {"keypad Enter, Num Lock on", key_down(SDLK_KP_ENTER, KMOD_NUM), {character(13)}},
        {"Backspace", key_down(SDLK_BACKSPACE), {character(8)}},
        {"Tab", key_down(SDLK_TAB), {character(9)}},
        {"Shift+Tab", key_down(SDLK_TAB, KMOD_RSHIFT), {key(15)}},
        {"Esc", key_down(SDLK_ESCAPE), {character(27)}},
        {"F1", key_down(SDLK_F1), {key(59)}},
        {"F5", key_down(SDLK_F5), {key(63)}},
        {"F10", key_down(SDLK_F10), {key(68)}},
        {"F11", key_down(SDLK_F11), {key(133)}},
        {"F12", key_down(SDLK_F12), {key(134)}},
        {"Home", key_down(SDLK_HOME), {key(71)}},
        {"End", key_down(SDLK_END), {key(79)}},
        {"PgUp", key_down(SDLK_PAGEUP), {key(73)}},
        {"PgDn", key_down(SDLK_PAGEDOWN), {key(81)}},
        {"Insert", key_down(SDLK_INSERT), {key(82)}},
        {"Delete", key_down(SDLK_DELETE), {key(83)}},
        {"Ctrl+A", key_down(SDLK_a, KMOD_LCTRL), {character(1)}},
        {"Ctrl+Z", key_down(SDLK_z, KMOD_RCTRL), {character(26)}},
        {"a letter's key press: its text comes as text input", key_down(SDLK_a), {}},
        {"Shift alone", key_down(SDLK_LSHIFT, KMOD_LSHIFT), {}},
        {"Pause alone", key_down(SDLK_PAUSE), {}},
    };
    for (const Case& c : cases) EXPECT_EQ(actions(c.event), c.expected) << c.what;
}

TEST(KeyMap, PrintableCharactersComeFromTextInput) {
    const Case cases[] = {
        {"a digit", text("7"), {character('7')}},
        {"a capital (Shift or the layout made it)", text("Y"), {character('Y')}},
        {"a blank", text(" "), {character(' ')}},
        {"the last printable", text("~"), {character('~')}},
        {"several characters at once (an input method)",
         text("10"),
         {character('1'), character('0')}},
        {"a character the PC's keyboard has no code for is dropped", text("\xC3\xA9"), {}},
        {"mixed",
         text("a\xE2\x82\xAC"
              "b"),
         {character('a'), character('b')}},
    };
    for (const Case& c : cases) EXPECT_EQ(actions(c.event), c.expected) << c.what;
}

TEST(KeyMap, BreakFullScreenAndClose) {
    SDL_Event window_close{};
    window_close.type = SDL_WINDOWEVENT;
    window_close.window.event = SDL_WINDOWEVENT_CLOSE;
    SDL_Event window_resized{};
    window_resized.type = SDL_WINDOWEVENT;
    window_resized.window.event = SDL_WINDOWEVENT_RESIZED;
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_Event key_up = key_down(SDLK_c, KMOD_LCTRL);
    key_up.type = SDL_KEYUP;
    const Case cases[] = {
        {"Ctrl-C", key_down(SDLK_c, KMOD_LCTRL), {break_request}},
        {"Ctrl-C, right Ctrl", key_down(SDLK_c, KMOD_RCTRL), {break_request}},
        {"Ctrl-C held: every repeat", key_down(SDLK_c, KMOD_LCTRL, true), {break_request}},
        {"Ctrl-Break",
         key_down(SDLK_PAUSE, KMOD_LCTRL, false, SDL_SCANCODE_PAUSE),
         {break_request}},
        {"Ctrl-Break as X's Break keysym", key_down(SDLK_CANCEL, KMOD_RCTRL), {break_request}},
        {"releasing a key raises nothing", key_up, {}},
        {"Alt+Enter", key_down(SDLK_RETURN, KMOD_LALT), {full_screen}},
        {"Alt+keypad Enter", key_down(SDLK_KP_ENTER, KMOD_RALT), {full_screen}},
        {"Alt+Enter held: toggles once", key_down(SDLK_RETURN, KMOD_LALT, true), {}},
        {"the close button", window_close, {close_button}},
        {"quit", quit, {close_button}},
        {"other window events", window_resized, {}},
    };
    for (const Case& c : cases) EXPECT_EQ(actions(c.event), c.expected) << c.what;
}

}  // namespace
