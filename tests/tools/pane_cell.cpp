// SPDX-License-Identifier: GPL-2.0-or-later
// Reads a pane as `tmux capture-pane -p -e` prints it (text with the SGR sequences that change the
// attributes, carried from cell to cell and row to row) and prints one cell as a player sees it:
//
//   pane_cell ROW COL < capture     ->   "<glyph> fg=<0..255|default> bold=<0|1>"
//
// ROW and COL count from 1. The foreground is the colour number as the terminal was told it
// (30..37 are 0..7, 90..97 are 8..15, 38;5;N is N).

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

namespace {

struct Attributes {
    int fg = -1;  // -1: the terminal's default
    bool bold = false;
};

void apply_sgr(const std::string& params, Attributes& a) {
    std::vector<int> p;
    std::size_t i = 0;
    while (i <= params.size()) {
        const std::size_t end = params.find(';', i);
        const std::string part =
            params.substr(i, end == std::string::npos ? std::string::npos : end - i);
        p.push_back(part.empty() ? 0 : std::atoi(part.c_str()));
        if (end == std::string::npos) break;
        i = end + 1;
    }
    for (std::size_t k = 0; k < p.size(); ++k) {
        const int v = p[k];
        if (v == 0) {
            a = Attributes{};
        } else if (v == 1) {
            a.bold = true;
        } else if (v == 22) {
            a.bold = false;
        } else if (v >= 30 && v <= 37) {
            a.fg = v - 30;
        } else if (v >= 90 && v <= 97) {
            a.fg = v - 90 + 8;
        } else if (v == 39) {
            a.fg = -1;
        } else if ((v == 38 || v == 48) && k + 1 < p.size()) {
            const bool fg = v == 38;
            if (p[k + 1] == 5 && k + 2 < p.size()) {
                if (fg) a.fg = p[k + 2];
                k += 2;
            } else if (p[k + 1] == 2) {
                k += 4;
            }
        }
    }
}

// The length of the UTF-8 character that starts with `lead`.
std::size_t utf8_length(unsigned char lead) {
    if (lead < 0x80) return 1;
    if ((lead & 0xE0) == 0xC0) return 2;
    if ((lead & 0xF0) == 0xE0) return 3;
    return 4;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: pane_cell ROW COL < capture\n");
        return 2;
    }
    const int want_row = std::atoi(argv[1]);
    const int want_col = std::atoi(argv[2]);
    Attributes a;
    std::string line;
    for (int row = 1; std::getline(std::cin, line); ++row) {
        int col = 0;
        for (std::size_t i = 0; i < line.size();) {
            if (line[i] == '\x1b' && i + 1 < line.size() && line[i + 1] == '[') {
                std::size_t end = i + 2;
                while (end < line.size() && !(line[end] >= 0x40 && line[end] <= 0x7E)) ++end;
                if (end < line.size() && line[end] == 'm') {
                    apply_sgr(line.substr(i + 2, end - i - 2), a);
                }
                i = end + 1;
                continue;
            }
            const std::size_t n = utf8_length(static_cast<unsigned char>(line[i]));
            ++col;
            if (row == want_row && col == want_col) {
                std::printf("%s fg=%s bold=%d\n", line.substr(i, n).c_str(),
                            a.fg < 0 ? "default" : std::to_string(a.fg).c_str(), a.bold ? 1 : 0);
                return 0;
            }
            i += n;
        }
        if (row == want_row) {
            // Past the end of the row's text: a blank in the attributes reached.
            std::printf("  fg=%s bold=%d\n", a.fg < 0 ? "default" : std::to_string(a.fg).c_str(),
                        a.bold ? 1 : 0);
            return 0;
        }
    }
    std::fprintf(stderr, "pane_cell: no row %d\n", want_row);
    return 1;
}
