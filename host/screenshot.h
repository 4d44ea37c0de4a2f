// PNG screenshots of what putscreen last presented, as the window shows it.
#pragma once

#include <cstdint>

// 0 on success, non-zero when nothing was presented yet or the file could
// not be written.
int save_png(const char* filename);
// The PNG writer that save_png hands the picture to, hung in by the program
// at start-up (png_write_rgb of the PNG backend). While it is null, as in a
// headless test, save_png writes nothing and returns non-zero.
extern int (*screenshot_writer)(const char* filename, int width, int height, const uint8_t* rgb);
