// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The one wait on the real clock that tests of threads make: everything else runs on virtual
// time. It only lets other threads run; it measures nothing.

#include <chrono>
#include <thread>

namespace testing_support {

// Checks `done()` every `step` until it holds, and gives up after `limit`, so a stuck thread
// fails its test instead of hanging it. Returns the last `done()`.
template <typename Done>
bool eventually(Done done, std::chrono::steady_clock::duration limit = std::chrono::seconds(30),
                std::chrono::steady_clock::duration step = std::chrono::milliseconds(1)) {
    const auto give_up = std::chrono::steady_clock::now() + limit;
    while (!done() && std::chrono::steady_clock::now() < give_up) std::this_thread::sleep_for(step);
    return done();
}

}  // namespace testing_support
