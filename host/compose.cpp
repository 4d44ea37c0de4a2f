// The composed picture. The frame buffer holds the calculator picture and
// the status band as palette indices; the LCD comes as 128 x 64 levels of
// darkness and is blended between its two colours, palette entries 1
// (clear) and 2 (dark), at the moment the frame is presented, so a colour
// change of ports 42 and 43 shows at once. A level of 0 or 255 gives the
// palette colour itself: without greyscale the picture is the frame buffer
// through its palette, exactly.
#include "compose.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "graphics.h"

int graphics_view = GRAPHICS_VIEW_PICTURE;
const uint32_t* presented_rgb = nullptr;
int presented_width = 0, presented_height = 0;

namespace {

constexpr int band_rows = 9;          // the status band at the frame's top
constexpr int band_text_divisor = 5;  // the band's scale: a fifth of the LCD's
constexpr int lcd_border = 1;         // LCD pixels of clear around the LCD

struct lcd_layer {
    uint8_t levels[GRAPHICS_LCD_PIXELS];
    int x = 0, y = 0;
    bool on = false;
};

lcd_layer drawn;      // over the frame buffer
lcd_layer presented;  // over the presented frame
std::vector<uint32_t> composed;

int band_scale(int lcd_scale) { return std::max(1, lcd_scale / band_text_divisor); }

uint32_t colour_of(const RGB_color& c) {
    return uint32_t(dac_to_8bit(c.r)) << 16 | uint32_t(dac_to_8bit(c.g)) << 8 | dac_to_8bit(c.b);
}

// The colour of every level, from clear to dark.
void shades(uint32_t* table) {
    const RGB_color& clear = presented_palette->color[1];
    const RGB_color& dark = presented_palette->color[2];
    for (int level = 0; level < 256; level++) table[level] = colour_of(graphics_shade(clear, dark, level));
}

void compose_picture(const uint32_t* palette, const uint32_t* shade) {
    presented_width = GRAPHICS_FRAME_WIDTH;
    presented_height = GRAPHICS_FRAME_HEIGHT;
    composed.resize(size_t(GRAPHICS_FRAME_BYTES));
    for (int i = 0; i < GRAPHICS_FRAME_BYTES; i++) composed[size_t(i)] = palette[presented_pixels[i]];
    if (!presented.on) return;
    for (int row = 0; row < GRAPHICS_LCD_HEIGHT; row++) {
        const int y = presented.y + row;
        if (y < 0 || y >= GRAPHICS_FRAME_HEIGHT) continue;
        for (int col = 0; col < GRAPHICS_LCD_WIDTH; col++) {
            const int x = presented.x + col;
            if (x < 0 || x >= GRAPHICS_FRAME_WIDTH) continue;
            composed[size_t(y) * GRAPHICS_FRAME_WIDTH + size_t(x)] =
                shade[presented.levels[row * GRAPHICS_LCD_WIDTH + col]];
        }
    }
}

void compose_lcd(int scale, const uint32_t* palette, const uint32_t* shade) {
    int w = 0, h = 0;
    graphics_view_size(GRAPHICS_VIEW_LCD, scale, &w, &h);
    presented_width = w;
    presented_height = h;
    composed.assign(size_t(w) * size_t(h), shade[0]);
    const int t = band_scale(scale);
    for (int y = 0; y < band_rows * t; y++)
        for (int x = 0; x < w; x++) {
            const int fx = x / t;
            const uint8_t index = fx < GRAPHICS_FRAME_WIDTH ? presented_pixels[(y / t) * GRAPHICS_FRAME_WIDTH + fx] : 0;
            composed[size_t(y) * size_t(w) + size_t(x)] = palette[index];
        }
    if (!presented.on) return;
    const int top = band_rows * t + lcd_border * scale, left = lcd_border * scale;
    for (int y = 0; y < GRAPHICS_LCD_HEIGHT * scale; y++) {
        uint32_t* out = &composed[size_t(top + y) * size_t(w) + size_t(left)];
        const uint8_t* levels = &presented.levels[(y / scale) * GRAPHICS_LCD_WIDTH];
        for (int x = 0; x < GRAPHICS_LCD_WIDTH * scale; x++) out[x] = shade[levels[x / scale]];
    }
}

// The LCD scale of the LCD view: the largest that fits the window, or the
// chosen one while no window says how large it is.
int lcd_view_scale() {
    int w = 0, h = 0;
    if (graphics_open_window && graphics_open_window->area && graphics_open_window->area(&w, &h))
        return graphics_view_fit(GRAPHICS_VIEW_LCD, w, h);
    return graphics_scale > 0 ? graphics_scale : GRAPHICS_LCD_VIEW_SCALE;
}

}  // namespace

RGB_color graphics_shade(const RGB_color& clear, const RGB_color& dark, int level) {
    auto mix = [level](uint8_t a, uint8_t b) { return uint8_t((a * (255 - level) + b * level + 127) / 255); };
    return {mix(clear.r, dark.r), mix(clear.g, dark.g), mix(clear.b, dark.b)};
}

void graphics_put_lcd(const uint8_t* levels, int x, int y) {
    std::memcpy(drawn.levels, levels, sizeof drawn.levels);
    drawn.x = x;
    drawn.y = y;
    drawn.on = true;
}

void graphics_view_size(int view, int scale, int* width, int* height) {
    if (scale < 1) scale = 1;
    if (view == GRAPHICS_VIEW_LCD) {
        *width = (GRAPHICS_LCD_WIDTH + 2 * lcd_border) * scale;
        *height = band_rows * band_scale(scale) + (GRAPHICS_LCD_HEIGHT + 2 * lcd_border) * scale;
    } else {
        *width = GRAPHICS_FRAME_WIDTH * scale;
        *height = GRAPHICS_FRAME_HEIGHT * scale;
    }
}

int graphics_view_fit(int view, int width, int height) {
    int scale = 1;
    for (int s = 2;; s++) {
        int w = 0, h = 0;
        graphics_view_size(view, s, &w, &h);
        if (w > width || h > height) return scale;
        scale = s;
    }
}

void graphics_compose() {
    if (!presented_pixels || !presented_palette) return;
    uint32_t palette[256], shade[256];
    for (int i = 0; i < 256; i++) palette[i] = colour_of(presented_palette->color[i]);
    shades(shade);
    if (graphics_view == GRAPHICS_VIEW_LCD)
        compose_lcd(lcd_view_scale(), palette, shade);
    else
        compose_picture(palette, shade);
    presented_rgb = composed.data();
}

void graphics_capture_lcd() { presented = drawn; }

void graphics_drop_lcd() { drawn.on = false; }

void graphics_compose_reset() {
    drawn = lcd_layer{};
    presented = lcd_layer{};
    composed.clear();
    composed.shrink_to_fit();
    presented_rgb = nullptr;
    presented_width = presented_height = 0;
    graphics_view = GRAPHICS_VIEW_PICTURE;
}
