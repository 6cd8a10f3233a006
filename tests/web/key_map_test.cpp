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
};

PageKey ch(int c) {
    return {PageKey::Kind::keystroke, Keystroke::character(static_cast<std::uint8_t>(c))};
}
PageKey ext(int code) {
    return {PageKey::Kind::keystroke, Keystroke::key(static_cast<std::uint8_t>(code))};
}
const PageKey brk{PageKey::Kind::break_request, {}};

TEST(PageKeys, EveryKeyGivesTheCodeOfTheOtherFrontEnds) {
    const Case cases[] = {
        // printable ASCII is itself, whatever the layout made of it
        {"a", false, false, ch('a')},
        {"A", false, false, ch('A')},
        {"7", false, false, ch('7')},
        {" ", false, false, ch(' ')},
        {"~", false, false, ch('~')},
        {"-", false, false, ch('-')},
        // the keys with a character code
        {"Enter", false, false, ch(13)},
        {"Backspace", false, false, ch(8)},
        {"Tab", false, false, ch(9)},
        {"Escape", false, false, ch(27)},
        // the arrows and the other extended keys, with the PC's scan codes
        {"ArrowUp", false, false, ext(72)},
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
        // Ctrl-C and Ctrl-Break are the break request; other Ctrl-letters their control codes
        {"c", true, false, brk},
        {"C", true, false, brk},
        {"Cancel", true, false, brk},
        {"Pause", true, false, brk},
        {"Pause", false, false, std::nullopt},
        {"a", true, false, ch(1)},
        {"Z", true, false, ch(26)},
        // nothing for keys the game has no code for
        {"Shift", false, false, std::nullopt},
        {"Control", true, false, std::nullopt},
        {"Dead", false, false, std::nullopt},
        {"Unidentified", false, false, std::nullopt},
        {"\xc3\xa9", false, false, std::nullopt},  // beyond ASCII
        {"a", false, true, std::nullopt},
        {"1", true, false, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("key \"" + c.key + "\"" + (c.ctrl ? " with Ctrl" : "") +
                     (c.alt ? " with Alt" : ""));
        const std::optional<PageKey> got = page_key(c.key, c.ctrl, c.alt);
        ASSERT_EQ(got.has_value(), c.want.has_value());
        if (!got) continue;
        EXPECT_EQ(got->kind, c.want->kind);
        EXPECT_EQ(got->keystroke.special, c.want->keystroke.special);
        EXPECT_EQ(got->keystroke.code, c.want->keystroke.code);
    }
}

}  // namespace
}  // namespace web
