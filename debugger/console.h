// What the console debugger's command files share.
#pragma once

#include <cstdint>

#include "text/str.h"

bool xdebug_is(const str& s, const char* word);
// args[i], or an empty text past the table.
str xdebug_arg(str* args, unsigned i);
// Reads a number as typed (a lone "$", "%" or "-" is none); prints
// "*** INVALID NUMBER" and returns false when it is no number.
bool xdebug_number(str s, uint16_t& out);
// An address: the name of a register pair (pc sp af bc de hl ix iy) for
// its value, or a number of at most 16 bits (a negative one wraps, as the
// command language's numbers do). Prints "*** INVALID NUMBER", or "***
// INVALID ADDRESS" with the range, and returns false when it is neither.
bool xdebug_address(str s, uint16_t& out);
// A count: a number of at most 16 bits, as for an address; prints "***
// INVALID COUNT" with the range beyond.
bool xdebug_count(str s, uint16_t& out);
// Lines of output that the command window shows below the line typed: 12,
// one fewer under -exact, whose hardware row takes a row of the screen.
unsigned xdebug_screenful();
// Whether Escape or Ctrl-C asks a run to stop; count is the number of
// instructions run so far (the console is asked only now and then).
bool xdebug_stop_requested(unsigned count);

// Commands of their own files. Each gets the line's arguments and returns
// false when they do not fit, and the step prints the command's usage.
bool xdebug_disassemble(str* args);  // d, dis
bool xdebug_memory(str* args);       // m, mem
bool xdebug_break_add(str* args);    // b
bool xdebug_break_clear(str* args);  // bc
bool xdebug_watch_add(str* args);    // w
bool xdebug_watch_clear(str* args);  // wc
bool xdebug_go(str* args);           // g
bool xdebug_step_over(str* args);    // n

// A run of bytes about to be written: from addr on, wrapping at 64 KB.
struct XdebugSpan {
    uint16_t addr;
    uint32_t length;  // 1 to 65535
};
// The memory that the instruction at PC writes when it runs (at most two
// spans; pushes, stores and block transfers), writes that a read-only bank
// refuses left out. Returns the number of spans.
unsigned xdebug_writes_at_pc(XdebugSpan out[2]);

// Back to a fresh session: no breakpoints, no watches, nothing listed.
void xdebug_breakpoints_reset();
void xdebug_listing_reset();
