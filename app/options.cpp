// SPDX-License-Identifier: GPL-2.0-or-later
#include "app/options.hpp"

#include <cstdio>

namespace app {

// Walks the arguments left to right into one Options value, checking front-end names against the
// list the caller passes. The first help, version or mistake ends the walk, so whatever follows it
// is not looked at. The two text builders below take the same list, so the usage line and the help
// name the options the parser accepts.
Options parse_options(const std::vector<std::string>& args,
                      const std::vector<FrontEndOption>& front_ends) {
    Options o;
    auto usage = [&o](std::string problem) {
        o.action = Options::Action::usage;
        o.problem = std::move(problem);
        return o;
    };
    auto front_end_option = [&front_ends](const std::string& a) {
        for (const FrontEndOption& f : front_ends) {
            // The default front end has an empty option; without this test an empty argument would
            // match it instead of being reported as unknown.
            if (!f.option.empty() && f.option == a) return true;
        }
        return false;
    };
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--help" || a == "-h") {
            o.action = Options::Action::help;
            return o;
        } else if (a == "--version") {
            o.action = Options::Action::version;
            return o;
        } else if (a == "--mute") {
            o.mute = true;
        } else if (a == "--sound-check") {
            // No return here: a --mute or --wav after it still counts, and a later --help replaces
            // the action.
            o.action = Options::Action::sound_check;
        } else if (a == "--wav") {
            if (i + 1 >= args.size() || args[i + 1].empty())
                return usage("--wav needs a file name");
            // Steps over the file name so the loop does not read it as an option; a name starting
            // with dashes is taken as it is.
            o.wav_path = args[++i];
        } else if (a.rfind("--wav=", 0) == 0) {
            // The prefix is 6 characters: "--wav=a.wav" leaves "a.wav", and a bare "--wav=" leaves
            // nothing.
            if (a.size() == 6) return usage("--wav needs a file name");
            o.wav_path = a.substr(6);
        } else if (front_end_option(a)) {
            // With several front-end options the last one wins.
            o.front_end = a;
        } else {
            return usage("unknown option " + a);
        }
    }
    return o;
}

std::string usage_line(const std::vector<FrontEndOption>& front_ends) {
    std::string line = "usage: dotvore [--mute] [--wav FILE] [--sound-check]";
    for (const FrontEndOption& f : front_ends) {
        if (!f.option.empty()) line += " [" + f.option + "]";
    }
    return line + " [--help] [--version]";
}

std::string help_text(const std::vector<FrontEndOption>& front_ends) {
    std::string options_text;
    for (const FrontEndOption& f : front_ends) {
        if (f.option.empty()) continue;
        char line[160];
        // Holds 159 characters with the newline: beside an option of up to 15, the help text may
        // have 140 before the line is cut and loses its newline.
        std::snprintf(line, sizeof line, "  %-15s %s\n", f.option.c_str(), f.help.c_str());
        options_text += line;
    }
    return usage_line(front_ends) +
           "\n"
           "\n"
           "A maze chase in the terminal (80 x 25). Eat every dot; the four chasers cost a life\n"
           "unless they blink. Steer with the arrow keys; Ctrl-C ends the program.\n"
           "\n"
           "  --mute          play without sound (the game keeps the same pace)\n"
           "  --wav FILE      also record the sound to a WAV file\n"
           "  --sound-check   play the intro's first notes and tell which sound output played\n"
           "                  them, or why there is no sound\n" +
           options_text +
           "  --help          show this help\n"
           "  --version       show the version\n";
}

}  // namespace app
