// SPDX-License-Identifier: GPL-2.0-or-later
// Turns a tmux capture with colours (`capture-pane -p -e`) into the two pictures of the Screen
// fixtures: `pane_cells glyphs` prints each row as its 80 characters (blanks added where tmux
// dropped the trailing ones), `pane_cells attributes` prints each cell's colour in the marks of
// the attribute pictures: '.' grey, 'W' bright white, 'F' light green, '?' anything else. The
// terminal draws blink itself, so a FLASH_GREEN cell shows as light green, its glyph present or
// hidden.

#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

namespace {

struct Pen {
    int fg = 7;  // 0..15, bright colours 8..15
    int bg = 0;
    bool bold = false;
};

char mark(const Pen& pen) {
    if (pen.bg != 0) return '?';
    int fg = pen.fg;
    if (pen.bold && fg < 8) fg += 8;  // terminals with 8 colours show bright as bold
    switch (fg) {
        case 7:
            return '.';
        case 15:
            return 'W';
        case 10:
            return 'F';
        default:
            return '?';
    }
}

void apply_sgr(const std::string& params, Pen& pen) {
    std::vector<int> p;
    int value = 0;
    bool any = false;
    for (char c : params + ';') {
        if (c == ';' || c == ':') {
            p.push_back(any ? value : 0);
            value = 0;
            any = false;
        } else if (c >= '0' && c <= '9') {
            value = value * 10 + (c - '0');
            any = true;
        }
    }
    for (std::size_t i = 0; i < p.size(); ++i) {
        const int v = p[i];
        if (v == 0) {
            pen = Pen{};
        } else if (v == 1) {
            pen.bold = true;
        } else if (v == 22) {
            pen.bold = false;
        } else if (v >= 30 && v <= 37) {
            pen.fg = v - 30;
        } else if (v == 39) {
            pen.fg = 7;
        } else if (v >= 90 && v <= 97) {
            pen.fg = v - 90 + 8;
        } else if (v >= 40 && v <= 47) {
            pen.bg = v - 40;
        } else if (v == 49) {
            pen.bg = 0;
        } else if (v >= 100 && v <= 107) {
            pen.bg = v - 100 + 8;
        } else if ((v == 38 || v == 48) && i + 2 < p.size() && p[i + 1] == 5) {
            (v == 38 ? pen.fg : pen.bg) = p[i + 2] < 16 ? p[i + 2] : -1;
            i += 2;
        } else if ((v == 38 || v == 48) && i + 4 < p.size() && p[i + 1] == 2) {
            (v == 38 ? pen.fg : pen.bg) = -1;
            i += 4;
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    const std::string mode = argc == 2 ? argv[1] : "";
    if (mode != "glyphs" && mode != "attributes") {
        std::fprintf(stderr, "usage: pane_cells glyphs|attributes < capture\n");
        return 2;
    }
    Pen pen;  // tmux carries the colour over from one line to the next
    std::string line;
    while (std::getline(std::cin, line)) {
        std::string glyphs;
        std::string marks;
        int cells = 0;
        for (std::size_t i = 0; i < line.size();) {
            const auto b = static_cast<unsigned char>(line[i]);
            if (b == 0x1B && i + 1 < line.size() && line[i + 1] == '[') {
                std::size_t end = i + 2;
                while (end < line.size() && !(line[end] >= 0x40 && line[end] <= 0x7E)) ++end;
                if (end < line.size() && line[end] == 'm')
                    apply_sgr(line.substr(i + 2, end - i - 2), pen);
                i = end + 1;
                continue;
            }
            const std::size_t n = b < 0x80 ? 1 : (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : 4;
            glyphs += line.substr(i, n);
            marks += mark(pen);
            ++cells;
            i += n;
        }
        for (; cells < 80; ++cells) {
            glyphs += ' ';
            marks += '.';
        }
        std::cout << (mode == "glyphs" ? glyphs : marks) << '\n';
    }
    return 0;
}
