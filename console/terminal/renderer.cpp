// SPDX-License-Identifier: GPL-2.0-or-later
#include "console/terminal/renderer.hpp"

#include <ncursesw/curses.h>

#include <cstring>
#include <cwchar>

namespace console::terminal {
namespace {

// The text palette's order (black, blue, green, cyan, red, magenta, brown, grey) in curses terms.
constexpr short curses_colour[8] = {COLOR_BLACK, COLOR_BLUE,    COLOR_GREEN,  COLOR_CYAN,
                                    COLOR_RED,   COLOR_MAGENTA, COLOR_YELLOW, COLOR_WHITE};

}  // namespace

void CursesRenderer::init_colours() {
    colour_ = false;
    sixteen_ = false;
    if (!has_colors() || start_color() == ERR) return;
    use_default_colors();
    if (COLORS >= 16 && COLOR_PAIRS >= 1 + 16 * 8) {
        sixteen_ = true;
        for (int bg = 0; bg < 8; ++bg) {
            for (int fg = 0; fg < 16; ++fg) {
                const short f = static_cast<short>(curses_colour[fg % 8] + (fg >= 8 ? 8 : 0));
                init_pair(static_cast<short>(1 + fg + 16 * bg), f, curses_colour[bg]);
            }
        }
        colour_ = true;
    } else if (COLORS >= 8 && COLOR_PAIRS >= 1 + 8 * 8) {
        for (int bg = 0; bg < 8; ++bg) {
            for (int fg = 0; fg < 8; ++fg) {
                init_pair(static_cast<short>(1 + fg + 8 * bg), curses_colour[fg],
                          curses_colour[bg]);
            }
        }
        colour_ = true;
    }
}

int CursesRenderer::pair_of(int fg, int bg) const {
    if (!colour_) return 0;
    if (sixteen_) return 1 + fg + 16 * bg;
    return 1 + (fg % 8) + 8 * bg;
}

void CursesRenderer::paint(const Frame& frame) {
    if (frame.empty()) return;
    if (frame.clear) {
        attrset(A_NORMAL);
        erase();
        clearok(curscr, TRUE);
    }
    if (frame.notice) {
        mvaddnstr(0, 0, too_small_notice, COLS > 0 ? COLS : 0);
    }
    for (const CellChange& c : frame.changes) {
        attr_t attrs = bold_of(c.cell.fg) ? A_BOLD : A_NORMAL;
        if (!colour_ && c.cell.bg != 0) attrs |= A_REVERSE;
        wchar_t text[2] = {static_cast<wchar_t>(c.cell.picture), L'\0'};
        cchar_t cc;
        std::memset(&cc, 0, sizeof cc);
        setcchar(&cc, text, attrs, static_cast<short>(pair_of(c.cell.fg, c.cell.bg)), nullptr);
        // The bottom-right cell reports an error (the cursor cannot move past it) but is drawn.
        mvadd_wch(c.row - 1, c.col - 1, &cc);
    }
    const bool show = frame.cursor_visible && !frame.notice;
    if (!cursor_known_ || show != cursor_shown_) {
        curs_set(show ? 1 : 0);
        cursor_shown_ = show;
        cursor_known_ = true;
    }
    // A hidden cursor may stay wherever the last cell left it; a shown one sits at the Screen's.
    leaveok(stdscr, show ? FALSE : TRUE);
    if (show) move(frame.cursor_row - 1, frame.cursor_col - 1);
    wnoutrefresh(stdscr);
    doupdate();
}

}  // namespace console::terminal
