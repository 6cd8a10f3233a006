// SPDX-License-Identifier: GPL-2.0-or-later
// Where every character lands: character writes with wrap and scroll, the line-fit rule, the
// number format, print zones, line breaks and write_line. Each case runs on a screen whose rows
// are all marked, and the whole screen is compared afterwards, so a stray cell or a scroll of the
// wrong rows shows up as well as a misplaced text.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "console/screen.hpp"
#include "screen_fixture.hpp"
#include "tests/support/screen_text.hpp"

namespace console {
namespace {

using namespace screen_testing;

// The colour every case writes in: no marked row uses it, so written cells stand out.
constexpr int pen_colour = 12;
// Row 12 is marked in foreground 12 too, but on background 1, which gives attribute 28. mark_rows
// uses backgrounds 1 and 2 only, so it is the black background that keeps attribute 12 for the
// cells a case writes.
constexpr std::uint8_t pen_attribute = attribute_of(pen_colour, BLACK);

// A run of written characters within one row, at its place after any scrolling. Text that wraps is
// listed as one Span per row.
struct Span {
    int row;
    int first_col;
    std::string text;
};

// One operation with its starting cursor and the complete result expected. Cells that neither
// scrolled nor appear in written must be unchanged, so blanks that an operation writes, such as
// those of a zone move, have to be listed as well.
struct WriteCase {
    const char* name;
    Pos start;
    std::function<void(Screen&)> op;
    Pos cursor_after;
    int scrolled;               // scrolls of rows 1..24 the operation makes
    std::vector<Span> written;  // where the written characters stand at the end
};

void PrintTo(const WriteCase& c, std::ostream* os) {
    *os << c.name;
}

// Lower-case 'z' is not among the row marks 'A' to 'Y', so a written cell differs from a marked
// one in glyph as well as in attribute.
std::string zs(int n) {
    return glyphs('z', n);
}

class ScreenWrite : public testing::TestWithParam<WriteCase> {};

TEST_P(ScreenWrite, LandsExactlyAndTouchesNothingElse) {
    const WriteCase& c = GetParam();
    Screen s;
    mark_rows(s);
    s.set_colour(pen_colour, BLACK);
    s.move_cursor(c.start.first, c.start.second);
    // Taken after the colour and cursor are set, so the differences found later come from the
    // operation alone.
    const ScreenSnapshot before = s.snapshot();

    c.op(s);

    // The expected screen: rows 1..24 scrolled, row 25 as it was, then the written texts.
    ScreenSnapshot want = before;
    // With scrolled = 1, row 23 is expected to hold the old row 24, and row 24 to be blank in the
    // pen's attribute, because rows scrolled in take the current colour. Row 25 is outside the
    // loop and keeps the copy made from before.
    for (int r = 1; r <= 24; ++r)
        for (int col = 1; col <= Screen::cols; ++col)
            want.cells[(r - 1) * Screen::cols + col - 1] = r + c.scrolled <= 24
                                                               ? before.at(r + c.scrolled, col)
                                                               : ScreenCell{32, pen_attribute};
    // Laid over the scrolled rows last, because Span positions are final ones: 80 characters
    // written on row 24 that cause a scroll are listed on row 23.
    for (const Span& span : c.written)
        for (std::size_t i = 0; i < span.text.size(); ++i)
            want.cells[(span.row - 1) * Screen::cols + span.first_col - 1 + static_cast<int>(i)] =
                ScreenCell{static_cast<std::uint8_t>(span.text[i]), pen_attribute};

    const ScreenSnapshot after = s.snapshot();
    // With no list of changed cells, same_except compares all 25 rows of 80.
    EXPECT_TRUE(same_except(want, after));
    EXPECT_EQ(cursor(s), c.cursor_after);
    EXPECT_EQ(s.current_attribute(), pen_attribute);
}

// Each of these builders returns a closure for WriteCase::op. put goes through write_formatted,
// which skips the line-fit rule, while text goes through write_text, which applies it; the same
// length can therefore land differently. Five characters from column 77 are split four and one by
// put, but moved whole to the next row by text.
std::function<void(Screen&)> put(int n) {
    return [n](Screen& s) { s.write_formatted("&", zs(n)); };
}
std::function<void(Screen&)> text(int n) {
    return [n](Screen& s) { s.write_text(zs(n)); };
}
std::function<void(Screen&)> number(std::int16_t v) {
    return [v](Screen& s) { s.write_int(v); };
}
std::function<void(Screen&)> line(std::string t) {
    return [t](Screen& s) { s.write_line(t); };
}
const std::function<void(Screen&)> zone = [](Screen& s) { s.next_zone(); };
const std::function<void(Screen&)> newline = [](Screen& s) { s.new_line(); };

// Plain character writes (write_formatted "&" applies no line-fit rule).
INSTANTIATE_TEST_SUITE_P(
    CharacterWrite, ScreenWrite,
    testing::Values(
        WriteCase{"col80_mid_screen", {10, 80}, put(1), {11, 1}, 0, {{10, 80, "z"}}},
        WriteCase{"col80_row23", {23, 80}, put(1), {24, 1}, 0, {{23, 80, "z"}}},
        WriteCase{"col80_row24_scrolls", {24, 80}, put(1), {24, 1}, 1, {{23, 80, "z"}}},
        WriteCase{"col80_row25_scrolls_not_row25", {25, 80}, put(1), {24, 1}, 1, {{25, 80, "z"}}},
        WriteCase{"79_at_row24_no_scroll", {24, 1}, put(79), {24, 80}, 0, {{24, 1, zs(79)}}},
        WriteCase{"80_at_row24_scrolls", {24, 1}, put(80), {24, 1}, 1, {{23, 1, zs(80)}}},
        WriteCase{"row25_wraps_into_window",
                  {25, 1},
                  put(100),
                  {24, 21},
                  1,
                  {{25, 1, zs(80)}, {24, 1, zs(20)}}},
        WriteCase{"long_wraps",
                  {1, 1},
                  put(200),
                  {3, 41},
                  0,
                  {{1, 1, zs(80)}, {2, 1, zs(80)}, {3, 1, zs(40)}}},
        WriteCase{"scrolls_twice",
                  {23, 1},
                  put(240),
                  {24, 1},
                  2,
                  {{21, 1, zs(80)}, {22, 1, zs(80)}, {23, 1, zs(80)}}},
        WriteCase{"formatted_ignores_line_fit",
                  {5, 77},
                  put(5),
                  {6, 2},
                  0,
                  {{5, 77, zs(4)}, {6, 1, zs(1)}}},
        WriteCase{"formatted_empty", {24, 80}, put(0), {24, 80}, 0, {}}),
    [](const auto& info) { return std::string(info.param.name); });

// A text longer than the columns left in the row breaks to the next row first, unless it already
// starts in column 1. From column 77 four columns are left: four characters fit and wrap the
// cursor to column 1 of the next row, five start on the next row. From column 1 a break would gain
// nothing, so 81 characters wrap after 80. On row 25 a break scrolls rows 1 to 24 and goes on in
// row 24, leaving row 25 as it was.
INSTANTIATE_TEST_SUITE_P(
    LineFit, ScreenWrite,
    testing::Values(
        WriteCase{"4_at_77_fit_and_wrap", {5, 77}, text(4), {6, 1}, 0, {{5, 77, zs(4)}}},
        WriteCase{"5_at_77_break_first", {5, 77}, text(5), {6, 6}, 0, {{6, 1, zs(5)}}},
        WriteCase{"80_at_1", {5, 1}, text(80), {6, 1}, 0, {{5, 1, zs(80)}}},
        WriteCase{"81_at_1_wraps", {5, 1}, text(81), {6, 2}, 0, {{5, 1, zs(80)}, {6, 1, zs(1)}}},
        WriteCase{"79_at_2_fits", {5, 2}, text(79), {6, 1}, 0, {{5, 2, zs(79)}}},
        WriteCase{"80_at_2_break_first", {5, 2}, text(80), {7, 1}, 0, {{6, 1, zs(80)}}},
        WriteCase{"1_at_80_fits", {5, 80}, text(1), {6, 1}, 0, {{5, 80, zs(1)}}},
        WriteCase{"2_at_80_break_first", {5, 80}, text(2), {6, 3}, 0, {{6, 1, zs(2)}}},
        WriteCase{"break_on_row24_scrolls", {24, 77}, text(5), {24, 6}, 1, {{24, 1, zs(5)}}},
        WriteCase{"break_on_row25_scrolls", {25, 77}, text(5), {24, 6}, 1, {{24, 1, zs(5)}}},
        WriteCase{"79_on_row25_no_scroll", {25, 1}, text(79), {25, 80}, 0, {{25, 1, zs(79)}}},
        WriteCase{"81_at_row24", {24, 1}, text(81), {24, 2}, 1, {{23, 1, zs(80)}, {24, 1, zs(1)}}},
        WriteCase{"empty_no_break", {5, 40}, text(0), {5, 40}, 0, {}},
        WriteCase{"empty_at_row24_col80", {24, 80}, text(0), {24, 80}, 0, {}}),
    [](const auto& info) { return std::string(info.param.name); });

// A number written at (25, 5) that fits in the row, so there is no break and no scroll, and the
// cursor ends right after the output: " 468 " is five characters and leaves it at column 10. The
// length is taken first because out is moved into the Span.
WriteCase at_25_5(const char* name, std::int16_t v, std::string out) {
    const int len = static_cast<int>(out.size());
    return WriteCase{name, {25, 5}, number(v), {25, 5 + len}, 0, {{25, 5, std::move(out)}}};
}

// A number has a blank or a minus sign in front and a blank behind. All of it counts for the line
// fit: 468 takes five columns, so it fits from 76 to 80 but breaks from 77, and 7 breaks from
// column 79 although its digit would still fit in column 80. The value -32768 is included because
// its magnitude does not fit in 16 signed bits.
INSTANTIATE_TEST_SUITE_P(
    NumberFormat, ScreenWrite,
    testing::Values(
        at_25_5("dots_468", 468, " 468 "), at_25_5("zero", 0, " 0 "), at_25_5("minus_5", -5, "-5 "),
        at_25_5("one", 1, " 1 "), at_25_5("minus_one", -1, "-1 "), at_25_5("ten", 10, " 10 "),
        at_25_5("max", 32767, " 32767 "), at_25_5("min", -32768, "-32768 "),
        // The line-fit rule covers the whole output, trailing blank included.
        WriteCase{"fits_to_col80", {10, 76}, number(468), {11, 1}, 0, {{10, 76, " 468 "}}},
        WriteCase{"one_too_long_breaks", {10, 77}, number(468), {11, 6}, 0, {{11, 1, " 468 "}}},
        WriteCase{"trailing_blank_counts", {10, 79}, number(7), {11, 4}, 0, {{11, 1, " 7 "}}},
        WriteCase{"break_on_row25", {25, 77}, number(468), {24, 6}, 1, {{24, 1, " 468 "}}}),
    [](const auto& info) { return std::string(info.param.name); });

// Zones start at columns 1, 15, 29, 43 and 57. The move writes blanks from the cursor up to the
// next start, so from 20 it writes nine and stops at 29, and from a start it writes a full 14.
// From column 57 on there is no further zone in the row, so it breaks the line and writes no
// blanks.
INSTANTIATE_TEST_SUITE_P(
    NextZone, ScreenWrite,
    testing::Values(
        WriteCase{"from_1", {5, 1}, zone, {5, 15}, 0, {{5, 1, std::string(14, ' ')}}},
        WriteCase{"from_15", {5, 15}, zone, {5, 29}, 0, {{5, 15, std::string(14, ' ')}}},
        WriteCase{"from_29", {5, 29}, zone, {5, 43}, 0, {{5, 29, std::string(14, ' ')}}},
        WriteCase{"from_43", {5, 43}, zone, {5, 57}, 0, {{5, 43, std::string(14, ' ')}}},
        WriteCase{"from_21_row25", {25, 21}, zone, {25, 29}, 0, {{25, 21, std::string(8, ' ')}}},
        WriteCase{"from_20", {5, 20}, zone, {5, 29}, 0, {{5, 20, std::string(9, ' ')}}},
        WriteCase{"from_56", {5, 56}, zone, {5, 57}, 0, {{5, 56, " "}}},
        WriteCase{"from_57_breaks", {5, 57}, zone, {6, 1}, 0, {}},
        WriteCase{"from_71_breaks", {5, 71}, zone, {6, 1}, 0, {}},
        WriteCase{"from_80_breaks", {5, 80}, zone, {6, 1}, 0, {}},
        WriteCase{"from_57_row24_scrolls", {24, 57}, zone, {24, 1}, 1, {}},
        WriteCase{"from_60_row25_scrolls", {25, 60}, zone, {24, 1}, 1, {}}),
    [](const auto& info) { return std::string(info.param.name); });

// A line break moves the cursor and erases nothing of the row it leaves.
INSTANTIATE_TEST_SUITE_P(
    LineBreak, ScreenWrite,
    testing::Values(
        WriteCase{"row1", {1, 1}, newline, {2, 1}, 0, {}},
        WriteCase{"mid_row", {5, 40}, newline, {6, 1}, 0, {}},
        WriteCase{"row23", {23, 80}, newline, {24, 1}, 0, {}},
        WriteCase{"row24_scrolls", {24, 1}, newline, {24, 1}, 1, {}},
        WriteCase{"row25_scrolls_not_row25", {25, 30}, newline, {24, 1}, 1, {}},
        WriteCase{"write_line_mid_row", {5, 10}, line("abc"), {6, 1}, 0, {{5, 10, "abc"}}},
        WriteCase{"write_line_ending_at_80_breaks_twice",
                  {5, 78},
                  line("abc"),
                  {7, 1},
                  0,
                  {{5, 78, "abc"}}},
        WriteCase{"write_line_fit_break", {5, 77}, line("abcde"), {7, 1}, 0, {{6, 1, "abcde"}}},
        WriteCase{"write_line_row24_scrolls", {24, 1}, line("abc"), {24, 1}, 1, {{23, 1, "abc"}}},
        WriteCase{"write_line_empty", {23, 10}, line(""), {24, 1}, 0, {}}),
    [](const auto& info) { return std::string(info.param.name); });

// A shorter number over a longer one: its trailing blank erases the old last digit only.
TEST(ScreenNumber, ShorterNumberOverLongerOne) {
    Screen s;
    mark_rows(s);
    s.move_cursor(25, 5);
    s.write_int(100);
    s.move_cursor(25, 5);
    s.write_int(99);
    // " 100 " filled columns 5 to 9 and " 99 " fills 5 to 8, so its trailing blank covers the last
    // 0 in column 8, and column 9 is still blank from the first write. The seven columns read from
    // column 4 on include a mark 'Y' at each end, which shows that neither number spilled over.
    EXPECT_EQ(testing_support::row_text(s.snapshot(), 25, 4, 7), "Y 99  Y");
    EXPECT_EQ(cursor(s), (Pos{25, 9}));
}

// The restore of an actor's cell: write_line and write_text leave the same cells behind.
TEST(ScreenLineBreak, WriteLineRestoresLikeWriteText) {
    // Stops at row 23 because the line break of write_line from row 24 would scroll, and the two
    // screens would then differ.
    for (int row = 2; row <= 23; ++row) {
        Screen a, b;
        mark_rows(a);
        mark_rows(b);
        a.move_cursor(row, 39);
        a.write_text(glyphs(glyph::dot));
        b.move_cursor(row, 39);
        b.write_line(glyphs(glyph::dot));
        EXPECT_TRUE(same_except(a.snapshot(), b.snapshot())) << "row " << row;
        // Only the cells are meant to agree. write_line also breaks the line, so its cursor is
        // checked here on its own and not against that of the other screen.
        EXPECT_EQ(cursor(b), (Pos{row + 1, 1}));
    }
}

}  // namespace
}  // namespace console
