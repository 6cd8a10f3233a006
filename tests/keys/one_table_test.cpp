// SPDX-License-Identifier: GPL-2.0-or-later
// One PC keyboard behind every front end: the same key, named as each front end sees it (the
// terminal's bytes, SDL's events, the browser's key and code), gives the same PC key.

#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "console/terminal/key_decoder.hpp"
#include "console/window/key_map.hpp"
#include "web/key_map.hpp"

namespace {

using console::Keystroke;

// What a key means to the game: a PC key (scan code, character), or the break request.
struct Meaning {
    bool break_request = false;
    Keystroke key{};
    bool operator==(const Meaning&) const = default;
};
void PrintTo(const Meaning& m, std::ostream* os) {
    if (m.break_request) {
        *os << "break";
    } else {
        *os << "scan " << int(m.key.scan_code) << " char " << int(m.key.char_code);
    }
}

Meaning pc(int scan, int c) {
    return {false, Keystroke{static_cast<std::uint8_t>(scan), static_cast<std::uint8_t>(c)}};
}
const Meaning break_request{true, {}};

// ---- The terminal: the bytes it sends. ----
std::vector<Meaning> from_terminal(const std::string& bytes) {
    console::terminal::KeyDecoder decoder;
    std::vector<Keystroke> keys;
    for (unsigned char b : bytes) decoder.feed(b, keys);
    decoder.expire(keys);
    std::vector<Meaning> out;
    for (const Keystroke& k : keys) {
        // The keyboard takes character 3 as the break request, from any front end.
        out.push_back(k.char_code == console::key_code::ctrl_c ? break_request : Meaning{false, k});
    }
    return out;
}

// ---- The window: SDL's key press (scancode, the layout's keycode, modifiers), and the text
// input SDL sends after it for a key that types. ----
struct SdlKey {
    SDL_Scancode scancode = SDL_SCANCODE_UNKNOWN;
    SDL_Keycode sym = SDLK_UNKNOWN;
    Uint16 mod = KMOD_NONE;
    const char* text = nullptr;
};
std::vector<Meaning> from_window(const SdlKey& k) {
    std::vector<SDL_Event> events;
    SDL_Event down{};
    down.type = SDL_KEYDOWN;
    down.key.state = SDL_PRESSED;
    down.key.keysym.scancode = k.scancode;
    down.key.keysym.sym = k.sym;
    down.key.keysym.mod = k.mod;
    events.push_back(down);
    if (k.text != nullptr) {
        SDL_Event text{};
        text.type = SDL_TEXTINPUT;
        std::strncpy(text.text.text, k.text, sizeof text.text.text - 1);
        events.push_back(text);
    }
    console::window::KeyMap map;
    std::vector<console::window::KeyAction> actions;
    for (const SDL_Event& e : events) map.actions(e, actions);
    std::vector<Meaning> out;
    for (const auto& a : actions) {
        if (a.kind == console::window::KeyAction::Kind::Break) {
            out.push_back(break_request);
        } else if (a.kind == console::window::KeyAction::Kind::Press) {
            out.push_back({false, a.key});
        }
    }
    return out;
}

// ---- The page: KeyboardEvent.key, .code and the modifiers. ----
struct BrowserKey {
    const char* key;
    const char* code;
    bool ctrl = false;
    bool alt = false;
    bool shift = false;
};
std::vector<Meaning> from_page(const BrowserKey& k) {
    const auto got = web::page_key(k.key, k.code, {k.ctrl, k.alt, k.shift});
    if (!got) return {};
    if (got->kind == web::PageKey::Kind::break_request) return {break_request};
    return {{false, got->keystroke}};
}

struct Row {
    const char* what;
    std::optional<std::string> terminal;  // nullopt: a terminal cannot send this key apart
    SdlKey window;
    BrowserKey page;
    Meaning pc;
};

// The PC's codes written out; every front end's names for the key in.
const Row rows[] = {
    {"Up", "\x1b[A", {SDL_SCANCODE_UP, SDLK_UP}, {"ArrowUp", "ArrowUp"}, pc(72, 0)},
    {"Left", "\x1bOD", {SDL_SCANCODE_LEFT, SDLK_LEFT}, {"ArrowLeft", "ArrowLeft"}, pc(75, 0)},
    {"Right", "\x1b[C", {SDL_SCANCODE_RIGHT, SDLK_RIGHT}, {"ArrowRight", "ArrowRight"}, pc(77, 0)},
    {"Down", "\x1b[B", {SDL_SCANCODE_DOWN, SDLK_DOWN}, {"ArrowDown", "ArrowDown"}, pc(80, 0)},
    {"Alt+Up",
     "\x1b[1;3A",
     {SDL_SCANCODE_UP, SDLK_UP, KMOD_LALT},
     {"ArrowUp", "ArrowUp", false, true},
     pc(72, 0)},
    {"Alt+Left",
     "\x1b[1;3D",
     {SDL_SCANCODE_LEFT, SDLK_LEFT, KMOD_LALT},
     {"ArrowLeft", "ArrowLeft", false, true},
     pc(75, 0)},
    {"Ctrl+Shift+Right",
     "\x1b[1;6C",
     {SDL_SCANCODE_RIGHT, SDLK_RIGHT, KMOD_LCTRL | KMOD_LSHIFT},
     {"ArrowRight", "ArrowRight", true, false, true},
     pc(77, 0)},
    {"Ctrl+Shift+Down",
     "\x1b[1;6B",
     {SDL_SCANCODE_DOWN, SDLK_DOWN, KMOD_RCTRL | KMOD_RSHIFT},
     {"ArrowDown", "ArrowDown", true, false, true},
     pc(80, 0)},
    // The keypad with Num Lock on: the arrow's scan code with the digit. A terminal sends the
    // digit alone unless it is in application keypad mode.
    {"keypad 8, Num Lock on",
     "\x1bOx",
     {SDL_SCANCODE_KP_8, SDLK_KP_8, KMOD_NUM, "8"},
     {"8", "Numpad8"},
     pc(72, '8')},
    {"keypad 4, Num Lock on",
     "\x1bOt",
     {SDL_SCANCODE_KP_4, SDLK_KP_4, KMOD_NUM, "4"},
     {"4", "Numpad4"},
     pc(75, '4')},
    {"keypad 6, Num Lock on",
     "\x1bOv",
     {SDL_SCANCODE_KP_6, SDLK_KP_6, KMOD_NUM, "6"},
     {"6", "Numpad6"},
     pc(77, '6')},
    {"keypad 2, Num Lock on",
     "\x1bOr",
     {SDL_SCANCODE_KP_2, SDLK_KP_2, KMOD_NUM, "2"},
     {"2", "Numpad2"},
     pc(80, '2')},
    {"keypad 8, Num Lock off",
     "\x1b[A",
     {SDL_SCANCODE_KP_8, SDLK_KP_8},
     {"ArrowUp", "Numpad8"},
     pc(72, 0)},
    {"digit 8", "8", {SDL_SCANCODE_8, SDLK_8, KMOD_NONE, "8"}, {"8", "Digit8"}, pc(9, '8')},
    {"a", "a", {SDL_SCANCODE_A, SDLK_a, KMOD_NONE, "a"}, {"a", "KeyA"}, pc(30, 'a')},
    {"Y",
     "Y",
     {SDL_SCANCODE_Y, SDLK_y, KMOD_LSHIFT, "Y"},
     {"Y", "KeyY", false, false, true},
     pc(21, 'Y')},
    {"Enter", "\r", {SDL_SCANCODE_RETURN, SDLK_RETURN}, {"Enter", "Enter"}, pc(28, 13)},
    {"Backspace",
     "\x7f",
     {SDL_SCANCODE_BACKSPACE, SDLK_BACKSPACE},
     {"Backspace", "Backspace"},
     pc(14, 8)},
    {"Tab", "\t", {SDL_SCANCODE_TAB, SDLK_TAB}, {"Tab", "Tab"}, pc(15, 9)},
    {"Shift-Tab",
     "\x1b[Z",
     {SDL_SCANCODE_TAB, SDLK_TAB, KMOD_LSHIFT},
     {"Tab", "Tab", false, false, true},
     pc(15, 0)},
    {"Esc", "\x1b", {SDL_SCANCODE_ESCAPE, SDLK_ESCAPE}, {"Escape", "Escape"}, pc(1, 27)},
    {"Ctrl-J", "\n", {SDL_SCANCODE_J, SDLK_j, KMOD_LCTRL}, {"j", "KeyJ", true}, pc(36, 10)},
    {"Ctrl-A", "\x01", {SDL_SCANCODE_A, SDLK_a, KMOD_RCTRL}, {"a", "KeyA", true}, pc(30, 1)},
    {"Ctrl-C", "\x03", {SDL_SCANCODE_C, SDLK_c, KMOD_LCTRL}, {"c", "KeyC", true}, break_request},
    {"Alt+N",
     "\x1bn",
     {SDL_SCANCODE_N, SDLK_n, KMOD_LALT, "n"},
     {"n", "KeyN", false, true},
     pc(49, 0)},
    {"Alt+Y", "\x1by", {SDL_SCANCODE_Y, SDLK_y, KMOD_LALT}, {"y", "KeyY", false, true}, pc(21, 0)},
    // A terminal sends Alt as an ESC before the key, which before a digit may as well be the Esc
    // key typed just before it: there the digit counts.
    {"Alt+1",
     std::nullopt,
     {SDL_SCANCODE_1, SDLK_1, KMOD_LALT},
     {"1", "Digit1", false, true},
     pc(120, 0)},
    {"F1", "\x1bOP", {SDL_SCANCODE_F1, SDLK_F1}, {"F1", "F1"}, pc(59, 0)},
    {"F10", "\x1b[21~", {SDL_SCANCODE_F10, SDLK_F10}, {"F10", "F10"}, pc(68, 0)},
    {"F12", "\x1b[24~", {SDL_SCANCODE_F12, SDLK_F12}, {"F12", "F12"}, pc(134, 0)},
    {"Home", "\x1b[H", {SDL_SCANCODE_HOME, SDLK_HOME}, {"Home", "Home"}, pc(71, 0)},
    {"PgDn",
     "\x1b[6~",
     {SDL_SCANCODE_PAGEDOWN, SDLK_PAGEDOWN},
     {"PageDown", "PageDown"},
     pc(81, 0)},
    {"Delete", "\x1b[3~", {SDL_SCANCODE_DELETE, SDLK_DELETE}, {"Delete", "Delete"}, pc(83, 0)},
};

TEST(OnePcKeyTable, EveryFrontEndGivesThePcKey) {
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        const std::vector<Meaning> want{row.pc};
        if (row.terminal) {
            EXPECT_EQ(from_terminal(*row.terminal), want) << "terminal";
        }
        EXPECT_EQ(from_window(row.window), want) << "window";
        EXPECT_EQ(from_page(row.page), want) << "page";
    }
}

}  // namespace
