// The window: the SDL2 backend of the graphics module.
//
// putscreen turns the 640 x 480 palette indices into colours through the
// palette (6-bit DAC components widened to 8 bits) and shows them scaled to
// the window by whole factors with nearest-neighbour sampling, so every
// calculator pixel stays a crisp square. It never waits for the display's
// refresh: the callers pace it by the tick counter.
//
// The window's key events are turned into the bytes a PC keyboard sends in
// scan-code set 1 (make code, break = make | 0x80, 0xE0 in front of the
// extended keys) and handed to the keyboard vector one by one, at the safe
// points of the main thread. Closing the window presses F12, the key that
// leaves the emulator.
#include <SDL.h>

#include <algorithm>
#include <cstdint>

#include "graphics.h"
#include "vectors.h"

namespace {

SDL_Window* window = nullptr;
SDL_Renderer* renderer = nullptr;
SDL_Texture* texture = nullptr;
int window_scale = 0;
uint32_t converted[frame_bytes];  // the last frame in the window's colours

// How one physical key reaches the keyboard handler.
struct set1_key {
    SDL_Scancode scancode;
    uint8_t make;
    bool extended;  // sent with 0xE0 in front
};

constexpr set1_key set1_keys[] = {
    {SDL_SCANCODE_ESCAPE, 0x01, false},
    {SDL_SCANCODE_1, 0x02, false}, {SDL_SCANCODE_2, 0x03, false},
    {SDL_SCANCODE_3, 0x04, false}, {SDL_SCANCODE_4, 0x05, false},
    {SDL_SCANCODE_5, 0x06, false}, {SDL_SCANCODE_6, 0x07, false},
    {SDL_SCANCODE_7, 0x08, false}, {SDL_SCANCODE_8, 0x09, false},
    {SDL_SCANCODE_9, 0x0A, false}, {SDL_SCANCODE_0, 0x0B, false},
    {SDL_SCANCODE_MINUS, 0x0C, false}, {SDL_SCANCODE_EQUALS, 0x0D, false},
    {SDL_SCANCODE_BACKSPACE, 0x0E, false}, {SDL_SCANCODE_TAB, 0x0F, false},
    {SDL_SCANCODE_Q, 0x10, false}, {SDL_SCANCODE_W, 0x11, false},
    {SDL_SCANCODE_E, 0x12, false}, {SDL_SCANCODE_R, 0x13, false},
    {SDL_SCANCODE_T, 0x14, false}, {SDL_SCANCODE_Y, 0x15, false},
    {SDL_SCANCODE_U, 0x16, false}, {SDL_SCANCODE_I, 0x17, false},
    {SDL_SCANCODE_O, 0x18, false}, {SDL_SCANCODE_P, 0x19, false},
    {SDL_SCANCODE_LEFTBRACKET, 0x1A, false}, {SDL_SCANCODE_RIGHTBRACKET, 0x1B, false},
    {SDL_SCANCODE_RETURN, 0x1C, false}, {SDL_SCANCODE_LCTRL, 0x1D, false},
    {SDL_SCANCODE_A, 0x1E, false}, {SDL_SCANCODE_S, 0x1F, false},
    {SDL_SCANCODE_D, 0x20, false}, {SDL_SCANCODE_F, 0x21, false},
    {SDL_SCANCODE_G, 0x22, false}, {SDL_SCANCODE_H, 0x23, false},
    {SDL_SCANCODE_J, 0x24, false}, {SDL_SCANCODE_K, 0x25, false},
    {SDL_SCANCODE_L, 0x26, false}, {SDL_SCANCODE_SEMICOLON, 0x27, false},
    {SDL_SCANCODE_APOSTROPHE, 0x28, false}, {SDL_SCANCODE_GRAVE, 0x29, false},
    {SDL_SCANCODE_LSHIFT, 0x2A, false}, {SDL_SCANCODE_BACKSLASH, 0x2B, false},
    // The ISO key beside Enter sits where the US backslash key sits.
    {SDL_SCANCODE_NONUSHASH, 0x2B, false},
    {SDL_SCANCODE_Z, 0x2C, false}, {SDL_SCANCODE_X, 0x2D, false},
    {SDL_SCANCODE_C, 0x2E, false}, {SDL_SCANCODE_V, 0x2F, false},
    {SDL_SCANCODE_B, 0x30, false}, {SDL_SCANCODE_N, 0x31, false},
    {SDL_SCANCODE_M, 0x32, false}, {SDL_SCANCODE_COMMA, 0x33, false},
    {SDL_SCANCODE_PERIOD, 0x34, false}, {SDL_SCANCODE_SLASH, 0x35, false},
    {SDL_SCANCODE_RSHIFT, 0x36, false}, {SDL_SCANCODE_KP_MULTIPLY, 0x37, false},
    {SDL_SCANCODE_LALT, 0x38, false}, {SDL_SCANCODE_SPACE, 0x39, false},
    {SDL_SCANCODE_CAPSLOCK, 0x3A, false},
    {SDL_SCANCODE_F1, 0x3B, false}, {SDL_SCANCODE_F2, 0x3C, false},
    {SDL_SCANCODE_F3, 0x3D, false}, {SDL_SCANCODE_F4, 0x3E, false},
    {SDL_SCANCODE_F5, 0x3F, false}, {SDL_SCANCODE_F6, 0x40, false},
    {SDL_SCANCODE_F7, 0x41, false}, {SDL_SCANCODE_F8, 0x42, false},
    {SDL_SCANCODE_F9, 0x43, false}, {SDL_SCANCODE_F10, 0x44, false},
    {SDL_SCANCODE_NUMLOCKCLEAR, 0x45, false}, {SDL_SCANCODE_SCROLLLOCK, 0x46, false},
    // The keypad, whose digits share their codes with the cursor block.
    {SDL_SCANCODE_KP_7, 0x47, false}, {SDL_SCANCODE_KP_8, 0x48, false},
    {SDL_SCANCODE_KP_9, 0x49, false}, {SDL_SCANCODE_KP_MINUS, 0x4A, false},
    {SDL_SCANCODE_KP_4, 0x4B, false}, {SDL_SCANCODE_KP_5, 0x4C, false},
    {SDL_SCANCODE_KP_6, 0x4D, false}, {SDL_SCANCODE_KP_PLUS, 0x4E, false},
    {SDL_SCANCODE_KP_1, 0x4F, false}, {SDL_SCANCODE_KP_2, 0x50, false},
    {SDL_SCANCODE_KP_3, 0x51, false}, {SDL_SCANCODE_KP_0, 0x52, false},
    {SDL_SCANCODE_KP_PERIOD, 0x53, false},
    {SDL_SCANCODE_NONUSBACKSLASH, 0x56, false},
    {SDL_SCANCODE_F11, 0x57, false}, {SDL_SCANCODE_F12, 0x58, false},
    // The extended keys.
    {SDL_SCANCODE_KP_ENTER, 0x1C, true}, {SDL_SCANCODE_RCTRL, 0x1D, true},
    {SDL_SCANCODE_KP_DIVIDE, 0x35, true}, {SDL_SCANCODE_RALT, 0x38, true},
    {SDL_SCANCODE_HOME, 0x47, true}, {SDL_SCANCODE_UP, 0x48, true},
    {SDL_SCANCODE_PAGEUP, 0x49, true}, {SDL_SCANCODE_LEFT, 0x4B, true},
    {SDL_SCANCODE_RIGHT, 0x4D, true}, {SDL_SCANCODE_END, 0x4F, true},
    {SDL_SCANCODE_DOWN, 0x50, true}, {SDL_SCANCODE_PAGEDOWN, 0x51, true},
    {SDL_SCANCODE_INSERT, 0x52, true}, {SDL_SCANCODE_DELETE, 0x53, true},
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
            host_keyboard_byte(0x58);  // F12: leave the emulator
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
constexpr int largest_scale = 16384 / frame_width;

int pick_scale() {
    if (graphics_scale > 0) return std::min(graphics_scale, largest_scale);
    SDL_Rect usable;
    if (SDL_GetDisplayUsableBounds(0, &usable) != 0) return 1;
    // Leave room for the window's title bar and frame.
    const int by_width = (usable.w - 16) / frame_width;
    const int by_height = (usable.h - 48) / frame_height;
    return std::max(1, std::min({by_width, by_height, largest_scale}));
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
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return false;
    const int scale = pick_scale();
    window_scale = scale;
    window = SDL_CreateWindow("Lorvane", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                              frame_width * scale, frame_height * scale, SDL_WINDOW_RESIZABLE);
    // Smaller than one pixel per pixel the picture would be cropped.
    if (window) SDL_SetWindowMinimumSize(window, frame_width, frame_height);
    // Presenting must not wait for the display's refresh.
    SDL_SetHint(SDL_HINT_RENDER_VSYNC, "0");
    if (window) renderer = SDL_CreateRenderer(window, -1, 0);
    if (renderer) {
        SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
        SDL_RenderSetLogicalSize(renderer, frame_width, frame_height);
        SDL_RenderSetIntegerScale(renderer, SDL_TRUE);
        texture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888,
                                    SDL_TEXTUREACCESS_STREAMING, frame_width, frame_height);
    }
    if (!texture) {
        destroy_window();
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return false;
    }
    // Keys arrive as scan codes; no text composition is wanted.
    SDL_StopTextInput();
    return true;
}

}  // namespace

int initgraph() {
    if (window) closegraph();
    if (graphics_alloc() != 0) return 1;
    if (!open_window()) {
        graphics_free();
        return 1;
    }
    host_event_pump = &pump_window_events;
    return 0;
}

void closegraph() {
    if (window) {
        destroy_window();
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
    if (host_event_pump == &pump_window_events) host_event_pump = nullptr;
    graphics_free();
}

int graphics_window_scale() { return window_scale; }

void putscreen() {
    if (!video_buffer || color_depth != 256) return;
    graphics_capture_presented();
    if (!texture) return;
    uint32_t colours[256];
    for (int i = 0; i < 256; ++i) {
        const RGB_color& c = presented_palette->color[i];
        colours[i] = 0xFF000000u | uint32_t(dac_to_8bit(c.r)) << 16 |
                     uint32_t(dac_to_8bit(c.g)) << 8 | dac_to_8bit(c.b);
    }
    for (int i = 0; i < frame_bytes; ++i) converted[i] = colours[presented_pixels[i]];
    SDL_UpdateTexture(texture, nullptr, converted, frame_width * int(sizeof(uint32_t)));
    show_last_frame();
}
