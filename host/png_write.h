// The PNG writer: 8-bit RGB pictures for screenshots and previews.
#pragma once

#include <cstdint>

// Writes width x height pixels of three bytes (red, green, blue), row by
// row from the top. 0 on success, 1 when the file could not be written.
int png_write_rgb(const char* filename, int width, int height, const uint8_t* rgb);
