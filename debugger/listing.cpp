// The console debugger's listings: "d" disassembles, "m" shows memory as
// hex and ASCII, from a Z80 address or from a calculator page directly. A
// bare command goes on after the last line listed.
#include <cstdio>
#include <cstring>

#include "cpu/z80.h"
#include "debugger/console.h"
#include "debugger/debug.h"
#include "debugger/disasm.h"
#include "host/conio.h"
#include "machine/ti86.h"
#include "text/danx.h"

namespace {

constexpr uint16_t kDefaultInstructions = 10;
constexpr uint16_t kDefaultBytes = 64;
constexpr unsigned kBytesPerRow = 16;
constexpr unsigned kPages = TI86_MEMORY_SIZE / TI86_PAGE_SIZE;
// Instructions longer than this (runs of prefixes) show their first bytes.
constexpr unsigned kShownBytes = 8;

// Where a bare "d" goes on, and the PC it listed from: once PC has moved,
// a bare "d" starts at PC again.
struct {
    bool listed = false;
    uint16_t next = 0;
    uint16_t pc = 0;
} code;

// Where a bare "m" goes on: a Z80 address, or a place in the pages.
struct {
    bool listed = false;
    bool paged = false;
    uint32_t next = 0;  // a Z80 address, or a byte of TI86_memory
} dump;

// The COUNT argument at index i, or the default when it is absent.
bool count_at(str* args, unsigned i, uint16_t fallback, uint16_t& count) {
    count = fallback;
    return aargc <= i || xdebug_count(args[i], count);
}

// A listing keeps to a screenful, its last line saying so: a bare command
// goes on from there. `count` is in lines.
unsigned most_lines() { return xdebug_screenful() - 1; }
unsigned capped(unsigned count) { return count > most_lines() ? most_lines() : count; }
void say_capped(unsigned count, const char* command) {
    if (count > most_lines())
        cprintf("*** COUNT CAPPED AT A SCREENFUL OF %u LINES: %s GOES ON\n\r", most_lines(), command);
}

void code_line(uint16_t addr, const DisasmLine& line) {
    char bytes[2 * kShownBytes + 3] = "";
    const unsigned shown = line.length <= kShownBytes ? line.length : kShownBytes - 1;
    for (unsigned i = 0; i < shown; i++)
        std::snprintf(bytes + 2 * i, sizeof bytes - 2 * i, "%02X", debug_peek(uint16_t(addr + i)));
    if (shown < line.length) std::strcat(bytes, "..");
    cprintf("%04X  %-8s  %s\n\r", addr, bytes, line.text);
}

// One row of up to 16 bytes: the label, the bytes in hex, then as text.
void memory_row(const char* label, const uint8_t* b, unsigned n) {
    char hex[3 * kBytesPerRow + 1] = "";
    char text[kBytesPerRow + 1] = "";
    for (unsigned i = 0; i < kBytesPerRow; i++) {
        if (i < n)
            std::snprintf(hex + 3 * i, 4, "%02X ", b[i]);
        else
            std::strcat(hex, "   ");
        if (i < n) text[i] = b[i] >= 0x20 && b[i] < 0x7F ? char(b[i]) : '.';
    }
    cprintf("%s  %s %s\n\r", label, hex, text);
}

// The bytes from `dump.next` on, from Z80 memory or from the pages.
void show_memory(unsigned count) {
    while (count > 0) {
        const unsigned n = count < kBytesPerRow ? count : kBytesPerRow;
        uint8_t b[kBytesPerRow];
        char label[12];
        if (dump.paged) {
            for (unsigned i = 0; i < n; i++) b[i] = TI86_memory[(dump.next + i) % TI86_MEMORY_SIZE];
            std::snprintf(label, sizeof label, "%02u:%04X", unsigned(dump.next / TI86_PAGE_SIZE),
                          unsigned(dump.next % TI86_PAGE_SIZE));
            dump.next = (dump.next + n) % TI86_MEMORY_SIZE;
        } else {
            for (unsigned i = 0; i < n; i++) b[i] = debug_peek(uint16_t(dump.next + i));
            std::snprintf(label, sizeof label, "%04X", unsigned(dump.next));
            dump.next = uint16_t(dump.next + n);
        }
        memory_row(label, b, n);
        count -= n;
    }
}

enum class Place { read, failed, bad_page };

// The ADDR argument of "m": a Z80 address, or PAGE:ADDR with a
// page of the calculator's and ADDR counted within it (its low 14 bits). A
// number that fails has printed its message.
Place read_place(const str& a, bool& paged, uint32_t& next) {
    const char* text = reinterpret_cast<const char*>(a.value);
    const char* colon = std::strchr(text, ':');
    if (!colon) {
        uint16_t addr;
        if (!xdebug_address(a, addr)) return Place::failed;
        paged = false;
        next = addr;
        return Place::read;
    }
    str page_text = a;
    page_text = page_text.left(unsigned(colon - text));
    uint16_t page, offset;
    if (!xdebug_number(page_text, page) || !xdebug_number(str(colon + 1), offset)) return Place::failed;
    if (page >= kPages) return Place::bad_page;
    if (!TI86_memory) {
        cprintf("*** NO CALCULATOR MEMORY\n\r");
        return Place::failed;
    }
    paged = true;
    next = page * TI86_PAGE_SIZE + (offset & (TI86_PAGE_SIZE - 1));
    return Place::read;
}

}  // namespace

bool xdebug_disassemble(str* args) {
    if (aargc > 3) return false;
    uint16_t addr = code.listed && code.pc == _PC ? code.next : _PC;
    uint16_t count;
    if (aargc >= 2 && !xdebug_address(args[1], addr)) return true;
    if (!count_at(args, 2, kDefaultInstructions, count)) return true;
    for (unsigned i = 0; i < capped(count); i++) {
        const DisasmLine line = disassemble(addr, debug_peek);
        code_line(addr, line);
        addr = uint16_t(addr + line.length);
    }
    code = {true, addr, _PC};
    say_capped(count, "d");
    return true;
}

bool xdebug_memory(str* args) {
    if (aargc > 3) return false;
    bool paged = dump.listed && dump.paged;
    uint32_t next = dump.listed ? dump.next : _PC;
    if (aargc >= 2) {
        const Place p = read_place(args[1], paged, next);
        if (p == Place::bad_page) cprintf("*** SYNTAX: m PAGE:ADDR [COUNT] with PAGE 0 to %u\n\r", kPages - 1);
        if (p != Place::read) return true;
    }
    uint16_t count;
    if (!count_at(args, 2, kDefaultBytes, count)) return true;
    dump = {true, paged, next};
    const unsigned rows = (count + kBytesPerRow - 1) / kBytesPerRow;
    show_memory(capped(rows) < rows ? capped(rows) * kBytesPerRow : count);
    say_capped(rows, "m");
    return true;
}

void xdebug_listing_reset() {
    code = {};
    dump = {};
}
