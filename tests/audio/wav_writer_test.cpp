// SPDX-License-Identifier: GPL-2.0-or-later
// The WAV file as the recorder writes it: valid from its first byte to its last.

#include "console/audio/wav_writer.hpp"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "tests/audio/audio_test_support.hpp"

namespace {

using namespace std::chrono_literals;
using audio_test::read_wav;
using audio_test::TempDir;
using audio_test::Wav;
using console::audio::WavWriter;

// ---- WAV writer ----

TEST(WavWriter, HeaderAndSamplesAreExactAndValidBeforeAndAfterFinish) {
    TempDir dir;
    const std::string path = dir.file("out.wav");
    // The extremes 32767 and -32768 stand beside 0, 1 and -1, so a swapped byte order, a lost sign
    // or a clipped sample would show in the comparison.
    const std::vector<std::int16_t> first{0, 1, -1, 32767, -32768, 1234};
    const std::vector<std::int16_t> second{-5, 6};
    {
        WavWriter wav(path, 44100);
        // The writer is still open here, so this passes only if the header has already reached the
        // file and isn't held back in a buffer.
        const Wav empty = read_wav(path);  // valid from the start
        EXPECT_EQ(empty.rate, 44100);
        EXPECT_TRUE(empty.samples.empty());

        // The rate changes after a header with 44100 is already on disk, so the next header update
        // must replace the old value and not only the sizes.
        wav.set_rate(48000);
        wav.write(first.data(), first.size());
        wav.update_header();  // what a crash after this point would leave
        const Wav mid = read_wav(path);
        EXPECT_EQ(mid.rate, 48000);
        EXPECT_EQ(mid.samples, first);

        wav.write(second.data(), second.size());
        // Six samples from the first write and two from the second: the count runs over all
        // writes.
        EXPECT_EQ(wav.samples_written(), 8u);
        // Leaving the scope finalises, as any exit path through the destructor does.
    }
    const Wav done = read_wav(path);
    std::vector<std::int16_t> all = first;
    all.insert(all.end(), second.begin(), second.end());
    EXPECT_EQ(done.samples, all);
    EXPECT_EQ(done.rate, 48000);
}

TEST(WavWriter, FinishIsIdempotentAndLaterWritesAreIgnored) {
    TempDir dir;
    const std::string path = dir.file("twice.wav");
    WavWriter wav(path, 48000);
    const std::int16_t s[3] = {7, 8, 9};
    wav.write(s, 3);
    wav.finish();
    wav.finish();
    // The writer is already finished, so these three samples must neither reach the file nor set
    // an error.
    wav.write(s, 3);
    EXPECT_EQ(read_wav(path).samples, (std::vector<std::int16_t>{7, 8, 9}));
    EXPECT_EQ(wav.error(), "");
}

TEST(WavWriter, UnwritablePathThrowsClearMessage) {
    TempDir dir;
    struct Case {
        std::string path;
        std::string reason;
    };
    // An empty name makes the path end at the temporary directory itself, which exists but can't
    // be opened for writing.
    for (const Case& c : {Case{dir.file("missing/out.wav"), "No such file or directory"},
                          Case{dir.file(""), "Is a directory"}}) {
        SCOPED_TRACE(c.path);
        try {
            WavWriter wav(c.path, 48000);
            ADD_FAILURE() << "no exception";
        } catch (const std::runtime_error& e) {
            EXPECT_EQ(std::string(e.what()), "dotvore: cannot write " + c.path + ": " + c.reason);
        }
    }
}

}  // namespace
