// Key scripts. Every calculator key is one PC key of the keypad matrix
// (backslash for ON); a script names calculator keys, and each becomes the
// make and break bytes that the PC keyboard would send for that PC key,
// 0xE0 in front of the keys of the cursor block as a real keyboard sends
// it, so the keys reach the calculator exactly as typed ones do.
#include "runtime/keyscript.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "host/graphics.h"
#include "host/keyboard.h"
#include "host/screenshot.h"
#include "host/vectors.h"
#include "machine/ti86.h"
#include "runtime/run.h"

namespace {

struct key_name {
    const char* name;
    uint8_t code;
    bool extended;
};

// The legends of the keypad, group by group, then other spellings.
constexpr key_name key_names[] = {
    {"DOWN", KEY_DOWN, true}, {"LEFT", KEY_LEFT, true}, {"RIGHT", KEY_RIGHT, true}, {"UP", KEY_UP, true},
    {"ENTER", KEY_ENTER, false}, {"+", KEY_EQU, false}, {"-", KEY_MINUS, false},
    {"x", KEY_PADSTAR, false}, {"\xC3\xB7", KEY_SLASH, false}, {"^", KEY_TILDA, false},
    {"CLEAR", KEY_NUM, false},
    {"(-)", KEY_N, false}, {"3", KEY_3, false}, {"6", KEY_6, false}, {"9", KEY_9, false},
    {")", KEY_RBRAK, false}, {"TAN", KEY_T, false}, {"CUSTOM", KEY_F9, false},
    {".", KEY_PERIOD, false}, {"2", KEY_2, false}, {"5", KEY_5, false}, {"8", KEY_8, false},
    {"(", KEY_LBRAK, false}, {"COS", KEY_C, false}, {"PRGM", KEY_F8, false}, {"DEL", KEY_DEL, true},
    {"0", KEY_0, false}, {"1", KEY_1, false}, {"4", KEY_4, false}, {"7", KEY_7, false},
    {"EE", KEY_E, false}, {"SIN", KEY_S, false}, {"STAT", KEY_F7, false}, {"x-VAR", KEY_X, false},
    {"STO>", KEY_SEMICOLON, false}, {",", KEY_COMMA, false}, {"x\xC2\xB2", KEY_APOS, false},
    {"LN", KEY_L, false}, {"LOG", KEY_K, false}, {"GRAPH", KEY_G, false}, {"ALPHA", KEY_CAPS, false},
    {"F5", KEY_F5, false}, {"F4", KEY_F4, false}, {"F3", KEY_F3, false}, {"F2", KEY_F2, false},
    {"F1", KEY_F1, false}, {"2nd", KEY_RSHFT, false}, {"EXIT", KEY_ESC, false}, {"MORE", KEY_TAB, false},
    {"ON", KEY_BKSLASH, false},
    {"*", KEY_PADSTAR, false}, {"/", KEY_SLASH, false}, {"x^2", KEY_APOS, false}, {"STO", KEY_SEMICOLON, false},
};

// The characters that stand for their keys outside braces.
constexpr const char* plain_keys = "0123456789.+-*/^(),";

constexpr long largest_count = 100000000;  // ticks: almost six days

bool same_name(const char* a, const std::string& b) {
    if (strlen(a) != b.size()) return false;
    for (size_t i = 0; i < b.size(); i++) {
        auto fold = [](char c) { return c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c; };
        if (fold(a[i]) != fold(b[i])) return false;
    }
    return true;
}

const key_name* find_key(const std::string& name) {
    for (const key_name& k : key_names)
        if (same_name(k.name, name)) return &k;
    return nullptr;
}

bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// The words of the text between braces.
std::vector<std::string> words(const std::string& text) {
    std::vector<std::string> out;
    size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && is_blank(text[i])) i++;
        size_t j = i;
        while (j < text.size() && !is_blank(text[j])) j++;
        if (j > i) out.push_back(text.substr(i, j - i));
        i = j;
    }
    return out;
}

// A tick count of 0 to largest_count, or -1.
long tick_count(const std::string& text) {
    if (text.empty() || text.size() > 9) return -1;
    for (char c : text)
        if (c < '0' || c > '9') return -1;
    const long n = strtol(text.c_str(), nullptr, 10);
    return n <= largest_count ? n : -1;
}

void add_byte(key_script& s, long tick, const key_name& k, bool down) {
    if (k.extended) s.events.push_back({tick, 0xE0, ""});
    s.events.push_back({tick, uint8_t(down ? k.code : k.code | 0x80), ""});
}

void add_key(key_script& s, const key_name& k, long down_ticks) {
    add_byte(s, s.length, k, true);
    add_byte(s, s.length + down_ticks, k, false);
    s.length += down_ticks + TI86_SCRIPT_KEY_UP_TICKS;
}

std::string error(const char* what, const std::string& item, size_t at) {
    return std::string(what) + " \"" + item + "\" at " + std::to_string(at + 1);
}

// One item between braces, `inside` being the text between them.
std::string braced_item(const std::string& inside, const std::string& item, size_t at, key_script& s) {
    const std::vector<std::string> w = words(inside);
    if (!w.empty() && same_name("wait", w[0])) {
        const long n = w.size() == 2 ? tick_count(w[1]) : -1;
        if (n < 0) return error("bad tick count", item, at);
        s.length += n;
        return "";
    }
    if (!w.empty() && same_name("shot", w[0])) {
        const size_t from = inside.find_first_not_of(" \t\r\n", inside.find(w[0]) + w[0].size());
        if (from == std::string::npos) return error("no file name", item, at);
        std::string file = inside.substr(from);
        while (is_blank(file.back())) file.pop_back();
        s.events.push_back({s.length, 0, file});
        return "";
    }
    if (!w.empty() && same_name("hold", w[0])) {
        const key_name* k = w.size() >= 2 ? find_key(w[1]) : nullptr;
        if (!k) return error("unknown key", item, at);
        const long n = w.size() == 3 ? tick_count(w[2]) : -1;
        if (n < 1) return error("bad tick count", item, at);
        add_key(s, *k, n);
        return "";
    }
    const key_name* k = w.size() == 1 ? find_key(w[0]) : nullptr;
    if (!k) return error("unknown key", item, at);
    add_key(s, *k, TI86_SCRIPT_KEY_DOWN_TICKS);
    return "";
}

std::vector<std::string> shot_files;
int shot_failures = 0;
bool draw_before_shot = true;

void take_shot(int index) {
    if (draw_before_shot) {
        TI86_draw_frame();
        graphics_capture_presented();
    }
    const char* name = shot_files[size_t(index)].c_str();
    if (save_png(name) != 0) {
        fprintf(stderr, "*** Error Writing Screenshot (%s)\n", name);
        shot_failures++;
    }
}

}  // namespace

std::string TI86_parse_key_script(const std::string& text, key_script& script) {
    script = key_script{};
    for (size_t i = 0; i < text.size();) {
        const char c = text[i];
        if (is_blank(c)) {
            i++;
        } else if (c == '{') {
            const size_t end = text.find('}', i);
            if (end == std::string::npos) return error("unclosed", text.substr(i, 20), i);
            const std::string item = text.substr(i, end + 1 - i);
            const std::string message = braced_item(text.substr(i + 1, end - i - 1), item, i, script);
            if (!message.empty()) return message;
            i = end + 1;
        } else if (strchr(plain_keys, c)) {
            add_key(script, *find_key(std::string(1, c)), TI86_SCRIPT_KEY_DOWN_TICKS);
            i++;
        } else {
            // A character of several bytes is named whole.
            size_t n = 1;
            while (i + n < text.size() && (uint8_t(text[i + n]) & 0xC0) == 0x80) n++;
            return error("unknown key", text.substr(i, n), i);
        }
    }
    return "";
}

std::string TI86_load_key_script(const char* option, key_script& script) {
    std::string text = option;
    if (!text.empty() && text[0] == '@') {
        FILE* f = fopen(option + 1, "rb");
        if (!f) return std::string("*** Error Reading Key Script (") + (option + 1) + ")";
        text.clear();
        for (int c; (c = fgetc(f)) != EOF;) text += char(c);
        fclose(f);
    }
    const std::string message = TI86_parse_key_script(text, script);
    return message.empty() ? "" : "*** Key Script Error: " + message;
}

void TI86_schedule_key_script(const key_script& script, long start, bool plain_run) {
    draw_before_shot = plain_run;
    for (const key_script_event& e : script.events) {
        if (e.shot.empty()) {
            host_script_key(start + e.tick, e.byte);
        } else {
            shot_files.push_back(e.shot);
            host_script_call(start + e.tick, take_shot, int(shot_files.size() - 1));
        }
    }
}

int TI86_key_script_failures() { return shot_failures; }

void TI86_key_script_reset() {
    shot_files.clear();
    shot_failures = 0;
    draw_before_shot = true;
}
