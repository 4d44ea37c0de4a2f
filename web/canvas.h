// The page's canvas as the graphics module's window.
#pragma once

// 0 on success; 1 when the frame buffer cannot be allocated.
int open_canvas();
void close_canvas();
// The room the page has for the LCD view, in canvas pixels.
void canvas_room(int width, int height);
