// SPDX-License-Identifier: GPL-2.0-or-later
// What the display thread relies on: the generation moves on every change it shows (and only
// then), and a snapshot taken while the game writes is one consistent moment, never a torn frame.

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <thread>
#include <vector>

#include "console/screen.hpp"
#include "screen_fixture.hpp"
#include "tests/support/threads.hpp"

namespace console {
namespace {

using namespace screen_testing;

TEST(ScreenGeneration, MovesOnEveryChangeADisplayShowsAndOnNoOther) {
    Screen s;
    struct Step {
        const char* name;
        std::function<void()> change;
        bool seen;  // whether a display shows anything new
    };
    const std::vector<Step> steps = {
        {"write_text", [&] { s.write_text("abc"); }, true},
        {"write_int", [&] { s.write_int(-12); }, true},
        {"write_formatted", [&] { s.write_formatted("&", "d"); }, true},
        {"next_zone over blanks", [&] { s.next_zone(); }, false},
        {"next_zone breaking",
         [&] {
             s.move_cursor(3, 60);
             s.next_zone();
         },
         false},
        {"new_line", [&] { s.new_line(); }, false},
        {"write_line", [&] { s.write_line("e"); }, true},
        {"the same text again",
         [&] {
             s.move_cursor(1, 1);
             s.write_text("abc");
         },
         false},
        {"move_cursor, hidden", [&] { s.move_cursor(20, 20); }, false},
        {"show_cursor", [&] { s.show_cursor(true); }, true},
        {"move_cursor, shown", [&] { s.move_cursor(21, 20); }, true},
        {"a blank over a blank, the cursor shown", [&] { s.write_text(" "); }, true},
        {"hide_cursor", [&] { s.show_cursor(false); }, true},
        {"scroll",
         [&] {
             s.move_cursor(25, 1);
             s.new_line();
         },
         true},
        {"clear_screen", [&] { s.clear_screen(); }, true},
    };
    for (const Step& step : steps) {
        const ScreenSnapshot before = s.snapshot();
        step.change();
        const ScreenSnapshot after = s.snapshot();
        if (step.seen) {
            EXPECT_GT(after.generation, before.generation) << step.name;
        } else {
            EXPECT_EQ(after.generation, before.generation) << step.name;
        }
        EXPECT_EQ(s.generation(), after.generation) << step.name;
    }
}

TEST(ScreenSnapshot, CopiesCellsCursorAndCursorVisibility) {
    Screen s;
    mark_rows(s);
    s.move_cursor(17, 42);
    s.show_cursor(true);
    const ScreenSnapshot snap = s.snapshot();
    EXPECT_EQ(snap.cursor_row, 17);
    EXPECT_EQ(snap.cursor_col, 42);
    EXPECT_TRUE(snap.cursor_visible);
    for (int r = 1; r <= Screen::rows; ++r)
        for (int c = 1; c <= Screen::cols; ++c) ASSERT_EQ(snap.at(r, c), s.cell(r, c));
    // A snapshot is a copy: later writes do not reach it.
    s.write_text("!");
    EXPECT_EQ(snap.at(17, 42).glyph, row_mark(17));
    EXPECT_EQ(s.cell(17, 42).glyph, '!');
}

// The game thread rewrites rows 1..23 whole, one glyph at a time, in single writes; the display
// thread takes snapshots meanwhile. Every snapshot must show one glyph over all of rows 1..23
// (no torn frame), a cursor that belongs to it, and two snapshots with the same generation must
// be the same frame.
TEST(ScreenSnapshot, NoTornFramesWhileAnotherThreadWrites) {
    SKIP_WITHOUT_THREADS();
    Screen s;
    constexpr int frames = 3000;
    std::atomic<bool> done{false};

    std::thread writer([&] {
        for (int i = 0; i < frames; ++i) {
            s.move_cursor(1, 1);
            s.set_colour(i % 2 ? FLASH_GREEN : GREY, BLACK);
            s.write_formatted("&", glyphs(static_cast<std::uint8_t>('A' + i % 26), 23 * 80));
            if (i % 7 == 0) s.show_cursor(i % 2 == 0);
        }
        done.store(true);
    });

    int torn = 0;
    int taken = 0;
    std::uint64_t last_generation = 0;
    ScreenSnapshot last;
    while (!done.load() || taken == 0) {
        const ScreenSnapshot snap = s.snapshot();
        ++taken;
        const ScreenCell first = snap.at(1, 1);
        bool uniform = true;
        for (int r = 1; r <= 23 && uniform; ++r)
            for (int c = 1; c <= Screen::cols && uniform; ++c) uniform = snap.at(r, c) == first;
        if (!uniform) ++torn;
        // The cursor stands at (1, 1) before a frame is written and at (24, 1) after it.
        const bool cursor_ok =
            (snap.cursor_row == 1 || snap.cursor_row == 24) && snap.cursor_col == 1;
        EXPECT_TRUE(cursor_ok) << snap.cursor_row << "," << snap.cursor_col;
        EXPECT_GE(snap.generation, last_generation);
        if (snap.generation == last_generation && taken > 1) {
            EXPECT_EQ(snap.cells, last.cells);
            EXPECT_EQ(snap.cursor_visible, last.cursor_visible);
            // A hidden cursor may move without a new generation: nothing a display shows changed.
            if (snap.cursor_visible && last.cursor_visible) {
                EXPECT_EQ(snap.cursor_row, last.cursor_row);
            }
        }
        last_generation = snap.generation;
        last = snap;
    }
    writer.join();
    EXPECT_EQ(torn, 0) << "of " << taken << " snapshots";

    const ScreenSnapshot end = s.snapshot();
    EXPECT_EQ(end.at(23, 80).glyph, 'A' + (frames - 1) % 26);
    EXPECT_EQ(end.at(1, 1).attribute, 138);
}

}  // namespace
}  // namespace console
