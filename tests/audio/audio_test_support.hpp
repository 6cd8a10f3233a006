// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// What the output tests share: a scratch directory, and from tests/support the reader of the
// WAV files the recorder writes and the wait on the real clock for the audio threads.

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/real_clock.hpp"
#include "tests/support/wav_file.hpp"

namespace audio_test {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

// A fresh directory per test, removed afterwards.
class TempDir {
  public:
    TempDir() {
        std::string templ = (fs::temp_directory_path() / "dotvore-audio-XXXXXX").string();
        if (!mkdtemp(templ.data())) throw std::runtime_error("mkdtemp failed");
        path_ = templ;
    }
    ~TempDir() { fs::remove_all(path_); }
    std::string file(const char* name) const { return (path_ / name).string(); }

  private:
    fs::path path_;
};

using Wav = testing_support::WavFile;
using testing_support::eventually;
using testing_support::read_wav;

}  // namespace audio_test
