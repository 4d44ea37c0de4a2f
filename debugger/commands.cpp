// The console debugger's command step (placeholder).
#include "debugger/debug.h"
