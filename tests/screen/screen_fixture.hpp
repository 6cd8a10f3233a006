// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// Shared helpers of the Screen tests: a screen with every row marked, and comparisons of whole
// screens that name the first cell that differs.

#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <string>
#include <utility>

#include "console/screen.hpp"

namespace console::screen_testing {

using Pos = std::pair<int, int>;

// The glyph that marks row r of a marked screen: 'A' for row 1 ... 'Y' for row 25.
inline std::uint8_t row_mark(int row) {
    return static_cast<std::uint8_t>('A' + row - 1);
}

// Columns 1 to 79 of every row hold the row's mark in a colour of the row's own (so rows differ
// in attribute too); column 80 stays blank, since writing it would wrap. Cursor and colour are put
// back to (1, 1) and GREY on black.
inline void mark_rows(Screen& s) {
    for (int r = 1; r <= Screen::rows; ++r) {
        s.set_colour(r % 16, (r / 16) + 1);
        s.move_cursor(r, 1);
        s.write_text(glyphs(row_mark(r), 79));
    }
    s.set_colour(GREY, BLACK);
    s.move_cursor(1, 1);
}

inline std::string describe(const ScreenCell& c) {
    return "glyph " + std::to_string(c.glyph) + " attr " + std::to_string(c.attribute);
}

// Every cell of `after` equals `before` except the cells listed in `changed`, which may differ.
inline testing::AssertionResult same_except(const ScreenSnapshot& before,
                                            const ScreenSnapshot& after,
                                            const std::set<Pos>& changed = {}) {
    for (int r = 1; r <= Screen::rows; ++r)
        for (int c = 1; c <= Screen::cols; ++c) {
            if (changed.count({r, c})) continue;
            if (!(before.at(r, c) == after.at(r, c)))
                return testing::AssertionFailure()
                       << "cell (" << r << ", " << c << ") changed from "
                       << describe(before.at(r, c)) << " to " << describe(after.at(r, c));
        }
    return testing::AssertionSuccess();
}

// Rows 1 to 24 of `after` are rows 1 to 24 of `before` moved up by `lines` rows with blank rows
// of `blank_attr` coming in at the bottom; row 25 is not compared.
inline testing::AssertionResult scrolled_by(const ScreenSnapshot& before,
                                            const ScreenSnapshot& after, int lines,
                                            std::uint8_t blank_attr) {
    for (int r = 1; r <= 24; ++r)
        for (int c = 1; c <= Screen::cols; ++c) {
            const ScreenCell want =
                r + lines <= 24 ? before.at(r + lines, c) : ScreenCell{32, blank_attr};
            if (!(after.at(r, c) == want))
                return testing::AssertionFailure()
                       << "cell (" << r << ", " << c << ") holds " << describe(after.at(r, c))
                       << ", expected " << describe(want);
        }
    return testing::AssertionSuccess();
}

inline Pos cursor(const Screen& s) {
    return {s.cursor_row(), s.cursor_col()};
}

}  // namespace console::screen_testing
