// PCX pictures: 8 bits per pixel, run-length encoded, 256-colour palette in
// the last 768 bytes of the file.
#pragma once

#include <cstdint>

#include "graphics.h"

#pragma pack(push, 1)
struct pcx_header {
    int8_t manufacturer;
    int8_t version;
    int8_t encoding;
    int8_t bits_per_pixel;
    int16_t x, y;
    int16_t width, height;  // largest x and y coordinates
    int16_t horz_res, vert_res;
    uint8_t ega_palette[48];
    int8_t reserved;
    int8_t num_color_planes;
    int16_t bytes_per_line;
    int16_t palette_type;
    uint8_t padding[58];
};
#pragma pack(pop)
static_assert(sizeof(pcx_header) == 128, "the PCX header is 128 bytes");

struct pcx_picture {
    uint32_t pcx_type;
    pcx_header header;
    RGB_palette palette;
    uint8_t* buffer;
    uint16_t* bf_hi;
};

// PCX_load's results: 0 on success; 1 when the file cannot be opened;
// PCX_MALFORMED when the file is shorter than a header and a palette or its
// header cannot be drawn safely (negative width or height, rows narrower
// than the picture's width, more than 8192 bytes a row or 8192 rows); and
// the number of bytes asked for when the pixel buffer cannot be allocated.
// On every failure buffer is null and nothing stays allocated.
constexpr int PCX_MALFORMED = 2;

int PCX_load(const char* filename, pcx_picture* image);
// Set by a PCX_load that succeeded although its pixel data ran on into the
// palette or past the end of the file: a cut file, drawn as far as it goes.
extern bool PCX_pixels_short;
void PCX_palette(pcx_picture* image);
void PCX_put(pcx_picture* image, int x, int y);
// Frees the pixel buffer and nulls buffer and bf_hi, so a second call does
// nothing.
void PCX_delete(pcx_picture* image);
