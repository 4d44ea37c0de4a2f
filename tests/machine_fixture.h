// Shared set-up of the machine tests: a fresh temporary folder as the
// current directory, small file writers, and a reset of every module the
// machine touches.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "cpu/z80.h"
#include "host/graphics.h"
#include "host/keyboard.h"
#include "host/timer.h"
#include "host/vectors.h"
#include "machine/ti86.h"
#include "runtime/run.h"
#include "tests/temp_folder.h"

namespace machine_test {

inline void write_file(const char* name, const std::vector<uint8_t>& bytes) {
    FILE* f = fopen(name, "wb");
    ASSERT_NE(f, nullptr) << name;
    if (!bytes.empty()) {
        ASSERT_EQ(fwrite(bytes.data(), 1, bytes.size(), f), bytes.size());
    }
    fclose(f);
}

inline std::vector<uint8_t> read_file(const char* name) {
    std::vector<uint8_t> bytes;
    if (FILE* f = fopen(name, "rb")) {
        int c;
        while ((c = fgetc(f)) != EOF) bytes.push_back(uint8_t(c));
        fclose(f);
    }
    return bytes;
}

// A PCX picture of w x h pixels: pixel (x, y) = pixel_at(x, y), stored
// uncompressed except that values of 0xC0 and above go out as runs of one;
// palette entry i = (4i, 255 - i, i) in 8-bit components.
template <typename F>
std::vector<uint8_t> make_pcx(int w, int h, F pixel_at) {
    std::vector<uint8_t> out(128, 0);
    const int bpl = (w + 1) & ~1;
    out[0] = 10; out[1] = 5; out[2] = 1; out[3] = 8;
    out[8] = uint8_t(w - 1); out[9] = uint8_t((w - 1) >> 8);
    out[10] = uint8_t(h - 1); out[11] = uint8_t((h - 1) >> 8);
    out[65] = 1;
    out[66] = uint8_t(bpl); out[67] = uint8_t(bpl >> 8);
    out[68] = 1;
    for (int y = 0; y < h; y++)
        for (int x = 0; x < bpl; x++) {
            const uint8_t v = x < w ? uint8_t(pixel_at(x, y)) : 0;
            if (v >= 0xC0) out.push_back(0xC1);
            out.push_back(v);
        }
    out.push_back(0x0C);
    for (int i = 0; i < 256; i++) {
        out.push_back(uint8_t(4 * i));
        out.push_back(uint8_t(255 - i));
        out.push_back(uint8_t(i));
    }
    return out;
}

inline std::vector<uint8_t> plain_pcx(int w, int h, uint8_t colour) {
    return make_pcx(w, h, [colour](int, int) { return colour; });
}

// The machine's state that the state file keeps besides the memory: the
// page codes, the interrupt flag and the port latches.
struct SavedFields {
    uint8_t pages[4];
    uint32_t interrupts;
    uint16_t graphwindow;
    uint8_t keypadmask, contrast, on, power, linkout;
    bool operator==(const SavedFields& o) const {
        return memcmp(pages, o.pages, 4) == 0 && interrupts == o.interrupts &&
               graphwindow == o.graphwindow && keypadmask == o.keypadmask &&
               contrast == o.contrast && on == o.on && power == o.power && linkout == o.linkout;
    }
};

inline std::ostream& operator<<(std::ostream& os, const SavedFields& f) {
    char text[96];
    snprintf(text, sizeof text, "pages %02X %02X %02X %02X, ints %X, window %04X, %02X %02X %02X %02X %02X",
             f.pages[0], f.pages[1], f.pages[2], f.pages[3], unsigned(f.interrupts), f.graphwindow,
             f.keypadmask, f.contrast, f.on, f.power, f.linkout);
    return os << text;
}

inline SavedFields saved_fields() {
    return {{AcPgs[0], AcPgs[1], AcPgs[2], AcPgs[3]}, uint32_t(interrupts), TI86_graphwindow,
            TI86_keypadmask, contrast_level, onstate, powermode, linkout};
}

// The machine's fields set to f, the inverse of saved_fields().
inline void set_saved_fields(const SavedFields& f) {
    std::copy(f.pages, f.pages + 4, AcPgs);
    interrupts = int32_t(f.interrupts);
    TI86_graphwindow = f.graphwindow;
    TI86_keypadmask = f.keypadmask;
    contrast_level = f.contrast;
    onstate = f.on;
    powermode = f.power;
    linkout = f.linkout;
}

// As at program start.
constexpr SavedFields fields_at_start = {{0x00, 0x01, 0x00, 0x10}, 0, 0x0000,
                                         0xFF, 0xFF, 0xFF, 0xFF, 0xFF};

// Every module back to program start.
inline void reset_all() { TI86_program_reset(); }

// Runs each test in a fresh temporary folder with a freshly reset machine.
class MachineTest : public ::testing::Test {
protected:
    void SetUp() override {
        reset_all();
        folder_.emplace("machine");
        folder_->enter();
    }
    void TearDown() override {
        reset_all();
        Z80_set_exact(0);
        folder_.reset();
    }
    // Memory with the start-up mapping over a small picture.
    void init_memory() {
        write_file("lcd.pcx", plain_pcx(4, 2, 7));
        ASSERT_EQ(TI86_init_memory(), 0);
    }
    // Memory as above and a headless frame buffer of colour 9, a colour
    // that neither the LCD nor the status line draws.
    void init_memory_and_screen() {
        init_memory();
        ASSERT_EQ(graphics_alloc(), 0);
        clearscreen(9);
    }
    const std::filesystem::path& folder() const { return folder_->path(); }
    std::optional<testfs::TempFolder> folder_;
};

}  // namespace machine_test
