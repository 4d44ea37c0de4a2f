// The keypad matrix read back, for tests of the keys that stand for it.
#pragma once

#include <set>

#include "machine/ti86.h"

// The matrix positions (group * 8 + bit) that read as held, each group
// selected alone.
inline std::set<int> held_positions() {
    std::set<int> held;
    for (int group = 0; group < 7; group++) {
        TI86_keypadmask = uint8_t(~(1u << group));
        const uint8_t bits = TI86_keypad();
        for (int bit = 0; bit < 8; bit++)
            if (!(bits & (1u << bit))) held.insert(group * 8 + bit);
    }
    return held;
}
