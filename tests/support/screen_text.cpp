// SPDX-License-Identifier: GPL-2.0-or-later
#include "tests/support/screen_text.hpp"

namespace testing_support {

// Copies cells of a screen row into a string, a character per glyph code, with columns counted
// from 1, and compares such strings with expected text.
std::string row_text(const console::ScreenSnapshot& shown, int row, int col, int length) {
    std::string text;
    for (int c = col; c < col + length && c <= console::Screen::cols; ++c) {
        text.push_back(static_cast<char>(shown.at(row, c).glyph));
    }
    return text;
}

std::string row_text(const console::Screen& screen, int row, int col, int length) {
    return row_text(screen.snapshot(), row, col, length);
}

std::string trimmed(std::string text) {
    // For an all-blank string the search gives npos, and npos + 1 wraps to 0, so everything is
    // erased.
    text.erase(text.find_last_not_of(' ') + 1);
    return text;
}

bool shows(const console::Screen& screen, int row, int col, std::string_view text) {
    return row_text(screen, row, col, static_cast<int>(text.size())) == text;
}

}  // namespace testing_support
