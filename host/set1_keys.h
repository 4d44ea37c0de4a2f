// The physical keys of a PC keyboard and the scan-code set 1 bytes each one
// sends, for every front end: the window names a key by its USB HID usage
// (page 7, which SDL's scan codes are), the browser by its KeyboardEvent
// code ("KeyA", "Enter", "ArrowUp").
#pragma once

#include <cstdint>

struct set1_key {
    uint16_t usage;    // USB HID usage on the keyboard page
    const char* code;  // KeyboardEvent.code, or "" for a key the browser names otherwise
    uint8_t make;      // set 1 make code; the break code is make | 0x80
    bool extended;     // sent with 0xE0 in front
};

// The key with that usage or that code, or null for a key with no set 1 code.
const set1_key* set1_find_usage(int usage);
const set1_key* set1_find_code(const char* code);

// Hands the key's press or release to the keyboard vector, byte by byte.
void set1_send(const set1_key& key, bool down);
