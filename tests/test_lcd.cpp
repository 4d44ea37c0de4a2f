// The LCD renderer on hand-made memory.
#include "host/graphhl.h"
#include "machine_fixture.h"

using machine_test::MachineTest;

namespace {

constexpr int X = 256, Y = 208;

class Lcd : public MachineTest {
protected:
    void SetUp() override {
        MachineTest::SetUp();
        init_memory_and_screen();
    }
    // The byte the processor sees at Z80 address a.
    static uint8_t& z80(uint16_t a) { return Z80_mblocks[a >> 14][a & 0x3FFF]; }
    static int at(int x, int y) { return video_buffer[y * 640 + x]; }
    // The LCD pixel (col, row) as drawn: 1 clear, 2 set.
    static int lcd(int col, int row) { return at(X + col, Y + row); }
    struct Pixel {
        int x, y, colour;
    };
    // Each pixel (x, y), counted from (left, top) of the screen, has its colour.
    static void expect_pixels(int left, int top, std::initializer_list<Pixel> pixels) {
        for (const Pixel& p : pixels) EXPECT_EQ(at(left + p.x, top + p.y), p.colour) << p.x << "," << p.y;
    }
};

TEST_F(Lcd, AllClearIsABackgroundBlockWithBorder) {
    TI86_graphwindow = 0xC000;  // RAM page 16, all zero
    draw_TI86_screen(X, Y);
    int ones = 0;
    for (int y = 0; y < 480; y++)
        for (int x = 0; x < 640; x++) {
            const bool inside = x >= X - 1 && x <= X + 128 && y >= Y - 1 && y <= Y + 64;
            EXPECT_EQ(at(x, y), inside ? 1 : 9) << x << "," << y;
            ones += at(x, y) == 1;
        }
    EXPECT_EQ(ones, 130 * 66);
}

TEST_F(Lcd, BitsMapToPixelsMostSignificantFirst) {
    TI86_graphwindow = 0xC000;
    z80(0xC000) = 0x80;  // top-left pixel
    z80(0xC001) = 0x01;  // pixel 15 of row 0
    z80(0xC010) = 0x41;  // row 1: pixels 1 and 7
    z80(0xC3FF) = 0x01;  // bottom-right pixel
    draw_TI86_screen(X, Y);
    expect_pixels(
        X, Y,
        {{0, 0, 2}, {1, 0, 1}, {15, 0, 2}, {14, 0, 1}, {1, 1, 2}, {7, 1, 2}, {0, 1, 1}, {127, 63, 2}, {126, 63, 1}});
    expect_pixels(X, Y, {{-1, -1, 1}, {128, 64, 1}});  // border
    expect_pixels(X, Y, {{129, 65, 9}});               // outside the border
}

TEST_F(Lcd, AddressWrapsFromTheTopOfMemoryToRomPageZero) {
    TI86_graphwindow = 0xFF00;
    for (int i = 0; i < 0x100; i++) z80(uint16_t(0xFF00 + i)) = 0xFF;  // rows 0 to 15
    TI86_memory[0x0000] = 0x80;  // ROM page 0 at 0x0000: row 16, pixel 0
    TI86_memory[0x02FF] = 0x01;  // last byte shown: row 63, pixel 127
    TI86_memory[0x0300] = 0xFF;  // one past the window: not shown
    draw_TI86_screen(X, Y);
    for (int row = 0; row < 16; row++) EXPECT_EQ(lcd(64, row), 2) << row;
    expect_pixels(X, Y, {{0, 16, 2}, {1, 16, 1}, {127, 63, 2}, {0, 63, 1}});
}

TEST_F(Lcd, ReadsThroughTheCurrentPageMapping) {
    TI86_graphwindow = 0x4000;
    TI86_memory[17 * TI86_PAGE_SIZE] = 0x80;  // RAM page 17
    draw_TI86_screen(X, Y);
    EXPECT_EQ(lcd(0, 0), 1);  // bank 1 shows ROM page 1
    Voutp(5, 0x41);
    draw_TI86_screen(X, Y);
    EXPECT_EQ(lcd(0, 0), 2);
}

TEST_F(Lcd, DrawsAtAnyPosition) {
    TI86_graphwindow = 0xC000;
    z80(0xC000) = 0x80;
    draw_TI86_screen(10, 20);
    expect_pixels(0, 0, {{10, 20, 2}, {9, 19, 1}, {138, 84, 1}, {139, 85, 9}});
}

TEST_F(Lcd, PixelsAreStoredAsPaletteIndexSoColourChangesRecolourThem) {
    TI86_graphwindow = 0xC000;
    z80(0xC000) = 0xFF;
    draw_TI86_screen(X, Y);
    Voutp(42, 1);
    for (int v : {0x00, 0x00, 0xFC}) Voutp(43, v);
    EXPECT_EQ(lcd(0, 0), 2);
    EXPECT_EQ(host_palette.color[lcd(0, 0)].b, 63);
}

}  // namespace

namespace {

// The picture the build draws: full screen, status band in colour 0, and
// the LCD's colours only in the window under the LCD and its border.
TEST(BuiltPicture, FramesTheLcdExactly) {
    pcx_picture picture{};
    ASSERT_EQ(PCX_load(LORVANE_RUN_DIR "/lcd.pcx", &picture), 0) << "the build draws lcd.pcx";
    EXPECT_EQ(picture.header.width, 639);
    EXPECT_EQ(picture.header.height, 479);
    const int bpl = picture.header.bytes_per_line;
    for (int y = 0; y < 480; y++)
        for (int x = 0; x < 640; x++) {
            const uint8_t c = picture.buffer[y * bpl + x];
            const bool window = x >= 255 && x <= 384 && y >= 207 && y <= 272;
            if (y < 9) {
                ASSERT_EQ(c, 0) << x << "," << y;
            }
            if (window) {
                ASSERT_EQ(c, 1) << x << "," << y;
            } else {
                ASSERT_TRUE(c != 1 && c != 2) << x << "," << y;
            }
        }
    PCX_delete(&picture);
}

}  // namespace

// The panel's levels: the memory as it is without greyscale; with it the
// share of the last ticks' samples, which games flipping pictures at the
// interrupt rely on for their shades.
namespace {

class Panel : public Lcd {
protected:
    // Picture n at 0xC000 + n * 0x400, pixel 0 dark in pictures of `mask`.
    static void pictures(int count, int mask_of_pixel0) {
        for (int n = 0; n < count; n++) z80(uint16_t(0xC000 + n * 0x400)) = (mask_of_pixel0 >> n) & 1 ? 0x80 : 0;
    }
    static int level0() {
        uint8_t levels[TI86_LCD_PIXELS];
        TI86_lcd_levels(levels);
        return levels[0];
    }
};

// Without greyscale the composed picture is the frame buffer through its
// palette, pixel for pixel: the two-colour LCD as it always was.
TEST_F(Panel, WithoutGreyscaleTheComposedPictureIsTheFrameThroughItsPalette) {
    TI86_graphwindow = 0xC000;
    for (int i = 0; i < 1024; i++) z80(uint16_t(0xC000 + i)) = uint8_t(i * 37 + (i >> 4));
    for (int i = 0; i < 256; i++) {
        const RGB_color c = {uint8_t(i & 63), uint8_t((i * 7) & 63), uint8_t((i * 13) & 63)};
        setclr(i, &c);
    }
    draw_TI86_screen(X, Y);
    putscreen();
    ASSERT_NE(presented_rgb, nullptr);
    int differ = 0;
    for (int i = 0; i < 640 * 480; i++) {
        const RGB_color& c = host_palette.color[video_buffer[i]];
        const uint32_t want = uint32_t(dac_to_8bit(c.r)) << 16 | uint32_t(dac_to_8bit(c.g)) << 8 | dac_to_8bit(c.b);
        differ += presented_rgb[i] != want;
    }
    EXPECT_EQ(differ, 0);
}

TEST_F(Panel, WithoutGreyscaleTheLevelsAreTheMemoryNow) {
    TI86_graphwindow = 0xC000;
    z80(0xC000) = 0x81;
    z80(0xC3FF) = 0x01;
    uint8_t levels[TI86_LCD_PIXELS];
    TI86_lcd_levels(levels);
    EXPECT_EQ(levels[0], 255);
    EXPECT_EQ(levels[1], 0);
    EXPECT_EQ(levels[7], 255);
    EXPECT_EQ(levels[TI86_LCD_PIXELS - 1], 255);
    TI86_lcd_tick();  // no blend without greyscale
    z80(0xC000) = 0;
    EXPECT_EQ(level0(), 0);
}

// Pictures flipped through port 0 at every tick, as a game's interrupt
// does: the pixel's shade is its share of the pictures, the same at every
// tick once the panel has seen a whole persistence.
TEST_F(Panel, FlippingPicturesAtEveryTickGivesSteadyShades) {
    struct {
        int count, mask;  // pictures, and those with the pixel dark
        int level;
    } cases[] = {
        {1, 1, 255}, {1, 0, 0},                            // a still picture
        {2, 1, 128}, {2, 2, 128}, {2, 3, 255}, {2, 0, 0},  // four shades
        {3, 1, 85},  {3, 6, 170}, {3, 7, 255},             // eight with two bits
        {4, 1, 64},  {4, 5, 128}, {4, 7, 192},
    };
    for (auto c : cases) {
        TI86_reset_ports();
        TI86_lcd_panel_reset();
        TI86_gray = true;
        pictures(c.count, c.mask);
        int n = 0;
        std::vector<int> seen;
        for (int tick = 0; tick < 60; tick++) {
            TI86_lcd_tick();
            n = (n + 1) % c.count;
            Voutp(0, uint32_t(n * 4));  // 0xC000 + n * 0x400
            if (tick >= 24) seen.push_back(level0());
        }
        for (int level : seen) EXPECT_EQ(level, c.level) << c.count << " pictures, mask " << c.mask;
    }
}

TEST_F(Panel, RewritingTheMemoryEveryOtherTickBlendsToo) {
    TI86_gray = true;
    TI86_graphwindow = 0xC000;
    for (int tick = 0; tick < 40; tick++) {
        z80(0xC000) = tick % 2 ? 0x80 : 0;
        TI86_lcd_tick();
    }
    EXPECT_EQ(level0(), 128);
}

// A picture shown only between two ticks still reaches the panel, since
// port 0 takes a sample before it moves away from it.
TEST_F(Panel, APictureShownBetweenTicksIsSeen) {
    TI86_gray = true;
    Voutp(0, 0);  // 0xC000: pixel 0 clear
    z80(0xC400) = 0x80;
    for (int tick = 0; tick < 24; tick++) {
        TI86_lcd_tick();
        Voutp(0, 4);  // 0xC400 for a moment
        Voutp(0, 0);
    }
    EXPECT_GT(level0(), 0);
    EXPECT_LT(level0(), 255);
    // Writing the same window again is no move, and takes no sample.
    TI86_lcd_panel_reset();
    for (int tick = 0; tick < 24; tick++) {
        TI86_lcd_tick();
        Voutp(0, 0);
    }
    EXPECT_EQ(level0(), 0);
}

TEST_F(Panel, TheContrastDarkensOrLightensEveryShadeInOrder) {
    // The middle and a latch never written show the shares as they are.
    for (int share : {0, 85, 128, 255}) {
        EXPECT_EQ(TI86_contrast_level(uint8_t(share), 16), share);
        EXPECT_EQ(TI86_contrast_level(uint8_t(share), 0xFF), share);
    }
    EXPECT_EQ(TI86_contrast_level(255, 0), 0);   // nothing shows
    EXPECT_GT(TI86_contrast_level(0, 31), 200);  // nearly dark
    for (int share : {0, 64, 128, 200, 255}) {
        int before = -1;
        for (int c = 0; c <= 31; c++) {
            const int level = TI86_contrast_level(uint8_t(share), uint8_t(c));
            EXPECT_GE(level, before) << share << " at " << c;
            if (share == 128) {
                EXPECT_GT(level, before) << c;
            }
            before = level;
        }
    }
    // And so the drawn colour of a half-grey pixel, from the clear colour
    // toward the dark one.
    int red_before = 64;
    for (int c = 0; c <= 31; c++) {
        const RGB_color drawn = graphics_shade(LCDBG, LCDFG, TI86_contrast_level(128, uint8_t(c)));
        EXPECT_LE(drawn.r, red_before) << c;
        red_before = drawn.r;
    }
    EXPECT_EQ(red_before, 13);  // contrast 31: nearly the dark colour (12)
    // Port 2 reaches the levels.
    TI86_gray = true;
    TI86_graphwindow = 0xC000;
    z80(0xC000) = 0x80;
    for (int tick = 0; tick < 12; tick++) TI86_lcd_tick();
    Voutp(2, 8);
    EXPECT_EQ(level0(), TI86_contrast_level(255, 8));
    EXPECT_LT(level0(), 255);
}

}  // namespace
