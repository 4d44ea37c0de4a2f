// The two line editors: dgets on the graphics screen appends and erases
// with Backspace; dgets2 on the console also moves in the line with Left
// and Right and recalls the last lines with Up and Down.
#include <cstring>
#include <deque>
#include <string>

#include "debugger/debug.h"
#include "host/conio.h"
#include "host/graphhl.h"
#include "host/graphics.h"
#include "host/keyboard.h"
#include "host/vectors.h"

namespace {

constexpr long kMaxChars = 255;  // value holds 255 characters and a terminator

long clamp_len(long len) { return len < 0 ? 0 : len > kMaxChars ? kMaxChars : len; }

// Draws a cell of the field only when all of it lies on the screen: a
// character kept past the edge is neither drawn nor, later, erased.
void draw_cell(long x, long y, uint8_t c, long color) {
    if (x >= 0 && x + 8 <= max_x && y >= 0 && y + 8 <= max_y) putchr(int(x), int(y), c, int(color));
}

}  // namespace

void dgets(str* tmps, long len, long x, long y, long color, long ecolor) {
    len = clamp_len(len);
    long i = 0;
    long wx = x;
    for (;;) {
        while (!key_ready) host_wait();
        const int k = read_key();
        if (k == 8) {
            if (i > 0) {
                i--;
                wx -= 8;
                draw_cell(wx, y, tmps->value[i], ecolor);
                tmps->value[i] = 0;
                putscreen();
            }
        } else if (k == 13 || k == 27) {
            tmps->value[i] = 0;
            tmps->length = uint16_t(i);
            while (key_ready) read_rawkey();
            return;
        } else if (i < len) {
            const uint8_t c = uint8_t(k & 0xFF);
            tmps->value[i] = c;
            draw_cell(wx, y, c, color);
            putscreen();
            wx += 8;
            i++;
        }
    }
}

// ---- dgets2: the console's line, with a history --------------------------

namespace {

constexpr size_t kHistoryLines = 50;

std::deque<std::string> history;  // oldest first
// The line lost characters to the limit: keys dropped at its end, or a
// recalled line cut short. Erasing a character makes it a line within the
// limit again, the one on the screen; a recalled line is judged on its
// own, and the line being typed keeps its mark when Down brings it back.
bool line_too_long = false;

// The line under edit and where it stands on the console. The cursor moves
// by gotoxy only for the keys that edit inside the line; typing at its end
// and Backspace there echo as they always did.
struct Line {
    str* s;
    long len;
    long n = 0;  // characters
    long i = 0;  // cursor, 0 to n
    int x0, y0;  // the console position of character 0 (y0 moves up as the window scrolls)
    int width;

    Line(str* target, long limit) : s(target), len(limit), x0(wherex()), y0(wherey()), width(conio_window_width()) {}

    int row_of(long k) const { return int((x0 - 1 + k) / width); }
    int column_of(long k) const { return int((x0 - 1 + k) % width) + 1; }

    // The console cursor stands at character `at`: puts it at character k.
    void move(long at, long k) {
        y0 = wherey() - row_of(at);  // the window may have scrolled since
        gotoxy(column_of(k), y0 + row_of(k));
    }

    // Rewrites the characters from k on and `blanks` cells behind them,
    // then puts the cursor back at i. The cursor stands at `at`.
    void redraw(long at, long k, long blanks) {
        move(at, k);
        for (long j = k; j < n; j++) putch(s->value[j]);
        for (long j = 0; j < blanks; j++) putch(' ');
        move(n + blanks, i);
    }

    void insert(uint8_t c) {
        if (n >= len) {
            line_too_long = true;
            return;
        }
        if (i == n) {
            s->value[n++] = c;
            s->value[n] = 0;
            putch(c);
            i = n;
            return;
        }
        std::memmove(s->value + i + 1, s->value + i, size_t(n - i));
        s->value[i] = c;
        s->value[++n] = 0;
        const long at = i++;
        redraw(at, at, 0);
    }

    void backspace() {
        if (i == 0) return;
        line_too_long = false;
        if (i == n) {
            i = --n;
            putch(8);
            putch(32);
            putch(8);
            s->value[n] = 0;
            return;
        }
        std::memmove(s->value + i - 1, s->value + i, size_t(n - i));
        s->value[--n] = 0;
        const long at = i--;
        redraw(at, i, 1);
    }

    void cursor(long k) {
        if (k < 0 || k > n || k == i) return;
        move(i, k);
        i = k;
    }

    // Shows another text in place of the line, the cursor at its end.
    void replace(const std::string& text) {
        const long old = n;
        const long at = i;
        n = long(text.size()) < len ? long(text.size()) : len;
        line_too_long = long(text.size()) > len;
        std::memcpy(s->value, text.data(), size_t(n));
        s->value[n] = 0;
        i = n;
        redraw(at, 0, old > n ? old - n : 0);
    }

    std::string text() const { return std::string(reinterpret_cast<const char*>(s->value), size_t(n)); }
};

void remember(const std::string& line) {
    if (line.empty() || (!history.empty() && history.back() == line)) return;
    history.push_back(line);
    if (history.size() > kHistoryLines) history.pop_front();
}

}  // namespace

void dgets2(str* tmps, long len) {
    len = clamp_len(len);
    line_too_long = false;
    tmps->value[0] = 0;
    Line line(tmps, len);
    size_t recalled = history.size();  // history.size(): the line being typed
    std::string draft;
    bool draft_too_long = false;
    for (;;) {
        const int k = getkey();
        if (k == 8) {
            line.backspace();
        } else if (k == 13 || k == 27) {
            if (line.i != line.n) line.cursor(line.n);
            tmps->value[line.n] = 0;
            tmps->length = uint16_t(line.n);
            putch(13);
            putch(10);
            if (!line_too_long) remember(line.text());
            return;
        } else if (k == 9) {
            // Tab never enters the line.
        } else if (k == CONIO_KEY_UP) {
            if (recalled == 0) continue;
            if (recalled == history.size()) {
                draft = line.text();
                draft_too_long = line_too_long;
            }
            line.replace(history[--recalled]);
        } else if (k == CONIO_KEY_DOWN) {
            if (recalled == history.size()) continue;
            recalled++;
            if (recalled < history.size()) {
                line.replace(history[recalled]);
            } else {
                line.replace(draft);
                line_too_long = draft_too_long;
            }
        } else if (k == CONIO_KEY_LEFT) {
            line.cursor(line.i - 1);
        } else if (k == CONIO_KEY_RIGHT) {
            line.cursor(line.i + 1);
        } else {
            line.insert(uint8_t(k & 0xFF));
        }
    }
}

bool dgets2_too_long() { return line_too_long; }

void dgets2_reset() {
    history.clear();
    line_too_long = false;
}
