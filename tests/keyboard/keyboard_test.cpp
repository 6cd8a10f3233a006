// SPDX-License-Identifier: GPL-2.0-or-later
// Sorting key presses into arrow-key events, the type-ahead buffer and the break request; event
// delivery at check points; polling.

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "console/console.hpp"
#include "tests/support/threads.hpp"

namespace console {
namespace {

using namespace std::chrono_literals;

const Keystroke up_key = Keystroke::key(key_code::up);
const Keystroke left_key = Keystroke::key(key_code::left);
const Keystroke right_key = Keystroke::key(key_code::right);
const Keystroke down_key = Keystroke::key(key_code::down);

// A console whose four arrow keys are on and bound to handlers that log their deliveries.
class ArrowKeys : public ::testing::Test {
  protected:
    void SetUp() override {
        for (ArrowKey k : {ArrowKey::up, ArrowKey::left, ArrowKey::right, ArrowKey::down}) {
            kb().key_event_on(k);
            kb().bind_key_event(k, [this, k] { delivered.push_back(k); });
        }
    }
    Keyboard& kb() { return sim.console.keyboard; }
    // Check points until nothing is left, one delivery each.
    void deliver_all() {
        for (int i = 0; i < 10; ++i) kb().deliver_key_event();
    }

    SimConsole sim;
    std::vector<ArrowKey> delivered;
};

TEST_F(ArrowKeys, HeldKeyRepeatsAreDroppedWhileOneIsPending) {
    sim.press(up_key);
    sim.press(up_key);  // repeat while the first still waits: dropped
    sim.press(up_key);
    EXPECT_TRUE(kb().event_waiting());
    kb().deliver_key_event();
    EXPECT_EQ(delivered, std::vector<ArrowKey>{ArrowKey::up});
    EXPECT_FALSE(kb().event_waiting());
    kb().deliver_key_event();
    EXPECT_EQ(delivered.size(), 1u);

    sim.press(up_key);  // a repeat after delivery is a new event
    kb().deliver_key_event();
    EXPECT_EQ(delivered, (std::vector<ArrowKey>{ArrowKey::up, ArrowKey::up}));
    // No press ever reached the type-ahead buffer.
    EXPECT_EQ(kb().poll_key(), "");
}

TEST_F(ArrowKeys, OneDeliveryPerCheckPointInPressOrder) {
    struct Case {
        const char* name;
        std::vector<Keystroke> presses;
        std::vector<ArrowKey> deliveries;
    };
    const Case cases[] = {
        {"Up then Left", {up_key, left_key}, {ArrowKey::up, ArrowKey::left}},
        {"Up, Left, Up: the second Up is dropped",
         {up_key, left_key, up_key},
         {ArrowKey::up, ArrowKey::left}},
        {"all four and repeats",
         {down_key, right_key, down_key, up_key, left_key, right_key},
         {ArrowKey::down, ArrowKey::right, ArrowKey::up, ArrowKey::left}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        delivered.clear();
        for (const auto& k : c.presses) sim.press(k);
        for (std::size_t i = 1; i <= c.deliveries.size(); ++i) {
            kb().deliver_key_event();
            ASSERT_EQ(delivered.size(), i);
        }
        EXPECT_EQ(delivered, c.deliveries);
        deliver_all();
        EXPECT_EQ(delivered, c.deliveries);
    }
}

TEST_F(ArrowKeys, ScreenWritesAndIdleCountsAreCheckPoints) {
    sim.press(up_key);
    sim.press(left_key);
    sim.press(down_key);
    auto& screen = sim.console.screen;
    screen.write_text("a");
    EXPECT_EQ(delivered.size(), 1u);
    screen.read_glyph(1, 1);
    EXPECT_EQ(delivered.size(), 2u);
    sim.console.idle_counts(5);
    EXPECT_EQ(delivered, (std::vector<ArrowKey>{ArrowKey::up, ArrowKey::left, ArrowKey::down}));
}

// A count is 10 us of the clock: the delay count the player types is a pace in those units
// (10,000 gives about ten passes a second), so a longer count would slow every game.
TEST(Counts, LastTheirLengthOnTheClock) {
    struct Case {
        int counts;
        Duration minimum;
        Duration lasts;
    };
    const Case cases[] = {
        {1, 0us, 10us}, {1'000, 0us, 10ms}, {10'000, 0us, 100ms}, {0, 0us, 0us},
        {-5, 0us, 0us}, {25, 35ms, 35ms},   {5'000, 35ms, 50ms},
    };
    for (const Case& c : cases) {
        SimConsole sim;
        const Duration start = sim.timebase.now();
        sim.console.idle_counts(c.counts, c.minimum);
        EXPECT_EQ(sim.timebase.now() - start, c.lasts)
            << c.counts << " counts, at least " << c.minimum.count() << " ns";
    }
}

TEST_F(ArrowKeys, AHandlerIsNeverInterruptedByTheNextEvent) {
    // A handler that reaches a check point of its own (a screen write) does not get the next
    // event delivered inside it.
    std::vector<std::string> log;
    kb().bind_key_event(ArrowKey::up, [&] {
        log.push_back("up begins");
        sim.console.screen.write_text("x");
        log.push_back("up ends");
    });
    kb().bind_key_event(ArrowKey::left, [&] { log.push_back("left"); });
    sim.press(up_key);
    sim.press(left_key);
    kb().deliver_key_event();
    EXPECT_EQ(log, (std::vector<std::string>{"up begins", "up ends"}));
    kb().deliver_key_event();
    EXPECT_EQ(log, (std::vector<std::string>{"up begins", "up ends", "left"}));
}

TEST(KeyEvents, PressesBeforeTheHandlerIsBoundWaitAsPending) {
    SimConsole sim;
    Keyboard& kb = sim.console.keyboard;
    std::vector<ArrowKey> delivered;
    kb.key_event_on(ArrowKey::left);
    kb.key_event_on(ArrowKey::up);
    sim.press(left_key);
    sim.press(left_key);  // already pending: dropped
    sim.press(up_key);
    EXPECT_FALSE(kb.event_waiting());  // nothing to run yet
    kb.deliver_key_event();
    EXPECT_EQ(kb.poll_key(), "");  // taken as events, not typed

    // Each is queued as its handler is bound, in binding order.
    kb.bind_key_event(ArrowKey::up, [&] { delivered.push_back(ArrowKey::up); });
    EXPECT_TRUE(kb.event_waiting());
    kb.bind_key_event(ArrowKey::left, [&] { delivered.push_back(ArrowKey::left); });
    for (int i = 0; i < 5; ++i) kb.deliver_key_event();
    EXPECT_EQ(delivered, (std::vector<ArrowKey>{ArrowKey::up, ArrowKey::left}));

    // Binding again (a new game) neither loses nor doubles a queued event.
    sim.press(up_key);
    kb.bind_key_event(ArrowKey::up, [&] { delivered.push_back(ArrowKey::down); });
    for (int i = 0; i < 5; ++i) kb.deliver_key_event();
    EXPECT_EQ(delivered, (std::vector<ArrowKey>{ArrowKey::up, ArrowKey::left, ArrowKey::down}));
}

TEST(KeyEvents, CursorKeysWithTheirEventOffAreTypedKeys) {
    SimConsole sim;
    Keyboard& kb = sim.console.keyboard;
    int ups = 0;
    kb.bind_key_event(ArrowKey::up, [&] { ++ups; });
    sim.press(up_key);                     // bound but not on yet
    sim.press(Keystroke::key(59));         // F1
    sim.press(Keystroke::character('H'));  // the letter, not the key code 72
    kb.key_event_on(ArrowKey::up);
    sim.press(up_key);
    kb.deliver_key_event();
    EXPECT_EQ(ups, 1);

    EXPECT_EQ(kb.poll_key(), std::string("\0H", 2));
    EXPECT_EQ(kb.poll_key(), std::string("\0;", 2));
    EXPECT_EQ(kb.poll_key(), "H");
    EXPECT_EQ(kb.poll_key(), "");

    // After release the keys are ordinary keys again.
    kb.release();
    sim.press(up_key);
    kb.deliver_key_event();
    EXPECT_EQ(ups, 1);
    EXPECT_EQ(kb.poll_key(), std::string("\0H", 2));
}

// A press is sorted by its scan code alone: the keypad's 8, 4, 6, 2 with Num Lock on (the arrows'
// scan codes with a digit) steer while the events are on, and give their digit to the
// type-ahead buffer while they are off.
TEST(KeyEvents, TheKeypadsDigitsSteerByTheirScanCode) {
    struct Case {
        Keystroke press;
        ArrowKey steers;
        const char* typed;
    };
    const Case cases[] = {
        {Keystroke{key_code::up, '8'}, ArrowKey::up, "8"},
        {Keystroke{key_code::left, '4'}, ArrowKey::left, "4"},
        {Keystroke{key_code::right, '6'}, ArrowKey::right, "6"},
        {Keystroke{key_code::down, '2'}, ArrowKey::down, "2"},
    };
    for (const Case& c : cases) {
        SimConsole sim;
        Keyboard& kb = sim.console.keyboard;
        std::vector<ArrowKey> delivered;
        sim.press(c.press);  // events off: the digit is typed
        EXPECT_EQ(kb.poll_key(), c.typed);
        kb.key_event_on(c.steers);
        kb.bind_key_event(c.steers, [&delivered, k = c.steers] { delivered.push_back(k); });
        sim.press(c.press);
        kb.deliver_key_event();
        EXPECT_EQ(delivered, std::vector<ArrowKey>{c.steers}) << c.typed;
        EXPECT_EQ(kb.poll_key(), "") << c.typed << ": an event never reaches the type-ahead buffer";
    }
}

TEST(PollKey, ReturnsAtOnceAndKeepsTypedOrder) {
    SimConsole sim;
    Keyboard& kb = sim.console.keyboard;
    const auto before = sim.timebase.now();
    EXPECT_EQ(kb.poll_key(), "");
    EXPECT_EQ(sim.timebase.now(), before);

    sim.type("yn");
    EXPECT_TRUE(kb.anything_waiting());
    EXPECT_EQ(kb.poll_key(), "y");
    EXPECT_EQ(kb.poll_key(), "n");
    EXPECT_FALSE(kb.anything_waiting());
    EXPECT_EQ(kb.poll_key(), "");
}

TEST(PollKey, TypeAheadHoldsFifteenKeystrokes) {
    SimConsole sim;
    Keyboard& kb = sim.console.keyboard;
    sim.type("abcdefghijklmnopq");  // 17 keys: the last two are lost
    std::string got;
    for (std::string k; !(k = kb.poll_key()).empty();) got += k;
    EXPECT_EQ(got, "abcdefghijklmno");
    sim.type("z");  // room again
    EXPECT_EQ(kb.poll_key(), "z");
}

TEST(BreakRequest, CtrlCAndRequestBreakSetItAndPollTakesIt) {
    for (bool by_key : {true, false}) {
        SCOPED_TRACE(by_key ? "Ctrl-C" : "request_break");
        SimConsole sim;
        Keyboard& kb = sim.console.keyboard;
        int heard = 0;
        kb.add_break_listener([&] { ++heard; });
        sim.type("a");
        if (by_key) {
            sim.press(Keystroke::character(key_code::ctrl_c));
        } else {
            kb.request_break();
        }
        EXPECT_EQ(heard, 1);
        EXPECT_TRUE(kb.break_requested());
        // The break comes first and is taken by the poll that reports it.
        EXPECT_EQ(kb.poll_key(), "\x03");
        EXPECT_FALSE(kb.break_requested());
        EXPECT_EQ(kb.poll_key(), "a");
        EXPECT_EQ(kb.poll_key(), "");
    }
}

TEST(Wakeups, EveryPressAndBreakCutsTheNextWaitShort) {
    struct Case {
        const char* name;
        std::function<void(SimConsole&)> act;
    };
    const Case cases[] = {
        {"typed key", [](SimConsole& s) { s.type("a"); }},
        {"arrow event",
         [](SimConsole& s) {
             s.console.keyboard.key_event_on(ArrowKey::up);
             s.press(up_key);
         }},
        {"break", [](SimConsole& s) { s.console.keyboard.request_break(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SimConsole sim;
        c.act(sim);
        sim.timebase.wait_until(sim.timebase.now() + 1s);  // ends at once: woken
        EXPECT_EQ(sim.timebase.now(), Duration::zero());
        sim.timebase.wait_until(sim.timebase.now() + 1s);  // nothing new: sleeps
        EXPECT_EQ(sim.timebase.now(), Duration(1s));
    }
}

TEST(KeyboardThreads, PressesFromAnotherThreadReachTheWaitingEntryAndTheHandlers) {
    SKIP_WITHOUT_THREADS();
    // The terminal thread sorts keys while the game thread waits in the entry and then runs
    // check points; run under ThreadSanitizer this shows the sharing is sound.
    RealTimebase timebase;
    Screen screen;
    Keyboard kb(screen, timebase);
    screen.set_check_point([&] { kb.deliver_key_event(); });
    int ups = 0;
    kb.key_event_on(ArrowKey::up);
    kb.bind_key_event(ArrowKey::up, [&] { ++ups; });
    std::thread terminal([&] {
        for (char c : std::string("123")) {
            kb.press(up_key);
            kb.press(Keystroke::character(static_cast<std::uint8_t>(c)));
        }
        kb.press(Keystroke::character(key_code::enter));
    });
    EXPECT_EQ(kb.input_integer(), 123);
    terminal.join();
    for (int i = 0; i < 4; ++i) kb.deliver_key_event();
    EXPECT_GE(ups, 1);
    EXPECT_LE(ups, 3);
    EXPECT_FALSE(kb.event_waiting());
}

}  // namespace
}  // namespace console
