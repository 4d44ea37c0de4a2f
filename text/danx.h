// The argument splitter and the number reader of the debuggers.
#pragma once

extern unsigned char aargv[128][128];
extern unsigned int aargc;
extern int invalid;

void atoarg(const unsigned char* str);
short datoi(const char* s);
long datol(const char* s);
