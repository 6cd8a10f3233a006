// SPDX-License-Identifier: GPL-2.0-or-later
#include "console/audio/wav_writer.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <vector>

namespace console::audio {

namespace {

// Writes 16-bit mono samples to a WAV file whose header is rewritten in place as the data grows.
// The constructor puts a header for zero bytes at the front, write() appends behind it and counts
// the bytes, and update_header() overwrites the front from that count. The first error is kept and
// stops further samples, while the header can still be updated until finish() closes the file.
// There is no locking, so calls must not overlap.
void put16(std::uint8_t* p, std::uint32_t v) {
    p[0] = static_cast<std::uint8_t>(v);
    p[1] = static_cast<std::uint8_t>(v >> 8);
}

void put32(std::uint8_t* p, std::uint32_t v) {
    put16(p, v);
    put16(p + 2, v >> 16);
}

// The RIFF size leaves out its own first 8 bytes: 1000 samples make 2000 data bytes and a RIFF
// size of 2036.
std::array<std::uint8_t, WavWriter::header_bytes> header(int rate, std::uint32_t data_bytes) {
    std::array<std::uint8_t, WavWriter::header_bytes> h{};
    const auto r = static_cast<std::uint32_t>(rate);
    std::memcpy(&h[0], "RIFF", 4);
    put32(&h[4], data_bytes + WavWriter::header_bytes - 8);
    std::memcpy(&h[8], "WAVE", 4);
    std::memcpy(&h[12], "fmt ", 4);
    put32(&h[16], 16);     // size of the format chunk
    put16(&h[20], 1);      // integer PCM
    put16(&h[22], 1);      // mono
    put32(&h[24], r);      // frames a second
    put32(&h[28], r * 2);  // bytes a second
    put16(&h[32], 2);      // bytes a frame
    put16(&h[34], 16);     // bits a sample
    std::memcpy(&h[36], "data", 4);
    put32(&h[40], data_bytes);
    return h;
}

// One write() may take only part of the data, so this goes on from where it stopped and retries
// when a signal interrupts. On failure errno is left for the caller.
bool write_all(int fd, const void* data, std::size_t size) {
    const auto* p = static_cast<const std::uint8_t*>(data);
    while (size > 0) {
        const ssize_t n = ::write(fd, p, size);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        p += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

// Writing at a given offset does not move the file position, so samples written after a header
// update still land at the end.
bool pwrite_all(int fd, const void* data, std::size_t size, off_t at) {
    const auto* p = static_cast<const std::uint8_t*>(data);
    while (size > 0) {
        const ssize_t n = ::pwrite(fd, p, size, at);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        p += n;
        at += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

}  // namespace

WavWriter::WavWriter(const std::string& path, int rate) : path_(path), rate_(rate) {
    fd_ = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd_ < 0) {
        throw std::runtime_error("dotvore: cannot write " + path + ": " + std::strerror(errno));
    }
    const auto h = header(rate_, 0);
    if (!write_all(fd_, h.data(), h.size())) {
        // Saved because close() may change errno. The descriptor is closed by hand since a
        // constructor that throws gets no destructor call.
        const int err = errno;
        ::close(fd_);
        fd_ = -1;
        throw std::runtime_error("dotvore: cannot write " + path + ": " + std::strerror(err));
    }
}

WavWriter::~WavWriter() {
    finish();
}

void WavWriter::set_rate(int rate) {
    rate_ = rate;
    update_header();
}

void WavWriter::fail(const char* what, int err) {
    // Later failures often follow from the first, so the first is the one kept.
    if (error_.empty()) error_ = std::string(what) + " " + path_ + ": " + std::strerror(err);
}

void WavWriter::write(const std::int16_t* samples, std::size_t count) {
    if (fd_ < 0 || !error_.empty()) return;
    // Room is counted in samples of two bytes. At the limit the samples that still fit are
    // written, and the error set here turns later calls away.
    const std::uint64_t room = (max_data_bytes - data_bytes_) / 2;
    if (count > room) {
        count = static_cast<std::size_t>(room);
        if (error_.empty())
            error_ = "recording " + path_ + " reached the largest size a WAV file holds";
    }
    // Going through put16 gives the little-endian order WAV needs, whatever the host's own.
    std::vector<std::uint8_t> bytes(count * 2);
    for (std::size_t i = 0; i < count; ++i)
        put16(&bytes[2 * i], static_cast<std::uint16_t>(samples[i]));
    if (!write_all(fd_, bytes.data(), bytes.size())) {
        fail("cannot write", errno);
        return;
    }
    // Reached only after a complete write, so the header never counts a block that failed partway.
    data_bytes_ += bytes.size();
}

void WavWriter::update_header() {
    if (fd_ < 0) return;
    // The cast loses nothing, as write() keeps data_bytes_ within max_data_bytes.
    const auto h = header(rate_, static_cast<std::uint32_t>(data_bytes_));
    if (!pwrite_all(fd_, h.data(), h.size(), 0)) fail("cannot write", errno);
}

void WavWriter::finish() {
    if (fd_ < 0) return;
    update_header();
    // close() can report a write error that was delayed until now, so its result is kept too.
    if (::close(fd_) != 0) fail("cannot close", errno);
    fd_ = -1;
}

}  // namespace console::audio
