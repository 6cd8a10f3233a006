// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// Puts Frames on the terminal through ncursesw: the colours as the terminal's capabilities allow
// (16 colours, 8 with bold for the bright ones, or monochrome), each changed cell as one wide
// character, the cursor shown only when the frame asks. Needs a current ncurses screen; the
// caller serialises all ncurses use.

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
    // The terminal's cursor state is unknown (after endwin): send it again with the next frame.
    void forget_cursor() { cursor_known_ = false; }

  private:
    ColourPlan plan_;
    bool cursor_known_ = false;
    bool cursor_shown_ = false;
    bool cannot_hide_ = false;  // the terminal has no way to hide the cursor
};

}  // namespace console::terminal
