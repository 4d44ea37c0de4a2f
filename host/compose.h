// The picture a front end shows, composed once for the window, the
// screenshots and the page: the frame buffer through its palette, with the
// LCD's levels blended between the LCD's two colours (palette entries 1 and
// 2) over it, in one of two views.
//
//   graphics_put_lcd(levels, 256, 208);  // after the LCD's area is drawn
//   putscreen();                         // composes and presents
//   save_png("shot.png");                // the composed picture
#pragma once

#include <cstdint>

#include "graphics.h"

constexpr int GRAPHICS_LCD_WIDTH = 128;
constexpr int GRAPHICS_LCD_HEIGHT = 64;
constexpr int GRAPHICS_LCD_PIXELS = GRAPHICS_LCD_WIDTH * GRAPHICS_LCD_HEIGHT;

// The views: the whole 640 x 480 picture, or the LCD alone, as large as
// the window allows, under the status band (the frame buffer's top rows).
enum { GRAPHICS_VIEW_PICTURE = 0, GRAPHICS_VIEW_LCD = 1 };
extern int graphics_view;
// The LCD scale of the LCD view when no window says how much room there
// is (a headless run without a window, before the window opens).
constexpr int GRAPHICS_LCD_VIEW_SCALE = 5;

// The LCD's levels, 0 clear to 255 dark, row after row, to be composed with
// their top-left pixel at (x, y) of the frame buffer until the buffer is
// cleared or other levels come.
void graphics_put_lcd(const uint8_t* levels, int x, int y);

// The size of a view at a whole scale: the picture at scale s is 640s x
// 480s; the LCD view at scale s shows each LCD pixel as s x s screen
// pixels, with a border of one LCD pixel, under the status band drawn at a
// fifth of that scale (at least 1).
void graphics_view_size(int view, int scale, int* width, int* height);
// The largest scale at which the view fits width x height, at least 1.
int graphics_view_fit(int view, int width, int height);

// The composed picture of the presented frame: 0xRRGGBB words, row after
// row. The picture view is composed at 640 x 480 (the window enlarges it by
// a whole factor); the LCD view at the scale that fits the window. Null
// before the first frame is presented.
extern const uint32_t* presented_rgb;
extern int presented_width, presented_height;
// Composes the presented frame again (a resized window, a new view).
void graphics_compose();

// The colour of a level between the LCD's clear and dark colours, to the
// nearest 6-bit step: 0 is `clear` and 255 `dark` exactly.
RGB_color graphics_shade(const RGB_color& clear, const RGB_color& dark, int level);

// 8-bit red, green and blue of a 0xRRGGBB word.
constexpr uint8_t rgb_red(uint32_t c) { return uint8_t(c >> 16); }
constexpr uint8_t rgb_green(uint32_t c) { return uint8_t(c >> 8); }
constexpr uint8_t rgb_blue(uint32_t c) { return uint8_t(c); }

// For graphics.cpp: the levels drawn so far go with the frame it presents,
// and a cleared buffer has none.
void graphics_capture_lcd();
void graphics_drop_lcd();
void graphics_compose_reset();
