// SPDX-License-Identifier: GPL-2.0-or-later
// The tone queue and the voice: tones, background and foreground modes, back-pressure on
// simulated time, stop_sound and the break request.

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <limits>
#include <thread>
#include <vector>

#include "console/console.hpp"
#include "console/program_end.hpp"
#include "tests/sound/print.hpp"
#include "tests/support/screen_text.hpp"
#include "tests/support/threads.hpp"

namespace console {
namespace {

using namespace std::chrono_literals;
using Entries = std::vector<ToneEntry>;

// Fast ticks completed by virtual time t.
std::uint64_t fast_ticks(Duration t) {
    __extension__ using wide = unsigned __int128;
    return static_cast<std::uint64_t>(static_cast<wide>(t.count()) * 1193180u /
                                      (static_cast<wide>(2048) * 1'000'000'000u));
}

class QueueTest : public ::testing::Test {
  protected:
    QueueTest() {
        sound.set_tap([this](const ToneEntry& e) {
            queued.push_back(e);
            queued_at.push_back(fast_ticks(sim.timebase.now()));
        });
    }
    std::uint64_t ticks_now() { return fast_ticks(sim.timebase.now()); }

    // Runs the voice by hand (virtual time does not move) until it falls idle.
    std::vector<std::uint16_t> drain() {
        std::vector<std::uint16_t> pitches;
        while (!sound.voice().idle()) pitches.push_back(sound.voice().tick());
        return pitches;
    }

    SimConsole sim;
    Sound& sound = sim.console.sound;
    Entries queued;
    std::vector<std::uint64_t> queued_at;
};

TEST_F(QueueTest, VoiceSoundsEachEntryForItsDurationAndGoesOnWithoutAGap) {
    EXPECT_TRUE(sound.voice().idle());
    EXPECT_EQ(sound.voice().tick(), 0);
    sound.play_music("mb");
    sound.tone(440, 2 / 32.0);
    sound.play_music("t255l64p64");
    sound.tone(1000, 3 / 32.0);
    EXPECT_FALSE(sound.voice().idle());
    EXPECT_EQ(sound.waiting(), 2u);
    const std::vector<std::uint16_t> expected = {440, 440, 0, 0,    0,    0,   0,
                                                 0,   0,   0, 1000, 1000, 1000};
    EXPECT_EQ(drain(), expected);
    EXPECT_EQ(sound.voice().tick(), 0);
    // An idle voice starts the next entry the moment it is queued.
    sound.tone(660, 1 / 32.0);
    EXPECT_EQ(sound.waiting(), 0u);
    EXPECT_FALSE(sound.voice().idle());
    EXPECT_EQ(drain(), std::vector<std::uint16_t>{660});
}

struct ToneCase {
    int freq;
    double ticks;
    std::uint16_t fast_ticks;
};

TEST_F(QueueTest, ToneQueuesTicksTimes32RoundedHalvesUp) {
    const std::vector<ToneCase> cases = {
        {4000, 0.2, 6},         {150, 0.1, 3},       {37, 1, 32},
        {1000, 1 / 64.0, 1},    {1000, 3 / 64.0, 2}, {65535, 2047.99, 65535},
        {500, 65535.99, 65535},
    };
    sound.play_music("mb");
    for (const ToneCase& c : cases) {
        SCOPED_TRACE(c.ticks);
        queued.clear();
        sound.tone(c.freq, c.ticks);
        EXPECT_EQ(queued, (Entries{ToneEntry{c.fast_ticks, static_cast<std::uint16_t>(c.freq)}}));
        sound.stop_sound();
    }
}

TEST_F(QueueTest, ToneOfNoFastTicksStopsAllSound) {
    sound.play_music("mbt120l4cdefg");
    ASSERT_EQ(sound.waiting(), 9u);
    queued.clear();
    sound.tone(150, 0.01);
    EXPECT_TRUE(queued.empty());
    EXPECT_TRUE(sound.voice().idle());
    EXPECT_EQ(sound.waiting(), 0u);
    EXPECT_EQ(sound.voice().tick(), 0);
}

TEST_F(QueueTest, ToneOutOfRangeIsAnIllegalFunctionCall) {
    const std::vector<std::pair<int, double>> bad = {
        {36, 1},   {-5, 1}, {37, 65536}, {37, -1}, {37, std::numeric_limits<double>::quiet_NaN()},
        {65536, 1}};
    for (const auto& [freq, ticks] : bad) {
        SCOPED_TRACE(testing::Message() << freq << " Hz, " << ticks << " ticks");
        try {
            sound.tone(freq, ticks);
            ADD_FAILURE() << "no error";
        } catch (const ProgramEnd& e) {
            EXPECT_EQ(e.message(), illegal_function_call_message);
        }
    }
    EXPECT_TRUE(queued.empty());
}

TEST_F(QueueTest, Background257thWaitingEntryHoldsItsCaller) {
    sound.play_music("mb");
    for (int i = 0; i < 257; ++i) sound.tone(1000, 1);  // 32 fast ticks each
    EXPECT_EQ(sound.waiting(), 256u);
    EXPECT_EQ(sim.timebase.waits(), 0u);
    EXPECT_EQ(sim.timebase.now(), Duration::zero());
    sound.tone(2000, 1);
    // It waited exactly until the voice finished the first entry and took the second.
    EXPECT_GE(sim.timebase.waits(), 1u);
    EXPECT_EQ(queued_at.back(), 32u);
    EXPECT_EQ(sound.waiting(), 256u);
}

TEST_F(QueueTest, BackPressurePacesALongBackgroundTextWithoutSpinning) {
    std::string text = "mbt255l64";
    for (int i = 0; i < 300; ++i) text += "c";  // 600 entries: 7 sounding, 1 rest, ...
    sound.play_music(text);
    ASSERT_EQ(queued.size(), 600u);
    // The last entry went in once 343 entries had played: 172 notes and 171 rests.
    EXPECT_GE(ticks_now(), 172u * 7 + 171u);
    EXPECT_LT(ticks_now(), 172u * 7 + 171u + 7);
    EXPECT_EQ(sound.waiting(), 256u);
    // Every wait let at least one entry through: the producer slept, it did not poll.
    EXPECT_GE(sim.timebase.waits(), 1u);
    EXPECT_LE(sim.timebase.waits(), 343u);
    // The first 257 went in at once.
    EXPECT_EQ(queued_at[256], 0u);
    EXPECT_GT(queued_at[257], 0u);
}

TEST_F(QueueTest, ForegroundEntriesWaitForTheOneBefore) {
    sound.play_music("t120l4c");  // foreground is the default: 254 sounding, 36 rest
    EXPECT_EQ(queued_at, (std::vector<std::uint64_t>{0, 254}));
    // play_music returned while its last entry, the rest, is sounding.
    EXPECT_FALSE(sound.voice().idle());
    EXPECT_EQ(sound.waiting(), 0u);
    sound.tone(1000, 1);
    EXPECT_EQ(queued_at.back(), 290u);
    EXPECT_EQ(sound.waiting(), 0u);
}

TEST_F(QueueTest, ForegroundAfterBackgroundWaitsForEveryBackgroundEntry) {
    sound.play_music("mbt255l64cccc");  // 8 entries, 32 fast ticks
    EXPECT_EQ(ticks_now(), 0u);
    const std::uint64_t waits = sim.timebase.waits();
    sound.play_music("mf c");
    EXPECT_EQ(queued_at, (std::vector<std::uint64_t>{0, 0, 0, 0, 0, 0, 0, 0, 32, 39}));
    // Each wait slept once, to its moment: the end of all eight, then the end of the note.
    EXPECT_EQ(sim.timebase.waits() - waits, 2u);
}

// The longest wait the sound can ask for: a foreground entry behind a full queue of the longest
// entries (257 of 65,535 fast ticks, about eight hours) sleeps once, to the end of all of them.
TEST_F(QueueTest, ForegroundBehindAFullQueueOfTheLongestEntriesWaitsForAllOfIt) {
    sound.play_music("mb");
    for (int i = 0; i < 257; ++i) sound.tone(1000, 65535 / 32.0);
    ASSERT_EQ(sound.waiting(), 256u);
    sound.play_music("mf");
    sound.tone(2000, 1);
    EXPECT_EQ(queued_at.back(), 257u * 65535);
}

TEST_F(QueueTest, ToneBehindBackgroundMusicSoundsAfterItAndDoesNotWait) {
    sound.play_music("mbt120l4cdefgab");
    sound.tone(4000, 0.2);
    EXPECT_EQ(sim.timebase.waits(), 0u);
    EXPECT_EQ(ticks_now(), 0u);
    const std::vector<std::uint16_t> pitches = drain();
    ASSERT_EQ(pitches.size(), 7u * (254 + 36) + 6);
    EXPECT_EQ(std::vector<std::uint16_t>(pitches.end() - 6, pitches.end()),
              std::vector<std::uint16_t>(6, 4000));
    EXPECT_EQ(pitches[pitches.size() - 7], 0);  // the rest of the last note came first
}

TEST_F(QueueTest, StopSoundSilencesAtOnceAndTheQueueGoesOn) {
    sound.play_music("mbt120l4cdefg");
    sound.voice().tick();
    sound.stop_sound();
    EXPECT_TRUE(sound.voice().idle());
    EXPECT_EQ(sound.waiting(), 0u);
    EXPECT_EQ(sound.voice().tick(), 0);
    sound.tone(700, 2 / 32.0);
    EXPECT_EQ(drain(), (std::vector<std::uint16_t>{700, 700}));
}

// The message a call ends the program with, "" when it returns.
template <typename F>
std::string ending_of(F f) {
    try {
        f();
    } catch (const ProgramEnd& e) {
        return e.message();
    }
    return "";
}

TEST_F(QueueTest, PendingBreakSilencesAndEndsTheProgramAtTheNextEntry) {
    sound.play_music("mbt120l4cdefg");
    sim.console.keyboard.request_break();
    // The break itself silences the sound at once.
    EXPECT_TRUE(sound.voice().idle());
    queued.clear();
    EXPECT_EQ(ending_of([&] { sound.play_music("c"); }), break_message);
    EXPECT_TRUE(queued.empty());
    EXPECT_FALSE(sim.console.keyboard.break_requested());  // taken by the queue

    sim.console.keyboard.request_break();
    EXPECT_EQ(ending_of([&] { sound.tone(150, 0.1); }), break_message);
    EXPECT_TRUE(queued.empty());
}

// In foreground mode too, and with the voice idle so that nothing has to be waited for: the
// break request is tested before the entry is appended.
TEST_F(QueueTest, PendingBreakEndsTheProgramBeforeAForegroundEntryOnAnIdleVoice) {
    ASSERT_TRUE(sound.voice().idle());
    sim.console.keyboard.request_break();
    EXPECT_EQ(ending_of([&] { sound.play_music("t120l4c"); }), break_message);
    EXPECT_TRUE(queued.empty());
    EXPECT_TRUE(sound.voice().idle());

    sim.console.keyboard.request_break();
    EXPECT_EQ(ending_of([&] { sound.tone(150, 0.1); }), break_message);
    EXPECT_TRUE(queued.empty());
    EXPECT_EQ(sim.timebase.now(), Duration::zero());
}

// A tone is one entry of its whole duration in any articulation, and leaves the music state as
// it was: the notes after it keep the articulation, tempo, octave and length set before it.
TEST_F(QueueTest, ToneLeavesTheMusicStateAlone) {
    struct Case {
        const char* setup;
        Entries after;  // what "c" queues after the tone
    };
    const Case cases[] = {
        {"mbmst120o4l4", {{218, 1047}, {72, 0}}},
        {"mbmlt120o4l4", {{291, 1047}}},
        {"mbmst255o0l64", {{6, 65}, {2, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.setup);
        SimConsole fresh;
        Entries got;
        fresh.console.sound.play_music(c.setup);
        fresh.console.sound.set_tap([&](const ToneEntry& e) { got.push_back(e); });
        fresh.console.sound.tone(1000, 1);
        EXPECT_EQ(got, (Entries{{32, 1000}}));
        got.clear();
        fresh.console.sound.play_music("c");
        EXPECT_EQ(got, c.after);
    }
}

TEST_F(QueueTest, PendingBreakIsNotTakenWhenNothingIsQueued) {
    sim.console.keyboard.request_break();
    EXPECT_EQ(ending_of([&] { sound.play_music("mbt200l8o3"); }), "");
    EXPECT_EQ(ending_of([&] { sound.play_music("p0"); }), "");
    EXPECT_TRUE(sim.console.keyboard.break_requested());
}

TEST_F(QueueTest, BreakWhileWaitingForRoomEndsTheProgram) {
    sim.console.screen.move_cursor(5, 10);
    sim.console.screen.write_text("half a line");
    sound.play_music("mb");
    for (int i = 0; i < 257; ++i) sound.tone(1000, 100);  // 3200 fast ticks, about 5.5 s each
    sim.timebase.schedule(100ms, [this] { sim.console.keyboard.request_break(); });
    EXPECT_EQ(ending_of([&] { sound.tone(2000, 1); }), break_message);
    EXPECT_EQ(sim.timebase.now(), Duration(100ms));
    EXPECT_TRUE(sound.voice().idle());
    EXPECT_EQ(queued.size(), 257u);
    // As at the line entry: the message on a line of its own, the cursor on the line after.
    EXPECT_EQ(testing_support::row_text(sim.console.screen, 6, 1, 8), "*Break* ");
    EXPECT_EQ(sim.console.screen.cursor_row(), 7);
    EXPECT_EQ(sim.console.screen.cursor_col(), 1);
}

TEST_F(QueueTest, BreakWhileAForegroundEntryWaitsEndsTheProgram) {
    sim.timebase.schedule(50ms, [this] { sim.console.keyboard.request_break(); });
    EXPECT_EQ(ending_of([&] { sound.play_music("t120l4cdefg"); }), break_message);
    EXPECT_EQ(sim.timebase.now(), Duration(50ms));
    EXPECT_EQ(queued.size(), 1u);
}

TEST_F(QueueTest, KeyEventsAreDeliveredWhileAProducerWaits) {
    int ups = 0;
    sim.console.keyboard.bind_key_event(ArrowKey::up, [&] { ++ups; });
    sim.console.keyboard.key_event_on(ArrowKey::up);
    sound.play_music("mb");
    for (int i = 0; i < 257; ++i) sound.tone(1000, 1);
    sim.press_later(Keystroke::key(key_code::up), 10ms);
    sound.tone(2000, 1);
    EXPECT_EQ(ups, 1);
}

TEST(QueueThreads, StopSoundFromAnotherThreadWhileThePlayerQueuesAndTheVoicePlays) {
    SKIP_WITHOUT_THREADS();
    RealTimebase timebase;
    Screen screen;
    Keyboard keyboard(screen, timebase);
    Sound sound(keyboard, timebase);
    std::atomic<bool> done{false};
    std::atomic<bool> foreign_pitch{false};
    std::thread voice([&] {
        while (!done.load()) {
            const std::uint16_t p = sound.voice().tick();
            if (p != 0 && p != 1000) foreign_pitch = true;
        }
    });
    std::thread stopper([&] {
        while (!done.load()) {
            sound.stop_sound();
            std::this_thread::yield();
        }
    });
    sound.play_music("mb");
    std::size_t most_waiting = 0;
    for (int i = 0; i < 3000; ++i) {
        sound.tone(1000, 1 / 32.0);
        most_waiting = std::max(most_waiting, sound.waiting());
    }
    done = true;
    voice.join();
    stopper.join();
    EXPECT_LE(most_waiting, Sound::queue_capacity);
    EXPECT_FALSE(foreign_pitch.load());
    sound.stop_sound();
    EXPECT_TRUE(sound.voice().idle());
    EXPECT_EQ(sound.waiting(), 0u);
}

}  // namespace
}  // namespace console
