// The project's own 8 x 8 font (placeholder until the glyphs are drawn).
#include "font.h"

const uint8_t font8x8[2048] = {};
