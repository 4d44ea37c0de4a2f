// PNG screenshots of the picture that putscreen last presented, as the
// window shows it: the composed picture in its view.
#include "screenshot.h"

#include <cstddef>
#include <vector>

#include "compose.h"
#include "graphics.h"

int (*screenshot_writer)(const char*, int, int, const uint8_t*) = nullptr;

int save_png(const char* filename) {
    if (!filename || !screenshot_writer || !presented_rgb) return 1;
    const size_t pixels = size_t(presented_width) * size_t(presented_height);
    std::vector<uint8_t> rgb(pixels * 3);
    for (size_t i = 0; i < pixels; ++i) {
        rgb[3 * i] = rgb_red(presented_rgb[i]);
        rgb[3 * i + 1] = rgb_green(presented_rgb[i]);
        rgb[3 * i + 2] = rgb_blue(presented_rgb[i]);
    }
    return screenshot_writer(filename, presented_width, presented_height, rgb.data());
}
