// SPDX-License-Identifier: GPL-2.0-or-later
// Conversion of one line entry to a 16-bit signed integer.
//
// Decimal numbers are converted exactly from their digits (no floating point), so an entry just
// below a half is never pushed over it by binary rounding: only the integer part and the first
// fraction digit matter for rounding halves away from zero.

#include <cstdint>
#include <string>

#include "console/ascii.hpp"
#include "console/keyboard.hpp"

namespace console {

namespace {

constexpr Conversion redo{Conversion::Status::redo, 0};
constexpr Conversion overflow{Conversion::Status::overflow, 0};
constexpr Conversion ok(std::int16_t v) {
    return {Conversion::Status::ok, v};
}

int hex_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// &H hex, &O or bare & octal: a 16-bit two's-complement pattern.
Conversion convert_pattern(const std::string& s) {
    std::size_t i = 1;  // after '&'
    int radix = 8;
    if (i < s.size() && upper(s[i]) == 'H') {
        radix = 16;
        ++i;
    } else if (i < s.size() && upper(s[i]) == 'O') {
        ++i;
    }
    std::uint32_t value = 0;
    bool too_big = false;
    for (; i < s.size(); ++i) {
        const int d = hex_value(s[i]);
        if (d < 0 || d >= radix) break;
        if (!too_big) {
            value = value * static_cast<std::uint32_t>(radix) + static_cast<std::uint32_t>(d);
            too_big = value > 0xFFFFu;
        }
    }
    if (i != s.size()) return redo;
    if (too_big) return overflow;
    return ok(static_cast<std::int16_t>(static_cast<std::uint16_t>(value)));
}

Conversion convert_decimal(const std::string& s) {
    std::size_t i = 0;
    bool negative = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';

    // Significant digits (leading zeros dropped) and the count of them after the point.
    std::string digits;
    long fraction_digits = 0;
    bool point = false;
    for (; i < s.size(); ++i) {
        if (is_digit(s[i])) {
            if (digits.empty() && s[i] == '0') {
                if (point) ++fraction_digits;
                continue;
            }
            // Far more digits than any 16-bit value needs can only matter through their count
            // (integer digits) or not at all (fraction digits beyond the first); keep the string
            // bounded while counting what still shifts the point.
            if (digits.size() < 64) {
                digits.push_back(s[i]);
                if (point) ++fraction_digits;
            } else if (!point) {
                digits.push_back(s[i]);
            }
        } else if (s[i] == '.' && !point) {
            point = true;
        } else {
            break;
        }
    }

    long exponent = 0;
    if (i < s.size() && (upper(s[i]) == 'E' || upper(s[i]) == 'D')) {
        ++i;
        bool exponent_negative = false;
        if (i < s.size() && (s[i] == '+' || s[i] == '-')) exponent_negative = s[i++] == '-';
        for (; i < s.size() && is_digit(s[i]); ++i) {
            // Beyond this the value is either far too large or rounds to zero: saturate.
            if (exponent < 100000) exponent = exponent * 10 + (s[i] - '0');
        }
        if (exponent_negative) exponent = -exponent;
    }
    if (i < s.size() && (s[i] == '%' || s[i] == '!' || s[i] == '#')) ++i;
    if (i != s.size()) return redo;

    if (digits.empty()) return ok(0);

    // value = digits * 10^shift; the integer part has (size + shift) digits.
    const long shift = exponent - fraction_digits;
    const long integer_digits = static_cast<long>(digits.size()) + shift;
    if (integer_digits > 6) return overflow;  // at least 100000

    std::int64_t magnitude = 0;
    int first_fraction_digit = 0;
    if (integer_digits >= 0) {
        for (long k = 0; k < integer_digits; ++k) {
            const int d = k < static_cast<long>(digits.size()) ? digits[k] - '0' : 0;
            magnitude = magnitude * 10 + d;
        }
        if (integer_digits < static_cast<long>(digits.size())) {
            first_fraction_digit = digits[integer_digits] - '0';
        }
    }
    // integer_digits < 0: below 0.1, which rounds to 0.
    if (first_fraction_digit >= 5) ++magnitude;

    const std::int64_t value = negative ? -magnitude : magnitude;
    if (value < -32768 || value > 32767) return overflow;
    return ok(static_cast<std::int16_t>(value));
}

}  // namespace

Conversion convert_entry(std::string_view entry) {
    std::string s;
    s.reserve(entry.size());
    for (char c : entry) {
        if (c != ' ' && c != '\t') s.push_back(c);
    }
    if (s.empty()) return ok(0);
    if (s[0] == '&') return convert_pattern(s);
    return convert_decimal(s);
}

}  // namespace console
