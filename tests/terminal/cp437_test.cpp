// SPDX-License-Identifier: GPL-2.0-or-later
#include "console/terminal/cp437.hpp"

#include <gtest/gtest.h>

#include <map>
#include <set>

namespace console::terminal {
namespace {

// Checks the way from the PC's character codes to what a terminal is sent: a code becomes a
// Unicode character, a character becomes UTF-8 bytes, and a row of codes becomes one UTF-8 string.
// The first test pins chosen codes to exact characters, and the second covers the whole table for
// repeats and control characters.
TEST(Cp437, NamedPicturesOfTheGame) {
    const std::map<int, char32_t> named = {
        {0, U' '},        {1, U'\u263A'},   {2, U'\u263B'},   {3, U'\u2665'},   {4, U'\u2666'},
        {5, U'\u2663'},   {6, U'\u2660'},   {32, U' '},       {65, U'A'},       {126, U'~'},
        {127, U'\u2302'}, {168, U'\u00BF'}, {179, U'\u2502'}, {186, U'\u2551'}, {187, U'\u2557'},
        {188, U'\u255D'}, {196, U'\u2500'}, {200, U'\u255A'}, {201, U'\u2554'}, {202, U'\u2569'},
        {203, U'\u2566'}, {205, U'\u2550'}, {219, U'\u2588'}, {220, U'\u2584'}, {223, U'\u2580'},
        {224, U'\u03B1'}, {249, U'\u2219'}, {250, U'\u00B7'}, {254, U'\u25A0'}, {255, U'\u00A0'},
    };
    for (const auto& [code, picture] : named) {
        EXPECT_EQ(cp437_to_unicode(static_cast<std::uint8_t>(code)), picture) << "code " << code;
    }
}

TEST(Cp437, EveryCodeHasItsOwnPrintablePicture) {
    std::set<char32_t> seen;
    // 255 passes as a picture of its own: U+00A0 lies just past the control range 0x80 to 0x9F and
    // differs from the plain space of 32.
    for (int code = 1; code < 256; ++code) {
        const char32_t p = cp437_to_unicode(static_cast<std::uint8_t>(code));
        // Nothing that a terminal would take as a control: C0, DEL or C1.
        EXPECT_FALSE(p < 0x20 || (p >= 0x7F && p < 0xA0)) << "code " << code;
        EXPECT_TRUE(seen.insert(p).second) << "code " << code << " repeats a picture";
    }
    // Code 0 is the one code that shares a picture: blank, like 32.
    EXPECT_EQ(cp437_to_unicode(0), cp437_to_unicode(32));
}

// The cases cover every encoded length from one to four bytes. U+00BF splits into 10 and 111111,
// which gives C2 BF.
TEST(Cp437, Utf8Encoding) {
    EXPECT_EQ(utf8(U'A'), "A");
    EXPECT_EQ(utf8(U'\u00BF'), "\xC2\xBF");
    EXPECT_EQ(utf8(U'\u263A'), "\xE2\x98\xBA");
    EXPECT_EQ(utf8(U'\u2219'), "\xE2\x88\x99");
    EXPECT_EQ(utf8(U'\U0001F600'), "\xF0\x9F\x98\x80");
}

TEST(Cp437, RowTextDropsTrailingBlanks) {
    // Code 1 is a picture and stays, while the trailing 32, 32, 0 all count as blank.
    const std::uint8_t row[] = {'*', 'B', 'r', 'e', 'a', 'k', '*', 1, 32, 32, 0};
    EXPECT_EQ(cp437_text(row, sizeof row), "*Break*\xE2\x98\xBA");
    const std::uint8_t blank[] = {32, 32, 0};
    EXPECT_EQ(cp437_text(blank, sizeof blank), "");
}

}  // namespace
}  // namespace console::terminal
