// SPDX-License-Identifier: GPL-2.0-or-later
#include "console/terminal/frame.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace console::terminal {
namespace {

// Checks how FrameBuilder turns successive Screen snapshots into the changes a terminal must be
// sent. Each build takes a snapshot, the blink phase (true while blinking cells are visible) and
// the terminal's rows and columns, and compares the result with what the build before it left. The
// tests therefore build once for a baseline, alter the snapshot and build again, and a call left
// out or moved changes what the next one returns. A terminal smaller than 25 rows by 80 columns
// gets a text notice in place of cells.
ScreenSnapshot blank_snapshot() {
    ScreenSnapshot s;
    s.cells.fill(ScreenCell{32, 7});
    return s;
}

// Rows and columns count from 1, while the cells lie row after row in one array from 0: with 80
// columns, (10, 23) is index 9 x 80 + 22 = 742. Nothing checks the range, so callers must stay on
// the Screen.
void put(ScreenSnapshot& s, int row, int col, std::uint8_t glyph, std::uint8_t attribute = 7) {
    s.cells[(row - 1) * ScreenSnapshot::cols + (col - 1)] = ScreenCell{glyph, attribute};
}

constexpr int all_cells = ScreenSnapshot::rows * ScreenSnapshot::cols;

TEST(FrameBuilder, FirstFrameIsWholeThenOnlyChangedCells) {
    FrameBuilder b;
    ScreenSnapshot s = blank_snapshot();
    Frame first = b.build(s, true, 25, 80);
    EXPECT_TRUE(first.clear);
    EXPECT_FALSE(first.notice);
    EXPECT_EQ(first.changes.size(), static_cast<std::size_t>(all_cells));

    EXPECT_TRUE(b.build(s, true, 25, 80).empty()) << "nothing changed, nothing to send";

    // A typical move: the player leaves (10, 21) for (10, 23), a chaser steps.
    put(s, 10, 23, 1);
    put(s, 5, 41, 3);
    put(s, 5, 43, 249);
    Frame f = b.build(s, true, 25, 80);
    EXPECT_FALSE(f.clear);
    // ASSERT rather than EXPECT, since the lines below index into the changes.
    ASSERT_EQ(f.changes.size(), 3u);
    // Changes come in row order, then by column, not in the order of the writes: (10, 23) was put
    // first and comes last.
    EXPECT_EQ(f.changes[0], (CellChange{5, 41, {U'\u2665', 7, 0}}));
    EXPECT_EQ(f.changes[1], (CellChange{5, 43, {U'\u2219', 7, 0}}));
    EXPECT_EQ(f.changes[2], (CellChange{10, 23, {U'\u263A', 7, 0}}));

    // Rewriting a cell with what it already shows sends nothing.
    put(s, 10, 23, 1);
    EXPECT_TRUE(b.build(s, true, 25, 80).empty());
}

// Each row: a cell as the last frame left it, what the Screen holds there next and the blink
// phase of each frame, and what the next frame must send for it (nothing, when it looks alike).
TEST(FrameBuilder, ACellIsSentWheneverHowItLooksChanged) {
    struct Case {
        const char* what;
        ScreenCell before;
        bool blink_before;
        ScreenCell after;
        bool blink_after;
        bool sent;
        // Not looked at when sent is false.
        ShownCell shown;
    };
    // Attribute 138 is 0x8A: the blink bit, background 0 and foreground 10. In the hidden phase
    // such a cell looks like a blank in colour 10 whatever its glyph, so changing 249 to 4 there
    // sends nothing, while dropping the blink bit makes the dot appear and must be sent.
    const Case cases[] = {
        {"only the colour changes", {249, 7}, true, {249, 14}, true, true, {U'\u2219', 14, 0}},
        {"only the background changes", {'A', 7}, true, {'A', 0x17}, true, true, {U'A', 7, 1}},
        {"starts blinking in the hidden phase",
         {249, 10},
         false,
         {249, 138},
         false,
         true,
         {U' ', 10, 0}},
        {"stops blinking in the hidden phase",
         {249, 138},
         false,
         {249, 10},
         false,
         true,
         {U'\u2219', 10, 0}},
        {"blinking, the phase turns", {4, 138}, true, {4, 138}, false, true, {U' ', 10, 0}},
        {"not blinking, the phase turns", {4, 10}, true, {4, 10}, false, false, {}},
        {"hidden, another picture hidden", {249, 138}, false, {4, 138}, false, false, {}},
        {"as it was", {249, 10}, false, {249, 10}, false, false, {}},
    };
    for (const Case& c : cases) {
        // A fresh builder for each case, so that no remembered picture carries over; its first
        // build sends everything and sets the baseline.
        FrameBuilder b;
        ScreenSnapshot s = blank_snapshot();
        put(s, 12, 40, c.before.glyph, c.before.attribute);
        b.build(s, c.blink_before, 25, 80);
        put(s, 12, 40, c.after.glyph, c.after.attribute);
        const Frame f = b.build(s, c.blink_after, 25, 80);
        if (!c.sent) {
            EXPECT_TRUE(f.changes.empty()) << c.what;
            continue;
        }
        ASSERT_EQ(f.changes.size(), 1u) << c.what;
        EXPECT_EQ(f.changes[0], (CellChange{12, 40, c.shown})) << c.what;
    }
}

// The low four bits are the foreground, the next three the background and the top bit the blink:
// 0x4E gives 14 on 4, and 0xFF gives 15 on 7, not on 15, because the top bit is no part of the
// background.
TEST(FrameBuilder, ColoursFromTheAttribute) {
    EXPECT_EQ(shown_cell({249, 138}, true), (ShownCell{U'\u2219', 10, 0}));
    EXPECT_EQ(shown_cell({'A', 15}, true), (ShownCell{U'A', 15, 0}));
    EXPECT_EQ(shown_cell({'A', 0x4E}, true), (ShownCell{U'A', 14, 4}));
    EXPECT_EQ(shown_cell({'A', 0xFF}, true), (ShownCell{U'A', 15, 7}));
}

TEST(FrameBuilder, BlinkHidesOnlyBlinkingCellsAllInPhase) {
    FrameBuilder b;
    ScreenSnapshot s = blank_snapshot();
    put(s, 3, 5, 249, 138);    // flashing dot
    put(s, 7, 9, 4, 138);      // flashing chaser
    put(s, 3, 7, 249, 7);      // ordinary dot
    put(s, 25, 1, 'D', 0x8F);  // blinking on the status row too
    b.build(s, true, 25, 80);

    Frame hidden = b.build(s, false, 25, 80);
    ASSERT_EQ(hidden.changes.size(), 3u);
    for (const CellChange& c : hidden.changes) {
        EXPECT_EQ(c.cell.picture, U' ') << c.row << "," << c.col;
        EXPECT_TRUE((c.row == 3 && c.col == 5) || (c.row == 7 && c.col == 9) ||
                    (c.row == 25 && c.col == 1));
    }
    // The first change is (3, 5), the lowest row, whose attribute 138 gives foreground 10.
    EXPECT_EQ(hidden.changes[0].cell.fg, 10) << "hidden cell keeps its colours";

    Frame shown = b.build(s, true, 25, 80);
    ASSERT_EQ(shown.changes.size(), 3u);
    EXPECT_EQ(shown.changes[0].cell.picture, U'\u2219');
    EXPECT_EQ(shown.changes[1].cell.picture, U'\u2666');
    EXPECT_EQ(shown.changes[2].cell.picture, U'D');
}

TEST(FrameBuilder, SmallTerminalShowsNoticeThenWholeRedraw) {
    FrameBuilder b;
    ScreenSnapshot s = blank_snapshot();
    b.build(s, true, 25, 80);

    struct Size {
        int rows, cols;
    };
    // One row too few, one column too few, then both.
    for (Size small : {Size{24, 80}, Size{25, 79}, Size{10, 40}}) {
        Frame notice = b.build(s, true, small.rows, small.cols);
        EXPECT_TRUE(notice.notice);
        EXPECT_TRUE(notice.clear);
        EXPECT_TRUE(notice.changes.empty());
        EXPECT_FALSE(notice.cursor_visible);

        // The game runs on while the notice stands; it is not drawn again for every change.
        put(s, 2, 2, 'x');
        EXPECT_TRUE(b.build(s, true, small.rows, small.cols).empty());

        // More room than needed counts as large enough. The whole redraw has to come from the
        // current snapshot, so it includes the x written while the notice stood.
        Frame back = b.build(s, true, 30, 100);
        EXPECT_FALSE(back.notice);
        EXPECT_TRUE(back.clear);
        EXPECT_EQ(back.changes.size(), static_cast<std::size_t>(all_cells));
        auto x = std::find_if(back.changes.begin(), back.changes.end(),
                              [](const CellChange& c) { return c.row == 2 && c.col == 2; });
        ASSERT_NE(x, back.changes.end());
        EXPECT_EQ(x->cell.picture, U'x');
        // Blanks the cell and builds once more, so the next size starts from a normal picture
        // without the x.
        put(s, 2, 2, ' ');
        b.build(s, true, 25, 80);
    }
}

TEST(FrameBuilder, InvalidateRedrawsWhole) {
    FrameBuilder b;
    ScreenSnapshot s = blank_snapshot();
    b.build(s, true, 25, 80);
    // The snapshot stays the same, so without this call the next build would be empty.
    b.invalidate();
    Frame f = b.build(s, true, 25, 80);
    EXPECT_TRUE(f.clear);
    EXPECT_EQ(f.changes.size(), static_cast<std::size_t>(all_cells));
}

TEST(FrameBuilder, CursorShownOnlyWhenAskedAndSentWhenItMoves) {
    FrameBuilder b;
    ScreenSnapshot s = blank_snapshot();
    b.build(s, true, 25, 80);

    s.cursor_visible = true;
    s.cursor_row = 1;
    s.cursor_col = 21;
    Frame shown = b.build(s, true, 25, 80);
    // A frame with no cell changes still isn't empty when the cursor has to be shown.
    EXPECT_FALSE(shown.empty());
    EXPECT_TRUE(shown.changes.empty());
    EXPECT_TRUE(shown.cursor_visible);
    EXPECT_EQ(shown.cursor_row, 1);
    EXPECT_EQ(shown.cursor_col, 21);

    EXPECT_TRUE(b.build(s, true, 25, 80).empty());

    put(s, 1, 21, '5');
    s.cursor_col = 22;
    Frame typed = b.build(s, true, 25, 80);
    // The typed character and the cursor's step past it travel in one frame.
    EXPECT_EQ(typed.changes.size(), 1u);
    EXPECT_EQ(typed.cursor_col, 22);

    // A hidden cursor that moves needs nothing sent.
    s.cursor_visible = false;
    // Hiding the cursor is itself a change to send; its later move to row 9 is not.
    EXPECT_FALSE(b.build(s, true, 25, 80).empty());
    s.cursor_row = 9;
    EXPECT_TRUE(b.build(s, true, 25, 80).empty());
}

// The notice names both sizes and what to do, within the terminal's width and its rows.
TEST(TooSmallNotice, NamesBothSizesWithinWhatTheTerminalShows) {
    struct Case {
        int rows, cols;
        std::vector<std::string> lines;
    };
    // Cases give rows first, but the notice names columns first. Lines break at spaces: in 40
    // columns the first line takes 39 characters, and adding "one" would make 43. A word wider
    // than the terminal is cut, as DOTVORE is to DOTVO in 5 columns, and lines beyond the last row
    // are dropped.
    const std::vector<Case> cases = {
        {24, 80, {"DOTVORE needs an 80 x 25 terminal; this one is 80 x 24. Enlarge it to go on."}},
        {25, 79, {"DOTVORE needs an 80 x 25 terminal; this one is 79 x 25. Enlarge it to go on."}},
        {20,
         200,
         {"DOTVORE needs an 80 x 25 terminal; this one is 200 x 20. Enlarge it to go on."}},
        {10,
         40,
         {"DOTVORE needs an 80 x 25 terminal; this", "one is 40 x 10. Enlarge it to go on."}},
        {3, 12, {"DOTVORE", "needs an 80", "x 25"}},
        {2, 5, {"DOTVO", "needs"}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(too_small_notice(c.rows, c.cols), c.lines) << c.rows << " x " << c.cols;
    }
    for (int rows = 1; rows <= 30; ++rows) {
        for (int cols = 1; cols <= 220; ++cols) {
            // Skips the sizes that fit the Screen, where no notice is due.
            if (rows >= 25 && cols >= 80) continue;
            const auto lines = too_small_notice(rows, cols);
            EXPECT_LE(lines.size(), static_cast<std::size_t>(rows)) << rows << " x " << cols;
            for (const std::string& line : lines) {
                EXPECT_LE(line.size(), static_cast<std::size_t>(std::min(cols, 80)))
                    << rows << " x " << cols << ": " << line;
            }
        }
    }
}

TEST(FrameBuilder, TheNoticeFollowsTheTerminalsSize) {
    FrameBuilder b;
    const ScreenSnapshot s = blank_snapshot();
    const Frame first = b.build(s, true, 24, 80);
    EXPECT_TRUE(first.clear) << "the very first frame already shows the notice";
    EXPECT_EQ(first.notice_lines, too_small_notice(24, 80));
    // Both sizes are too small, but the notice names the size and wraps to its width, so a new
    // size clears and sends it again.
    const Frame narrower = b.build(s, true, 24, 60);
    EXPECT_TRUE(narrower.clear);
    EXPECT_EQ(narrower.notice_lines, too_small_notice(24, 60));
    EXPECT_TRUE(b.build(s, true, 24, 60).empty());
}

}  // namespace
}  // namespace console::terminal
