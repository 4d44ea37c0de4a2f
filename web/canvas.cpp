// The page's canvas, in place of the window: while it is open each frame
// that putscreen presents, composed in its view as for the window
// (host/compose.h), is turned into RGBA and handed to the page, which puts
// it on the canvas in one call. The page says how much room it has for the
// LCD view. A screenshot (F10) is the canvas, downloaded as a PNG file.
#include <emscripten/emscripten.h>

#include <cstdint>
#include <vector>

#include "host/compose.h"
#include "host/graphics.h"
#include "host/screenshot.h"
#include "web/canvas.h"

namespace {

std::vector<uint32_t> rgba;           // the last frame as the canvas takes it: R, G, B, A bytes
int room_width = 0, room_height = 0;  // what the page has for the LCD view, 0 when it has not said

// The page's drawing function (page.js sets Module.present).
EM_JS(void, show_on_page, (const uint8_t* pixels, int width, int height), {
    if (Module.present) Module.present(pixels, width, height);
});

// The page's download of the canvas as a PNG file.
EM_JS(void, download_picture, (const char* name), {
    if (Module.savePicture) Module.savePicture(UTF8ToString(name));
});

void present_frame() {
    if (!presented_rgb) return;
    const size_t pixels = size_t(presented_width) * size_t(presented_height);
    rgba.resize(pixels);
    // Little-endian words: the lowest byte, red, comes first.
    for (size_t i = 0; i < pixels; ++i) {
        const uint32_t c = presented_rgb[i];
        rgba[i] = 0xFF000000u | uint32_t(rgb_blue(c)) << 16 | uint32_t(rgb_green(c)) << 8 | rgb_red(c);
    }
    show_on_page(reinterpret_cast<const uint8_t*>(rgba.data()), presented_width, presented_height);
}

bool page_room(int* width, int* height) {
    if (room_width <= 0 || room_height <= 0) return false;
    *width = room_width;
    *height = room_height;
    return true;
}

constexpr graphics_window page_canvas = {present_frame, close_canvas, page_room};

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

void canvas_room(int width, int height) {
    room_width = width;
    room_height = height;
}

int save_png(const char* filename) {
    if (!presented_rgb || graphics_open_window != &page_canvas) return 1;
    download_picture(filename);
    return 0;
}
