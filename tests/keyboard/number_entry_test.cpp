// SPDX-License-Identifier: GPL-2.0-or-later
// Converting a line entry to a 16-bit integer: blanks, signs, the point, exponents, type marks,
// &H/&O patterns, rounding, overflow and entries that do not convert.

#include <gtest/gtest.h>

#include <string>

#include "console/keyboard.hpp"

namespace console {
namespace {

using S = Conversion::Status;

// One table row: the text as typed, the status it must convert to, and the integer expected when
// it converts. Rows for redo and overflow leave the value out, since check reads it only for ok.
struct EntryCase {
    std::string entry;
    S status;
    int value = 0;
};

// Each expectation is non-fatal, so one bad row does not hide the rows after it; the trace names
// the entry that failed.
void check(const EntryCase& c) {
    SCOPED_TRACE("entry \"" + c.entry + "\"");
    const Conversion got = convert_entry(c.entry);
    EXPECT_EQ(got.status, c.status);
    // Tests the expected status, not the one returned, so what a failed conversion leaves in value
    // is not pinned down here.
    if (c.status == S::ok) {
        EXPECT_EQ(got.value, c.value);
    }
}

// The range is checked after rounding: 32767.5 becomes 32768 and overflows.
TEST(ConvertEntry, TheEntriesOfTheInputTable) {
    const EntryCase cases[] = {
        {"", S::ok, 0},           {"     ", S::ok, 0},
        {"  12   ", S::ok, 12},   {"12.5", S::ok, 13},
        {"-2.5", S::ok, -3},      {"1e3", S::ok, 1000},
        {"&H10", S::ok, 16},      {"&HFFFF", S::ok, -1},
        {"32767", S::ok, 32767},  {"-32768", S::ok, -32768},
        {"abc", S::redo},         {"12abc", S::redo},
        {"5,6", S::redo},         {"32768", S::overflow},
        {"32767.5", S::overflow}, {"1e5", S::overflow},
    };
    for (const auto& c : cases) check(c);
}

// Blanks are skipped even inside a number, so "- 1 2 . 5" reads as -12.5 and rounds to -13. A lone
// sign or point counts as zero, but a second one makes the entry redo.
TEST(ConvertEntry, BlanksSignsAndNumbersWithoutDigits) {
    const EntryCase cases[] = {
        {"1 000", S::ok, 1000}, {"12 ", S::ok, 12},
        {"\t1\t2 ", S::ok, 12}, {"- 1 2 . 5", S::ok, -13},
        {"+7", S::ok, 7},       {"-", S::ok, 0},
        {"+", S::ok, 0},        {".", S::ok, 0},
        {"-.", S::ok, 0},       {"0000000000000000000000012", S::ok, 12},
        {"--1", S::redo},       {"+-1", S::redo},
        {"1-", S::redo},        {"1.2.3", S::redo},
        {"12 a", S::redo},      {"$", S::redo},
    };
    for (const auto& c : cases) check(c);
}

// The limits are uneven: -32768.4999999999999999 rounds to -32768 and fits, while -32768.5 rounds
// to -32769 and overflows.
TEST(ConvertEntry, RoundingIsExactAndHalvesGoAwayFromZero) {
    const EntryCase cases[] = {
        {"0.5", S::ok, 1},
        {"0.49999", S::ok, 0},
        {"-0.5", S::ok, -1},
        {"-0.4", S::ok, 0},
        {".05", S::ok, 0},
        {"1.5", S::ok, 2},
        {"2.5", S::ok, 3},
        // Far below the half, though binary floating point would round it up to 32767.5.
        {"32767.4999999999999999999", S::ok, 32767},
        {"-32768.4999999999999999", S::ok, -32768},
        {"-32768.5", S::overflow},
        {"32767.50000000000000001", S::overflow},
        {"99999999999999999999999999999999999999999999999999", S::overflow},
    };
    for (const auto& c : cases) check(c);
}

// The exponent moves the point before any rounding: 15e-1 is 1.5 and gives 2, and 3276.75e1 is
// 32767.5 and overflows. An exponent without digits counts as 0. The longest exponents here exceed
// 32 bits, and a zero mantissa still gives 0 with one.
TEST(ConvertEntry, Exponents) {
    const EntryCase cases[] = {
        {"1d3", S::ok, 1000},
        {"1D3", S::ok, 1000},
        {"1E3", S::ok, 1000},
        {"1e+3", S::ok, 1000},
        {"15e-1", S::ok, 2},
        {"-15e-1", S::ok, -2},
        {"1e-1", S::ok, 0},
        {"3276.75e1", S::overflow},
        {"3.2767e4", S::ok, 32767},
        {"0." + std::string(36, '0') + "5e37", S::ok, 5},  // 5e-37 * 1e37
        {"0." + std::string(36, '0') + "5e36", S::ok, 1},  // 0.5
        {"100000000000000000000e-19", S::ok, 10},
        {"1e", S::ok, 1},
        {"1e-", S::ok, 1},
        {"0e99999999999999", S::ok, 0},
        {"1e-99999999999999", S::ok, 0},
        {"1e99999999999999", S::overflow},
        {"1e5.0", S::redo},
        {"1e3e3", S::redo},
        {"1e--3", S::redo},
    };
    for (const auto& c : cases) check(c);
}

// One mark may end a decimal entry, and it changes neither the rounding nor the 16-bit range.
TEST(ConvertEntry, TypeMarks) {
    const EntryCase cases[] = {
        {"12%", S::ok, 12},   {"12!", S::ok, 12},    {"12#", S::ok, 12},
        {"12.5#", S::ok, 13}, {"1e3!", S::ok, 1000}, {"12 %", S::ok, 12},
        {"12%%", S::redo},    {"12%3", S::redo},     {"32768%", S::overflow},
    };
    for (const auto& c : cases) check(c);
}

// The digits are a 16-bit pattern read as signed: &H8000 is 32768 - 65536 = -32768. Overflow
// therefore starts at 65536, which is &H10000 or &O200000. Without a letter the digits are octal,
// so &17 is 15 and &9 is redo.
TEST(ConvertEntry, HexAndOctalPatterns) {
    const EntryCase cases[] = {
        {"&H", S::ok, 0},
        {"&", S::ok, 0},
        {"&O", S::ok, 0},
        {"&h1f", S::ok, 31},
        {"& H 1 0", S::ok, 16},
        {"&H7FFF", S::ok, 32767},
        {"&H8000", S::ok, -32768},
        {"&HFFFF", S::ok, -1},
        {"&H0000FFFF", S::ok, -1},
        {"&O177777", S::ok, -1},
        {"&o17", S::ok, 15},
        {"&177777", S::ok, -1},
        {"&17", S::ok, 15},
        {"&H10000", S::overflow},
        {"&HFFFFFFFFFFFFFFFFFFFF", S::overflow},
        {"&O200000", S::overflow},
        {"&200000", S::overflow},
        {"&H1G", S::redo},
        {"&O8", S::redo},
        {"&9", S::redo},
        {"&HFFFF%", S::redo},
        {"-&H10", S::redo},
        {"&X10", S::redo},
    };
    for (const auto& c : cases) check(c);
}

// A converter that reported overflow as soon as the digits grew too large would fail these rows;
// it has to read to the end first.
TEST(ConvertEntry, TrailingCharactersWinOverOverflow) {
    // Anything after the number means the entry does not convert at all.
    const EntryCase cases[] = {
        {"1e5x", S::redo},
        {"99999999,", S::redo},
        {"&H10000Z", S::redo},
    };
    for (const auto& c : cases) check(c);
}

TEST(ConvertEntry, LongestEntries) {
    check({std::string(254, '0') + "7", S::ok, 7});
    check({std::string(254, ' ') + "7", S::ok, 7});
    // 255 characters, just below 1, so every digit is kept and the first decimal rounds it up.
    check({"0." + std::string(253, '9'), S::ok, 1});
    check({std::string(255, '9'), S::overflow});
    // Far longer than a line entry can be: of 100000 ones, 99995 fall behind the point, leaving
    // 11111.11...
    check({std::string(100000, '1') + "e-99995", S::ok, 11111});
}

}  // namespace
}  // namespace console
