// SPDX-License-Identifier: GPL-2.0-or-later
// The drawn playfield against the picture of the map, the status row, and the order of the drawing.

#include "game/playfield.hpp"

#include <gtest/gtest.h>

#include <array>
#include <map>
#include <set>
#include <utility>
#include <vector>

#include "game_fixture.hpp"
#include "tests/support/pictures.hpp"
#include "tests/support/screen_text.hpp"

namespace {

using testing_support::row_text;

using console::Screen;

// Coordinates are screen columns (1 to 80), the numbering of `screen.cell`, not the cell columns
// that `put` and `open` take.
bool is_flashing(int row, int col) {
    for (const auto& d : game::flashing_dots) {
        if (d.row == row && d.col == col) return true;
    }
    return false;
}

class Playfield : public game_testing::GameFixture {
  protected:
    // Draws no dot count and no lives, so a test that looks at the whole status row calls
    // `draw_status` itself.
    void SetUp() override { game::draw_playfield(screen); }
};

// Rows 1 to 24, cell by cell, glyph and attribute, against the picture of the map in
// tests/fixtures (drawn by hand from the map, not from the level data).
TEST_F(Playfield, RowsOneToTwentyFourAreThePictureOfTheMap) {
    const testing_support::Picture map = testing_support::playfield_picture();
    // A picture with fewer rows could match and still leave part of the field unchecked, so its
    // extent is settled before the comparison.
    ASSERT_EQ(map.first_row, 1);
    ASSERT_EQ(map.last_row(), 24);
    EXPECT_TRUE(testing_support::shows_picture(screen.snapshot(), map));
}

TEST_F(Playfield, DotsPerRowAndFlashingDots) {
    // Entry 0 is row 2 and entry 21 is row 23. The entries add up to 468, the total expected
    // below.
    const std::array<int, 22> per_row = {35, 10, 31, 10, 36, 8, 30, 19, 22, 22, 18,
                                         14, 20, 18, 14, 34, 6, 35, 10, 31, 10, 35};
    int total = 0;
    int flashing = 0;
    // Rows 1, 24 and 25 have no entry in `per_row`; a stray dot there shows up only in the total.
    for (int row = 1; row <= 25; ++row) {
        int in_row = 0;
        for (int col = 1; col <= 80; ++col) {
            const console::ScreenCell cell = screen.cell(row, col);
            // Attributes are looked at on dots only, because the cell left of a flashing dot is
            // drawn in 138 as well and would spoil the count.
            if (cell.glyph != console::glyph::dot) continue;
            ++in_row;
            EXPECT_EQ(col % 2, 1) << "a dot on a filler column at row " << row;
            if (cell.attribute == 138) {
                ++flashing;
                EXPECT_TRUE(is_flashing(row, col)) << row << "," << col;
            } else {
                EXPECT_EQ(cell.attribute, 7);
            }
        }
        if (row >= 2 && row <= 23) {
            EXPECT_EQ(in_row, per_row[row - 2]) << "row " << row;
        }
        total += in_row;
    }
    EXPECT_EQ(total, 468);
    EXPECT_EQ(flashing, 10);
    // The scan showed that each flashing dot found is in the list; this shows the reverse, that
    // each listed place holds one.
    for (const auto& d : game::flashing_dots) {
        EXPECT_EQ(screen.read_glyph(d.row, d.col), 249);
        EXPECT_EQ(screen.read_attribute(d.row, d.col), 138);
    }
}

TEST_F(Playfield, BordersTunnelPenAndColumnEighty) {
    for (int col = 1; col <= 79; ++col) {
        EXPECT_EQ(screen.read_glyph(1, col), 220);
        EXPECT_EQ(screen.read_glyph(24, col), 223);
    }
    for (int row = 1; row <= 24; ++row) {
        EXPECT_EQ(screen.cell(row, 80), (console::ScreenCell{32, 7})) << "row " << row;
    }
    // Glyph 196 stands only at the tunnel mouths.
    std::set<std::pair<int, int>> tunnel;
    // Comparing whole sets catches a missing mouth cell and a stray 196 alike, and the status row
    // is included.
    for (int row = 1; row <= 25; ++row) {
        for (int col = 1; col <= 80; ++col) {
            if (screen.cell(row, col).glyph == 196) tunnel.insert({row, col});
        }
    }
    const std::set<std::pair<int, int>> mouths = {{12, 1},  {12, 2},  {12, 3},
                                                  {12, 77}, {12, 78}, {12, 79}};
    EXPECT_EQ(tunnel, mouths);
    // Inside of the pen, the gate and the player's start cell are open and hold no dot.
    for (int row = 13; row <= 15; ++row) {
        for (int col = 34; col <= 45; ++col) EXPECT_EQ(screen.read_glyph(row, col), 32);
        EXPECT_EQ(screen.read_glyph(row, 33), 186);
        EXPECT_EQ(screen.read_glyph(row, 47), 186);
    }
    // The gate is the two key columns 39 and 41, between the wall ends at 37 and 43.
    EXPECT_EQ(screen.read_glyph(12, 39), 32);
    EXPECT_EQ(screen.read_glyph(12, 41), 32);
    EXPECT_EQ(screen.read_glyph(12, 37), 205);
    EXPECT_EQ(screen.read_glyph(12, 43), 205);
    // The player's start is cell (19, 19), which lies at screen column 39.
    EXPECT_EQ(screen.read_glyph(19, 39), 32);
    EXPECT_EQ(screen.read_glyph(16, 33), 200);
    EXPECT_EQ(screen.read_glyph(16, 47), 188);
    // Filler columns hold only blanks and horizontal runs.
    const std::set<int> filler_glyphs = {32, 205, 220, 223, 196};
    for (int row = 1; row <= 24; ++row) {
        // Dots and vertical walls belong on the odd columns, so a 249 or a 186 on an even one
        // fails here.
        for (int col = 2; col <= 78; col += 2) {
            EXPECT_TRUE(filler_glyphs.count(screen.cell(row, col).glyph)) << row << "," << col;
        }
    }
}

TEST_F(Playfield, StatusRowAndCursorAfterDrawing) {
    // The drawing ends just right of the last flashing dot, in GREY.
    EXPECT_EQ(screen.cursor_row(), 12);
    EXPECT_EQ(screen.cursor_col(), 62);
    EXPECT_EQ(screen.current_attribute(), 7);

    g.dots_left = 468;
    game::draw_status(g);
    EXPECT_EQ(row_text(screen, 25, 1, 9), "dots 468 ");
    EXPECT_EQ(row_text(screen, 25, 15, 3), console::glyphs(1, 3));
    EXPECT_EQ(row_text(screen, 25, 28, 18), std::string(game::title));
    // Title and credit adjoin: 18 characters from column 28 end at 45, and 31 from column 46 end
    // at 76. A change of either length moves the ranges in the loop below.
    EXPECT_EQ(game::credit_line.size(), 31u);
    EXPECT_EQ(row_text(screen, 25, 46, 31), std::string(game::credit_line));
    for (int col = 1; col <= 80; ++col) {
        const bool written = col <= 9 || (col >= 15 && col <= 17) || (col >= 28 && col <= 76);
        const bool title_cell = col >= 28 && col <= 45;
        // Unwritten cells must be GREY too, so the title's 15 may not leak past column 45.
        EXPECT_EQ(screen.cell(25, col).attribute, title_cell ? 15 : 7) << col;
        if (!written) {
            EXPECT_EQ(screen.cell(25, col).glyph, 32) << col;
        }
    }
    // The lives are written last, at columns 15 to 17, which leaves the cursor at 18.
    EXPECT_EQ(screen.cursor_row(), 25);
    EXPECT_EQ(screen.cursor_col(), 18);
}

TEST_F(Playfield, RedrawingClearsPlayAndGivesTheSamePlayfield) {
    game::draw_status(g);
    // Only the cells are kept, since the cursor is not part of what must match. `dots_left` stays
    // the same between the two drawings, so the count does too.
    const auto first = screen.snapshot().cells;
    put(19, 19, 1);
    put(2, 15, 32);
    screen.move_cursor(25, 1);
    screen.write_text("junk on the status row");
    game::draw_playfield(screen);
    game::draw_status(g);
    EXPECT_EQ(screen.snapshot().cells, first);
}

// Every operation's effect, in order: which cell it changed first and with which attribute.
TEST(PlayfieldOrder, DrawsTitleBordersRowsThenFlashingDots) {
    Screen screen;
    for (int row = 1; row <= 25; ++row) {  // so that the clear shows
        screen.move_cursor(row, 1);
        screen.write_text(std::string(79, 'x'));
    }
    std::vector<console::ScreenCell> before(80 * 25);
    std::vector<std::pair<int, int>> first_changes;
    std::vector<int> change_attributes;
    // Compares the screen with its state at the previous call and records the first changed cell
    // in reading order. Index 1947 gives row 1947 / 80 + 1 = 25 and column 1947 % 80 + 1 = 28, the
    // start of the title. An operation that changes no cell, such as a cursor move, adds no entry.
    auto take = [&] {
        const auto snap = screen.snapshot();
        for (int k = 0; k < 80 * 25; ++k) {
            if (!(snap.cells[k] == before[k])) {
                first_changes.push_back({k / 80 + 1, k % 80 + 1});
                change_attributes.push_back(snap.cells[k].attribute);
                break;
            }
        }
        // Runs even when nothing differed, so each entry covers only the changes since the last
        // call.
        before.assign(snap.cells.begin(), snap.cells.end());
    };
    {
        // The baseline is the screen full of x; without it the first call would report the filling
        // as a change.
        const auto snap = screen.snapshot();
        before.assign(snap.cells.begin(), snap.cells.end());
    }
    screen.set_check_point(take);
    game::draw_playfield(screen);
    screen.set_check_point(nullptr);
    // Picks up whatever changed after the last check point, which could otherwise go unrecorded.
    take();

    // In order: the clear, the title, the credit, the bottom border, the top border. The credit
    // shows first at column 47 because its leading blank at 46 changes nothing on a cleared row.
    std::vector<std::pair<int, int>> expected = {{1, 1}, {25, 28}, {25, 47}, {24, 1}, {1, 1}};
    for (int row = 2; row <= 23; ++row) expected.push_back({row, 1});
    // The change begins one column left of the dot, as that cell takes the flashing attribute too.
    for (const auto& d : game::flashing_dots) expected.push_back({d.row, d.col - 1});
    EXPECT_EQ(first_changes, expected);
    // The indexing below needs this to stop the test on a mismatch; the comparison above only
    // reports one.
    ASSERT_EQ(change_attributes.size(), expected.size());
    EXPECT_EQ(change_attributes[1], 15);  // the title
    EXPECT_EQ(change_attributes[2], 7);   // the credit (after its blank), GREY again
    // The last 10 of 5 + 22 + 10 = 37 entries are the flashing dots, indexes 27 to 36.
    for (std::size_t k = expected.size() - 10; k < expected.size(); ++k) {
        EXPECT_EQ(change_attributes[k], 138);
    }
}

}  // namespace
