// PCX pictures.
//
// A file is a 128-byte header, the run-length encoded pixels from offset
// 128, and a 256-colour palette in its last 768 bytes. In the pixel stream a
// byte of 0xC0 or more starts a run (count = byte - 0xC0, the next byte the
// value); any other byte is one pixel. Runs may cross the end of a row, and
// past the end of the file every byte reads as 0xFF, so a short file leaves
// the rest of the picture in colour 0xFF.
//
// Only width, height and bytes_per_line of the header are used. They are
// checked before anything is allocated: a picture whose rows are narrower
// than its width, or whose sizes are negative or absurd, would make the
// decoder or PCX_put step outside the pixel buffer.
#include "pcx.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "graphhl.h"

namespace {

constexpr long header_bytes = 128;
constexpr long palette_bytes = 768;
// Far beyond any picture this program shows, small enough that a header
// cannot ask for gigabytes.
constexpr int max_bytes_per_line = 8192;
constexpr int max_rows = 8192;

struct file_closer {
    FILE* f;
    ~file_closer() {
        if (f) std::fclose(f);
    }
};

// Every byte past the end of the file reads as 0xFF.
inline uint8_t next_byte(FILE* f) {
    const int c = std::getc(f);
    return c == EOF ? 0xFF : uint8_t(c);
}

bool header_is_usable(const pcx_header& h) {
    if (h.width < 0 || h.height < 0 || h.height + 1 > max_rows) return false;
    if (h.bytes_per_line <= 0 || h.bytes_per_line > max_bytes_per_line) return false;
    return h.width + 1 <= h.bytes_per_line;
}

}  // namespace

bool PCX_pixels_short = false;

int PCX_load(const char* filename, pcx_picture* image) {
    PCX_pixels_short = false;
    if (!image) return PCX_MALFORMED;
    image->buffer = nullptr;
    image->bf_hi = nullptr;
    file_closer file{filename ? std::fopen(filename, "rb") : nullptr};
    FILE* f = file.f;
    if (!f) return 1;

    if (std::fseek(f, 0, SEEK_END) != 0) return PCX_MALFORMED;
    const long file_size = std::ftell(f);
    if (file_size < header_bytes + palette_bytes) return PCX_MALFORMED;
    std::rewind(f);
    if (std::fread(&image->header, 1, sizeof image->header, f) != sizeof image->header)
        return PCX_MALFORMED;
    pcx_header& h = image->header;
    if (!header_is_usable(h)) return PCX_MALFORMED;

    const bool hi_colour = color_depth == 0x8000;
    if (hi_colour) h.bytes_per_line = int16_t(h.bytes_per_line * 2);  // two bytes a pixel
    long size = long(h.bytes_per_line) * (h.height + 1);
    uint8_t* buffer = static_cast<uint8_t*>(std::malloc(size_t(size)));
    if (!buffer) return int(size);
    image->buffer = buffer;
    image->bf_hi = reinterpret_cast<uint16_t*>(buffer);

    uint8_t raw[palette_bytes];
    if (std::fseek(f, -palette_bytes, SEEK_END) != 0 ||
        std::fread(raw, 1, sizeof raw, f) != sizeof raw) {
        PCX_delete(image);
        return PCX_MALFORMED;
    }
    for (int i = 0; i < 256; ++i)
        image->palette.color[i] = RGB_color{uint8_t(raw[3 * i] >> 2), uint8_t(raw[3 * i + 1] >> 2),
                                            uint8_t(raw[3 * i + 2] >> 2)};

    std::fseek(f, header_bytes, SEEK_SET);
    if (hi_colour) size /= 2;  // now counts 16-bit pixels
    long stored = 0;
    while (stored < size) {
        const uint8_t b = next_byte(f);
        long count = 1;
        uint8_t value = b;
        if (b >= 0xC0) {
            count = b - 0xC0;
            value = next_byte(f);
        }
        if (count > size - stored) count = size - stored;  // runs stop at the buffer's end
        if (hi_colour) {
            const uint16_t colour = rgb_to_555(image->palette.color[value]);
            for (long i = 0; i < count; ++i) image->bf_hi[stored + i] = colour;
        } else {
            for (long i = 0; i < count; ++i) buffer[stored + i] = value;
        }
        stored += count;
    }
    PCX_pixels_short = std::ftell(f) > file_size - palette_bytes;
    image->pcx_type = 0;
    return 0;
}

void PCX_palette(pcx_picture* image) {
    if (image) setpal(&image->palette);
}

void PCX_put(pcx_picture* image, int x, int y) {
    if (!image || !image->buffer) return;
    const pcx_header& h = image->header;
    const int screen_w = std::min(max_x, GRAPHICS_FRAME_WIDTH);
    const int screen_h = std::min(max_y, GRAPHICS_FRAME_HEIGHT);
    // A picture left of the screen loses its left columns, one right of it
    // draws nothing. Worked out wide, so that no position can overflow.
    const long long width = h.width + 1;
    const long long skip = x < 0 ? -(long long)x : 0;
    const long long left = (long long)x + skip;
    const long long count = std::min(width - skip, screen_w - left);
    if (count <= 0) return;
    for (int i = 0; i <= h.height; ++i) {
        const long long row = (long long)y + i;
        if (row < 0 || row >= screen_h) continue;
        cline(xytoi(int(left), int(row)), image->buffer + long(i) * h.bytes_per_line + skip,
              int(count));
    }
}

void PCX_delete(pcx_picture* image) {
    if (!image || !image->buffer) return;
    std::free(image->buffer);
    // Cleared so that a second delete, or a put after it, finds no buffer.
    image->buffer = nullptr;
    image->bf_hi = nullptr;
}
