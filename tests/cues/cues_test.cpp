// SPDX-License-Identifier: GPL-2.0-or-later
// The game's cues and tones, in the entries of the tone queue they queue, played in the orders
// that the game plays them (each cue takes part of its music state from the ones before).

#include "game/cues.hpp"

#include <gtest/gtest.h>

#include <initializer_list>
#include <numeric>
#include <string>
#include <vector>

#include "console/console.hpp"
#include "game/game.hpp"
#include "tests/sound/print.hpp"

namespace game {
namespace {

using console::ToneEntry;
using Entries = std::vector<ToneEntry>;

// Notes of one length in normal articulation: each a sounding entry and a rest.
Entries notes(std::initializer_list<int> pitches, std::uint16_t on, std::uint16_t off) {
    Entries out;
    for (int p : pitches) {
        out.push_back({on, static_cast<std::uint16_t>(p)});
        out.push_back({off, 0});
    }
    return out;
}
Entries operator+(Entries a, const Entries& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}
unsigned total_ticks(const Entries& e) {
    return std::accumulate(e.begin(), e.end(), 0u,
                           [](unsigned sum, const ToneEntry& t) { return sum + t.duration; });
}

// Octave 2, tempo 190.
const Entries intro = notes({494, 494, 494}, 79, 11) + notes({262, 330, 262}, 39, 5) +
                      notes({494, 494}, 79, 11) + Entries{{91, 0}} +
                      notes({494, 494, 494}, 79, 11) + notes({262}, 39, 5) +
                      notes({330, 294, 262, 262}, 79, 11);
const Entries dot = notes({220, 175, 196, 220, 1175}, 7, 1);
const Entries power_octave_4 = notes({1760, 1976, 1047, 1319, 1760, 1976, 1047, 1319, 1319, 1976,
                                      1047, 1319, 1760, 1976, 1047, 1319, 1760, 1568, 1760, 1760},
                                     7, 1);
const Entries power_octave_0 = notes(
    {110, 123, 65, 82, 110, 123, 65, 82, 82, 123, 65, 82, 110, 123, 65, 82, 110, 98, 110, 110}, 7,
    1);
const Entries death =
    notes({1397, 1319, 1568, 880, 988, 523, 587, 659, 699, 784}, 59, 8) + notes({93, 98}, 479, 68);
const Entries eaten =
    notes({262, 277, 294, 311, 330, 349, 370, 392, 415, 440, 466, 494}, 19, 2) +
    notes({523, 554, 587, 622, 659, 699, 740, 784, 831, 880, 932, 988}, 14, 2) +
    notes({1047, 1109, 1175, 1245, 1319, 1397, 1480, 1568, 1661, 1760, 1865, 1976}, 7, 1);
const Entries step = {{3, 150}};
const Entries bump = {{6, 4000}};

class CuesTest : public ::testing::Test {
  protected:
    CuesTest() {
        sim.console.sound.set_tap([this](const ToneEntry& e) { queued.push_back(e); });
    }
    Entries run(void (*start)(Game&)) {
        queued.clear();
        start(g);
        return queued;
    }

    console::SimConsole sim;
    Game g{sim.console};
    Entries queued;
};

TEST_F(CuesTest, TheTablesOfEntriesAddUp) {
    // A check of the expectations themselves against the cue lengths the game is built on.
    EXPECT_EQ(intro.size(), 33u);
    EXPECT_EQ(total_ticks(intro), 1347u);
    EXPECT_EQ(total_ticks(dot), 40u);
    EXPECT_EQ(total_ticks(power_octave_4), 160u);
    EXPECT_EQ(death.size(), 24u);
    EXPECT_EQ(total_ticks(death), 1764u);
    EXPECT_EQ(eaten.size(), 72u);
    EXPECT_EQ(total_ticks(eaten), 540u);
}

struct Played {
    const char* name;
    void (*start)(Game&);
    const Entries* expected;
};

TEST_F(CuesTest, AGameInWhichTheMusicStateCarriesFromCueToCue) {
    // Intro twice, a dot, a flashing dot (power then dot), a chaser eaten (eaten cue, step tone),
    // a wall, a lost life, then a flashing dot reached over eaten cells: octave 0.
    const std::vector<Played> seq = {
        {"intro", start_intro_cue, &intro},
        {"intro again", start_intro_cue, &intro},
        {"dot", start_dot_cue, &dot},
        {"power", start_power_cue, &power_octave_4},
        {"dot after power", start_dot_cue, &dot},
        {"eaten", start_eaten_cue, &eaten},
        {"step", step_tone, &step},
        {"power after eaten", start_power_cue, &power_octave_4},
        {"bump", bump_tone, &bump},
        {"death", start_death_cue, &death},
        {"step after death", step_tone, &step},
        {"power after death", start_power_cue, &power_octave_0},
        {"dot after that", start_dot_cue, &dot},
        {"eaten after that", start_eaten_cue, &eaten},
    };
    for (const Played& p : seq) {
        SCOPED_TRACE(p.name);
        EXPECT_EQ(run(p.start), *p.expected);
    }
}

TEST_F(CuesTest, TheFirstCueSwitchesToBackgroundBeforeItsFirstNote) {
    start_intro_cue(g);
    EXPECT_EQ(sim.timebase.waits(), 0u);
    EXPECT_EQ(sim.console.sound.waiting(), 32u);
}

TEST_F(CuesTest, TheEatenCueTextRefersThreeTimesToTheStoredScale) {
    const std::string ref = sim.console.sound.text_reference(g.cues.scale_text);
    const std::string text = eaten_cue_text(g);
    EXPECT_EQ(text.size(), 29u);
    EXPECT_EQ(text, "mbl24o2x" + ref + "l32o3x" + ref + "l64o4x" + ref);
    // The stored text is the twelve semitones.
    queued.clear();
    sim.console.sound.play_music("mbmlt255l64o4x" + ref);
    EXPECT_EQ(queued.size(), 12u);
    EXPECT_EQ(queued.front(), (ToneEntry{8, 1047}));
    EXPECT_EQ(queued.back(), (ToneEntry{8, 1976}));
}

TEST_F(CuesTest, AFullQueuePacesTheCallerToTheVoice) {
    // A player against a wall: bump after bump, 6 fast ticks each, once 257 are queued.
    start_intro_cue(g);  // background mode, 33 entries
    for (int i = 0; i < 224; ++i) bump_tone(g);
    EXPECT_EQ(sim.timebase.waits(), 0u);
    bump_tone(g);
    EXPECT_GT(sim.timebase.waits(), 0u);
    EXPECT_GT(sim.timebase.now(), console::Duration::zero());
    EXPECT_EQ(sim.console.sound.waiting(), console::Sound::queue_capacity);
}

}  // namespace
}  // namespace game
