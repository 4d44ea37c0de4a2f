// The LCD as a panel shows it: 128 x 64 levels of darkness, 0 clear to 255
// fully dark, which the front end blends between the LCD's two colours.
//
// Without greyscale a level is the bit in memory as it is now (0 or 255).
// With greyscale ("-gray") the panel is sampled at every tick of the 200 Hz
// clock, and also just before port 0 moves it away from a picture, so a
// picture shown between two ticks is seen too. The samples of one tick are
// averaged into that tick's share, and a pixel shows the mean share of the
// last TI86_LCD_PANEL_TICKS ticks: a slow panel's persistence, and the
// blend that games flipping two, three or four pictures at the interrupt
// rely on.
//
// The contrast latch (port 2, 0 to 31) then lightens or darkens what is
// shown, as the real panel's drive voltage does: below the middle every
// level fades toward clear (0 shows nothing), above it every level darkens
// toward full (31 leaves the clear pixels nearly dark). A latch never
// written (0xFF at power-on) is the middle.
#include <cstring>

#include "cpu/z80.h"
#include "machine/ti86.h"

bool TI86_gray = false;

namespace {

constexpr int panel_ticks = TI86_LCD_PANEL_TICKS;
// Samples taken within one tick beyond this many are dropped: a program
// that moves port 0 in a tight loop must not stall the emulation.
constexpr int most_samples_per_tick = 32;
constexpr int contrast_middle = 16;
constexpr int contrast_steps = 16;  // from the middle to either end

uint8_t on_count[TI86_LCD_PIXELS];             // samples of this tick with the pixel dark
int samples = 0;                               // samples of this tick
uint8_t shares[panel_ticks][TI86_LCD_PIXELS];  // each past tick's share, 0 to 255
uint16_t share_sum[TI86_LCD_PIXELS];           // the sum of `shares` per pixel
int oldest = 0;                                // the row of `shares` replaced next

// The pixels of the LCD memory as the processor sees it now, 0 or 1 each.
template <typename Each>
void each_pixel(Each each) {
    uint16_t a = TI86_graphwindow;
    for (int i = 0; i < TI86_LCD_PIXELS; i += 8, a = uint16_t(a + 1)) {
        const uint8_t byte = Z80_peek(a);
        for (int bit = 0; bit < 8; bit++) each(i + bit, (byte >> (7 - bit)) & 1);
    }
}

}  // namespace

uint8_t TI86_contrast_level(uint8_t share, uint8_t contrast) {
    const int step = contrast > 31 ? 0 : int(contrast) - contrast_middle;
    const int s = share;
    if (step <= 0) return uint8_t(s * (contrast_steps + step) / contrast_steps);
    return uint8_t(s + (255 - s) * step / contrast_steps);
}

void TI86_lcd_sample() {
    if (samples >= most_samples_per_tick) return;
    samples++;
    each_pixel([](int i, int on) { on_count[i] = uint8_t(on_count[i] + on); });
}

void TI86_lcd_tick() {
    if (!TI86_gray) return;
    TI86_lcd_sample();
    // The share of each count of dark samples, rounded.
    uint8_t share_of[most_samples_per_tick + 1];
    for (int n = 0; n <= samples; n++) share_of[n] = uint8_t((n * 255 + samples / 2) / samples);
    uint8_t* row = shares[oldest];
    for (int i = 0; i < TI86_LCD_PIXELS; i++) {
        const uint8_t share = share_of[on_count[i]];
        share_sum[i] = uint16_t(share_sum[i] - row[i] + share);
        row[i] = share;
    }
    oldest = (oldest + 1) % panel_ticks;
    std::memset(on_count, 0, sizeof on_count);
    samples = 0;
}

void TI86_lcd_levels(uint8_t* levels) {
    if (TI86_lcd_off()) {  // switched off through port 3 (-exact): blank
        std::memset(levels, 0, TI86_LCD_PIXELS);
        return;
    }
    if (!TI86_gray) {
        each_pixel([levels](int i, int on) { levels[i] = on ? 255 : 0; });
        return;
    }
    for (int i = 0; i < TI86_LCD_PIXELS; i++)
        levels[i] = TI86_contrast_level(uint8_t((share_sum[i] + panel_ticks / 2) / panel_ticks), contrast_level);
}

void TI86_lcd_panel_reset() {
    std::memset(on_count, 0, sizeof on_count);
    std::memset(shares, 0, sizeof shares);
    std::memset(share_sum, 0, sizeof share_sum);
    samples = 0;
    oldest = 0;
}
