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

// Arrow finals of both CSI and SS3 forms.
bool arrow(std::uint8_t final_byte, std::vector<Keystroke>& out) {
    switch (final_byte) {
        case 'A':
            out.push_back(Keystroke::key(key_code::up));
            return true;
        case 'B':
            out.push_back(Keystroke::key(key_code::down));
            return true;
        case 'C':
            out.push_back(Keystroke::key(key_code::right));
            return true;
        case 'D':
            out.push_back(Keystroke::key(key_code::left));
            return true;
        default:
            return false;
    }
}

void function_key(int n, std::vector<Keystroke>& out) {
    if (n >= 1 && n <= 10) {
        out.push_back(Keystroke::key(static_cast<std::uint8_t>(key_code::f1 + n - 1)));
    } else if (n == 11) {
        out.push_back(Keystroke::key(key_code::f11));
    } else if (n == 12) {
        out.push_back(Keystroke::key(key_code::f12));
    }
}

// Home and End as the finals H and F (CSI and SS3 forms alike).
bool home_or_end(std::uint8_t final_byte, std::vector<Keystroke>& out) {
    if (final_byte == 'H') {
        out.push_back(Keystroke::key(key_code::home));
        return true;
    }
    if (final_byte == 'F') {
        out.push_back(Keystroke::key(key_code::end));
        return true;
    }
    return false;
}

// The editing and function keys of the form CSI n ~ (VT220, xterm, the Linux console, rxvt).
void tilde_key(int n, std::vector<Keystroke>& out) {
    switch (n) {
        case 1:
        case 7:
            out.push_back(Keystroke::key(key_code::home));
            return;
        case 2:
            out.push_back(Keystroke::key(key_code::insert));
            return;
        case 3:
            out.push_back(Keystroke::key(key_code::del));
            return;
        case 4:
        case 8:
            out.push_back(Keystroke::key(key_code::end));
            return;
        case 5:
            out.push_back(Keystroke::key(key_code::page_up));
            return;
        case 6:
            out.push_back(Keystroke::key(key_code::page_down));
            return;
        default:
            break;
    }
    if (n >= 11 && n <= 15) {
        function_key(n - 10, out);  // F1..F5
    } else if (n >= 17 && n <= 21) {
        function_key(n - 11, out);  // F6..F10
    } else if (n == 23 || n == 24) {
        function_key(n - 12, out);  // F11, F12
    }
    // Anything else (pasted-text brackets, keys a PC has not) is no key.
}

}  // namespace

void KeyDecoder::expire(std::vector<Keystroke>& out) {
    if (state_ == State::escape) out.push_back(Keystroke::character(key_code::escape));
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
                out.push_back(Keystroke::character(key_code::escape));
            } else {
                // ESC before an ordinary key (Alt held): the key counts, the ESC does not.
                reset();
                ground(byte, out);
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
                function_key(byte - 'A' + 1, out);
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
    } else if (byte == '\r' || byte == '\n') {
        // A line feed is Enter too: terminals and pastes send it for the key.
        out.push_back(Keystroke::character(key_code::enter));
    } else if (byte == 8 || byte == 127) {
        out.push_back(Keystroke::character(key_code::backspace));
    } else if (byte >= 1 && byte <= 126) {
        // Printable ASCII, and the control keys as the PC gives them: Tab 9, Ctrl-A..Ctrl-Z 1..26
        // (those the terminal does not turn into signals; Ctrl-C only comes here when it does
        // not, and the line entry takes it), Ctrl-\ Ctrl-] Ctrl-^ Ctrl-_ 28..31.
        out.push_back(Keystroke::character(byte));
    }
    // NUL and every byte of a non-ASCII character are dropped.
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
    if (arrow(final_byte, out)) return;
    // F1..F4, Home and End carry no parameter or 1 (with a modifier); other parameters make it a
    // position report.
    const bool plain = parameters_.empty() || first_parameter() == 1;
    if (final_byte >= 'P' && final_byte <= 'S') {
        if (plain) function_key(final_byte - 'P' + 1, out);
        return;
    }
    if (final_byte == 'H' || final_byte == 'F') {
        if (plain) home_or_end(final_byte, out);
        return;
    }
    if (final_byte == 'Z') {
        out.push_back(Keystroke::key(key_code::back_tab));
        return;
    }
    if (final_byte == '~') tilde_key(first_parameter(), out);
}

void KeyDecoder::finish_ss3(std::uint8_t final_byte, std::vector<Keystroke>& out) {
    if (!parameters_.empty() && parameters_[0] >= '<') return;
    if (arrow(final_byte, out) || home_or_end(final_byte, out)) return;
    if (final_byte >= 'P' && final_byte <= 'S') {
        function_key(final_byte - 'P' + 1, out);
    } else if (final_byte == 'M') {
        out.push_back(Keystroke::character(key_code::enter));  // keypad Enter
    } else if (final_byte >= 'j' && final_byte <= 'y') {
        // Application keypad: * + , - . / and the digits.
        out.push_back(Keystroke::character(static_cast<std::uint8_t>(final_byte - 'j' + '*')));
    }
}

}  // namespace console::terminal
