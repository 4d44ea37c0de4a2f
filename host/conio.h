// A small text console: an 80 x 26 cell grid with windows, a cursor, LF/CR
// and scrolling, drawn on a terminal (through the terminal backend), or, when standard
// input is not a terminal, a line-oriented batch mode that reads commands
// from standard input and writes what the screen receives as plain lines.
#pragma once

// Window and cursor positions are 1-based, as on the DOS console.
void clrscr();
void window(int left, int top, int right, int bottom);
void gotoxy(int x, int y);
int wherex();
int wherey();
// The current window's number of columns.
int conio_window_width();
int cprintf(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
int putch(int c);
// Waits for a key: a character's code, or 0x100 plus the scan code for a
// key without one.
int getkey();
// getkey's codes of the arrow keys.
constexpr int CONIO_KEY_UP = 0x148;
constexpr int CONIO_KEY_DOWN = 0x150;
constexpr int CONIO_KEY_LEFT = 0x14B;
constexpr int CONIO_KEY_RIGHT = 0x14D;
// True when the user asked a running command to stop (Escape, or an
// interrupt signal). Reading it clears the request.
bool conio_break_requested();

// True while the console draws on a terminal, where output that scrolls
// out of a window is gone (batch mode keeps every line).
bool conio_on_terminal();

// Start and end the console (terminal or batch mode).
void conio_open();
void conio_close();

// ---- Input's end ----------------------------------------------------------
// Set once the keys have run out: the end of standard input in batch mode,
// or an interrupt signal while getkey waits. From then on getkey returns
// Escape (27), which ends a line like Enter; the console debugger leaves
// when it reads an empty line after the input ended.
bool conio_input_ended();

// ---- In memory (tests) ------------------------------------------------------
constexpr int CONIO_COLUMNS = 80;
constexpr int CONIO_ROWS = 26;

// Puts the console back as at program start: the grid blank, the whole
// screen as window, the cursor at 1,1, no keys, no transcript, no request.
void conio_reset();
// Keeps the console in memory even across conio_open: getkey takes these
// bytes (LF as Enter) and, when they run out, ends the input.
void conio_use_memory(const char* keys);
// Adds one key in getkey's codes (0x100 plus a scan code included) behind
// the memory keys.
void conio_push_key(int code);
// The character in a cell of the screen (1-based screen coordinates).
char conio_cell(int x, int y);
// The text that batch mode would have written so far (memory mode only).
const char* conio_transcript();
// Every byte that cprintf and putch received so far (memory mode only).
const char* conio_output();
// Raises a stop request, as an interrupt signal does (safe from any thread).
void conio_request_break();

// ---- Terminal backend ----------------------------------------------------------
// What a terminal provides (host/terminal.h has the ncurses one). open: true
// when the terminal could be taken over. draw: shows the grid and puts the
// terminal's cursor at screen column x, row y; the first `pinned` rows
// stay in view on a terminal with fewer rows than the grid. The console
// hands over the rows outside the current window first (those above it,
// then those below it, such as the debugger's last row), then the window. key: the next key in getkey's codes, -1 when none
// came within wait_ms, or CONIO_TERM_RESIZED when the terminal changed size
// and wants a redraw.
constexpr int CONIO_TERM_RESIZED = -2;
struct conio_terminal {
    bool (*open)();
    void (*close)();
    void (*draw)(const char (*grid)[CONIO_COLUMNS], int x, int y, int pinned);
    int (*key)(int wait_ms);
};
// The terminal conio_open takes when standard input and output are
// terminals; while it is null the console runs in batch mode.
extern const conio_terminal* conio_term;
