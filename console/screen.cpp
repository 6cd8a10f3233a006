// SPDX-License-Identifier: GPL-2.0-or-later
#include "console/screen.hpp"

#include <algorithm>
#include <cstdlib>
#include <string>

#include "console/program_end.hpp"

namespace console {

namespace {

bool on_screen(int row, int col) {
    return row >= 1 && row <= Screen::rows && col >= 1 && col <= Screen::cols;
}

}  // namespace

std::string glyphs(std::uint8_t code, int count) {
    return std::string(static_cast<std::size_t>(std::max(count, 0)), static_cast<char>(code));
}

void Screen::clear_screen() {
    check_point();
    std::lock_guard lock(mutex_);
    cells_.fill(ScreenCell{32, attribute_});
    cursor_row_ = 1;
    cursor_col_ = 1;
    changed();
}

void Screen::move_cursor(int row, int col) {
    check_point();
    // Checked before anything is stored, so a bad position throws with the cursor where it was.
    if (!on_screen(row, col)) illegal_function_call();
    std::lock_guard lock(mutex_);
    const bool moved = row != cursor_row_ || col != cursor_col_;
    cursor_row_ = row;
    cursor_col_ = col;
    // Where a hidden cursor stands is nothing a display shows.
    if (moved && cursor_visible_) changed();
}

// Affects later writes and clears only. Cells already stored keep their attributes, so there is no
// change to announce.
void Screen::set_colour(int fg, int bg) {
    if (fg < 0 || fg > 31 || bg < 0 || bg > 15) illegal_function_call();
    attribute_ = attribute_of(fg, bg);
}

// Stores one character at the cursor and moves on; writing into column 80 breaks the line.
void Screen::put_char(std::uint8_t code) {
    ScreenCell& cell = at(cursor_row_, cursor_col_);
    const ScreenCell now{code, attribute_};
    // Rewriting a cell with the same content leaves cells_changed_ alone. Callers hold the mutex
    // and call changed_if_seen() once after their last character.
    if (cell != now) {
        cell = now;
        cells_changed_ = true;
    }
    ++cursor_col_;
    // Wraps at once, so the column is back within 1..80 after each character, and writing row 24,
    // column 80 scrolls immediately.
    if (cursor_col_ > cols) line_break();
}

// Rows 1..24 scroll; row 25 never moves.
void Screen::line_break() {
    cursor_col_ = 1;
    if (cursor_row_ <= 23) {
        ++cursor_row_;
        return;
    }
    // Rows 2..24 move up over rows 1..23; the overlap is fine because the copy runs forward to a
    // lower address. A break on row 25 also scrolls here, and leaves the cursor on row 24.
    std::copy(cells_.begin() + cols, cells_.begin() + 24 * cols, cells_.begin());
    std::fill(cells_.begin() + 23 * cols, cells_.begin() + 24 * cols, ScreenCell{32, attribute_});
    cursor_row_ = 24;
    cells_changed_ = true;
}

void Screen::write_text(std::string_view text) {
    check_point();
    if (text.empty()) return;
    std::lock_guard lock(mutex_);
    // The cap keeps the cast within int and serves only the fit test; the loop still writes the
    // whole text.
    const int n = static_cast<int>(std::min<std::size_t>(text.size(), 100000));
    // 81 - column is the room left, counting the cursor's own cell: at column 70, 11 characters
    // fit and 12 start a new line. From column 1 a break would gain nothing, so long text just
    // wraps.
    if (n > 81 - cursor_col_ && cursor_col_ != 1) line_break();
    for (char c : text) put_char(static_cast<std::uint8_t>(c));
    changed_if_seen();
}

void Screen::write_int(std::int16_t value) {
    std::string out;
    out += value < 0 ? '-' : ' ';
    // Widened to int first, so -32768 has a positive counterpart.
    out += std::to_string(std::abs(static_cast<int>(value)));
    out += ' ';
    write_text(out);
}

void Screen::write_formatted(std::string_view format, std::string_view text) {
    check_point();
    // Only the whole-text format is known: the text goes down as it is, without the line-fit rule.
    if (format != "&") illegal_function_call();
    std::lock_guard lock(mutex_);
    for (char c : text) put_char(static_cast<std::uint8_t>(c));
    changed_if_seen();
}

void Screen::next_zone() {
    check_point();
    std::lock_guard lock(mutex_);
    const int p = cursor_col_ - 1;
    // k is 1..14: at the start of a zone it skips a whole one. From column 20, p = 19 and k = 9,
    // giving column 29. From column 60, 59 + 11 + 14 = 84 exceeds 80, so the line breaks instead
    // of entering a zone narrower than 14.
    const int k = 14 - (p % 14);
    if (p + k + 14 > cols) {
        line_break();
    } else {
        for (int i = 0; i < k; ++i) put_char(32);
    }
    changed_if_seen();
}

void Screen::new_line() {
    check_point();
    std::lock_guard lock(mutex_);
    line_break();
    changed_if_seen();
}

void Screen::write_line(std::string_view text) {
    // Text that ends in column 80 has already broken the line, so new_line() then leaves an empty
    // row.
    write_text(text);
    new_line();
}

std::uint8_t Screen::read_glyph(int row, int col) {
    check_point();
    if (!on_screen(row, col)) illegal_function_call();
    return cells_[(row - 1) * cols + (col - 1)].glyph;
}

std::uint8_t Screen::read_attribute(int row, int col) {
    check_point();
    if (!on_screen(row, col)) illegal_function_call();
    return cells_[(row - 1) * cols + (col - 1)].attribute;
}

void Screen::show_cursor(bool visible) {
    std::lock_guard lock(mutex_);
    if (cursor_visible_ == visible) return;
    cursor_visible_ = visible;
    changed();
}

ScreenSnapshot Screen::snapshot() const {
    // One lock covers the whole copy, so the cells and cursor belong to the same moment.
    std::lock_guard lock(mutex_);
    ScreenSnapshot s;
    s.cells = cells_;
    s.cursor_row = cursor_row_;
    s.cursor_col = cursor_col_;
    s.cursor_visible = cursor_visible_;
    s.generation = generation_.load(std::memory_order_relaxed);
    return s;
}

ScreenCell Screen::cell(int row, int col) const {
    if (!on_screen(row, col)) illegal_function_call();
    std::lock_guard lock(mutex_);
    return cells_[(row - 1) * cols + (col - 1)];
}

}  // namespace console
