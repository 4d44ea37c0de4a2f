// Argument splitter and number reader (placeholder).
#include "text/danx.h"

unsigned char aargv[128][128];
unsigned int aargc = 0;
int invalid = 0;

void atoarg(const unsigned char*) { aargc = 0; }
short datoi(const char*) { invalid = 0; return 0; }
long datol(const char*) { invalid = 0; return 0; }
