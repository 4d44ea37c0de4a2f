// The frame buffer, palette and font, in memory.
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "host/compose.h"
#include "host/font.h"
#include "host/graphics.h"

namespace {

class Graphics : public ::testing::Test {
protected:
    void SetUp() override { graphics_reset(); }
    void TearDown() override { graphics_reset(); }
};

TEST_F(Graphics, TheBufferSizeFollowsTheColourDepth) {
    struct {
        int depth;
        long bytes;
    } cases[] = {{256, 307200}, {0x8000, 614400}, {0x10000, 614400}, {0, 921600}, {16, 0}, {-1, 0}};
    for (auto c : cases) {
        color_depth = c.depth;
        EXPECT_EQ(graphics_buffer_bytes(), c.bytes) << c.depth;
    }
}

TEST_F(Graphics, AllocationLoadsTheFontAndTheIdentityPalette) {
    ASSERT_EQ(graphics_alloc(), 0);
    ASSERT_NE(video_buffer, nullptr);
    for (int i = 0; i < GRAPHICS_FRAME_BYTES; ++i) ASSERT_EQ(video_buffer[i], 0);
    EXPECT_EQ(std::memcmp(char_set, font8x8, sizeof char_set), 0);
    for (int i = 0; i < 256; ++i) EXPECT_EQ(svga_pal[i], i);
    graphics_free();
    EXPECT_EQ(video_buffer, nullptr);

    // An unknown depth allocates nothing and leaves video_buffer as it was.
    uint8_t mine[16];
    video_buffer = mine;
    color_depth = 12;
    EXPECT_EQ(graphics_alloc(), 0);
    EXPECT_EQ(video_buffer, mine);
    graphics_free();  // not ours to free
    EXPECT_EQ(video_buffer, mine);
    video_buffer = nullptr;
}

TEST_F(Graphics, ClearscreenUsesTheLowByte) {
    ASSERT_EQ(graphics_alloc(), 0);
    clearscreen(0x1FF);
    for (int i = 0; i < GRAPHICS_FRAME_BYTES; ++i) ASSERT_EQ(video_buffer[i], 0xFF);
    clearscreen(3);
    EXPECT_EQ(video_buffer[GRAPHICS_FRAME_BYTES - 1], 3);
}

TEST_F(Graphics, SetclrProgramsThePaletteBySixBitComponents) {
    ASSERT_EQ(graphics_alloc(), 0);
    const RGB_color c{48, 54, 46};
    setclr(0x101, &c);  // the low byte of the index
    EXPECT_EQ(host_palette.color[1].r, 48);
    EXPECT_EQ(host_palette.color[1].g, 54);
    EXPECT_EQ(host_palette.color[1].b, 46);
    const RGB_color wide{0xFF, 0x40, 0x3F};  // the DAC keeps 6 bits
    setclr(2, &wide);
    EXPECT_EQ(host_palette.color[2].r, 63);
    EXPECT_EQ(host_palette.color[2].g, 0);
    EXPECT_EQ(host_palette.color[2].b, 63);
    const RGB_color red{63, 0, 1};
    setclr(5, &red);
    EXPECT_EQ(svga_pal[5], 5);  // never changed in 256 colours
}

TEST_F(Graphics, FifteenBitDepthPacksIntoSvgaPal) {
    ASSERT_EQ(graphics_alloc(), 0);
    color_depth = 0x8000;
    const RGB_color red{63, 0, 1};
    setclr(5, &red);
    EXPECT_EQ(svga_pal[5], 0x7C00);
    const RGB_color c{2, 4, 6};
    setclr(0x1FF, &c);  // an index past the table lands on its low byte
    EXPECT_EQ(svga_pal[255], (1 << 10) | (2 << 5) | 3);
    EXPECT_EQ(host_palette.color[5].r, 0);  // the DAC is not touched
    color_depth = 0x10000;
    setclr(6, &red);
    EXPECT_EQ(svga_pal[6], 6);
    EXPECT_EQ(host_palette.color[6].r, 0);
}

TEST_F(Graphics, SetpalSetsAllEntries) {
    RGB_palette pal;
    for (int i = 0; i < 256; ++i) pal.color[i] = RGB_color{uint8_t(i % 64), uint8_t(i / 4), uint8_t(63 - i % 64)};
    setpal(&pal);
    for (int i = 0; i < 256; ++i) {
        EXPECT_EQ(host_palette.color[i].r, pal.color[i].r);
        EXPECT_EQ(host_palette.color[i].g, pal.color[i].g);
        EXPECT_EQ(host_palette.color[i].b, pal.color[i].b);
    }
}

TEST_F(Graphics, PutscreenWithoutAWindowKeepsThePresentedCopy) {
    EXPECT_EQ(presented_pixels, nullptr);
    ASSERT_EQ(graphics_alloc(), 0);
    clearscreen(4);
    const RGB_color c{1, 2, 3};
    setclr(4, &c);
    putscreen();
    ASSERT_NE(presented_pixels, nullptr);
    EXPECT_EQ(presented_pixels[1234], 4);
    EXPECT_EQ(presented_palette->color[4].b, 3);
    clearscreen(5);  // drawing does not reach the presented picture
    EXPECT_EQ(presented_pixels[1234], 4);
}

// The composed picture: the frame through its palette, the LCD's levels
// blended between palette entries 1 and 2 over it, in either view.
class Compose : public Graphics {
protected:
    void SetUp() override {
        Graphics::SetUp();
        ASSERT_EQ(graphics_alloc(), 0);
        clearscreen(7);
        for (int i = 0; i < 9 * 640; i++) video_buffer[i] = 0;  // the status band
        video_buffer[3] = 5;                                    // a dot of text on it
        setclr(0, &band);
        setclr(5, &text);
        setclr(7, &frame);
        setclr(1, &clear);
        setclr(2, &dark);
        for (int i = 0; i < GRAPHICS_LCD_PIXELS; i++) levels[i] = 0;
        levels[0] = 255;                        // top-left dark
        levels[1] = 128;                        // half way
        levels[GRAPHICS_LCD_PIXELS - 1] = 255;  // bottom-right dark
    }
    static uint32_t rgb(const RGB_color& c) {
        return uint32_t(dac_to_8bit(c.r)) << 16 | uint32_t(dac_to_8bit(c.g)) << 8 | dac_to_8bit(c.b);
    }
    static uint32_t at(int x, int y) { return presented_rgb[size_t(y) * size_t(presented_width) + size_t(x)]; }
    const RGB_color band{0, 0, 10}, text{63, 63, 63}, frame{20, 0, 0}, clear{48, 54, 46}, dark{12, 13, 6};
    uint8_t levels[GRAPHICS_LCD_PIXELS];
};

TEST_F(Compose, ThePictureViewIsTheFrameWithTheLevelsOverIt) {
    putscreen();
    ASSERT_NE(presented_rgb, nullptr);
    EXPECT_EQ(presented_width, 640);
    EXPECT_EQ(presented_height, 480);
    EXPECT_EQ(at(300, 240), rgb(frame));  // no levels yet: the frame alone
    graphics_put_lcd(levels, 256, 208);
    putscreen();
    EXPECT_EQ(at(256, 208), rgb(dark));
    EXPECT_EQ(at(258, 208), rgb(clear));
    EXPECT_EQ(at(383, 271), rgb(dark));
    EXPECT_EQ(at(255, 208), rgb(frame));  // only the 128 x 64 pixels
    EXPECT_EQ(at(384, 271), rgb(frame));
    EXPECT_EQ(at(3, 0), rgb(text));
    // Half way lies between the two colours, component by component.
    const RGB_color half = graphics_shade(clear, dark, 128);
    EXPECT_EQ(at(257, 208), rgb(half));
    EXPECT_EQ(half.r, 30);
    EXPECT_EQ(half.g, 33);
    // A colour change of the LCD shows at the next frame; a cleared buffer
    // drops the levels.
    const RGB_color red{63, 0, 0};
    setclr(2, &red);
    putscreen();
    EXPECT_EQ(at(256, 208), rgb(red));
    clearscreen(7);
    putscreen();
    EXPECT_EQ(at(256, 208), rgb(frame));
}

TEST_F(Compose, LevelsOutsideTheFrameAreCut) {
    graphics_put_lcd(levels, 600, 440);  // half of the LCD lies outside
    putscreen();
    EXPECT_EQ(at(600, 440), rgb(dark));
    EXPECT_EQ(at(639, 479), rgb(clear));
    graphics_put_lcd(levels, -127, -63);
    putscreen();
    EXPECT_EQ(at(0, 0), rgb(dark));  // the bottom-right pixel
}

TEST_F(Compose, TheLcdViewSizesItsScaleAndFitsTheRoom) {
    struct {
        int scale, width, height;
    } sizes[] = {{1, 130, 75}, {3, 390, 207}, {5, 650, 339}, {9, 1170, 603}, {10, 1300, 678}, {15, 1950, 1017}};
    for (auto c : sizes) {
        int w = 0, h = 0;
        graphics_view_size(GRAPHICS_VIEW_LCD, c.scale, &w, &h);
        EXPECT_EQ(w, c.width) << c.scale;
        EXPECT_EQ(h, c.height) << c.scale;
        EXPECT_EQ(graphics_view_fit(GRAPHICS_VIEW_LCD, w, h), c.scale);
        EXPECT_EQ(graphics_view_fit(GRAPHICS_VIEW_LCD, w + 129, h + 65), c.scale);
        EXPECT_EQ(graphics_view_fit(GRAPHICS_VIEW_LCD, w - 1, h), c.scale > 1 ? c.scale - 1 : 1);
    }
    EXPECT_EQ(graphics_view_fit(GRAPHICS_VIEW_PICTURE, 1920, 1080), 2);
    EXPECT_EQ(graphics_view_fit(GRAPHICS_VIEW_PICTURE, 100, 100), 1);
    EXPECT_EQ(graphics_view_fit(GRAPHICS_VIEW_LCD, 0, 0), 1);
}

TEST_F(Compose, TheLcdViewIsTheBandAndTheLcdAtItsScale) {
    graphics_put_lcd(levels, 256, 208);
    graphics_view = GRAPHICS_VIEW_LCD;
    graphics_scale = 10;  // no window: the chosen scale
    putscreen();
    ASSERT_EQ(presented_width, 1300);
    ASSERT_EQ(presented_height, 678);
    // The band at twice its size, then one LCD pixel of border.
    EXPECT_EQ(at(6, 0), rgb(text));
    EXPECT_EQ(at(7, 1), rgb(text));
    EXPECT_EQ(at(8, 0), rgb(band));
    EXPECT_EQ(at(1299, 17), rgb(band));  // beyond the frame's 640 columns too
    const int top = 18 + 10;
    EXPECT_EQ(at(9, top), rgb(clear));
    for (int y : {top, top + 9})
        for (int x : {10, 19}) EXPECT_EQ(at(x, y), rgb(dark)) << x << "," << y;
    EXPECT_EQ(at(20, top), rgb(graphics_shade(clear, dark, 128)));
    EXPECT_EQ(at(1289, 667), rgb(dark));  // the bottom-right pixel
    EXPECT_EQ(at(1290, 668), rgb(clear));
    // Without a chosen scale, the view's own.
    graphics_scale = 0;
    graphics_compose();
    EXPECT_EQ(presented_width, 130 * GRAPHICS_LCD_VIEW_SCALE);
}

std::string glyph(int code) { return std::string(reinterpret_cast<const char*>(font8x8 + 8 * code), 8); }

TEST(WindowScale, TheWholeWindowWithItsTitleBarFitsTheUsableArea) {
    struct Case {
        int width, height, scale;
    } const cases[] = {
        {1280, 1024, 2},  // 1280 x 960 and a title bar
        {1279, 1024, 1}, {1280, 1007, 1}, {1280, 1008, 2}, {1920, 1080, 2},
        {3840, 2160, 4}, {2560, 1600, 3}, {640, 480, 1},   {100, 100, 1},  // never below 1
    };
    for (const Case& c : cases)
        EXPECT_EQ(graphics_scale_that_fits(c.width, c.height), c.scale) << c.width << " x " << c.height;
}

TEST(Font, EveryCodeButTheBlanksHasAGlyphAndPrintableOnesDiffer) {
    for (int c = 1; c < 256; ++c) {
        if (c == ' ') continue;
        EXPECT_NE(glyph(c), std::string(8, '\0')) << c;
    }
    EXPECT_EQ(glyph(0), std::string(8, '\0'));
    EXPECT_EQ(glyph(' '), std::string(8, '\0'));
    std::set<std::string> printable;
    for (int c = 0x20; c < 0x7F; ++c) printable.insert(glyph(c));
    EXPECT_EQ(printable.size(), 95u);
    // The full block fills its cell, so neighbouring blocks join.
    EXPECT_EQ(glyph(0xDB), std::string(8, '\xFF'));
}

}  // namespace
