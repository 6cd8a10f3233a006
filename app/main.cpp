// SPDX-License-Identifier: GPL-2.0-or-later
// The program's entry: options, the real console on the machine's clock, sound and terminal,
// then the game on this thread; every ending leaves the terminal as it was found and the last
// message in the shell.

#include <unistd.h>

#include <atomic>
#include <csignal>
#include <cstdio>
#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/options.hpp"
#include "console/audio/audio_output.hpp"
#include "console/console.hpp"
#include "console/program_end.hpp"
#include "console/terminal/cp437.hpp"
#include "console/terminal/terminal.hpp"
#include "game/flow.hpp"

namespace {

// The message the program ends with, as the shell shows it; published for the signal thread.
std::string final_message;
std::atomic<bool> final_message_ready{false};

std::string shell_text(const std::string& screen_text) {
    return console::terminal::cp437_text(reinterpret_cast<const std::uint8_t*>(screen_text.data()),
                                         static_cast<int>(screen_text.size()));
}

void write_out(const std::string& line) {
    const std::string text = line + "\n";
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = write(STDOUT_FILENO, text.data() + done, text.size() - done);
        if (n <= 0) return;
        done += static_cast<std::size_t>(n);
    }
}

std::string with_program_name(const std::string& message) {
    return message.rfind("dotvore:", 0) == 0 ? message : "dotvore: " + message;
}

}  // namespace

int main(int argc, char** argv) {
    const app::Options options =
        app::parse_options(std::vector<std::string>(argv + 1, argv + argc));
    switch (options.action) {
        case app::Options::Action::Help:
            std::fputs(app::help_text().c_str(), stdout);
            return 0;
        case app::Options::Action::Version:
            std::printf("dotvore %s\n", DOTVORE_VERSION);
            return 0;
        case app::Options::Action::Usage:
            std::fprintf(stderr, "dotvore: %s\n%s\n", options.problem.c_str(), app::usage_line);
            return 2;
        case app::Options::Action::Play:
            break;
    }
    if (!console::terminal::standard_streams_are_terminals()) {
        std::fputs("dotvore: standard input and output must be a terminal\n", stderr);
        return 1;
    }

    // Before any thread starts, the audio library's included.
    console::terminal::block_signals();
    // A recording that outgrows the file size limit fails its write and is reported, instead of
    // the signal ending the program with the terminal still taken.
    std::signal(SIGXFSZ, SIG_IGN);

    console::RealTimebase timebase;
    console::Console con(timebase);

    std::unique_ptr<console::audio::AudioOutput> audio;
    try {
        audio = std::make_unique<console::audio::AudioOutput>(
            con.sound, console::audio::AudioOptions{options.mute, options.wav_path});
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", with_program_name(e.what()).c_str());
        return 1;
    }

    // SIGTERM or SIGHUP: the terminal is already given back; silence, the message, the exit.
    auto on_fatal = [&audio](int signal) {
        audio->shutdown();
        if (final_message_ready.load(std::memory_order_acquire)) write_out(final_message);
        _exit(128 + signal);
    };

    std::optional<console::terminal::Terminal> terminal;
    try {
        terminal.emplace(con.screen, con.keyboard, on_fatal);
    } catch (const std::exception& e) {
        audio->shutdown();
        std::fprintf(stderr, "%s\n", with_program_name(e.what()).c_str());
        return 1;
    }

    std::string message;
    int status = 0;
    try {
        message = shell_text(game::run_program(con));
    } catch (const console::ProgramEnd& e) {
        // A break request has already shown "*Break*" on a line of its own; an error message
        // is shown the same way here.
        if (e.kind() == console::ProgramEnd::Kind::Error) {
            try {
                con.screen.new_line();
                con.screen.write_line(e.message());
            } catch (const std::exception&) {
            }
        }
        message = shell_text(e.message());
        status = e.exit_status();
    } catch (const std::exception& e) {
        message = with_program_name(e.what());
        status = 1;
    }
    final_message = message;
    final_message_ready.store(true, std::memory_order_release);

    // The program ends with one more line break; the keyboard returns to its ordinary state.
    try {
        con.screen.new_line();
    } catch (const std::exception&) {
    }
    con.keyboard.release();

    audio->shutdown();
    terminal->show_now();
    terminal.reset();  // gives the terminal back
    write_out(message);
    // A recording that went wrong during play (a full disk, say) is told once the game is over.
    if (const std::string problem = audio->recording_problem(); !problem.empty()) {
        std::fprintf(stderr, "%s\n", with_program_name(problem).c_str());
        if (status == 0) status = 1;
    }
    return status;
}
