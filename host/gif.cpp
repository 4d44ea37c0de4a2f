// The GIF calls, handed to the writer that the program hung in.
#include "host/gif.h"

const gif_writer* gif_backend = nullptr;

gif_file* gif_create(const char* filename, int width, int height, const RGB_color* colours, int count) {
    return gif_backend ? gif_backend->create(filename, width, height, colours, count) : nullptr;
}

// A file exists only where a writer made it, so these need no writer check
// beyond the file itself.
int gif_put_frame(gif_file* gif, const uint8_t* pixels, int delay_cs, const RGB_color* colours) {
    return gif && gif_backend ? gif_backend->put_frame(gif, pixels, delay_cs, colours) : 1;
}

int gif_finish(gif_file* gif) { return gif && gif_backend ? gif_backend->finish(gif) : 1; }
