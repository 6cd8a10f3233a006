// SPDX-License-Identifier: GPL-2.0-or-later
// The numeric line entry: prompt, echo, Backspace, the 255-character limit, re-asking after a
// failed conversion, the cursor shown only while waiting, and the break request.

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "console/console.hpp"
#include "console/program_end.hpp"
#include "tests/support/screen_text.hpp"
#include "tests/support/threads.hpp"

namespace console {
namespace {

using namespace std::chrono_literals;

// A row's glyphs as text, trailing blanks dropped.
std::string row_of(const Screen& screen, int r) {
    return testing_support::trimmed(testing_support::row_text(screen, r));
}

class LineEntry : public ::testing::Test {
  protected:
    LineEntry() {
        // An entry still waiting after an hour of virtual time means the test forgot a key.
        sim.timebase.add_listener([](Duration, Duration to) {
            if (to > Duration(1h)) throw std::runtime_error("line entry still waiting");
        });
    }

    Keyboard& kb() { return sim.console.keyboard; }
    Screen& screen() { return sim.console.screen; }

    std::string row(int r) const { return row_of(sim.console.screen, r); }

    // Types `keys` a key at a time (more than the type-ahead buffer holds) and runs the entry.
    std::int16_t enter(const std::string& keys) {
        sim.type_later(keys);
        return kb().input_integer();
    }

    SimConsole sim;
};

TEST_F(LineEntry, PromptsEchoesAndConverts) {
    screen().write_text("How fast (0-30000)");
    EXPECT_EQ(enter("  12 \r"), 12);
    EXPECT_EQ(row(1), "How fast (0-30000)?   12");
    EXPECT_EQ(screen().cursor_row(), 2);
    EXPECT_EQ(screen().cursor_col(), 1);
    EXPECT_EQ(enter("-2.5\r"), -3);
    EXPECT_EQ(row(2), "? -2.5");
    EXPECT_EQ(enter("\r"), 0);
    EXPECT_EQ(row(3), "?");
}

TEST_F(LineEntry, AsksAgainAfterAFailedConversion) {
    screen().write_text("How fast (0-30000)");
    EXPECT_EQ(enter("5,6\r32768\r1e5\r&H10\r"), 16);
    const char* expected[] = {
        "How fast (0-30000)? 5,6",
        "?Redo from start",
        "? 32768",
        "Overflow",
        "?Redo from start",
        "? 1e5",
        "Overflow",
        "?Redo from start",
        "? &H10",
        "",
    };
    for (int r = 1; r <= 10; ++r) EXPECT_EQ(row(r), expected[r - 1]) << "row " << r;
}

// The prompt, every echoed character and the blank that Backspace leaves are written in the
// colour in force, and the entry leaves that colour as it found it.
TEST_F(LineEntry, EchoesInTheCurrentColour) {
    struct Case {
        int fg, bg;
    };
    for (const Case c : {Case{14, 1}, Case{FLASH_GREEN, 0}, Case{0, 7}}) {
        SCOPED_TRACE(testing::Message() << c.fg << " on " << c.bg);
        SimConsole fresh;
        Screen& s = fresh.console.screen;
        s.set_colour(c.fg, c.bg);
        fresh.type_later("12\b3 4\b\r");
        EXPECT_EQ(fresh.console.keyboard.input_integer(), 13);
        const std::uint8_t attr = attribute_of(c.fg, c.bg);
        EXPECT_EQ(row_of(s, 1), "? 13");
        for (int col = 1; col <= 6; ++col) EXPECT_EQ(s.cell(1, col).attribute, attr) << col;
        EXPECT_EQ(s.cell(1, 7), (ScreenCell{32, 7})) << "never written";
        EXPECT_EQ(s.current_attribute(), attr);
    }
}

TEST_F(LineEntry, BackspaceDeletesLeftOfTheCursor) {
    // Backspace on an empty entry leaves the prompt alone.
    EXPECT_EQ(enter("\b\b12\b3\r"), 13);
    EXPECT_EQ(row(1), "? 13");
    EXPECT_EQ(enter("99\b\b\b7\r"), 7);
    EXPECT_EQ(row(2), "? 7");
}

TEST_F(LineEntry, BackspaceFindsCharactersOnTheRowAbove) {
    // "? " and 78 digits fill row 1; the 79th digit wraps onto row 2.
    EXPECT_EQ(enter(std::string(78, '0') + "7\b\b9\r"), 9);
    EXPECT_EQ(screen().cell(1, 80).glyph, '9');
    EXPECT_EQ(screen().cell(2, 1).glyph, ' ');
    EXPECT_EQ(screen().cursor_row(), 3);
}

TEST_F(LineEntry, BackspaceAfterTheEntryScrolledTheScreen) {
    screen().move_cursor(5, 1);
    screen().write_text("marker");
    screen().move_cursor(24, 1);
    // The 78th digit lands in column 80 of row 24 and scrolls rows 1 to 24 up by one.
    const std::int16_t v = enter(std::string(77, '0') + "1\b4\r");
    EXPECT_EQ(v, 4);
    // Two scrolls in all: the 78th digit and the line break after Enter; the blank that
    // Backspace wrote went to the cell the digit had moved to, and scrolled nothing.
    EXPECT_EQ(row(3), "marker");
    EXPECT_EQ(row(22), "? " + std::string(77, '0') + "4");
    EXPECT_EQ(row(23), "");
    EXPECT_EQ(screen().cursor_row(), 24);
}

TEST_F(LineEntry, EntryHoldsAtMost255Characters) {
    const std::string full = std::string(254, '0') + "7";
    EXPECT_EQ(enter(full + "8\r"), 7);      // the 256th character is refused
    EXPECT_EQ(enter(full + "89\b1\r"), 1);  // Backspace makes room again
    // The entry's 255th character stands at column 17 of its fourth row; the refused keys were
    // never echoed after it.
    const int last_row = screen().cursor_row() - 1;
    EXPECT_EQ(screen().cell(last_row, 17).glyph, '1');
    EXPECT_EQ(screen().cell(last_row, 18).glyph, ' ');
}

TEST_F(LineEntry, KeysTheEditorDoesNotTakeChangeNothing) {
    sim.press_later(Keystroke::key(key_code::left), 10ms);
    sim.press_later(Keystroke::key(key_code::f1), 20ms);
    sim.press_later(Keystroke::character(27), 30ms);  // Esc
    sim.press_later(Keystroke::character('4'), 40ms);
    sim.press_later(Keystroke::character(9), 50ms);  // Tab
    sim.press_later(Keystroke::character(127), 60ms);
    sim.press_later(Keystroke::character(key_code::enter), 70ms);
    EXPECT_EQ(kb().input_integer(), 4);
    EXPECT_EQ(row(1), "? 4");
}

TEST_F(LineEntry, CursorShownOnlyWhileWaiting) {
    std::vector<bool> seen;
    for (auto at : {5ms, 25ms, 45ms}) {
        sim.timebase.schedule(at, [&] { seen.push_back(screen().snapshot().cursor_visible); });
    }
    sim.type_later("12\r");  // keys at 20, 40 and 60 ms
    EXPECT_FALSE(screen().snapshot().cursor_visible);
    EXPECT_EQ(kb().input_integer(), 12);
    EXPECT_EQ(seen, (std::vector<bool>{true, true, true}));
    EXPECT_FALSE(screen().snapshot().cursor_visible);
}

TEST_F(LineEntry, ArrowEventsAreDeliveredWhileTheEntryWaits) {
    int ups = 0;
    kb().key_event_on(ArrowKey::up);
    kb().bind_key_event(ArrowKey::up, [&] { ++ups; });
    sim.press_later(Keystroke::key(key_code::up), 10ms);
    sim.press_later(Keystroke::character('3'), 30ms);
    sim.press_later(Keystroke::key(key_code::up), 50ms);
    sim.press_later(Keystroke::character(key_code::enter), 70ms);
    EXPECT_EQ(kb().input_integer(), 3);
    EXPECT_EQ(ups, 2);
}

TEST(LineEntryBreak, BreakEndsTheEntry) {
    struct Case {
        const char* name;
        std::function<void(SimConsole&)> arrange;
        const char* entry_row;
    };
    const Case cases[] = {
        {"Ctrl-C at the first character", [](SimConsole& s) { s.type_later("\x03"); }, "?"},
        {"Ctrl-C within the entry",
         [](SimConsole& s) {
             s.type_later(
                 "12\x03"
                 "3\r");
         },
         "? 12"},
        {"break request while waiting",
         [](SimConsole& s) {
             s.type_later("4");
             s.timebase.schedule(500ms, [&s] { s.console.keyboard.request_break(); });
         },
         "? 4"},
        {"break already pending", [](SimConsole& s) { s.console.keyboard.request_break(); }, "?"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SimConsole sim;
        c.arrange(sim);
        try {
            sim.console.keyboard.input_integer();
            ADD_FAILURE() << "entry returned";
        } catch (const ProgramEnd& e) {
            EXPECT_EQ(e.kind(), ProgramEnd::Kind::break_request);
            EXPECT_EQ(e.message(), "*Break*");
        }
        const Screen& screen = sim.console.screen;
        EXPECT_EQ(row_of(screen, 1), c.entry_row);
        EXPECT_EQ(row_of(screen, 2), "*Break*");
        EXPECT_EQ(row_of(screen, 3), "");
        EXPECT_EQ(screen.cursor_row(), 3);
        EXPECT_EQ(screen.cursor_col(), 1);
        EXPECT_FALSE(screen.snapshot().cursor_visible);
        // The entry took the request.
        EXPECT_FALSE(sim.console.keyboard.break_requested());
    }
}

// On the machine's clock the entry sleeps until a key comes, not in steps that wake it for
// nothing: every wait it makes has no deadline. The keys come from another thread, as the
// front ends' do, each once the entry sleeps.
TEST(LineEntryRealTime, SleepsUntilAKeyWithNoDeadline) {
    SKIP_WITHOUT_THREADS();
    class Recording final : public Timebase {
      public:
        Duration now() override { return real_.now(); }
        TimeOfDay time_of_day() override { return real_.time_of_day(); }
        void wait_until(Duration deadline) override {
            {
                std::lock_guard lock(mutex_);
                deadlines_.push_back(deadline);
            }
            waiting_.notify_all();
            real_.wait_until(deadline);
        }
        void wake() override { real_.wake(); }

        // Until the entry has made `n` waits (or, should it never, a while).
        void await_waits(std::size_t n) {
            std::unique_lock lock(mutex_);
            waiting_.wait_for(lock, std::chrono::seconds(30),
                              [&] { return deadlines_.size() >= n; });
        }
        std::vector<Duration> deadlines() {
            std::lock_guard lock(mutex_);
            return deadlines_;
        }

      private:
        RealTimebase real_;
        std::mutex mutex_;
        std::condition_variable waiting_;
        std::vector<Duration> deadlines_;
    };

    Recording timebase;
    Console console(timebase);
    const std::string keys = "42\r";
    std::thread player([&] {
        for (std::size_t i = 0; i < keys.size(); ++i) {
            timebase.await_waits(i + 1);
            console.keyboard.press(Keystroke::character(static_cast<std::uint8_t>(keys[i])));
        }
    });
    const std::int16_t value = console.keyboard.input_integer();
    player.join();
    EXPECT_EQ(value, 42);
    const std::vector<Duration> deadlines = timebase.deadlines();
    ASSERT_GE(deadlines.size(), keys.size());
    for (std::size_t i = 0; i < deadlines.size(); ++i) {
        EXPECT_EQ(deadlines[i], Duration::max()) << "wait " << i << " has a deadline";
    }
}

}  // namespace
}  // namespace console
