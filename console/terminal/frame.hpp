// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// Frames: what the terminal must show for one ScreenSnapshot. The builder keeps the last frame and
// gives only the cells that look different now, draws blink itself (all blinking cells in phase)
// and puts up a one-line notice while the terminal is smaller than the Screen. It knows nothing
// of ncurses, so it is tested and measured without a terminal.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "console/screen.hpp"

namespace console::terminal {

// The notice a terminal of `term_rows` x `term_cols` shows instead of the Screen: what the game
// needs, what the terminal has and what to do, word-wrapped into lines no wider than the
// terminal (and never wider than the Screen), as many as it has rows.
std::vector<std::string> too_small_notice(int term_rows, int term_cols);

// One cell as the terminal shows it: the picture, foreground 0..15, background 0..7.
struct ShownCell {
    char32_t picture = U' ';
    std::uint8_t fg = 7;
    std::uint8_t bg = 0;
    bool operator==(const ShownCell&) const = default;
};
ShownCell shown_cell(ScreenCell cell, bool blink_shown);

struct CellChange {
    int row = 1;  // 1..25
    int col = 1;  // 1..80
    ShownCell cell;
    bool operator==(const CellChange&) const = default;
};

struct Frame {
    // The terminal is too small: show only the notice (its lines from the top-left). Otherwise
    // show the Screen.
    bool notice = false;
    std::vector<std::string> notice_lines;
    // Erase the whole terminal before drawing (the first frame, after a resize or a resume, and
    // when the notice appears or goes).
    bool clear = false;
    std::vector<CellChange> changes;
    bool cursor_visible = false;
    int cursor_row = 1;
    int cursor_col = 1;
    // The cursor appeared, went or moved since the last frame.
    bool cursor_moved = false;

    // Whether anything at all must be sent.
    bool empty() const { return !clear && changes.empty() && !cursor_moved; }
};

class FrameBuilder {
  public:
    // The next frame, given the snapshot, the blink phase and the terminal's size.
    Frame build(const ScreenSnapshot& snapshot, bool blink_shown, int term_rows, int term_cols);
    // The terminal lost what it showed (resize, resume): the next frame is drawn whole.
    void invalidate() { valid_ = false; }

  private:
    std::array<ShownCell, ScreenSnapshot::rows * ScreenSnapshot::cols> last_{};
    // The Screen's cells and the blink phase last_ was made from: a cell whose code and
    // attribute are as they were (and that does not blink, or blinks in the same phase) shows
    // as it did, without being looked up again.
    std::array<ScreenCell, ScreenSnapshot::rows * ScreenSnapshot::cols> last_source_{};
    bool last_blink_shown_ = true;
    bool valid_ = false;
    bool notice_shown_ = false;
    int notice_rows_ = 0;  // the size the notice shown names
    int notice_cols_ = 0;
    bool last_cursor_visible_ = false;
    int last_cursor_row_ = 0;
    int last_cursor_col_ = 0;
};

}  // namespace console::terminal
