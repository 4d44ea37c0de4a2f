// The console's terminal backend: draws the cell grid with ncurses and turns
// the terminal's keys into the console's key codes (a character's code, or
// 0x100 plus the PC scan code for keys without one).
#include <curses.h>

#include "host/conio.h"

namespace {

bool active = false;

int scan_key(int scan) { return 0x100 + scan; }

int translate(int k) {
    switch (k) {
        case KEY_UP: return scan_key(0x48);
        case KEY_DOWN: return scan_key(0x50);
        case KEY_LEFT: return scan_key(0x4B);
        case KEY_RIGHT: return scan_key(0x4D);
        case KEY_HOME: return scan_key(0x47);
        case KEY_END: return scan_key(0x4F);
        case KEY_PPAGE: return scan_key(0x49);
        case KEY_NPAGE: return scan_key(0x51);
        case KEY_IC: return scan_key(0x52);
        case KEY_DC: return scan_key(0x53);
        case KEY_F(11): return scan_key(0x57);
        case KEY_F(12): return scan_key(0x58);
        case KEY_BACKSPACE: return 8;
        case 127: return 8;
        case KEY_ENTER: return 13;
        case '\n': return 13;
        default: break;
    }
    if (k >= KEY_F(1) && k <= KEY_F(10)) return scan_key(0x3B + (k - KEY_F(1)));
    if (k >= 0 && k < 256) return k;
    return -1;  // resize and other events: no key
}

}  // namespace

bool conio_term_open() {
    if (!initscr()) return false;
    cbreak();  // Ctrl-C stays a signal, which stops a running command
    noecho();
    nonl();
    keypad(stdscr, TRUE);
    set_escdelay(25);
    active = true;
    return true;
}

void conio_term_close() {
    if (!active) return;
    endwin();
    active = false;
}

void conio_term_draw(const char (*grid)[CONIO_COLUMNS], int x, int y) {
    if (!active) return;
    for (int row = 0; row < CONIO_ROWS; row++) {
        for (int col = 0; col < CONIO_COLUMNS; col++) {
            unsigned char c = static_cast<unsigned char>(grid[row][col]);
            mvaddch(row, col, (c >= 0x20 && c < 0x7F) ? c : '.');
        }
    }
    move(y - 1, x - 1);
    refresh();
}

int conio_term_key(int wait_ms) {
    if (!active) return -1;
    timeout(wait_ms);
    int k = getch();
    if (k == ERR) return -1;
    return translate(k);
}
