// SPDX-License-Identifier: GPL-2.0-or-later
#include "console/terminal/colour_mode.hpp"

namespace console::terminal {
namespace {

// Pair 0 is the terminal's own and cannot be set: n pairs of ours need n + 1.
bool room_for(const TerminalCapabilities& caps, int pairs) {
    return caps.pairs >= pairs + 1;
}

}  // namespace

ColourPlan choose_colour_plan(const TerminalCapabilities& caps) {
    ColourPlan plan;
    // Both limits must hold: with 16 colours but only 16 pairs reported, room_for fails, as pair 0
    // leaves 15, and the eight-colour branch is tried.
    if (caps.colours >= 16 && room_for(caps, 16)) {
        plan.mode = ColourMode::sixteen;
        // Eight backgrounds take 128 pairs, so 129 must be reported; with 64 the mode stays
        // sixteen but only black gets pairs.
        plan.backgrounds = room_for(caps, 16 * 8) ? 8 : 1;
    } else if (caps.colours >= 8 && room_for(caps, 8)) {
        plan.mode = ColourMode::eight;
        plan.backgrounds = room_for(caps, 8 * 8) ? 8 : 1;
    } else {
        plan.mode = ColourMode::monochrome;
        plan.backgrounds = 0;
    }
    plan.bright_as_bold = plan.mode != ColourMode::sixteen && caps.bold;
    return plan;
}

int colour_pair(const ColourPlan& plan, int fg, int bg) {
    // A background without pairs falls back to 0, which keeps the result within the
    // 1..pairs_needed range.
    const int shown_bg = bg < plan.backgrounds ? bg : 0;
    switch (plan.mode) {
        case ColourMode::sixteen:
            return 1 + fg % 16 + 16 * shown_bg;
        case ColourMode::eight:
            // Foreground 12 on background 1 gives 1 + 4 + 8 = 13, the same pair as foreground 4;
            // only bold can then tell them apart.
            return 1 + fg % 8 + 8 * shown_bg;
        case ColourMode::monochrome:
            break;
    }
    return 0;
}

int pairs_needed(const ColourPlan& plan) {
    switch (plan.mode) {
        case ColourMode::sixteen:
            return 16 * plan.backgrounds;
        case ColourMode::eight:
            return 8 * plan.backgrounds;
        case ColourMode::monochrome:
            break;
    }
    return 0;
}

}  // namespace console::terminal
