// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// Screen pictures kept as plain-text fixtures in tests/fixtures: what a stretch of Screen rows
// must hold, written from the map a person reads rather than from the game's own level data.
//
// A picture is two files with one line per Screen row and exactly 80 characters per line:
// - the glyph file draws each cell as the character its code page 437 glyph looks like, in
//   UTF-8 (printable ASCII as itself, ☺☻♥♦♣♠ for 1 to 6, and the line and block glyphs
//   ∙ █ ▄ ▀ ║ ═ ─ ╔ ╗ ╚ ╝ ╦ ╩ ¿);
// - the attribute file marks each cell's attribute: '.' GREY (7), 'W' BRIGHT_WHITE (15),
//   'F' FLASH_GREEN (138).

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "console/screen.hpp"

namespace testing_support {

struct Picture {
    int first_row = 1;  // the Screen row of the files' first line
    std::vector<std::array<console::ScreenCell, 80>> rows;

    int last_row() const { return first_row + static_cast<int>(rows.size()) - 1; }
    const console::ScreenCell& at(int row, int col) const {
        return rows.at(static_cast<std::size_t>(row - first_row))
            .at(static_cast<std::size_t>(col - 1));
    }
};

// The absolute path of a file in tests/fixtures.
std::string fixture_path(std::string_view file);

// Reads a glyph file and its attribute file from tests/fixtures. Throws std::runtime_error naming
// the file, line and column of anything that is not a well-formed picture.
Picture read_picture(std::string_view glyph_file, std::string_view attribute_file,
                     int first_row = 1);

// Rows 1 to 24 right after draw_playfield: playfield.txt and playfield_flash.txt.
Picture playfield_picture();

// The glyph code a picture character stands for, or nothing for a character pictures do not use.
std::optional<std::uint8_t> glyph_of_picture(char32_t c);
// The picture character of a glyph code as UTF-8 ("\\xNN" for a code pictures do not use).
std::string picture_of_glyph(std::uint8_t glyph);

// Every cell of the picture's rows equals the snapshot's, glyph and attribute; the failure names
// each differing cell (up to 20 of them) in picture characters.
testing::AssertionResult shows_picture(const console::ScreenSnapshot& shown, const Picture& want);

}  // namespace testing_support
