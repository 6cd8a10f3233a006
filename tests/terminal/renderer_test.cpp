// SPDX-License-Identifier: GPL-2.0-or-later
#include "console/terminal/renderer.hpp"

#include <gtest/gtest.h>
#include <ncursesw/curses.h>

#include <clocale>
#include <cstdio>
#include <string>

#include "console/terminal/cp437.hpp"

namespace console::terminal {
namespace {

// An 80 x 25 xterm that ncurses and the renderer write into a file, read back after each frame.
class FileTerminal : public ::testing::Test {
  protected:
    void SetUp() override {
        std::setlocale(LC_ALL, "C.UTF-8");
        out_ = std::tmpfile();
        in_ = std::fopen("/dev/null", "r");
        ASSERT_NE(out_, nullptr);
        scr_ = newterm("xterm-256color", out_, in_);
        ASSERT_NE(scr_, nullptr) << "no xterm-256color terminfo";
        set_term(scr_);
        resizeterm(ScreenSnapshot::rows, ScreenSnapshot::cols);
        renderer_.init_colours();
        renderer_.set_output(fileno(out_));
        snapshot_.cells.fill(ScreenCell{32, 7});
    }
    void TearDown() override {
        if (scr_ != nullptr) {
            endwin();
            delscreen(scr_);
        }
        if (in_ != nullptr) std::fclose(in_);
        if (out_ != nullptr) std::fclose(out_);
    }
    void put(int row, int col, std::uint8_t glyph, std::uint8_t attribute) {
        snapshot_.cells[(row - 1) * ScreenSnapshot::cols + (col - 1)] = {glyph, attribute};
    }
    // Builds and paints the next frame; returns the bytes it sent.
    std::string paint() {
        renderer_.paint(
            builder_.build(snapshot_, true, ScreenSnapshot::rows, ScreenSnapshot::cols));
        std::fflush(out_);
        const long end = std::ftell(out_);
        std::string bytes(static_cast<std::size_t>(end - sent_), '\0');
        std::fseek(out_, sent_, SEEK_SET);
        bytes.resize(std::fread(bytes.data(), 1, bytes.size(), out_));
        std::fseek(out_, end, SEEK_SET);
        sent_ = end;
        return bytes;
    }
    // The picture ncurses' window holds at a cell.
    static char32_t held(int row, int col) {
        cchar_t cc;
        wchar_t text[CCHARW_MAX + 1] = {};
        attr_t attrs = 0;
        short pair = 0;
        mvin_wch(row - 1, col - 1, &cc);
        getcchar(&cc, text, &attrs, &pair, nullptr);
        return static_cast<char32_t>(text[0]);
    }

    std::FILE* out_ = nullptr;
    std::FILE* in_ = nullptr;
    SCREEN* scr_ = nullptr;
    long sent_ = 0;
    CursesRenderer renderer_;
    FrameBuilder builder_;
    ScreenSnapshot snapshot_;
};

// A frame of play is sent by the renderer itself; ncurses' window takes each cell before ncurses
// draws again, and the next frame ncurses sends (here: the cursor shown) draws the whole picture
// again, so that what ncurses sends next is based on what the terminal really shows.
TEST_F(FileTerminal, FramesOfPlayAreSentDirectlyAndNcursesKeepsThePicture) {
    const std::string clear_screen = tigetstr("clear");
    const std::string first = paint();
    EXPECT_NE(first.find(clear_screen), std::string::npos) << "the first frame clears";

    put(10, 23, 1, 14);   // the face, yellow
    put(5, 41, 3, 12);    // a chaser, bright red
    put(5, 43, 249, 10);  // a dot, bright green
    const std::string play = paint();
    for (const char32_t picture : {U'\u263A', U'\u2665', U'\u2219'}) {
        EXPECT_NE(play.find(utf8(picture)), std::string::npos) << static_cast<int>(picture);
    }
    EXPECT_EQ(play.find(clear_screen), std::string::npos);
    EXPECT_LT(play.size(), 200u) << "only the changed cells";

    // The bottom-right cell is left to ncurses (a terminal may scroll when it is written).
    put(25, 80, 'X', 7);
    const std::string corner = paint();
    EXPECT_NE(corner.find('X'), std::string::npos);
    EXPECT_NE(corner.find(clear_screen), std::string::npos)
        << "ncurses sends the whole picture after frames sent without it";
    for (const char32_t picture : {U'\u263A', U'\u2665', U'\u2219'}) {
        EXPECT_NE(corner.find(utf8(picture)), std::string::npos)
            << "the cells sent directly are in it: " << static_cast<int>(picture);
    }
    EXPECT_EQ(held(10, 23), U'\u263A');
    EXPECT_EQ(held(5, 41), U'\u2665');
    EXPECT_EQ(held(5, 43), U'\u2219');

    put(10, 23, 32, 7);
    put(10, 25, 1, 14);
    const std::string moved = paint();
    EXPECT_EQ(moved.find(clear_screen), std::string::npos);
    EXPECT_NE(moved.find(utf8(U'\u263A')), std::string::npos);

    snapshot_.cursor_visible = true;
    snapshot_.cursor_row = 12;
    snapshot_.cursor_col = 30;
    const std::string with_cursor = paint();
    EXPECT_NE(with_cursor.find(clear_screen), std::string::npos);
    for (const char32_t picture : {U'\u263A', U'\u2665', U'\u2219'}) {
        EXPECT_NE(with_cursor.find(utf8(picture)), std::string::npos)
            << "the whole picture again: " << static_cast<int>(picture);
    }
    EXPECT_EQ(held(10, 23), U' ');
    EXPECT_EQ(held(10, 25), U'\u263A');
}

// The picture as the terminal is left (settle, before endwin) holds what was sent directly last.
TEST_F(FileTerminal, TheTerminalIsLeftWithTheCellsSentDirectly) {
    paint();
    put(10, 23, 1, 14);
    put(5, 41, 3, 12);
    EXPECT_EQ(paint().find(tigetstr("clear")), std::string::npos) << "sent directly";
    renderer_.settle();
    // Nothing changed since: this paints nothing and returns what settle sent.
    const std::string left = paint();
    for (const char32_t picture : {U'\u263A', U'\u2665'}) {
        EXPECT_NE(left.find(utf8(picture)), std::string::npos) << static_cast<int>(picture);
    }
}

}  // namespace
}  // namespace console::terminal
