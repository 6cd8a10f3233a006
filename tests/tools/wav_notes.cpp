// SPDX-License-Identifier: GPL-2.0-or-later
// Lists the notes of a 16-bit mono WAV recording, one line each: start in seconds, length in
// seconds and frequency in Hz. A note is a run of square-wave periods; a stretch of more than
// `gap` without a period (a rest, or the decay after a note) ends it.
//   wav_notes FILE

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <exception>
#include <vector>

#include "tests/support/wav_file.hpp"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: wav_notes FILE\n");
        return 2;
    }
    testing_support::WavFile wav;
    try {
        wav = testing_support::read_wav(argv[1]);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "wav_notes: %s\n", e.what());
        return 1;
    }
    const double rate = wav.rate;
    std::vector<float> x;
    for (const std::int16_t v : wav.samples) x.push_back(v / 32768.0f);

    // Rising crossings of a hysteresis band, interpolated between samples: the decaying output
    // after a note falls through the band once and never rises through it again.
    constexpr float band = 0.05f;
    std::vector<double> rises;
    bool low = false;
    for (std::size_t i = 1; i < x.size(); ++i) {
        if (x[i] < -band) low = true;
        if (low && x[i] > band) {
            // Back to where the wave crossed zero on its way up.
            std::size_t j = i;
            while (j > 0 && x[j - 1] > 0) --j;
            const double at = j == 0 ? 0 : (j - 1) + (-x[j - 1]) / (x[j] - x[j - 1]);
            rises.push_back(at);
            low = false;
        }
    }

    const double gap = 0.010 * rate;
    std::size_t first = 0;
    for (std::size_t i = 1; i <= rises.size(); ++i) {
        if (i < rises.size() && rises[i] - rises[i - 1] < gap) continue;
        // rises[first .. i-1] is one note; its frequency from the whole run of periods.
        if (i - first >= 3) {
            const double periods = static_cast<double>(i - 1 - first);
            const double hz = rate * periods / (rises[i - 1] - rises[first]);
            const double length = (rises[i - 1] - rises[first]) / rate + 1 / hz;
            std::printf("%.4f %.4f %.2f\n", rises[first] / rate, length, hz);
        }
        first = i;
    }
    return 0;
}
