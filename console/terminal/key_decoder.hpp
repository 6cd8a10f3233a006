// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// Turns the bytes a terminal sends into the keys a PC keyboard gives, through the one PC key
// table: printable ASCII, Enter, Backspace, Tab, Esc and the Ctrl keys; Alt (ESC before a key)
// with its Alt code; the arrows, Home, End, PgUp, PgDn, Insert, Delete, Shift-Tab and F1..F12
// (any modifier, normal or application keypad mode, where the keypad's digits are told apart).
// A broken or unknown escape sequence, and every byte of a non-ASCII character, is dropped
// without losing the keys that follow it.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "console/keyboard.hpp"

namespace console::terminal {

class KeyDecoder {
  public:
    // How long the reader waits for the rest of an escape sequence before taking a lone ESC as
    // the Esc key.
    static constexpr std::chrono::milliseconds escape_timeout{50};

    void feed(std::uint8_t byte, std::vector<Keystroke>& out);
    void feed(std::span<const std::uint8_t> bytes, std::vector<Keystroke>& out) {
        for (std::uint8_t b : bytes) feed(b, out);
    }

    // Whether an escape sequence has begun and is not complete yet.
    bool pending() const { return state_ != State::ground; }
    // Nothing more came within escape_timeout: a lone ESC is the Esc key; an unfinished sequence
    // is dropped.
    void expire(std::vector<Keystroke>& out);

  private:
    enum class State { ground, escape, csi, ss3, linux_function };
    static constexpr std::size_t max_parameters = 16;

    void ground(std::uint8_t byte, std::vector<Keystroke>& out);
    void finish_csi(std::uint8_t final_byte, std::vector<Keystroke>& out);
    void finish_ss3(std::uint8_t final_byte, std::vector<Keystroke>& out);
    int first_parameter() const;
    void reset();

    State state_ = State::ground;
    std::string parameters_;
    bool intermediate_ = false;
    bool overflow_ = false;
};

}  // namespace console::terminal
