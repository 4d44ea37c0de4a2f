// The console debugger (placeholder until the command cycle lands).
#include "debugger/debug.h"

int run_ti86_xdebug() { return 0; }
