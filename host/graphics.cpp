// The frame buffer and the palette, without the window.
//
// Everything the program draws goes into video_buffer, 640 x 480 palette
// indices in ordinary memory. The palette stands in for the VGA DAC: 256
// entries of 6-bit red, green and blue that putscreen turns into the
// window's colours. In the 15-bit depth setclr packs the colour into
// svga_pal instead.
#include "graphics.h"

#include <cstdlib>
#include <cstring>
#include <vector>

#include "compose.h"
#include "font.h"

namespace {

constexpr int palette_depth = 256;  // the depth at start: one palette index per pixel

}  // namespace

int max_x = GRAPHICS_FRAME_WIDTH;
int max_y = GRAPHICS_FRAME_HEIGHT;
int color_depth = palette_depth;
uint8_t* video_buffer = nullptr;
uint8_t char_set[2048];
uint16_t svga_pal[256];
RGB_palette host_palette;
int graphics_scale = 0;

namespace {
// Room for a window's title bar; its side frames are a pixel or two at
// most, or none, and a window may touch the area's edges.
constexpr int title_bar_height = 48;
}  // namespace

int graphics_scale_that_fits(int usable_width, int usable_height) {
    return graphics_view_fit(graphics_view, usable_width, usable_height - title_bar_height);
}

const uint8_t* presented_pixels = nullptr;
const RGB_palette* presented_palette = nullptr;
const graphics_window* graphics_open_window = nullptr;

namespace {

uint8_t* owned_buffer = nullptr;  // what graphics_alloc allocated
std::vector<uint8_t> presented_copy;
RGB_palette presented_palette_copy;

}  // namespace

long graphics_buffer_bytes() {
    const long pixels = long(max_x) * long(max_y);
    switch (color_depth) {
    case 256: return pixels;
    case 0x8000:
    case 0x10000: return 2 * pixels;
    case 0: return 3 * pixels;
    default: return 0;
    }
}

int graphics_alloc() {
    long bytes = graphics_buffer_bytes();
    if (bytes > 0) {
        // The drawing routines work on 640 x 480 bytes whatever max_x and
        // max_y say; the buffer is never smaller than that.
        if (bytes < GRAPHICS_FRAME_BYTES) bytes = GRAPHICS_FRAME_BYTES;
        graphics_free();
        owned_buffer = static_cast<uint8_t*>(std::calloc(size_t(bytes), 1));
        if (!owned_buffer) return 1;
        video_buffer = owned_buffer;
    }
    std::memcpy(char_set, font8x8, sizeof char_set);
    for (int i = 0; i < 256; ++i) svga_pal[i] = uint16_t(i);
    return 0;
}

void graphics_free() {
    if (owned_buffer && video_buffer == owned_buffer) video_buffer = nullptr;
    std::free(owned_buffer);
    owned_buffer = nullptr;
}

void clearscreen(int color) {
    if (!video_buffer) return;
    // The drawing routines know the buffer as 640 x 480 bytes whatever the
    // depth, so that is what is cleared.
    std::memset(video_buffer, color & 0xFF, GRAPHICS_FRAME_BYTES);
    graphics_drop_lcd();
}

void setclr(long index, const RGB_color* color) {
    if (!color) return;
    // The DAC takes the low byte of the index and keeps 6 bits per component.
    const int i = int(index & 0xFF);
    if (color_depth == 256) {
        host_palette.color[i] = RGB_color{uint8_t(color->r & 0x3F), uint8_t(color->g & 0x3F),
                                          uint8_t(color->b & 0x3F)};
    } else if (color_depth == 0x8000) {
        svga_pal[i] = rgb_to_555(*color);
    }
}

void setpal(const RGB_palette* pal) {
    if (!pal) return;
    for (int i = 0; i < 256; ++i) setclr(i, &pal->color[i]);
}

void graphics_capture_presented() {
    if (!video_buffer) return;
    presented_copy.assign(video_buffer, video_buffer + GRAPHICS_FRAME_BYTES);
    presented_palette_copy = host_palette;
    presented_pixels = presented_copy.data();
    presented_palette = &presented_palette_copy;
    graphics_capture_lcd();
    graphics_compose();
}

void putscreen() {
    if (!video_buffer || color_depth != 256) return;
    graphics_capture_presented();
    if (graphics_open_window) graphics_open_window->present();
}

void graphics_reset() {
    if (graphics_open_window) graphics_open_window->close();
    graphics_free();
    video_buffer = nullptr;
    max_x = GRAPHICS_FRAME_WIDTH;
    max_y = GRAPHICS_FRAME_HEIGHT;
    color_depth = palette_depth;
    graphics_scale = 0;
    std::memset(char_set, 0, sizeof char_set);
    std::memset(svga_pal, 0, sizeof svga_pal);
    host_palette = RGB_palette{};
    presented_copy.clear();
    presented_copy.shrink_to_fit();
    presented_pixels = nullptr;
    presented_palette = nullptr;
    graphics_compose_reset();
}
