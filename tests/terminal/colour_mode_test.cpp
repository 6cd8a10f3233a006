// SPDX-License-Identifier: GPL-2.0-or-later
#include "console/terminal/colour_mode.hpp"

#include <gtest/gtest.h>

namespace console::terminal {
namespace {

// Checks the two steps that fit the game's colours to a terminal. First a plan is chosen from the
// reported colours, pairs and bold, by a parameterised test that runs once per table row; then a
// plan turns a foreground and a background into a colour pair number, checked by a loop over
// cases. The plans in the second table are written out by hand, so the two tests don't depend on
// each other.
struct PlanCase {
    const char* terminal;  // a terminal that reports these (for the reader; never looked at)
    TerminalCapabilities caps;
    ColourPlan plan;
};

// googletest finds this by argument-dependent lookup and prints the case's name in place of the
// struct's bytes.
void PrintTo(const PlanCase& c, std::ostream* os) {
    *os << c.terminal;
}

class ColourPlanTable : public testing::TestWithParam<PlanCase> {};

TEST_P(ColourPlanTable, FromWhatTheTerminalReports) {
    const PlanCase& c = GetParam();
    const ColourPlan plan = choose_colour_plan(c.caps);
    EXPECT_EQ(static_cast<int>(plan.mode), static_cast<int>(c.plan.mode));
    EXPECT_EQ(plan.backgrounds, c.plan.backgrounds);
    EXPECT_EQ(plan.bright_as_bold, c.plan.bright_as_bold);
}

constexpr auto sixteen = ColourMode::sixteen;
constexpr auto eight = ColourMode::eight;
constexpr auto mono = ColourMode::monochrome;

// Pair 0 is not counted as usable, so a plan needs foregrounds x backgrounds + 1 pairs. 16 x 8 + 1
// = 129 is just enough, and with 128 the plan keeps black alone; 16 pairs can't hold 16 + 1, so it
// drops to eight colours, and 8 pairs can't hold 8 + 1, so it drops to monochrome.
const PlanCase plan_cases[] = {
    {"xterm_256color", {256, 65536, true}, {sixteen, 8, false}},
    {"xterm_16color", {16, 256, true}, {sixteen, 8, false}},
    {"sixteen_exactly_enough_pairs", {16, 129, true}, {sixteen, 8, false}},
    {"sixteen_pairs_for_black_only", {16, 128, true}, {sixteen, 1, false}},
    {"sixteen_colours_too_few_pairs", {16, 16, true}, {eight, 1, true}},
    {"xterm_screen_linux", {8, 64, true}, {eight, 1, true}},
    {"eight_with_all_backgrounds", {8, 65, true}, {eight, 8, true}},
    {"eight_without_bold", {8, 64, false}, {eight, 1, false}},
    {"eight_colours_too_few_pairs", {8, 8, true}, {mono, 0, true}},
    {"vt100", {0, 0, true}, {mono, 0, true}},
    {"no_colour_no_bold", {0, 0, false}, {mono, 0, false}},
};

// The names become parts of test names, so they must be unique and use letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Terminals, ColourPlanTable, testing::ValuesIn(plan_cases),
                         [](const auto& info) { return std::string(info.param.terminal); });

// The expected numbers follow background x foregrounds + foreground + 1: 7 on 1 with sixteen is 16
// + 7 + 1 = 24, and 2 on 4 with eight is 32 + 2 + 1 = 35. With eight, foreground 10 first loses 8,
// giving 2 + 1 = 3. Monochrome uses pair 0.
TEST(ColourPlan, PairsOfTheGamesColours) {
    struct Case {
        ColourPlan plan;
        int fg, bg, pair;
    };
    const Case cases[] = {
        // All 16 x 8: one pair per combination.
        {{sixteen, 8, false}, 7, 0, 8},
        {{sixteen, 8, false}, 15, 0, 16},
        {{sixteen, 8, false}, 10, 0, 11},
        {{sixteen, 8, false}, 7, 1, 24},
        // Black backgrounds only: another background is drawn on black.
        {{sixteen, 1, false}, 7, 3, 8},
        // Eight: the bright colours share the base colour's pair (and get bold).
        {{eight, 1, true}, 15, 0, 8},
        {{eight, 1, true}, 7, 0, 8},
        {{eight, 1, true}, 10, 0, 3},
        {{eight, 8, true}, 2, 4, 35},
        {{mono, 0, true}, 15, 0, 0},
    };
    for (const Case& c : cases) {
        const int pair = colour_pair(c.plan, c.fg, c.bg);
        EXPECT_EQ(pair, c.pair) << "fg " << c.fg << " bg " << c.bg;
        EXPECT_LE(pair, pairs_needed(c.plan)) << "a pair that is never set up";
    }
}

}  // namespace
}  // namespace console::terminal
