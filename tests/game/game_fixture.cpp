// SPDX-License-Identifier: GPL-2.0-or-later
#include "game_fixture.hpp"

#include <cstdlib>

namespace game_testing {

// Gives the game tests a game with known counts and actors, ways to lay out cells and actors, and
// a readable list of the sounds made. The constructor taps the sound output, so every tone entry
// lands in entries, which heard() later turns into cue names. Records and screen are set
// separately: place() changes only the table, place_drawn() also writes the glyph.
GameFixture::GameFixture() {
    sim.console.sound.set_tap([this](const console::ToneEntry& e) { entries.push_back(e); });
    reset_game();
}

// The screen, clock and random stream are left as they are, so a test that resets midway must also
// lay out its cells again.
void GameFixture::reset_game() {
    entries.clear();
    g.lives = 3;
    g.dots_left = 468;
    for (int i = 1; i <= 5; ++i) {
        g.actors[i] = game::Actor{};
        g.actors[i].glyph = static_cast<std::int16_t>(i == 1 ? 1 : i + 1);
        g.actors[i].colour = console::GREY;
    }
}

void GameFixture::fill_walls() {
    for (int row = 1; row <= 24; ++row) {
        for (int col = 0; col <= 39; ++col) put(row, col, wall);
    }
}

void GameFixture::put(int row, int col, std::uint8_t glyph, int fg) {
    screen.set_colour(fg, console::BLACK);
    screen.move_cursor(row, game::key_column(col));
    screen.write_text(console::glyphs(glyph));
    // Put back to GREY so that a flashing cell does not colour whatever is written next.
    screen.set_colour(console::GREY, console::BLACK);
}

game::Actor& GameFixture::place(int i, int row, int col, int drow, int dcol, int under) {
    game::Actor& a = g.actors[i];
    a.row = static_cast<std::int16_t>(row);
    a.col = static_cast<std::int16_t>(col);
    a.drow = static_cast<std::int16_t>(drow);
    a.dcol = static_cast<std::int16_t>(dcol);
    a.under = static_cast<std::int16_t>(under);
    return a;
}

game::Actor& GameFixture::place_drawn(int i, int row, int col, int drow, int dcol, int under) {
    game::Actor& a = place(i, row, col, drow, dcol, under);
    // Uses the colour held at this moment; a colour set through the returned reference changes the
    // record, not the cell.
    put(row, col, static_cast<std::uint8_t>(a.glyph), a.colour);
    return a;
}

void GameFixture::park(int i, int col) {
    place_drawn(i, 2, col, 0, 1);
}

std::string GameFixture::heard(std::size_t from) const {
    struct Cue {
        const char* name;
        std::uint16_t first_pitch;
        std::size_t length;
    };
    // Each cue by its first note and its number of entries (a sounding part and a rest per note).
    static const Cue cues[] = {{"dot", 220, 10},    {"power", 1760, 40}, {"power", 110, 40},
                               {"death", 1397, 24}, {"eaten", 262, 72},  {"eaten", 261, 72}};
    std::string out;
    std::size_t k = from;
    while (k < entries.size()) {
        const console::ToneEntry& e = entries[k];
        std::string name;
        std::size_t length = 1;
        if (e == console::ToneEntry{3, 150}) {
            name = "step";
        } else if (e == console::ToneEntry{6, 4000}) {
            name = "bump";
        } else {
            name = "?" + std::to_string(e.pitch);
            for (const Cue& c : cues) {
                if (e.pitch == c.first_pitch) {
                    name = c.name;
                    // Skips the whole cue after matching its first pitch only: 72 entries of
                    // "eaten" and one more of {3, 150} read as "eaten step".
                    length = c.length;
                    break;
                }
            }
        }
        if (!out.empty()) out += ' ';
        out += name;
        k += length;
    }
    return out;
}

}  // namespace game_testing
