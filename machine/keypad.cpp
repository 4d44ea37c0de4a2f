// The keypad matrix. The calculator writes a group mask to port 1 (a 0 bit
// selects a group: bit 0 group 0 up to bit 6 group 6; bit 7 selects none)
// and reads back one bit per key position, 0 where a key of any selected
// group is held. Each position is the PC key (or keys) that the key table
// gives it; a position without a key always reads 1.
#include "host/keyboard.h"
#include "machine/keypad_table.h"
#include "machine/ti86.h"

namespace {

constexpr int groups = 7;
constexpr int max_keys = 16;  // PC keys of one group

// The table's keys by matrix position: the PC keys of each group, with the
// bit each one pulls down. Built on the first read.
struct pc_key_bit {
    uint8_t key, bit;
};
struct matrix_map {
    pc_key_bit keys[groups][max_keys];
    int count[groups] = {};
    uint8_t on_key = 0;
};

matrix_map build_map() {
    matrix_map m;
    for (int i = 0; i < TI86_KEY_COUNT; i++) {
        const TI86_key& k = TI86_keys[i];
        if (k.group == TI86_KEY_OUTSIDE_MATRIX) {
            m.on_key = k.pc_key;
            continue;
        }
        for (uint8_t pc : {k.pc_key, k.pc_key_too})
            if (pc && m.count[k.group] < max_keys) m.keys[k.group][m.count[k.group]++] = {pc, uint8_t(k.bit)};
    }
    return m;
}

const matrix_map& keypad_map() {
    static const matrix_map map = build_map();
    return map;
}

}  // namespace

uint8_t TI86_keypad() {
    const matrix_map& map = keypad_map();
    unsigned held = 0;
    for (int group = 0; group < groups; group++) {
        if (TI86_keypadmask & (1u << group)) continue;
        for (int i = 0; i < map.count[group]; i++)
            if (keyboard_state[map.keys[group][i].key]) held |= 1u << map.keys[group][i].bit;
    }
    return static_cast<uint8_t>(~held);
}

bool TI86_on_held() { return keyboard_state[keypad_map().on_key] != 0; }
