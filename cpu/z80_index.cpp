// Index pages (placeholder tables until the handlers land).
#include "z80.h"

void _iCB(const uint8_t*, Z80_pair*) {}

Z80_handler Z80_iredirect[256] = {};
Z80_ia_handler Z80_iaredirect[32] = {};
