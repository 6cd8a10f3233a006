// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// Readable tone entries in test failure messages.

#include <ostream>

#include "console/sound.hpp"

namespace console {

inline void PrintTo(const ToneEntry& e, std::ostream* os) {
    *os << "{" << e.duration << " ticks, " << e.pitch << " Hz}";
}

}  // namespace console
