// The PNG writer, through libpng's simplified interface.
#include "host/png_write.h"

#include <png.h>

#include <cstring>

int png_write_rgb(const char* filename, int width, int height, const uint8_t* rgb) {
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = png_uint_32(width);
    image.height = png_uint_32(height);
    image.format = PNG_FORMAT_RGB;
    const int ok = png_image_write_to_file(&image, filename, 0, rgb, 0, nullptr);
    png_image_free(&image);
    return ok ? 0 : 1;
}
