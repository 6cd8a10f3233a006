// SPDX-License-Identifier: GPL-2.0-or-later
// The picture's place and scaling in a window: 4:3, whole multiples pixel-exact, smooth only at
// pixel edges, and dirty rectangles that cover every window pixel a change touches.

#include "console/window/scaler.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

using console::window::opening_size;
using console::window::picture_place;
using console::window::Rect;
using console::window::Scaler;

TEST(PicturePlace, FourToThreeCentredOrTheRasterAtWholeMultiples) {
    struct Case {
        int w, h;
        Rect place;
    };
    const Case cases[] = {
        {720, 400, {0, 0, 720, 400}},    // the raster itself
        {1440, 800, {0, 0, 1440, 800}},  // twice, square pixels
        {960, 720, {0, 0, 960, 720}},    // exactly 4:3
        {720, 540, {0, 0, 720, 540}},
        {1920, 1080, {240, 0, 1440, 1080}},  // a wide full screen: bars left and right
        {800, 800, {0, 100, 800, 600}},      // a tall window: bars above and below
        {1440, 400, {453, 0, 533, 400}},     // wide, not a whole multiple of both
        {721, 400, {94, 0, 533, 400}},
        {0, 400, {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(picture_place(c.w, c.h), c.place) << c.w << " x " << c.h;
    }
}

TEST(OpeningSize, TheLargestFourToThreeThatLeavesATenthOfTheDesktop) {
    struct Case {
        int w, h;
        int open_w, open_h;
    };
    const Case cases[] = {
        {1920, 1080, 960, 720},   {1280, 1024, 960, 720}, {2560, 1440, 1440, 1080},
        {3840, 2160, 1920, 1440}, {800, 600, 720, 540},   {640, 480, 720, 540},
        {1600, 1200, 1440, 1080},
    };
    for (const Case& c : cases) {
        const Rect r = opening_size(c.w, c.h);
        EXPECT_EQ(r.w, c.open_w) << c.w << " x " << c.h;
        EXPECT_EQ(r.h, c.open_h) << c.w << " x " << c.h;
    }
}

// A source of w x h whose pixel values are distinct, so every output pixel tells where it came
// from.
std::vector<std::uint32_t> numbered(int w, int h) {
    std::vector<std::uint32_t> s(static_cast<std::size_t>(w * h));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            s[static_cast<std::size_t>(y * w + x)] = static_cast<std::uint32_t>(x << 8 | y);
    return s;
}

TEST(Scaler, WholeMultiplesRepeatPixelsExactly) {
    const int sw = 720, sh = 400;
    const std::vector<std::uint32_t> source = numbered(sw, sh);
    for (int k : {1, 2}) {
        Scaler scaler(sw, sh);
        scaler.resize(sw * k, sh * k);
        std::vector<std::uint32_t> out(static_cast<std::size_t>(sw * k * sh * k), 0xDEAD);
        scaler.draw(source, scaler.place(), out.data(), sw * k);
        for (int y = 0; y < sh * k; y += 7) {
            for (int x = 0; x < sw * k; x += 3) {
                ASSERT_EQ(out[static_cast<std::size_t>(y * sw * k + x)],
                          source[static_cast<std::size_t>((y / k) * sw + x / k)])
                    << "k " << k << " at " << x << "," << y;
            }
        }
    }
}

TEST(Scaler, SmoothOnlyWherePixelEdgesFallInsideWindowPixels) {
    // 2 source pixels, black and white, onto 5 window pixels on one axis: whole factor 2 (4
    // pixels) and a fifth shared; only pixels on the edge are grey, the others stay pure.
    Scaler scaler(2, 1);
    scaler.resize(5, 5 * 3 / 4 + 1);  // any height; the width is what this looks at
    const std::vector<std::uint32_t> source = {0x000000, 0xFFFFFF};
    const Rect place = scaler.place();
    std::vector<std::uint32_t> out(static_cast<std::size_t>(place.w * place.h + 64), 0xDEAD);
    scaler.draw(source, place, out.data(), place.w);
    int grey = 0;
    int pure = 0;
    for (int x = 0; x < place.w; ++x) {
        const std::uint32_t p = out[static_cast<std::size_t>(x)];
        if (p == 0x000000 || p == 0xFFFFFF) {
            ++pure;
        } else {
            ++grey;
            EXPECT_EQ(p & 0xFF, (p >> 8) & 0xFF);  // a grey: the channels blend alike
            EXPECT_EQ(p & 0xFF, (p >> 16) & 0xFF);
        }
    }
    EXPECT_EQ(grey, 1);
    EXPECT_EQ(pure, place.w - 1);
    EXPECT_EQ(out[0], 0x000000u);
    EXPECT_EQ(out[static_cast<std::size_t>(place.w - 1)], 0xFFFFFFu);
}

TEST(Scaler, DirtyRectanglesCoverEveryPixelAChangeTouches) {
    // For several window sizes: change one 9 x 16 cell of the source, draw the whole window
    // before and after, and every window pixel that differs must lie in window_rect_of(cell).
    const int sw = 720, sh = 400;
    for (const auto& [w, h] : {std::pair{720, 400}, std::pair{960, 720}, std::pair{1000, 700},
                               std::pair{500, 300}, std::pair{1920, 1080}}) {
        Scaler scaler(sw, sh);
        scaler.resize(w, h);
        std::vector<std::uint32_t> source(static_cast<std::size_t>(sw * sh), 0x000000);
        std::vector<std::uint32_t> before(static_cast<std::size_t>(w * h), 0);
        scaler.draw(source, scaler.place(), before.data(), w);
        const Rect cell{9 * 37, 16 * 11, 9, 16};
        for (int y = cell.y; y < cell.y + cell.h; ++y)
            for (int x = cell.x; x < cell.x + cell.w; ++x)
                source[static_cast<std::size_t>(y * sw + x)] = 0xFFFFFF;
        std::vector<std::uint32_t> after(static_cast<std::size_t>(w * h), 0);
        scaler.draw(source, scaler.place(), after.data(), w);
        const Rect dirty = scaler.window_rect_of(cell);
        int changed = 0;
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                const std::size_t i = static_cast<std::size_t>(y * w + x);
                if (before[i] == after[i]) continue;
                ++changed;
                ASSERT_TRUE(x >= dirty.x && x < dirty.x + dirty.w && y >= dirty.y &&
                            y < dirty.y + dirty.h)
                    << w << " x " << h << ": " << x << "," << y << " outside the dirty rectangle";
            }
        }
        EXPECT_GT(changed, 0) << w << " x " << h;
        // And the rectangle is no more than a pixel wider than the cell's scaled size.
        const Rect place = scaler.place();
        EXPECT_LE(dirty.w, 9 * place.w / sw + 2) << w << " x " << h;
        EXPECT_LE(dirty.h, 16 * place.h / sh + 2) << w << " x " << h;
    }
}

TEST(Scaler, TheBorderIsFilledAndThePictureLeftAlone) {
    Scaler scaler(720, 400);
    scaler.resize(1000, 600);  // place 800 x 600 at x 100
    std::vector<std::uint32_t> out(static_cast<std::size_t>(1000 * 600), 0x123456);
    scaler.draw_border(0, out.data(), 1000);
    EXPECT_EQ(scaler.place(), (Rect{100, 0, 800, 600}));
    EXPECT_EQ(out[0], 0u);
    EXPECT_EQ(out[99], 0u);
    EXPECT_EQ(out[100], 0x123456u);
    EXPECT_EQ(out[899], 0x123456u);
    EXPECT_EQ(out[900], 0u);
    EXPECT_EQ(out[599 * 1000 + 999], 0u);
}

}  // namespace
