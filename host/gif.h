// Animated GIF files (giflib): frames of palette indices, each shown for a
// given number of hundredths of a second, looping forever.
//
//   gif_file* g = gif_create("run.gif", 384, 192, colours, 2);
//   gif_put_frame(g, pixels, 50, nullptr);  // half a second, global colours
//   gif_finish(g);
#pragma once

#include <cstdint>

#include "graphics.h"

struct gif_file;

// Opens the file and writes the header with a global table of `count`
// colours (6-bit components; count a power of two, 2 to 256). Null when the
// file cannot be written.
gif_file* gif_create(const char* filename, int width, int height, const RGB_color* colours, int count);
// Writes one frame of width x height indices, shown for delay_cs hundredths
// of a second; `colours`, when not null, is a table of the global table's
// size for this frame alone. 0 on success.
int gif_put_frame(gif_file* gif, const uint8_t* pixels, int delay_cs, const RGB_color* colours);
// Ends and closes the file, and frees `gif`. 0 when everything was written.
int gif_finish(gif_file* gif);

// The three calls above hand the work to the writer that the program hangs
// in at start-up. While there is none (a headless test, say), gif_create
// returns null: a recording is refused as a file that cannot be written.
struct gif_writer {
    gif_file* (*create)(const char* filename, int width, int height, const RGB_color* colours, int count);
    int (*put_frame)(gif_file* gif, const uint8_t* pixels, int delay_cs, const RGB_color* colours);
    int (*finish)(gif_file* gif);
};
extern const gif_writer* gif_backend;
// The giflib backend (library lorvane_host_gif).
extern const gif_writer giflib_writer;
