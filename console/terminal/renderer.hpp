// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// Puts Frames on the terminal through ncursesw: the colours as the terminal's capabilities allow
// (16 colours, 8 with bold for the bright ones, or monochrome), each changed cell as one wide
// character, the cursor shown only when the frame asks. Needs a current ncurses screen; the
// caller serialises all ncurses use.
//
// A frame of changed cells with the cursor hidden (nearly every frame of play) is sent without
// ncurses' screen comparison: its bytes are put together here from the terminal's own strings
// (cursor address and colours, each made once) and written at once. Its cells are kept aside and
// put into ncurses' window only before ncurses next draws, which then repaints the whole screen,
// as it no longer knows what the terminal shows.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "console/terminal/colour_mode.hpp"
#include "console/terminal/frame.hpp"

namespace console::terminal {

class CursesRenderer {
  public:
    // Chooses the colour mode from what the current ncurses screen reports and sets up its pairs.
    void init_colours();
    const ColourPlan& colour_plan() const { return plan_; }
    // Draws the frame into ncurses' buffer and sends it (one doupdate).
    void paint(const Frame& frame);
    // Where the frames sent directly go: the file descriptor ncurses writes to (standard output
    // unless set).
    void set_output(int fd) { out_fd_ = fd; }
    // Before the terminal is left (endwin): where frames were sent directly, ncurses sends the
    // whole picture once more, so that it knows where the cursor is as it leaves.
    void settle();
    // The terminal's cursor state is unknown (after endwin): send it again with the next frame.
    void forget_cursor() { cursor_known_ = false; }

  private:
    // Whether `frame` can be sent by send_directly(), and sends it.
    bool direct(const Frame& frame) const;
    void send_directly(const Frame& frame);
    // Puts the cells sent directly since ncurses last drew into its window.
    void catch_up_curses();
    void put_into_curses(int row, int col, const ShownCell& cell);
    const std::string& address(int row, int col);
    const std::string& colours(const ShownCell& cell);

    ColourPlan plan_;
    // Set up by init_colours: the terminal has what sending directly needs.
    bool can_send_directly_ = false;
    // Frames were sent directly since ncurses last drew: its picture of the terminal is stale.
    bool curses_stale_ = false;
    // The cells sent directly that ncurses' window does not hold yet: the latest of each place,
    // and the places in the order they were first sent.
    std::array<ShownCell, ScreenSnapshot::rows * ScreenSnapshot::cols> unsent_cells_{};
    std::array<bool, ScreenSnapshot::rows * ScreenSnapshot::cols> unsent_{};
    std::vector<std::uint16_t> unsent_places_;
    std::string reset_;  // back to the terminal's own attributes and colours
    std::vector<std::string> addresses_;
    std::array<std::string, 16 * 8 * 2> colours_{};
    std::string out_;
    int out_fd_ = 1;
    bool cursor_known_ = false;
    bool cursor_shown_ = false;
    bool cannot_hide_ = false;  // the terminal has no way to hide the cursor
};

}  // namespace console::terminal
