// PCX decoding of tiny hand-made files, refusal of headers that cannot be
// drawn safely, and drawing with clipping.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "host/graphhl.h"
#include "host/graphics.h"
#include "host/pcx.h"

namespace {

using bytes = std::vector<uint8_t>;

// A PCX file: header with the given largest x and y and row length, the
// encoded pixels, then a palette whose entry i is (4i, 4i + 1, 4i + 2) unless
// one is given.
bytes pcx_file(int width, int height, int bytes_per_line, const bytes& data, bytes palette = {}) {
    bytes f;
    f.reserve(128 + data.size() + 768);
    f.resize(128, 0);
    f[0] = 10;
    f[1] = 5;
    f[2] = 1;
    f[3] = 8;
    auto put16 = [&](int at, int v) {
        f[at] = uint8_t(v);
        f[at + 1] = uint8_t(v >> 8);
    };
    put16(8, width);
    put16(10, height);
    f[65] = 1;
    put16(66, bytes_per_line);
    for (uint8_t b : data) f.push_back(b);
    if (palette.empty())
        for (int i = 0; i < 256; ++i)
            for (int k = 0; k < 3; ++k) palette.push_back(uint8_t(4 * i + k));
    for (uint8_t b : palette) f.push_back(b);
    return f;
}

class Pcx : public ::testing::Test {
protected:
    std::string path;
    pcx_picture pic;
    void SetUp() override {
        graphics_reset();
        path = ::testing::TempDir() + "lorvane_test_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".pcx";
        std::memset(&pic, 0x5A, sizeof pic);  // a picture as found on the stack
    }
    void TearDown() override {
        PCX_delete(&pic);
        std::remove(path.c_str());
        graphics_reset();
    }
    int load(const bytes& file) {
        FILE* f = std::fopen(path.c_str(), "wb");
        std::fwrite(file.data(), 1, file.size(), f);
        std::fclose(f);
        return PCX_load(path.c_str(), &pic);
    }
    bytes pixels() const {
        return bytes(pic.buffer, pic.buffer + pic.header.bytes_per_line * (pic.header.height + 1));
    }
};

TEST_F(Pcx, RunsLiteralsAndZeroRuns) {
    // 0xC3 0x05: three pixels of 5. 0xBF: one pixel of 0xBF. 0xC0 0x07: a
    // run of none that still eats its value byte. 0xC1 0xC9: one pixel of a
    // value that looks like a run byte.
    ASSERT_EQ(load(pcx_file(3, 1, 4, {0xC3, 0x05, 0xBF, 0xC0, 0x07, 0x01, 0xC1, 0xC9, 0x02, 0x03,
                                      0x04, 0x06})),
              0);
    EXPECT_FALSE(PCX_pixels_short);  // the pixels end before the palette
    EXPECT_EQ(pic.pcx_type, 0u);
    EXPECT_EQ(pixels(), (bytes{5, 5, 5, 0xBF, 1, 0xC9, 2, 3}));
    EXPECT_EQ(pic.bf_hi, reinterpret_cast<uint16_t*>(pic.buffer));
}

TEST_F(Pcx, RunsCrossRowsAndStopAtTheEndOfTheBuffer) {
    // Two rows of 3; a run of 5 crosses into the second row, and a run of 20
    // is cut at the end, leaving the following bytes unread.
    ASSERT_EQ(load(pcx_file(2, 1, 3, {0xC5, 0x09, 0xD4, 0x04, 0x77, 0x77})), 0);
    EXPECT_EQ(pixels(), (bytes{9, 9, 9, 9, 9, 4}));
}

TEST_F(Pcx, PastTheEndOfTheFileEveryByteIsFF) {
    // 1000 pixels but only two data bytes: the decoder goes on into the
    // palette (768 bytes below 0xC0), then past the end of the file.
    bytes palette(768, 0x10);
    ASSERT_EQ(load(pcx_file(999, 0, 1000, {0x01, 0x02}, palette)), 0);
    bytes expected{1, 2};
    expected.resize(770, 0x10);
    expected.resize(1000, 0xFF);
    EXPECT_EQ(pixels(), expected);
    EXPECT_TRUE(PCX_pixels_short);
}

TEST_F(Pcx, PaletteComponentsAreScaledToSixBits) {
    bytes palette(768, 0);
    palette[0] = 0xFF;
    palette[1] = 0x03;
    palette[2] = 0x80;
    palette[765] = 0x04;
    ASSERT_EQ(load(pcx_file(0, 0, 1, {0x00}, palette)), 0);
    EXPECT_EQ(pic.palette.color[0].r, 63);
    EXPECT_EQ(pic.palette.color[0].g, 0);
    EXPECT_EQ(pic.palette.color[0].b, 32);
    EXPECT_EQ(pic.palette.color[255].r, 1);
    PCX_palette(&pic);
    EXPECT_EQ(host_palette.color[0].r, 63);
    EXPECT_EQ(host_palette.color[255].r, 1);
}

TEST_F(Pcx, FifteenBitDepthStoresPackedPaletteColours) {
    color_depth = 0x8000;
    bytes palette(768, 0);
    // Entry 3: 6-bit (63, 0, 1) -> 0x7C00; entry 4: (2, 4, 6) -> (1, 2, 3).
    palette[9] = 0xFF, palette[10] = 0x00, palette[11] = 0x04;
    palette[12] = 0x08, palette[13] = 0x10, palette[14] = 0x18;
    ASSERT_EQ(load(pcx_file(2, 0, 3, {0xC2, 0x03, 0x04}, palette)), 0);
    EXPECT_EQ(pic.header.bytes_per_line, 6);  // two bytes a pixel
    EXPECT_EQ(pic.bf_hi[0], 0x7C00);
    EXPECT_EQ(pic.bf_hi[1], 0x7C00);
    EXPECT_EQ(pic.bf_hi[2], (1 << 10) | (2 << 5) | 3);
}

TEST_F(Pcx, MissingFileAndMalformedHeadersAreRefused) {
    EXPECT_EQ(PCX_load((path + ".none").c_str(), &pic), 1);
    EXPECT_EQ(pic.buffer, nullptr);
    bytes truncated = pcx_file(0, 0, 1, {0x00});
    truncated.resize(128 + 767);
    struct {
        const char* what;
        bytes file;
    } cases[] = {
        {"rows narrower than the width", pcx_file(10, 0, 10, {})},
        {"negative width", pcx_file(-2, 0, 4, {})},
        {"negative height", pcx_file(3, -1, 4, {})},
        {"negative row length", pcx_file(3, 0, -4, {})},
        {"zero row length", pcx_file(-1, 0, 0, {})},
        {"absurd height", pcx_file(0, 32000, 1, {})},
        {"absurd row length", pcx_file(30000, 0, 30001, {})},
        {"shorter than header and palette", truncated},
        {"only a header", bytes(128, 0)},
        {"empty", bytes()},
    };
    for (auto& c : cases) {
        std::memset(&pic, 0x5A, sizeof pic);
        EXPECT_EQ(load(c.file), PCX_MALFORMED) << c.what;
        EXPECT_EQ(pic.buffer, nullptr) << c.what;
    }
}

TEST_F(Pcx, AFullScreenPictureCoversTheFrameBuffer) {
    // 640 x 480 of colour 7, in runs of 63.
    bytes data;
    for (int left = 640 * 480; left > 0; left -= 63) data.insert(data.end(), {0xFF, 0x07});
    ASSERT_EQ(load(pcx_file(639, 479, 640, data)), 0);
    EXPECT_EQ(pixels().size(), 307200u);
    ASSERT_EQ(graphics_alloc(), 0);
    PCX_put(&pic, 0, 0);
    for (int i = 0; i < GRAPHICS_FRAME_BYTES; ++i) ASSERT_EQ(video_buffer[i], 7) << i;
}

// A picture of 640 x 20 whose pixel (x, y) is x % 200 + y, for the clipping
// cases below.
bytes gradient_file(int width, int height) {
    bytes data;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) data.insert(data.end(), {0xC1, uint8_t(x % 200 + y)});
    return pcx_file(width - 1, height - 1, width, data);
}

TEST_F(Pcx, DrawingIsClippedOnEverySide) {
    ASSERT_EQ(load(gradient_file(640, 20)), 0);
    ASSERT_EQ(graphics_alloc(), 0);
    struct {
        int x, y;
    } places[] = {{100, 0}, {0, -10}, {-5, 3}, {-639, 0}, {-640, 0}, {639, 470}, {640, 0},
                  {0, 480}, {0, -20}, {-100000, 5}, {100000, 5}, {5, -100000},
                  {INT32_MAX, 0}, {INT32_MIN, 0}, {0, INT32_MAX}, {0, INT32_MIN}};
    for (auto p : places) {
        clearscreen(0xFE);
        PCX_put(&pic, p.x, p.y);
        for (int sy = 0; sy < 480; ++sy)
            for (int sx = 0; sx < 640; ++sx) {
                const long px = long(sx) - p.x, py = long(sy) - p.y;
                const bool inside = px >= 0 && px < 640 && py >= 0 && py < 20;
                const int expected = inside ? int(px % 200 + py) : 0xFE;
                ASSERT_EQ(video_buffer[sy * 640 + sx], expected)
                    << "at " << p.x << "," << p.y << " pixel " << sx << "," << sy;
            }
    }
}

TEST_F(Pcx, RandomHeadersNeverReachOutsideTheBuffers) {
    // Under the sanitizers any stray read or write shows up here.
    ASSERT_EQ(graphics_alloc(), 0);
    uint32_t seed = 12345;
    auto next = [&seed] {
        seed = seed * 1103515245u + 12345u;
        return int(seed >> 8);
    };
    const int sizes[] = {0, 1, 2, 63, 64, 639, 640, 641, 1000, 8191, 8192, 32767, -1, -2, -32768};
    for (int round = 0; round < 300; ++round) {
        const int width = sizes[next() % 15], height = sizes[next() % 15] % 700,
                  bpl = sizes[next() % 15];
        bytes data(size_t(next() % 300));
        for (auto& b : data) b = uint8_t(next());
        if (load(pcx_file(width, height, bpl, data)) != 0) {
            EXPECT_EQ(pic.buffer, nullptr);
            continue;
        }
        PCX_put(&pic, next() % 1400 - 700, next() % 1000 - 500);
        PCX_delete(&pic);
    }
}

TEST_F(Pcx, DeletingTwiceIsHarmless) {
    ASSERT_EQ(load(pcx_file(0, 0, 1, {0x01})), 0);
    PCX_delete(&pic);
    EXPECT_EQ(pic.buffer, nullptr);
    PCX_delete(&pic);
    ASSERT_EQ(graphics_alloc(), 0);
    PCX_put(&pic, 0, 0);  // a deleted picture draws nothing
    EXPECT_EQ(video_buffer[0], 0);
}

}  // namespace
