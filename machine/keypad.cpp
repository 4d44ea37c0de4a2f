// The keypad matrix. The calculator writes a group mask to port 1 (a 0 bit
// selects a group: bit 0 group 0 up to bit 6 group 6; bit 7 selects none)
// and reads back one bit per key position, 0 where a key of any selected
// group is held. Each position is one PC key; 0 marks a position without
// a key, which always reads 1. A few more PC keys stand for a position as
// well (extra_keys).
#include "host/keyboard.h"
#include "machine/ti86.h"

namespace {

constexpr uint8_t none = 0;

// keypad_map[group][bit]: the PC key that stands for that position.
constexpr uint8_t keypad_map[7][8] = {
    // bit 0      bit 1          bit 2      bit 3        bit 4      bit 5      bit 6     bit 7
    {KEY_DOWN,   KEY_LEFT,      KEY_RIGHT, KEY_UP,      none,      none,      none,     none},
    {KEY_ENTER,  KEY_EQU,       KEY_MINUS, KEY_PADSTAR, KEY_SLASH, KEY_TILDA, KEY_NUM,  none},
    {KEY_N,      KEY_3,         KEY_6,     KEY_9,       KEY_RBRAK, KEY_T,     KEY_F9,   none},
    {KEY_PERIOD, KEY_2,         KEY_5,     KEY_8,       KEY_LBRAK, KEY_C,     KEY_F8,   KEY_DEL},
    {KEY_0,      KEY_1,         KEY_4,     KEY_7,       KEY_E,     KEY_S,     KEY_F7,   KEY_X},
    {none,       KEY_SEMICOLON, KEY_COMMA, KEY_APOS,    KEY_L,     KEY_K,     KEY_G,    KEY_CAPS},
    {KEY_F5,     KEY_F4,        KEY_F3,    KEY_F2,      KEY_F1,    KEY_RSHFT, KEY_ESC,  KEY_TAB},
};

// PC keys that stand for a position beside its own key in keypad_map: the
// number block's + and - act as the calculator's + and -.
struct ExtraKey {
    uint8_t key, group, bit;
};
constexpr ExtraKey extra_keys[] = {
    {KEY_PADPLUS, 1, 1},
    {KEY_PADMINUS, 1, 2},
};

// The ON key is the PC's backslash key.
constexpr uint8_t on_key = KEY_BKSLASH;

}  // namespace

uint8_t TI86_keypad() {
    unsigned held = 0;
    for (int group = 0; group < 7; group++) {
        if (TI86_keypadmask & (1u << group)) continue;
        for (int bit = 0; bit < 8; bit++) {
            const uint8_t key = keypad_map[group][bit];
            if (key != none && keyboard_state[key]) held |= 1u << bit;
        }
    }
    for (const ExtraKey& extra : extra_keys)
        if (!(TI86_keypadmask & (1u << extra.group)) && keyboard_state[extra.key])
            held |= 1u << extra.bit;
    return static_cast<uint8_t>(~held);
}

bool TI86_on_held() { return keyboard_state[on_key] != 0; }
