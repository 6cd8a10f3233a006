// SPDX-License-Identifier: GPL-2.0-or-later
// Music strings: what each text queues, how settings carry over, and which texts are errors.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/console.hpp"
#include "console/program_end.hpp"
#include "tests/sound/print.hpp"

namespace console {
namespace {

using Entries = std::vector<ToneEntry>;

ToneEntry note(std::uint16_t duration, std::uint16_t pitch) {
    return ToneEntry{duration, pitch};
}
ToneEntry rest(std::uint16_t duration) {
    return ToneEntry{duration, 0};
}

// A fresh sound service on simulated time, recording every entry as it is queued.
class MusicTest : public ::testing::Test {
  protected:
    MusicTest() {
        sound.set_tap([this](const ToneEntry& e) { queued.push_back(e); });
    }

    // The entries that one call of play_music queues.
    Entries play(std::string_view text) {
        queued.clear();
        sound.play_music(text);
        return queued;
    }

    // The message a text ends the program with ("" when it does not).
    std::string error_of(std::string_view text) {
        queued.clear();
        try {
            sound.play_music(text);
        } catch (const ProgramEnd& e) {
            return e.message();
        }
        return "";
    }

    SimConsole sim;
    Sound& sound = sim.console.sound;
    Entries queued;
};

struct Case {
    const char* setup;  // played first, its entries ignored
    std::string text;
    Entries expected;
};

TEST_F(MusicTest, TextsQueueTheirNotesAndPauses) {
    const std::vector<Case> cases = {
        {"", "", {}},
        {"mb", "", {}},
        // Defaults: tempo 120, octave 4, length 4, normal articulation.
        {"mb", "c", {note(254, 1047), rest(36)}},
        {"mb", "t255l64a", {note(7, 1760), rest(1)}},
        {"mb", "t255l1a", {note(479, 1760), rest(68)}},
        // Octave ends of the note table and the A of each octave.
        {"mbmlt255l64", "o0c", {note(8, 65)}},
        {"mbmlt255l64", "o6b", {note(8, 7902)}},
        {"mbmlt255l64",
         "o0ao1ao2ao3ao4ao5ao6a",
         {note(8, 110), note(8, 220), note(8, 440), note(8, 880), note(8, 1760), note(8, 3520),
          note(8, 7040)}},
        {"mbmlt255l64", "o0f#", {note(8, 93)}},
        // Sharps and flats stay within the octave.
        {"mbmlt255l64o4", "a-", {note(8, 1661)}},
        {"mbmlt255l64o4", "g#", {note(8, 1661)}},
        {"mbmlt255l64o4", "c#c+d-", {note(8, 1109), note(8, 1109), note(8, 1109)}},
        {"mbmlt255l64o4", "b-", {note(8, 1865)}},
        // A note's own length, 0 meaning the default, and dots.
        {"mbmlt120l4", "c8", {note(145, 1047)}},
        {"mbmlt120l8", "c0", {note(145, 1047)}},
        {"mbmlt120l4", "c.", {note(436, 1047)}},
        {"mbmlt120l4", "c4..", {note(654, 1047)}},
        {"mbmlt120l4", "c#8.", {note(217, 1109)}},
        // Articulation.
        {"mbt120l4", "msc", {note(218, 1047), rest(72)}},
        {"mbt120l4", "mlc", {note(291, 1047)}},
        {"mbt120l4msml", "mnc", {note(254, 1047), rest(36)}},
        {"mbmst255l64", "c", {note(6, 1047), rest(2)}},
        // Pauses are one rest entry, never split; "P0" does nothing.
        {"mbt120", "p4", {rest(291)}},
        {"mbt120", "p4.", {rest(436)}},
        {"mbt120", "p0", {}},
        {"mbt120", "p0..", {}},
        {"mbt120mll4", "p0c", {note(291, 1047)}},
        // Note numbers: octave and semitone from n, default length, the octave untouched.
        {"mbmlt255l64o2", "n1n84n0", {note(8, 65), note(8, 7902), rest(8)}},
        {"mbmlt255l64o2", "n46a", {note(8, 880), note(8, 440)}},
        {"mbmlt120l4", "n37.", {note(436, 523)}},
        {"mbmlt120l4", "n0.", {rest(436)}},
        // Signs before a command's number.
        {"mbml", "t+255l64o-0c", {note(8, 65)}},
        // Five digits are fine, leading zeros included.
        {"mbml", "t00255l00064o00004c", {note(8, 1047)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.setup) + " then " + c.text);
        SimConsole fresh;
        Entries got;
        fresh.console.sound.play_music(c.setup);
        fresh.console.sound.set_tap([&](const ToneEntry& e) { got.push_back(e); });
        fresh.console.sound.play_music(c.text);
        EXPECT_EQ(got, c.expected);
    }
}

TEST_F(MusicTest, BlanksSemicolonsAndCaseMakeNoDifference) {
    const std::vector<std::pair<std::string, std::string>> same = {
        {"mbt120l4c", "M B; T 1 2 0 ; L 4 C"},
        {"mbt255l16o3c#8.e-", "MBT255L16O3C#8.E-"},
        {"mbt200l32n40.", " m b t 2 0 0 ; l 3 2 ; n 4 0 . ;"},
        {"mbmlt150o1a16", "mb;ml;;t1;5;0 o 1 a 1 6"},
        {"mbmsl8o5g+.", "mBmSl8 O5 g + ."},
    };
    for (const auto& [plain, spaced] : same) {
        SCOPED_TRACE(spaced);
        SimConsole a, b;
        Entries ea, eb;
        a.console.sound.set_tap([&](const ToneEntry& e) { ea.push_back(e); });
        b.console.sound.set_tap([&](const ToneEntry& e) { eb.push_back(e); });
        a.console.sound.play_music(plain);
        b.console.sound.play_music(spaced);
        EXPECT_FALSE(ea.empty());
        EXPECT_EQ(ea, eb);
    }
}

TEST_F(MusicTest, SettingsPersistFromOneTextToTheNext) {
    play("mbt255o4l8c");
    play("o0l1");
    EXPECT_EQ(play("mbl64abce"), (Entries{note(7, 110), rest(1), note(7, 123), rest(1), note(7, 65),
                                          rest(1), note(7, 82), rest(1)}));
    // Articulation too.
    play("ms");
    EXPECT_EQ(play("c"), (Entries{note(6, 65), rest(2)}));
}

TEST_F(MusicTest, StoredNumbersStandInForACommandsNumber) {
    const std::string i255 = sound.number_reference(sound.store_integer(255));
    const std::string i64 = sound.number_reference(sound.store_integer(64));
    const std::string r2 = sound.number_reference(sound.store_real(2.5));     // 3
    const std::string r40 = sound.number_reference(sound.store_real(40.5));   // 41
    const std::string rneg = sound.number_reference(sound.store_real(-0.5));  // -1
    EXPECT_EQ(i255[0], 2);
    EXPECT_EQ(r2[0], 4);
    EXPECT_EQ(play("mbmlt=" + i255 + "l=" + i64 + "o=" + r2 + "a"), (Entries{note(8, 880)}));
    EXPECT_EQ(play("n=" + r40), (Entries{note(8, 659)}));
    EXPECT_EQ(play("p =" + i64), (Entries{rest(8)}));
    EXPECT_EQ(error_of("o=" + rneg), illegal_function_call_message);
    EXPECT_EQ(error_of("t=" + r2), illegal_function_call_message);
    // The reference's own bytes are taken as they stand, blanks and semicolons included.
    while (sound.store_integer(0) < 0x3b1f) {
    }
    const std::uint16_t h = sound.store_integer(6);
    ASSERT_EQ(h, 0x3b20);  // low byte a blank, high byte a semicolon
    EXPECT_EQ(play("o=" + sound.number_reference(h) + "a"), (Entries{note(8, 7040)}));
}

TEST_F(MusicTest, StoredTextsAreReadInPlace) {
    const std::uint16_t inner = sound.store_text("l64c");
    const std::uint16_t outer = sound.store_text("o2x" + sound.text_reference(inner) + "d");
    const std::string ref = sound.text_reference(outer);
    ASSERT_EQ(ref.size(), 3u);
    EXPECT_EQ(ref[0], 3);
    EXPECT_EQ(static_cast<unsigned char>(ref[1]), outer & 0xff);
    EXPECT_EQ(static_cast<unsigned char>(ref[2]), outer >> 8);
    // Settings made inside a referenced text stay made.
    EXPECT_EQ(play("mbmlt255 x" + ref + "e"), (Entries{note(8, 262), note(8, 294), note(8, 330)}));
}

// The three characters after "X" are the reference as they stand: a blank or a semicolon there
// is its first character (no stored-text kind), and no case is folded in its bytes, so texts
// whose handles differ only in the case of a letter are different texts.
TEST_F(MusicTest, AStoredTextReferenceIsTakenAsItStands) {
    const std::uint16_t notes = sound.store_text("c");
    const std::string ref = sound.text_reference(notes);
    play("mbmlt255l64");
    ASSERT_EQ(play("x" + ref), (Entries{note(8, 1047)}));
    EXPECT_EQ(error_of("x " + ref), type_mismatch_message);
    EXPECT_EQ(error_of("x;" + ref), type_mismatch_message);

    while (sound.store_text("") < 'A' - 1) {
    }
    ASSERT_EQ(sound.store_text("d"), 'A');
    while (sound.store_text("") < 'a' - 1) {
    }
    ASSERT_EQ(sound.store_text("e"), 'a');
    ASSERT_EQ(sound.text_reference('A')[1], 'A');
    ASSERT_EQ(sound.text_reference('a')[1], 'a');
    EXPECT_EQ(play("x" + sound.text_reference('A')), (Entries{note(8, 1175)}));
    EXPECT_EQ(play("x" + sound.text_reference('a')), (Entries{note(8, 1319)}));
}

// "=" takes a stored real under either of its kind codes, 4 and 8.
TEST_F(MusicTest, AStoredRealIsTakenUnderKindFourAndKindEight) {
    const std::uint16_t h = sound.store_real(2.5);  // 3
    const std::string four = sound.number_reference(h);
    ASSERT_EQ(four[0], 4);
    const std::string eight = std::string(1, '\x08') + four.substr(1);
    play("mbmlt255l64");
    EXPECT_EQ(play("o=" + four + "a"), (Entries{note(8, 880)}));
    play("o4");
    EXPECT_EQ(play("o=" + eight + "a"), (Entries{note(8, 880)}));
    EXPECT_EQ(play("p=" + eight), (Entries{rest(182)}));  // 139776 / (255 * 3)
}

TEST_F(MusicTest, NestedReferencesStopAtTheDepthLimit) {
    // A chain of texts, each playing one note and referring to the next.
    const int depth = Sound::max_reference_depth;
    const std::uint16_t first = sound.store_text("");
    for (int i = 1; i <= depth + 1; ++i)
        sound.store_text("c x" + sound.text_reference(static_cast<std::uint16_t>(first + i + 1)));
    const std::uint16_t last = sound.store_text("d");
    ASSERT_EQ(last, first + depth + 2);
    play("mbmlt255l64");
    // Entering the chain `depth` texts from its end reads all of it.
    const std::string in_reach =
        "x" + sound.text_reference(static_cast<std::uint16_t>(last - depth + 1));
    EXPECT_EQ(play(in_reach).size(), static_cast<std::size_t>(depth));
    // One text more is one reference too deep: the notes read before it stay queued.
    EXPECT_EQ(error_of("x" + sound.text_reference(static_cast<std::uint16_t>(last - depth))),
              illegal_function_call_message);
    EXPECT_EQ(queued.size(), static_cast<std::size_t>(depth));
    EXPECT_EQ(queued.back(), note(8, 1047));
}

TEST_F(MusicTest, ATextThatRefersToItselfEndsWithAnErrorInsteadOfHanging) {
    const std::uint16_t self = static_cast<std::uint16_t>(sound.store_text("") + 1);
    ASSERT_EQ(sound.store_text("mbmlt255l64 a x" + sound.text_reference(self)), self);
    EXPECT_EQ(error_of("x" + sound.text_reference(self)), illegal_function_call_message);
    EXPECT_EQ(queued.size(), static_cast<std::size_t>(Sound::max_reference_depth));
}

struct ErrorCase {
    std::string text;
    const char* message;
    Entries before;  // what the text queued before the error
};

TEST_F(MusicTest, BadTextsEndTheProgramAndKeepWhatWasRead) {
    const std::string self_kind_1 = std::string("x") + '\x01' + '\0' + '\0';
    const std::vector<ErrorCase> cases = {
        {"<", illegal_function_call_message, {}},
        {">", illegal_function_call_message, {}},
        {",", illegal_function_call_message, {}},
        {"1", illegal_function_call_message, {}},
        {".", illegal_function_call_message, {}},
        {"#", illegal_function_call_message, {}},
        {"h", illegal_function_call_message, {}},
        {"\xe9", illegal_function_call_message, {}},
        // Commands without their number, or with one out of range.
        {"t", illegal_function_call_message, {}},
        {"tc", illegal_function_call_message, {}},
        {"t-", illegal_function_call_message, {}},
        {"t+-1", illegal_function_call_message, {}},
        {"o7", illegal_function_call_message, {}},
        {"o-1", illegal_function_call_message, {}},
        {"l0", illegal_function_call_message, {}},
        {"l65", illegal_function_call_message, {}},
        {"t31", illegal_function_call_message, {}},
        {"t256", illegal_function_call_message, {}},
        {"t300", illegal_function_call_message, {}},
        {"p65", illegal_function_call_message, {}},
        {"n85", illegal_function_call_message, {}},
        {"c65", illegal_function_call_message, {}},
        {"l4.", illegal_function_call_message, {}},
        {"t000120", illegal_function_call_message, {}},
        {"b#", illegal_function_call_message, {}},
        {"c-", illegal_function_call_message, {}},
        {"e#", illegal_function_call_message, {}},
        {"e+", illegal_function_call_message, {}},
        {"f-", illegal_function_call_message, {}},
        {"m", illegal_function_call_message, {}},
        {"m  ", illegal_function_call_message, {}},
        {"mq", illegal_function_call_message, {}},
        {"x", illegal_function_call_message, {}},
        {std::string("x") + '\x03' + '\0', illegal_function_call_message, {}},
        {self_kind_1, type_mismatch_message, {}},
        {std::string("x") + '\x03' + '\x70' + '\x70',
         illegal_function_call_message,
         {}},  // no such text
        {std::string("t=") + '\x03' + '\0' + '\0', type_mismatch_message, {}},
        {std::string("t=") + '\x02' + '\0', illegal_function_call_message, {}},
        {std::string("t=") + '\x02' + '\x70' + '\x70',
         illegal_function_call_message,
         {}},  // no such number
        // A dotted duration must stay below 65536 fast ticks: 4368 fast ticks dotted 6 times is
        // 49753, 7 times would be 74629.
        {"t32l1ml c......", "", {note(49753, 1047)}},
        {"t32l1ml c.......", illegal_function_call_message, {}},
        {"t32l1 p1.......", illegal_function_call_message, {}},
        // What was read before the error stays done.
        {"mlt255l64cd!e", illegal_function_call_message, {note(8, 1047), note(8, 1175)}},
        {"mlt255l64c o9 d", illegal_function_call_message, {note(8, 1047)}},
    };
    for (const ErrorCase& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.text));
        SimConsole fresh;
        Entries got;
        fresh.console.sound.play_music("mb");
        fresh.console.sound.set_tap([&](const ToneEntry& e) { got.push_back(e); });
        std::string message;
        try {
            fresh.console.sound.play_music(c.text);
        } catch (const ProgramEnd& e) {
            message = e.message();
            EXPECT_EQ(e.kind(), ProgramEnd::Kind::error);
        }
        EXPECT_EQ(message, c.message);
        EXPECT_EQ(got, c.before);
    }
}

TEST_F(MusicTest, SettingsChangedBeforeAnErrorStayChanged) {
    EXPECT_EQ(error_of("mbmlt255l64o0 q"), illegal_function_call_message);
    EXPECT_EQ(play("a"), (Entries{note(8, 110)}));
}

}  // namespace
}  // namespace console
