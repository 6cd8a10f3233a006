// SPDX-License-Identifier: GPL-2.0-or-later
// SDL events as the game's keys: the PC's codes, the break request, full screen and the close
// button, without a display.

#include "console/window/key_map.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

using console::Keystroke;
using console::window::KeyAction;
using console::window::KeyMap;
using Kind = KeyAction::Kind;

// A key press as SDL gives it: the key's place (scancode) and the layout's key (keycode); for the
// keys that type no character both name the same place.
SDL_Event key_down(SDL_Keycode sym, Uint16 mod = KMOD_NONE, bool repeat = false,
                   SDL_Scancode scancode = SDL_SCANCODE_UNKNOWN) {
    // SDL builds the keycode of a key that types no character from its scancode with
    // SDLK_SCANCODE_MASK set, so clearing that bit gives the place back: SDLK_UP yields
    // SDL_SCANCODE_UP. A scancode passed by the caller is kept, as in the Ctrl-Break case.
    if (scancode == SDL_SCANCODE_UNKNOWN && (sym & SDLK_SCANCODE_MASK) != 0) {
        scancode = static_cast<SDL_Scancode>(sym & ~SDLK_SCANCODE_MASK);
    }
    // Enter, Backspace, Tab, Esc and Delete have plain character values as keycodes, without the
    // mask bit, so their places must be listed. Letters and digits fall through to the default and
    // keep SDL_SCANCODE_UNKNOWN; cases such as Ctrl+A and Alt+N therefore have only the keycode to
    // go by.
    if (scancode == SDL_SCANCODE_UNKNOWN) {
        switch (sym) {
            case SDLK_RETURN:
                scancode = SDL_SCANCODE_RETURN;
                break;
            case SDLK_BACKSPACE:
                scancode = SDL_SCANCODE_BACKSPACE;
                break;
            case SDLK_TAB:
                scancode = SDL_SCANCODE_TAB;
                break;
            case SDLK_ESCAPE:
                scancode = SDL_SCANCODE_ESCAPE;
                break;
            case SDLK_DELETE:
                scancode = SDL_SCANCODE_DELETE;
                break;
            default:
                break;
        }
    }
    SDL_Event e{};
    // SDL_Event is a union: the type tells a reader which member holds the data, here key.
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
    // The copy stops one byte short of the array to leave room for the terminator, and strncpy
    // pads a shorter string with zeros. Keep test strings shorter than the array, since a longer
    // one would be cut, possibly in the middle of a UTF-8 character.
    std::strncpy(e.text.text, utf8, sizeof e.text.text - 1);
    return e;
}

// Runs one event through a new KeyMap, so nothing remembered from an earlier event, such as a
// press whose text is to be skipped, can affect the result. Events that depend on each other need
// one shared map, as in the sequence test further down.
std::vector<KeyAction> actions(const SDL_Event& e) {
    KeyMap map;
    std::vector<KeyAction> out;
    map.actions(e, out);
    return out;
}

// The PC's codes, written out: scan code and character.
KeyAction key(std::uint8_t scan) {
    // Character 0 marks a key that gives only a scan code, such as an arrow, a function key or an
    // Alt combination.
    return {Kind::Press, Keystroke{scan, 0}};
}
KeyAction pc(std::uint8_t scan, std::uint8_t c) {
    return {Kind::Press, Keystroke{scan, c}};
}
// These three actions carry no key, so their keystroke stays at its default value.
const KeyAction break_request{Kind::Break, {}};
const KeyAction full_screen{Kind::FullScreen, {}};
const KeyAction close_button{Kind::Close, {}};

// The expected actions are compared as a whole vector, so their number and order count too; an
// empty list means that the event must raise nothing.
struct Case {
    const char* what;
    SDL_Event event;
    std::vector<KeyAction> expected;
};

TEST(KeyMap, EveryKeyGivesThePcCode) {
    // The modifiers decide between codes for one key. Keypad 8 gives 72 with character 0, with Num
    // Lock 72 with '8', and with Num Lock and Shift 72 with 0 again. Ctrl and a letter give the
    // letter's place in the alphabet: A is 1, J is 10, Z is 26. The right Alt alone gives an Alt
    // code, but together with KMOD_MODE it is AltGr and must give nothing, or the character would
    // arrive twice.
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
        {"keypad 8, Num Lock on: the arrow's code with its digit",
         key_down(SDLK_KP_8, KMOD_NUM),
         {pc(72, '8')}},
        {"keypad 4, Num Lock on", key_down(SDLK_KP_4, KMOD_NUM), {pc(75, '4')}},
        {"keypad 6, Num Lock on", key_down(SDLK_KP_6, KMOD_NUM), {pc(77, '6')}},
        {"keypad 2, Num Lock on", key_down(SDLK_KP_2, KMOD_NUM), {pc(80, '2')}},
        {"keypad 8, Num Lock on, Shift: the arrow",
         key_down(SDLK_KP_8, KMOD_NUM | KMOD_LSHIFT),
         {key(72)}},
        {"keypad 5, Num Lock on", key_down(SDLK_KP_5, KMOD_NUM), {pc(76, '5')}},
        {"keypad 7, Num Lock off: Home", key_down(SDLK_KP_7), {key(71)}},
        {"keypad 1: End", key_down(SDLK_KP_1), {key(79)}},
        {"keypad 9: PgUp", key_down(SDLK_KP_9), {key(73)}},
        {"keypad 3: PgDn", key_down(SDLK_KP_3), {key(81)}},
        {"keypad 0: Insert", key_down(SDLK_KP_0), {key(82)}},
        {"keypad .: Delete", key_down(SDLK_KP_PERIOD), {key(83)}},
        {"keypad 5 has no code", key_down(SDLK_KP_5), {}},
        {"Enter", key_down(SDLK_RETURN), {pc(28, 13)}},
        {"keypad Enter", key_down(SDLK_KP_ENTER), {pc(28, 13)}},
        {"keypad Enter, Num Lock on", key_down(SDLK_KP_ENTER, KMOD_NUM), {pc(28, 13)}},
        {"Backspace", key_down(SDLK_BACKSPACE), {pc(14, 8)}},
        {"Tab", key_down(SDLK_TAB), {pc(15, 9)}},
        {"Shift+Tab", key_down(SDLK_TAB, KMOD_RSHIFT), {key(15)}},
        {"Esc", key_down(SDLK_ESCAPE), {pc(1, 27)}},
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
        {"Ctrl+A", key_down(SDLK_a, KMOD_LCTRL), {pc(30, 1)}},
        {"Ctrl+Z", key_down(SDLK_z, KMOD_RCTRL), {pc(44, 26)}},
        {"Ctrl+J: the line feed", key_down(SDLK_j, KMOD_LCTRL), {pc(36, 10)}},
        {"Alt+N: its Alt code", key_down(SDLK_n, KMOD_LALT), {key(49)}},
        {"Alt+1", key_down(SDLK_1, KMOD_RALT), {key(120)}},
        {"Alt+Left is still Left", key_down(SDLK_LEFT, KMOD_LALT), {key(75)}},
        {"Ctrl+Shift+Right is still Right",
         key_down(SDLK_RIGHT, KMOD_LCTRL | KMOD_LSHIFT),
         {key(77)}},
        {"AltGr and a key: its character comes as text",
         key_down(SDLK_q, KMOD_RALT | KMOD_MODE),
         {}},
        {"a letter's key press: its text comes as text input", key_down(SDLK_a), {}},
        {"Shift alone", key_down(SDLK_LSHIFT, KMOD_LSHIFT), {}},
        {"Pause alone", key_down(SDLK_PAUSE), {}},
    };
    for (const Case& c : cases) EXPECT_EQ(actions(c.event), c.expected) << c.what;
}

TEST(KeyMap, PrintableCharactersComeFromTextInput) {
    // One text event can give several presses, in the order of its characters: "10" becomes 2 with
    // '1', then 11 with '0'. In the mixed case the three bytes of the middle character are dropped
    // together and the 'b' after them survives. Its literal is split because b is a hex digit and
    // would otherwise be read as part of the \xAC escape.
    const Case cases[] = {
        {"a digit", text("7"), {pc(8, '7')}},
        {"a capital (Shift or the layout made it)", text("Y"), {pc(21, 'Y')}},
        {"a blank", text(" "), {pc(57, ' ')}},
        {"the last printable", text("~"), {pc(41, '~')}},
        {"several characters at once (an input method)", text("10"), {pc(2, '1'), pc(11, '0')}},
        {"a character the PC's keyboard has no code for is dropped", text("\xC3\xA9"), {}},
        {"mixed",
         text("a\xE2\x82\xAC"
              "b"),
         {pc(30, 'a'), pc(48, 'b')}},
    };
    for (const Case& c : cases) EXPECT_EQ(actions(c.event), c.expected) << c.what;
}

TEST(KeyMap, BreakFullScreenAndClose) {
    SDL_Event window_close{};
    // SDL reports all window changes under this one type; the inner event field separates closing
    // from resizing.
    window_close.type = SDL_WINDOWEVENT;
    window_close.window.event = SDL_WINDOWEVENT_CLOSE;
    SDL_Event window_resized{};
    window_resized.type = SDL_WINDOWEVENT;
    window_resized.window.event = SDL_WINDOWEVENT_RESIZED;
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    // Only the type differs from a Ctrl-C press: the state field still says SDL_PRESSED, so the
    // type alone marks the release.
    SDL_Event key_up = key_down(SDLK_c, KMOD_LCTRL);
    key_up.type = SDL_KEYUP;
    // Held keys are treated differently: each repeat of Ctrl-C asks for a break again, which does
    // no harm, while a repeat of Alt+Enter gives nothing, as otherwise holding it would flip the
    // screen back and forth.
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

// The events of one key as SDL sends them, in order, to one key map: a key that gave its
// character on its press is not typed again by the text input that follows it.
TEST(KeyMap, AKeyPressAndItsTextInputAreOneKey) {
    struct Sequence {
        const char* what;
        std::vector<SDL_Event> events;
        std::vector<KeyAction> expected;
    };
    // Skipping text must last for one key only. Keypad 8 pressed twice gives two presses, not four
    // and not one. Ctrl+A is followed by no text of its own, so the text after the next press,
    // 'b', must still be typed.
    const Sequence cases[] = {
        {"keypad 8 with Num Lock: one press, steering",
         {key_down(SDLK_KP_8, KMOD_NUM), text("8")},
         {pc(72, '8')}},
        {"keypad 8 twice",
         {key_down(SDLK_KP_8, KMOD_NUM), text("8"), key_down(SDLK_KP_8, KMOD_NUM), text("8")},
         {pc(72, '8'), pc(72, '8')}},
        {"Alt+N: its Alt code, not the letter",
         {key_down(SDLK_n, KMOD_LALT), text("n")},
         {key(49)}},
        {"a letter: its text", {key_down(SDLK_n), text("n")}, {pc(49, 'n')}},
        {"Ctrl+A, then a letter",
         {key_down(SDLK_a, KMOD_LCTRL), key_down(SDLK_b), text("b")},
         {pc(30, 1), pc(48, 'b')}},
    };
    for (const Sequence& c : cases) {
        // The map lives for the whole sequence, because the press has to be remembered until its
        // text arrives; a new one for each event would let the '8' or 'n' through a second time.
        KeyMap map;
        std::vector<KeyAction> out;
        // Each call appends to out, so it ends up holding the actions of all the events in order.
        for (const SDL_Event& e : c.events) map.actions(e, out);
        EXPECT_EQ(out, c.expected) << c.what;
    }
}

}  // namespace
