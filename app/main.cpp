// SPDX-License-Identifier: GPL-2.0-or-later
// The program's entry: options, the chosen front end, the real console on the machine's clock and
// sound, then the game on this thread; every ending gives the front end back and leaves the last
// message in the shell.

#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <exception>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "app/front_ends.hpp"
#include "app/options.hpp"
#include "app/sound_check.hpp"
#include "console/audio/audio_output.hpp"
#include "console/console.hpp"
#include "console/front_end.hpp"
#include "console/program_end.hpp"
#include "console/signals.hpp"
#include "console/terminal/cp437.hpp"
#include "dotvore_version.hpp"
#include "game/flow.hpp"

namespace {

// The message the program ends with, as the shell shows it: set by the game's thread once the
// game is over, read by the signal thread if an ending signal comes after that.
class LastLine {
  public:
    void set(const std::string& line) {
        std::lock_guard lock(mutex_);
        line_ = line;
    }
    std::optional<std::string> get() {
        std::lock_guard lock(mutex_);
        return line_;
    }

  private:
    std::mutex mutex_;
    std::optional<std::string> line_;
};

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

std::vector<app::FrontEndOption> front_end_options() {
    std::vector<app::FrontEndOption> options;
    for (const console::FrontEndKind& kind : app::front_ends()) {
        options.push_back({kind.option, kind.help});
    }
    return options;
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<app::FrontEndOption> offered = front_end_options();
    const app::Options options =
        app::parse_options(std::vector<std::string>(argv + 1, argv + argc), offered);
    switch (options.action) {
        case app::Options::Action::help:
            std::fputs(app::help_text(offered).c_str(), stdout);
            return 0;
        case app::Options::Action::version:
            std::printf("dotvore %s\n", DOTVORE_VERSION);
            return 0;
        case app::Options::Action::usage:
            std::fprintf(stderr, "dotvore: %s\n%s\n", options.problem.c_str(),
                         app::usage_line(offered).c_str());
            return 2;
        case app::Options::Action::sound_check:
            return app::sound_check(options);
        case app::Options::Action::play:
            break;
    }
    const console::FrontEndKind kind = app::front_end_for(options.front_end);
    if (const std::string problem = kind.unavailable(); !problem.empty()) {
        std::fprintf(stderr, "%s\n", problem.c_str());
        return 1;
    }

    // Before any thread starts, the audio library's included: the signals go to the signal
    // thread alone.
    console::SignalThread signals(kind.signals);
    // A recording that outgrows the file size limit fails its write and is reported, instead of
    // the signal ending the program with the front end still holding the terminal.
    std::signal(SIGXFSZ, SIG_IGN);

    console::RealTimebase timebase;
    console::Console con(timebase);

    // The sound's own clock: its waits and wake-ups are apart from the game's.
    console::RealTimebase audio_clock;
    std::unique_ptr<console::audio::AudioOutput> audio;
    try {
        audio = std::make_unique<console::audio::AudioOutput>(
            audio_clock, console::audio::default_drivers(), con.sound,
            console::audio::AudioOptions{options.mute, options.wav_path});
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", with_program_name(e.what()).c_str());
        return 1;
    }

    std::unique_ptr<console::FrontEnd> front_end;
    try {
        // A display that goes away ends the program where it stands, on whichever thread saw it
        // go: silence, the front end's one line, status 1.
        const auto lost = [&audio](const std::string& line) {
            audio->shutdown();
            std::fprintf(stderr, "%s\n", with_program_name(line).c_str());
            std::fflush(stderr);
            _exit(1);
        };
        front_end = kind.make({con.screen, con.keyboard, con.timebase, &signals, lost});
    } catch (const std::exception& e) {
        audio->shutdown();
        std::fprintf(stderr, "%s\n", with_program_name(e.what()).c_str());
        return 1;
    }

    // SIGINT is the break request, as Ctrl-C in the terminal. SIGTERM, SIGHUP or SIGQUIT end
    // the program where it stands: the front end given back, silence, the last message if the
    // game is already over, and 128 + the signal's number.
    LastLine last_line;
    signals.start([&con] { con.keyboard.request_break(); },
                  [&front_end, &audio, &last_line](int signal) {
                      front_end->give_back();
                      audio->shutdown();
                      if (const auto line = last_line.get()) write_out(*line);
                      _exit(128 + signal);
                  });

    const console::ProgramOutcome outcome =
        console::run_to_end(con, [&con] { return game::run_program(con); });
    const std::string message =
        outcome.failed ? with_program_name(outcome.line) : shell_text(outcome.line);
    int status = outcome.status;
    last_line.set(message);

    audio->shutdown();
    front_end->show_now();
    front_end->give_back();
    // From here an ending signal stays blocked; the program ends as it would have anyway.
    signals.stop();
    front_end.reset();
    write_out(message);
    // A recording that went wrong during play (a full disk, say) is told once the game is over.
    if (const std::string problem = audio->recording_problem(); !problem.empty()) {
        std::fprintf(stderr, "%s\n", with_program_name(problem).c_str());
        if (status == 0) status = 1;
    }
    return status;
}
