// A small text console: an 80 x 25 cell grid with windows, a cursor, LF/CR
// and scrolling, drawn on a terminal through ncurses, or, when standard
// input is not a terminal, a line-oriented batch mode that reads commands
// from standard input and writes what the screen receives as plain lines.
#pragma once

// Window and cursor positions are 1-based, as on the DOS console.
void clrscr();
void window(int left, int top, int right, int bottom);
void gotoxy(int x, int y);
int wherex();
int wherey();
int cprintf(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
int putch(int c);
// Waits for a key: a character's code, or 0x100 plus the scan code for a
// key without one.
int getkey();
// True when the user asked a running command to stop (Escape, or an
// interrupt signal). Reading it clears the request.
bool conio_break_requested();

// Start and end the console (terminal or batch mode).
void conio_open();
void conio_close();
