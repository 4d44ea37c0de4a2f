// GIF recordings of the LCD. The LCD is the panel's levels (lcd_panel.cpp)
// in the colours of palette entries 1 (background) and 2 (pixels), which
// ports 42 and 43 can recolour; a frame is taken whenever either changes.
// Without greyscale the levels are the kilobyte of calculator memory that
// port 0 selects, in two colours; with it each level is a colour of its
// own, the shade the window shows. A frame is written only once the next one begins, since its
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
    uint8_t levels[TI86_LCD_PIXELS];
    RGB_color colours[2];
    bool operator==(const lcd_picture& o) const {
        return memcmp(levels, o.levels, sizeof levels) == 0 && memcmp(colours, o.colours, sizeof colours) == 0;
    }
};

gif_file* gif = nullptr;
std::string gif_name;
bool shades = false;  // a colour per level, or the two colours
std::vector<RGB_color> global_colours;
long started = 0;        // tick of the first frame
long pending_since = 0;  // tick at which the pending frame began
lcd_picture pending;     // the frame not yet written

lcd_picture current_lcd() {
    lcd_picture p;
    TI86_lcd_levels(p.levels);
    p.colours[0] = host_palette.color[1];
    p.colours[1] = host_palette.color[2];
    return p;
}

// The frame's colour table.
std::vector<RGB_color> table_of(const lcd_picture& p) {
    if (!shades) return {p.colours[0], p.colours[1]};
    std::vector<RGB_color> table(256);
    for (int level = 0; level < 256; level++) table[size_t(level)] = graphics_shade(p.colours[0], p.colours[1], level);
    return table;
}

long centiseconds(long tick) { return (tick - started) / ticks_per_cs; }

// Writes the pending frame, shown until tick `until`.
void write_pending(long until) {
    std::vector<uint8_t> pixels(size_t(width) * height);
    for (int y = 0; y < height; y++)
        for (int x = 0; x < width; x++) {
            const uint8_t level = pending.levels[(y / TI86_GIF_SCALE) * TI86_LCD_WIDTH + x / TI86_GIF_SCALE];
            pixels[size_t(y) * width + x] = shades ? level : level >= 128;
        }
    const std::vector<RGB_color> colours = table_of(pending);
    const bool own_colours = colours.size() != global_colours.size() ||
                             memcmp(colours.data(), global_colours.data(), colours.size() * sizeof(RGB_color)) != 0;
    int delay = int(centiseconds(until) - centiseconds(pending_since));
    if (delay < 2) delay = 2;
    gif_put_frame(gif, pixels.data(), delay, own_colours ? colours.data() : nullptr);
}

}  // namespace

int TI86_record_start(const char* filename) {
    if (gif) TI86_record_stop();
    shades = TI86_gray;
    pending = current_lcd();
    global_colours = table_of(pending);
    gif = gif_create(filename, width, height, global_colours.data(), int(global_colours.size()));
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
