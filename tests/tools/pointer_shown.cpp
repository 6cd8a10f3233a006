// SPDX-License-Identifier: GPL-2.0-or-later
// Whether the X server shows a pointer where the pointer is: prints "shown" when the current
// cursor image has a pixel that is not fully transparent, "hidden" when it has none (a program
// hid it). Usage: pointer_shown

#include <X11/Xlib.h>
#include <X11/extensions/Xfixes.h>

#include <cstdio>

int main() {
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        std::fprintf(stderr, "pointer_shown: cannot open the display\n");
        return 1;
    }
    XFixesCursorImage* image = XFixesGetCursorImage(display);
    if (image == nullptr) {
        std::fprintf(stderr, "pointer_shown: the server has no cursor image to give\n");
        XCloseDisplay(display);
        return 1;
    }
    bool seen = false;
    for (int i = 0; i < image->width * image->height; ++i) {
        if ((image->pixels[i] >> 24 & 0xFF) != 0) seen = true;
    }
    std::puts(seen ? "shown" : "hidden");
    XFree(image);
    XCloseDisplay(display);
    return 0;
}
