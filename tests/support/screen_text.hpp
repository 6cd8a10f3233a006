// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// Reading the Screen back as text, for the tests of every service: no game needed.

#include <string>
#include <string_view>

#include "console/screen.hpp"

namespace testing_support {

// The glyph codes of a stretch of one row as text, one character per cell: `length` cells from
// column `col`, fewer where the row ends; the whole row when only the row is given. The one
// reader of Screen rows for every test.
std::string row_text(const console::ScreenSnapshot& shown, int row, int col = 1,
                     int length = console::Screen::cols);
std::string row_text(const console::Screen& screen, int row, int col = 1,
                     int length = console::Screen::cols);
// `text` without its trailing blanks.
std::string trimmed(std::string text);
// Whether `text` stands at (row, col).
bool shows(const console::Screen& screen, int row, int col, std::string_view text);

}  // namespace testing_support
