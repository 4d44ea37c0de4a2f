// The two debuggers and their line editors.
#pragma once

#include "../text/str.h"

// The console debugger ("/xdebug") and the graphic-mode monitor ("/debug").
int run_ti86_xdebug();
void run_ti86_debug();

// Line editors: dgets on the frame buffer with the keyboard buffer, dgets2
// on the text console.
void dgets(str* tmps, long len, long x, long y, long color, long ecolor);
void dgets2(str* tmps, long len);
