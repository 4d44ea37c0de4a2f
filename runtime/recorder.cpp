// GIF recordings of the LCD. The LCD is the kilobyte of calculator memory
// that port 0 selects, in palette entries 1 (background) and 2 (pixels),
// which ports 42 and 43 can recolour; a frame is taken whenever either
// changes. A frame is written only once the next one begins, since its
// delay is the time until then; delays are counted from the start of the
// recording in whole hundredths of a second (2 ticks each), so rounding
// never adds up over a long run.
#include <cstring>
#include <string>
#include <vector>

#include "cpu/z80.h"
#include "host/gif.h"
#include "host/graphics.h"
#include "host/timer.h"
#include "machine/ti86.h"
#include "runtime/scripted.h"

namespace {

constexpr int width = 128 * TI86_GIF_SCALE;
constexpr int height = 64 * TI86_GIF_SCALE;
constexpr long ticks_per_cs = refresh_rate / 100;

struct lcd_picture {
    uint8_t bytes[1024];
    RGB_color colours[2];
    bool operator==(const lcd_picture& o) const {
        return memcmp(bytes, o.bytes, sizeof bytes) == 0 && memcmp(colours, o.colours, sizeof colours) == 0;
    }
};

gif_file* gif = nullptr;
std::string gif_name;
RGB_color global_colours[2];
long started = 0;       // tick of the first frame
long pending_since = 0; // tick at which the pending frame began
lcd_picture pending;    // the frame not yet written

lcd_picture current_lcd() {
    lcd_picture p;
    for (int i = 0; i < 1024; i++) p.bytes[i] = Z80_peek(uint16_t(TI86_graphwindow + i));
    p.colours[0] = host_palette.color[1];
    p.colours[1] = host_palette.color[2];
    return p;
}

long centiseconds(long tick) { return (tick - started) / ticks_per_cs; }

// Writes the pending frame, shown until tick `until`.
void write_pending(long until) {
    std::vector<uint8_t> pixels(size_t(width) * height);
    for (int y = 0; y < height; y++)
        for (int x = 0; x < width; x++) {
            const int lx = x / TI86_GIF_SCALE, ly = y / TI86_GIF_SCALE;
            pixels[size_t(y) * width + x] = (pending.bytes[ly * 16 + lx / 8] >> (7 - lx % 8)) & 1;
        }
    const bool own_colours = memcmp(pending.colours, global_colours, sizeof global_colours) != 0;
    int delay = int(centiseconds(until) - centiseconds(pending_since));
    if (delay < 2) delay = 2;
    gif_put_frame(gif, pixels.data(), delay, own_colours ? pending.colours : nullptr);
}

}  // namespace

int TI86_record_start(const char* filename) {
    if (gif) TI86_record_stop();
    pending = current_lcd();
    memcpy(global_colours, pending.colours, sizeof global_colours);
    gif = gif_create(filename, width, height, global_colours, 2);
    if (!gif) return 1;
    gif_name = filename;
    started = pending_since = timer_value;
    return 0;
}

void TI86_record_poll() {
    if (!gif) return;
    const lcd_picture now = current_lcd();
    if (now == pending) return;
    const long tick = timer_value;
    if (tick - pending_since >= TI86_GIF_SHORTEST_TICKS) {
        write_pending(tick);
        pending_since = tick;
    }
    pending = now;
}

int TI86_record_stop() {
    if (!gif) return 0;
    TI86_record_poll();  // the LCD as it is now is the last frame
    write_pending(timer_value);
    const int r = gif_finish(gif);
    gif = nullptr;
    gif_name.clear();
    return r;
}

bool TI86_recording() { return gif != nullptr; }

const char* TI86_record_name() { return gif_name.c_str(); }

void TI86_recorder_reset() {
    if (gif) gif_finish(gif);
    gif = nullptr;
    gif_name.clear();
}
