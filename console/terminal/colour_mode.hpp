// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// How the 16 text colours are shown on a terminal, chosen from what the terminal reports about
// itself (never from its name).

namespace console::terminal {

// What ncurses reports: the number of colours and colour pairs (0 when the terminal has no
// colour), and whether it can show bold. Blink is never asked of the terminal: the renderer draws
// it itself in every mode, so blinking cells stay in phase everywhere.
struct TerminalCapabilities {
    int colours = 0;
    int pairs = 0;
    bool bold = false;
};

enum class ColourMode {
    sixteen,     // the 16 colours through the terminal's own palette
    eight,       // the 8 base colours; the bright ones 8..15 as the base colour in bold
    monochrome,  // no colour; the bright ones in bold, a coloured background in reverse video
};

struct ColourPlan {
    ColourMode mode = ColourMode::monochrome;
    // How many backgrounds have pairs: 8, or only black (1) where the pairs run short. The game
    // draws only on black; any other background is then shown on black.
    int backgrounds = 1;
    // Whether bright foregrounds are drawn in bold (eight and monochrome, where bold exists).
    bool bright_as_bold = false;

    bool operator==(const ColourPlan&) const = default;
};

ColourPlan choose_colour_plan(const TerminalCapabilities& caps);

// The colour pair of a cell under `plan`, from 1 up; 0 (the terminal's own colours) in
// monochrome.
int colour_pair(const ColourPlan& plan, int fg, int bg);
// How many pairs `plan` sets up.
int pairs_needed(const ColourPlan& plan);

}  // namespace console::terminal
