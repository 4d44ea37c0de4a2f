// The project's own 8 x 8 font for all 256 codes, in the layout of char_set:
// glyph c at bytes 8c to 8c + 7, row 0 first, bit 7 the leftmost pixel.
#pragma once

#include <cstdint>

extern const uint8_t font8x8[2048];
