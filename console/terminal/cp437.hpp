// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// Code page 437 pictures: every glyph code 0..255 as the Unicode character the terminal shows, so
// no glyph byte ever reaches the terminal raw.

#include <cstdint>
#include <string>

namespace console::terminal {

// The picture of a glyph code. Code 0 shows blank; codes 1..31 and 127 are the classic pictures
// (faces, card suits, arrows), not control characters.
char32_t cp437_to_unicode(std::uint8_t code);

// One code point as UTF-8.
std::string utf8(char32_t cp);

// A row of glyph codes as UTF-8 text, trailing blanks removed.
std::string cp437_text(const std::uint8_t* codes, int count);

}  // namespace console::terminal
