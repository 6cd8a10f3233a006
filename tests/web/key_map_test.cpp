// SPDX-License-Identifier: GPL-2.0-or-later
// The page's keys give what the other front ends give for the same key.

#include "web/key_map.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace web {
namespace {

using console::Keystroke;

struct Case {
    std::string key;
    bool ctrl = false;
    bool alt = false;
    std::optional<PageKey> want;
    std::string code = "";  // KeyboardEvent.code; empty where a browser gives none
    bool shift = false;
};

// The PC's codes, written out: scan code and character.
PageKey pc(int scan, int c) {
    return {PageKey::Kind::keystroke,
            Keystroke{static_cast<std::uint8_t>(scan), static_cast<std::uint8_t>(c)}};
}
PageKey ext(int scan) {
    return pc(scan, 0);
}
const PageKey brk{PageKey::Kind::break_request, {}};

TEST(PageKeys, EveryKeyGivesTheCodeOfTheOtherFrontEnds) {
    const Case cases[] = {
        // printable ASCII is itself, whatever the layout made of it, with its key's scan code
        {"a", false, false, pc(30, 'a'), "KeyA"},
        {"A", false, false, pc(30, 'A'), "KeyA", true},
        {"7", false, false, pc(8, '7'), "Digit7"},
        {" ", false, false, pc(57, ' '), "Space"},
        {"~", false, false, pc(41, '~')},
        {"-", false, false, pc(12, '-')},
        // the keys with a character code
        {"Enter", false, false, pc(28, 13), "Enter"},
        {"Enter", false, false, pc(28, 13)},
        {"Backspace", false, false, pc(14, 8)},
        {"Tab", false, false, pc(15, 9), "Tab"},
        {"Tab", false, false, ext(15), "Tab", true},  // Shift-Tab
        {"Escape", false, false, pc(1, 27)},
        // the arrows and the other extended keys, with the PC's scan codes
        {"ArrowUp", false, false, ext(72), "ArrowUp"},
        {"ArrowLeft", false, false, ext(75)},
        {"ArrowRight", false, false, ext(77)},
        {"ArrowDown", false, false, ext(80)},
        {"F1", false, false, ext(59)},
        {"F10", false, false, ext(68)},
        {"F11", false, false, ext(133)},
        {"F12", false, false, ext(134)},
        {"Home", false, false, ext(71)},
        {"End", false, false, ext(79)},
        {"PageUp", false, false, ext(73)},
        {"PageDown", false, false, ext(81)},
        {"Insert", false, false, ext(82)},
        {"Delete", false, false, ext(83)},
        {"ArrowUp", true, false, ext(72)},  // an arrow with a modifier is still the arrow
        {"ArrowLeft", false, true, ext(75), "ArrowLeft"},
        {"ArrowRight", true, false, ext(77), "ArrowRight", true},
        // the keypad by its place: with Num Lock on it types its digit, and its 8 still steers
        {"8", false, false, pc(72, '8'), "Numpad8"},
        {"ArrowUp", false, false, ext(72), "Numpad8"},
        {"4", false, false, pc(75, '4'), "Numpad4"},
        {"5", false, false, pc(76, '5'), "Numpad5"},
        {"Clear", false, false, std::nullopt, "Numpad5"},
        {".", false, false, pc(83, '.'), "NumpadDecimal"},
        {"+", false, false, pc(78, '+'), "NumpadAdd"},
        {"Enter", false, false, pc(28, 13), "NumpadEnter"},
        // Ctrl-C and Ctrl-Break are the break request; other Ctrl-letters their control codes
        {"c", true, false, brk},
        {"C", true, false, brk},
        {"c", true, false, brk, "KeyC"},
        {"Cancel", true, false, brk},
        {"Pause", true, false, brk},
        {"Pause", false, false, std::nullopt},
        {"a", true, false, pc(30, 1)},
        {"Z", true, false, pc(44, 26)},
        {"j", true, false, pc(36, 10), "KeyJ"},
        // Alt and a letter: the PC's Alt code (the letter's scan code, character 0), told by
        // the key's place whatever the system made it type
        {"a", false, true, ext(30)},
        {"\xc3\xa5", false, true, ext(30), "KeyA"},
        {"1", false, true, ext(120), "Digit1"},
        // nothing for keys the game has no code for
        {"Shift", false, false, std::nullopt},
        {"Control", true, false, std::nullopt},
        {"Dead", false, false, std::nullopt},
        {"Unidentified", false, false, std::nullopt},
        {"\xc3\xa9", false, false, std::nullopt},  // beyond ASCII
        {"1", true, false, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("key \"" + c.key + "\" code \"" + c.code + "\"" +
                     (c.ctrl ? " with Ctrl" : "") + (c.alt ? " with Alt" : "") +
                     (c.shift ? " with Shift" : ""));
        const std::optional<PageKey> got = page_key(c.key, c.code, {c.ctrl, c.alt, c.shift});
        ASSERT_EQ(got.has_value(), c.want.has_value());
        if (!got) continue;
        EXPECT_EQ(got->kind, c.want->kind);
        EXPECT_EQ(got->keystroke.scan_code, c.want->keystroke.scan_code);
        EXPECT_EQ(got->keystroke.char_code, c.want->keystroke.char_code);
    }
}

}  // namespace
}  // namespace web
