// Drawing and 8 x 8 text into the frame buffer. Nothing here touches the
// screen; callers call putscreen. Nothing here writes outside the frame
// buffer, whatever it is given.
#pragma once

#include <cstdint>

int xytoi(int x, int y);
void pixel(int offset, int color);
void hline(int offset, int color, int count);
void cline(int offset, const uint8_t* source, int count);
void rect(int x1, int y1, int x2, int y2, int color);
void putchr(int x, int y, int code, int color);
void putstr(int x, int y, int color, const char* string);
int gprintf(int xloc, int yloc, int color, const char* fmt, ...)
    __attribute__((format(printf, 4, 5)));
