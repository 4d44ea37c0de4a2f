// PNG screenshots of the picture that putscreen last presented, in the
// colours the window showed (6-bit palette components widened to 8 bits).
#include "screenshot.h"

#include <cstddef>
#include <vector>

#include "graphics.h"

int (*screenshot_writer)(const char*, int, int, const uint8_t*) = nullptr;

int save_png(const char* filename) {
    if (!filename || !screenshot_writer || !presented_pixels || !presented_palette) return 1;
    std::vector<uint8_t> rgb(size_t(GRAPHICS_FRAME_BYTES) * 3);
    for (int i = 0; i < GRAPHICS_FRAME_BYTES; ++i) {
        const RGB_color& c = presented_palette->color[presented_pixels[i]];
        rgb[3 * i] = dac_to_8bit(c.r);
        rgb[3 * i + 1] = dac_to_8bit(c.g);
        rgb[3 * i + 2] = dac_to_8bit(c.b);
    }
    return screenshot_writer(filename, GRAPHICS_FRAME_WIDTH, GRAPHICS_FRAME_HEIGHT, rgb.data());
}
