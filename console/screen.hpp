// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The 80 x 25 colour text Screen: the game's display and its whole world. Cells hold a code page
// 437 glyph code and a colour attribute; texts are written at a cursor with exact wrap, scroll
// and line-fit rules, and any cell can be read back.

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>

namespace console {

// Colour numbers of the game: foreground 16..31 are 0..15 blinking.
inline constexpr int GREY = 7;
inline constexpr int BRIGHT_WHITE = 15;
inline constexpr int FLASH_GREEN = 26;
inline constexpr int BLACK = 0;

// Glyph codes the game writes and tests.
namespace glyph {
inline constexpr std::uint8_t player = 1;
inline constexpr std::uint8_t filled_face = 2;
inline constexpr std::uint8_t heart = 3;
inline constexpr std::uint8_t diamond = 4;
inline constexpr std::uint8_t club = 5;
inline constexpr std::uint8_t spade = 6;
inline constexpr std::uint8_t blank = 32;
inline constexpr std::uint8_t lost_life = 168;
inline constexpr std::uint8_t tunnel = 196;
inline constexpr std::uint8_t dot = 249;
}  // namespace glyph

struct ScreenCell {
    std::uint8_t glyph = 32;
    std::uint8_t attribute = 7;
    bool operator==(const ScreenCell&) const = default;
};

// A consistent copy of everything the display needs.
struct ScreenSnapshot {
    static constexpr int rows = 25;
    static constexpr int cols = 80;
    std::array<ScreenCell, rows * cols> cells{};
    int cursor_row = 1;
    int cursor_col = 1;
    bool cursor_visible = false;
    std::uint64_t generation = 0;

    const ScreenCell& at(int row, int col) const { return cells[(row - 1) * cols + (col - 1)]; }
};

// attribute = 128 * (fg >= 16) + 16 * (bg mod 8) + (fg mod 16)
constexpr std::uint8_t attribute_of(int fg, int bg) {
    return static_cast<std::uint8_t>((fg >= 16 ? 128 : 0) + 16 * (bg % 8) + (fg % 16));
}

class Screen {
  public:
    static constexpr int rows = 25;
    static constexpr int cols = 80;

    // Runs at the start of every write and read-back (the keyboard delivers key events there).
    void set_check_point(std::function<void()> check_point) {
        check_point_ = std::move(check_point);
    }

    void clear_screen();
    void move_cursor(int row, int col);
    void set_colour(int fg, int bg);
    void write_text(std::string_view text);
    void write_int(std::int16_t value);
    void write_formatted(std::string_view format, std::string_view text);
    void next_zone();
    void new_line();
    void write_line(std::string_view text);
    std::uint8_t read_glyph(int row, int col);
    std::uint8_t read_attribute(int row, int col);

    int cursor_row() const { return cursor_row_; }
    int cursor_col() const { return cursor_col_; }
    std::uint8_t current_attribute() const { return attribute_; }

    // Shown only while the line entry waits for a key.
    void show_cursor(bool visible);

    // For the display thread: a copy taken under the lock, and a counter that moves on every
    // change so a frame is only built when something changed.
    ScreenSnapshot snapshot() const;
    std::uint64_t generation() const { return generation_.load(std::memory_order_seq_cst); }
    // For a display that sleeps until something changes: once armed, the hook runs (on the
    // writer's thread, under the Screen's lock) after the next change, and is disarmed. Arm,
    // then compare generation() with what was drawn: a change is either seen or reported.
    // Set the hook while no one writes; it must not touch the Screen.
    void set_change_hook(std::function<void()> hook) { change_hook_ = std::move(hook); }
    void arm_change_hook() { hook_armed_.store(true, std::memory_order_seq_cst); }

    // One cell, glyph and attribute, for tests: unlike read_glyph and read_attribute it is no
    // check point; it takes the lock, moves no cursor, and a cell off the Screen ends the program
    // with "Illegal function call" as a read-back does.
    ScreenCell cell(int row, int col) const;

  private:
    void check_point() {
        if (check_point_) check_point_();
    }
    void put_char(std::uint8_t code);  // caller holds mutex_
    void line_break();                 // caller holds mutex_
    void changed() {
        generation_.fetch_add(1, std::memory_order_seq_cst);
        if (hook_armed_.load(std::memory_order_seq_cst) && hook_armed_.exchange(false) &&
            change_hook_) {
            change_hook_();
        }
    }
    // After a write: a change only when a cell now differs, or the cursor is shown (it moved);
    // rewriting what a cell already holds, as the game often does, wakes no display.
    void changed_if_seen() {
        if (cells_changed_ || cursor_visible_) changed();
        cells_changed_ = false;
    }
    ScreenCell& at(int row, int col) { return cells_[(row - 1) * cols + (col - 1)]; }

    mutable std::mutex mutex_;
    std::array<ScreenCell, rows * cols> cells_{};
    int cursor_row_ = 1;
    int cursor_col_ = 1;
    std::uint8_t attribute_ = 7;
    bool cells_changed_ = false;  // a write changed a cell; caller holds mutex_
    bool cursor_visible_ = false;
    std::atomic<std::uint64_t> generation_{0};
    std::function<void()> check_point_;
    std::atomic<bool> hook_armed_{false};
    std::function<void()> change_hook_;
};

// Text helpers: a glyph code as a one-character text, and n copies of one code.
std::string glyphs(std::uint8_t code, int count = 1);

}  // namespace console
