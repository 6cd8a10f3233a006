// SPDX-License-Identifier: GPL-2.0-or-later
// Music strings: the reader of the note, pause, tempo, octave, length and mode commands and the
// references into stored values. Fills the tone queue through Sound::enqueue.
#include <algorithm>
#include <array>
#include <cmath>

#include "console/ascii.hpp"
#include "console/program_end.hpp"
#include "console/sound.hpp"

namespace console {

namespace {

// Octave 6, C to B, in hertz.
constexpr std::array<int, 12> top_octave = {4186, 4435, 4699, 4978, 5274, 5588,
                                            5920, 6272, 6645, 7040, 7459, 7902};

// Valid for octaves 0 to 6 and semitones 0 to 11. Each octave down halves the frequency, and the
// last bit shifted out is added back, so the result rounds to the nearest hertz: C in octave 2 is
// 4186 >> 4 = 261, the bit dropped last is 1, giving 262.
int note_hz(int octave, int semitone) {
    const int shift = 6 - octave;
    const int v = top_octave[static_cast<std::size_t>(semitone)];
    // Octave 6 must leave here, since the rounding below would shift by -1, which is undefined.
    if (shift == 0) return v;
    return (v >> shift) + ((v >> (shift - 1)) & 1);
}

constexpr std::uint32_t whole_note_ticks = 139776;  // fast ticks of a whole note at tempo 1

}  // namespace

// ---------------------------------------------------------------------------------------------
// Stored values.

std::uint16_t Sound::store_text(std::string text) {
    // The handle is the text's index, so entries must keep their places for as long as references
    // to them are in use.
    texts_.push_back(std::move(text));
    return static_cast<std::uint16_t>(texts_.size() - 1);
}

namespace {
std::string reference(char kind, std::uint16_t handle) {
    // Low byte first, as Reader::handle_of reads it: handle 300 becomes the bytes 44 and 1. Either
    // byte may be zero, so the result has to travel with its length, not as a C string.
    return std::string{kind, static_cast<char>(handle & 0xff), static_cast<char>(handle >> 8)};
}
}  // namespace

std::string Sound::text_reference(std::uint16_t handle) const {
    return reference(3, handle);
}

std::uint16_t Sound::store_integer(std::int16_t value) {
    numbers_.push_back(StoredNumber{false, value, 0.0});
    return static_cast<std::uint16_t>(numbers_.size() - 1);
}

std::uint16_t Sound::store_real(double value) {
    numbers_.push_back(StoredNumber{true, 0, value});
    return static_cast<std::uint16_t>(numbers_.size() - 1);
}

std::string Sound::number_reference(std::uint16_t handle) const {
    // An unknown handle is marked as an integer here; the error comes when stored_number looks it
    // up.
    const bool real = handle < numbers_.size() && numbers_[handle].real;
    return reference(real ? 4 : 2, handle);
}

// ---------------------------------------------------------------------------------------------
// Music strings.

class Sound::Reader {
  public:
    // Keeps only a view, so the text must outlive the Reader.
    Reader(Sound& sound, std::string_view text) : s_(sound), text_(text) {}

    bool at_end() {
        skip();
        return pos_ >= text_.size();
    }
    // Has no bounds check of its own: call it only right after at_end() has returned false.
    char next_command() { return upper(text_[pos_++]); }

    // Blanks and semicolons count for nothing anywhere.
    void skip() {
        while (pos_ < text_.size() && (text_[pos_] == ' ' || text_[pos_] == ';')) ++pos_;
    }
    // Letter case in the text is ignored, so `c` must be given in upper case. Blanks are passed
    // over even when the character doesn't match.
    bool take(char c) {
        skip();
        if (pos_ < text_.size() && upper(text_[pos_]) == c) {
            ++pos_;
            return true;
        }
        return false;
    }
    // The three characters of a reference, as they stand.
    std::string_view raw_reference() {
        // No skip() first: a handle byte may equal a blank or a semicolon (handle 32 has the low
        // byte 32), and skipping would tear the reference apart. pos_ never passes the end, so the
        // subtraction cannot wrap.
        if (text_.size() - pos_ < 3) illegal_function_call();
        const std::string_view r = text_.substr(pos_, 3);
        pos_ += 3;
        return r;
    }
    static std::uint16_t handle_of(std::string_view r) {
        // Without the unsigned casts, a byte above 127 could be sign-extended and spoil the other
        // half of the handle.
        return static_cast<std::uint16_t>(static_cast<unsigned char>(r[1]) |
                                          static_cast<unsigned char>(r[2]) << 8);
    }

    // Digits, at most five, blanks allowed between them; -1 when there are none.
    long digits() {
        long value = 0;
        int count = 0;
        for (;;) {
            skip();
            if (pos_ >= text_.size() || !is_digit(text_[pos_])) break;
            // Leading zeros count towards the five, and the limit keeps the value at 99999 or
            // below. "1 2" reads as 12.
            if (count == 5) illegal_function_call();
            value = value * 10 + (text_[pos_] - '0');
            ++count;
            ++pos_;
        }
        return count == 0 ? -1 : value;
    }

    // The number of "T", "L", "O", "P" or "N": digits with an optional sign, or "=" and a
    // reference to a stored number. A missing number is an error; so is one outside lo..hi.
    long argument(long lo, long hi) {
        long value = 0;
        if (take('=')) {
            const std::string_view r = raw_reference();
            value = s_.stored_number(r[0], handle_of(r));
        } else {
            bool negative = false;
            if (take('-'))
                negative = true;
            else
                take('+');
            value = digits();
            // Tested before the sign is applied, while -1 can still only mean that no digits came.
            if (value < 0) illegal_function_call();
            if (negative) value = -value;
        }
        if (value < lo || value > hi) illegal_function_call();
        return value;
    }

    // Dots after a note or pause: each makes the duration 3/2 of what it was.
    std::uint32_t dotted(std::uint32_t d) {
        while (take('.')) {
            // Rounds down at every dot: 291 becomes 436, then 654. The limit keeps the duration
            // within the 16 bits of a ToneEntry; from 4368 ticks (tempo 32, length 1) six dots
            // reach 49753 and the seventh is refused.
            d = d * 3 / 2;
            if (d >= 65536) illegal_function_call();
        }
        return d;
    }

  private:
    Sound& s_;
    std::string_view text_;
    std::size_t pos_ = 0;
};

long Sound::stored_number(char kind, std::uint16_t handle) const {
    // Kinds 4 and 8 both read a real, though number_reference writes only 2 and 4.
    if (kind != 2 && kind != 4 && kind != 8) type_mismatch();
    if (handle >= numbers_.size()) illegal_function_call();
    const StoredNumber& n = numbers_[handle];
    if (kind == 2) {
        if (n.real) type_mismatch();
        return n.integer;
    }
    if (!n.real) type_mismatch();
    const double r = std::round(n.value);  // halves away from zero
    // Phrased as a negated "in range" so that a NaN, which fails every comparison, is refused
    // before the cast.
    if (!(r >= -32768.0 && r <= 32767.0)) illegal_function_call();
    return static_cast<long>(r);
}

std::uint32_t Sound::note_ticks(int length) const {
    // Rounded down: tempo 120 and length 4 give 139776 / 480 = 291 ticks.
    return whole_note_ticks / static_cast<std::uint32_t>(tempo_ * length);
}

void Sound::queue_note(int pitch_hz, std::uint32_t d) {
    std::uint32_t sounding = d;
    std::uint32_t rest = 0;
    switch (articulation_) {
        case Articulation::normal:
            // Both parts round down separately, so a tick can be lost: 291 splits into 254
            // sounding and 36 silent. The minimum of 1 keeps a very short note from getting no
            // sounding time.
            sounding = std::max<std::uint32_t>(7 * d / 8, 1);
            rest = d / 8;
            break;
        case Articulation::staccato:
            sounding = std::max<std::uint32_t>(3 * d / 4, 1);
            rest = d / 4;
            break;
        case Articulation::legato:
            break;
    }
    enqueue(ToneEntry{static_cast<std::uint16_t>(sounding), static_cast<std::uint16_t>(pitch_hz)});
    // A frequency of 0 is a silence, as for the pauses in play().
    if (rest != 0) enqueue(ToneEntry{static_cast<std::uint16_t>(rest), 0});
}

void Sound::play_music(std::string_view text) {
    // A check point before the string is read: one waiting key handler may run here, ahead of the
    // first note.
    keyboard_.deliver_key_event();
    play(text, 0);
}

// Octave, length, tempo and mode live in the Sound, so they carry over from one string to the next
// and out of a referenced text. Notes are enqueued as they are read; those before a faulty command
// are already queued when the error is found.
void Sound::play(std::string_view text, int depth) {
    static constexpr std::array<int, 7> letter_semitone = {9, 11, 0, 2, 4, 5, 7};  // A..G
    Reader r(*this, text);
    while (!r.at_end()) {
        const char c = r.next_command();
        switch (c) {
            case 'A':
            case 'B':
            case 'C':
            case 'D':
            case 'E':
            case 'F':
            case 'G': {
                int semitone = letter_semitone[static_cast<std::size_t>(c - 'A')];
                if (r.take('#') || r.take('+')) {
                    // B sharp and C flat would fall outside the twelve semitones of the table; E
                    // sharp and F flat are refused as well.
                    if (c == 'B' || c == 'E') illegal_function_call();
                    ++semitone;
                } else if (r.take('-')) {
                    if (c == 'C' || c == 'F') illegal_function_call();
                    --semitone;
                }
                long length = r.digits();
                if (length > 64) illegal_function_call();
                // Both a missing length and an explicit 0 take the default set by "L".
                if (length <= 0) length = length_;
                const std::uint32_t d = r.dotted(note_ticks(static_cast<int>(length)));
                queue_note(note_hz(octave_, semitone), d);
                break;
            }
            case 'N': {
                const long n = r.argument(0, 84);
                const std::uint32_t d = r.dotted(note_ticks(length_));
                // Notes count from 1 at C of octave 0: 46 gives octave 3, semitone 9, which is 880
                // Hz, and 84 is the top B. The current octave is neither used nor changed.
                if (n == 0)
                    enqueue(ToneEntry{static_cast<std::uint16_t>(d), 0});
                else
                    queue_note(
                        note_hz(static_cast<int>((n - 1) / 12), static_cast<int>((n - 1) % 12)), d);
                break;
            }
            case 'P': {
                const long n = r.argument(0, 64);
                if (n == 0) {
                    r.dotted(1);  // "P0" does nothing, its dots included
                    break;
                }
                const std::uint32_t d = r.dotted(note_ticks(static_cast<int>(n)));
                // Enqueued directly, so the articulation doesn't split a pause.
                enqueue(ToneEntry{static_cast<std::uint16_t>(d), 0});
                break;
            }
            case 'O':
                octave_ = static_cast<int>(r.argument(0, 6));
                break;
            case 'L':
                length_ = static_cast<int>(r.argument(1, 64));
                break;
            case 'T':
                tempo_ = static_cast<int>(r.argument(32, 255));
                break;
            case 'M': {
                // Guards next_command() against a string ending in "M", and lets blanks stand
                // before the mode letter.
                if (r.at_end()) illegal_function_call();
                switch (r.next_command()) {
                    case 'N':
                        articulation_ = Articulation::normal;
                        break;
                    case 'L':
                        articulation_ = Articulation::legato;
                        break;
                    case 'S':
                        articulation_ = Articulation::staccato;
                        break;
                    case 'F':
                        background_ = false;
                        break;
                    case 'B':
                        background_ = true;
                        break;
                    default:
                        illegal_function_call();
                }
                break;
            }
            case 'X': {
                const std::string_view ref = r.raw_reference();
                if (ref[0] != 3) type_mismatch();
                const std::uint16_t handle = Reader::handle_of(ref);
                if (handle >= texts_.size()) illegal_function_call();
                // Stops a text that refers to itself, directly or through others, from recursing
                // without end.
                if (depth + 1 > max_reference_depth) illegal_function_call();
                // The nested Reader views this copy, so it stays valid even if texts_ grows or
                // changes meanwhile.
                const std::string referenced = texts_[handle];  // what it holds now
                play(referenced, depth + 1);
                break;
            }
            default:
                // Also reached by leftovers no command consumed, such as the dot in "O3.".
                illegal_function_call();
        }
    }
}

}  // namespace console
