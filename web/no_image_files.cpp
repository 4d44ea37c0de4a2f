// The page has no PNG or GIF writer of its own: its screenshot button saves
// the canvas through the browser. Should anything of the machine ask for an
// image file (a key script's shot, a recording), it is refused as a file
// that cannot be written.
#include "host/gif.h"
#include "host/screenshot.h"

int save_png(const char*) { return 1; }

gif_file* gif_create(const char*, int, int, const RGB_color*, int) { return nullptr; }
int gif_put_frame(gif_file*, const uint8_t*, int, const RGB_color*) { return 1; }
int gif_finish(gif_file*) { return 1; }
