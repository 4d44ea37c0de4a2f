// The page's canvas, in place of the window: while it is open each frame
// that putscreen presents is turned from palette indices into RGBA through
// the palette (6-bit components widened to 8 bits, as the window does) and
// handed to the page, which puts the 640 x 480 picture on the canvas in one
// call. A screenshot (F10) is the canvas, downloaded as a PNG file.
#include <emscripten/emscripten.h>

#include <cstdint>

#include "host/graphics.h"
#include "host/screenshot.h"
#include "web/canvas.h"

namespace {

uint32_t rgba[GRAPHICS_FRAME_BYTES];  // the last frame as the canvas takes it: R, G, B, A bytes

// The page's drawing function (page.js sets Module.present).
EM_JS(void, show_on_page, (const uint8_t* pixels, int width, int height), {
    if (Module.present) Module.present(pixels, width, height);
});

// The page's download of the canvas as a PNG file.
EM_JS(void, download_picture, (const char* name), {
    if (Module.savePicture) Module.savePicture(UTF8ToString(name));
});

void present_frame() {
    uint32_t colours[256];
    for (int i = 0; i < 256; ++i) {
        const RGB_color& c = presented_palette->color[i];
        // Little-endian words: the lowest byte, red, comes first.
        colours[i] = 0xFF000000u | uint32_t(dac_to_8bit(c.b)) << 16 |
                     uint32_t(dac_to_8bit(c.g)) << 8 | dac_to_8bit(c.r);
    }
    for (int i = 0; i < GRAPHICS_FRAME_BYTES; ++i) rgba[i] = colours[presented_pixels[i]];
    show_on_page(reinterpret_cast<const uint8_t*>(rgba), GRAPHICS_FRAME_WIDTH, GRAPHICS_FRAME_HEIGHT);
}

constexpr graphics_window page_canvas = {present_frame, close_canvas};

}  // namespace

int open_canvas() {
    if (graphics_open_window) graphics_open_window->close();
    if (graphics_alloc() != 0) return 1;
    graphics_open_window = &page_canvas;
    return 0;
}

void close_canvas() {
    if (graphics_open_window == &page_canvas) graphics_open_window = nullptr;
    graphics_free();
}

int save_png(const char* filename) {
    if (!presented_pixels || graphics_open_window != &page_canvas) return 1;
    download_picture(filename);
    return 0;
}
