// The argument splitter and the number reader of the debuggers.
#pragma once

#include <cstdio>

// The arguments of the last atoarg call, one per row, each NUL-terminated
// inside its row (at most 127 characters; a longer one is cut), and their
// count.
extern unsigned char aargv[128][128];
extern unsigned int aargc;
// True after the last atoarg call cut an argument to fit its row.
extern bool aarg_cut;
// 1 after the last datoi or datol met a text that is no number, else 0.
extern int invalid;

// Splits a line at blanks, honouring double and single quotes and
// backslash escapes.
void atoarg(const unsigned char* str);
// Reads a 16-bit number: decimal, $hex, %binary or 'c', after blanks and
// an optional minus; wraps modulo 65536.
short datoi(const char* s);
// datoi for what the user types: a minus, "$" or "%" with no digit behind
// it ("-", "$", "%", "-$") is no number either, where datoi reads 0. An
// empty text still reads as 0.
short datoi_typed(const char* s);
// datoi_typed without the wrap: the number as typed, sign and all, so that
// a caller can refuse one beyond 16 bits; beyond 2^31 - 1 either way it
// stops there.
long datoi_whole(const char* s);
// Reads a 32-bit number: decimal or 0x hex, after blanks and an optional
// minus.
long datol(const char* s);
// Reads one word of at most n characters into s (which holds n + 1 bytes),
// up to a blank, LF or CR. Returns the characters consumed plus one, or 0
// when fp is null or the file ends first.
int fgetw(unsigned char* s, unsigned int n, FILE* fp);

// Empties the argument table and clears invalid (for tests).
void danx_reset();
