// Key scripts. Every calculator key is one PC key of the key table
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
#include "host/timer.h"
#include "host/vectors.h"
#include "host/write_error.h"
#include "machine/keypad_table.h"
#include "machine/ti86.h"
#include "runtime/run.h"

namespace {

constexpr long largest_count = 100000000;  // ticks: almost six days

bool same_name(const char* a, const std::string& b) {
    if (strlen(a) != b.size()) return false;
    for (size_t i = 0; i < b.size(); i++) {
        auto fold = [](char c) { return c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c; };
        if (fold(a[i]) != fold(b[i])) return false;
    }
    return true;
}

const TI86_key* find_key(const std::string& name) { return TI86_key_named(name.data(), name.size()); }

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

void add_byte(key_script& s, long tick, const TI86_key& k, bool down) {
    if (k.cursor_block) s.events.push_back({tick, 0xE0, ""});
    s.events.push_back({tick, uint8_t(down ? k.pc_key : k.pc_key | 0x80), ""});
}

void add_key(key_script& s, const TI86_key& k, long down_ticks) {
    add_byte(s, s.length, k, true);
    add_byte(s, s.length + down_ticks, k, false);
    s.length += down_ticks + TI86_SCRIPT_KEY_UP_TICKS;
}

// The item as a message shows it: control bytes, a quote, a backslash and
// bytes that are no UTF-8 as \xNN.
std::string shown(const std::string& item) {
    std::string out;
    for (size_t i = 0; i < item.size(); i++) {
        const uint8_t c = uint8_t(item[i]);
        size_t n = c >= 0xC2 && c <= 0xF4 ? (c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : 2) : 1;
        for (size_t k = 1; k < n; k++)
            if (i + k >= item.size() || (uint8_t(item[i + k]) & 0xC0) != 0x80) n = 1;
        if (n > 1) {
            out += item.substr(i, n);
            i += n - 1;
        } else if (c < 0x20 || c == 0x7F || c >= 0x80 || c == '"' || c == '\\') {
            char hex[8];
            snprintf(hex, sizeof hex, "\\x%02X", c);
            out += hex;
        } else {
            out += char(c);
        }
    }
    return out;
}

std::string error(const char* what, const std::string& item, size_t at) {
    return std::string(what) + " \"" + shown(item) + "\" at " + std::to_string(at + 1);
}

// One item between braces, `inside` being the text between them; with
// keys_only only a key's name.
std::string braced_item(const std::string& inside, const std::string& item, size_t at, key_script& s, bool keys_only) {
    const std::vector<std::string> w = words(inside);
    if (keys_only) {
        const TI86_key* k = w.size() == 1 ? find_key(w[0]) : nullptr;
        if (!k) return error("not a key", item, at);
        add_key(s, *k, TI86_SCRIPT_KEY_DOWN_TICKS);
        return "";
    }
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
        const TI86_key* k = w.size() >= 2 ? find_key(w[1]) : nullptr;
        if (!k) return error("unknown key", item, at);
        const long n = w.size() == 3 ? tick_count(w[2]) : -1;
        if (n < 1) return error("bad tick count", item, at);
        add_key(s, *k, n);
        return "";
    }
    const TI86_key* k = w.size() == 1 ? find_key(w[0]) : nullptr;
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
    errno = 0;
    if (save_png(name) != 0) {
        fprintf(stderr, "*** Error Writing Screenshot (%s)\n", host_write_failure(name).c_str());
        shot_failures++;
    }
}

std::string parse(const std::string& text, key_script& script, bool keys_only) {
    script = key_script{};
    for (size_t i = 0; i < text.size();) {
        const char c = text[i];
        if (is_blank(c)) {
            i++;
        } else if (c == '{') {
            const size_t end = text.find('}', i);
            if (end == std::string::npos) return error("unclosed", text.substr(i, 20), i);
            const std::string item = text.substr(i, end + 1 - i);
            const std::string message = braced_item(text.substr(i + 1, end - i - 1), item, i, script, keys_only);
            if (!message.empty()) return message;
            i = end + 1;
        } else if (const TI86_key* k = TI86_key_typed(c)) {
            add_key(script, *k, TI86_SCRIPT_KEY_DOWN_TICKS);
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

long paste_until = 0;  // the tick after the last key of the last paste

}  // namespace

std::string TI86_parse_key_script(const std::string& text, key_script& script) { return parse(text, script, false); }

std::string TI86_parse_typed_keys(const std::string& text, key_script& script) { return parse(text, script, true); }

void TI86_paste(const char* text) {
    key_script keys;
    const std::string message = TI86_parse_typed_keys(text ? text : "", keys);
    if (!message.empty()) {
        TI86_status_note(("cannot paste: " + message).c_str());
        return;
    }
    const long start = paste_until > timer_value ? paste_until : timer_value + 1;
    TI86_schedule_key_script(keys, start);
    paste_until = start + keys.length;
    size_t count = 0;  // the presses
    for (const key_script_event& e : keys.events) count += e.byte != 0xE0 && e.byte < 0x80;
    TI86_status_note(("pasted " + std::to_string(count) + (count == 1 ? " key" : " keys")).c_str());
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
    paste_until = 0;
    shot_files.clear();
    shot_failures = 0;
    draw_before_shot = true;
}
