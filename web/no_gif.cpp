// The page has no GIF writer: a recording (Scroll Lock) is refused as a
// file that cannot be written.
#include "host/gif.h"

gif_file* gif_create(const char*, int, int, const RGB_color*, int) { return nullptr; }
int gif_put_frame(gif_file*, const uint8_t*, int, const RGB_color*) { return 1; }
int gif_finish(gif_file*) { return 1; }
