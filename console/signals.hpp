// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The program's signals, taken on one thread of their own (never in a handler), for any front end
// on a POSIX system: SIGINT, from the keyboard or from outside, is the break request; SIGTERM,
// SIGHUP and SIGQUIT end the program. A front end adds the signals of its own (the terminal's job
// control and resizes) as routes before the thread starts.

#include <pthread.h>

#include <functional>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

namespace console {

class SignalThread {
  public:
    // Runs for SIGINT.
    using BreakAction = std::function<void()>;
    // Runs for SIGTERM, SIGHUP and SIGQUIT with the signal's number; expected to end the process.
    // If it returns, the process exits at once with 128 + the number.
    using EndAction = std::function<void(int signal)>;

    // Blocks the ending signals and `more` in the calling thread. Build it first thing in main,
    // before any thread starts: every thread started after it (ours and libraries') inherits the
    // mask, so the signals reach only the signal thread.
    explicit SignalThread(std::vector<int> more = {});
    ~SignalThread();
    SignalThread(const SignalThread&) = delete;
    SignalThread& operator=(const SignalThread&) = delete;

    // `action` runs on the signal thread for `signal`, one of the `more` signals. Set routes
    // before start().
    void route(int signal, std::function<void()> action);
    // Starts the thread; signals that came before wait for it.
    void start(BreakAction on_break, EndAction on_end);
    // Ends the thread (a signal still on its way stays blocked). Idempotent.
    void stop();

    // The signals taken here: the ending ones.
    static std::vector<int> ending_signals();

  private:
    void loop();

    std::vector<int> signals_;
    std::map<int, std::function<void()>> routes_;
    BreakAction on_break_;
    EndAction on_end_;
    std::thread thread_;
    std::mutex stop_mutex_;
    bool stopping_ = false;
};

}  // namespace console
