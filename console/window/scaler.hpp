// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// Where the picture goes in a window and how it is scaled there. Pure: no SDL, so it is tested
// and measured without a display.
//
// The picture keeps the 4:3 shape of the PC's monitor, centred on black in a window of any
// shape. A window of exactly a whole multiple of 720 x 400 shows the raster itself, each pixel
// a k x k square. Each axis is scaled by a whole multiple where it fits and smoothly
// otherwise: pixels are repeated, and only where a source pixel's edge falls inside a window
// pixel are the two neighbours blended, so text stays sharp at any size.

#include <cstdint>
#include <span>
#include <vector>

namespace console::window {

struct Rect {
    int x = 0;
    int y = 0;
    int w = 0;
    int h = 0;
    bool operator==(const Rect&) const = default;
    bool empty() const { return w <= 0 || h <= 0; }
};

// The picture's place in a window whose inside is `window_w` x `window_h` pixels.
Rect picture_place(int window_w, int window_h);

// The size the window opens at: the largest of the 4:3 sizes 720 x 540, 960 x 720,
// 1440 x 1080, 1920 x 1440 and 2880 x 2160 that leaves a tenth of the desktop free; the smallest
// on a smaller desktop.
Rect opening_size(int desktop_w, int desktop_h);

// Scales a source picture (`source_w` x `source_h` pixels, 0x00RRGGBB) into a window's pixels.
class Scaler {
  public:
    Scaler(int source_w, int source_h);

    // The window's inside is now `window_w` x `window_h`.
    void resize(int window_w, int window_h);
    Rect place() const { return place_; }
    int window_w() const { return window_w_; }
    int window_h() const { return window_h_; }

    // The window pixels that depend on the source pixels in `source_rect`.
    Rect window_rect_of(Rect source_rect) const;
    // Draws the window pixels `window_rect` (within place()) from `source` into `target`, whose
    // rows are `pitch` pixels apart and whose (0, 0) is the window's top-left pixel.
    void draw(std::span<const std::uint32_t> source, Rect window_rect, std::uint32_t* target,
              std::ptrdiff_t pitch) const;
    // Fills the window outside place() with `colour`.
    void draw_border(std::uint32_t colour, std::uint32_t* target, std::ptrdiff_t pitch) const;

  private:
    // How one window pixel on an axis samples the source: a blend of pixels `first` and
    // `second` with `weight`/256 of the second.
    struct Tap {
        int first = 0;
        int second = 0;
        std::uint32_t weight = 0;
    };
    static std::vector<Tap> taps(int source_len, int window_len);
    // The window pixels on an axis (relative to place) that sample source pixels [from, to).
    static void span_of(const std::vector<Tap>& taps, int from, int to, int& lo, int& hi);

    int source_w_;
    int source_h_;
    int window_w_ = 0;
    int window_h_ = 0;
    Rect place_;
    std::vector<Tap> x_taps_;
    std::vector<Tap> y_taps_;
};

}  // namespace console::window
