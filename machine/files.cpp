// The ROM image and the state file.
//
// The ROM image is a raw dump of the 16 ROM pages (256 KB), no header. The
// state file "ti86.sta" is raw and little-endian, 0x60013 bytes:
//
//   0x00000  0x60000  all 24 pages, ROM 0 to 15 then RAM 16 to 23
//   0x60000  4        AcPgs[0..3]
//   0x60004  4        interrupts
//   0x60008  4        reserved, written as 0, skipped on reading
//   0x6000C  2        TI86_graphwindow
//   0x6000E  1 each   TI86_keypadmask, contrast_level, onstate, powermode, linkout
//
// The processor's registers are not stored: every run starts at address 0.
// A loaded AcPgs is not applied to the bank table; the banks keep the
// start-up mapping until the calculator writes ports 5 and 6.
#include <cstdio>
#include <cstring>

#include "cpu/z80.h"
#include "machine/ti86.h"

char romname[256] = "";

namespace {

constexpr const char* state_name = "ti86.sta";
constexpr int rom_pages = 16;
constexpr int all_pages = 24;
constexpr size_t tail_size = 19;  // the fields behind the pages

// Reads the fields behind the pages; a field the file does not hold in full
// keeps its value.
void read_tail(FILE* f) {
    uint8_t t[tail_size];
    const size_t n = fread(t, 1, tail_size, f);
    for (size_t i = 0; i < 4; i++)
        if (n >= i + 1) AcPgs[i] = t[i];
    if (n >= 8)
        interrupts = static_cast<int32_t>(t[4] | (t[5] << 8) | (t[6] << 16) |
                                          (static_cast<uint32_t>(t[7]) << 24));
    if (n >= 14) TI86_graphwindow = static_cast<uint16_t>(t[12] | (t[13] << 8));
    if (n >= 15) TI86_keypadmask = t[14];
    if (n >= 16) contrast_level = t[15];
    if (n >= 17) onstate = t[16];
    if (n >= 18) powermode = t[17];
    if (n >= 19) linkout = t[18];
}

}  // namespace

int LoadCalc() {
    memset(TI86_memory, 0, TI86_MEMORY_SIZE);
    if (FILE* f = fopen(state_name, "rb")) {
        const size_t pages = fread(TI86_memory, TI86_PAGE_SIZE, all_pages, f);
        if (pages < all_pages) {
            fclose(f);
            return 2;
        }
        read_tail(f);
        fclose(f);
        return 0;
    }
    FILE* f = fopen(romname, "rb");
    if (!f) return 1;
    // A short image is accepted: what it does not cover stays 0.
    const size_t got = fread(TI86_memory, 1, rom_pages * TI86_PAGE_SIZE, f);
    (void)got;
    fclose(f);
    return 0;
}

int SaveCalc() {
    FILE* f = fopen(state_name, "wb");
    if (!f) return 2;
    if (fwrite(TI86_memory, TI86_PAGE_SIZE, all_pages, f) < all_pages) {
        fclose(f);
        return 1;
    }
    const uint32_t ints = static_cast<uint32_t>(interrupts);
    const uint8_t t[tail_size] = {
        AcPgs[0], AcPgs[1], AcPgs[2], AcPgs[3],
        static_cast<uint8_t>(ints), static_cast<uint8_t>(ints >> 8),
        static_cast<uint8_t>(ints >> 16), static_cast<uint8_t>(ints >> 24),
        0, 0, 0, 0,
        static_cast<uint8_t>(TI86_graphwindow), static_cast<uint8_t>(TI86_graphwindow >> 8),
        TI86_keypadmask, contrast_level, onstate, powermode, linkout,
    };
    // A file cut short, now or when the buffer is flushed, is not a saved
    // state: report it.
    const bool tail_ok = fwrite(t, 1, tail_size, f) == tail_size;
    const bool closed_ok = fclose(f) == 0;
    return tail_ok && closed_ok ? 0 : 1;
}
