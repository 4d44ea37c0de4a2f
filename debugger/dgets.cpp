// The two line editors: appending and Backspace only.
#include "debugger/debug.h"
#include "host/conio.h"
#include "host/graphhl.h"
#include "host/graphics.h"
#include "host/keyboard.h"
#include "host/vectors.h"

namespace {

constexpr long kMaxChars = 255;  // value holds 255 characters and a terminator

long clamp_len(long len) { return len < 0 ? 0 : len > kMaxChars ? kMaxChars : len; }

// Draws a cell of the field only when all of it lies on the screen: a
// character kept past the edge is neither drawn nor, later, erased.
void draw_cell(long x, long y, uint8_t c, long color) {
    if (x >= 0 && x + 8 <= max_x && y >= 0 && y + 8 <= max_y) putchr(int(x), int(y), c, int(color));
}

}  // namespace

void dgets(str* tmps, long len, long x, long y, long color, long ecolor) {
    len = clamp_len(len);
    long i = 0;
    long wx = x;
    for (;;) {
        while (!key_ready) host_wait();
        const int k = read_key();
        if (k == 8) {
            if (i > 0) {
                i--;
                wx -= 8;
                draw_cell(wx, y, tmps->value[i], ecolor);
                tmps->value[i] = 0;
                putscreen();
            }
        } else if (k == 13 || k == 27) {
            tmps->value[i] = 0;
            tmps->length = uint16_t(i);
            while (key_ready) read_rawkey();
            return;
        } else if (i < len) {
            const uint8_t c = uint8_t(k & 0xFF);
            tmps->value[i] = c;
            draw_cell(wx, y, c, color);
            putscreen();
            wx += 8;
            i++;
        }
    }
}

void dgets2(str* tmps, long len) {
    len = clamp_len(len);
    long i = 0;
    for (;;) {
        const int k = getkey();
        if (k == 8) {
            if (i > 0) {
                i--;
                putch(8);
                putch(32);
                putch(8);
                tmps->value[i] = 0;
            }
        } else if (k == 13 || k == 27) {
            tmps->value[i] = 0;
            tmps->length = uint16_t(i);
            putch(13);
            putch(10);
            return;
        } else if (k == 9) {
            // Tab never enters the line.
        } else if (i < len) {
            const uint8_t c = uint8_t(k & 0xFF);
            tmps->value[i] = c;
            putch(c);
            i++;
        }
    }
}
