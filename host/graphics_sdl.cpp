// The window: the SDL2 backend of the graphics module.
//
// While the window is open, each frame that putscreen presents is turned
// from palette indices into colours (6-bit DAC components widened to 8
// bits) and shown scaled to the window by whole factors with
// nearest-neighbour sampling, so every calculator pixel stays a crisp
// square. It never waits for the display's refresh: the callers pace it by
// the tick counter.
//
// The window's key events are turned into the bytes a PC keyboard sends in
// scan-code set 1 (make code, break = make | 0x80, 0xE0 in front of the
// extended keys) and handed to the keyboard vector one by one, at the safe
// points of the main thread. Closing the window presses F12, the key that
// leaves the emulator.
#include <SDL.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "graphics.h"
#include "keyboard.h"
#include "set1_keys.h"
#include "vectors.h"
#include "window.h"

namespace {

SDL_Window* window = nullptr;
SDL_Renderer* renderer = nullptr;
SDL_Texture* texture = nullptr;
int window_scale = 0;
std::string window_problem;  // why the last initgraph opened no window
uint32_t converted[GRAPHICS_FRAME_BYTES];  // the last frame in the window's colours
// The palette indices and colours of the frame in the window, to tell a
// frame that changes nothing.
uint8_t shown_pixels[GRAPHICS_FRAME_BYTES];
uint32_t shown_colours[256];
bool frame_shown = false;

void show_last_frame() {
    if (!renderer || !texture) return;
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
    SDL_RenderClear(renderer);
    SDL_RenderCopy(renderer, texture, nullptr, nullptr);
    SDL_RenderPresent(renderer);
}

void pump_window_events() {
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        switch (e.type) {
        case SDL_KEYDOWN:
        case SDL_KEYUP:
            // SDL's scan codes are the keys' USB HID usages.
            if (const set1_key* k = set1_find_usage(int(e.key.keysym.scancode)))
                set1_send(*k, e.type == SDL_KEYDOWN);
            break;
        case SDL_QUIT:
            host_keyboard_byte(KEY_F12);  // the key that leaves the emulator
            break;
        case SDL_WINDOWEVENT:
            if (e.window.event == SDL_WINDOWEVENT_EXPOSED ||
                e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED)
                show_last_frame();
            break;
        default: break;
        }
    }
}

// SDL opens no window wider or taller than 16384 pixels.
constexpr int largest_scale = 16384 / GRAPHICS_FRAME_WIDTH;

// The headless drivers have no desktop a window must fit on.
bool has_desktop() {
    const char* driver = SDL_GetCurrentVideoDriver();
    return !driver || (strcmp(driver, "dummy") != 0 && strcmp(driver, "offscreen") != 0);
}

// A headless window is never seen, yet its frame is allocated at its full
// size: it fits a 3840 x 2160 desktop, the largest common one (scale 4).
constexpr SDL_Rect headless_desktop = {0, 0, 3840, 2160};

// The largest whole factor whose window fits the desktop, at least 1.
int fitting_scale() {
    SDL_Rect usable = headless_desktop;
    if (has_desktop() && SDL_GetDisplayUsableBounds(0, &usable) != 0) return 1;
    return std::min(graphics_scale_that_fits(usable.w, usable.h), largest_scale);
}

int pick_scale() {
    const int fits = fitting_scale();
    if (graphics_scale > 0) return std::min(graphics_scale, fits);
    return has_desktop() ? fits : 1;
}
void destroy_window() {
    if (texture) SDL_DestroyTexture(texture);
    if (renderer) SDL_DestroyRenderer(renderer);
    if (window) SDL_DestroyWindow(window);
    texture = nullptr;
    renderer = nullptr;
    window = nullptr;
    window_scale = 0;
    frame_shown = false;
}

bool open_window() {
    // Left to itself SDL would fall back to a driver without a window, and
    // the program would run unseen.
    if (!getenv("SDL_VIDEODRIVER") && !getenv("DISPLAY") && !getenv("WAYLAND_DISPLAY")) {
        window_problem =
            "no display: neither DISPLAY nor WAYLAND_DISPLAY is set "
            "(to run without a window, set SDL_VIDEODRIVER=dummy)";
        return false;
    }
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        window_problem = std::string("no window: ") + SDL_GetError();
        return false;
    }
    // A display that is named but cannot be reached makes SDL settle on a
    // driver that shows nothing; only an explicit SDL_VIDEODRIVER asks for
    // that.
    const char* driver = SDL_GetCurrentVideoDriver();
    if (!getenv("SDL_VIDEODRIVER") && driver && (strcmp(driver, "offscreen") == 0 || strcmp(driver, "dummy") == 0)) {
        std::string named;
        for (const char* variable : {"DISPLAY", "WAYLAND_DISPLAY"})
            if (const char* value = getenv(variable))
                named += std::string(named.empty() ? "" : ", ") + variable + "=" + value;
        window_problem =
            "no display: " + named + " cannot be opened (to run without a window, set SDL_VIDEODRIVER=dummy)";
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return false;
    }
    const int scale = pick_scale();
    window_scale = scale;
    window = SDL_CreateWindow("Lorvane", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                              GRAPHICS_FRAME_WIDTH * scale, GRAPHICS_FRAME_HEIGHT * scale, SDL_WINDOW_RESIZABLE);
    // Smaller than one pixel per pixel the picture would be cropped.
    if (window) SDL_SetWindowMinimumSize(window, GRAPHICS_FRAME_WIDTH, GRAPHICS_FRAME_HEIGHT);
    // Presenting must not wait for the display's refresh.
    SDL_SetHint(SDL_HINT_RENDER_VSYNC, "0");
    if (window) renderer = SDL_CreateRenderer(window, -1, 0);
    if (renderer) {
        SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
        SDL_RenderSetLogicalSize(renderer, GRAPHICS_FRAME_WIDTH, GRAPHICS_FRAME_HEIGHT);
        SDL_RenderSetIntegerScale(renderer, SDL_TRUE);
        texture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888,
                                    SDL_TEXTUREACCESS_STREAMING, GRAPHICS_FRAME_WIDTH, GRAPHICS_FRAME_HEIGHT);
    }
    if (!texture) {
        window_problem = std::string("no window: ") + SDL_GetError();
        destroy_window();
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return false;
    }
    // Keys arrive as scan codes; no text composition is wanted.
    SDL_StopTextInput();
    return true;
}

void present_frame() {
    if (!texture) return;
    uint32_t colours[256];
    for (int i = 0; i < 256; ++i) {
        const RGB_color& c = presented_palette->color[i];
        colours[i] = 0xFF000000u | uint32_t(dac_to_8bit(c.r)) << 16 |
                     uint32_t(dac_to_8bit(c.g)) << 8 | dac_to_8bit(c.b);
    }
    // An idle calculator presents the same picture every 13 ticks; showing
    // it again would change nothing on screen (a window uncovered redraws
    // from the texture on its own), and it costs more than the comparison.
    if (frame_shown && memcmp(colours, shown_colours, sizeof colours) == 0 &&
        memcmp(presented_pixels, shown_pixels, GRAPHICS_FRAME_BYTES) == 0)
        return;
    memcpy(shown_colours, colours, sizeof colours);
    memcpy(shown_pixels, presented_pixels, GRAPHICS_FRAME_BYTES);
    frame_shown = true;
    for (int i = 0; i < GRAPHICS_FRAME_BYTES; ++i) converted[i] = colours[presented_pixels[i]];
    SDL_UpdateTexture(texture, nullptr, converted, GRAPHICS_FRAME_WIDTH * int(sizeof(uint32_t)));
    show_last_frame();
}

constexpr graphics_window sdl_window = {present_frame, closegraph};

}  // namespace

int initgraph() {
    window_problem.clear();
    if (window) closegraph();
    if (graphics_alloc() != 0) return 1;
    if (!open_window()) {
        graphics_free();
        return 1;
    }
    host_event_pump = &pump_window_events;
    graphics_open_window = &sdl_window;
    return 0;
}

void closegraph() {
    if (window) {
        destroy_window();
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
    if (host_event_pump == &pump_window_events) host_event_pump = nullptr;
    if (graphics_open_window == &sdl_window) graphics_open_window = nullptr;
    graphics_free();
}

int graphics_window_scale() { return window_scale; }

const char* graphics_window_problem() { return window_problem.c_str(); }

