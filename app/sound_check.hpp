// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// dotvore --sound-check: plays the first notes of the intro tune through the output the game
// would use and tells which one played them, or why the game would be silent. The terminal is
// not taken.

#include "app/options.hpp"

namespace app {

// Prints what it found to standard output; 0 when the notes went through a sound device, 1 when
// they could not.
int sound_check(const Options& options);

}  // namespace app
