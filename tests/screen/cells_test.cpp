// SPDX-License-Identifier: GPL-2.0-or-later
// Read-back, clear, colours and attributes, the check point, and the arguments that end the
// program with "Illegal function call".

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "console/program_end.hpp"
#include "console/screen.hpp"
#include "screen_fixture.hpp"

namespace console {
namespace {

using namespace screen_testing;

// mark_rows gives each row its own glyph and colour pair, so a read-back that took the wrong row
// would disagree with the snapshot.
TEST(ScreenReadBack, ReadsEveryCellWithoutMovingAnything) {
    Screen s;
    mark_rows(s);
    s.move_cursor(12, 33);
    const ScreenSnapshot before = s.snapshot();
    for (int r = 1; r <= Screen::rows; ++r)
        for (int c = 1; c <= Screen::cols; ++c) {
            ASSERT_EQ(s.read_glyph(r, c), before.at(r, c).glyph) << r << "," << c;
            ASSERT_EQ(s.read_attribute(r, c), before.at(r, c).attribute) << r << "," << c;
        }
    // Pins two known cells, so the loop above cannot pass by comparing two blank screens:
    // mark_rows fills columns 1 to 79 of row 7 with 'G' and leaves column 80 blank.
    EXPECT_EQ(before.at(7, 79).glyph, row_mark(7));
    EXPECT_EQ(before.at(7, 80).glyph, 32);
    const ScreenSnapshot after = s.snapshot();
    EXPECT_TRUE(same_except(before, after));
    // same_except compares cells only, so the cursor needs a check of its own.
    EXPECT_EQ(cursor(s), (Pos{12, 33}));
    // Reading is no change: the display has nothing new to draw.
    EXPECT_EQ(after.generation, before.generation);

    // A write right after a read-back lands where the cursor stood before it.
    s.write_text("q");
    EXPECT_EQ(s.read_glyph(12, 33), 'q');
    EXPECT_EQ(cursor(s), (Pos{12, 34}));
}

TEST(ScreenReadBack, GlyphCodesRoundTripAllByteValues) {
    Screen s;
    std::string all;
    for (int code = 0; code < 256; ++code) all += static_cast<char>(code);
    // The "&" format writes the string without the line-fit rule, so from (1, 1) the 256 codes
    // fill three rows of 80 and 16 cells of row 4: code 80 lands at (2, 1) and code 255 at (4,
    // 16). Codes such as 0, 10 and 13 must be stored as glyphs too, not end the text or move the
    // cursor.
    s.write_formatted("&", all);
    for (int code = 0; code < 256; ++code)
        ASSERT_EQ(s.read_glyph(1 + code / 80, 1 + code % 80), code);
}

TEST(ScreenClear, BlanksEveryRowWithCurrentAttributeAndHomesCursor) {
    // The second case has blink and background together: 26 is 16 + 10, so the attribute is 128 +
    // 3 * 16 + 10 = 186. In the third, background 15 keeps only its low three bits: 7 * 16 = 112.
    const struct {
        int fg, bg;
        std::uint8_t attr;
    } colours[] = {{GREY, BLACK, 7}, {FLASH_GREEN, 3, 186}, {0, 15, 112}};
    for (const auto& colour : colours) {
        Screen s;
        mark_rows(s);
        s.move_cursor(20, 20);
        s.set_colour(colour.fg, colour.bg);
        s.clear_screen();
        EXPECT_EQ(cursor(s), (Pos{1, 1}));
        for (int r = 1; r <= Screen::rows; ++r)
            for (int c = 1; c <= Screen::cols; ++c) {
                ASSERT_EQ(s.read_glyph(r, c), 32) << r << "," << c;
                ASSERT_EQ(s.read_attribute(r, c), colour.attr) << r << "," << c;
            }
        // Cells not written since the clear keep reading back the clear's attribute.
        s.set_colour(GREY, BLACK);
        // The single 'x' takes the new colour, 7, while its right-hand neighbour must still hold
        // the clear's attribute; set_colour alone recolours nothing on the screen.
        s.move_cursor(10, 10);
        s.write_text("x");
        EXPECT_EQ(s.read_attribute(10, 11), colour.attr);
        EXPECT_EQ(s.read_attribute(10, 10), 7);
    }
}

TEST(ScreenClear, FreshScreenIsBlankGreyWithCursorHome) {
    Screen s;
    EXPECT_EQ(cursor(s), (Pos{1, 1}));
    EXPECT_EQ(s.current_attribute(), 7);
    EXPECT_EQ(s.read_glyph(24, 80), 32);
    EXPECT_EQ(s.read_attribute(1, 1), 7);
    EXPECT_FALSE(s.snapshot().cursor_visible);
}

// A colour pair and the attribute byte expected for it: bits 0 to 3 from fg, bits 4 to 6 from the
// low three bits of bg, bit 7 from fg's 16. So {23, 1} gives 128 + 16 + 7 = 151, and {7, 8} gives
// plain 7 because background 8 loses its high bit.
struct ColourCase {
    int fg, bg;
    std::uint8_t attr;
};

// GoogleTest finds PrintTo by argument-dependent lookup, so it has to stay in the namespace of
// ColourCase. The cast prints attr as a number; a std::uint8_t would be streamed as a character.
void PrintTo(const ColourCase& c, std::ostream* os) {
    *os << "fg " << c.fg << " bg " << c.bg << " attr " << int(c.attr);
}

class ScreenColour : public testing::TestWithParam<ColourCase> {};

TEST_P(ScreenColour, WritesAndBlanksCarryTheAttribute) {
    const ColourCase& c = GetParam();
    EXPECT_EQ(attribute_of(c.fg, c.bg), c.attr);
    Screen s;
    s.move_cursor(3, 1);
    s.write_text("a");
    s.set_colour(c.fg, c.bg);
    EXPECT_EQ(s.current_attribute(), c.attr);
    s.write_text("b");
    // After "ab" the cursor is at column 3, so the zone move blanks columns 3 to 14 and the number
    // " 7 " takes 15 to 17. That is why column 14 stands for the zone blanks and column 16 for the
    // digit below.
    s.next_zone();
    s.write_int(7);
    EXPECT_EQ(s.read_attribute(3, 1), 7) << "an earlier cell keeps its attribute";
    EXPECT_EQ(s.read_attribute(3, 2), c.attr);
    EXPECT_EQ(s.read_attribute(3, 14), c.attr) << "zone blanks";
    EXPECT_EQ(s.read_attribute(3, 16), c.attr) << "number digits";
}

INSTANTIATE_TEST_SUITE_P(AttributeOf, ScreenColour,
                         testing::Values(ColourCase{GREY, BLACK, 7},
                                         ColourCase{BRIGHT_WHITE, BLACK, 15},
                                         ColourCase{FLASH_GREEN, BLACK, 138}, ColourCase{0, 0, 0},
                                         ColourCase{16, 0, 128}, ColourCase{31, 7, 255},
                                         ColourCase{31, 15, 255}, ColourCase{12, 4, 76},
                                         ColourCase{7, 8, 7}, ColourCase{1, 9, 17},
                                         ColourCase{0, 7, 112}, ColourCase{23, 1, 151}));

TEST(ScreenCheckPoint, RunsBeforeEveryWriteAndReadBack) {
    Screen s;
    int calls = 0;
    s.set_check_point([&] { ++calls; });
    const std::vector<std::pair<const char*, std::function<void()>>> ops = {
        {"clear_screen", [&] { s.clear_screen(); }},
        {"move_cursor", [&] { s.move_cursor(2, 2); }},
        {"write_text", [&] { s.write_text("ab"); }},
        {"write_text empty", [&] { s.write_text(""); }},
        {"write_int", [&] { s.write_int(5); }},
        {"write_formatted", [&] { s.write_formatted("&", "x"); }},
        {"next_zone", [&] { s.next_zone(); }},
        {"new_line", [&] { s.new_line(); }},
        {"write_line", [&] { s.write_line("y"); }},
        {"read_glyph", [&] { s.read_glyph(1, 1); }},
        {"read_attribute", [&] { s.read_attribute(1, 1); }},
    };
    for (const auto& [name, op] : ops) {
        const int before = calls;
        op();
        // Greater-than rather than exactly one more: an operation may run the check point several
        // times, but it must run it at least once, even when the text is empty.
        EXPECT_GT(calls, before) << name;
    }
}

// A break request delivered at the check point ends the write before any of it is done.
TEST(ScreenCheckPoint, BreakAtTheCheckPointLeavesTheScreenUntouched) {
    Screen s;
    // The marks go in before the check point is installed, since the throwing callback would
    // otherwise end this setup.
    mark_rows(s);
    // From column 77 of row 24 a write of five or more characters, a zone move or a line break
    // would scroll, so work done before the check point would show up in the comparison.
    s.move_cursor(24, 77);
    const ScreenSnapshot before = s.snapshot();
    s.set_check_point([] { end_with_break(); });
    const std::vector<std::function<void()>> writes = {
        [&] { s.write_text("abcde"); },
        [&] { s.write_int(468); },
        [&] { s.write_formatted("&", "abcdef"); },
        [&] { s.next_zone(); },
        [&] { s.new_line(); },
        [&] { s.write_line("x"); },
        [&] { s.clear_screen(); },
    };
    for (const auto& write : writes) {
        EXPECT_THROW(write(), ProgramEnd);
        EXPECT_TRUE(same_except(before, s.snapshot()));
        EXPECT_EQ(cursor(s), (Pos{24, 77}));
    }
}

struct IllegalCase {
    const char* name;
    std::function<void(Screen&)> op;
};

void PrintTo(const IllegalCase& c, std::ostream* os) {
    *os << c.name;
}

// The instantiated suite is named OutOfRange/ScreenIllegal, so the plain TEST further down can use
// the name ScreenIllegal without clashing with this fixture.
class ScreenIllegal : public testing::TestWithParam<IllegalCase> {};

TEST_P(ScreenIllegal, EndsWithIllegalFunctionCallAndChangesNothing) {
    Screen s;
    mark_rows(s);
    // Colour and cursor are set away from their defaults, so a rejected call that reset either of
    // them would be noticed at the end.
    s.set_colour(FLASH_GREEN, BLACK);
    s.move_cursor(9, 9);
    const ScreenSnapshot before = s.snapshot();
    // Caught by hand rather than with EXPECT_THROW, because the kind, message and exit status of
    // the exception are checked as well.
    try {
        GetParam().op(s);
        ADD_FAILURE() << "no program end";
    } catch (const ProgramEnd& e) {
        EXPECT_EQ(e.kind(), ProgramEnd::Kind::error);
        EXPECT_EQ(e.message(), "Illegal function call");
        EXPECT_EQ(e.exit_status(), 1);
    }
    const ScreenSnapshot after = s.snapshot();
    EXPECT_TRUE(same_except(before, after));
    EXPECT_EQ(cursor(s), (Pos{9, 9}));
    EXPECT_EQ(s.current_attribute(), 138);
}

// This builder and the three after it capture their numbers by value, as the lambda runs long
// after the builder has returned. Only the pointer to the name is kept, so pass a string literal.
IllegalCase move(const char* name, int r, int c) {
    return {name, [r, c](Screen& s) { s.move_cursor(r, c); }};
}
IllegalCase colour(const char* name, int fg, int bg) {
    return {name, [fg, bg](Screen& s) { s.set_colour(fg, bg); }};
}
IllegalCase glyph_at(const char* name, int r, int c) {
    return {name, [r, c](Screen& s) { s.read_glyph(r, c); }};
}
IllegalCase attr_at(const char* name, int r, int c) {
    return {name, [r, c](Screen& s) { s.read_attribute(r, c); }};
}

// Most cases put one argument just outside its range and keep the other legal, so that each bound
// is tested alone. The name generator turns the names into test names: keep them unique and
// limited to letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    OutOfRange, ScreenIllegal,
    testing::Values(move("move_row0", 0, 1), move("move_row26", 26, 1), move("move_col0", 1, 0),
                    move("move_col81", 25, 81), move("move_negative", -1, -1),
                    move("move_huge", 100000, 5), colour("fg32", 32, 0), colour("bg16", 7, 16),
                    colour("fg_negative", -1, 0), colour("bg_negative", 7, -1),
                    glyph_at("glyph_row0", 0, 5), glyph_at("glyph_row26", 26, 5),
                    glyph_at("glyph_col0", 5, 0), glyph_at("glyph_col81", 5, 81),
                    attr_at("attr_row0", 0, 5), attr_at("attr_row26", 26, 80),
                    attr_at("attr_col0", 1, 0), attr_at("attr_col81", 25, 81)),
    [](const auto& info) { return std::string(info.param.name); });

// The edges of every range are legal.
TEST(ScreenIllegal, RangeEdgesAreLegal) {
    Screen s;
    for (auto [r, c] : {Pos{1, 1}, Pos{1, 80}, Pos{25, 1}, Pos{25, 80}}) {
        EXPECT_NO_THROW(s.move_cursor(r, c));
        EXPECT_EQ(cursor(s), (Pos{r, c}));
        EXPECT_NO_THROW(s.read_glyph(r, c));
        EXPECT_NO_THROW(s.read_attribute(r, c));
    }
    // Pos serves here as a plain pair of ints, foreground and background, not as a screen
    // position.
    for (auto [fg, bg] : {Pos{0, 0}, Pos{31, 0}, Pos{0, 15}, Pos{31, 15}})
        EXPECT_NO_THROW(s.set_colour(fg, bg));
}

}  // namespace
}  // namespace console
