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
#include "vectors.h"
#include "window.h"

namespace {

SDL_Window* window = nullptr;
SDL_Renderer* renderer = nullptr;
SDL_Texture* texture = nullptr;
int window_scale = 0;
std::string window_problem;  // why the last initgraph opened no window
uint32_t converted[GRAPHICS_FRAME_BYTES];  // the last frame in the window's colours

// How one physical key reaches the keyboard handler.
struct set1_key {
    SDL_Scancode scancode;
    uint8_t make;
    bool extended;  // sent with 0xE0 in front
};

constexpr set1_key set1_keys[] = {
    {SDL_SCANCODE_ESCAPE, KEY_ESC, false},
    {SDL_SCANCODE_1, KEY_1, false}, {SDL_SCANCODE_2, KEY_2, false},
    {SDL_SCANCODE_3, KEY_3, false}, {SDL_SCANCODE_4, KEY_4, false},
    {SDL_SCANCODE_5, KEY_5, false}, {SDL_SCANCODE_6, KEY_6, false},
    {SDL_SCANCODE_7, KEY_7, false}, {SDL_SCANCODE_8, KEY_8, false},
    {SDL_SCANCODE_9, KEY_9, false}, {SDL_SCANCODE_0, KEY_0, false},
    {SDL_SCANCODE_MINUS, KEY_MINUS, false}, {SDL_SCANCODE_EQUALS, KEY_EQU, false},
    {SDL_SCANCODE_BACKSPACE, KEY_BKSPACE, false}, {SDL_SCANCODE_TAB, KEY_TAB, false},
    {SDL_SCANCODE_Q, KEY_Q, false}, {SDL_SCANCODE_W, KEY_W, false},
    {SDL_SCANCODE_E, KEY_E, false}, {SDL_SCANCODE_R, KEY_R, false},
    {SDL_SCANCODE_T, KEY_T, false}, {SDL_SCANCODE_Y, KEY_Y, false},
    {SDL_SCANCODE_U, KEY_U, false}, {SDL_SCANCODE_I, KEY_I, false},
    {SDL_SCANCODE_O, KEY_O, false}, {SDL_SCANCODE_P, KEY_P, false},
    {SDL_SCANCODE_LEFTBRACKET, KEY_LBRAK, false}, {SDL_SCANCODE_RIGHTBRACKET, KEY_RBRAK, false},
    {SDL_SCANCODE_RETURN, KEY_ENTER, false}, {SDL_SCANCODE_LCTRL, KEY_CTRL, false},
    {SDL_SCANCODE_A, KEY_A, false}, {SDL_SCANCODE_S, KEY_S, false},
    {SDL_SCANCODE_D, KEY_D, false}, {SDL_SCANCODE_F, KEY_F, false},
    {SDL_SCANCODE_G, KEY_G, false}, {SDL_SCANCODE_H, KEY_H, false},
    {SDL_SCANCODE_J, KEY_J, false}, {SDL_SCANCODE_K, KEY_K, false},
    {SDL_SCANCODE_L, KEY_L, false}, {SDL_SCANCODE_SEMICOLON, KEY_SEMICOLON, false},
    {SDL_SCANCODE_APOSTROPHE, KEY_APOS, false}, {SDL_SCANCODE_GRAVE, KEY_TILDA, false},
    {SDL_SCANCODE_LSHIFT, KEY_LSHFT, false}, {SDL_SCANCODE_BACKSLASH, KEY_BKSLASH, false},
    // The ISO key beside Enter sits where the US backslash key sits.
    {SDL_SCANCODE_NONUSHASH, KEY_BKSLASH, false},
    {SDL_SCANCODE_Z, KEY_Z, false}, {SDL_SCANCODE_X, KEY_X, false},
    {SDL_SCANCODE_C, KEY_C, false}, {SDL_SCANCODE_V, KEY_V, false},
    {SDL_SCANCODE_B, KEY_B, false}, {SDL_SCANCODE_N, KEY_N, false},
    {SDL_SCANCODE_M, KEY_M, false}, {SDL_SCANCODE_COMMA, KEY_COMMA, false},
    {SDL_SCANCODE_PERIOD, KEY_PERIOD, false}, {SDL_SCANCODE_SLASH, KEY_SLASH, false},
    {SDL_SCANCODE_RSHIFT, KEY_RSHFT, false}, {SDL_SCANCODE_KP_MULTIPLY, KEY_PADSTAR, false},
    {SDL_SCANCODE_LALT, KEY_ALT, false}, {SDL_SCANCODE_SPACE, KEY_SPACE, false},
    {SDL_SCANCODE_CAPSLOCK, KEY_CAPS, false},
    {SDL_SCANCODE_F1, KEY_F1, false}, {SDL_SCANCODE_F2, KEY_F2, false},
    {SDL_SCANCODE_F3, KEY_F3, false}, {SDL_SCANCODE_F4, KEY_F4, false},
    {SDL_SCANCODE_F5, KEY_F5, false}, {SDL_SCANCODE_F6, KEY_F6, false},
    {SDL_SCANCODE_F7, KEY_F7, false}, {SDL_SCANCODE_F8, KEY_F8, false},
    {SDL_SCANCODE_F9, KEY_F9, false}, {SDL_SCANCODE_F10, KEY_F10, false},
    {SDL_SCANCODE_NUMLOCKCLEAR, KEY_NUM, false}, {SDL_SCANCODE_SCROLLLOCK, KEY_SCROLL, false},
    // The keypad, whose digits share their codes with the cursor block.
    {SDL_SCANCODE_KP_7, KEY_HOME, false}, {SDL_SCANCODE_KP_8, KEY_UP, false},
    {SDL_SCANCODE_KP_9, KEY_PGUP, false}, {SDL_SCANCODE_KP_MINUS, KEY_PADMINUS, false},
    {SDL_SCANCODE_KP_4, KEY_LEFT, false}, {SDL_SCANCODE_KP_5, KEY_CENTER, false},
    {SDL_SCANCODE_KP_6, KEY_RIGHT, false}, {SDL_SCANCODE_KP_PLUS, KEY_PADPLUS, false},
    {SDL_SCANCODE_KP_1, KEY_END, false}, {SDL_SCANCODE_KP_2, KEY_DOWN, false},
    {SDL_SCANCODE_KP_3, KEY_PGDW, false}, {SDL_SCANCODE_KP_0, KEY_INS, false},
    {SDL_SCANCODE_KP_PERIOD, KEY_DEL, false},
    {SDL_SCANCODE_NONUSBACKSLASH, KEY_102, false},
    {SDL_SCANCODE_F11, KEY_F11, false}, {SDL_SCANCODE_F12, KEY_F12, false},
    // The extended keys.
    {SDL_SCANCODE_KP_ENTER, KEY_ENTER, true}, {SDL_SCANCODE_RCTRL, KEY_CTRL, true},
    {SDL_SCANCODE_KP_DIVIDE, KEY_SLASH, true}, {SDL_SCANCODE_RALT, KEY_ALT, true},
    {SDL_SCANCODE_HOME, KEY_HOME, true}, {SDL_SCANCODE_UP, KEY_UP, true},
    {SDL_SCANCODE_PAGEUP, KEY_PGUP, true}, {SDL_SCANCODE_LEFT, KEY_LEFT, true},
    {SDL_SCANCODE_RIGHT, KEY_RIGHT, true}, {SDL_SCANCODE_END, KEY_END, true},
    {SDL_SCANCODE_DOWN, KEY_DOWN, true}, {SDL_SCANCODE_PAGEDOWN, KEY_PGDW, true},
    {SDL_SCANCODE_INSERT, KEY_INS, true}, {SDL_SCANCODE_DELETE, KEY_DEL, true},
    // The Windows and menu keys, which have no names of their own.
    {SDL_SCANCODE_LGUI, 0x5B, true}, {SDL_SCANCODE_RGUI, 0x5C, true},
    {SDL_SCANCODE_APPLICATION, 0x5D, true},
};

const set1_key* find_key(SDL_Scancode sc) {
    for (const auto& k : set1_keys)
        if (k.scancode == sc) return &k;
    return nullptr;
}

void send_key(const set1_key& k, bool down) {
    if (k.extended) host_keyboard_byte(0xE0);
    host_keyboard_byte(down ? k.make : uint8_t(k.make | 0x80));
}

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
            if (const set1_key* k = find_key(e.key.keysym.scancode))
                send_key(*k, e.type == SDL_KEYDOWN);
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

// The largest whole factor whose window fits the desktop, at least 1.
int fitting_scale() {
    SDL_Rect usable;
    if (!has_desktop()) return largest_scale;
    if (SDL_GetDisplayUsableBounds(0, &usable) != 0) return 1;
    // Leave room for the window's title bar and frame.
    const int by_width = (usable.w - 16) / GRAPHICS_FRAME_WIDTH;
    const int by_height = (usable.h - 48) / GRAPHICS_FRAME_HEIGHT;
    return std::max(1, std::min({by_width, by_height, largest_scale}));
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
}

bool open_window() {
#ifndef __EMSCRIPTEN__
    // Left to itself SDL would fall back to a driver without a window, and
    // the program would run unseen.
    if (!getenv("SDL_VIDEODRIVER") && !getenv("DISPLAY") && !getenv("WAYLAND_DISPLAY")) {
        window_problem =
            "no display: neither DISPLAY nor WAYLAND_DISPLAY is set "
            "(to run without a window, set SDL_VIDEODRIVER=dummy)";
        return false;
    }
#endif
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        window_problem = std::string("no window: ") + SDL_GetError();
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

