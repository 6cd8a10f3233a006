// SPDX-License-Identifier: GPL-2.0-or-later
#include "console/window/scaler.hpp"

#include <algorithm>
#include <array>
#include <cmath>

#include "console/pixels/pixels.hpp"

namespace console::window {
namespace {

// Fits a fixed-size picture into a window and redraws only the parts that are asked for. resize()
// works out the picture's place and builds one table of taps per axis; window_rect_of() searches
// those tables to turn changed source pixels into window pixels, and draw() reads them to blend
// each pixel. Until resize() has been given a usable size the place is empty, and draw() writes
// nothing. The caller must call it again whenever the window's size changes, since the tables hold
// for one size only.
constexpr int raw_w = pixels::picture_width;
constexpr int raw_h = pixels::picture_height;

// A blend of two 0x00RRGGBB pixels, `w`/256 of b.
std::uint32_t blend(std::uint32_t a, std::uint32_t b, std::uint32_t w) {
    if (w == 0 || a == b) return a;
    const std::uint32_t v = 256 - w;
    // Red and blue share one multiplication because the gap between them takes the carry; with
    // weights adding up to 256 the sums still fit 32 bits. The masks below drop the fractions that
    // spill into the channel underneath: black and 0xFFFFFF at w = 128 give 0x7F7F7F.
    const std::uint32_t rb = ((a & 0xFF00FF) * v + (b & 0xFF00FF) * w) >> 8;
    const std::uint32_t g = ((a & 0x00FF00) * v + (b & 0x00FF00) * w) >> 8;
    return (rb & 0xFF00FF) | (g & 0x00FF00);
}

}  // namespace

Rect picture_place(int window_w, int window_h) {
    if (window_w <= 0 || window_h <= 0) return {};
    // The raster is not 4:3 itself, so an exact multiple must be caught before the 4:3 fit: 1440 x
    // 800 is filled to its edges.
    if (window_w % raw_w == 0 && window_h % raw_h == 0 && window_w / raw_w == window_h / raw_h) {
        return {0, 0, window_w, window_h};
    }
    // The largest 4:3 area that fits, centred.
    int w = window_w;
    int h = static_cast<int>(static_cast<long long>(w) * 3 / 4);
    // In 1920 x 1080 the full width would need 1440 rows, so the height decides: 1440 x 1080,
    // starting at x = 240.
    if (h > window_h) {
        h = window_h;
        w = static_cast<int>(static_cast<long long>(h) * 4 / 3);
    }
    return {(window_w - w) / 2, (window_h - h) / 2, w, h};
}

Rect opening_size(int desktop_w, int desktop_h) {
    constexpr std::array<Rect, 5> sizes{{{0, 0, 720, 540},
                                         {0, 0, 960, 720},
                                         {0, 0, 1440, 1080},
                                         {0, 0, 1920, 1440},
                                         {0, 0, 2880, 2160}}};
    Rect chosen = sizes.front();
    for (const Rect& size : sizes) {
        // The sizes must stay in rising order, as the last that fits wins. A 1920 x 1080 desktop
        // gets 960 x 720, because 1080 rows exceed nine tenths of its height.
        if (size.w * 10 <= desktop_w * 9 && size.h * 10 <= desktop_h * 9) chosen = size;
    }
    return chosen;
}

Scaler::Scaler(int source_w, int source_h) : source_w_(source_w), source_h_(source_h) {}

std::vector<Scaler::Tap> Scaler::taps(int source_len, int window_len) {
    // The source repeated by a whole factor first (with nearest neighbours), then scaled to the
    // window linearly: blends appear only at the edges of the repeated pixels.
    const int whole = std::max(1, window_len / source_len);
    const double step = static_cast<double>(source_len) * whole / window_len;
    std::vector<Tap> out(static_cast<std::size_t>(window_len));
    for (int o = 0; o < window_len; ++o) {
        // Pixel centres are mapped, not corners, hence the two halves. From 720 to 960 the step is
        // 0.75: window pixel 1 lands at 0.625 and becomes {0, 1, 160}.
        const double u = (o + 0.5) * step - 0.5;
        const double floor_u = std::floor(u);
        const int i = static_cast<int>(floor_u);
        const double f = u - floor_u;
        const int last = source_len * whole - 1;
        // Clamping keeps the outermost taps inside the source, where u can fall below 0; dividing
        // by `whole` turns a repeated pixel back into its source pixel.
        const int a = std::clamp(i, 0, last) / whole;
        const int b = std::clamp(i + 1, 0, last) / whole;
        auto weight = static_cast<std::uint32_t>(std::lround(f * 256));
        Tap& t = out[static_cast<std::size_t>(o)];
        // Weight 0 marks a plain copy, which lets draw() skip the second row. Rounding can reach
        // 256, which is pixel b alone.
        if (a == b || weight == 0) {
            t = {a, a, 0};
        } else if (weight >= 256) {
            t = {b, b, 0};
        } else {
            t = {a, b, weight};
        }
    }
    return out;
}

void Scaler::resize(int window_w, int window_h) {
    window_w_ = window_w;
    window_h_ = window_h;
    place_ = picture_place(window_w, window_h);
    x_taps_ = place_.empty() ? std::vector<Tap>{} : taps(source_w_, place_.w);
    y_taps_ = place_.empty() ? std::vector<Tap>{} : taps(source_h_, place_.h);
}

void Scaler::span_of(const std::vector<Tap>& taps, int from, int to, int& lo, int& hi) {
    // Taps run in source order, so the pixels that touch [from, to) are one run.
    const auto first = std::partition_point(taps.begin(), taps.end(),
                                            [&](const Tap& t) { return t.second < from; });
    // A blended tap belongs to the runs of both its neighbours: from 720 to 960, source [0, 9)
    // gives window [0, 13) while [9, 18) starts at 11. When shrinking, a source pixel that no tap
    // reads gives an empty run.
    const auto last =
        std::partition_point(first, taps.end(), [&](const Tap& t) { return t.first < to; });
    lo = static_cast<int>(first - taps.begin());
    hi = static_cast<int>(last - taps.begin());
}

Rect Scaler::window_rect_of(Rect source_rect) const {
    if (place_.empty()) return {};
    int x0 = 0, x1 = 0, y0 = 0, y1 = 0;
    span_of(x_taps_, source_rect.x, source_rect.x + source_rect.w, x0, x1);
    span_of(y_taps_, source_rect.y, source_rect.y + source_rect.h, y0, y1);
    return {place_.x + x0, place_.y + y0, x1 - x0, y1 - y0};
}

void Scaler::draw(std::span<const std::uint32_t> source, Rect window_rect, std::uint32_t* target,
                  std::ptrdiff_t pitch) const {
    // Clipping to the place keeps the tap indices in range; the taps count from the place's
    // corner, `target` from the window's.
    const int x0 = std::max(window_rect.x, place_.x);
    const int y0 = std::max(window_rect.y, place_.y);
    const int x1 = std::min(window_rect.x + window_rect.w, place_.x + place_.w);
    const int y1 = std::min(window_rect.y + window_rect.h, place_.y + place_.h);
    for (int y = y0; y < y1; ++y) {
        const Tap& ty = y_taps_[static_cast<std::size_t>(y - place_.y)];
        const std::uint32_t* row_a =
            source.data() + static_cast<std::ptrdiff_t>(ty.first) * source_w_;
        const std::uint32_t* row_b =
            source.data() + static_cast<std::ptrdiff_t>(ty.second) * source_w_;
        std::uint32_t* out = target + static_cast<std::ptrdiff_t>(y) * pitch;
        for (int x = x0; x < x1; ++x) {
            const Tap& tx = x_taps_[static_cast<std::size_t>(x - place_.x)];
            const std::uint32_t top = blend(row_a[tx.first], row_a[tx.second], tx.weight);
            if (ty.weight == 0) {
                out[x] = top;
            } else {
                out[x] = blend(top, blend(row_b[tx.first], row_b[tx.second], tx.weight), ty.weight);
            }
        }
    }
}

void Scaler::draw_border(std::uint32_t colour, std::uint32_t* target, std::ptrdiff_t pitch) const {
    for (int y = 0; y < window_h_; ++y) {
        std::uint32_t* row = target + static_cast<std::ptrdiff_t>(y) * pitch;
        const bool inside_rows = y >= place_.y && y < place_.y + place_.h;
        for (int x = 0; x < window_w_; ++x) {
            if (inside_rows && x >= place_.x && x < place_.x + place_.w) {
                // Jumps to the picture's last column, so that the loop's ++x goes on at the
                // right-hand border and the picture's pixels stay untouched.
                x = place_.x + place_.w - 1;
                continue;
            }
            row[x] = colour;
        }
    }
}

}  // namespace console::window
