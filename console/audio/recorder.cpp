// SPDX-License-Identifier: GPL-2.0-or-later
#include "console/audio/recorder.hpp"

#include <pthread.h>

#include <chrono>
#include <vector>

#include "console/audio/sample_ring.hpp"
#include "console/audio/wav_writer.hpp"

namespace console::audio {

namespace {

using namespace std::chrono_literals;

// The ring holds over five seconds: the writer need not wake often to keep up.
constexpr auto writer_period = 250ms;
constexpr auto header_period = 1s;
// 1 << 18 is 262144 samples, about 5.46 s at 48000 a second. It is already a power of two, so
// SampleRing does not round it up.
constexpr std::size_t ring_samples = 1 << 18;  // over five seconds at 48 kHz

}  // namespace

Recorder::Recorder(const std::string& path, int rate)
    : wav_(std::make_unique<WavWriter>(path, rate)),
      ring_(std::make_unique<SampleRing>(ring_samples)) {}

Recorder::~Recorder() {
    finish();
}

void Recorder::start(int rate) {
    wav_->set_rate(rate);
    writer_ = std::thread([this] {
        pthread_setname_np(pthread_self(), "audio-wav");
        writer_loop();
    });
}

// The count push() returns is not needed here: samples that do not fit are tallied inside the
// ring, and problem() reports them after the recording.
void Recorder::tee(const float* block, std::size_t frames) {
    ring_->push(block, frames);
}

void Recorder::writer_loop() {
    std::vector<std::int16_t> chunk(8192);
    auto last_header = std::chrono::steady_clock::now();
    std::unique_lock lock(mutex_);
    for (;;) {
        // Read before the ring is drained, not after: when it is true, one more full drain still
        // follows before the return, so samples pushed before finish() reach the file.
        const bool stopping = stop_;
        // The disk is written without the lock, so finish() can set stop_ without waiting for a
        // write.
        lock.unlock();
        while (const std::size_t n = ring_->pop(chunk.data(), chunk.size()))
            wav_->write(chunk.data(), n);
        if (std::chrono::steady_clock::now() - last_header >= header_period) {
            wav_->update_header();
            last_header = std::chrono::steady_clock::now();
        }
        lock.lock();
        if (stopping) return;
        cv_.wait_for(lock, writer_period, [this] { return stop_; });
    }
}

void Recorder::finish() {
    if (finished_) return;
    finished_ = true;
    // Without start() there is no thread to join, and the file is closed holding just its header.
    if (writer_.joinable()) {
        {
            std::lock_guard lock(mutex_);
            stop_ = true;
        }
        cv_.notify_all();
        writer_.join();
    }
    // Only after the join, since until then the writer's thread uses wav_ without a lock.
    wav_->finish();
}

std::string Recorder::problem() const {
    std::string problem = wav_->error();
    if (ring_->dropped() > 0 && problem.empty())
        problem =
            "recording " + wav_->path() + " lost " + std::to_string(ring_->dropped()) + " samples";
    return problem;
}

}  // namespace console::audio
