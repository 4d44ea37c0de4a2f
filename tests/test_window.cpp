// The window under SDL's dummy driver: opening and closing, key events
// turned into scan-code bytes, and a picture presented, saved as PNG and
// read back.
#include <SDL.h>
#include <gtest/gtest.h>
#include <png.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

#include "host/compose.h"
#include "host/font.h"
#include "host/graphhl.h"
#include "host/graphics.h"
#include "host/pcx.h"
#include "host/png_write.h"
#include "host/screenshot.h"
#include "host/vectors.h"
#include "host/window.h"
#include "tests/port60_record.h"

namespace {

class Window : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        graphics_reset();
        host_vectors_reset();
        port60::listen();
    }
    void TearDown() override {
        graphics_reset();
        host_vectors_reset();
    }
};

TEST_F(Window, OpensWithTheBufferFontAndEventPumpAndClosesCleanly) {
    ASSERT_EQ(initgraph(), 0);
    ASSERT_NE(video_buffer, nullptr);
    EXPECT_EQ(std::memcmp(char_set, font8x8, sizeof char_set), 0);
    EXPECT_EQ(svga_pal[200], 200);
    EXPECT_NE(host_event_pump, nullptr);
    EXPECT_GE(graphics_window_scale(), 1);
    closegraph();
    EXPECT_EQ(video_buffer, nullptr);
    EXPECT_EQ(host_event_pump, nullptr);
    EXPECT_EQ(graphics_window_scale(), 0);
    graphics_scale = 2;  // asked for on the command line
    ASSERT_EQ(initgraph(), 0);
    EXPECT_EQ(graphics_window_scale(), 2);
    // Without a desktop, a window is cut to what a 3840 x 2160 one takes.
    graphics_scale = 25;
    ASSERT_EQ(initgraph(), 0);
    EXPECT_EQ(graphics_window_scale(), 4);
}

TEST_F(Window, WithoutADisplayInitgraphFailsCleanly) {
    setenv("SDL_VIDEODRIVER", "no-such-display", 1);
    EXPECT_EQ(initgraph(), 1);
    EXPECT_EQ(video_buffer, nullptr);
    EXPECT_EQ(host_event_pump, nullptr);
    closegraph();
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    EXPECT_EQ(initgraph(), 0);  // and can be opened again once there is one
}

SDL_Window* lorvane_window() {
    for (Uint32 id = 1; id < 64; ++id)
        if (SDL_Window* w = SDL_GetWindowFromID(id))
            if (!std::strcmp(SDL_GetWindowTitle(w), "Lorvane")) return w;
    return nullptr;
}

TEST_F(Window, ResizingScalesByWholeFactorsAndNeverCrops) {
    ASSERT_EQ(initgraph(), 0);
    SDL_Window* w = lorvane_window();
    ASSERT_NE(w, nullptr);
    SDL_Renderer* r = SDL_GetRenderer(w);
    ASSERT_NE(r, nullptr);
    struct {
        int w, h;          // asked for
        int got_w, got_h;  // the window's size
        float scale;
    } cases[] = {{1300, 1000, 1300, 1000, 2}, {2000, 1000, 2000, 1000, 2},
                 {1279, 2000, 1279, 2000, 1}, {320, 240, 640, 480, 1}};
    for (auto c : cases) {
        SDL_SetWindowSize(w, c.w, c.h);
        host_service_pending();  // the window's events, without a wait
        int ww, wh;
        SDL_GetWindowSize(w, &ww, &wh);
        float sx, sy;
        SDL_RenderGetScale(r, &sx, &sy);
        SDL_Rect view;
        SDL_RenderGetViewport(r, &view);
        EXPECT_EQ(ww, c.got_w) << c.w << "x" << c.h;
        EXPECT_EQ(wh, c.got_h) << c.w << "x" << c.h;
        EXPECT_EQ(sx, c.scale) << c.w << "x" << c.h;
        EXPECT_EQ(sy, c.scale) << c.w << "x" << c.h;
        EXPECT_GE(view.x, 0) << c.w << "x" << c.h;  // centred, nothing cut off
        EXPECT_GE(view.y, 0) << c.w << "x" << c.h;
    }
}

void push_key(SDL_Scancode sc, bool down) {
    SDL_Event e;
    std::memset(&e, 0, sizeof e);
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.key.keysym.scancode = sc;
    ASSERT_EQ(SDL_PushEvent(&e), 1);
}

TEST_F(Window, KeysArriveAsScanCodeSetOneBytes) {
    ASSERT_EQ(initgraph(), 0);
    host_service_pending();  // whatever the driver queued at start
    port60::seen.clear();
    struct {
        SDL_Scancode key;
        std::vector<uint8_t> press;
    } cases[] = {
        {SDL_SCANCODE_A, {0x1E}},           {SDL_SCANCODE_BACKSLASH, {0x2B}},
        {SDL_SCANCODE_ESCAPE, {0x01}},      {SDL_SCANCODE_F12, {0x58}},
        {SDL_SCANCODE_KP_5, {0x4C}},        {SDL_SCANCODE_NONUSBACKSLASH, {0x56}},
        {SDL_SCANCODE_UP, {0xE0, 0x48}},    {SDL_SCANCODE_RCTRL, {0xE0, 0x1D}},
        {SDL_SCANCODE_KP_ENTER, {0xE0, 0x1C}}, {SDL_SCANCODE_DELETE, {0xE0, 0x53}},
        {SDL_SCANCODE_KP_DIVIDE, {0xE0, 0x35}}, {SDL_SCANCODE_RALT, {0xE0, 0x38}},
    };
    for (auto& c : cases) {
        port60::seen.clear();
        push_key(c.key, true);
        push_key(c.key, false);
        host_service_pending();
        std::vector<uint8_t> expected = c.press;
        if (expected.size() == 2) expected.push_back(0xE0);
        expected.push_back(uint8_t(c.press.back() | 0x80));
        EXPECT_EQ(port60::seen, expected) << SDL_GetScancodeName(c.key);
    }
    // Closing the window presses F12.
    port60::seen.clear();
    SDL_Event quit;
    std::memset(&quit, 0, sizeof quit);
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
    host_service_pending();
    EXPECT_EQ(port60::seen, (std::vector<uint8_t>{0x58}));
    // So does Ctrl-C in the terminal: the program leaves as by F12, and
    // saves, instead of ending at the signal.
    port60::seen.clear();
    raise(SIGINT);
    host_service_pending();
    EXPECT_EQ(port60::seen, (std::vector<uint8_t>{0x58}));
}

std::vector<std::string> dropped;
void record_drop(const char* path) { dropped.push_back(path); }

TEST_F(Window, DroppedFilesAreHandedOnInOrder) {
    ASSERT_EQ(initgraph(), 0);
    graphics_file_dropped = record_drop;
    dropped.clear();
    for (const char* name : {"A.86n", "/tmp/some folder/G.86g"}) {
        SDL_Event e;
        std::memset(&e, 0, sizeof e);
        e.type = SDL_DROPFILE;
        e.drop.file = SDL_strdup(name);
        ASSERT_EQ(SDL_PushEvent(&e), 1);
    }
    host_service_pending();
    EXPECT_EQ(dropped, (std::vector<std::string>{"A.86n", "/tmp/some folder/G.86g"}));
    graphics_file_dropped = nullptr;
    closegraph();
}

void push_key_with(SDL_Scancode sc, bool down, Uint16 mod) {
    SDL_Event e;
    std::memset(&e, 0, sizeof e);
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.key.keysym.scancode = sc;
    e.key.keysym.mod = mod;
    ASSERT_EQ(SDL_PushEvent(&e), 1);
}

// Insert switches the view and Alt+Enter the full screen; neither reaches
// the keyboard, while the number block's 0 (Insert's code) and a plain
// Enter do.
TEST_F(Window, InsertSwitchesTheViewAndAltEnterTheFullScreen) {
    ASSERT_EQ(initgraph(), 0);
    SDL_Window* w = lorvane_window();
    ASSERT_NE(w, nullptr);
    host_service_pending();
    port60::seen.clear();
    push_key(SDL_SCANCODE_INSERT, true);
    push_key(SDL_SCANCODE_INSERT, false);
    host_service_pending();
    EXPECT_EQ(graphics_view, GRAPHICS_VIEW_LCD);
    int least_w = 0, least_h = 0;
    SDL_GetWindowMinimumSize(w, &least_w, &least_h);
    EXPECT_EQ(least_w, 130);
    EXPECT_EQ(least_h, 75);
    push_key(SDL_SCANCODE_KP_0, true);
    push_key(SDL_SCANCODE_KP_0, false);
    host_service_pending();
    EXPECT_EQ(graphics_view, GRAPHICS_VIEW_LCD);
    EXPECT_EQ(port60::seen, (std::vector<uint8_t>{0x52, 0xD2}));
    push_key(SDL_SCANCODE_INSERT, true);
    host_service_pending();
    EXPECT_EQ(graphics_view, GRAPHICS_VIEW_PICTURE);
    SDL_GetWindowMinimumSize(w, &least_w, &least_h);
    EXPECT_EQ(least_w, 640);

    port60::seen.clear();
    push_key_with(SDL_SCANCODE_RETURN, true, KMOD_LALT);
    push_key_with(SDL_SCANCODE_RETURN, false, KMOD_LALT);
    host_service_pending();
    EXPECT_TRUE(port60::seen.empty());
    EXPECT_NE(SDL_GetWindowFlags(w) & SDL_WINDOW_FULLSCREEN_DESKTOP, 0u);
    push_key_with(SDL_SCANCODE_RETURN, true, KMOD_RALT);
    host_service_pending();
    EXPECT_EQ(SDL_GetWindowFlags(w) & SDL_WINDOW_FULLSCREEN_DESKTOP, 0u);
    push_key(SDL_SCANCODE_RETURN, true);
    host_service_pending();
    EXPECT_EQ(port60::seen, (std::vector<uint8_t>{0x1C}));
}

// The LCD view is composed at the largest LCD scale that fits the window,
// again whenever the user resizes it.
TEST_F(Window, TheLcdViewTakesTheLargestScaleThatFitsTheWindow) {
    graphics_view = GRAPHICS_VIEW_LCD;
    graphics_scale = 3;
    ASSERT_EQ(initgraph(), 0);
    SDL_Window* w = lorvane_window();
    ASSERT_NE(w, nullptr);
    int ww = 0, wh = 0;
    SDL_GetWindowSize(w, &ww, &wh);
    EXPECT_EQ(ww, 390);
    EXPECT_EQ(wh, 207);
    uint8_t levels[GRAPHICS_LCD_PIXELS] = {};
    graphics_put_lcd(levels, 256, 208);
    putscreen();
    EXPECT_EQ(presented_width, 390);
    struct {
        int w, h, lcd_w, lcd_h;
    } cases[] = {{1300, 700, 1300, 678}, {1000, 1000, 910, 471}, {200, 100, 130, 75}};
    for (auto c : cases) {
        SDL_SetWindowSize(w, c.w, c.h);
        host_service_pending();
        EXPECT_EQ(presented_width, c.lcd_w) << c.w << "x" << c.h;
        EXPECT_EQ(presented_height, c.lcd_h) << c.w << "x" << c.h;
    }
}

TEST_F(Window, EveryNamedKeyCanBeTyped) {
    // Each scan code of the keyboard module's names comes from some key.
    ASSERT_EQ(initgraph(), 0);
    host_service_pending();
    std::vector<bool> reached(128, false);
    for (int sc = 0; sc < SDL_NUM_SCANCODES; ++sc) {
        port60::seen.clear();
        push_key(SDL_Scancode(sc), true);
        host_service_pending();
        if (!port60::seen.empty()) reached[port60::seen.back() & 0x7F] = true;
    }
    for (int code = 0x01; code <= 0x58; ++code) {
        if (code == 0x54 || code == 0x55) continue;
        EXPECT_TRUE(reached[code]) << std::hex << code;
    }
}

// Reads a PNG back as 8-bit RGB.
bool read_png(const std::string& path, std::vector<uint8_t>& rgb, unsigned& w, unsigned& h) {
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return false;
    image.format = PNG_FORMAT_RGB;
    rgb.resize(PNG_IMAGE_SIZE(image));
    w = image.width;
    h = image.height;
    return png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr) != 0;
}

TEST_F(Window, APresentedPictureIsSavedAsPng) {
    const std::string stem = ::testing::TempDir() + "lorvane_window_" + std::to_string(getpid());
    const std::string pcx_path = stem + ".pcx";
    const std::string png_path = stem + ".png";
    EXPECT_NE(save_png(png_path.c_str()), 0);  // nothing presented yet

    // A 2 x 2 picture in palette entries 10 and 11.
    std::vector<uint8_t> file(128, 0);
    file[0] = 10, file[2] = 1, file[3] = 8, file[8] = 1, file[10] = 1, file[65] = 1, file[66] = 2;
    for (uint8_t b : {0xC3, 10, 11}) file.push_back(b);
    std::vector<uint8_t> palette(768, 0);
    palette[30] = 0xFC, palette[31] = 0x00, palette[32] = 0x80;  // entry 10: (63, 0, 32)
    palette[33] = 0x00, palette[34] = 0xFC, palette[35] = 0x00;  // entry 11: (0, 63, 0)
    file.insert(file.end(), palette.begin(), palette.end());
    FILE* f = std::fopen(pcx_path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fwrite(file.data(), 1, file.size(), f);
    std::fclose(f);

    ASSERT_EQ(initgraph(), 0);
    pcx_picture pic;
    ASSERT_EQ(PCX_load(pcx_path.c_str(), &pic), 0);
    PCX_palette(&pic);
    const RGB_color white{63, 63, 63}, dark{0, 0, 8};
    setclr(1, &white);
    setclr(0, &dark);
    clearscreen(0);
    PCX_put(&pic, 20, 30);
    putstr(100, 100, 1, "Hi");
    putscreen();
    // Without a PNG writer hung in, a headless build refuses the file.
    screenshot_writer = nullptr;
    EXPECT_NE(save_png(png_path.c_str()), 0);
    EXPECT_NE(access(png_path.c_str(), F_OK), 0);
    screenshot_writer = png_write_rgb;
    ASSERT_EQ(save_png(png_path.c_str()), 0);
    PCX_delete(&pic);

    std::vector<uint8_t> rgb;
    unsigned w = 0, h = 0;
    ASSERT_TRUE(read_png(png_path, rgb, w, h));
    ASSERT_EQ(w, 640u);
    ASSERT_EQ(h, 480u);
    auto px = [&](int x, int y) {
        const uint8_t* p = &rgb[3 * (size_t(y) * 640 + x)];
        return std::vector<int>{p[0], p[1], p[2]};
    };
    EXPECT_EQ(px(20, 30), (std::vector<int>{255, 0, 130}));  // 6-bit 32 widens to 130
    EXPECT_EQ(px(21, 30), (std::vector<int>{255, 0, 130}));
    EXPECT_EQ(px(20, 31), (std::vector<int>{255, 0, 130}));
    EXPECT_EQ(px(21, 31), (std::vector<int>{0, 255, 0}));
    EXPECT_EQ(px(22, 30), (std::vector<int>{0, 0, 32}));
    // The text: every set bit of 'H' and 'i' is white, every clear one dark.
    for (int r = 0; r < 8; ++r)
        for (int c = 0; c < 16; ++c) {
            const int code = c < 8 ? 'H' : 'i';
            const bool set = font8x8[8 * code + r] & (0x80 >> (c % 8));
            EXPECT_EQ(px(100 + c, 100 + r), set ? (std::vector<int>{255, 255, 255})
                                                : (std::vector<int>{0, 0, 32}))
                << c << "," << r;
        }
    EXPECT_NE(save_png("/nonexistent-folder/x.png"), 0);
    std::remove(pcx_path.c_str());
    std::remove(png_path.c_str());
}

}  // namespace
