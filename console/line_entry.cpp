// SPDX-License-Identifier: GPL-2.0-or-later
// The line entry: "? ", one line edited on the Screen, converted to a 16-bit integer.
#include <string>
#include <utility>
#include <vector>

#include "console/keyboard.hpp"
#include "console/program_end.hpp"

namespace console {

namespace {

// Characters the line entry stores: everything shown as a picture except control codes and DEL.
bool takes_character(std::uint8_t code) {
    return code >= 32 && code != 127;
}

}  // namespace

std::int16_t Keyboard::input_integer() {
    for (;;) {
        screen_.write_text("? ");
        const std::string entry = edit_entry();
        screen_.new_line();
        const Conversion c = convert_entry(entry);
        if (c.status == Conversion::Status::ok) return c.value;
        if (c.status == Conversion::Status::overflow) screen_.write_line(overflow_message);
        screen_.write_line("?Redo from start");
    }
}

std::string Keyboard::edit_entry() {
    std::string entry;
    // Where each character of the entry stands on the Screen, kept up to date through scrolls,
    // so Backspace can find it again after the entry wrapped onto a new row.
    std::vector<std::pair<int, int>> where;

    for (;;) {
        if (take_break()) {
            end_on_break();
        }
        const auto k = take_keystroke();
        if (!k) {
            screen_.show_cursor(true);
            while (!anything_waiting()) {
                deliver_key_event();
                timebase_.wait_for_key();
            }
            screen_.show_cursor(false);
            continue;
        }
        if (k->special()) continue;  // no special key edits the entry

        if (k->char_code == key_code::enter) return entry;
        if (k->char_code == key_code::backspace) {
            if (entry.empty()) continue;
            const auto [row, col] = where.back();
            entry.pop_back();
            where.pop_back();
            screen_.move_cursor(row, col);
            // A blank written into column 80 of row 25 would scroll the Screen; that one cell
            // keeps its old picture, the cursor still goes back.
            if (!(row == Screen::rows && col == Screen::cols)) {
                screen_.write_text(" ");
                screen_.move_cursor(row, col);
            }
            continue;
        }
        if (!takes_character(k->char_code) || entry.size() >= max_entry_length) continue;

        const int row = screen_.cursor_row();
        const int col = screen_.cursor_col();
        entry.push_back(static_cast<char>(k->char_code));
        where.emplace_back(row, col);
        screen_.write_text(std::string(1, static_cast<char>(k->char_code)));
        if (col == Screen::cols && row >= Screen::rows - 1) {
            // That character scrolled rows 1 to 24 up by one; row 25 stays where it is.
            for (auto& [r, c] : where) {
                if (r < Screen::rows) --r;
            }
        }
    }
}

}  // namespace console
