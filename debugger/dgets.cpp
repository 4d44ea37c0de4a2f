// Line editors (placeholder).
#include "debugger/debug.h"

void dgets(str* tmps, long, long, long, long, long) { *tmps = ""; }
void dgets2(str* tmps, long) { *tmps = ""; }
