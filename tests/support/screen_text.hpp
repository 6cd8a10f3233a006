// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// Reading the Screen back as text, for the tests of every service: no game needed.

#include <string>
#include <string_view>

#include "console/screen.hpp"

namespace testing_support {

// The glyph codes of a stretch of one row, as text.
std::string row_text(const console::Screen& screen, int row, int col, int length);
// Whether `text` stands at (row, col).
bool shows(const console::Screen& screen, int row, int col, std::string_view text);

}  // namespace testing_support
