// The LCD: 128 x 64 pixels held in 1,024 bytes of calculator memory from the
// Z80 address that port 0 chose, 16 bytes a row, bit 7 the leftmost pixel,
// 1 a dark pixel. It is read through the processor's bank table, so the
// picture follows the current page mapping, and the address wraps from
// 0xFFFF to 0x0000. Background and pixels are palette entries 1 and 2, so a
// colour change through ports 42 and 43 recolours what is already drawn.
// Under -exact an LCD that port 3 switched off shows only its background.
#include "cpu/z80.h"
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
    if (TI86_lcd_off()) return;  // switched off through port 3: blank
    int p = xytoi(x, y);
    uint16_t a = TI86_graphwindow;
    for (int row = 0; row < 64; row++) {
        for (int col = 0; col < 16; col++) {
            const uint8_t byte = Z80_peek(a);
            for (int bit = 7; bit >= 0; bit--) {
                if (byte & (1u << bit)) pixel(p, 2);
                p++;
            }
            a = static_cast<uint16_t>(a + 1);
        }
        p += max_x - 128;
    }
}
