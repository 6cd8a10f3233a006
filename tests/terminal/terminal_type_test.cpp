// SPDX-License-Identifier: GPL-2.0-or-later
#include <gtest/gtest.h>

#include <string>

#include "console/terminal/terminal.hpp"

namespace console::terminal {
namespace {

// Looked up in the installed terminfo, as the program does before it takes the terminal.
TEST(TerminalType, CursorAddressingDecides) {
    struct Case {
        const char* term;
        TerminalType type;
    };
    // The expected results rest on the installed terminfo entries, so a machine without one for
    // vt100 fails that case. An empty name and a null one, an unset TERM, count as unknown, just
    // like a name with no entry.
    const Case cases[] = {
        {"xterm-256color", TerminalType::usable},
        {"xterm", TerminalType::usable},
        {"linux", TerminalType::usable},
        {"vt100", TerminalType::usable},
        {"dumb", TerminalType::no_cursor_addressing},
        {"no-such-terminal-type", TerminalType::unknown},
        {"", TerminalType::unknown},
        {nullptr, TerminalType::unknown},
    };
    for (const Case& c : cases) {
        // Compared as int so that a failure prints plain numbers.
        EXPECT_EQ(static_cast<int>(terminal_type_of(c.term)), static_cast<int>(c.type))
            << (c.term ? c.term : "(unset)");
    }
}

// The type comes from the table, not from a lookup, so xterm-kitty can stand for an unknown type
// even where terminfo has it.
TEST(TerminalType, RefusalNamesTheProblemAndTheValue) {
    struct Case {
        const char* term;
        TerminalType type;
        std::string line;
    };
    // Long names are cut: the 18 characters of terminal-of-my-own become its first 14 and three
    // dots. The escape byte turns into '?', so printing the refusal cannot clear the screen.
    const Case cases[] = {
        {nullptr, TerminalType::unknown,
         "dotvore: TERM is not set: the game needs a terminal that can place its cursor"},
        {"", TerminalType::unknown,
         "dotvore: TERM is not set: the game needs a terminal that can place its cursor"},
        {"dumb", TerminalType::no_cursor_addressing,
         "dotvore: the terminal cannot place its cursor (TERM=dumb)"},
        {"frob", TerminalType::unknown,
         "dotvore: unknown terminal type (TERM=frob); try TERM=xterm-256color"},
        {"xterm-kitty", TerminalType::unknown,
         "dotvore: unknown terminal type (TERM=xterm-kitty); try TERM=xterm-256color"},
        {"terminal-of-my-own", TerminalType::unknown,
         "dotvore: unknown terminal type (TERM=terminal-of-my...); try TERM=xterm-256color"},
        {"\x1b[2Jx", TerminalType::unknown,
         "dotvore: unknown terminal type (TERM=?[2Jx); try TERM=xterm-256color"},
        {"xterm", TerminalType::usable, ""},
    };
    for (const Case& c : cases) {
        const std::string line = terminal_type_problem(c.term, c.type);
        EXPECT_EQ(line, c.line);
        // One row of 80 columns: the shortened name's 17 characters and 63 of fixed text fill it
        // exactly.
        EXPECT_LE(line.size(), 80u) << line;
    }
}

}  // namespace
}  // namespace console::terminal
