// The LCD: 128 x 64 pixels held in 1,024 bytes of calculator memory from the
// Z80 address that port 0 chose, 16 bytes a row, bit 7 the leftmost pixel,
// 1 a dark pixel. It is read through the processor's bank table, so the
// picture follows the current page mapping, and the address wraps from
// 0xFFFF to 0x0000. Background and pixels are palette entries 1 and 2, so a
// colour change through ports 42 and 43 recolours what is already drawn.
//
// The picture is taken once as the panel's levels (lcd_panel.cpp): the
// frame buffer gets them in its two colours (a level of half or more is
// dark), and the front end composes the levels themselves over it.
#include "host/compose.h"
#include "host/graphhl.h"
#include "host/graphics.h"
#include "machine/ti86.h"

namespace {

// The LCD's colours at power-on and after port 42 writes 2.
constexpr RGB_color default_background = {48, 54, 46};
constexpr RGB_color default_pixels = {12, 13, 6};

}  // namespace

RGB_color LCDBG = default_background;
RGB_color LCDFG = default_pixels;

void TI86_default_colours() {
    LCDBG = default_background;
    LCDFG = default_pixels;
}

void draw_TI86_screen(int x, int y) {
    // The 128 x 64 area and a one-pixel border of background; rect's second
    // corner lies after the last pixel.
    rect(x - 1, y - 1, x + 129, y + 65, 1);
    uint8_t levels[TI86_LCD_PIXELS];
    TI86_lcd_levels(levels);
    int p = xytoi(x, y);
    const uint8_t* level = levels;
    for (int row = 0; row < TI86_LCD_HEIGHT; row++) {
        for (int col = 0; col < TI86_LCD_WIDTH; col++, p++)
            if (*level++ >= 128) pixel(p, 2);
        p += max_x - TI86_LCD_WIDTH;
    }
    graphics_put_lcd(levels, x, y);
}
