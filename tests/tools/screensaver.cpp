// SPDX-License-Identifier: GPL-2.0-or-later
// The X server's screensaver, as a desktop's idle timer sees it. `screensaver TIMEOUT` sets the
// server to start it after TIMEOUT seconds without input; `screensaver` prints "on" while it has
// started, "off" while it has not.

#include <X11/Xlib.h>
#include <X11/extensions/scrnsaver.h>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
    if (argc > 2) {
        std::fprintf(stderr, "usage: screensaver [TIMEOUT]\n");
        return 2;
    }
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        std::fprintf(stderr, "screensaver: cannot open the display\n");
        return 1;
    }
    int status = 0;
    if (argc == 2) {
        XSetScreenSaver(display, std::atoi(argv[1]), 0, DontPreferBlanking, AllowExposures);
        XSync(display, False);
    } else {
        XScreenSaverInfo* info = XScreenSaverAllocInfo();
        if (info == nullptr ||
            XScreenSaverQueryInfo(display, DefaultRootWindow(display), info) == 0) {
            std::fprintf(stderr, "screensaver: the server has no screensaver extension\n");
            status = 1;
        } else {
            std::puts(info->state == ScreenSaverOn ? "on" : "off");
        }
        XFree(info);
    }
    XCloseDisplay(display);
    return status;
}
