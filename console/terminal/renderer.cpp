// SPDX-License-Identifier: GPL-2.0-or-later
#include "console/terminal/renderer.hpp"

#include <ncursesw/curses.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <cwchar>

#include "console/terminal/cp437.hpp"

namespace console::terminal {
namespace {

// The text palette's order (black, blue, green, cyan, red, magenta, brown, grey) in curses terms.
constexpr short curses_colour[8] = {COLOR_BLACK, COLOR_BLUE,    COLOR_GREEN,  COLOR_CYAN,
                                    COLOR_RED,   COLOR_MAGENTA, COLOR_YELLOW, COLOR_WHITE};

// A terminal string of the current terminal, or null where it has none.
const char* capability(const char* name) {
    const char* s = tigetstr(name);
    return s == nullptr || s == reinterpret_cast<char*>(-1) || *s == '\0' ? nullptr : s;
}

attr_t attrs_of(const ColourPlan& plan, const ShownCell& cell) {
    attr_t attrs = plan.bright_as_bold && cell.fg >= 8 ? A_BOLD : A_NORMAL;
    if (plan.mode == ColourMode::monochrome && cell.bg != 0) attrs |= A_REVERSE;
    return attrs;
}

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
    // Sending directly needs the colours by number, the cursor's address and a way back to the
    // terminal's own attributes; the bottom-right cell is left to ncurses (a terminal may
    // scroll when it is written), and so is every terminal without these strings.
    const char* reset = capability("sgr0");
    const char* pair_reset = capability("op");
    can_send_directly_ = capability("cup") != nullptr && capability("setaf") != nullptr &&
                         capability("setab") != nullptr && reset != nullptr &&
                         (!plan_.bright_as_bold || capability("bold") != nullptr);
    if (can_send_directly_) reset_ = std::string(reset) + (pair_reset ? pair_reset : "");
    use_default_colors();
    const int base = plan_.mode == ColourMode::sixteen ? 16 : 8;
    for (int bg = 0; bg < plan_.backgrounds; ++bg) {
        for (int fg = 0; fg < base; ++fg) {
            const short f = static_cast<short>(curses_colour[fg % 8] + (fg >= 8 ? 8 : 0));
            init_pair(static_cast<short>(colour_pair(plan_, fg, bg)), f, curses_colour[bg]);
        }
    }
}

bool CursesRenderer::direct(const Frame& frame) const {
    if (!can_send_directly_ || frame.clear || frame.notice || frame.cursor_visible) return false;
    if (!cursor_known_ || cursor_shown_ || cannot_hide_) return false;
    return frame.changes.empty() || !(frame.changes.back().row == ScreenSnapshot::rows &&
                                      frame.changes.back().col == ScreenSnapshot::cols);
}

const std::string& CursesRenderer::address(int row, int col) {
    if (addresses_.empty()) addresses_.resize(ScreenSnapshot::rows * ScreenSnapshot::cols);
    std::string& a =
        addresses_[static_cast<std::size_t>((row - 1) * ScreenSnapshot::cols + col - 1)];
    if (a.empty()) a = tiparm(capability("cup"), row - 1, col - 1);
    return a;
}

const std::string& CursesRenderer::colours(const ShownCell& cell) {
    std::string& c = colours_[static_cast<std::size_t>((cell.fg & 15) * 8 + (cell.bg & 7))];
    if (c.empty()) {
        short f = 0;
        short b = 0;
        pair_content(static_cast<short>(colour_pair(plan_, cell.fg, cell.bg)), &f, &b);
        // Where bold stands for bright, from the terminal's own attributes, so that bold is
        // the only one on; otherwise the two colours are all a cell has.
        if (plan_.bright_as_bold) c = reset_;
        if ((attrs_of(plan_, cell) & A_BOLD) != 0) c += capability("bold");
        c += tiparm(capability("setaf"), f);
        c += tiparm(capability("setab"), b);
    }
    return c;
}

void CursesRenderer::send_directly(const Frame& frame) {
    out_.clear();
    int row = 0;
    int col = 0;
    const ShownCell* last = nullptr;
    for (const CellChange& c : frame.changes) {
        if (c.row != row || c.col != col) out_ += address(c.row, c.col);
        if (last == nullptr || last->fg != c.cell.fg || last->bg != c.cell.bg) {
            out_ += colours(c.cell);
        }
        last = &c.cell;
        out_ += utf8(c.cell.picture);
        row = c.row;
        col = c.col + 1;
        // Kept for ncurses' window, which takes it before the next frame ncurses sends itself.
        const auto place =
            static_cast<std::uint16_t>((c.row - 1) * ScreenSnapshot::cols + c.col - 1);
        if (!unsent_[place]) {
            unsent_[place] = true;
            unsent_places_.push_back(place);
        }
        unsent_cells_[place] = c.cell;
    }
    if (last != nullptr) out_ += reset_;
    curses_stale_ = true;
    const char* p = out_.data();
    std::size_t left = out_.size();
    while (left > 0) {
        const ssize_t n = write(out_fd_, p, left);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;  // the terminal is gone; the input side ends the program
        p += n;
        left -= static_cast<std::size_t>(n);
    }
}

void CursesRenderer::put_into_curses(int row, int col, const ShownCell& cell) {
    wchar_t text[2] = {static_cast<wchar_t>(cell.picture), L'\0'};
    cchar_t cc;
    std::memset(&cc, 0, sizeof cc);
    setcchar(&cc, text, attrs_of(plan_, cell),
             static_cast<short>(colour_pair(plan_, cell.fg, cell.bg)), nullptr);
    // The bottom-right cell reports an error (the cursor cannot move past it) but is drawn.
    mvadd_wch(row - 1, col - 1, &cc);
}

void CursesRenderer::catch_up_curses() {
    for (const std::uint16_t place : unsent_places_) {
        put_into_curses(place / ScreenSnapshot::cols + 1, place % ScreenSnapshot::cols + 1,
                        unsent_cells_[place]);
        unsent_[place] = false;
    }
    unsent_places_.clear();
}

void CursesRenderer::settle() {
    if (!curses_stale_) return;
    catch_up_curses();
    clearok(curscr, TRUE);
    touchwin(stdscr);
    curses_stale_ = false;
    wnoutrefresh(stdscr);
    doupdate();
}

void CursesRenderer::paint(const Frame& frame) {
    if (frame.empty()) return;
    if (direct(frame)) {
        send_directly(frame);
        return;
    }
    if (curses_stale_) {
        // What ncurses last sent is no longer what the terminal shows: all of it again.
        catch_up_curses();
        clearok(curscr, TRUE);
        touchwin(stdscr);
        curses_stale_ = false;
    }
    if (frame.clear) {
        attrset(A_NORMAL);
        erase();
        clearok(curscr, TRUE);
    }
    for (std::size_t i = 0; i < frame.notice_lines.size(); ++i) {
        mvaddnstr(static_cast<int>(i), 0, frame.notice_lines[i].c_str(), COLS > 0 ? COLS : 0);
    }
    for (const CellChange& c : frame.changes) put_into_curses(c.row, c.col, c.cell);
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
