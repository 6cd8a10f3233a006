// SPDX-License-Identifier: GPL-2.0-or-later
// Random Screen operations, each checked against a small model of the write rules: the cursor
// stays on the screen, row 25 never scrolls, no operation touches a cell it should not, an
// out-of-range argument ends with "Illegal function call" and changes nothing, and the generation
// moves whenever what the display shows has changed.

#include "console/screen.hpp"

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "console/program_end.hpp"

namespace {

using console::ScreenCell;
using console::ScreenSnapshot;

// op is the zero-based index of the operation in the input, and the abort is what makes the fuzzer
// keep that input.
[[noreturn]] void fail(const char* what, int op) {
    std::fprintf(stderr, "screen fuzz: %s (operation %d)\n", what, op);
    std::abort();
}

// The rules of character write, line break and the line-fit rule, written out directly.
struct Model {
    std::array<ScreenCell, 25 * 80> cells{};
    // These must equal the state of a fresh Screen, since the checks after the first operation
    // already compare cursor, attribute and cells.
    int row = 1, col = 1;
    std::uint8_t attr = 7;

    // Coordinates count from 1, so (2, 1) is index 80. Nothing is range-checked here.
    ScreenCell& at(int r, int c) { return cells[(r - 1) * 80 + (c - 1)]; }

    // Row 25 takes the same path as row 24: rows 1 to 24 scroll, row 25 stays, and the cursor ends
    // on row 24.
    void line_break() {
        col = 1;
        if (row <= 23) {
            ++row;
            return;
        }
        // Going from the top down reads each row before it is overwritten.
        for (int r = 1; r <= 23; ++r)
            for (int c = 1; c <= 80; ++c) at(r, c) = at(r + 1, c);
        // The new row takes the current attribute, not that of the row that moved up.
        for (int c = 1; c <= 80; ++c) at(24, c) = ScreenCell{32, attr};
        row = 24;
    }
    void put(std::uint8_t g) {
        at(row, col) = ScreenCell{g, attr};
        // The wrap happens at once, so col never rests at 81, and a character written at (24, 80)
        // scrolls immediately.
        if (++col == 81) line_break();
    }
    void text(const std::string& t) {
        // At column 71 ten characters still fit (81 - 71) and eleven break first. From column 1 a
        // text of any length starts in place and wraps in put(). The cast keeps the comparison
        // signed.
        if (static_cast<long>(t.size()) > 81 - col && col != 1) line_break();
        for (char ch : t) put(static_cast<std::uint8_t>(ch));
    }
};

class Input {
  public:
    Input(const std::uint8_t* data, std::size_t size) : p_(data), end_(data + size) {}
    bool empty() const { return p_ == end_; }
    // Past the end this gives 0, so an operation cut short by the end of the input still gets all
    // its arguments.
    std::uint8_t byte() { return p_ == end_ ? 0 : *p_++; }
    // Mostly in range, sometimes just outside it, rarely anywhere.
    int coordinate(int hi) {
        const std::uint8_t b = byte();
        // With hi = 25, byte 30 gives 6, byte 241 gives 0 and byte 240 gives 26. From 252 up, the
        // next byte is taken as signed thousands, from -128000 to 127000.
        if (b < 240) return 1 + b % hi;
        if (b < 252) return b % 2 ? 0 : hi + 1;
        return static_cast<int>(static_cast<std::int8_t>(byte())) * 1000;
    }
    std::string text() {
        std::size_t n = byte();
        // 200 gives an empty text, 255 one of 440 characters, which is five and a half rows.
        if (n >= 200) n = (n - 200) * 8;  // now and then a text several rows long
        std::string t;
        for (std::size_t i = 0; i < n && !empty(); ++i) t += static_cast<char>(byte());
        return t;
    }

  private:
    const std::uint8_t* p_;
    const std::uint8_t* end_;
};

// Leaves out the generation, but compares the cursor's place even while it is hidden.
bool same(const ScreenSnapshot& a, const ScreenSnapshot& b) {
    return a.cells == b.cells && a.cursor_row == b.cursor_row && a.cursor_col == b.cursor_col &&
           a.cursor_visible == b.cursor_visible;
}

// What a display shows: a hidden cursor's place is not part of it, so it may move without a new
// generation.
bool shows_same(const ScreenSnapshot& a, const ScreenSnapshot& b) {
    return a.cells == b.cells && a.cursor_visible == b.cursor_visible &&
           (!a.cursor_visible || (a.cursor_row == b.cursor_row && a.cursor_col == b.cursor_col));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Input in(data, size);
    console::Screen screen;
    Model model;
    bool visible = false;
    int check_points = 0;
    screen.set_check_point([&] { ++check_points; });

    // Each operation takes at least its kind byte, so the loop ends even without the cap.
    for (int op = 0; !in.empty() && op < 1000; ++op) {
        const ScreenSnapshot before = screen.snapshot();
        const int check_points_before = check_points;
        bool illegal = false;
        bool reads_back = false;
        const std::uint8_t kind = in.byte() % 12;
        try {
            switch (kind) {
                case 0:
                    screen.clear_screen();
                    model.cells.fill(ScreenCell{32, model.attr});
                    model.row = model.col = 1;
                    break;
                case 1: {
                    const int r = in.coordinate(25), c = in.coordinate(80);
                    // Set before the call, because an illegal call leaves by the exception. The
                    // model is updated only after the call, so it then stays as it was.
                    illegal = r < 1 || r > 25 || c < 1 || c > 80;
                    screen.move_cursor(r, c);
                    model.row = r;
                    model.col = c;
                    break;
                }
                case 2: {
                    const int fg = in.coordinate(32) - 1, bg = in.coordinate(16) - 1;
                    illegal = fg < 0 || fg > 31 || bg < 0 || bg > 15;
                    screen.set_colour(fg, bg);
                    model.attr = console::attribute_of(fg, bg);
                    break;
                }
                case 3: {
                    const std::string t = in.text();
                    screen.write_text(t);
                    model.text(t);
                    break;
                }
                case 4: {
                    const auto v = static_cast<std::int16_t>(in.byte() << 8 | in.byte());
                    screen.write_int(v);
                    // Widened before negating, so -32768 becomes 32768 without overflow.
                    const int a = v < 0 ? -static_cast<int>(v) : v;
                    model.text((v < 0 ? "-" : " ") + std::to_string(a) + " ");
                    break;
                }
                case 5: {
                    const std::string t = in.text();
                    screen.write_formatted("&", t);
                    // Goes straight to put(): formatted text skips the line-fit rule and wraps in
                    // mid-word.
                    for (char ch : t) model.put(static_cast<std::uint8_t>(ch));
                    break;
                }
                case 6: {
                    screen.next_zone();
                    // k is the distance to the next 14-column zone, which must fit whole. From
                    // column 56, k is 1 and one space leads to 57. From column 57, 56 + 14 + 14
                    // exceeds 80, so the line breaks instead.
                    const int p = model.col - 1, k = 14 - p % 14;
                    if (p + k + 14 > 80) {
                        model.line_break();
                    } else {
                        for (int i = 0; i < k; ++i) model.put(32);
                    }
                    break;
                }
                case 7:
                    screen.new_line();
                    model.line_break();
                    break;
                case 8: {
                    const std::string t = in.text();
                    screen.write_line(t);
                    model.text(t);
                    // A text that ends in column 80 has already wrapped, so this second break
                    // leaves an empty row: 80 characters from (5, 1) end on row 7.
                    model.line_break();
                    break;
                }
                case 9:
                case 10: {
                    const int r = in.coordinate(25), c = in.coordinate(80);
                    illegal = r < 1 || r > 25 || c < 1 || c > 80;
                    reads_back = true;
                    const int got =
                        kind == 9 ? screen.read_glyph(r, c) : screen.read_attribute(r, c);
                    const ScreenCell& want = model.at(r, c);
                    if (got != (kind == 9 ? want.glyph : want.attribute)) fail("read-back", op);
                    break;
                }
                case 11:
                    visible = in.byte() % 2;
                    screen.show_cursor(visible);
                    break;
            }
            // Reached only when the call returned without throwing.
            if (illegal) fail("out-of-range argument accepted", op);
        } catch (const console::ProgramEnd& e) {
            if (!illegal) fail("program end on a legal argument", op);
            if (e.kind() != console::ProgramEnd::Kind::error ||
                std::strcmp(e.what(), console::illegal_function_call_message) != 0)
                fail("wrong program end", op);
            if (!same(before, screen.snapshot())) fail("illegal call changed the screen", op);
            // The checks below are skipped, as neither side moved.
            continue;
        }

        const ScreenSnapshot after = screen.snapshot();
        if (after.cursor_row < 1 || after.cursor_row > 25 || after.cursor_col < 1 ||
            after.cursor_col > 80)
            fail("cursor off the screen", op);
        if (after.cursor_row != model.row || after.cursor_col != model.col) fail("cursor", op);
        if (screen.current_attribute() != model.attr) fail("current attribute", op);
        if (after.cursor_visible != visible) fail("cursor visibility", op);
        // Writing on row 25 is legal, so a changed cell fails only if it also differs from the
        // model. This comes before the full comparison to give a scrolled row 25 its own message.
        for (int c = 1; c <= 80; ++c)
            if (kind != 0 && after.at(25, c) != before.at(25, c) &&
                after.at(25, c) != model.at(25, c))
                fail("row 25 moved", op);
        if (after.cells != model.cells) fail("cells differ from the rules", op);
        // One-way: a new generation without a visible change is accepted.
        if (!shows_same(before, after) && after.generation == before.generation)
            fail("change without a new generation", op);
        if (reads_back && !same(before, after)) fail("read-back changed the screen", op);
        // Setting the colour (2) and showing the cursor (11) need not reach a check point. The
        // others must, even when writing an empty text.
        if (kind != 2 && kind != 11 && check_points == check_points_before)
            fail("no check point", op);
    }
    return 0;
}
