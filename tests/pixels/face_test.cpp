// SPDX-License-Identifier: GPL-2.0-or-later
// The face's picture: ink where the glyph is lit, paper only where its outline encloses, clear
// everywhere else, centred at every size.

#include "console/pixels/face.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

using console::pixels::glyph_picture;
using console::pixels::GlyphRows;

constexpr std::uint32_t ink = 0xFFAAAAAA;
constexpr std::uint32_t paper = 0xFF000000;

// The picture as text, one character a pixel: '#' ink, '.' paper, ' ' clear, '?' anything else.
std::vector<std::string> as_text(const std::vector<std::uint32_t>& picture, int size) {
    std::vector<std::string> rows;
    for (int y = 0; y < size; ++y) {
        std::string row;
        for (int x = 0; x < size; ++x) {
            const std::uint32_t p = picture[static_cast<std::size_t>(y * size + x)];
            row += p == ink ? '#' : p == paper ? '.' : p == 0 ? ' ' : '?';
        }
        rows.push_back(row);
    }
    return rows;
}

struct Enclosure {
    const char* name;
    GlyphRows glyph;
    std::vector<std::string> picture;  // at 8 x 8
};

// Small fixtures that show the rule: what the outline closes is paper, a diagonal gap keeps it
// closed, a gap across or down lets the clear outside in.
const Enclosure enclosures[] = {
    {"closed ring",
     {0xF0, 0x90, 0x90, 0xF0},
     {" ###### ", " ###### ", " ##..## ", " ##..## ", " ##..## ", " ##..## ", " ###### ",
      "        "}},
    {"diagonal gap",
     {0x70, 0x90, 0x90, 0xF0},
     {"   #### ", "   #### ", " ##..## ", " ##..## ", " ##..## ", " ##..## ", " ###### ",
      "        "}},
    {"open side",
     {0xF0, 0x80, 0x80, 0xF0},
     {" ###### ", " ###### ", " ##     ", " ##     ", " ##     ", " ##     ", " ###### ",
      "        "}},
};

TEST(FacePicture, PaperOnlyWhereTheOutlineEncloses) {
    for (const Enclosure& e : enclosures) {
        SCOPED_TRACE(e.name);
        EXPECT_EQ(as_text(glyph_picture(e.glyph, 8, ink, paper), 8), e.picture);
    }
}

TEST(FacePicture, TheFaceIsCentredAndClearAroundAtEverySize) {
    for (const int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
        SCOPED_TRACE(size);
        const std::vector<std::string> rows = as_text(console::pixels::face_picture(size), size);
        int top = size, bottom = -1, left = size, right = -1;
        for (int y = 0; y < size; ++y) {
            for (int x = 0; x < size; ++x) {
                const char c = rows[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)];
                ASSERT_NE(c, '?') << "a pixel neither grey, black nor clear at " << x << "," << y;
                if (c == ' ') continue;
                top = std::min(top, y);
                bottom = std::max(bottom, y);
                left = std::min(left, x);
                right = std::max(right, x);
            }
        }
        ASSERT_GE(bottom, 0);
        EXPECT_LE(std::abs(left - (size - 1 - right)), 1);
        EXPECT_LE(std::abs(top - (size - 1 - bottom)), 1);
        EXPECT_GT(left, 0);
        EXPECT_GT(top, 0);
    }
}

}  // namespace
