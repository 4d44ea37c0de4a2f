// The bytes that reach the keyboard vector through port 0x60, recorded in
// the order they came, for the tests of what the host sends as keys.
#pragma once

#include <cstdint>
#include <vector>

#include "host/vectors.h"

namespace port60 {

inline std::vector<uint8_t> seen;

inline void record() { seen.push_back(host_port60); }

// Clears the record and hangs record() on the keyboard vector.
inline void listen() {
    seen.clear();
    host_set_vector(HOST_KEYBOARD_VECTOR, &record);
}

}  // namespace port60
