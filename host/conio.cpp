// The text console.
//
// The screen is an 80 x 26 grid of characters in memory. A window is a
// rectangle of it; the cursor is kept relative to the current window, and
// output that passes the window's last row scrolls only that window. Three
// ways of showing it:
// - memory: nothing is shown (tests read the grid and the transcript);
// - terminal: the grid is drawn through the terminal backend whenever the
//   console waits for a key;
// - batch (standard input not a terminal): keys are the bytes of standard
//   input, and what the screen receives is written to standard output as
//   plain lines, a line ending at LF and whenever the cursor is placed.
#include "host/conio.h"

#include <poll.h>
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <deque>
#include <new>
#include <string>
#include <vector>

#include "host/vectors.h"

namespace {

enum class Mode { memory, terminal, batch };

struct Console {
    char grid[CONIO_ROWS][CONIO_COLUMNS];
    int left = 1, top = 1, right = CONIO_COLUMNS, bottom = CONIO_ROWS;
    int cx = 1, cy = 1;  // relative to the window
    Mode mode = Mode::memory;
    bool pinned = false;  // stays in memory across conio_open
    bool open = false;
    bool input_ended = false;
    std::deque<int> keys;  // memory mode's keys
    std::string pending;             // the transcript line under way
    std::string transcript;          // memory mode's finished lines
    std::string output;              // memory mode's raw bytes
    std::vector<unsigned char> inbuf;  // batch mode's unread input
    size_t inpos = 0;

    Console() { std::memset(grid, ' ', sizeof grid); }
};

Console con;

std::atomic<int> break_flag{0};
struct sigaction old_sigint;
bool sigint_installed = false;

void on_sigint(int) { break_flag.store(1); }

int width() { return con.right - con.left + 1; }
int height() { return con.bottom - con.top + 1; }

bool shows_transcript() { return con.mode != Mode::terminal; }

void emit_line() {
    if (con.mode == Mode::batch) {
        std::fwrite(con.pending.data(), 1, con.pending.size(), stdout);
        std::fputc('\n', stdout);
        std::fflush(stdout);
    } else {
        con.transcript += con.pending;
        con.transcript += '\n';
    }
    con.pending.clear();
}

// A placed cursor starts a new transcript line.
void transcript_break() {
    if (shows_transcript() && !con.pending.empty()) emit_line();
}

void scroll_window() {
    for (int y = con.top; y < con.bottom; y++)
        std::memcpy(&con.grid[y - 1][con.left - 1], &con.grid[y][con.left - 1], width());
    std::memset(&con.grid[con.bottom - 1][con.left - 1], ' ', width());
}

void line_feed() {
    if (con.cy < height())
        con.cy++;
    else
        scroll_window();
}

void put_one(unsigned char c) {
    if (con.mode == Mode::memory) con.output += static_cast<char>(c);
    switch (c) {
        case '\n':
            line_feed();
            if (shows_transcript()) emit_line();
            return;
        case '\r':
            con.cx = 1;
            return;
        case '\b':
            if (con.cx > 1) con.cx--;
            if (shows_transcript() && !con.pending.empty()) con.pending.pop_back();
            return;
        case '\a':
            return;
        default:
            break;
    }
    con.grid[con.top + con.cy - 2][con.left + con.cx - 2] = static_cast<char>(c);
    if (shows_transcript()) con.pending += static_cast<char>(c);
    if (++con.cx > width()) {  // the next character goes to the next row
        con.cx = 1;
        line_feed();
    }
}

// The terminal sees the rows outside the current window first, so that on
// a short terminal they all stay in view above the window.
void draw() {
    if (con.mode != Mode::terminal) return;
    char shown[CONIO_ROWS][CONIO_COLUMNS];
    int n = 0;
    for (int y = 1; y <= CONIO_ROWS; y++)
        if (y < con.top || y > con.bottom) std::memcpy(shown[n++], con.grid[y - 1], CONIO_COLUMNS);
    const int pinned = n;
    for (int y = con.top; y <= con.bottom; y++) std::memcpy(shown[n++], con.grid[y - 1], CONIO_COLUMNS);
    conio_term->draw(shown, con.left + con.cx - 1, pinned + con.cy, pinned);
}

void end_input() {
    con.input_ended = true;
}

// Batch mode's next input byte, or -1 at the end of input or on an interrupt.
int next_input_byte() {
    while (con.inpos >= con.inbuf.size()) {
        con.inbuf.clear();
        con.inpos = 0;
        pollfd p{STDIN_FILENO, POLLIN, 0};
        int r = poll(&p, 1, 50);
        if (break_flag.exchange(0)) return -1;
        host_safe_point();
        if (r <= 0) continue;
        unsigned char buf[512];
        ssize_t n = read(STDIN_FILENO, buf, sizeof buf);
        if (n <= 0) return -1;
        con.inbuf.assign(buf, buf + n);
    }
    return con.inbuf[con.inpos++];
}

int batch_key() {
    for (;;) {
        int c = next_input_byte();
        if (c < 0) return -1;
        if (c == '\r') continue;  // CR LF line ends count once
        if (c == '\n') return 13;
        if (c == 0x7F) return 8;
        return c;
    }
}

int memory_key() {
    if (con.keys.empty()) return -1;
    const int c = con.keys.front();
    con.keys.pop_front();
    return c == '\n' ? 13 : c;
}

int terminal_key() {
    draw();
    for (;;) {
        int k = conio_term->key(50);
        if (break_flag.exchange(0)) return -1;
        host_safe_point();
        if (k >= 0) return k;
        if (k == CONIO_TERM_RESIZED) draw();
    }
}

}  // namespace

const conio_terminal* conio_term = nullptr;

void clrscr() {
    for (int y = con.top; y <= con.bottom; y++) std::memset(&con.grid[y - 1][con.left - 1], ' ', width());
    con.cx = con.cy = 1;
    transcript_break();
}

void window(int left, int top, int right, int bottom) {
    if (left < 1 || top < 1 || right > CONIO_COLUMNS || bottom > CONIO_ROWS || left > right || top > bottom)
        return;
    con.left = left;
    con.top = top;
    con.right = right;
    con.bottom = bottom;
    con.cx = con.cy = 1;
    transcript_break();
}

void gotoxy(int x, int y) {
    if (x < 1 || y < 1 || x > width() || y > height()) return;
    con.cx = x;
    con.cy = y;
    transcript_break();
}

int wherex() { return con.cx; }
int wherey() { return con.cy; }

int conio_window_width() { return width(); }

int cprintf(const char* fmt, ...) {
    char small[256];
    va_list ap;
    va_start(ap, fmt);
    int n = std::vsnprintf(small, sizeof small, fmt, ap);
    va_end(ap);
    if (n < 0) return n;
    std::string big;
    const char* text = small;
    if (n >= int(sizeof small)) {
        big.resize(size_t(n) + 1);
        va_start(ap, fmt);
        std::vsnprintf(&big[0], big.size(), fmt, ap);
        va_end(ap);
        text = big.c_str();
    }
    for (int i = 0; i < n; i++) put_one(static_cast<unsigned char>(text[i]));
    return n;
}

int putch(int c) {
    put_one(static_cast<unsigned char>(c));
    return c & 0xFF;
}

int getkey() {
    if (con.input_ended) return 27;
    break_flag.store(0);  // a request left over from an earlier command
    int k = -1;
    switch (con.mode) {
        case Mode::memory: k = memory_key(); break;
        case Mode::batch: k = batch_key(); break;
        case Mode::terminal: k = terminal_key(); break;
    }
    if (k < 0) {
        end_input();
        return 27;
    }
    return k;
}

bool conio_break_requested() {
    if (break_flag.exchange(0)) return true;
    if (con.mode == Mode::terminal) {
        // Escape stops the run; other keys typed meanwhile are dropped, as
        // the run has no use for them.
        int k;
        while ((k = conio_term->key(0)) != -1)
            if (k == 27) return true;
    }
    return false;
}

bool conio_input_ended() { return con.input_ended; }

bool conio_on_terminal() { return con.mode == Mode::terminal; }

void conio_open() {
    if (con.open) return;
    struct sigaction sa {};
    sa.sa_handler = on_sigint;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = 0;
    sigint_installed = sigaction(SIGINT, &sa, &old_sigint) == 0;
    con.input_ended = false;
    if (!con.pinned) {
        if (isatty(STDIN_FILENO) && isatty(STDOUT_FILENO) && conio_term && conio_term->open())
            con.mode = Mode::terminal;
        else
            con.mode = Mode::batch;
    }
    con.open = true;
    draw();
}

void conio_close() {
    if (!con.open) return;
    if (con.mode == Mode::terminal) {
        draw();
        conio_term->close();
    }
    transcript_break();
    if (sigint_installed) sigaction(SIGINT, &old_sigint, nullptr);
    sigint_installed = false;
    if (!con.pinned) con.mode = Mode::memory;
    con.open = false;
}

void conio_reset() {
    if (con.open) conio_close();
    con.~Console();
    new (&con) Console();
    break_flag.store(0);
}

void conio_use_memory(const char* keys) {
    con.mode = Mode::memory;
    con.pinned = true;
    con.input_ended = false;
    const unsigned char* k = reinterpret_cast<const unsigned char*>(keys);
    con.keys.assign(k, k + std::strlen(keys));
}

void conio_push_key(int code) { con.keys.push_back(code); }

char conio_cell(int x, int y) {
    if (x < 1 || y < 1 || x > CONIO_COLUMNS || y > CONIO_ROWS) return 0;
    return con.grid[y - 1][x - 1];
}

const char* conio_transcript() { return con.transcript.c_str(); }

const char* conio_output() { return con.output.c_str(); }

void conio_request_break() { break_flag.store(1); }
