// SPDX-License-Identifier: GPL-2.0-or-later
#include "console/terminal/key_decoder.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace console {
void PrintTo(const Keystroke& k, std::ostream* os) {
    *os << "scan " << int(k.scan_code) << " char " << int(k.char_code);
}
namespace terminal {
namespace {

using Keys = std::vector<Keystroke>;

// What the PC gives for a key, from the one PC key table (its own test pins the codes): the
// decoder's part is to find the key and its modifiers in the bytes.
Keystroke ch(char c, Modifiers held = {}) {
    return pc_key(c, held).value();
}
Keystroke ctrl(char c) {
    Modifiers held;
    held.ctrl = true;
    return ch(c, held);
}
Keystroke alt(char c) {
    Modifiers held;
    held.alt = true;
    return ch(c, held);
}
Keystroke at(KeyPosition p, Modifiers held = {}) {
    return pc_key(p, held).value();
}
Keystroke fn(int n) {
    return at(static_cast<KeyPosition>(static_cast<int>(KeyPosition::f1) + n - 1));
}
Keystroke keypad(KeyPosition p) {
    Modifiers held;
    held.num_lock = true;
    return at(p, held);
}
const Keystroke up = at(KeyPosition::up), down = at(KeyPosition::down),
                left = at(KeyPosition::left), right = at(KeyPosition::right),
                home = at(KeyPosition::home), end = at(KeyPosition::end),
                page_up = at(KeyPosition::page_up), page_down = at(KeyPosition::page_down),
                insert = at(KeyPosition::insert), del = at(KeyPosition::del),
                enter = at(KeyPosition::enter), backspace = at(KeyPosition::backspace),
                tab = at(KeyPosition::tab), escape = at(KeyPosition::escape);
const Keystroke shift_tab = [] {
    Modifiers held;
    held.shift = true;
    return at(KeyPosition::tab, held);
}();

Keys decode(const std::string& bytes) {
    KeyDecoder d;
    Keys out;
    for (unsigned char b : bytes) d.feed(b, out);
    return out;
}

struct Case {
    const char* name;
    std::string bytes;
    Keys keys;
};

void PrintTo(const Case& c, std::ostream* os) {
    *os << c.name;
}

class KeyDecoderTable : public testing::TestWithParam<Case> {};

TEST_P(KeyDecoderTable, DecodesWholeAndSplitAnywhere) {
    const Case& c = GetParam();
    EXPECT_EQ(decode(c.bytes), c.keys);
    // The same bytes in two reads, split at every place, give the same keys.
    for (std::size_t cut = 1; cut < c.bytes.size(); ++cut) {
        KeyDecoder d;
        Keys out;
        const auto* p = reinterpret_cast<const std::uint8_t*>(c.bytes.data());
        d.feed(std::span(p, cut), out);
        d.feed(std::span(p + cut, c.bytes.size() - cut), out);
        EXPECT_EQ(out, c.keys) << "split at " << cut;
    }
}

const Case cases[] = {
    {"printable", "az09 ~!", {ch('a'), ch('z'), ch('0'), ch('9'), ch(' '), ch('~'), ch('!')}},
    // A line feed is Ctrl-J, as on the PC; Enter sends the carriage return.
    {"enter_cr_and_ctrl_j", "\r\n", {enter, ctrl('j')}},
    {"backspace_and_del", "\x08\x7f", {backspace, backspace}},
    {"csi_arrows", "\x1b[A\x1b[B\x1b[C\x1b[D", {up, down, right, left}},
    {"ss3_arrows", "\x1bOA\x1bOB\x1bOC\x1bOD", {up, down, right, left}},
    {"modified_arrows", "\x1b[1;5A\x1b[1;2D\x1b[1;3B\x1b[5C", {up, left, down, right}},
    {"ss3_f1_f4", "\x1bOP\x1bOQ\x1bOR\x1bOS", {fn(1), fn(2), fn(3), fn(4)}},
    {"csi_f1_f4", "\x1b[11~\x1b[12~\x1b[13~\x1b[14~", {fn(1), fn(2), fn(3), fn(4)}},
    {"csi_f5_f10",
     "\x1b[15~\x1b[17~\x1b[18~\x1b[19~\x1b[20~\x1b[21~",
     {fn(5), fn(6), fn(7), fn(8), fn(9), fn(10)}},
    {"modified_function_keys", "\x1b[1;2P\x1b[15;5~", {fn(1), fn(5)}},
    {"linux_console_f1_f5", "\x1b[[A\x1b[[E", {fn(1), fn(5)}},
    // In application mode the keypad is told from the digits: its 8 is the arrow's scan code.
    {"keypad_application_mode",
     "\x1bOM\x1bOp\x1bOy\x1bOk\x1bOx\x1bOt\x1bOv\x1bOr",
     {enter, keypad(KeyPosition::keypad_0), keypad(KeyPosition::keypad_9),
      at(KeyPosition::keypad_plus), keypad(KeyPosition::keypad_8), keypad(KeyPosition::keypad_4),
      keypad(KeyPosition::keypad_6), keypad(KeyPosition::keypad_2)}},
    {"keys_after_sequences", "a\x1b[Ab\x1bOPc", {ch('a'), up, ch('b'), fn(1), ch('c')}},
    {"editing_keys_csi_tilde",
     "\x1b[2~\x1b[3~\x1b[5~\x1b[6~\x1b[1~\x1b[4~",
     {insert, del, page_up, page_down, home, end}},
    {"home_end_rxvt_and_finals",
     "\x1b[7~\x1b[8~\x1b[H\x1b[F\x1bOH\x1bOF",
     {home, end, home, end, home, end}},
    {"modified_editing_keys", "\x1b[1;5H\x1b[3;2~\x1b[6;5~", {home, del, page_down}},
    {"f11_f12", "\x1b[23~\x1b[24~\x1b[24;2~", {fn(11), fn(12), fn(12)}},
    {"shift_tab", "\x1b[Z", {shift_tab}},
    {"unknown_sequences_dropped", "\x1b[25~\x1b[200~x\x1bOZ\x1b[2;3H\x1b[5F", {ch('x')}},
    {"reports_dropped", "\x1b[?1;2c\x1b[>0;95;0c\x1b[12;40R", {}},
    {"intermediate_dropped", "\x1b[1 Aq", {ch('q')}},
    {"broken_by_control_byte", "\x1b[1;\rx", {enter, ch('x')}},
    {"broken_by_escape", "\x1b[1\x1b[B", {down}},
    {"escape_then_sequence", "\x1b\x1b[A", {escape, up}},
    // ESC before a key is Alt held with it: the PC's Alt code, which no question takes for the
    // letter.
    {"alt_letters_give_alt_codes", "\x1bn\x1bN", {alt('n'), alt('n')}},
    // Before another key the ESC may be the Esc key typed just before it: that key counts.
    {"escape_before_other_keys_is_dropped",
     "\x1b"
     "9\x1b-",
     {ch('9'), ch('-')}},
    {"alt_with_a_control_key_is_the_key", "\x1b\r\x1b\x7f", {enter, backspace}},
    {"overlong_parameters", "\x1b[" + std::string(200, '1') + "Az", {ch('z')}},
    {"control_keys_as_pc_codes",
     "\x01\x02\x07\x09\x0b\x0c\x11\x13\x1a\x1c\x1f",
     {ctrl('a'), ctrl('b'), ctrl('g'), tab, ctrl('k'), ctrl('l'), ctrl('q'), ctrl('s'), ctrl('z'),
      ctrl('\\'), ctrl('-')}},
    {"nul_dropped", std::string("a\0b", 3), {ch('a'), ch('b')}},
    {"ctrl_c_byte", "\x03", {ctrl('c')}},
    {"utf8_dropped",
     "\xc3\xa9\xe2\x98\xba"
     "b",
     {ch('b')}},
    {"high_byte_breaks_sequence",
     "\x1b[\xff"
     "A",
     {ch('A')}},
};

INSTANTIATE_TEST_SUITE_P(Sequences, KeyDecoderTable, testing::ValuesIn(cases),
                         [](const auto& info) { return std::string(info.param.name); });

// Bytes, then whether a sequence is still open, then the escape wait running out, then more
// bytes: what the reader gives in all.
struct ExpiryCase {
    const char* name;
    std::string before;
    bool pending;
    std::string after;
    Keys keys;
};

void PrintTo(const ExpiryCase& c, std::ostream* os) {
    *os << c.name;
}

class KeyDecoderExpiry : public testing::TestWithParam<ExpiryCase> {};

TEST_P(KeyDecoderExpiry, PendingUntilTheWaitRunsOut) {
    const ExpiryCase& c = GetParam();
    KeyDecoder d;
    Keys out;
    for (unsigned char b : c.before) d.feed(b, out);
    EXPECT_EQ(d.pending(), c.pending);
    d.expire(out);
    EXPECT_FALSE(d.pending());
    for (unsigned char b : c.after) d.feed(b, out);
    EXPECT_EQ(out, c.keys);
}

const ExpiryCase expiry_cases[] = {
    // After the wait "[A" is two ordinary keys, not an arrow.
    {"lone_escape_is_the_esc_key", "\x1b", true, "[A", {escape, ch('['), ch('A')}},
    {"unfinished_sequence_dropped", "\x1b[1;5", true, "A", {ch('A')}},
    {"nothing_pending_between_keys", "x\x1b[A", false, "", {ch('x'), up}},
};

INSTANTIATE_TEST_SUITE_P(Waits, KeyDecoderExpiry, testing::ValuesIn(expiry_cases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace terminal
}  // namespace console
