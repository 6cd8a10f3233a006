// SPDX-License-Identifier: GPL-2.0-or-later
#include "console/terminal/key_decoder.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace console {
void PrintTo(const Keystroke& k, std::ostream* os) {
    *os << (k.special ? "key " : "char ") << int(k.code);
}
namespace terminal {
namespace {

using Keys = std::vector<Keystroke>;

Keystroke ch(char c) {
    return Keystroke::character(static_cast<std::uint8_t>(c));
}
Keystroke key(std::uint8_t code) {
    return Keystroke::key(code);
}
Keystroke fn(int n) {
    return Keystroke::key(static_cast<std::uint8_t>(59 + n - 1));
}
// The PC's codes, written out: the table checks them, not the names.
const Keystroke up = key(72), down = key(80), left = key(75), right = key(77), home = key(71),
                end = key(79), page_up = key(73), page_down = key(81), insert = key(82),
                del = key(83), enter = ch(13), backspace = ch(8);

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
    {"enter_cr_lf", "\r\n", {enter, enter}},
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
    {"keypad_application_mode", "\x1bOM\x1bOp\x1bOy\x1bOk", {enter, ch('0'), ch('9'), ch('+')}},
    {"keys_after_sequences", "a\x1b[Ab\x1bOPc", {ch('a'), up, ch('b'), fn(1), ch('c')}},
    {"editing_keys_csi_tilde",
     "\x1b[2~\x1b[3~\x1b[5~\x1b[6~\x1b[1~\x1b[4~",
     {insert, del, page_up, page_down, home, end}},
    {"home_end_rxvt_and_finals",
     "\x1b[7~\x1b[8~\x1b[H\x1b[F\x1bOH\x1bOF",
     {home, end, home, end, home, end}},
    {"modified_editing_keys", "\x1b[1;5H\x1b[3;2~\x1b[6;5~", {home, del, page_down}},
    {"f11_f12", "\x1b[23~\x1b[24~\x1b[24;2~", {key(133), key(134), key(134)}},
    {"shift_tab", "\x1b[Z", {key(15)}},
    {"unknown_sequences_dropped", "\x1b[25~\x1b[200~x\x1bOZ\x1b[2;3H\x1b[5F", {ch('x')}},
    {"reports_dropped", "\x1b[?1;2c\x1b[>0;95;0c\x1b[12;40R", {}},
    {"intermediate_dropped", "\x1b[1 Aq", {ch('q')}},
    {"broken_by_control_byte", "\x1b[1;\rx", {enter, ch('x')}},
    {"broken_by_escape", "\x1b[1\x1b[B", {down}},
    {"escape_then_sequence", "\x1b\x1b[A", {ch(27), up}},
    {"alt_key_keeps_key", "\x1bx", {ch('x')}},
    {"overlong_parameters", "\x1b[" + std::string(200, '1') + "Az", {ch('z')}},
    {"control_keys_as_pc_codes",
     "\x01\x02\x07\x09\x0b\x0c\x11\x13\x1a\x1c\x1f",
     {ch(1), ch(2), ch(7), ch(9), ch(11), ch(12), ch(17), ch(19), ch(26), ch(28), ch(31)}},
    {"nul_dropped", std::string("a\0b", 3), {ch('a'), ch('b')}},
    {"ctrl_c_byte", "\x03", {ch(3)}},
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
    {"lone_escape_is_the_esc_key", "\x1b", true, "[A", {ch(27), ch('['), ch('A')}},
    {"unfinished_sequence_dropped", "\x1b[1;5", true, "A", {ch('A')}},
    {"nothing_pending_between_keys", "x\x1b[A", false, "", {ch('x'), up}},
};

INSTANTIATE_TEST_SUITE_P(Waits, KeyDecoderExpiry, testing::ValuesIn(expiry_cases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace terminal
}  // namespace console
