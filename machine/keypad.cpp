// The keypad matrix. The calculator writes a group mask to port 1 (a 0 bit
// selects a group: bit 0 group 0 up to bit 6 group 6; bit 7 selects none)
// and reads back one bit per key position, 0 where a key of any selected
// group is held. Each position is the PC key (or keys) that the key table
// gives it; a position without a key always reads 1.
//
// No press is lost, however short: a key reads down from its press for at
// least two scans (reads of its group in two different ticks), as a ROM
// that takes a change after two equal scans needs (the built-in one does),
// even when it was let go before the first. Presses that came meanwhile
// follow, each after two scans up.
#include "host/keyboard.h"
#include "host/timer.h"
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

constexpr int press_scans = 2;  // scans a press reads down, and a gap up

// What the calculator is shown of one PC key.
struct shown_key {
    enum : uint8_t { as_held, press, gap } phase = as_held;
    uint8_t scans = 0;       // of the press or the gap so far
    int32_t last_tick = -1;  // of the last scan
};
shown_key shown[128];

// Whether a read of the key's group finds the key down.
bool reads_down(uint8_t key) {
    shown_key& k = shown[key];
    const bool scan = timer_value != k.last_tick;
    k.last_tick = timer_value;
    if (k.phase == shown_key::gap) {
        // Every read in the tick of the last scan down finds it down (under
        // -exact the interrupt controller and the ROM both read ON).
        if (!scan) return k.scans == 0;
        if (++k.scans <= press_scans) return false;
        k.phase = shown_key::as_held;
    }
    if (k.phase == shown_key::as_held) {
        if (!keyboard_take_press(key)) return keyboard_state[key] != 0;
        k.phase = shown_key::press;
        k.scans = 1;
    } else if (scan) {
        k.scans++;
    }
    if (k.scans >= press_scans) {
        // Shown: a key let go, or pressed again since, reads up next.
        const bool more = keyboard_presses[key] != 0 || !keyboard_state[key];
        k.phase = more ? shown_key::gap : shown_key::as_held;
        k.scans = 0;
    }
    return true;
}

}  // namespace

uint8_t TI86_keypad() {
    const matrix_map& map = keypad_map();
    unsigned held = 0;
    for (int group = 0; group < groups; group++) {
        if (TI86_keypadmask & (1u << group)) continue;
        for (int i = 0; i < map.count[group]; i++)
            if (reads_down(map.keys[group][i].key)) held |= 1u << map.keys[group][i].bit;
    }
    return static_cast<uint8_t>(~held);
}

bool TI86_on_held() { return keyboard_state[keypad_map().on_key] != 0; }

bool TI86_on_read() { return reads_down(keypad_map().on_key); }

void TI86_keypad_reset() {
    for (shown_key& k : shown) k = shown_key{};
}
