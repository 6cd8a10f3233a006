// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The WAV recording as a tee on the way out: every block the voice renders, whichever output
// asked for it, is copied here and written to the file by a thread of its own, so the output's
// thread never waits for the disk.

#include <condition_variable>
#include <cstddef>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace console::audio {

class SampleRing;
class WavWriter;

class Recorder {
  public:
    // Creates the file (throws std::runtime_error "dotvore: cannot write PATH: reason" if it
    // cannot); recording starts with start().
    Recorder(const std::string& path, int rate);
    ~Recorder();  // finish()
    Recorder(const Recorder&) = delete;
    Recorder& operator=(const Recorder&) = delete;

    // The rate of the samples to come (before the first block), then the writer's thread.
    void start(int rate);
    // Copies one block; on the output's thread, never waits.
    void tee(const float* block, std::size_t frames);
    // Writes what is left, the final header, and closes the file. Idempotent.
    void finish();
    // After finish: what went wrong, if anything ("" when all is well).
    std::string problem() const;

  private:
    void writer_loop();

    std::unique_ptr<WavWriter> wav_;
    std::unique_ptr<SampleRing> ring_;
    std::thread writer_;
    std::mutex mutex_;
    std::condition_variable cv_;
    bool stop_ = false;
    bool finished_ = false;
};

}  // namespace console::audio
