// The argument splitter and the number reader.
#include "text/danx.h"

#include <cstdint>
#include <cstring>

unsigned char aargv[128][128];
unsigned int aargc = 0;
bool aarg_cut = false;
int invalid = 0;

namespace {

constexpr unsigned kRows = 128;
constexpr unsigned kRowChars = 127;  // a row keeps room for its terminator
constexpr int kScratchChars = 255;

bool is_quote(unsigned char c) { return c == '"' || c == '\''; }

// One argument under assembly. Characters beyond the scratch are dropped,
// so a line of any length stays inside tb.
struct Scratch {
    unsigned char tb[256];
    int j = 0;
    void add(unsigned char c) {
        if (j < kScratchChars) tb[j++] = c;
    }
};

// Reads the character after a backslash at ptr (which points at the
// backslash). Returns false when the backslash ends the line.
bool take_escape(const unsigned char*& ptr, Scratch& s) {
    unsigned char c = ptr[1];
    if (c == 0) {
        ptr++;
        return false;
    }
    switch (c) {
        case 'n': s.add(0x0A); break;
        case 'r': s.add(0x0D); break;
        case 'b': s.add(0x08); break;
        default: s.add(c); break;
    }
    ptr += 2;
    return true;
}

void store(const Scratch& s) {
    if (aargc >= kRows) return;  // the table is full: later arguments are lost
    unsigned n = 0;
    while (n < unsigned(s.j) && n < kRowChars && s.tb[n]) n++;
    if (n == kRowChars && n < unsigned(s.j) && s.tb[n]) aarg_cut = true;
    std::memcpy(aargv[aargc], s.tb, n);
    aargv[aargc][n] = 0;
    aargc++;
}

// A quoted argument: ptr is at the opening quote.
void quoted(const unsigned char*& ptr, Scratch& s) {
    unsigned char q = *ptr++;
    while (*ptr && *ptr != q) {
        if (*ptr == '\\') {
            if (!take_escape(ptr, s)) return;
        } else {
            s.add(*ptr++);
        }
    }
    if (*ptr == q) ptr++;
    while (*ptr && *ptr != ' ') ptr++;  // what follows the closing quote is dropped
}

// An unquoted word: ptr is at its first character.
void word(const unsigned char*& ptr, Scratch& s) {
    while (*ptr && *ptr != ' ') {
        if (*ptr == '\\') {
            if (!take_escape(ptr, s)) return;
        } else if (is_quote(*ptr)) {
            // A quoted section is skipped whole; one blank stands in its place.
            unsigned char q = *ptr++;
            while (*ptr && *ptr != q) ptr++;
            if (*ptr == q) ptr++;
            s.add(' ');
        } else {
            s.add(*ptr++);
        }
    }
}

int digit_value(unsigned char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return 99;
}

const unsigned char* skip_blanks(const unsigned char* p) {
    while (*p == ' ' || *p == '\t') p++;
    return p;
}

// Leading blanks and an optional minus with blanks behind it; returns where
// the number itself begins.
const unsigned char* number_start(const char* text, bool& neg) {
    const unsigned char* s = skip_blanks(reinterpret_cast<const unsigned char*>(text));
    neg = *s == '-';
    return neg ? skip_blanks(s + 1) : s;
}

// The digits from s to the end of the text in this base, wrapping at 2^32
// (and so at 2^16 for a caller that keeps the low half). False, with
// `invalid` set, at a character that is no digit of the base.
bool read_digits(const unsigned char* s, unsigned base, uint32_t& value) {
    for (; *s; s++) {
        const int d = digit_value(*s);
        if (d >= int(base)) {
            invalid = 1;
            return false;
        }
        value = value * base + unsigned(d);
    }
    return true;
}

}  // namespace

void atoarg(const unsigned char* str) {
    aargc = 0;
    aarg_cut = false;
    const unsigned char* ptr = str;
    while (*ptr) {
        if (*ptr == ' ') {
            ptr++;
            continue;
        }
        Scratch s;
        if (is_quote(*ptr))
            quoted(ptr, s);
        else
            word(ptr, s);
        store(s);
    }
}

short datoi(const char* text) {
    invalid = 0;
    uint32_t rtrn = 0;
    bool neg;
    const unsigned char* s = number_start(text, neg);
    if (*s == '\'') {
        if (s[1] == 0 || s[2] != '\'') {
            invalid = 1;
            return 0;
        }
        // Anything behind the closing quote is ignored.
        rtrn = uint16_t(int16_t(static_cast<signed char>(s[1])));
    } else {
        unsigned base = 10;
        if (*s == '$') {
            base = 16;
            s++;
        } else if (*s == '%') {
            base = 2;
            s++;
        }
        if (!read_digits(s, base, rtrn)) return 0;
    }
    if (neg) rtrn = 0u - rtrn;
    return static_cast<short>(uint16_t(rtrn));
}

short datoi_typed(const char* text) {
    bool neg;
    const unsigned char* s = number_start(text, neg);
    const bool form_mark = *s == '$' || *s == '%';
    if ((form_mark && s[1] == 0) || (neg && *s == 0)) {
        invalid = 1;
        return 0;
    }
    return datoi(text);
}

long datoi_whole(const char* text) {
    const short low = datoi_typed(text);
    if (invalid) return 0;
    bool neg;
    const unsigned char* s = number_start(text, neg);
    if (*s == '\'') return low;  // a character: 8 bits, it never wraps
    unsigned base = 10;
    if (*s == '$' || *s == '%') base = *s++ == '$' ? 16 : 2;
    // The digits again, without wrapping; all of them are digits, as
    // datoi found.
    constexpr long most = 0x7FFFFFFF;
    long value = 0;
    for (; *s; s++) value = value > most / 16 ? most : value * long(base) + digit_value(*s);
    return neg ? -value : value;
}

long datol(const char* text) {
    invalid = 0;
    uint32_t rtrn = 0;
    bool neg;
    const unsigned char* s = number_start(text, neg);
    unsigned base = 10;
    if (s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) {
        base = 16;
        s += 2;
    }
    if (!read_digits(s, base, rtrn)) return 0;
    if (neg) rtrn = 0u - rtrn;
    return static_cast<long>(static_cast<int32_t>(rtrn));
}

int fgetw(unsigned char* s, unsigned int n, FILE* fp) {
    if (!fp) return 0;
    unsigned stored = 0;
    int consumed = 0;
    while (stored < n) {
        int c = std::fgetc(fp);
        if (c == EOF) return 0;
        consumed++;
        if (c == ' ' || c == '\n' || c == '\r') break;
        s[stored++] = static_cast<unsigned char>(c);
    }
    s[stored] = 0;
    return consumed + 1;
}

void danx_reset() {
    std::memset(aargv, 0, sizeof aargv);
    aargc = 0;
    aarg_cut = false;
    invalid = 0;
}
