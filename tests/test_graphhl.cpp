// Drawing and text into the frame buffer, and that nothing is written
// outside it whatever the routines are given.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "host/font.h"
#include "host/graphhl.h"
#include "host/graphics.h"

namespace {

constexpr int guard = 4096;
constexpr uint8_t guard_byte = 0xA5;

// A frame buffer with guard bands on both sides.
class Drawing : public ::testing::Test {
protected:
    std::vector<uint8_t> memory;
    void SetUp() override {
        graphics_reset();
        memory.assign(GRAPHICS_FRAME_BYTES + 2 * guard, guard_byte);
        video_buffer = memory.data() + guard;
        std::memset(video_buffer, 0, GRAPHICS_FRAME_BYTES);
        std::memcpy(char_set, font8x8, sizeof char_set);
    }
    void TearDown() override {
        EXPECT_TRUE(guards_intact());
        video_buffer = nullptr;
        graphics_reset();
    }
    bool guards_intact() const {
        for (int i = 0; i < guard; ++i)
            if (memory[i] != guard_byte || memory[guard + GRAPHICS_FRAME_BYTES + i] != guard_byte) return false;
        return true;
    }
    uint8_t at(int x, int y) const { return video_buffer[y * 640 + x]; }
    int count(uint8_t color) const {
        int n = 0;
        for (int i = 0; i < GRAPHICS_FRAME_BYTES; ++i) n += video_buffer[i] == color;
        return n;
    }
    // The filled area's bounds, or false when nothing has the colour.
    bool bounds(uint8_t color, int& x0, int& y0, int& x1, int& y1) const {
        x0 = y0 = 1 << 30;
        x1 = y1 = -1;
        for (int y = 0; y < 480; ++y)
            for (int x = 0; x < 640; ++x)
                if (at(x, y) == color) {
                    x0 = std::min(x0, x);
                    y0 = std::min(y0, y);
                    x1 = std::max(x1, x);
                    y1 = std::max(y1, y);
                }
        return x1 >= 0;
    }
    // The glyph's pixels as they should appear at (x, y).
    bool glyph_at(int code, int x, int y, uint8_t color) const {
        for (int r = 0; r < 8; ++r)
            for (int c = 0; c < 8; ++c) {
                const bool set = font8x8[8 * code + r] & (0x80 >> c);
                if ((at(x + c, y + r) == color) != set) return false;
            }
        return true;
    }
};

TEST_F(Drawing, OffsetsAndSinglePixels) {
    EXPECT_EQ(xytoi(0, 0), 0);
    EXPECT_EQ(xytoi(639, 479), GRAPHICS_FRAME_BYTES - 1);
    EXPECT_EQ(xytoi(5, 2), 1285);
    pixel(xytoi(3, 4), 0x107);  // only the low byte is stored
    EXPECT_EQ(at(3, 4), 7);
    for (int off : {-1, GRAPHICS_FRAME_BYTES, -1000000, 0x7FFFFFFF, xytoi(1 << 30, 1 << 30)}) pixel(off, 9);
    EXPECT_EQ(count(9), 0);
}

TEST_F(Drawing, RectClampsItsCornersAndExcludesTheFarEdges) {
    struct {
        int x1, y1, x2, y2;
        bool drawn;
        int fx0, fy0, fx1, fy1;  // filled columns and rows, inclusive
    } cases[] = {
        {10, 10, 10, 50, false, 0, 0, 0, 0},
        {10, 10, 50, 10, false, 0, 0, 0, 0},
        {50, 40, 10, 20, true, 10, 20, 49, 39},
        {10, 20, 50, 40, true, 10, 20, 49, 39},
        {-5, -5, 700, 500, true, 0, 0, 638, 478},
        {0, 472, 640, 480, true, 0, 472, 638, 478},    // the monitor's prompt line
        {255, 207, 385, 273, true, 255, 207, 384, 272},  // the LCD and its border
        {639, 0, 700, 100, false, 0, 0, 0, 0},          // both clamp to 639
        {-100, -1, -5, 50, false, 0, 0, 0, 0},          // both clamp to 0
        {INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX, true, 0, 0, 638, 478},
    };
    for (auto c : cases) {
        std::memset(video_buffer, 0, GRAPHICS_FRAME_BYTES);
        rect(c.x1, c.y1, c.x2, c.y2, 0x305);
        int x0, y0, x1, y1;
        const bool drawn = bounds(5, x0, y0, x1, y1);
        SCOPED_TRACE(std::to_string(c.x1) + "," + std::to_string(c.y1) + " " + std::to_string(c.x2) +
                     "," + std::to_string(c.y2));
        ASSERT_EQ(drawn, c.drawn);
        if (!drawn) continue;
        EXPECT_EQ(x0, c.fx0);
        EXPECT_EQ(y0, c.fy0);
        EXPECT_EQ(x1, c.fx1);
        EXPECT_EQ(y1, c.fy1);
        EXPECT_EQ(count(5), (x1 - x0 + 1) * (y1 - y0 + 1));  // filled, not outlined
    }
}

TEST_F(Drawing, RunsAreCutToTheBuffer) {
    hline(0, 0, 104 * 640);
    hline(640 * 10 + 5, 3, 10);
    EXPECT_EQ(count(3), 10);
    EXPECT_EQ(at(5, 10), 3);
    EXPECT_EQ(at(14, 10), 3);
    EXPECT_EQ(at(15, 10), 0);
    hline(-5, 4, 10);  // the first five bytes of the buffer
    EXPECT_EQ(count(4), 5);
    hline(GRAPHICS_FRAME_BYTES - 3, 6, 100);
    EXPECT_EQ(count(6), 3);
    hline(-2000000000, 7, 2000000000);
    hline(2000000000, 7, 2000000000);
    hline(10, 7, -5);
    EXPECT_EQ(count(7), 0);

    const uint8_t source[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    cline(-3, source, 8);  // the bytes that land in the buffer are 4 to 8
    EXPECT_EQ(std::vector<uint8_t>(video_buffer, video_buffer + 5), (std::vector<uint8_t>{4, 5, 6, 7, 8}));
    cline(GRAPHICS_FRAME_BYTES - 2, source, 8);
    EXPECT_EQ(video_buffer[GRAPHICS_FRAME_BYTES - 2], 1);
    EXPECT_EQ(video_buffer[GRAPHICS_FRAME_BYTES - 1], 2);
    cline(100, nullptr, 8);
    cline(2000000000, source, 2000000000);
}

TEST_F(Drawing, GlyphsDrawOnlyTheirSetBits) {
    std::memset(video_buffer, 9, GRAPHICS_FRAME_BYTES);
    putchr(100, 50, 'A', 0x102);
    EXPECT_TRUE(glyph_at('A', 100, 50, 2));
    EXPECT_EQ(count(2), [] {
        int n = 0;
        for (int r = 0; r < 8; ++r) n += __builtin_popcount(font8x8[8 * 'A' + r]);
        return n;
    }());
    // The background shows through, and the glyph in the background colour
    // erases it.
    EXPECT_EQ(at(100, 50), 9);
    putchr(100, 50, 'A', 9);
    EXPECT_EQ(count(9), GRAPHICS_FRAME_BYTES);
    // A glyph of all zeros changes nothing.
    std::memset(char_set + 8 * 0x41, 0, 8);
    putchr(100, 50, 0x41, 3);
    EXPECT_EQ(count(9), GRAPHICS_FRAME_BYTES);
    // The code is taken modulo 256.
    std::memcpy(char_set, font8x8, sizeof char_set);
    putchr(0, 0, 0x100 + 'B', 4);
    EXPECT_TRUE(glyph_at('B', 0, 0, 4));
}

TEST_F(Drawing, GlyphsAreClippedAtEverySideWithoutWrapping) {
    putchr(636, 100, 0xDB, 5);  // the full block: only four columns fit
    EXPECT_EQ(count(5), 4 * 8);
    EXPECT_EQ(at(0, 101), 0);  // nothing wrapped to the next row
    putchr(-4, 200, 0xDB, 6);
    EXPECT_EQ(count(6), 4 * 8);
    putchr(10, 476, 0xDB, 7);
    EXPECT_EQ(count(7), 8 * 4);
    putchr(10, -6, 0xDB, 8);
    EXPECT_EQ(count(8), 8 * 2);
    for (int big : {INT32_MIN, INT32_MAX, 1 << 28}) {
        putchr(big, 0, 0xDB, 1);
        putchr(0, big, 0xDB, 1);
    }
    EXPECT_EQ(count(1), 0);
}

TEST_F(Drawing, StringsAdvanceEightPixelsPerCharacter) {
    putstr(0, 0, 1, "AB");
    EXPECT_TRUE(glyph_at('A', 0, 0, 1));
    EXPECT_TRUE(glyph_at('B', 8, 0, 1));
    putstr(0, 100, 2, "\xC8");  // code 200 from the font's second half
    EXPECT_TRUE(glyph_at(200, 0, 100, 2));
    std::string long_line(200, '\xDB');
    putstr(-20, 300, 3, long_line.c_str());
    EXPECT_EQ(count(3), 640 * 8);
    putstr(INT32_MAX - 10, 400, 4, long_line.c_str());
    EXPECT_EQ(count(4), 0);
}

TEST_F(Drawing, GprintfFormatsDrawsAndCountsTheCharacters) {
    EXPECT_EQ(gprintf(0, 0, 1, "TV:$%08X FPS:$%6i", 31, 123), 24);
    std::memset(video_buffer, 0, GRAPHICS_FRAME_BYTES);
    putstr(0, 0, 1, "TV:$0000001F FPS:$   123");
    std::vector<uint8_t> expected(video_buffer, video_buffer + 8 * 640);
    std::memset(video_buffer, 0, GRAPHICS_FRAME_BYTES);
    gprintf(0, 0, 1, "TV:$%08X FPS:$%6i", 31, 123);
    EXPECT_EQ(std::vector<uint8_t>(video_buffer, video_buffer + 8 * 640), expected);
    EXPECT_EQ(gprintf(0, 0, 1, "%c CPS:%i", '*', 1), 7);
    // Text longer than the 139 characters the buffer holds is cut.
    std::string long_text(300, 'x');
    EXPECT_EQ(gprintf(0, 20, 1, "%s", long_text.c_str()), 139);
}

TEST(DrawingWithoutBuffer, NothingHappensBeforeTheBufferExists) {
    graphics_reset();
    ASSERT_EQ(video_buffer, nullptr);
    pixel(0, 1);
    hline(0, 1, 10);
    rect(0, 0, 10, 10, 1);
    putstr(0, 0, 1, "x");
    EXPECT_EQ(gprintf(0, 0, 1, "%d", 42), 2);
}

}  // namespace
