// SPDX-License-Identifier: GPL-2.0-or-later
// What new_game does besides drawing: the random stream seeded afresh from each game's pace
// origin, the intro cue queued twice around the intro's first pass, and sound still queued from
// the game before left to play on.

#include <gtest/gtest.h>

#include <vector>

#include "console/console.hpp"
#include "game/flow.hpp"

namespace {

using console::TimeOfDay;
using console::ToneEntry;

// Every game draws from a stream seeded with its own pace origin, whatever the games before it
// drew: the first number after new_game is the one after init_actors' eight draws.
TEST(NewGame, SeedsTheRandomStreamFromEachGamesPaceOrigin) {
    console::SimConsole sim({10, 15, 30, 0});
    game::Game g(sim.console);
    const TimeOfDay starts[] = {{10, 15, 30, 0}, {11, 42, 7, 0}, {23, 5, 59, 0}, {10, 15, 30, 0}};
    std::vector<std::int16_t> origins;
    for (const TimeOfDay& t : starts) {
        SCOPED_TRACE(testing::Message() << "game at " << t.hours << ":" << t.minutes);
        sim.timebase.set_time_of_day(t);
        for (int i = 0; i < 37; ++i) sim.console.random.next_random();  // the game before
        game::new_game(g);
        EXPECT_EQ(g.pace_origin, sim.console.clock.clock_reading());
        origins.push_back(g.pace_origin);
        console::Random fresh;
        fresh.seed_random(g.pace_origin);
        for (int i = 0; i < 8; ++i) fresh.next_random();
        for (int i = 0; i < 5; ++i)
            EXPECT_EQ(sim.console.random.next_random(), fresh.next_random());
    }
    // The games start at different readings, so each seed is a different one (the last game
    // repeats the first).
    EXPECT_NE(origins[0], origins[1]);
    EXPECT_NE(origins[1], origins[2]);
    EXPECT_EQ(origins[0], origins[3]);
}

// The intro cue is queued once before the face runs left and once more when it has reached
// column 1, before the chasers run right.
TEST(NewGame, QueuesTheIntroCueBeforeEachPassOfTheIntro) {
    console::SimConsole sim;
    game::Game g(sim.console);
    auto& screen = sim.console.screen;
    struct Queued {
        ToneEntry entry;
        bool row_blank;        // nothing of the intro drawn yet
        bool face_at_start;    // the face at column 1, the first pass over
        bool chasers_running;  // a heart on row 14: the second pass has begun
    };
    std::vector<Queued> queued;
    sim.console.sound.set_tap([&](const ToneEntry& e) {
        Queued q{e, true, screen.read_glyph(14, 1) == 2, false};
        for (int col = 1; col <= 80; ++col) {
            q.row_blank = q.row_blank && screen.read_glyph(14, col) == 32;
            q.chasers_running = q.chasers_running || screen.read_glyph(14, col) == 3;
        }
        queued.push_back(q);
    });
    game::new_game(g);
    ASSERT_EQ(queued.size(), 66u);
    for (std::size_t k = 0; k < 33; ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(queued[k].entry, queued[k + 33].entry);
        EXPECT_TRUE(queued[k].row_blank);
        EXPECT_TRUE(queued[k + 33].face_at_start);
        EXPECT_FALSE(queued[k + 33].chasers_running);
    }
    EXPECT_EQ(queued[0].entry, (ToneEntry{79, 494}));
}

// A new game does not silence the sound of the game before: a tone still sounding plays on
// through the intro, and what waited behind it still waits, the intro cue queued after it.
TEST(NewGame, LeavesSoundStillQueuedToPlayOn) {
    console::SimConsole sim;
    game::Game g(sim.console);
    auto& sound = sim.console.sound;
    sound.play_music("mb");
    sound.tone(37, 200);  // 6400 fast ticks, about 11 s: longer than the intro
    sound.tone(38, 1);
    game::new_game(g);
    ASSERT_LT(sim.timebase.now(), std::chrono::seconds(10));
    EXPECT_EQ(sound.waiting(), 1u + 66u);
    EXPECT_EQ(sound.voice().tick(), 37);
}

}  // namespace
