// SPDX-License-Identifier: GPL-2.0-or-later
// Which X errors are the game's faults: those about its own window or of any other kind, until
// the window is given back; never a window of another client being gone (the window manager's
// frame, destroyed as the window closes or changes state).

#include <gtest/gtest.h>

#include "console/window/window.hpp"

namespace {

// The X protocol's error codes (X11/X.h, whose macros do not mix with GoogleTest's names).
constexpr int BadWindow = 3, BadMatch = 8, BadDrawable = 9;

TEST(XErrors, OnlyTheGamesOwnWindowOrOtherKindsAreFaultsUntilTheEnd) {
    constexpr unsigned long own = 0x400002, frame = 0x200404;
    struct Case {
        int code;
        unsigned long resource;
        unsigned long own_window;
        bool ending;
        bool fault;
    };
    const Case cases[] = {
        {BadWindow, frame, own, false, false},  // the window manager's frame went away
        {BadWindow, own, own, false, true},     // the game's own window is gone: a fault
        {BadWindow, frame, 0, false, false},    // before the window is open
        {BadMatch, frame, own, false, true},    // other errors are reported as before
        {BadDrawable, own, own, false, true},
        {BadWindow, own, own, true, false},  // while the window is given back: none
        {BadMatch, frame, own, true, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(console::window::x_error_is_fault(c.code, c.resource, c.own_window, c.ending),
                  c.fault)
            << "error " << c.code << " about " << std::hex << c.resource << ", own window "
            << c.own_window << (c.ending ? ", ending" : "");
    }
}

}  // namespace
