// SPDX-License-Identifier: GPL-2.0-or-later
// Lists the notes of a 16-bit mono WAV recording, one line each: start in seconds, length in
// seconds and frequency in Hz. A note is a run of square-wave periods; a stretch of more than
// `gap` without a period (a rest, or the decay after a note) ends it. With --raw, FILE holds
// bare 16-bit little-endian mono samples at RATE (a sound server's recording).
//   wav_notes [--raw RATE] FILE

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/support/wav_file.hpp"

int main(int argc, char** argv) {
    const bool raw = argc == 4 && std::string(argv[1]) == "--raw";
    if (argc != 2 && !raw) {
        std::fprintf(stderr, "usage: wav_notes [--raw RATE] FILE\n");
        return 2;
    }
    testing_support::WavFile wav;
    if (raw) {
        wav.rate = std::atoi(argv[2]);
        std::ifstream in(argv[3], std::ios::binary);
        const std::vector<unsigned char> b{std::istreambuf_iterator<char>(in),
                                           std::istreambuf_iterator<char>()};
        for (std::size_t i = 0; i + 1 < b.size(); i += 2)
            wav.samples.push_back(static_cast<std::int16_t>(b[i] | b[i + 1] << 8));
    } else {
        try {
            wav = testing_support::read_wav(argv[1]);
        } catch (const std::exception& e) {
            std::fprintf(stderr, "wav_notes: %s\n", e.what());
            return 1;
        }
    }
    if (wav.rate <= 0) {
        std::fprintf(stderr, "wav_notes: no sample rate\n");
        return 2;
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
