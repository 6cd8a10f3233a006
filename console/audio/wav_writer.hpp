// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// A 16-bit mono WAV file written as the sound plays. The header is kept valid as the file grows
// (update_header), so even a recording cut off by a crash can be played up to its last update.

#include <cstddef>
#include <cstdint>
#include <string>

namespace console::audio {

class WavWriter {
  public:
    static constexpr std::size_t header_bytes = 44;
    // The data chunk's size field is 32 bits: the recording stops short of overflowing it.
    static constexpr std::uint64_t max_data_bytes = 0xFFFFFFFFull - (header_bytes - 8) - 1;

    // Creates (or truncates) the file and writes a provisional header. Throws std::runtime_error
    // "dotvore: cannot write PATH: reason" when it cannot.
    WavWriter(const std::string& path, int rate);
    ~WavWriter();  // finish()
    WavWriter(const WavWriter&) = delete;
    WavWriter& operator=(const WavWriter&) = delete;

    // The sample rate recorded in the header (set before the first sample).
    void set_rate(int rate);
    // Appends samples. A failed write ends the recording; error() tells why.
    void write(const std::int16_t* samples, std::size_t count);
    // Rewrites the header for the samples written so far.
    void update_header();
    // Writes the final header and closes the file. Idempotent.
    void finish();

    std::uint64_t samples_written() const { return data_bytes_ / 2; }
    const std::string& error() const { return error_; }
    const std::string& path() const { return path_; }

  private:
    void fail(const char* what, int err);

    std::string path_;
    int fd_ = -1;
    int rate_;
    std::uint64_t data_bytes_ = 0;
    std::string error_;
};

}  // namespace console::audio
