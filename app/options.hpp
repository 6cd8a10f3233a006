// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The command line: --help, --version, --mute, --wav FILE, --sound-check, and the option of
// each front end beside the default one.

#include <string>
#include <vector>

namespace app {

struct Options {
    enum class Action { play, help, version, usage, sound_check };
    Action action = Action::play;
    bool mute = false;
    std::string wav_path;   // empty: no recording
    std::string front_end;  // the option of the chosen front end; empty: the default
    std::string problem;    // for Usage: what was wrong
};

// A front end's option as the command line offers it.
struct FrontEndOption {
    std::string option;  // "--window"
    std::string help;    // its line in the help
};

Options parse_options(const std::vector<std::string>& args,
                      const std::vector<FrontEndOption>& front_ends = {});

std::string usage_line(const std::vector<FrontEndOption>& front_ends = {});
std::string help_text(const std::vector<FrontEndOption>& front_ends = {});

}  // namespace app
