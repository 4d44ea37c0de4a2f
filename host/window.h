// The window backend (SDL2): a window that shows the frame buffer scaled by
// whole factors, and the window's keys handed to the keyboard vector.
#pragma once

// initgraph: 0 on success; 1 when the frame buffer cannot be allocated or
// no window can be opened (no display), in which case nothing stays
// allocated or open.
int initgraph();
void closegraph();
// The integer scale the window opened at; 0 when no window is open. A
// graphics_scale too large for the desktop is cut to the largest that fits.
int graphics_window_scale();
// Why the last initgraph failed ("no display: ...", "no window: ..."), or "".
const char* graphics_window_problem();
// Called, when set, with the path of each file dropped on the window, in
// the order dropped (the program sends variable files to the calculator).
extern void (*graphics_file_dropped)(const char* path);
