// CB page (placeholder table until the handlers land).
#include "z80.h"

Z80_handler Z80_aredirect[256] = {};
