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
    TerminalCapabilities caps;
    if (has_colors() && start_color() != ERR) {
        caps.colours = COLORS;
        caps.pairs = COLOR_PAIRS;
    }
    caps.bold = (termattrs() & A_BOLD) != 0;
    plan_ = choose_colour_plan(caps);
    if (plan_.mode == ColourMode::monochrome) return;
    use_default_colors();
    const int base = plan_.mode == ColourMode::sixteen ? 16 : 8;
    for (int bg = 0; bg < plan_.backgrounds; ++bg) {
        for (int fg = 0; fg < base; ++fg) {
            const short f = static_cast<short>(curses_colour[fg % 8] + (fg >= 8 ? 8 : 0));
            init_pair(static_cast<short>(colour_pair(plan_, fg, bg)), f, curses_colour[bg]);
        }
    }
}

void CursesRenderer::paint(const Frame& frame) {
    if (frame.empty()) return;
    if (frame.clear) {
        attrset(A_NORMAL);
        erase();
        clearok(curscr, TRUE);
    }
    for (std::size_t i = 0; i < frame.notice_lines.size(); ++i) {
        mvaddnstr(static_cast<int>(i), 0, frame.notice_lines[i].c_str(), COLS > 0 ? COLS : 0);
    }
    for (const CellChange& c : frame.changes) {
        attr_t attrs = plan_.bright_as_bold && c.cell.fg >= 8 ? A_BOLD : A_NORMAL;
        if (plan_.mode == ColourMode::monochrome && c.cell.bg != 0) attrs |= A_REVERSE;
        wchar_t text[2] = {static_cast<wchar_t>(c.cell.picture), L'\0'};
        cchar_t cc;
        std::memset(&cc, 0, sizeof cc);
        setcchar(&cc, text, attrs, static_cast<short>(colour_pair(plan_, c.cell.fg, c.cell.bg)),
                 nullptr);
        // The bottom-right cell reports an error (the cursor cannot move past it) but is drawn.
        mvadd_wch(c.row - 1, c.col - 1, &cc);
    }
    const bool show = frame.cursor_visible && !frame.notice;
    if (!cursor_known_ || show != cursor_shown_) {
        if (curs_set(show ? 1 : 0) == ERR && !show) cannot_hide_ = true;
        cursor_shown_ = show;
        cursor_known_ = true;
    }
    // A hidden cursor may stay wherever the last cell left it; a shown one sits at the Screen's.
    // Where the terminal cannot hide it (vt100), it waits in the bottom-right corner, where the
    // game draws nothing.
    const bool parked = !show && cannot_hide_;
    leaveok(stdscr, show || parked ? FALSE : TRUE);
    if (show) {
        move(frame.cursor_row - 1, frame.cursor_col - 1);
    } else if (parked && !frame.notice) {
        move(ScreenSnapshot::rows - 1, ScreenSnapshot::cols - 1);
    }
    wnoutrefresh(stdscr);
    doupdate();
}

}  // namespace console::terminal
