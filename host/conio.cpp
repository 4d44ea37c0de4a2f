// The text console (placeholder).
#include "host/conio.h"

void clrscr() {}
void window(int, int, int, int) {}
void gotoxy(int, int) {}
int wherex() { return 1; }
int wherey() { return 1; }
int cprintf(const char*, ...) { return 0; }
int putch(int c) { return c; }
int getkey() { return 13; }
bool conio_break_requested() { return false; }
void conio_open() {}
void conio_close() {}
