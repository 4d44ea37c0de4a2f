// The graphic-mode monitor (placeholder until the panel lands).
#include "debugger/debug.h"

void run_ti86_debug() {}
