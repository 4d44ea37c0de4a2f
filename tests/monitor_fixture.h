// The graphic-mode monitor and dgets on a bare machine: the processor
// fixture's 64 KB, a frame buffer of our own with the project's font, the
// keyboard handler on its vector, and a typist that presses the next key of
// a list only once the program has taken the previous one.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <deque>

#include "debugger/debug.h"
#include "host/font.h"
#include "host/graphics.h"
#include "host/keyboard.h"
#include "host/timer.h"
#include "host/vectors.h"
#include "machine/ti86.h"
#include "runtime/run.h"
#include "tests/z80_fixture.h"
#include "text/danx.h"

namespace montest {

inline uint8_t frame[640 * 480];
inline std::deque<int> typed;  // scan codes; 0x100 + code presses without a release

inline void press(int code) {
    host_keyboard_byte(uint8_t(code));
    host_keyboard_byte(uint8_t(code | 0x80));
}

// Called whenever the program waits: one key per wait, when the buffer is empty.
inline void typist() {
    if (key_ready || typed.empty()) return;
    int k = typed.front();
    typed.pop_front();
    if (k & 0x100)
        host_keyboard_byte(uint8_t(k));
    else
        press(k);
}

inline void type(std::initializer_list<int> keys) { typed.insert(typed.end(), keys.begin(), keys.end()); }

inline int count_colour(int x1, int y1, int x2, int y2, int colour) {
    int n = 0;
    for (int y = y1; y < y2; y++)
        for (int x = x1; x < x2; x++) n += frame[y * 640 + x] == colour;
    return n;
}

class Machine : public ::testing::Test {
protected:
    void SetUp() override {
        TI86_runtime_reset();
        z80test::reset();
        keyboard_reset();
        host_vectors_reset();
        timer_reset();
        danx_reset();
        graphics_reset();
        std::memset(frame, 0, sizeof frame);
        video_buffer = frame;
        std::memcpy(char_set, font8x8, sizeof char_set);
        ASSERT_EQ(initkeys(), 0);
        typed.clear();
        host_event_pump = typist;
        t1 = t2 = nt = lt = 0;
        frm_rate = frame_rate = 0;
        windowx = 256;
        windowy = 208;
    }
    void TearDown() override {
        host_event_pump = nullptr;
        closekeys();
        video_buffer = nullptr;
    }
};

}  // namespace montest
