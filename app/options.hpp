// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The command line: --help, --version, --mute, --wav FILE.

#include <string>
#include <vector>

namespace app {

struct Options {
    enum class Action { Play, Help, Version, Usage };
    Action action = Action::Play;
    bool mute = false;
    std::string wav_path;  // empty: no recording
    std::string problem;   // for Usage: what was wrong
};

Options parse_options(const std::vector<std::string>& args);

inline constexpr const char* usage_line =
    "usage: dotvore [--mute] [--wav FILE] [--help] [--version]";
std::string help_text();

}  // namespace app
