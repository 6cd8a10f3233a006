// SPDX-License-Identifier: GPL-2.0-or-later
#include "console/terminal/key_decoder.hpp"

namespace console::terminal {
namespace {

constexpr std::uint8_t esc = 0x1B;

bool is_parameter(std::uint8_t b) {
    return b >= 0x30 && b <= 0x3F;
}
bool is_intermediate(std::uint8_t b) {
    return b >= 0x20 && b <= 0x2F;
}
bool is_final(std::uint8_t b) {
    return b >= 0x40 && b <= 0x7E;
}

void emit(std::optional<Keystroke> key, std::vector<Keystroke>& out) {
    if (key) out.push_back(*key);
}

void emit(KeyPosition position, Modifiers held, std::vector<Keystroke>& out) {
    emit(pc_key(position, held), out);
}

// Arrow finals of both CSI and SS3 forms.
bool arrow(std::uint8_t final_byte, Modifiers held, std::vector<Keystroke>& out) {
    switch (final_byte) {
        case 'A':
            emit(KeyPosition::up, held, out);
            return true;
        case 'B':
            emit(KeyPosition::down, held, out);
            return true;
        case 'C':
            emit(KeyPosition::right, held, out);
            return true;
        case 'D':
            emit(KeyPosition::left, held, out);
            return true;
        default:
            return false;
    }
}

void function_key(int n, Modifiers held, std::vector<Keystroke>& out) {
    if (n >= 1 && n <= 12) {
        emit(static_cast<KeyPosition>(static_cast<int>(KeyPosition::f1) + n - 1), held, out);
    }
}

// Home and End as the finals H and F (CSI and SS3 forms alike).
bool home_or_end(std::uint8_t final_byte, Modifiers held, std::vector<Keystroke>& out) {
    if (final_byte == 'H') {
        emit(KeyPosition::home, held, out);
        return true;
    }
    if (final_byte == 'F') {
        emit(KeyPosition::end, held, out);
        return true;
    }
    return false;
}

// The editing and function keys of the form CSI n ~ (VT220, xterm, the Linux console, rxvt).
void tilde_key(int n, Modifiers held, std::vector<Keystroke>& out) {
    switch (n) {
        case 1:
        case 7:
            emit(KeyPosition::home, held, out);
            return;
        case 2:
            emit(KeyPosition::insert, held, out);
            return;
        case 3:
            emit(KeyPosition::del, held, out);
            return;
        case 4:
        case 8:
            emit(KeyPosition::end, held, out);
            return;
        case 5:
            emit(KeyPosition::page_up, held, out);
            return;
        case 6:
            emit(KeyPosition::page_down, held, out);
            return;
        default:
            break;
    }
    if (n >= 11 && n <= 15) {
        function_key(n - 10, held, out);  // F1..F5
    } else if (n >= 17 && n <= 21) {
        function_key(n - 11, held, out);  // F6..F10
    } else if (n == 23 || n == 24) {
        function_key(n - 12, held, out);  // F11, F12
    }
    // Anything else (pasted-text brackets, keys a PC has not) is no key.
}

// A byte typed with nothing before it, or after an ESC (Alt held): a control byte is its key
// (Alt does not change those), a printable one its character key, a letter with Alt its Alt code.
void plain_byte(std::uint8_t byte, bool alt, std::vector<Keystroke>& out) {
    Modifiers held;
    held.alt = alt;
    switch (byte) {
        case '\r':
            emit(KeyPosition::enter, {}, out);
            return;
        case '\t':
            emit(KeyPosition::tab, {}, out);
            return;
        case 8:
        case 127:
            emit(KeyPosition::backspace, {}, out);
            return;
        case esc:
            emit(KeyPosition::escape, {}, out);
            return;
        default:
            break;
    }
    if (byte >= 1 && byte <= 26) {
        // Ctrl and a letter (Ctrl-J the line feed, as on the PC); Ctrl-C only comes here when
        // the terminal does not make it a signal, and is the break all the same.
        Modifiers ctrl;
        ctrl.ctrl = true;
        emit(pc_key(static_cast<char>('a' + byte - 1), ctrl), out);
    } else if (byte >= 28 && byte <= 31) {
        Modifiers ctrl;
        ctrl.ctrl = true;
        constexpr char keys[] = {'\\', ']', '6', '-'};
        emit(pc_key(keys[byte - 28], ctrl), out);
    } else if (byte >= 32 && byte <= 126) {
        char c = static_cast<char>(byte);
        if (c >= 'A' && c <= 'Z' && alt) c = static_cast<char>(c - 'A' + 'a');
        // Alt with a letter gives its Alt code. Before anything else an ESC may as well be the
        // Esc key pressed just before: the key counts, the ESC does not.
        if (!(c >= 'a' && c <= 'z')) held.alt = false;
        emit(pc_key(c, held), out);
    }
    // NUL and every byte of a non-ASCII character are dropped.
}

// The modifiers of a CSI or SS3 key: its second parameter, 1 + Shift 1, Alt 2, Ctrl 4.
Modifiers modifiers_of(const std::string& parameters) {
    const auto semicolon = parameters.find(';');
    Modifiers held;
    if (semicolon == std::string::npos) return held;
    int m = 0;
    for (std::size_t i = semicolon + 1; i < parameters.size(); ++i) {
        const char c = parameters[i];
        if (c < '0' || c > '9' || m > 1000) break;
        m = m * 10 + (c - '0');
    }
    if (m < 1) return held;
    held.shift = ((m - 1) & 1) != 0;
    held.alt = ((m - 1) & 2) != 0;
    held.ctrl = ((m - 1) & 4) != 0;
    return held;
}

}  // namespace

void KeyDecoder::expire(std::vector<Keystroke>& out) {
    if (state_ == State::escape) emit(KeyPosition::escape, {}, out);
    reset();
}

void KeyDecoder::reset() {
    state_ = State::ground;
    parameters_.clear();
    intermediate_ = false;
    overflow_ = false;
}

void KeyDecoder::feed(std::uint8_t byte, std::vector<Keystroke>& out) {
    switch (state_) {
        case State::ground:
            ground(byte, out);
            return;
        case State::escape:
            if (byte == '[') {
                state_ = State::csi;
            } else if (byte == 'O') {
                state_ = State::ss3;
            } else if (byte == esc) {
                // A second ESC: the first was the Esc key alone.
                emit(KeyPosition::escape, {}, out);
            } else {
                // ESC before an ordinary key: Alt held with it.
                reset();
                plain_byte(byte, true, out);
            }
            return;
        case State::csi:
        case State::ss3:
            if (is_parameter(byte) && !intermediate_) {
                if (parameters_.size() < max_parameters) {
                    parameters_ += static_cast<char>(byte);
                } else {
                    overflow_ = true;
                }
            } else if (is_intermediate(byte)) {
                intermediate_ = true;
            } else if (is_final(byte)) {
                if (state_ == State::csi && byte == '[' && parameters_.empty() && !intermediate_) {
                    state_ = State::linux_function;  // ESC [ [ A .. E: F1..F5 of the Linux console
                    return;
                }
                // An intermediate or overlong parameters: not a key, dropped whole.
                if (!overflow_ && !intermediate_) {
                    if (state_ == State::csi) {
                        finish_csi(byte, out);
                    } else {
                        finish_ss3(byte, out);
                    }
                }
                reset();
            } else {
                // A control byte or a non-ASCII byte cannot be part of a sequence: the sequence is
                // broken, and the byte starts afresh.
                reset();
                ground(byte, out);
            }
            return;
        case State::linux_function:
            if (byte >= 'A' && byte <= 'E') {
                reset();
                function_key(byte - 'A' + 1, {}, out);
            } else if (is_final(byte) || is_parameter(byte) || is_intermediate(byte)) {
                reset();
            } else {
                reset();
                ground(byte, out);
            }
            return;
    }
}

void KeyDecoder::ground(std::uint8_t byte, std::vector<Keystroke>& out) {
    if (byte == esc) {
        state_ = State::escape;
    } else {
        plain_byte(byte, false, out);
    }
}

int KeyDecoder::first_parameter() const {
    int value = 0;
    for (char c : parameters_) {
        if (c < '0' || c > '9') break;
        value = value * 10 + (c - '0');
        if (value > 1000) return -1;
    }
    return value;
}

void KeyDecoder::finish_csi(std::uint8_t final_byte, std::vector<Keystroke>& out) {
    // Private markers (< = > ?) open replies and reports, never keys.
    if (!parameters_.empty() && parameters_[0] >= '<') return;
    const Modifiers held = modifiers_of(parameters_);
    if (arrow(final_byte, held, out)) return;
    // F1..F4, Home and End carry no parameter or 1 (with a modifier); other parameters make it a
    // position report.
    const bool plain = parameters_.empty() || first_parameter() == 1;
    if (final_byte >= 'P' && final_byte <= 'S') {
        if (plain) function_key(final_byte - 'P' + 1, held, out);
        return;
    }
    if (final_byte == 'H' || final_byte == 'F') {
        if (plain) home_or_end(final_byte, held, out);
        return;
    }
    if (final_byte == 'Z') {
        Modifiers shift = held;
        shift.shift = true;
        emit(KeyPosition::tab, shift, out);
        return;
    }
    if (final_byte == '~') tilde_key(first_parameter(), held, out);
}

void KeyDecoder::finish_ss3(std::uint8_t final_byte, std::vector<Keystroke>& out) {
    if (!parameters_.empty() && parameters_[0] >= '<') return;
    const Modifiers held = modifiers_of(parameters_);
    if (arrow(final_byte, held, out) || home_or_end(final_byte, held, out)) return;
    if (final_byte >= 'P' && final_byte <= 'S') {
        function_key(final_byte - 'P' + 1, held, out);
        return;
    }
    // The application keypad: a terminal in that mode tells the keypad's keys from the others,
    // and sends these while the keypad types digits.
    Modifiers digits;
    digits.num_lock = true;
    switch (final_byte) {
        case 'M':
            emit(KeyPosition::keypad_enter, held, out);
            return;
        case 'j':
            emit(KeyPosition::keypad_multiply, held, out);
            return;
        case 'k':
            emit(KeyPosition::keypad_plus, held, out);
            return;
        case 'l':
            emit(pc_key(',', {}), out);  // the keypad's comma, where it has one
            return;
        case 'm':
            emit(KeyPosition::keypad_minus, held, out);
            return;
        case 'n':
            emit(KeyPosition::keypad_period, digits, out);
            return;
        case 'o':
            emit(KeyPosition::keypad_divide, held, out);
            return;
        default:
            break;
    }
    if (final_byte >= 'p' && final_byte <= 'y') {
        emit(static_cast<KeyPosition>(static_cast<int>(KeyPosition::keypad_0) + final_byte - 'p'),
             digits, out);
    }
}

}  // namespace console::terminal
