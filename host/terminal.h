// The terminal backend (ncurses) of the text console: conio_open draws on
// it once conio_term points here.
#pragma once

#include "host/conio.h"

extern const conio_terminal conio_curses_terminal;
