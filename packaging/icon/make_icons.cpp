// SPDX-License-Identifier: GPL-2.0-or-later
// Writes the game's icon (its face) at each size given: OUT_DIR/<size>x<size>/apps/dotvore.png.
// Usage: dotvore_icons OUT_DIR SIZE...

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "console/pixels/face.hpp"
#include "packaging/icon/png.hpp"

// Takes the sizes in the order given and, for each, checks the argument, creates its directory,
// encodes the picture in memory and writes it out. The first bad size or failed write ends the
// run, so icons already written stay on disk. The exit status is 2 for bad arguments and 1 for a
// failed write.
int main(int argc, char** argv) {
    if (argc < 3) {
        std::fputs("usage: dotvore_icons OUT_DIR SIZE...\n", stderr);
        return 2;
    }
    for (int i = 2; i < argc; ++i) {
        const std::string side = argv[i];
        const int size = std::atoi(argv[i]);
        // Turning the number back into text catches what atoi lets through: "48px" and "048" both
        // give 48, but neither equals "48".
        if (size < 1 || size > 4096 || std::to_string(size) != side) {
            std::fprintf(stderr, "dotvore_icons: not a size: %s\n", argv[i]);
            return 2;
        }
        const std::filesystem::path dir =
            std::filesystem::path(argv[1]) / (side + "x" + side) / "apps";
        std::filesystem::create_directories(dir);
        const std::string png =
            packaging::png_rgba(size, size, console::pixels::face_picture(size));
        std::ofstream out(dir / "dotvore.png", std::ios::binary | std::ios::trunc);
        out.write(png.data(), static_cast<std::streamsize>(png.size()));
        if (!out.flush()) {
            std::fprintf(stderr, "dotvore_icons: cannot write %s\n", (dir / "dotvore.png").c_str());
            return 1;
        }
    }
    return 0;
}
