// SPDX-License-Identifier: GPL-2.0-or-later
// The PC's picture: the font is the VGA one, the ninth column joins only line-drawing glyphs,
// colours, blink and cursor come out as the PC showed them, and only changed cells are drawn.

#include "console/pixels/pixels.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "console/blink.hpp"
#include "console/pixels/font.hpp"

namespace {

using console::Duration;
using console::ScreenCell;
using console::ScreenSnapshot;
using namespace console::pixels;

struct PinnedGlyph {
    const char* name;
    std::uint8_t code;
    GlyphRows rows;
};

// Rows of the VGA font as the PC's card drew them; a different 8 x 16 font fails here even
// though the window's read-back (which matches pixels against this same table) would pass.
const PinnedGlyph pinned[] = {
    {"white smiling face",
     1,
     {0x00, 0x00, 0x7E, 0x81, 0xA5, 0x81, 0x81, 0xBD, 0x99, 0x81, 0x81, 0x7E, 0x00, 0x00, 0x00,
      0x00}},
    {"black smiling face",
     2,
     {0x00, 0x00, 0x7E, 0xFF, 0xDB, 0xFF, 0xFF, 0xC3, 0xE7, 0xFF, 0xFF, 0x7E, 0x00, 0x00, 0x00,
      0x00}},
    {"heart",
     3,
     {0x00, 0x00, 0x00, 0x00, 0x6C, 0xFE, 0xFE, 0xFE, 0xFE, 0x7C, 0x38, 0x10, 0x00, 0x00, 0x00,
      0x00}},
    {"double down and right",
     201,
     {0x00, 0x00, 0x00, 0x00, 0x00, 0x3F, 0x30, 0x37, 0x36, 0x36, 0x36, 0x36, 0x36, 0x36, 0x36,
      0x36}},
    {"lower half block",
     220,
     {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
      0xFF}},
    {"upper half block",
     223,
     {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
      0x00}},
    {"bullet",
     249,
     {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x18, 0x18, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
      0x00}},
};

TEST(VgaFont, PinnedGlyphsHaveTheirVgaRows) {
    for (const PinnedGlyph& g : pinned) {
        EXPECT_EQ(vga_font[g.code], g.rows) << g.name << " (" << int{g.code} << ")";
    }
}

TEST(VgaFont, LettersAndBlankAreWhereCodePage437HasThem) {
    // A table generated at the wrong offset, or from a font in another order, shifts these.
    EXPECT_EQ(vga_font[32], GlyphRows{});
    EXPECT_EQ(vga_font[0], GlyphRows{});
    const GlyphRows capital_a{0x00, 0x00, 0x10, 0x38, 0x6C, 0xC6, 0xC6, 0xFE,
                              0xC6, 0xC6, 0xC6, 0xC6, 0x00, 0x00, 0x00, 0x00};
    EXPECT_EQ(vga_font['A'], capital_a);
    GlyphRows full_block;
    full_block.fill(0xFF);
    EXPECT_EQ(vga_font[219], full_block);
}

TEST(GlyphRow9, TheNinthColumnRepeatsTheEighthOnlyForLineDrawingGlyphs) {
    struct Case {
        std::uint8_t glyph;
        int row;
        std::uint16_t nine;
    };
    const Case cases[] = {
        {219, 0, 0x1FF},  // full block: C0..DF, joins its neighbour
        {196, 7, 0x1FF},  // single horizontal (0xC4): the tunnel mouth's line runs on
        {205, 5, 0x1FF},  // double horizontal (0xCD)
        {192, 7, 0x03F},  // up and right (0xC0), the first of the range: 0x1F, bit 0 repeated
        {223, 0, 0x1FF},  // upper half block (0xDF), the last of the range
        {201, 5, 0x07F},  // double down and right: 0x3F, bit 0 repeated
        {176, 0, 0x022},  // light shade (0xB0), below the range: bit 0 set, ninth still blank
        {177, 0, 0x0AA},  // medium shade (0xB1)
        {244, 3, 0x036},  // top half integral (0xF4), above the range: 0x1B, ninth blank
        {1, 3, 0x102},    // face: 0x81, ninth blank
        {32, 8, 0x000},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(glyph_row9(c.glyph, c.row), c.nine)
            << "glyph " << int{c.glyph} << " row " << c.row;
    }
}

TEST(Palette, SixteenTextColoursWithTheTrueBrown) {
    const Palette xrgb = palette_xrgb();
    const std::uint32_t expected[16] = {0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA,
                                        0xAA5500, 0xAAAAAA, 0x555555, 0x5555FF, 0x55FF55, 0x55FFFF,
                                        0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF};
    for (int i = 0; i < 16; ++i) EXPECT_EQ(xrgb[i], expected[i]) << "colour " << i;
    // The canvas wants R, G, B, A in memory order.
    EXPECT_EQ(palette_rgba_bytes()[6], 0xFF0055AAu);
    EXPECT_EQ(palette_rgba_bytes()[9], 0xFFFF5555u);
}

TEST(CellLook, AttributeBlinkAndCursor) {
    const Phase shown{true, true};
    const Phase hidden{false, true};
    const Phase cursor_off{true, false};
    struct Case {
        const char* what;
        ScreenCell cell;
        bool cursor_here;
        Phase phase;
        CellLook look;
    };
    const Case cases[] = {
        {"grey dot", {249, 7}, false, shown, {249, 7, 0, false}},
        {"grey dot, blink hidden: does not blink", {249, 7}, false, hidden, {249, 7, 0, false}},
        {"flashing dot, shown half", {249, 138}, false, shown, {249, 10, 0, false}},
        {"flashing dot, hidden half", {249, 138}, false, hidden, {32, 10, 0, false}},
        {"title", {'D', 15}, false, hidden, {'D', 15, 0, false}},
        {"background from bits 6..4", {'x', 0x1E}, false, shown, {'x', 14, 1, false}},
        {"blink bit is no bright background", {'x', 0xF4}, false, hidden, {32, 4, 7, false}},
        {"cursor in its shown half", {32, 7}, true, shown, {32, 7, 0, true}},
        {"cursor in its hidden half", {32, 7}, true, cursor_off, {32, 7, 0, false}},
        {"cursor over a hidden blinking glyph", {'3', 0x87}, true, hidden, {32, 7, 0, true}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(look_of(c.cell, c.cursor_here, c.phase), c.look) << c.what;
}

TEST(Phase, TheCursorTurnsTwicePerBlinkHalfInStepWithTheBlink) {
    using std::chrono::milliseconds;
    struct Case {
        Duration now;
        Phase phase;
    };
    const Case cases[] = {
        {milliseconds(0), {true, true}},        {Duration{133'499'999}, {true, true}},
        {Duration{133'500'000}, {true, false}}, {milliseconds(266), {true, false}},
        {milliseconds(267), {false, true}},     {milliseconds(401), {false, false}},
        {milliseconds(534), {true, true}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(phase_at(c.now), c.phase) << c.now.count();
        EXPECT_EQ(phase_at(c.now).blink_shown, console::blink_shown_at(c.now)) << c.now.count();
    }
    EXPECT_EQ(next_turn(milliseconds(10), false), milliseconds(267));
    EXPECT_EQ(next_turn(milliseconds(10), true), Duration{133'500'000});
    EXPECT_EQ(next_turn(Duration{133'500'000}, true), milliseconds(267));
    EXPECT_EQ(next_turn(milliseconds(267), false), milliseconds(534));
}

// A cell drawn alone into a 9 x 16 buffer, as text: '#' foreground, '.' background.
std::vector<std::string> drawn(CellLook look) {
    const Palette palette = palette_xrgb();
    std::vector<std::uint32_t> px(cell_width * cell_height, 0x123456);
    draw_cell(look, palette, px.data(), cell_width);
    std::vector<std::string> rows;
    for (int y = 0; y < cell_height; ++y) {
        std::string row;
        for (int x = 0; x < cell_width; ++x) {
            const std::uint32_t p = px[static_cast<std::size_t>(y * cell_width + x)];
            row += p == palette[look.fg] ? '#' : p == palette[look.bg] ? '.' : '?';
        }
        rows.push_back(row);
    }
    return rows;
}

TEST(DrawCell, HeartInRedOnBlue) {
    const std::vector<std::string> rows = drawn({3, 12, 1, false});
    const std::vector<std::string> expected = {
        ".........", ".........", ".........", ".........", ".##.##...", "#######..",
        "#######..", "#######..", "#######..", ".#####...", "..###....", "...#.....",
        ".........", ".........", ".........", ".........",
    };
    EXPECT_EQ(rows, expected);
    const Palette palette = palette_xrgb();
    std::vector<std::uint32_t> px(cell_width * cell_height);
    draw_cell({3, 12, 1, false}, palette, px.data(), cell_width);
    EXPECT_EQ(px[0], 0x0000AAu);
    EXPECT_EQ(px[5 * cell_width], 0xFF5555u);
}

TEST(DrawCell, TheCursorIsTheUnderlineOnRows13And14) {
    const std::vector<std::string> rows = drawn({'_' + 1, 7, 0, true});  // '`'
    for (int y = 0; y < cell_height; ++y) {
        if (y == 13 || y == 14) {
            EXPECT_EQ(rows[static_cast<std::size_t>(y)], "#########") << "row " << y;
        } else {
            EXPECT_EQ(rows[static_cast<std::size_t>(y)], drawn({'`', 7, 0, false})[y])
                << "row " << y;
        }
    }
}

TEST(DrawCell, RespectsThePitch) {
    // Drawn at column 1 of a 3-cell-wide strip: nothing lands outside the cell.
    const Palette palette = palette_xrgb();
    const int pitch = 3 * cell_width;
    std::vector<std::uint32_t> px(static_cast<std::size_t>(pitch * cell_height), 0x123456);
    draw_cell({219, 15, 0, false}, palette, px.data() + cell_width, pitch);
    for (int y = 0; y < cell_height; ++y) {
        for (int x = 0; x < pitch; ++x) {
            const bool inside = x >= cell_width && x < 2 * cell_width;
            EXPECT_EQ(px[static_cast<std::size_t>(y * pitch + x)], inside ? 0xFFFFFFu : 0x123456u)
                << x << "," << y;
        }
    }
}

ScreenSnapshot blank_screen() {
    ScreenSnapshot s;
    for (ScreenCell& c : s.cells) c = {32, 7};
    return s;
}

ScreenCell& cell_of(ScreenSnapshot& s, int row, int col) {
    return s.cells[static_cast<std::size_t>((row - 1) * ScreenSnapshot::cols + col - 1)];
}

int index_of(int row, int col) {
    return (row - 1) * ScreenSnapshot::cols + col - 1;
}

std::uint32_t pixel(const Picture& p, int x, int y) {
    return p.pixels()[static_cast<std::size_t>(y * picture_width + x)];
}

TEST(Picture, DrawsEverythingFirstThenOnlyWhatChanged) {
    Picture picture(palette_xrgb());
    ScreenSnapshot s = blank_screen();
    cell_of(s, 25, 80) = {219, 15};
    EXPECT_EQ(picture.update(s, {}).size(), static_cast<std::size_t>(cell_count));
    // Bottom-right cell, bright white block, nine pixels wide.
    EXPECT_EQ(pixel(picture, 719, 399), 0xFFFFFFu);
    EXPECT_EQ(pixel(picture, 711, 384), 0xFFFFFFu);
    EXPECT_EQ(pixel(picture, 710, 384), 0x000000u);
    EXPECT_TRUE(picture.update(s, {}).empty());

    cell_of(s, 2, 3) = {1, 7};
    cell_of(s, 12, 40) = {'A', 7};
    EXPECT_EQ(picture.update(s, {}), (std::vector<int>{index_of(2, 3), index_of(12, 40)}));
    // The face's row 3 (0x81) at cell (2, 3): pixels 18..26, 16..31.
    EXPECT_EQ(pixel(picture, 18, 16 + 3), 0xAAAAAAu);
    EXPECT_EQ(pixel(picture, 19, 16 + 3), 0x000000u);
    EXPECT_EQ(pixel(picture, 25, 16 + 3), 0xAAAAAAu);
    EXPECT_EQ(pixel(picture, 26, 16 + 3), 0x000000u);

    picture.invalidate();
    EXPECT_EQ(picture.update(s, {}).size(), static_cast<std::size_t>(cell_count));
}

TEST(Picture, BlinkTurnsRedrawOnlyTheBlinkingCells) {
    Picture picture(palette_xrgb());
    ScreenSnapshot s = blank_screen();
    cell_of(s, 4, 3) = {249, 138};
    cell_of(s, 4, 5) = {249, 7};
    picture.update(s, {true, true});
    EXPECT_TRUE(picture.has_blink());
    // The dot's centre, row 7 column 3 of the cell (bits 0x18).
    const int x = 2 * cell_width + 3;
    const int y = 3 * cell_height + 7;
    EXPECT_EQ(pixel(picture, x, y), 0x55FF55u);
    EXPECT_EQ(picture.update(s, {false, true}), (std::vector<int>{index_of(4, 3)}));
    EXPECT_EQ(pixel(picture, x, y), 0x000000u);
    EXPECT_EQ(pixel(picture, 4 * cell_width + 3, y), 0xAAAAAAu);  // the grey dot stays
    EXPECT_EQ(picture.update(s, {true, true}), (std::vector<int>{index_of(4, 3)}));
    EXPECT_EQ(pixel(picture, x, y), 0x55FF55u);

    cell_of(s, 4, 3) = {249, 7};
    picture.update(s, {true, true});
    EXPECT_FALSE(picture.has_blink());
}

TEST(Picture, CursorOnlyWhileTheSnapshotShowsIt) {
    Picture picture(palette_xrgb());
    ScreenSnapshot s = blank_screen();
    s.cursor_row = 3;
    s.cursor_col = 21;
    picture.update(s, {});
    EXPECT_FALSE(picture.has_cursor());
    const int x = 20 * cell_width;
    const int y = 2 * cell_height + cursor_top_row;
    EXPECT_EQ(pixel(picture, x, y), 0x000000u);

    s.cursor_visible = true;
    EXPECT_EQ(picture.update(s, {true, true}), (std::vector<int>{index_of(3, 21)}));
    EXPECT_TRUE(picture.has_cursor());
    for (int dx = 0; dx < cell_width; ++dx) {
        EXPECT_EQ(pixel(picture, x + dx, y), 0xAAAAAAu);
        EXPECT_EQ(pixel(picture, x + dx, y + 1), 0xAAAAAAu);
        EXPECT_EQ(pixel(picture, x + dx, y + 2), 0x000000u);  // row 15 stays background
        EXPECT_EQ(pixel(picture, x + dx, y - 1), 0x000000u);
    }
    // Its own blink: off in the hidden half.
    EXPECT_EQ(picture.update(s, {true, false}), (std::vector<int>{index_of(3, 21)}));
    EXPECT_EQ(pixel(picture, x, y), 0x000000u);

    // Moving on: the old cell loses it, the new one gets it.
    s.cursor_col = 22;
    EXPECT_EQ(picture.update(s, {true, true}),
              (std::vector<int>{index_of(3, 22)}));  // the old cell was already without it
    s.cursor_visible = false;
    EXPECT_EQ(picture.update(s, {true, true}), (std::vector<int>{index_of(3, 22)}));
}

}  // namespace
