// The console's terminal backend: draws the cell grid with ncurses and turns
// the terminal's keys into the console's key codes (a character's code, or
// 0x100 plus the PC scan code for keys without one).
#include <curses.h>

#include <cstdio>

#include "host/terminal.h"

namespace {

SCREEN* term_screen = nullptr;
bool active = false;

int scan_key(int scan) { return 0x100 + scan; }

int translate(int k) {
    switch (k) {
        case KEY_UP: return CONIO_KEY_UP;
        case KEY_DOWN: return CONIO_KEY_DOWN;
        case KEY_LEFT: return CONIO_KEY_LEFT;
        case KEY_RIGHT: return CONIO_KEY_RIGHT;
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
        case KEY_RESIZE: return CONIO_TERM_RESIZED;
        case '\n': return 13;
        default: break;
    }
    if (k >= KEY_F(1) && k <= KEY_F(10)) return scan_key(0x3B + (k - KEY_F(1)));
    if (k >= 0 && k < 256) return k;
    return -1;  // other events: no key
}

bool term_open() {
    // newterm, unlike initscr, reports an unusable terminal instead of
    // ending the program; batch mode then takes over.
    term_screen = newterm(nullptr, stdout, stdin);
    if (!term_screen) return false;
    set_term(term_screen);
    cbreak();  // Ctrl-C stays a signal, which stops a running command
    noecho();
    nonl();
    keypad(stdscr, TRUE);
    set_escdelay(25);
    active = true;
    return true;
}

void term_close() {
    if (!active) return;
    endwin();
    delscreen(term_screen);
    term_screen = nullptr;
    active = false;
}

void term_draw(const char (*grid)[CONIO_COLUMNS], int x, int y, int pinned) {
    if (!active) return;
    // A terminal shorter than the grid keeps the rows above the current
    // window (the debugger's dump) and shows as much of the window as fits,
    // following the cursor.
    int shown = LINES < CONIO_ROWS ? LINES : CONIO_ROWS;
    if (pinned > shown - 1) pinned = shown - 1;
    if (pinned < 0) pinned = 0;
    const int room = shown - pinned;
    int first = pinned + 1;  // grid row in the first line below the pinned ones
    if (y > pinned + room) first = y - room + 1;
    erase();
    for (int line = 0; line < shown; line++) {
        const int row = line < pinned ? line + 1 : first + (line - pinned);
        if (row < 1 || row > CONIO_ROWS) continue;
        for (int col = 0; col < CONIO_COLUMNS && col < COLS; col++) {
            const unsigned char c = static_cast<unsigned char>(grid[row - 1][col]);
            mvaddch(line, col, (c >= 0x20 && c < 0x7F) ? c : '.');
        }
    }
    const int cursor_line = y <= pinned ? y - 1 : pinned + (y - first);
    move(cursor_line, x - 1 < COLS ? x - 1 : COLS - 1);
    refresh();
}

int term_key(int wait_ms) {
    if (!active) return -1;
    timeout(wait_ms);
    int k = getch();
    if (k == ERR) return -1;
    return translate(k);
}

}  // namespace

const conio_terminal conio_curses_terminal = {term_open, term_close, term_draw, term_key};
