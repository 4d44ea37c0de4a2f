// The picture of the calculator around the LCD, "lcd.pcx" in the data
// folder. It is loaded with the memory and centred on the frame buffer; the
// header's width and height are the largest coordinates, one less than the
// picture's size, so a 640 x 480 picture lands at (0, 0).
#include "host/graphics.h"
#include "host/pcx.h"
#include "machine/ti86.h"

pcx_picture lcd_screen = {};
int lcdx = 0, lcdy = 0;

int TI86_load_picture() {
    if (PCX_load(TI86_data_file("lcd.pcx").c_str(), &lcd_screen) != 0) return 2;
    lcdx = (max_x - lcd_screen.header.width) / 2;
    lcdy = (max_y - lcd_screen.header.height) / 2;
    return 0;
}

// PCX_delete nulls the buffer, so a second DelMem, or one after a failed
// load, frees nothing.
void TI86_free_picture() { PCX_delete(&lcd_screen); }
