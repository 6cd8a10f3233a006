// SPDX-License-Identifier: GPL-2.0-or-later
#include "game/flow.hpp"

#include <chrono>

#include "game/actors.hpp"
#include "game/chasers.hpp"
#include "game/cues.hpp"
#include "game/player.hpp"
#include "game/playfield.hpp"

namespace game {

namespace {

using namespace std::chrono_literals;

// Each intro position: 25 counts, and at least this long, so the run is seen on any machine.
constexpr int intro_counts = 25;
// With 60 positions in a pass, each pass takes at least 2.1 s and the two together 4.2 s.
constexpr console::Duration intro_position_length = 35ms;
constexpr console::Duration win_hold = 15s;
// The question's wait sleeps until a key arrives; this only bounds one sleep.
constexpr console::Duration question_wait = 1h;

constexpr int intro_row = 14;
constexpr int intro_columns = 60;

// The chasing group of the intro's second pass: blank, heart, three blanks, diamond, club,
// spade, seven blanks, filled face.
std::string chasing_group() {
    using namespace console;
    return " " + glyphs(glyph::heart) + "   " + glyphs(glyph::diamond) + glyphs(glyph::club) +
           glyphs(glyph::spade) + "       " + glyphs(glyph::filled_face);
}

void intro(Game& g) {
    auto& screen = g.con.screen;
    // The face moves left, so its trailing blank lands on the face written one step before and
    // wipes it.
    const std::string face = console::glyphs(console::glyph::filled_face) + " ";
    for (int i = intro_columns; i >= 1; --i) {
        screen.move_cursor(intro_row, i);
        screen.write_text(face);
        g.con.idle_counts(intro_counts, intro_position_length);
    }
    start_intro_cue(g);
    const std::string group = chasing_group();
    // Moving right, the leading blank does the wiping. The group is 16 cells long, so its last
    // position covers columns 60 to 75.
    for (int i = 1; i <= intro_columns; ++i) {
        screen.move_cursor(intro_row, i);
        screen.write_text(group);
        g.con.idle_counts(intro_counts, intro_position_length);
    }
}

// Writes a message in FLASH_GREEN at the status row, GREY again at once.
void status_message(Game& g, std::string_view text) {
    auto& screen = g.con.screen;
    screen.move_cursor(status_row, message_col);
    screen.set_colour(console::FLASH_GREEN, console::BLACK);
    screen.write_text(text);
    screen.set_colour(console::GREY, console::BLACK);
}

}  // namespace

// Readings up to 180 give 1 step, 181 gives 2 and 361 gives 3. Zero and negative readings count as
// 1, and the largest possible value, 32767, gives 183.
int chaser_series_length(std::int16_t elapsed) {
    const int e = elapsed <= 1 ? 1 : elapsed;
    return 1 + (e - 1) / 180;
}

void new_game(Game& g) {
    auto& con = g.con;
    con.screen.clear_screen();
    start_intro_cue(g);
    intro(g);
    draw_playfield(con.screen);
    g.lives = max_lives;
    g.dots_left = total_dots;
    // Read after the intro, so the intro does not count towards the chasers' pace.
    g.pace_origin = con.clock.clock_reading();
    // Has to come before init_actors, which draws the chasers' directions from this generator.
    con.random.seed_random(g.pace_origin);
    draw_status(g);
    init_actors(g);

    using console::ArrowKey;
    for (ArrowKey key : {ArrowKey::up, ArrowKey::left, ArrowKey::right, ArrowKey::down}) {
        con.keyboard.key_event_on(key);
    }
    // The handlers hold g by reference, so g must outlive every delivery to them. They only store
    // the wanted direction; player_step acts on it later.
    con.keyboard.bind_key_event(ArrowKey::up, [&g] { want_up(g); });
    con.keyboard.bind_key_event(ArrowKey::left, [&g] { want_left(g); });
    con.keyboard.bind_key_event(ArrowKey::right, [&g] { want_right(g); });
    con.keyboard.bind_key_event(ArrowKey::down, [&g] { want_down(g); });
}

void delay_loop(Game& g) {
    if (g.speed >= 1) g.con.idle_counts(g.speed);
}

// The player moves first, so taking the last dot wins before the chasers move again. A lost life
// that is not the last returns playing, and the loop simply goes on from the reset places.
Outcome main_loop(Game& g, const std::function<void()>& after_pass) {
    for (;;) {
        delay_loop(g);
        if (const Outcome o = player_step(g); o != Outcome::playing) return o;
        // 16-bit wrap-around is part of the reading: an hour change makes it fall.
        const auto elapsed = static_cast<std::int16_t>(g.con.clock.clock_reading() - g.pace_origin);
        // Fixed before the steps run: a life lost or a chaser eaten part way restarts pace_origin,
        // but the remaining steps of this series still follow.
        const int series = chaser_series_length(elapsed);
        for (int k = 0; k < series; ++k) {
            if (const Outcome o = chaser_step(g); o != Outcome::playing) return o;
        }
        if (after_pass) after_pass();
    }
}

void win_sequence(Game& g) {
    status_message(g, "You did it!!!");
    g.con.pause_for(win_hold);
}

bool play_again(Game& g) {
    auto& con = g.con;
    status_message(g, "Play again???");
    for (;;) {
        // The arrow keys are still bound here. What they store does no harm to the next game, as
        // init_actors clears it.
        con.keyboard.deliver_key_event();
        const std::string a = con.keyboard.poll_key();
        if (a == "y" || a == "Y") return true;
        if (a == "n") {
            con.screen.clear_screen();
            con.screen.write_line(farewell);
            return false;
        }
        // Sleeps only when no key is waiting, so keys typed ahead are read one after another
        // without a pause.
        if (a.empty()) con.timebase.wait_until(con.timebase.now() + question_wait);
    }
}

std::string run_program(console::Console& con) {
    con.screen.clear_screen();
    con.screen.write_text("How fast (0-30000)");
    Game g(con);
    // Asked once and kept for all games of the run; with 0 or less, delay_loop does not wait at
    // all.
    g.speed = con.keyboard.input_integer();
    con.screen.clear_screen();
    for (;;) {
        new_game(g);
        if (main_loop(g) == Outcome::won) win_sequence(g);
        if (!play_again(g)) return farewell;
    }
}

}  // namespace game
