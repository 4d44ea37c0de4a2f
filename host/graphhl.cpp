// Drawing and 8 x 8 text into the frame buffer.
//
// The buffer is 640 bytes a row, 480 rows, pixel (x, y) at y * 640 + x.
// Every routine keeps its writes inside those 307,200 bytes: offsets and
// runs are cut to the buffer, glyph pixels outside the screen are skipped,
// and rect clamps its corners as the monitor and the LCD renderer expect.
#include "graphhl.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <utility>

#include "graphics.h"

namespace {

// Cuts the run [offset, offset + count) to the buffer; false if nothing is
// left. skipped is how many bytes were cut from the front.
bool clip_run(int offset, int count, int& start, int& length, int& skipped) {
    if (count <= 0) return false;
    long long first = offset;
    long long end = first + count;
    if (first < 0) first = 0;
    if (end > GRAPHICS_FRAME_BYTES) end = GRAPHICS_FRAME_BYTES;
    if (first >= end) return false;
    start = int(first);
    length = int(end - first);
    skipped = int(first - offset);
    return true;
}

int clamp_coordinate(int v, int limit) {
    if (v >= limit) return limit - 1;
    if (v < 0) return 0;
    return v;
}

}  // namespace

int xytoi(int x, int y) {
    // Computed wide so that coordinates far off the screen give an offset
    // the other routines refuse, not an overflow.
    long long offset = (long long)y * GRAPHICS_FRAME_WIDTH + x;
    if (offset > 0x7FFFFFFF) return 0x7FFFFFFF;
    if (offset < -0x7FFFFFFF) return -0x7FFFFFFF;
    return int(offset);
}

void pixel(int offset, int color) {
    if (!video_buffer || offset < 0 || offset >= GRAPHICS_FRAME_BYTES) return;
    video_buffer[offset] = uint8_t(color);
}

void hline(int offset, int color, int count) {
    int start, length, skipped;
    if (!video_buffer || !clip_run(offset, count, start, length, skipped)) return;
    std::memset(video_buffer + start, color & 0xFF, size_t(length));
}

void cline(int offset, const uint8_t* source, int count) {
    int start, length, skipped;
    if (!video_buffer || !source || !clip_run(offset, count, start, length, skipped)) return;
    std::memmove(video_buffer + start, source + skipped, size_t(length));
}

void rect(int x1, int y1, int x2, int y2, int color) {
    x1 = clamp_coordinate(x1, GRAPHICS_FRAME_WIDTH);
    x2 = clamp_coordinate(x2, GRAPHICS_FRAME_WIDTH);
    if (x1 == x2) return;
    if (x1 > x2) std::swap(x1, x2);
    y1 = clamp_coordinate(y1, GRAPHICS_FRAME_HEIGHT);
    y2 = clamp_coordinate(y2, GRAPHICS_FRAME_HEIGHT);
    if (y1 == y2) return;
    if (y1 > y2) std::swap(y1, y2);
    if (!video_buffer) return;
    for (int y = y1; y < y2; ++y)
        std::memset(video_buffer + y * GRAPHICS_FRAME_WIDTH + x1, color & 0xFF, size_t(x2 - x1));
}

void putchr(int x, int y, int code, int color) {
    if (!video_buffer) return;
    const uint8_t* glyph = char_set + 8 * (code & 0xFF);
    for (int r = 0; r < 8; ++r) {
        const long long row = (long long)y + r;
        if (row < 0 || row >= GRAPHICS_FRAME_HEIGHT) continue;
        const uint8_t bits = glyph[r];
        for (int c = 0; c < 8; ++c) {
            const long long col = (long long)x + c;
            if (!(bits & (0x80 >> c)) || col < 0 || col >= GRAPHICS_FRAME_WIDTH) continue;
            video_buffer[row * GRAPHICS_FRAME_WIDTH + col] = uint8_t(color);
        }
    }
}

void putstr(int x, int y, int color, const char* string) {
    if (!string) return;
    long long cx = x;
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(string); *p; ++p) {
        if (cx >= GRAPHICS_FRAME_WIDTH) break;  // the rest is right of the screen
        if (cx > -8) putchr(int(cx), y, *p, color);
        cx += 8;
    }
}

int gprintf(int xloc, int yloc, int color, const char* fmt, ...) {
    // Text longer than 139 characters is cut to fit the buffer.
    char buffer[140];
    va_list args;
    va_start(args, fmt);
    const int n = std::vsnprintf(buffer, sizeof buffer, fmt, args);
    va_end(args);
    if (n < 0) return n;
    putstr(xloc, yloc, color, buffer);
    return n < int(sizeof buffer) ? n : int(sizeof buffer) - 1;
}
