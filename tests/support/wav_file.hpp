// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The one reader of the recordings the game writes (16-bit mono PCM WAV, a 44-byte header and
// the samples), for the audio tests and for tests/tools/wav_notes. Header only, so that a tool
// with no test library can use it.

#include <cstdint>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

namespace testing_support {

struct WavFile {
    int rate = 0;
    std::vector<std::int16_t> samples;
};

// Reads `path` strictly: every header field must be what the recorder writes and agree with
// the file's length. Throws std::runtime_error naming the first field that does not.
inline WavFile read_wav(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error(path + ": cannot be read");
    const std::vector<unsigned char> b{std::istreambuf_iterator<char>(in),
                                       std::istreambuf_iterator<char>()};
    auto le16 = [&](std::size_t at) { return static_cast<std::uint32_t>(b[at] | b[at + 1] << 8); };
    auto le32 = [&](std::size_t at) { return le16(at) | le16(at + 2) << 16; };
    auto text = [&](std::size_t at, std::size_t n) {
        return std::string(b.begin() + static_cast<long>(at),
                           b.begin() + static_cast<long>(at + n));
    };
    auto need = [&](bool ok, const char* what) {
        if (!ok) throw std::runtime_error(path + ": " + what);
    };
    need(b.size() >= 44, "shorter than a WAV header");
    need(text(0, 4) == "RIFF", "no RIFF tag");
    need(le32(4) == b.size() - 8, "RIFF size differs from the file");
    need(text(8, 8) == "WAVEfmt ", "no WAVE format chunk");
    need(le32(16) == 16, "format chunk not 16 bytes");
    need(le16(20) == 1, "not PCM");
    need(le16(22) == 1, "not mono");
    WavFile w;
    w.rate = static_cast<int>(le32(24));
    need(le32(28) == le32(24) * 2, "byte rate is not twice the sample rate");
    need(le16(32) == 2, "block align not 2");
    need(le16(34) == 16, "not 16 bits a sample");
    need(text(36, 4) == "data", "no data chunk");
    need(le32(40) == b.size() - 44, "data size differs from the file");
    need(b.size() % 2 == 0, "half a sample at the end");
    for (std::size_t i = 44; i + 1 < b.size(); i += 2)
        w.samples.push_back(static_cast<std::int16_t>(le16(i)));
    return w;
}

}  // namespace testing_support
