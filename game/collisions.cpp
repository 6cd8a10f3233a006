// SPDX-License-Identifier: GPL-2.0-or-later
#include "game/collisions.hpp"

#include "game/actors.hpp"
#include "game/cues.hpp"
#include "game/player.hpp"
#include "game/playfield.hpp"

namespace game {

namespace {

// Settles a meeting of the player and a chaser. The meeting cell is the chaser's own, whichever of
// the two moved, so the attribute read there is the one the chaser was last drawn with: above GREY
// it is eaten, otherwise a life is lost. Both ways hold a mark on that cell, then restart
// pace_origin so that the pause does not speed up the chasers.
constexpr int lost_life_writes = 200;
// At 5 ms or more for each write, the 200 writes hold the mark for at least 1 s and these 100 for
// at least half a second.
constexpr int eaten_writes = 100;

// Holds `glyph` at the meeting cell by writing it there again and again, in FLASH_GREEN.
void hold_glyph(Game& g, Cell meeting, std::uint8_t glyph, int writes) {
    auto& screen = g.con.screen;
    const std::string text = console::glyphs(glyph);
    for (int n = 0; n < writes; ++n) {
        screen.move_cursor(meeting.row, key_column(meeting.col));
        screen.write_text(text);
        g.con.idle_counts(0, hold_write_length);
    }
}

void write_lives(Game& g) {
    auto& screen = g.con.screen;
    screen.move_cursor(status_row, lives_col);
    // The blanks wipe glyphs left from a longer row: going from three lives to two, the first
    // blank covers the third glyph.
    screen.write_text(console::glyphs(console::glyph::player, g.lives) + "    ");
}

}  // namespace

Outcome collide(Game& g, Cell meeting, std::int16_t meeting_glyph) {
    if (g.con.screen.read_attribute(meeting.row, key_column(meeting.col)) > console::GREY) {
        return eat_chaser(g, meeting, meeting_glyph);
    }
    return lose_life(g, meeting);
}

Outcome lose_life(Game& g, Cell meeting) {
    auto& screen = g.con.screen;
    start_death_cue(g);
    restore_cell(g, player_index);
    screen.set_colour(console::FLASH_GREEN, console::BLACK);
    hold_glyph(g, meeting, console::glyph::lost_life, lost_life_writes);
    screen.set_colour(console::GREY, console::BLACK);
    if (g.lives <= 1) return Outcome::lost;  // the mark and the last life stay shown

    --g.lives;
    write_lives(g);
    screen.next_zone();  // blanks on to column 28
    // Also clears the held mark, since restoring the chaser's cell writes its under glyph over it.
    reset_after_death(g);
    g.pace_origin = g.con.clock.clock_reading();
    return Outcome::playing;
}

Outcome eat_chaser(Game& g, Cell meeting, std::int16_t meeting_glyph) {
    auto& screen = g.con.screen;
    start_eaten_cue(g);
    restore_cell(g, player_index);
    screen.set_colour(console::FLASH_GREEN, console::BLACK);
    hold_glyph(g, meeting, console::glyph::filled_face, eaten_writes);
    g.pace_origin = g.con.clock.clock_reading();
    screen.set_colour(console::GREY, console::BLACK);
    if (g.lives < max_lives) {
        ++g.lives;
        write_lives(g);
    }
    for (int i = first_chaser; i <= last_chaser; ++i) {
        Actor& a = g.actors[i];
        // Applies to the eaten chaser too, whose remaining fright reset_eaten leaves in place.
        count_down_fright(a);
        if (a.row != meeting.row || a.col != meeting.col) continue;
        // A dot under the eaten chaser is taken here; the move below counts none.
        if (a.under == console::glyph::dot) {
            --g.dots_left;
            screen.move_cursor(status_row, dot_count_col);
            screen.write_int(g.dots_left);
        }
        reset_eaten(g, i);
    }
    // Draws the player over the held face. The glyph passed is a chaser's, so no dot is counted,
    // but a dot taken in the loop can still make this return won.
    return place_player(g, meeting, meeting_glyph);
}

}  // namespace game
