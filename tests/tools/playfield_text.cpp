// SPDX-License-Identifier: GPL-2.0-or-later
// Prints the 25 rows of the Screen as the game draws it at the start of play (the playfield and
// the status row with 3 lives and 468 dots), in UTF-8 as the terminal shows them, each row with
// its trailing blanks removed.

#include <cstdint>
#include <cstdio>
#include <string>

#include "console/console.hpp"
#include "console/terminal/cp437.hpp"
#include "game/game.hpp"
#include "game/playfield.hpp"

int main() {
    console::SimConsole sim;
    game::Game g(sim.console);
    game::draw_playfield(sim.console.screen);
    g.lives = 3;
    g.dots_left = 468;
    game::draw_status(g);
    const console::ScreenSnapshot s = sim.console.screen.snapshot();
    for (int row = 1; row <= 25; ++row) {
        std::uint8_t codes[80];
        int length = 80;
        for (int col = 1; col <= 80; ++col) codes[col - 1] = s.at(row, col).glyph;
        while (length > 0 && codes[length - 1] == ' ') --length;
        std::printf("%s\n", console::terminal::cp437_text(codes, length).c_str());
    }
    return 0;
}
