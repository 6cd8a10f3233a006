// SPDX-License-Identifier: GPL-2.0-or-later
// Converting a line entry to a 16-bit integer: blanks, signs, the point, exponents, type marks,
// &H/&O patterns, rounding, overflow and entries that do not convert.

#include <gtest/gtest.h>

#include <string>

#include "console/keyboard.hpp"

namespace console {
namespace {

using S = Conversion::Status;

struct EntryCase {
    std::string entry;
    S status;
    int value = 0;
};

void check(const EntryCase& c) {
    SCOPED_TRACE("entry \"" + c.entry + "\"");
    const Conversion got = convert_entry(c.entry);
    EXPECT_EQ(got.status, c.status);
    if (c.status == S::Ok) {
        EXPECT_EQ(got.value, c.value);
    }
}

TEST(ConvertEntry, TheEntriesOfTheInputTable) {
    const EntryCase cases[] = {
        {"", S::Ok, 0},           {"     ", S::Ok, 0},
        {"  12   ", S::Ok, 12},   {"12.5", S::Ok, 13},
        {"-2.5", S::Ok, -3},      {"1e3", S::Ok, 1000},
        {"&H10", S::Ok, 16},      {"&HFFFF", S::Ok, -1},
        {"32767", S::Ok, 32767},  {"-32768", S::Ok, -32768},
        {"abc", S::Redo},         {"12abc", S::Redo},
        {"5,6", S::Redo},         {"32768", S::Overflow},
        {"32767.5", S::Overflow}, {"1e5", S::Overflow},
    };
    for (const auto& c : cases) check(c);
}

TEST(ConvertEntry, BlanksSignsAndNumbersWithoutDigits) {
    const EntryCase cases[] = {
        {"1 000", S::Ok, 1000}, {"12 ", S::Ok, 12},
        {"\t1\t2 ", S::Ok, 12}, {"- 1 2 . 5", S::Ok, -13},
        {"+7", S::Ok, 7},       {"-", S::Ok, 0},
        {"+", S::Ok, 0},        {".", S::Ok, 0},
        {"-.", S::Ok, 0},       {"0000000000000000000000012", S::Ok, 12},
        {"--1", S::Redo},       {"+-1", S::Redo},
        {"1-", S::Redo},        {"1.2.3", S::Redo},
        {"12 a", S::Redo},      {"$", S::Redo},
    };
    for (const auto& c : cases) check(c);
}

TEST(ConvertEntry, RoundingIsExactAndHalvesGoAwayFromZero) {
    const EntryCase cases[] = {
        {"0.5", S::Ok, 1},
        {"0.49999", S::Ok, 0},
        {"-0.5", S::Ok, -1},
        {"-0.4", S::Ok, 0},
        {".05", S::Ok, 0},
        {"1.5", S::Ok, 2},
        {"2.5", S::Ok, 3},
        // Far below the half, though binary floating point would round it up to 32767.5.
        {"32767.4999999999999999999", S::Ok, 32767},
        {"-32768.4999999999999999", S::Ok, -32768},
        {"-32768.5", S::Overflow},
        {"32767.50000000000000001", S::Overflow},
        {"99999999999999999999999999999999999999999999999999", S::Overflow},
    };
    for (const auto& c : cases) check(c);
}

TEST(ConvertEntry, Exponents) {
    const EntryCase cases[] = {
        {"1d3", S::Ok, 1000},
        {"1D3", S::Ok, 1000},
        {"1E3", S::Ok, 1000},
        {"1e+3", S::Ok, 1000},
        {"15e-1", S::Ok, 2},
        {"-15e-1", S::Ok, -2},
        {"1e-1", S::Ok, 0},
        {"3276.75e1", S::Overflow},
        {"3.2767e4", S::Ok, 32767},
        {"0." + std::string(36, '0') + "5e37", S::Ok, 5},  // 5e-37 * 1e37
        {"0." + std::string(36, '0') + "5e36", S::Ok, 1},  // 0.5
        {"100000000000000000000e-19", S::Ok, 10},
        {"1e", S::Ok, 1},
        {"1e-", S::Ok, 1},
        {"0e99999999999999", S::Ok, 0},
        {"1e-99999999999999", S::Ok, 0},
        {"1e99999999999999", S::Overflow},
        {"1e5.0", S::Redo},
        {"1e3e3", S::Redo},
        {"1e--3", S::Redo},
    };
    for (const auto& c : cases) check(c);
}

TEST(ConvertEntry, TypeMarks) {
    const EntryCase cases[] = {
        {"12%", S::Ok, 12},   {"12!", S::Ok, 12},    {"12#", S::Ok, 12},
        {"12.5#", S::Ok, 13}, {"1e3!", S::Ok, 1000}, {"12 %", S::Ok, 12},
        {"12%%", S::Redo},    {"12%3", S::Redo},     {"32768%", S::Overflow},
    };
    for (const auto& c : cases) check(c);
}

TEST(ConvertEntry, HexAndOctalPatterns) {
    const EntryCase cases[] = {
        {"&H", S::Ok, 0},
        {"&", S::Ok, 0},
        {"&O", S::Ok, 0},
        {"&h1f", S::Ok, 31},
        {"& H 1 0", S::Ok, 16},
        {"&H7FFF", S::Ok, 32767},
        {"&H8000", S::Ok, -32768},
        {"&HFFFF", S::Ok, -1},
        {"&H0000FFFF", S::Ok, -1},
        {"&O177777", S::Ok, -1},
        {"&o17", S::Ok, 15},
        {"&177777", S::Ok, -1},
        {"&17", S::Ok, 15},
        {"&H10000", S::Overflow},
        {"&HFFFFFFFFFFFFFFFFFFFF", S::Overflow},
        {"&O200000", S::Overflow},
        {"&200000", S::Overflow},
        {"&H1G", S::Redo},
        {"&O8", S::Redo},
        {"&9", S::Redo},
        {"&HFFFF%", S::Redo},
        {"-&H10", S::Redo},
        {"&X10", S::Redo},
    };
    for (const auto& c : cases) check(c);
}

TEST(ConvertEntry, TrailingCharactersWinOverOverflow) {
    // Anything after the number means the entry does not convert at all.
    const EntryCase cases[] = {
        {"1e5x", S::Redo},
        {"99999999,", S::Redo},
        {"&H10000Z", S::Redo},
    };
    for (const auto& c : cases) check(c);
}

TEST(ConvertEntry, LongestEntries) {
    check({std::string(254, '0') + "7", S::Ok, 7});
    check({std::string(254, ' ') + "7", S::Ok, 7});
    check({"0." + std::string(253, '9'), S::Ok, 1});
    check({std::string(255, '9'), S::Overflow});
    check({std::string(100000, '1') + "e-99995", S::Ok, 11111});
}

}  // namespace
}  // namespace console
