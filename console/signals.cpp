// SPDX-License-Identifier: GPL-2.0-or-later
#include "console/signals.hpp"

#include <pthread.h>
#include <signal.h>
#include <unistd.h>

namespace console {
namespace {

// SIGUSR1 only tells the signal thread to finish; it is sent to that thread alone.
constexpr int stop_signal = SIGUSR1;

sigset_t set_of(const std::vector<int>& signals) {
    sigset_t set;
    sigemptyset(&set);
    for (int s : signals) sigaddset(&set, s);
    // Joining the set here means the constructor blocks the stop signal too; left unblocked, its
    // default action would kill the process.
    sigaddset(&set, stop_signal);
    return set;
}

}  // namespace

std::vector<int> SignalThread::ending_signals() {
    return {SIGINT, SIGTERM, SIGHUP, SIGQUIT};
}

SignalThread::SignalThread(std::vector<int> more) : signals_(ending_signals()) {
    signals_.insert(signals_.end(), more.begin(), more.end());
    const sigset_t set = set_of(signals_);
    pthread_sigmask(SIG_BLOCK, &set, nullptr);
}

SignalThread::~SignalThread() {
    stop();
}

void SignalThread::route(int signal, std::function<void()> action) {
    // A second action for the same signal replaces the first. The loop reads this map without a
    // lock, hence no changes after start().
    routes_[signal] = std::move(action);
}

void SignalThread::start(BreakAction on_break, EndAction on_end) {
    on_break_ = std::move(on_break);
    on_end_ = std::move(on_end);
    thread_ = std::thread([this] { loop(); });
}

void SignalThread::stop() {
    {
        std::lock_guard lock(stop_mutex_);
        if (stopping_) return;
        stopping_ = true;
    }
    // The lock is released by now: loop() takes it to check stopping_, so joining while holding it
    // would deadlock.
    if (thread_.joinable()) {
        // Blocked in that thread, the signal stays pending if sigwait has not been reached yet, so
        // the wake-up is not lost.
        pthread_kill(thread_.native_handle(), stop_signal);
        thread_.join();
    }
}

void SignalThread::loop() {
    pthread_setname_np(pthread_self(), "signals");
    const sigset_t set = set_of(signals_);
    for (;;) {
        int sig = 0;
        if (sigwait(&set, &sig) != 0) continue;
        if (sig == stop_signal) {
            std::lock_guard lock(stop_mutex_);
            // A SIGUSR1 from elsewhere finds stopping_ false and is ignored.
            if (stopping_) return;
            continue;
        }
        if (sig == SIGINT) {
            if (on_break_) on_break_();
        } else if (sig == SIGTERM || sig == SIGHUP || sig == SIGQUIT) {
            if (on_end_) on_end_(sig);
            // SIGTERM, 15, gives status 143. _exit runs no destructors or exit handlers.
            _exit(128 + sig);
        } else if (const auto route = routes_.find(sig); route != routes_.end()) {
            route->second();
        }
    }
}

}  // namespace console
