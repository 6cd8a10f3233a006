// SPDX-License-Identifier: GPL-2.0-or-later
#include "console/terminal/terminal.hpp"

#include <fcntl.h>
#include <langinfo.h>
#include <ncursesw/curses.h>
#include <ncursesw/term.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

#include "console/blink.hpp"
#include "console/signals.hpp"
#include "console/terminal/key_decoder.hpp"

namespace console::terminal {
namespace {

bool codeset_is_utf8() {
    const char* cs = nl_langinfo(CODESET);
    return cs != nullptr && (std::strcmp(cs, "UTF-8") == 0 || std::strcmp(cs, "utf8") == 0);
}

// The locale comes from the environment; where its character set is not UTF-8 the pictures are
// still written in UTF-8.
void choose_locale() {
    std::setlocale(LC_ALL, "");
    if (codeset_is_utf8()) return;
    for (const char* name : {"C.UTF-8", "C.utf8", "en_US.UTF-8"}) {
        if (std::setlocale(LC_CTYPE, name) != nullptr && codeset_is_utf8()) return;
    }
}

void name_this_thread(const char* name) {
    pthread_setname_np(pthread_self(), name);
}

// Never runs: every thread blocks SIGTSTP and the signal thread takes it with sigwait.
void stop_signal_placeholder(int /*signal*/) {}

}  // namespace

std::string terminal_type_problem(const char* term, TerminalType type) {
    if (term == nullptr || *term == '\0') {
        return "dotvore: TERM is not set: the game needs a terminal that can place its cursor";
    }
    // The value as the player typed it, but nothing of it sent raw to the terminal, and never
    // so long that the line runs past 80 columns.
    std::string value;
    for (const char* p = term; *p != '\0'; ++p) {
        const auto c = static_cast<unsigned char>(*p);
        value += (c >= 32 && c < 127) ? static_cast<char>(c) : '?';
    }
    switch (type) {
        case TerminalType::unknown: {
            const std::string head = "dotvore: unknown terminal type (TERM=";
            const std::string tail = "); try TERM=xterm-256color";
            const std::size_t room = 80 - head.size() - tail.size();
            if (value.size() > room) value = value.substr(0, room - 3) + "...";
            return head + value + tail;
        }
        case TerminalType::no_cursor_addressing:
            return "dotvore: the terminal cannot place its cursor (TERM=" + value + ")";
        case TerminalType::usable:
            break;
    }
    return {};
}

bool standard_streams_are_terminals() {
    return isatty(STDIN_FILENO) && isatty(STDOUT_FILENO);
}

TerminalType terminal_type_of(const char* term) {
    if (term == nullptr || *term == '\0') return TerminalType::unknown;
    // Reads the type's description only; nothing is sent to the terminal.
    int found = 0;
    if (setupterm(term, STDOUT_FILENO, &found) != OK || found != 1) {
        return TerminalType::unknown;
    }
    const char* cup = tigetstr("cup");
    const bool addressing = cup != nullptr && cup != reinterpret_cast<char*>(-1);
    del_curterm(cur_term);
    return addressing ? TerminalType::usable : TerminalType::no_cursor_addressing;
}

std::string terminal_unavailable() {
    if (!standard_streams_are_terminals()) {
        return "dotvore: standard input and output must be a terminal";
    }
    const char* term = std::getenv("TERM");
    return terminal_type_problem(term, terminal_type_of(term));
}

FrontEndKind terminal_front_end() {
    FrontEndKind kind;
    kind.signals = {SIGTSTP, SIGCONT, SIGWINCH};
    kind.unavailable = terminal_unavailable;
    kind.make = [](const FrontEndParts& parts) -> std::unique_ptr<FrontEnd> {
        return std::make_unique<Terminal>(parts);
    };
    return kind;
}

Terminal::Terminal(const FrontEndParts& parts)
    : screen_(parts.screen),
      keyboard_(parts.keyboard),
      pacer_(parts.screen, parts.keyboard, parts.timebase) {
    if (!standard_streams_are_terminals()) {
        throw std::runtime_error("dotvore: standard input and output must be a terminal");
    }
    have_saved_tty_ = tcgetattr(STDIN_FILENO, &saved_tty_) == 0;
    choose_locale();
    if (pipe2(stop_pipe_, O_CLOEXEC) != 0) {
        throw std::runtime_error(std::string("dotvore: cannot make a pipe: ") +
                                 std::strerror(errno));
    }

    // With SIGTSTP taken by the signal thread (blocked everywhere else), ncurses is shown that
    // a handler is in place, so it neither installs its own nor swaps it out around every
    // frame it sends (two system calls a frame).
    if (parts.signals != nullptr) claim_stop_signal();

    curses_ = newterm(nullptr, stdout, stdin);
    if (curses_ == nullptr) {
        if (stop_signal_claimed_) sigaction(SIGTSTP, &stop_signal_before_, nullptr);
        close(stop_pipe_[0]);
        close(stop_pipe_[1]);
        const char* term = std::getenv("TERM");
        throw std::runtime_error(std::string("dotvore: cannot use the terminal type \"") +
                                 (term ? term : "") + "\"");
    }
    set_term(curses_);
    cbreak();  // keys at once; Ctrl-C and Ctrl-Z still raise their signals
    noecho();
    nonl();
    intrflush(stdscr, FALSE);
    // A frame is sent without stopping to look for typed keys (our own thread reads them).
    typeahead(-1);
    curs_set(0);
    // Ctrl-S and Ctrl-Q are keys, never a stop of the output; the modes found are restored with
    // the rest on every way out, and these are taken again on a resume.
    termios modes{};
    if (tcgetattr(STDIN_FILENO, &modes) == 0) {
        modes.c_iflag &= ~static_cast<tcflag_t>(IXON | IXOFF);
        tcsetattr(STDIN_FILENO, TCSADRAIN, &modes);
    }
    def_prog_mode();
    // Where leaving does not bring back what the terminal showed before (no second screen), the
    // game clears what it drew, so the last line stands alone.
    const char* second_screen = tigetstr("smcup");
    clear_on_leaving_ = second_screen == nullptr || second_screen == reinterpret_cast<char*>(-1) ||
                        *second_screen == '\0';
    renderer_.init_colours();
    // Taken as a resume takes it back: until its first return from endwin, ncurses sends what it
    // has at every cursor jump; from then on a frame leaves in one write.
    endwin();
    reset_prog_mode();
    taken_ = true;
    {
        std::lock_guard lock(curses_mutex_);
        resize_locked();
        draw_locked(true);
    }

    if (parts.signals != nullptr) {
        parts.signals->route(SIGTSTP, [this] { suspend(); });
        parts.signals->route(SIGCONT, [this] { wake_display(redraw_whole_); });
        parts.signals->route(SIGWINCH, [this] { wake_display(resized_); });
    }
    input_thread_ = std::thread([this] { input_loop(); });
    display_thread_ = std::thread([this] { display_loop(); });
}

Terminal::~Terminal() {
    if (write(stop_pipe_[1], "x", 1) < 0) {
        // The input thread also ends when the pipe closes below; nothing more to do.
    }
    if (input_thread_.joinable()) input_thread_.join();
    pacer_.stop();
    if (display_thread_.joinable()) display_thread_.join();
    give_back();
    if (curses_ != nullptr) delscreen(curses_);
    if (stop_signal_claimed_) sigaction(SIGTSTP, &stop_signal_before_, nullptr);
    close(stop_pipe_[0]);
    close(stop_pipe_[1]);
}

void Terminal::show_now() {
    std::lock_guard lock(curses_mutex_);
    if (taken_) draw_locked(false);
}

void Terminal::give_back() {
    std::lock_guard lock(curses_mutex_);
    if (!taken_) return;
    taken_ = false;
    hold_game_locked(false);
    renderer_.settle();
    if (clear_on_leaving_) {
        clear();
        refresh();
    }
    curs_set(1);
    endwin();
    restore_tty_locked();
}

void Terminal::claim_stop_signal() {
    struct sigaction placeholder {};
    placeholder.sa_handler = stop_signal_placeholder;
    sigemptyset(&placeholder.sa_mask);
    placeholder.sa_flags = SA_RESTART;
    if (sigaction(SIGTSTP, nullptr, &stop_signal_before_) != 0 ||
        stop_signal_before_.sa_handler != SIG_DFL) {
        return;
    }
    stop_signal_claimed_ = sigaction(SIGTSTP, &placeholder, nullptr) == 0;
}

void Terminal::restore_tty_locked() {
    if (have_saved_tty_) tcsetattr(STDIN_FILENO, TCSADRAIN, &saved_tty_);
}

void Terminal::resize_locked() {
    winsize ws{};
    if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &ws) == 0 && ws.ws_row > 0 && ws.ws_col > 0) {
        resizeterm(ws.ws_row, ws.ws_col);
    }
    builder_.invalidate();
    renderer_.forget_cursor();
}

void Terminal::draw_locked(bool force) {
    const Duration now = blink_clock_now();
    const bool blink = blink_shown_at(now);
    const std::uint64_t generation = screen_.generation();
    const auto turn = [&]() -> std::optional<Duration> {
        if (!drawn_has_blink_) return std::nullopt;
        return next_blink_turn(now);
    };
    if (!force && generation == drawn_generation_ && blink == drawn_blink_) {
        pacer_.drawn(generation, turn());
        return;
    }
    const ScreenSnapshot snapshot = screen_.snapshot();
    const Frame frame = builder_.build(snapshot, blink, LINES, COLS);
    renderer_.paint(frame);
    // A game that cannot be seen is not played: it holds while the notice shows.
    hold_game_locked(frame.notice);
    drawn_has_blink_ = std::any_of(snapshot.cells.begin(), snapshot.cells.end(),
                                   [](const ScreenCell& c) { return (c.attribute & 128) != 0; });
    drawn_generation_ = snapshot.generation;
    drawn_blink_ = blink;
    pacer_.drawn(snapshot.generation, turn());
}

void Terminal::hold_game_locked(bool hold) {
    pacer_.set_seen(!hold);
}

void Terminal::display_loop() {
    name_this_thread("display");
    for (;;) {
        // Sleeps until a frame is due: a burst of writes is over, a blink turn, a resize or a
        // resume.
        pacer_.sleep();
        if (pacer_.stopping()) return;
        std::lock_guard lock(curses_mutex_);
        bool force = false;
        if (resized_.exchange(false)) {
            if (taken_) resize_locked();
            force = true;
        }
        if (redraw_whole_.exchange(false)) {
            builder_.invalidate();
            renderer_.forget_cursor();
            force = true;
        }
        if (taken_) {
            draw_locked(force);
        } else {
            pacer_.drawn(screen_.generation(), std::nullopt);
        }
    }
}

void Terminal::wake_display(std::atomic<bool>& flag) {
    flag = true;
    pacer_.poke();
}

void Terminal::input_loop() {
    name_this_thread("input");
    KeyDecoder decoder;
    std::vector<Keystroke> keys;
    std::uint8_t buffer[256];
    for (;;) {
        pollfd fds[2] = {{STDIN_FILENO, POLLIN, 0}, {stop_pipe_[0], POLLIN, 0}};
        const int timeout =
            decoder.pending() ? static_cast<int>(KeyDecoder::escape_timeout.count()) : -1;
        const int ready = poll(fds, 2, timeout);
        if (ready < 0) {
            if (errno == EINTR) continue;
            return;
        }
        if (fds[1].revents != 0) return;
        if (ready == 0) {
            keys.clear();
            decoder.expire(keys);
            for (const Keystroke& k : keys) keyboard_.press(k);
            continue;
        }
        if ((fds[0].revents & POLLIN) != 0) {
            const ssize_t n = read(STDIN_FILENO, buffer, sizeof buffer);
            if (n > 0) {
                keys.clear();
                decoder.feed(std::span(buffer, static_cast<std::size_t>(n)), keys);
                for (const Keystroke& k : keys) keyboard_.press(k);
            } else if (n == 0 || (errno != EINTR && errno != EAGAIN)) {
                terminal_gone();
                return;
            }
        } else if ((fds[0].revents & (POLLHUP | POLLERR | POLLNVAL)) != 0) {
            terminal_gone();
            return;
        }
    }
}

// The terminal was closed (its window or pane): the program ends now as on SIGHUP, which not every
// way of closing sends to the game itself (a shell or a wrapper in between takes it). The thread
// then waits for the stop pipe like every other ending, so it is joined, never left finished.
void Terminal::terminal_gone() {
    kill(getpid(), SIGHUP);
    pollfd stop{stop_pipe_[0], POLLIN, 0};
    while (poll(&stop, 1, -1) < 0 && errno == EINTR) {
    }
}

namespace {

// Stops the whole program as a terminal job stops on Ctrl-Z: SIGTSTP with its default action,
// taken by this thread alone, so the shell sees the ordinary job-control stop. Returns once the
// program is continued. The caller holds the lock that ncurses' own SIGTSTP handling runs under.
void stop_like_a_job() {
    struct sigaction stop_action {};
    struct sigaction kept {};
    stop_action.sa_handler = SIG_DFL;
    sigemptyset(&stop_action.sa_mask);
    sigaction(SIGTSTP, &stop_action, &kept);
    sigset_t tstp;
    sigemptyset(&tstp);
    sigaddset(&tstp, SIGTSTP);
    pthread_kill(pthread_self(), SIGTSTP);
    pthread_sigmask(SIG_UNBLOCK, &tstp, nullptr);  // delivered here: the program stops
    pthread_sigmask(SIG_BLOCK, &tstp, nullptr);
    sigaction(SIGTSTP, &kept, nullptr);
}

}  // namespace

void Terminal::suspend() {
    std::lock_guard lock(curses_mutex_);
    const bool was_taken = taken_;
    if (was_taken) {
        renderer_.settle();
        def_prog_mode();
        curs_set(1);
        endwin();
        restore_tty_locked();
    }
    stop_like_a_job();
    // Continued: take the terminal again and draw the Screen whole, at whatever size it has now.
    if (was_taken) {
        reset_prog_mode();
        resize_locked();
        draw_locked(true);
    }
}

}  // namespace console::terminal
