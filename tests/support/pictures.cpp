// SPDX-License-Identifier: GPL-2.0-or-later
#include "tests/support/pictures.hpp"

#include <fstream>
#include <sstream>
#include <stdexcept>
#include <utility>

namespace testing_support {

namespace {

// The pictures' own legend, kept apart from the terminal's code page table so that the fixtures
// check that table instead of repeating it.
constexpr std::pair<char32_t, std::uint8_t> legend[] = {
    {U'☺', 1},   {U'☻', 2},   {U'♥', 3},   {U'♦', 4},   {U'♣', 5},   {U'♠', 6},   {U'∙', 249},
    {U'█', 219}, {U'▄', 220}, {U'▀', 223}, {U'║', 186}, {U'═', 205}, {U'─', 196}, {U'╔', 201},
    {U'╗', 187}, {U'╚', 200}, {U'╝', 188}, {U'╦', 203}, {U'╩', 202}, {U'¿', 168},
};

constexpr std::pair<char, std::uint8_t> attributes[] = {{'.', 7}, {'W', 15}, {'F', 138}};

// Encodes by size: one byte below 0x80, two below 0x800, otherwise three. Three bytes reach
// U+FFFF, which covers every legend character.
std::string utf8(char32_t c) {
    std::string out;
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
    return out;
}

// Decodes one line of UTF-8 (one to three bytes per character: the pictures need no more).
std::u32string decode(const std::string& line, const std::string& where) {
    std::u32string out;
    for (std::size_t i = 0; i < line.size();) {
        const auto b = static_cast<unsigned char>(line[i]);
        // The lead byte gives the length: 110xxxxx starts two bytes and 1110xxxx three. A stray
        // continuation byte or a four-byte lead gives 0 and is refused, as is a character cut off
        // by the end of the line.
        const std::size_t n = b < 0x80 ? 1 : (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : 0;
        if (n == 0 || i + n > line.size()) throw std::runtime_error(where + ": not UTF-8");
        // The mask drops the length bits of the lead byte, then each continuation byte appends six
        // bits. For █, E2 96 88 gives 0x2, then 0x96, then 0x2588.
        char32_t c = n == 1 ? b : n == 2 ? (b & 0x1F) : (b & 0x0F);
        for (std::size_t k = 1; k < n; ++k) {
            const auto cont = static_cast<unsigned char>(line[i + k]);
            if ((cont >> 6) != 2) throw std::runtime_error(where + ": not UTF-8");
            c = (c << 6) | (cont & 0x3F);
        }
        out += c;
        i += n;
    }
    return out;
}

std::vector<std::u32string> read_lines(std::string_view file) {
    const std::string path = fixture_path(file);
    // Binary mode keeps line endings as they are on every platform, so a carriage return before
    // the newline stays in the line and counts as a character.
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error(path + ": cannot be read");
    std::vector<std::u32string> lines;
    std::string line;
    while (std::getline(in, line)) {
        const std::string where = std::string(file) + ":" + std::to_string(lines.size() + 1);
        std::u32string text = decode(line, where);
        // The count is of decoded characters, not bytes: a row of 80 █ is 240 bytes long and
        // passes. read_picture relies on this width when it indexes columns 0 to 79.
        if (text.size() != 80) {
            throw std::runtime_error(where + ": " + std::to_string(text.size()) +
                                     " characters, a picture line has 80");
        }
        lines.push_back(std::move(text));
    }
    return lines;
}

}  // namespace

std::string fixture_path(std::string_view file) {
    return std::string(DOTVORE_FIXTURE_DIR) + "/" + std::string(file);
}

std::optional<std::uint8_t> glyph_of_picture(char32_t c) {
    // Printable ASCII stands for itself, so the legend is searched only for the remaining
    // characters.
    if (c >= 0x20 && c <= 0x7E) return static_cast<std::uint8_t>(c);
    for (const auto& [picture, glyph] : legend) {
        if (picture == c) return glyph;
    }
    return std::nullopt;
}

std::string picture_of_glyph(std::uint8_t glyph) {
    if (glyph >= 0x20 && glyph <= 0x7E) return std::string(1, static_cast<char>(glyph));
    for (const auto& [picture, code] : legend) {
        if (code == glyph) return utf8(picture);
    }
    std::ostringstream hex;
    // Without the cast to int the stream would write the byte as a raw character. Glyph 177 comes
    // out as \xb1.
    hex << "\\x" << std::hex << static_cast<int>(glyph);
    return hex.str();
}

Picture read_picture(std::string_view glyph_file, std::string_view attribute_file, int first_row) {
    const std::vector<std::u32string> glyphs = read_lines(glyph_file);
    const std::vector<std::u32string> attrs = read_lines(attribute_file);
    // Two empty files are refused as well, because a picture without rows would give shows_picture
    // nothing to compare and so match any snapshot.
    if (glyphs.size() != attrs.size() || glyphs.empty()) {
        throw std::runtime_error(std::string(glyph_file) + " and " + std::string(attribute_file) +
                                 " differ in their number of lines");
    }
    Picture p;
    p.first_row = first_row;
    p.rows.resize(glyphs.size());
    for (std::size_t r = 0; r < glyphs.size(); ++r) {
        for (std::size_t c = 0; c < 80; ++c) {
            const std::string where =
                ":" + std::to_string(r + 1) + " column " + std::to_string(c + 1);
            const auto glyph = glyph_of_picture(glyphs[r][c]);
            if (!glyph) throw std::runtime_error(std::string(glyph_file) + where + ": not a glyph");
            std::optional<std::uint8_t> attr;
            for (const auto& [mark, value] : attributes) {
                if (static_cast<char32_t>(mark) == attrs[r][c]) attr = value;
            }
            // No entry in attributes matched the mark, so attr was never set.
            if (!attr) {
                throw std::runtime_error(std::string(attribute_file) + where +
                                         ": not an attribute");
            }
            p.rows[r][c] = console::ScreenCell{*glyph, *attr};
        }
    }
    return p;
}

Picture playfield_picture() {
    return read_picture("playfield.txt", "playfield_flash.txt", 1);
}

testing::AssertionResult shows_picture(const console::ScreenSnapshot& shown, const Picture& want) {
    std::ostringstream diff;
    int differing = 0;
    // Only the rows the picture covers are compared; whatever the snapshot holds above or below
    // them has no effect on the result.
    for (int row = want.first_row; row <= want.last_row(); ++row) {
        for (int col = 1; col <= 80; ++col) {
            const console::ScreenCell& w = want.at(row, col);
            const console::ScreenCell& s = shown.at(row, col);
            if (w == s) continue;
            // The counter goes up for every mismatch, while only the first 20 are written out.
            // With 25 differing cells the message says 25 and lists 20.
            if (++differing <= 20) {
                diff << "\n  (" << row << ", " << col << ") shows \"" << picture_of_glyph(s.glyph)
                     << "\" attribute " << int(s.attribute) << ", the picture has \""
                     << picture_of_glyph(w.glyph) << "\" attribute " << int(w.attribute);
            }
        }
    }
    if (differing == 0) return testing::AssertionSuccess();
    return testing::AssertionFailure()
           << differing << " cells differ from the picture:" << diff.str();
}

}  // namespace testing_support
