// The browser backend of the graphics module: a canvas in place of the
// window. putscreen turns the palette indices into RGBA through the palette
// (6-bit components widened to 8 bits, as the window does) and hands the
// 640 x 480 picture to the page, which puts it on the canvas in one call.
#include <emscripten/emscripten.h>

#include <cstdint>

#include "host/graphics.h"

namespace {

uint32_t rgba[frame_bytes];  // the last frame as the canvas takes it: R, G, B, A bytes

bool opened = false;

}  // namespace

// The page's drawing function (index.html's script sets Module.present).
EM_JS(void, web_present, (const uint8_t* pixels, int width, int height), {
    if (Module.present) Module.present(pixels, width, height);
});

int initgraph() {
    if (opened) closegraph();
    if (graphics_alloc() != 0) return 1;
    opened = true;
    return 0;
}

void closegraph() {
    opened = false;
    graphics_free();
}

// The canvas scales with the page, not by a factor of ours.
int graphics_window_scale() { return opened ? 1 : 0; }

void putscreen() {
    if (!video_buffer || color_depth != 256) return;
    graphics_capture_presented();
    if (!opened) return;
    uint32_t colours[256];
    for (int i = 0; i < 256; ++i) {
        const RGB_color& c = presented_palette->color[i];
        // Little-endian: the lowest byte is red, the canvas's first byte.
        colours[i] = 0xFF000000u | uint32_t(dac_to_8bit(c.b)) << 16 |
                     uint32_t(dac_to_8bit(c.g)) << 8 | dac_to_8bit(c.r);
    }
    for (int i = 0; i < frame_bytes; ++i) rgba[i] = colours[presented_pixels[i]];
    web_present(reinterpret_cast<const uint8_t*>(rgba), frame_width, frame_height);
}
