// The GIF backend. giflib writes the file; this keeps the frame size and
// colour count, and remembers a failed write so that finishing reports it.
#include "host/gif.h"

#include <fcntl.h>
#include <gif_lib.h>
#include <unistd.h>

#include <vector>

struct gif_file {
    GifFileType* file;
    int width, height, count;
    bool failed;
};

namespace {

ColorMapObject* colour_map(const RGB_color* colours, int count) {
    std::vector<GifColorType> c(static_cast<size_t>(count));
    for (int i = 0; i < count; i++)
        c[size_t(i)] = {dac_to_8bit(colours[i].r), dac_to_8bit(colours[i].g), dac_to_8bit(colours[i].b)};
    return GifMakeMapObject(count, c.data());
}

// Asks players to repeat the animation without end.
bool put_loop(GifFileType* f) {
    static const GifByteType application[] = {'N', 'E', 'T', 'S', 'C', 'A', 'P', 'E', '2', '.', '0'};
    static const GifByteType forever[] = {1, 0, 0};
    return EGifPutExtensionLeader(f, APPLICATION_EXT_FUNC_CODE) == GIF_OK &&
           EGifPutExtensionBlock(f, sizeof application, application) == GIF_OK &&
           EGifPutExtensionBlock(f, sizeof forever, forever) == GIF_OK &&
           EGifPutExtensionTrailer(f) == GIF_OK;
}

bool power_of_two(int n) { return n >= 2 && n <= 256 && (n & (n - 1)) == 0; }

gif_file* create(const char* filename, int width, int height, const RGB_color* colours, int count) {
    if (!filename || width <= 0 || height <= 0 || !power_of_two(count)) return nullptr;
    // Made as any other file of the user's, not private to them (giflib's own
    // open would make it 0600).
    const int fd = open(filename, O_WRONLY | O_CREAT | O_TRUNC, 0666);
    if (fd < 0) return nullptr;
    int error = 0;
    GifFileType* f = EGifOpenFileHandle(fd, &error);
    if (!f) {
        close(fd);
        return nullptr;
    }
    EGifSetGifVersion(f, true);
    ColorMapObject* map = colour_map(colours, count);
    const bool ok = map && EGifPutScreenDesc(f, width, height, 8, 0, map) == GIF_OK && put_loop(f);
    GifFreeMapObject(map);
    return new gif_file{f, width, height, count, !ok};
}

int put_frame(gif_file* gif, const uint8_t* pixels, int delay_cs, const RGB_color* colours) {
    if (!gif || gif->failed) return 1;
    GraphicsControlBlock control = {DISPOSAL_UNSPECIFIED, false, delay_cs, NO_TRANSPARENT_COLOR};
    GifByteType extension[4];
    EGifGCBToExtension(&control, extension);
    ColorMapObject* map = colours ? colour_map(colours, gif->count) : nullptr;
    bool ok = (!colours || map) &&
              EGifPutExtension(gif->file, GRAPHICS_EXT_FUNC_CODE, sizeof extension, extension) == GIF_OK &&
              EGifPutImageDesc(gif->file, 0, 0, gif->width, gif->height, false, map) == GIF_OK;
    GifFreeMapObject(map);
    // giflib takes a line to write as a non-const pointer; it only reads it.
    for (int y = 0; ok && y < gif->height; y++)
        ok = EGifPutLine(gif->file, const_cast<GifPixelType*>(pixels + size_t(y) * size_t(gif->width)),
                         gif->width) == GIF_OK;
    gif->failed = !ok;
    return ok ? 0 : 1;
}

int finish(gif_file* gif) {
    if (!gif) return 1;
    int error = 0;
    const bool closed = EGifCloseFile(gif->file, &error) == GIF_OK;
    const bool ok = closed && !gif->failed;
    delete gif;
    return ok ? 0 : 1;
}

}  // namespace

const gif_writer giflib_writer = {create, put_frame, finish};
