// SPDX-License-Identifier: GPL-2.0-or-later
#include "game/cues.hpp"

namespace game {

namespace {

// The twelve semitones of an octave, C to B; the eaten cue plays it three times.
constexpr const char* scale = "cc#dd#eff#gg#aa#b";
constexpr const char* death_cue = "mbl8t255o4fego3abcdefgo0l1g-g";

}  // namespace

Cues make_cues(console::Sound& sound) {
    Cues c;
    c.intro = "mbt190o2l8bbbl16cecl8bbp8bbbl16cl8edcc";
    c.dot = "t255mbl64o1afgao4d";
    c.power = "mbl64abceabceebceabceagaa";
    // Stored once and kept as a handle, so each eaten cue refers to the same text instead of
    // storing it again.
    c.scale_text = sound.store_text(scale);
    return c;
}

void start_intro_cue(Game& g) {
    g.con.sound.play_music(g.cues.intro);
}
void start_dot_cue(Game& g) {
    g.con.sound.play_music(g.cues.dot);
}
void start_power_cue(Game& g) {
    g.con.sound.play_music(g.cues.power);
}
void start_death_cue(Game& g) {
    g.con.sound.play_music(death_cue);
}
void start_eaten_cue(Game& g) {
    g.con.sound.play_music(eaten_cue_text(g));
}
void step_tone(Game& g) {
    g.con.sound.tone(150, 0.1);
}
void bump_tone(Game& g) {
    g.con.sound.tone(4000, 0.2);
}

// Three passes over the scale, each an octave higher and with shorter notes. The fixed parts have
// 8 + 6 + 6 = 20 characters, so the stated 29 leaves 3 for each reference. Built afresh at each
// start of the cue.
std::string eaten_cue_text(const Game& g) {
    const std::string scale_ref = g.con.sound.text_reference(g.cues.scale_text);
    return "mbl24o2x" + scale_ref + "l32o3x" + scale_ref + "l64o4x" + scale_ref;
}

}  // namespace game
