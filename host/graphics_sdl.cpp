// The window: the SDL2 backend of the graphics module.
//
// While the window is open, each frame that putscreen presents, composed
// in its view (compose.h), is shown at the largest whole factor that fits
// the window, centred, with nearest-neighbour sampling, so every calculator
// pixel stays a crisp square. The user may resize the window; the LCD view
// is composed again for the new size. It never waits for the display's
// refresh: the callers pace it by the tick counter.
//
// Two keys belong to the window and never reach the calculator: Insert
// (not the number block's 0, which shares its code) switches between the
// picture and the LCD view, and Alt+Enter between a window and the full
// screen.
//
// The window's key events (and the characters they type, typed_keys.h)
// are turned into the bytes a PC keyboard sends in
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

#include <vector>

#include "compose.h"
#include "graphics.h"
#include "keyboard.h"
#include "set1_keys.h"
#include "typed_keys.h"
#include "vectors.h"
#include "window.h"

namespace {

SDL_Window* window = nullptr;
SDL_Renderer* renderer = nullptr;
SDL_Texture* texture = nullptr;
int window_scale = 0;
std::string window_problem;  // why the last initgraph opened no window
int texture_width = 0, texture_height = 0;
// The composed picture in the window, to tell a frame that changes nothing.
std::vector<uint32_t> shown;
int shown_width = 0, shown_height = 0;
std::vector<uint32_t> converted;  // the shown picture as the texture takes it

void show_last_frame() {
    if (!renderer || !texture) return;
    const SDL_Rect part = {0, 0, shown_width, shown_height};
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
    SDL_RenderClear(renderer);
    SDL_RenderCopy(renderer, texture, &part, nullptr);
    SDL_RenderPresent(renderer);
}

void present_frame();

// The window no smaller than the view at scale 1, so nothing is cut off.
void keep_view_whole() {
    int least_w = 0, least_h = 0, w = 0, h = 0;
    graphics_view_size(graphics_view, 1, &least_w, &least_h);
    SDL_SetWindowMinimumSize(window, least_w, least_h);
    SDL_GetWindowSize(window, &w, &h);
    if (w < least_w || h < least_h) SDL_SetWindowSize(window, std::max(w, least_w), std::max(h, least_h));
}

void switch_view() {
    graphics_view = graphics_view == GRAPHICS_VIEW_LCD ? GRAPHICS_VIEW_PICTURE : GRAPHICS_VIEW_LCD;
    keep_view_whole();
    graphics_compose();
    present_frame();
}

void switch_full_screen() {
    const bool full = (SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
    SDL_SetWindowFullscreen(window, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
}

// A key the window takes for itself: true when it did.
bool window_key(const SDL_KeyboardEvent& key) {
    const SDL_Scancode code = key.keysym.scancode;
    if (code == SDL_SCANCODE_INSERT) {
        if (key.type == SDL_KEYDOWN && !key.repeat) switch_view();
        return true;
    }
    if ((code == SDL_SCANCODE_RETURN || code == SDL_SCANCODE_KP_ENTER) && (key.keysym.mod & KMOD_ALT)) {
        if (key.type == SDL_KEYDOWN && !key.repeat) switch_full_screen();
        return true;
    }
    return false;
}

// Ctrl+V: the clipboard's text, typed as a key script.
void paste() {
    char* text = SDL_GetClipboardText();
    if (text && typed_keys_paste) typed_keys_paste(text);
    SDL_free(text);
}

void pump_window_events() {
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        switch (e.type) {
        case SDL_KEYDOWN:
        case SDL_KEYUP:
            if (window_key(e.key)) break;
            if (e.type == SDL_KEYDOWN && e.key.keysym.scancode == SDL_SCANCODE_V && (e.key.keysym.mod & KMOD_CTRL)) {
                if (!e.key.repeat) paste();
                break;
            }
            // SDL's scan codes are the keys' USB HID usages.
            if (const set1_key* k = set1_find_usage(int(e.key.keysym.scancode))) {
                if (e.type == SDL_KEYDOWN)
                    typed_keys_down(*k, k->usage, e.key.repeat != 0);
                else
                    typed_keys_up(*k, k->usage);
            }
            break;
        case SDL_TEXTINPUT: typed_keys_text(e.text.text); break;
        case SDL_QUIT:
            host_keyboard_byte(KEY_F12);  // the key that leaves the emulator
            break;
        case SDL_DROPFILE:
            if (e.drop.file && graphics_file_dropped) graphics_file_dropped(e.drop.file);
            SDL_free(e.drop.file);
            break;
        case SDL_WINDOWEVENT:
            if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
                // The LCD view takes the scale of the new size.
                graphics_compose();
                present_frame();
            }
            if (e.window.event == SDL_WINDOWEVENT_EXPOSED || e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED)
                show_last_frame();
            break;
        default: break;
        }
    }
    // A key down whose text did not come with it typed none.
    typed_keys_flush();
}

// SDL opens no window wider or taller than 16384 pixels.
constexpr int largest_window = 16384;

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
    return std::min(graphics_scale_that_fits(usable.w, usable.h),
                    graphics_view_fit(graphics_view, largest_window, largest_window));
}

int pick_scale() {
    const int fits = fitting_scale();
    if (graphics_scale > 0) return std::min(graphics_scale, fits);
    if (has_desktop()) return fits;
    return graphics_view == GRAPHICS_VIEW_LCD ? std::min(GRAPHICS_LCD_VIEW_SCALE, fits) : 1;
}
void destroy_window() {
    if (texture) SDL_DestroyTexture(texture);
    if (renderer) SDL_DestroyRenderer(renderer);
    if (window) SDL_DestroyWindow(window);
    texture = nullptr;
    renderer = nullptr;
    window = nullptr;
    window_scale = 0;
    texture_width = texture_height = 0;
    shown.clear();
    shown_width = shown_height = 0;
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
    int width = 0, height = 0;
    graphics_view_size(graphics_view, scale, &width, &height);
    window = SDL_CreateWindow("Lorvane", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
                              SDL_WINDOW_RESIZABLE);
    // Smaller than one pixel per pixel the picture would be cropped.
    if (window) keep_view_whole();
    // Presenting must not wait for the display's refresh.
    SDL_SetHint(SDL_HINT_RENDER_VSYNC, "0");
    if (window) renderer = SDL_CreateRenderer(window, -1, 0);
    if (renderer) {
        SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
        // The renderer shows the picture at the largest whole factor that
        // fits, centred.
        SDL_RenderSetLogicalSize(renderer, GRAPHICS_FRAME_WIDTH, GRAPHICS_FRAME_HEIGHT);
        SDL_RenderSetIntegerScale(renderer, SDL_TRUE);
        texture_width = GRAPHICS_FRAME_WIDTH;
        texture_height = GRAPHICS_FRAME_HEIGHT;
        texture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, texture_width,
                                    texture_height);
    }
    if (!texture) {
        window_problem = std::string("no window: ") + SDL_GetError();
        destroy_window();
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return false;
    }
    // Keys arrive as scan codes, and the characters they type as text.
    SDL_StartTextInput();
    return true;
}

// A texture that holds a picture of w x h, grown when a larger one comes.
bool texture_for(int w, int h) {
    if (texture && w <= texture_width && h <= texture_height) return true;
    if (texture) SDL_DestroyTexture(texture);
    texture_width = std::max(w, texture_width);
    texture_height = std::max(h, texture_height);
    texture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, texture_width,
                                texture_height);
    return texture != nullptr;
}

void present_frame() {
    if (!renderer || !presented_rgb) return;
    const size_t pixels = size_t(presented_width) * size_t(presented_height);
    // An idle calculator presents the same picture every 13 ticks; showing
    // it again would change nothing on screen (a window uncovered redraws
    // from the texture on its own), and it costs more than the comparison.
    if (presented_width == shown_width && presented_height == shown_height && shown.size() == pixels &&
        memcmp(presented_rgb, shown.data(), pixels * sizeof(uint32_t)) == 0)
        return;
    if (!texture_for(presented_width, presented_height)) return;
    if (presented_width != shown_width || presented_height != shown_height)
        SDL_RenderSetLogicalSize(renderer, presented_width, presented_height);
    shown.assign(presented_rgb, presented_rgb + pixels);
    shown_width = presented_width;
    shown_height = presented_height;
    converted.resize(pixels);
    for (size_t i = 0; i < pixels; ++i) converted[i] = 0xFF000000u | presented_rgb[i];
    const SDL_Rect part = {0, 0, shown_width, shown_height};
    SDL_UpdateTexture(texture, &part, converted.data(), shown_width * int(sizeof(uint32_t)));
    show_last_frame();
}

bool window_area(int* width, int* height) {
    return renderer && SDL_GetRendererOutputSize(renderer, width, height) == 0 && *width > 0 && *height > 0;
}

constexpr graphics_window sdl_window = {present_frame, closegraph, window_area};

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

void (*graphics_file_dropped)(const char* path) = nullptr;

int graphics_window_scale() { return window_scale; }

const char* graphics_window_problem() { return window_problem.c_str(); }

