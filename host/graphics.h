// The graphics module: a 640 x 480 frame buffer of palette indices in
// ordinary memory and a 256-entry palette of 6-bit components. It works
// headless; the window backend (host/window.h) hangs itself in while its
// window is open, and putscreen then shows each frame there.
#pragma once

#include <cstdint>

struct RGB_color {
    uint8_t r, g, b;  // 6-bit components, 0 to 63
};

struct RGB_palette {
    RGB_color color[256];
};

// A 6-bit DAC component widened to 8 bits, so that 63 becomes 255.
constexpr uint8_t dac_to_8bit(uint8_t c) { return uint8_t((c << 2) | (c >> 4)); }

// The 15-bit colour of a palette entry: each 6-bit component halved to 5
// bits, red in bits 10 to 14, green in 5 to 9, blue in 0 to 4.
constexpr uint16_t rgb_to_555(const RGB_color& c) {
    return uint16_t(((c.r >> 1) & 0x1F) << 10 | ((c.g >> 1) & 0x1F) << 5 | ((c.b >> 1) & 0x1F));
}

// The bytes that the drawing routines address: 640 x 480, one per pixel.
constexpr int GRAPHICS_FRAME_WIDTH = 640;
constexpr int GRAPHICS_FRAME_HEIGHT = 480;
constexpr int GRAPHICS_FRAME_BYTES = GRAPHICS_FRAME_WIDTH * GRAPHICS_FRAME_HEIGHT;

extern int max_x;        // 640
extern int max_y;        // 480
extern int color_depth;  // 256: one palette index per pixel
extern uint8_t* video_buffer;
extern uint8_t char_set[2048];     // the 8 x 8 font, 256 glyphs of 8 rows
extern uint16_t svga_pal[256];     // 15-bit colours for the 0x8000 depth
extern RGB_palette host_palette;   // what setclr programmed (the DAC)

// Window scale chosen on the command line; 0 picks the largest integer
// scale that fits the desktop.
extern int graphics_scale;
// The largest whole scale, at least 1, whose window (the frame at that scale
// and a title bar above it) fits a desktop area of that size.
int graphics_scale_that_fits(int usable_width, int usable_height);

// Presents the frame buffer (256-colour depth); without a window it only
// keeps the presented copy below.
void putscreen();
void clearscreen(int color);
void setclr(long index, const RGB_color* color);
void setpal(const RGB_palette* pal);

// The frame buffer's size in bytes for the current color_depth: 256 -> one
// byte per pixel, 0x8000 and 0x10000 -> two, 0 -> three, anything else 0.
long graphics_buffer_bytes();
// The part of initgraph that needs no window: allocates the frame buffer
// (zero-filled) for color_depth, loads the font into char_set and sets
// svga_pal[i] = i. 0 on success, 1 when the buffer cannot be allocated.
// Headless users (tests, tools) call it in place of initgraph.
int graphics_alloc();
// Frees the frame buffer that graphics_alloc allocated (a buffer that a
// caller put into video_buffer itself is left alone) and nulls video_buffer.
void graphics_free();

// Keeps a copy of the frame buffer, the palette and the LCD's levels as
// the presented picture, and composes it (host/compose.h); putscreen does
// this before it presents.
void graphics_capture_presented();

// The picture that putscreen last presented: palette indices and the
// palette they were shown through. Empty (null) before the first putscreen.
extern const uint8_t* presented_pixels;
extern const RGB_palette* presented_palette;

// What an open window provides: present shows the composed picture
// (presented_rgb), close takes the window down (and frees the frame
// buffer, as closegraph does), and area, when not null, gives the size it
// has for the picture (false when it cannot tell). Null while no window is
// open.
struct graphics_window {
    void (*present)();
    void (*close)();
    bool (*area)(int* width, int* height);
};
extern const graphics_window* graphics_open_window;

// Puts the module's variables back as at program start (for tests).
void graphics_reset();
