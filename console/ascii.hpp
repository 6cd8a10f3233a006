// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The two character tests the entry conversion and the music strings share: plain ASCII, no
// locale, so a byte above 127 is never a digit or a letter.

namespace console {

inline bool is_digit(char c) {
    return c >= '0' && c <= '9';
}

// The capital of an ASCII small letter; every other character as it is.
inline char upper(char c) {
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

}  // namespace console
