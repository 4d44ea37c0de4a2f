// The table of the calculator's keys, and finding a key in it.
#include "machine/keypad_table.h"

#include <cstring>

namespace {

using L = TI86_key_look;
constexpr L dark = L::dark, grey = L::grey, num = L::number, snd = L::second, alp = L::alpha;
constexpr int8_t pad = TI86_KEY_CURSOR_PAD, out = TI86_KEY_OUTSIDE_MATRIX;
}  // namespace

// clang-format off
const TI86_key TI86_keys[] = {
//  legend     also    chr  grp bit pc key         cb     too           label  README name                  ROM       row col look    2nd       letter
    {"DOWN",   "",     0,   0, 0, KEY_DOWN,      true,  0,            "",    "Down arrow",                "DOWN",   pad, 1, dark, "",       0},
    {"LEFT",   "",     0,   0, 1, KEY_LEFT,      true,  0,            "",    "Left arrow",                "LEFT",   pad, 2, dark, "",       0},
    {"RIGHT",  "",     0,   0, 2, KEY_RIGHT,     true,  0,            "",    "Right arrow",               "RIGHT",  pad, 3, dark, "",       0},
    {"UP",     "",     0,   0, 3, KEY_UP,        true,  0,            "",    "Up arrow",                  "UP",     pad, 0, dark, "",       0},
    {"ENTER",  "",     0,   1, 0, KEY_ENTER,     false, 0,            "Enter", "Enter",                   "ENTER",  9, 4, dark, "ENTRY",    0},
    {"+",      "",     '+', 1, 1, KEY_EQU,       false, KEY_PADPLUS,  "=+",  "= or the number block's +", "PLUS",   8, 4, dark, "",         'X'},
    {"-",      "",     '-', 1, 2, KEY_MINUS,     false, KEY_PADMINUS, "-_",  "- or the number block's -", "MINUS",  7, 4, dark, "",         'T'},
    {"x",      "*",    '*', 1, 3, KEY_PADSTAR,   false, 0,            "Pad*", "the number block's *",     "TIMES",  6, 4, dark, "",         'O'},
    {"\xC3\xB7", "/",  '/', 1, 4, KEY_SLASH,     false, 0,            "/?",  "/",                         "DIVIDE", 5, 4, dark, "",         'J'},
    {"^",      "",     '^', 1, 5, KEY_TILDA,     false, 0,            "`~",  "` (backquote)",             "POWER",  4, 4, dark, "\xCF\x80", 'E'},
    {"CLEAR",  "",     0,   1, 6, KEY_NUM,       false, 0,            "NumLk", "Num Lock",                "CLEAR",  3, 4, dark, "",         0},
    {"(-)",    "",     0,   2, 0, KEY_N,         false, 0,            "N",   "N",                         "NEG",    9, 3, num,   "ANS",      0},
    {"3",      "",     '3', 2, 1, KEY_3,         false, 0,            "3",   "3",                         "3",      8, 3, num,   "",         'W'},
    {"6",      "",     '6', 2, 2, KEY_6,         false, 0,            "6",   "6",                         "6",      7, 3, num,   "",         'S'},
    {"9",      "",     '9', 2, 3, KEY_9,         false, 0,            "9",   "9",                         "9",      6, 3, num,   "",         'N'},
    {")",      "",     ')', 2, 4, KEY_RBRAK,     false, 0,            "]}",  "]",                         "RPAREN", 5, 3, dark, "",         'I'},
    {"TAN",    "",     0,   2, 5, KEY_T,         false, 0,            "T",   "T",                         "TAN",    4, 3, dark, "TAN\xE2\x81\xBB\xC2\xB9", 'D'},
    {"CUSTOM", "",     0,   2, 6, KEY_F9,        false, 0,            "F9",  "F9",                        "CUSTOM", 3, 3, dark, "",         0},
    {".",      "",     '.', 3, 0, KEY_PERIOD,    false, 0,            ".>",  ".",                         "POINT",  9, 2, num,   "",         'Z'},
    {"2",      "",     '2', 3, 1, KEY_2,         false, 0,            "2",   "2",                         "2",      8, 2, num,   "",         'V'},
    {"5",      "",     '5', 3, 2, KEY_5,         false, 0,            "5",   "5",                         "5",      7, 2, num,   "",         'R'},
    {"8",      "",     '8', 3, 3, KEY_8,         false, 0,            "8",   "8",                         "8",      6, 2, num,   "",         'M'},
    {"(",      "",     '(', 3, 4, KEY_LBRAK,     false, 0,            "[{",  "[",                         "LPAREN", 5, 2, dark, "",         'H'},
    {"COS",    "",     0,   3, 5, KEY_C,         false, 0,            "C",   "C",                         "COS",    4, 2, dark, "COS\xE2\x81\xBB\xC2\xB9", 'C'},
    {"PRGM",   "",     0,   3, 6, KEY_F8,        false, 0,            "F8",  "F8",                        "PRGM",   3, 2, dark, "",         0},
    {"DEL",    "",     0,   3, 7, KEY_DEL,       true,  0,            "Del", "Delete",                    "DEL",    2, 2, dark, "",         0},
    {"0",      "",     '0', 4, 0, KEY_0,         false, 0,            "0",   "0",                         "0",      9, 1, num,   "",         'Y'},
    {"1",      "",     '1', 4, 1, KEY_1,         false, 0,            "1",   "1",                         "1",      8, 1, num,   "",         'U'},
    {"4",      "",     '4', 4, 2, KEY_4,         false, 0,            "4",   "4",                         "4",      7, 1, num,   "",         'Q'},
    {"7",      "",     '7', 4, 3, KEY_7,         false, 0,            "7",   "7",                         "7",      6, 1, num,   "",         'L'},
    {"EE",     "",     0,   4, 4, KEY_E,         false, 0,            "E",   "E",                         "EE",     5, 1, dark, "x\xE2\x81\xBB\xC2\xB9", 'G'},
    {"SIN",    "",     0,   4, 5, KEY_S,         false, 0,            "S",   "S",                         "SIN",    4, 1, dark, "SIN\xE2\x81\xBB\xC2\xB9", 'B'},
    {"STAT",   "",     0,   4, 6, KEY_F7,        false, 0,            "F7",  "F7",                        "STAT",   3, 1, dark, "",         0},
    {"x-VAR",  "",     0,   4, 7, KEY_X,         false, 0,            "X",   "X",                         "XVAR",   2, 1, dark, "LINK",     0},
    {"STO>",   "STO",  0,   5, 1, KEY_SEMICOLON, false, 0,            ";:",  ";",                         "STORE",  8, 0, dark, "",         0},
    {",",      "",     ',', 5, 2, KEY_COMMA,     false, 0,            ",<",  ",",                         "COMMA",  7, 0, dark, "",         'P'},
    {"x\xC2\xB2", "x^2", 0, 5, 3, KEY_APOS,      false, 0,            "'\"", "' (apostrophe)",            "SQUARE", 6, 0, dark, "\xE2\x88\x9A", 'K'},
    {"LN",     "",     0,   5, 4, KEY_L,         false, 0,            "L",   "L",                         "LN",     5, 0, dark, "e^x",      'F'},
    {"LOG",    "",     0,   5, 5, KEY_K,         false, 0,            "K",   "K",                         "LOG",    4, 0, dark, "10^x",     'A'},
    {"GRAPH",  "",     0,   5, 6, KEY_G,         false, 0,            "G",   "G",                         "GRAPH",  3, 0, dark, "",         0},
    {"ALPHA",  "",     0,   5, 7, KEY_CAPS,      false, 0,            "Caps", "Caps Lock",                "ALPHA",  2, 0, alp,   "",         0},
    {"F5",     "",     0,   6, 0, KEY_F5,        false, 0,            "F5",  "F5",                        "F5",     0, 4, grey, "",         0},
    {"F4",     "",     0,   6, 1, KEY_F4,        false, 0,            "F4",  "F4",                        "F4",     0, 3, grey, "",         0},
    {"F3",     "",     0,   6, 2, KEY_F3,        false, 0,            "F3",  "F3",                        "F3",     0, 2, grey, "",         0},
    {"F2",     "",     0,   6, 3, KEY_F2,        false, 0,            "F2",  "F2",                        "F2",     0, 1, grey, "",         0},
    {"F1",     "",     0,   6, 4, KEY_F1,        false, 0,            "F1",  "F1",                        "F1",     0, 0, grey, "",         0},
    {"2nd",    "",     0,   6, 5, KEY_RSHFT,     false, 0,            "RShft", "right Shift",             "2ND",    1, 0, snd,   "",         0},
    {"EXIT",   "",     0,   6, 6, KEY_ESC,       false, 0,            "Esc", "Esc",                       "EXIT",   1, 1, dark, "",         0},
    {"MORE",   "",     0,   6, 7, KEY_TAB,       false, 0,            "Tab", "Tab",                       "MORE",   1, 2, dark, "MODE",     0},
    {"ON",     "",     0,   out, 0, KEY_BKSLASH, false, 0,          "\\|", "\\ (backslash)",            "ON",     9, 0, dark, "OFF",      0},
};
// clang-format on

const int TI86_KEY_COUNT = int(sizeof TI86_keys / sizeof TI86_keys[0]);

namespace {

char upper(char c) { return c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c; }

bool same_name(const char* a, const char* b, size_t length) {
    if (!*a || strlen(a) != length) return false;
    for (size_t i = 0; i < length; i++)
        if (upper(a[i]) != upper(b[i])) return false;
    return true;
}

}  // namespace

const TI86_key* TI86_key_named(const char* name, size_t length) {
    for (int i = 0; i < TI86_KEY_COUNT; i++)
        if (same_name(TI86_keys[i].legend, name, length) || same_name(TI86_keys[i].also, name, length))
            return &TI86_keys[i];
    return nullptr;
}

const TI86_key* TI86_key_typed(char c) {
    for (int i = 0; i < TI86_KEY_COUNT; i++)
        if (c && TI86_keys[i].character == c) return &TI86_keys[i];
    return nullptr;
}

bool TI86_character_key(const char* utf8, set1_key& out) {
    const TI86_key* k = utf8 && utf8[0] && !utf8[1] ? TI86_key_typed(utf8[0]) : nullptr;
    if (!k) return false;
    out = set1_key{0, "", k->pc_key, k->cursor_block};
    return true;
}

const TI86_key* TI86_key_at(int row, int col) {
    for (int i = 0; i < TI86_KEY_COUNT; i++)
        if (TI86_keys[i].row == row && TI86_keys[i].col == col) return &TI86_keys[i];
    return nullptr;
}
