// SPDX-License-Identifier: GPL-2.0-or-later
// How every front end ends a program: the last line, the exit status, and what the Screen and the
// keyboard are left with.

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <stdexcept>
#include <string>

#include "console/console.hpp"
#include "console/program_end.hpp"
#include "tests/support/screen_text.hpp"

namespace {

using testing_support::row_text;
using testing_support::trimmed;

struct EndingCase {
    const char* name;
    std::function<std::string()> program;
    std::string line;
    int status;
    bool failed;
    std::string row_2;  // what the row under the stopped one shows afterwards
    int cursor_row;
};

void PrintTo(const EndingCase& c, std::ostream* os) {
    *os << c.name;
}

class RunToEnd : public testing::TestWithParam<EndingCase> {};

TEST_P(RunToEnd, LeavesTheLastLineTheStatusAndTheScreen) {
    const EndingCase& c = GetParam();
    console::SimConsole sim;
    console::Console& con = sim.console;
    con.screen.write_text("? 12");  // the program stops in the middle of row 1
    const console::ProgramOutcome outcome = console::run_to_end(con, c.program);
    EXPECT_EQ(outcome.line, c.line);
    EXPECT_EQ(outcome.status, c.status);
    EXPECT_EQ(outcome.failed, c.failed);
    EXPECT_EQ(trimmed(row_text(con.screen, 1)), "? 12");
    EXPECT_EQ(trimmed(row_text(con.screen, 2)), c.row_2);
    EXPECT_EQ(con.screen.cursor_row(), c.cursor_row);
}

INSTANTIATE_TEST_SUITE_P(
    Endings, RunToEnd,
    testing::Values(EndingCase{"Farewell",
                               [] { return std::string("...Hope you had a good time"); },
                               "...Hope you had a good time", 0, false, "", 2},
                    EndingCase{"BreakRequest", []() -> std::string { console::end_with_break(); },
                               "*Break*", 0, false, "", 2},
                    // An error message stands on a line of its own, then one more line break.
                    EndingCase{"ErrorMessage",
                               []() -> std::string { console::illegal_function_call(); },
                               "Illegal function call", 1, false, "Illegal function call", 4},
                    EndingCase{"UnexpectedFailure",
                               []() -> std::string { throw std::runtime_error("out of memory"); },
                               "out of memory", 1, true, "", 2}),
    [](const testing::TestParamInfo<EndingCase>& info) { return info.param.name; });

TEST(RunToEnd, TurnsTheArrowEventsOffSoArrowsAreTypedKeysAgain) {
    console::SimConsole sim;
    console::Console& con = sim.console;
    bool handled = false;
    console::run_to_end(con, [&] {
        con.keyboard.bind_key_event(console::ArrowKey::up, [&] { handled = true; });
        con.keyboard.key_event_on(console::ArrowKey::up);
        return std::string("done");
    });
    sim.press(console::Keystroke::key(console::key_code::up));
    EXPECT_FALSE(con.keyboard.event_waiting());
    con.keyboard.deliver_key_event();
    EXPECT_FALSE(handled);
    EXPECT_EQ(con.keyboard.poll_key(), std::string("\0H", 2));
}

}  // namespace
