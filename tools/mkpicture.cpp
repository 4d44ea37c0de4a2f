// Draws "lcd.pcx", the picture of the calculator around the LCD: a 640 x 480
// picture whose LCD window lies exactly under the emulator's LCD at
// (256, 208), 128 x 64, with every key of the keypad where the TI-86 has it,
// each labelled with its legend and, in orange beside it, the PC key that
// stands for it.
//
//   mkpicture OUT.pcx [PREVIEW.png] [-keys KEYS.json] [-page]
//
// -page draws the web page's picture: its guide names only the keys that
// the page has (no F12 to leave, no F11 or Scroll Lock).
// The preview shows the picture as the emulator does (palette entries 1 and
// 2 replaced by the LCD's colours), with a sample LCD, for looking at it.
// KEYS.json lists where each key is drawn and the PC key that stands for it
// (its scan-code set 1 make code), so a front end can press the key a click
// or a touch lands on.
//
// Palette entry 0 is the status line's background (the top 9 rows); entries
// 1 and 2 belong to the LCD and are replaced at start-up, so the picture uses
// them only inside the LCD window.
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "host/font.h"
#include "host/keyboard.h"
#include "host/png_write.h"
#include "host/write_error.h"
#include "machine/keypad_table.h"

namespace {

constexpr int W = 640, H = 480;
constexpr int lcd_x = 256, lcd_y = 208;  // the emulator's LCD position

// ---- Palette ---------------------------------------------------------------------

enum Colour : uint8_t {
    status_bg = 0,
    lcd_bg = 1,
    lcd_fg = 2,
    desk,
    desk_dark,
    body,
    body_light,
    body_dark,
    bezel,
    bezel_light,
    bezel_dark,
    dark_key,
    dark_key_light,
    dark_key_dark,
    grey_key,
    grey_key_light,
    grey_key_dark,
    num_key,
    num_key_light,
    num_key_dark,
    second_key,
    second_key_light,
    second_key_dark,
    alpha_key,
    alpha_key_light,
    alpha_key_dark,
    white_text,
    black_text,
    hint_text,
    title_text,
    note_text,
    colour_count,
    // The desk behind the calculator: a vertical gradient of its own entries.
    desk_gradient = 64,
    desk_shades = 32,
};

struct Rgb {
    uint8_t r, g, b;
};

// 8-bit components; the PCX palette holds them as they are.
constexpr Rgb palette_rgb[colour_count] = {
    {14, 16, 22},     // status_bg
    {192, 216, 184},  // lcd_bg: the LCD's own colours, for the preview
    {48, 52, 24},     // lcd_fg
    {46, 52, 62},     // desk
    {36, 41, 50},     // desk_dark
    {44, 46, 54},     // body
    {78, 81, 92},     // body_light
    {22, 23, 28},     // body_dark
    {28, 30, 36},     // bezel
    {60, 63, 72},     // bezel_light
    {12, 13, 16},     // bezel_dark
    {66, 69, 80},     // dark_key
    {104, 108, 120},  // dark_key_light
    {30, 31, 37},     // dark_key_dark
    {136, 140, 152},  // grey_key
    {180, 184, 196},  // grey_key_light
    {78, 80, 90},     // grey_key_dark
    {206, 208, 214},  // num_key
    {240, 241, 245},  // num_key_light
    {122, 124, 132},  // num_key_dark
    {236, 190, 52},   // second_key
    {252, 226, 128},  // second_key_light
    {148, 110, 20},   // second_key_dark
    {58, 112, 198},   // alpha_key
    {116, 160, 232},  // alpha_key_light
    {28, 58, 116},    // alpha_key_dark
    {244, 244, 246},  // white_text
    {16, 16, 20},     // black_text
    {255, 164, 56},   // hint_text
    {226, 228, 236},  // title_text
    {150, 154, 168},  // note_text
};

// The colour of palette entry i.
Rgb colour_of(int i) {
    if (i < colour_count) return palette_rgb[i];
    if (i >= desk_gradient && i < desk_gradient + desk_shades) {
        // From (56, 63, 76) at the top to (26, 30, 38) at the bottom.
        const int t = i - desk_gradient;
        auto mix = [t](int top, int bottom) {
            return uint8_t(top + (bottom - top) * t / (desk_shades - 1));
        };
        return {mix(56, 26), mix(63, 30), mix(76, 38)};
    }
    return {0, 0, 0};
}

// ---- Canvas --------------------------------------------------------------------------

std::vector<uint8_t> canvas(W* H, desk);

void put(int x, int y, uint8_t c) {
    if (x >= 0 && x < W && y >= 0 && y < H) canvas[size_t(y) * W + size_t(x)] = c;
}

// Fills x0 <= x < x1, y0 <= y < y1.
void fill(int x0, int y0, int x1, int y1, uint8_t c) {
    for (int y = y0; y < y1; y++)
        for (int x = x0; x < x1; x++) put(x, y, c);
}

// Whether (x, y) lies in the rectangle with corners cut round by radius r.
bool in_rounded(int x, int y, int x0, int y0, int x1, int y1, int r) {
    if (x < x0 || x >= x1 || y < y0 || y >= y1) return false;
    const int cx = x < x0 + r ? x0 + r : (x >= x1 - r ? x1 - r - 1 : x);
    const int cy = y < y0 + r ? y0 + r : (y >= y1 - r ? y1 - r - 1 : y);
    const int dx = x - cx, dy = y - cy;
    return dx * dx + dy * dy <= r * r;
}

// A rounded slab with a light edge above and left and a dark one below and
// right, lit from the top left.
void slab(int x0, int y0, int x1, int y1, int r, uint8_t face, uint8_t light, uint8_t dark,
          int edge) {
    for (int y = y0; y < y1; y++)
        for (int x = x0; x < x1; x++) {
            if (!in_rounded(x, y, x0, y0, x1, y1, r)) continue;
            const bool inner = in_rounded(x, y, x0 + edge, y0 + edge, x1 - edge, y1 - edge,
                                          r > edge ? r - edge : 0);
            if (inner) {
                put(x, y, face);
            } else {
                // Above the falling diagonal through the slab: the lit side.
                const long d = long(x - x0) * (y1 - y0) + long(y - y0) * (x1 - x0);
                put(x, y, d < long(x1 - x0) * (y1 - y0) ? light : dark);
            }
        }
}

// Two legends that the 8 x 8 font has no glyph for, drawn as the LCD shows
// them: the raised negation sign of (-), apart from the minus of -, and the
// small E of EE, apart from the letter E that ALPHA types.
constexpr char legend_neg = '\x16';
constexpr char legend_ee = '\x17';
constexpr uint8_t neg_glyph[8] = {0x00, 0x00, 0x3C, 0x00, 0x00, 0x00, 0x00, 0x00};
constexpr uint8_t ee_glyph[8] = {0x00, 0x00, 0x78, 0x40, 0x70, 0x40, 0x78, 0x00};

const uint8_t* glyph8(unsigned char ch) {
    if (ch == uint8_t(legend_neg)) return neg_glyph;
    if (ch == uint8_t(legend_ee)) return ee_glyph;
    return &font8x8[ch * 8];
}

// Text in the 8 x 8 font, `advance` pixels a character, `scale` times as big.
int text_width(const std::string& s, int advance = 7, int scale = 1) {
    return s.empty() ? 0 : (int(s.size()) * advance - (advance - 7)) * scale;
}

void text(int x, int y, const std::string& s, uint8_t c, int advance = 7, int scale = 1) {
    for (unsigned char ch : s) {
        for (int row = 0; row < 8; row++) {
            const uint8_t bits = glyph8(ch)[row];
            for (int col = 0; col < 8; col++)
                if (bits & (0x80 >> col)) fill(x + col * scale, y + row * scale,
                                               x + (col + 1) * scale, y + (row + 1) * scale, c);
        }
        x += advance * scale;
    }
}

void centred_text(int cx, int y, const std::string& s, uint8_t c, int advance = 7, int scale = 1) {
    text(cx - text_width(s, advance, scale) / 2, y, s, c, advance, scale);
}

// ---- Small legends --------------------------------------------------------------------

// A small font for the legends above the keys: five rows of pixels a glyph,
// '#' lit, as wide as its rows.
// Beyond ASCII: \x01 is a superscript -1, \x02 a square root, \x03 pi.
constexpr char small_inverse = '\x01';
constexpr char small_root = '\x02';
constexpr char small_pi = '\x03';

struct Small_glyph {
    char ch;
    const char* rows[5];
};

constexpr Small_glyph small_font[] = {
    {'A', {".#.", "#.#", "###", "#.#", "#.#"}},   {'B', {"##.", "#.#", "##.", "#.#", "##."}},
    {'C', {".##", "#..", "#..", "#..", ".##"}},   {'D', {"##.", "#.#", "#.#", "#.#", "##."}},
    {'E', {"###", "#..", "##.", "#..", "###"}},   {'F', {"###", "#..", "##.", "#..", "#.."}},
    {'G', {".##", "#..", "#.#", "#.#", ".##"}},   {'H', {"#.#", "#.#", "###", "#.#", "#.#"}},
    {'I', {"###", ".#.", ".#.", ".#.", "###"}},   {'J', {"..#", "..#", "..#", "#.#", ".#."}},
    {'K', {"#.#", "#.#", "##.", "#.#", "#.#"}},   {'L', {"#..", "#..", "#..", "#..", "###"}},
    {'M', {"#...#", "##.##", "#.#.#", "#...#", "#...#"}},
    {'N', {"#..#", "##.#", "#.##", "#..#", "#..#"}},
    {'O', {".#.", "#.#", "#.#", "#.#", ".#."}},   {'P', {"##.", "#.#", "##.", "#..", "#.."}},
    {'Q', {".#.", "#.#", "#.#", "##.", ".##"}},   {'R', {"##.", "#.#", "##.", "#.#", "#.#"}},
    {'S', {".##", "#..", ".#.", "..#", "##."}},   {'T', {"###", ".#.", ".#.", ".#.", ".#."}},
    {'U', {"#.#", "#.#", "#.#", "#.#", "###"}},   {'V', {"#.#", "#.#", "#.#", "#.#", ".#."}},
    {'W', {"#...#", "#...#", "#.#.#", "##.##", "#...#"}},
    {'X', {"#.#", "#.#", ".#.", "#.#", "#.#"}},   {'Y', {"#.#", "#.#", ".#.", ".#.", ".#."}},
    {'Z', {"###", "..#", ".#.", "#..", "###"}},   {'0', {"###", "#.#", "#.#", "#.#", "###"}},
    {'1', {".#.", "##.", ".#.", ".#.", "###"}},   {'x', {"...", "...", "#.#", ".#.", "#.#"}},
    {'e', {"...", ".#.", "###", "#..", ".##"}},   {'^', {".#.", "#.#", "...", "...", "..."}},
    {small_inverse, {"..##", "##.#", "...#", "....", "...."}},
    {small_root, {"..###", "..#..", "#.#..", ".##..", "..#.."}},
    {small_pi, {"....", "####", ".#.#", ".#.#", ".#.#"}},
};

const Small_glyph* small_glyph(char ch) {
    for (const Small_glyph& g : small_font)
        if (g.ch == ch) return &g;
    return nullptr;
}

int small_width(const std::string& s) {
    int w = 0;
    for (char ch : s)
        if (const Small_glyph* g = small_glyph(ch)) w += int(strlen(g->rows[0])) + 1;
    return w > 0 ? w - 1 : 0;
}

void small_text(int x, int y, const std::string& s, uint8_t c) {
    for (char ch : s) {
        const Small_glyph* g = small_glyph(ch);
        if (!g) continue;
        const int w = int(strlen(g->rows[0]));
        for (int row = 0; row < 5; row++)
            for (int col = 0; col < w; col++)
                if (g->rows[row][col] == '#') put(x + col, y + row, c);
        x += w + 1;
    }
}

// ---- The calculator ------------------------------------------------------------------

// A legend of the table in the picture's font: the 8 x 8 font's ÷, ² and
// the triangle of STO>, and the small font's superscript -1, root and pi.
std::string in_font(const std::string& utf8, bool small) {
    struct Glyph {
        const char* utf8;
        char glyph;
    };
    constexpr Glyph large_glyphs[] = {{"\xC3\xB7", '\xF6'}, {"\xC2\xB2", '\xFD'}, {">", '\x10'}};
    constexpr Glyph small_glyphs[] = {
        {"\xE2\x81\xBB\xC2\xB9", small_inverse}, {"\xE2\x88\x9A", small_root}, {"\xCF\x80", small_pi}};
    std::string out;
    for (size_t i = 0; i < utf8.size();) {
        bool found = false;
        for (const Glyph& g : small ? small_glyphs : large_glyphs) {
            const size_t n = strlen(g.utf8);
            if (utf8.compare(i, n, g.utf8) == 0) {
                out += g.glyph;
                i += n;
                found = true;
                break;
            }
        }
        if (!found) out += utf8[i++];
    }
    return out;
}

// Where each key was drawn, for KEYS.json.
struct Drawn_key {
    std::string legend;
    int x, y, w, h;
    uint8_t make;
};
std::vector<Drawn_key> drawn_keys;

constexpr int body_x0 = 86, body_x1 = 554, body_y0 = 14, body_y1 = 478;
constexpr int col_x0 = 102, col_pitch = 88, key_w = 46;
constexpr int rows_y0 = 288, row_pitch = 19, key_h = 12;

void draw_key(int x, int y, int w, int h, const TI86_key& key, const std::string& legend) {
    drawn_keys.push_back({key.legend, x, y, w, h, key.pc_key});
    uint8_t face = dark_key, light = dark_key_light, dark = dark_key_dark, ink = white_text;
    switch (key.look) {
        case TI86_key_look::dark: break;
        case TI86_key_look::grey:
            face = grey_key, light = grey_key_light, dark = grey_key_dark, ink = black_text;
            break;
        case TI86_key_look::number: face = num_key, light = num_key_light, dark = num_key_dark, ink = black_text; break;
        case TI86_key_look::second:
            face = second_key, light = second_key_light, dark = second_key_dark, ink = black_text;
            break;
        case TI86_key_look::alpha: face = alpha_key, light = alpha_key_light, dark = alpha_key_dark; break;
    }
    // A soft shadow on the body below the key.
    for (int i = x + 2; i < x + w; i++) put(i, y + h, body_dark);
    slab(x, y, x + w, y + h, 3, face, light, dark, 1);
    const int advance = text_width(legend) > w - 4 ? 6 : 7;
    centred_text(x + w / 2, y + (h - 8) / 2 + 1, legend, ink, advance);
}

// A key's legend in the picture's font; (-) and EE with the glyphs the
// LCD shows for them.
std::string legend_in_font(const char* legend) {
    if (std::strcmp(legend, "(-)") == 0) return std::string("(") + legend_neg + ")";
    if (std::strcmp(legend, "EE") == 0) return std::string(2, legend_ee);
    return in_font(legend, false);
}

// A key of the rows, with its PC key beside it and, above it, its 2nd
// function on the left and its ALPHA letter on the right.
void draw_row_key(const TI86_key& key) {
    const int x = col_x0 + key.col * col_pitch;
    const int y = rows_y0 + key.row * row_pitch;
    draw_key(x, y, key_w, key_h, key, legend_in_font(key.legend));
    text(x + key_w + 4, y + (key_h - 8) / 2 + 1, key.pc_label, hint_text);
    small_text(x + 1, y - 6, in_font(key.second, true), second_key);
    const std::string letter(key.letter ? 1 : 0, key.letter);
    small_text(x + key_w - 1 - small_width(letter), y - 6, letter, alpha_key_light);
}

// The four-way cursor pad beside 2nd, EXIT, MORE and ALPHA, x-VAR, DEL.
void draw_cursor_pad() {
    const int cx = col_x0 + 3 * col_pitch + 62;
    const int top = rows_y0 + row_pitch - 2;
    const int kw = 26, kh = 13;
    slab(cx - 52, top - 3, cx + 52, top + 2 * row_pitch + 3, 12, body_dark, body_dark, body_light,
         1);
    struct Place {
        int x, y;
        const char* arrow;
    };
    // By the table's pad column: up, down, left, right.
    const Place places[4] = {{cx - kw / 2, top, "\x18"},
                             {cx - kw / 2, top + 2 * row_pitch - kh, "\x19"},
                             {cx - kw / 2 - 30, top + row_pitch - kh / 2, "\x1B"},
                             {cx - kw / 2 + 30, top + row_pitch - kh / 2, "\x1A"}};
    for (int col = 0; col < 4; col++)
        if (const TI86_key* key = TI86_key_at(TI86_KEY_CURSOR_PAD, col))
            draw_key(places[col].x, places[col].y, kw, kh, *key, places[col].arrow);
    centred_text(cx, top + row_pitch - 3, "\x07", hint_text);
    text(cx + 56, top + row_pitch - 8, "arrow", hint_text);
    text(cx + 56, top + row_pitch + 1, "keys", hint_text);
}

void draw_calculator(bool page) {
    // The desk, darker towards the bottom, and the status line's band.
    for (int y = 0; y < H; y++)
        fill(0, y, W, y + 1, uint8_t(desk_gradient + y * desk_shades / H));
    fill(0, 0, W, 9, status_bg);

    // Body with a drop shadow.
    slab(body_x0 + 5, body_y0 + 6, body_x1 + 5, body_y1 + 1, 22, desk_dark, desk_dark, desk_dark, 1);
    slab(body_x0, body_y0, body_x1, body_y1, 22, body, body_light, body_dark, 2);

    // The name plate and a short guide, kept below the monitor's panel
    // (the top 104 rows) where it can.
    centred_text(320, 32, "LORVANE", title_text, 8, 3);
    centred_text(320, 62, "TI-86 GRAPHING CALCULATOR EMULATOR", note_text, 7);
    fill(body_x0 + 24, 84, body_x1 - 24, 85, body_light);
    centred_text(320, 112, "Orange labels name the PC key", note_text);
    centred_text(320, 124, "that stands for each calculator key.", note_text);
    centred_text(320, 142, page ? "ON = \\ (backslash)" : "ON = \\ (backslash)     F12 = leave", hint_text);
    // The emulator's own keys, which the calculator never sees.
    centred_text(320, 156, page ? "F6 speed  F10 screenshot" : "F6 speed  F10 screenshot  F11 save  ScrLk GIF",
                 hint_text);
    // The keys the built-in ROM does not use; a calculator's own ROM uses all.
    centred_text(320, 167, "Built-in ROM: GRAPH STAT PRGM CUSTOM F2-F5 , unused", note_text);

    // The screen's bezel, the LCD window exactly under the emulator's LCD
    // with its one-pixel border of background, and the model name.
    slab(lcd_x - 40, lcd_y - 30, lcd_x + 128 + 40, lcd_y + 64 + 10, 8, bezel, bezel_dark,
         bezel_light, 2);
    fill(lcd_x - 3, lcd_y - 3, lcd_x + 131, lcd_y + 67, bezel_dark);
    fill(lcd_x - 1, lcd_y - 1, lcd_x + 129, lcd_y + 65, lcd_bg);
    text(lcd_x - 30, lcd_y - 22, "TI-86", title_text, 8);
    text(lcd_x + 128 + 30 - text_width("LORVANE", 6), lcd_y - 22, "LORVANE", note_text, 6);

    // Ten rows of keys, as on the calculator. A punctuation key's label shows
    // both legends of its PC keycap: the lone glyphs (` ' . ,) are only a few
    // pixels, and either legend works, since shift is not in the matrix.
    // The cursor pad, beside rows 1 and 2, is drawn before row 3, which
    // covers the pad's lower edge.
    for (int row = 0; row < TI86_KEY_ROWS; row++) {
        if (row == 3) draw_cursor_pad();
        for (int col = 0; col < TI86_KEY_COLS; col++)
            if (const TI86_key* key = TI86_key_at(row, col)) draw_row_key(*key);
    }
}

// ---- Files ---------------------------------------------------------------------------

void put16(std::vector<uint8_t>& out, size_t at, int v) {
    out[at] = uint8_t(v);
    out[at + 1] = uint8_t(v >> 8);
}

// PCX, version 5, 8 bits per pixel, one plane, run-length encoded row by
// row, with the 256-colour palette behind the marker byte 0x0C.
std::vector<uint8_t> encode_pcx() {
    std::vector<uint8_t> out(128, 0);
    out[0] = 10;  // manufacturer
    out[1] = 5;   // version
    out[2] = 1;   // run-length encoding
    out[3] = 8;   // bits per pixel
    put16(out, 8, W - 1);
    put16(out, 10, H - 1);
    put16(out, 12, 72);
    put16(out, 14, 72);
    out[65] = 1;  // planes
    put16(out, 66, W);
    put16(out, 68, 1);  // colour palette
    for (int y = 0; y < H; y++) {
        const uint8_t* row = &canvas[size_t(y) * W];
        for (int x = 0; x < W;) {
            int run = 1;
            while (x + run < W && run < 63 && row[x + run] == row[x]) run++;
            if (run > 1 || row[x] >= 0xC0) out.push_back(uint8_t(0xC0 | run));
            out.push_back(row[x]);
            x += run;
        }
    }
    out.push_back(0x0C);
    for (int i = 0; i < 256; i++) {
        const Rgb c = colour_of(i);
        out.push_back(c.r);
        out.push_back(c.g);
        out.push_back(c.b);
    }
    return out;
}

bool write_bytes(const char* name, const std::vector<uint8_t>& bytes) {
    FILE* f = fopen(name, "wb");
    if (!f) return false;
    const bool ok = fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    return fclose(f) == 0 && ok;
}

// A legend as JSON text (the table's legends are UTF-8).
std::string json_legend(const std::string& legend) {
    std::string out = "\"";
    for (char ch : legend) {
        if (ch == '"' || ch == '\\') out += '\\';
        out += ch;
    }
    return out + "\"";
}

// KEYS.json: {"width": 640, "height": 480, "keys": [{"legend": "F1", "x":
// 102, "y": 288, "w": 46, "h": 14, "make": 59}, ...]}, one key a line.
std::vector<uint8_t> encode_keys() {
    std::string out = "{\"width\": " + std::to_string(W) + ", \"height\": " + std::to_string(H) +
                      ", \"keys\": [\n";
    for (size_t i = 0; i < drawn_keys.size(); i++) {
        const Drawn_key& k = drawn_keys[i];
        out += "  {\"legend\": " + json_legend(k.legend) + ", \"x\": " + std::to_string(k.x) +
               ", \"y\": " + std::to_string(k.y) + ", \"w\": " + std::to_string(k.w) +
               ", \"h\": " + std::to_string(k.h) + ", \"make\": " + std::to_string(k.make) + "}";
        out += i + 1 < drawn_keys.size() ? ",\n" : "\n";
    }
    out += "]}\n";
    return std::vector<uint8_t>(out.begin(), out.end());
}

// The picture as the emulator shows it, with a sample LCD.
bool write_preview(const char* name) {
    std::vector<uint8_t> shown = canvas;
    const char* lines[] = {"Lorvane", "", "3+4", "               7", "\x18\x19\x1A\x1B  ON = \\"};
    for (int i = 0; i < 5; i++) {
        const std::string s = lines[i];
        for (size_t k = 0; k < s.size(); k++)
            for (int row = 0; row < 8; row++)
                for (int col = 0; col < 8; col++)
                    if (font8x8[uint8_t(s[k]) * 8 + row] & (0x80 >> col))
                        shown[size_t(lcd_y + 2 + i * 12 + row) * W + size_t(lcd_x + 2 + k * 8 + col)] =
                            lcd_fg;
    }
    std::vector<uint8_t> rgb(size_t(W) * H * 3);
    for (size_t i = 0; i < shown.size(); i++) {
        const Rgb c = colour_of(shown[i]);
        rgb[3 * i] = c.r;
        rgb[3 * i + 1] = c.g;
        rgb[3 * i + 2] = c.b;
    }
    return png_write_rgb(name, W, H, rgb.data()) == 0;
}

}  // namespace

int main(int argc, char** argv) {
    const char* pcx = nullptr;
    const char* preview = nullptr;
    const char* keys = nullptr;
    bool usage = false;
    bool page = false;
    for (int i = 1; i < argc; i++) {
        // "-keys" takes the next argument; any other word that starts with a
        // dash is no file name but a mistyped or unknown option.
        if (std::strcmp(argv[i], "-keys") == 0 && i + 1 < argc && !keys)
            keys = argv[++i];
        else if (std::strcmp(argv[i], "-page") == 0)
            page = true;
        else if (argv[i][0] == '-')
            usage = true;
        else if (!pcx)
            pcx = argv[i];
        else if (!preview)
            preview = argv[i];
        else
            usage = true;
    }
    if (!pcx || usage) {
        fprintf(stderr, "usage: mkpicture OUT.pcx [PREVIEW.png] [-keys KEYS.json] [-page]\n");
        return 2;
    }
    draw_calculator(page);
    errno = 0;
    if (!write_bytes(pcx, encode_pcx())) {
        fprintf(stderr, "mkpicture: cannot write %s\n", host_write_failure(pcx).c_str());
        return 1;
    }
    if (preview && !write_preview(preview)) {
        fprintf(stderr, "mkpicture: cannot write %s\n", host_write_failure(preview).c_str());
        return 1;
    }
    if (keys && !write_bytes(keys, encode_keys())) {
        fprintf(stderr, "mkpicture: cannot write %s\n", host_write_failure(keys).c_str());
        return 1;
    }
    return 0;
}
