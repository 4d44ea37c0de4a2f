// Keyboard input.
//
// The keyboard handler receives scan-code set 1 bytes, one per call, from
// host_port60: a make code 0x01 to 0x7F when a key goes down (repeated while
// it is held), the same code with bit 7 set when it comes up. Extended keys
// come with a 0xE0 (or 0xE1) in front; that byte reads as the release of
// code 0x60 or 0x61, which no key presses, so it changes nothing and the
// extended key counts as the ordinary key of the same code (the cursor
// arrows as the keypad's, right ctrl as ctrl, keypad enter as enter).
//
// The handler keeps three things: which keys are held (the calculator's
// keypad reads that), the shift and lock state, and a 16-entry ring buffer of
// presses that the debuggers' line input reads as scan codes or characters.
#include "keyboard.h"

#include <cstring>

#include "vectors.h"

namespace {

constexpr int32_t buffering_at_start = 1;  // keys go into the buffer until bufferkeys(0)

}  // namespace

uint8_t keyboard_state[128];
uint8_t keyboard_presses[128];
uint8_t key_buffer[16];
uint8_t scan_2_key[89][4];
uint8_t keymap[256];
uint16_t keys_active = 0;
uint16_t key_ready = 0;
uint32_t key_buf_wr = 0, key_buf_rd = 0;
uint16_t shift_status = 0;
int32_t buffer_flag = buffering_at_start;

namespace {

constexpr int ring_size = 16;
constexpr uint8_t own_column = 50;  // read_key translates these keys itself

host_handler old_vector = nullptr;
bool installed = false;

// The US layout. Each row lists columns 0 to 47; columns 48 to 63 are
// spaces.
constexpr char plain_row[] = "`1234567890-=qwertyuiop[]\\asdfghjkl;'zxcvbnm,./\\";
constexpr char shift_row[] = "~!@#$%^&*()_+QWERTYUIOP{}|ASDFGHJKL:\"ZXCVBNM<>?|";
static_assert(sizeof(plain_row) == 49 && sizeof(shift_row) == 49, "48 columns per row");

// Fills scan_2_key and keymap before main runs.
struct table_builder {
    table_builder() {
        for (auto& entry : scan_2_key) entry[0] = own_column;
        scan_2_key[KEY_TILDA][0] = 0;
        for (int s = KEY_1; s <= KEY_EQU; ++s) scan_2_key[s][0] = uint8_t(1 + s - KEY_1);
        for (int s = KEY_Q; s <= KEY_RBRAK; ++s) scan_2_key[s][0] = uint8_t(13 + s - KEY_Q);
        scan_2_key[KEY_BKSLASH][0] = 25;
        for (int s = KEY_A; s <= KEY_APOS; ++s) scan_2_key[s][0] = uint8_t(26 + s - KEY_A);
        for (int s = KEY_Z; s <= KEY_SLASH; ++s) scan_2_key[s][0] = uint8_t(37 + s - KEY_Z);
        scan_2_key[KEY_102][0] = 47;

        std::memset(keymap, ' ', sizeof keymap);
        for (int c = 0; c < 48; ++c) {
            keymap[c] = uint8_t(plain_row[c]);
            keymap[64 + c] = uint8_t(shift_row[c]);
            // Caps lock acts like shift on every key; both give the plain row.
            keymap[128 + c] = uint8_t(shift_row[c]);
            keymap[192 + c] = uint8_t(plain_row[c]);
        }
    }
};
const table_builder built_tables;

// The keys whose presses change shift_status instead of being buffered: a
// shift key's bit is set while it is held, a lock key's bit flips on every
// press, repeats included.
struct shift_key {
    uint8_t code;
    uint16_t bit;
    bool lock;
};
constexpr shift_key shift_keys[] = {
    {KEY_RSHFT, 0x01, false}, {KEY_LSHFT, 0x02, false}, {KEY_CTRL, 0x04, false},
    {KEY_ALT, 0x08, false},   {KEY_SCROLL, 0x10, true}, {KEY_NUM, 0x20, true},
    {KEY_CAPS, 0x40, true},   {KEY_INS, 0x80, true},
};
constexpr uint16_t either_shift = 0x03;
constexpr uint16_t caps_lock = 0x40;

const shift_key* find_shift_key(uint8_t code) {
    for (const auto& k : shift_keys)
        if (k.code == code) return &k;
    return nullptr;
}

// A full ring drops its oldest unread press to make room, so that every
// press handed out is a real one and none is handed out twice.
void buffer_press(uint8_t code) {
    key_buffer[key_buf_wr] = code;
    key_buf_wr = (key_buf_wr + 1) & (ring_size - 1);
    if (key_ready >= ring_size)
        key_buf_rd = (key_buf_rd + 1) & (ring_size - 1);
    else
        ++key_ready;
}

void mark_held(uint8_t code) {
    if (keyboard_state[code]) return;
    ++keys_active;
    keyboard_state[code] = 1;
    if (keyboard_presses[code] < 255) ++keyboard_presses[code];
}

bool mark_released(uint8_t code) {
    if (!keyboard_state[code]) return false;
    --keys_active;
    keyboard_state[code] = 0;
    return true;
}

// Waits for a buffered press and takes it; 0 at once when unbuffered.
int take_press() {
    if (!buffer_flag) return 0;
    while (key_ready == 0) host_wait();
    uint8_t s = key_buffer[key_buf_rd];
    key_buf_rd = (key_buf_rd + 1) & (ring_size - 1);
    --key_ready;
    keyboard_presses[s & 0x7F] = 0;  // typed into a line, not for the calculator
    return s;
}

}  // namespace

void keyboard_handler() {
    const uint8_t b = host_port60;
    const uint8_t code = b & 0x7F;
    const bool press = b < 0x80;
    if (!buffer_flag) {
        if (press)
            mark_held(code);
        else
            mark_released(code);
        return;
    }
    const shift_key* shift = find_shift_key(code);
    if (press) {
        mark_held(code);
        if (!shift)
            buffer_press(code);
        else if (shift->lock)
            shift_status ^= shift->bit;
        else
            shift_status |= shift->bit;
    } else if (mark_released(code) && shift && !shift->lock) {
        shift_status &= uint16_t(~shift->bit);
    }
}

int initkeys() {
    // Installing twice would lose the handler found the first time.
    if (installed) return -1;
    old_vector = host_get_vector(HOST_KEYBOARD_VECTOR);
    buffer_flag = buffering_at_start;
    host_set_vector(HOST_KEYBOARD_VECTOR, &keyboard_handler);
    installed = true;
    return 0;
}

void closekeys() {
    if (!installed) return;
    host_set_vector(HOST_KEYBOARD_VECTOR, old_vector);
    installed = false;
}

int read_rawkey() { return take_press(); }

int read_key() {
    if (!buffer_flag) return 0;
    const int s = take_press();
    // Codes above the table come only from keys that have no character.
    if (s >= int(sizeof scan_2_key / sizeof scan_2_key[0])) return 0;
    int column = scan_2_key[s][0] & 0x3F;
    if (column == own_column) {
        switch (s) {
        case KEY_SPACE: return 0x20;
        case KEY_ESC: return 0x1B;
        case KEY_BKSPACE: return 8;
        case KEY_ENTER: return 0x0D;
        case KEY_TAB: return 9;
        case KEY_UP: return 0x101;
        case KEY_DOWN: return 0x102;
        case KEY_LEFT: return 0x103;
        case KEY_RIGHT: return 0x104;
        default: return 0;
        }
    }
    if (shift_status & either_shift) column += 64;
    if (shift_status & caps_lock) column += 128;
    return keymap[column];
}

void bufferkeys(int on) { buffer_flag = on ? 1 : 0; }

bool keyboard_take_press(uint8_t code) {
    if (code >= 128 || keyboard_presses[code] == 0) return false;
    --keyboard_presses[code];
    return true;
}

void keyboard_reset() {
    std::memset(keyboard_state, 0, sizeof keyboard_state);
    std::memset(keyboard_presses, 0, sizeof keyboard_presses);
    std::memset(key_buffer, 0, sizeof key_buffer);
    keys_active = 0;
    key_ready = 0;
    key_buf_wr = key_buf_rd = 0;
    shift_status = 0;
    buffer_flag = buffering_at_start;
    // As in timer_reset: the vector is put back only if it still holds the
    // handler.
    if (installed && host_get_vector(HOST_KEYBOARD_VECTOR) == &keyboard_handler)
        host_set_vector(HOST_KEYBOARD_VECTOR, old_vector);
    installed = false;
    old_vector = nullptr;
}
