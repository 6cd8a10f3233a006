// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The front ends the program can show the game on, and the choice between them.

#include <string>
#include <vector>

#include "console/front_end.hpp"

namespace app {

// Every front end offered, the default (the one without an option) first.
std::vector<console::FrontEndKind> front_ends();

// The front end chosen by `option` ("" for the default).
console::FrontEndKind front_end_for(const std::string& option);

}  // namespace app
