// SPDX-License-Identifier: GPL-2.0-or-later
#include "console/terminal/frame.hpp"

#include <algorithm>
#include <cstring>
#include <sstream>
#include <type_traits>

#include "console/terminal/cp437.hpp"

namespace console::terminal {

ShownCell shown_cell(ScreenCell cell, bool blink_shown) {
    ShownCell s;
    s.fg = cell.attribute & 0x0F;
    s.bg = (cell.attribute >> 4) & 0x07;
    const bool hidden = (cell.attribute & 0x80) != 0 && !blink_shown;
    s.picture = hidden ? U' ' : cp437_to_unicode(cell.glyph);
    return s;
}

std::vector<std::string> too_small_notice(int term_rows, int term_cols) {
    std::ostringstream text;
    text << "DOTVORE needs an " << ScreenSnapshot::cols << " x " << ScreenSnapshot::rows
         << " terminal; this one is " << term_cols << " x " << term_rows
         << ". Enlarge it to go on.";
    const auto width =
        static_cast<std::size_t>(std::clamp(term_cols, 0, static_cast<int>(ScreenSnapshot::cols)));
    std::vector<std::string> lines;
    if (width == 0) return lines;
    std::istringstream words(text.str());
    std::string word;
    std::string line;
    while (words >> word) {
        if (!line.empty() && line.size() + 1 + word.size() <= width) {
            line += ' ' + word;
            continue;
        }
        if (!line.empty()) lines.push_back(line);
        line = word.substr(0, width);  // a word wider than the terminal is cut
    }
    if (!line.empty()) lines.push_back(line);
    if (lines.size() > static_cast<std::size_t>(std::max(term_rows, 0))) {
        lines.resize(static_cast<std::size_t>(std::max(term_rows, 0)));
    }
    return lines;
}

Frame FrameBuilder::build(const ScreenSnapshot& snapshot, bool blink_shown, int term_rows,
                          int term_cols) {
    Frame frame;
    if (term_rows < ScreenSnapshot::rows || term_cols < ScreenSnapshot::cols) {
        // The notice is drawn once for each size; the Screen is drawn whole when the terminal
        // fits again.
        frame.notice = true;
        frame.clear =
            !valid_ || !notice_shown_ || term_rows != notice_rows_ || term_cols != notice_cols_;
        if (frame.clear) frame.notice_lines = too_small_notice(term_rows, term_cols);
        notice_shown_ = true;
        notice_rows_ = term_rows;
        notice_cols_ = term_cols;
        valid_ = true;
        return frame;
    }

    const bool whole = !valid_ || notice_shown_;
    frame.clear = whole;
    // Room for a pass's changes at once, rather than growing cell by cell (five allocations).
    frame.changes.reserve(whole ? snapshot.cells.size() : 64);
    const bool blink_turned = blink_shown != last_blink_shown_;
    constexpr std::size_t row_cells = ScreenSnapshot::cols;
    static_assert(std::has_unique_object_representations_v<ScreenCell>, "compared as bytes");
    for (int row = 1; row <= ScreenSnapshot::rows; ++row) {
        // Most rows are as they were (a pass changes a few): one comparison passes over them.
        const std::size_t first = static_cast<std::size_t>(row - 1) * row_cells;
        if (!whole &&
            std::memcmp(&snapshot.cells[first], &last_source_[first],
                        row_cells * sizeof(ScreenCell)) == 0 &&
            (!blink_turned ||
             std::none_of(&snapshot.cells[first], &snapshot.cells[first] + row_cells,
                          [](const ScreenCell& c) { return (c.attribute & 0x80) != 0; }))) {
            continue;
        }
        for (int col = 1; col <= ScreenSnapshot::cols; ++col) {
            const std::size_t i =
                static_cast<std::size_t>((row - 1) * ScreenSnapshot::cols + col - 1);
            const ScreenCell source = snapshot.cells[i];
            // Most cells are as they were: those are passed over without a look-up.
            if (!whole && source == last_source_[i] &&
                (!blink_turned || (source.attribute & 0x80) == 0)) {
                continue;
            }
            last_source_[i] = source;
            const ShownCell now = shown_cell(source, blink_shown);
            // After a clear the terminal shows blanks in its own colours, so every cell is sent.
            if (whole || now != last_[i]) {
                frame.changes.push_back({row, col, now});
                last_[i] = now;
            }
        }
    }
    last_blink_shown_ = blink_shown;

    frame.cursor_visible = snapshot.cursor_visible;
    frame.cursor_row = std::clamp(snapshot.cursor_row, 1, ScreenSnapshot::rows);
    frame.cursor_col = std::clamp(snapshot.cursor_col, 1, ScreenSnapshot::cols);
    // A cursor that appeared, went or moved must be sent even when no cell changed.
    frame.cursor_moved = whole || frame.cursor_visible != last_cursor_visible_ ||
                         (frame.cursor_visible && (frame.cursor_row != last_cursor_row_ ||
                                                   frame.cursor_col != last_cursor_col_));
    last_cursor_visible_ = frame.cursor_visible;
    last_cursor_row_ = frame.cursor_row;
    last_cursor_col_ = frame.cursor_col;
    valid_ = true;
    notice_shown_ = false;
    return frame;
}

}  // namespace console::terminal
