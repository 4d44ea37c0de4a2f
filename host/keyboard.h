// Keyboard input: the table of held keys, the shift and lock state, and a
// ring buffer of key presses, all kept by the keyboard handler from
// scan-code set 1 bytes (make code, break = make | 0x80, 0xE0 before the
// extended keys).
#pragma once

#include <cstdint>

// Scan codes (set 1 make codes).
enum keyscan {
    KEY_ESC = 0x01, KEY_1 = 0x02, KEY_2 = 0x03, KEY_3 = 0x04, KEY_4 = 0x05, KEY_5 = 0x06,
    KEY_6 = 0x07, KEY_7 = 0x08, KEY_8 = 0x09, KEY_9 = 0x0A, KEY_0 = 0x0B,
    KEY_MINUS = 0x0C, KEY_EQU = 0x0D, KEY_BKSPACE = 0x0E, KEY_TAB = 0x0F, KEY_Q = 0x10,
    KEY_W = 0x11, KEY_E = 0x12, KEY_R = 0x13, KEY_T = 0x14, KEY_Y = 0x15, KEY_U = 0x16,
    KEY_I = 0x17, KEY_O = 0x18, KEY_P = 0x19, KEY_LBRAK = 0x1A, KEY_RBRAK = 0x1B,
    KEY_ENTER = 0x1C, KEY_CTRL = 0x1D, KEY_A = 0x1E, KEY_S = 0x1F, KEY_D = 0x20,
    KEY_F = 0x21, KEY_G = 0x22, KEY_H = 0x23, KEY_J = 0x24, KEY_K = 0x25, KEY_L = 0x26,
    KEY_SEMICOLON = 0x27, KEY_APOS = 0x28, KEY_TILDA = 0x29, KEY_LSHFT = 0x2A,
    KEY_BKSLASH = 0x2B, KEY_Z = 0x2C, KEY_X = 0x2D, KEY_C = 0x2E, KEY_V = 0x2F,
    KEY_B = 0x30, KEY_N = 0x31, KEY_M = 0x32, KEY_COMMA = 0x33, KEY_PERIOD = 0x34,
    KEY_SLASH = 0x35, KEY_RSHFT = 0x36, KEY_PADSTAR = 0x37, KEY_ALT = 0x38,
    KEY_SPACE = 0x39, KEY_CAPS = 0x3A, KEY_F1 = 0x3B, KEY_F2 = 0x3C, KEY_F3 = 0x3D,
    KEY_F4 = 0x3E, KEY_F5 = 0x3F, KEY_F6 = 0x40, KEY_F7 = 0x41, KEY_F8 = 0x42,
    KEY_F9 = 0x43, KEY_F10 = 0x44, KEY_NUM = 0x45, KEY_SCROLL = 0x46, KEY_HOME = 0x47,
    KEY_UP = 0x48, KEY_PGUP = 0x49, KEY_PADMINUS = 0x4A, KEY_LEFT = 0x4B,
    KEY_CENTER = 0x4C, KEY_RIGHT = 0x4D, KEY_PADPLUS = 0x4E, KEY_END = 0x4F,
    KEY_DOWN = 0x50, KEY_PGDW = 0x51, KEY_INS = 0x52, KEY_DEL = 0x53,
    KEY_102 = 0x56, KEY_F11 = 0x57, KEY_F12 = 0x58,
};

extern uint8_t keyboard_state[128];  // 1 while the key is held
extern uint8_t key_buffer[16];       // scan codes of key presses
extern uint8_t scan_2_key[89][4];    // low 6 bits of byte 0: column in keymap
extern uint8_t keymap[256];          // four rows of 64 characters
extern uint16_t keys_active;         // keys held
extern uint16_t key_ready;           // presses buffered and not yet read
extern uint32_t key_buf_wr, key_buf_rd;
extern uint16_t shift_status;        // bit 0 rshift, 1 lshift, 2 ctrl, 3 alt, 4 scroll, 5 num, 6 caps, 7 ins
extern int32_t buffer_flag;          // non-zero: buffered mode

// Presses of each key that no reader has taken yet (at most 255), counted
// as the key goes down, its repeats not: so a press is seen however short
// it was. The debuggers' line input takes the presses it reads.
extern uint8_t keyboard_presses[128];
// Takes one press of the key: true when there was one.
bool keyboard_take_press(uint8_t code);

int initkeys();
void closekeys();
int read_rawkey();
int read_key();
void bufferkeys(int on);

// The keyboard handler, as installed on the keyboard vector: it takes its
// byte from host_port60.
void keyboard_handler();

// Puts every variable of the module back as at program start (for tests);
// in either order with host_vectors_reset.
void keyboard_reset();
