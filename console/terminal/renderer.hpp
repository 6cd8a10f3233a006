// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// Puts Frames on the terminal through ncursesw: colour pairs for the 16 foreground and 8
// background colours (bright ones through the terminal's 16-colour palette, or bold where it has
// only 8), each changed cell as one wide character, the cursor shown only when the frame asks.
// Needs a current ncurses screen; the caller serialises all ncurses use.

#include "console/terminal/frame.hpp"

namespace console::terminal {

class CursesRenderer {
  public:
    // Sets up the colour pairs of the current ncurses screen.
    void init_colours();
    // Draws the frame into ncurses' buffer and sends it (one doupdate).
    void paint(const Frame& frame);
    // The terminal's cursor state is unknown (after endwin): send it again with the next frame.
    void forget_cursor() { cursor_known_ = false; }

  private:
    int pair_of(int fg, int bg) const;
    bool bold_of(int fg) const { return fg >= 8 && !sixteen_; }

    bool colour_ = false;
    bool sixteen_ = false;
    bool cursor_known_ = false;
    bool cursor_shown_ = false;
};

}  // namespace console::terminal
