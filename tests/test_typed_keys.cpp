// Keys with the characters they type: a character the calculator has a key
// for presses that key, on any layout; every other key goes by position;
// no key presses two.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/keyboard.h"
#include "host/set1_keys.h"
#include "host/typed_keys.h"
#include "machine/keypad_table.h"

namespace {

// What typed_keys hands on: "+55" the press of make code 0x37, "-55" its
// release (decimal make codes).
std::vector<std::string> sent;
void record(const set1_key& key, bool down) { sent.push_back((down ? "+" : "-") + std::to_string(key.make)); }

struct Event {
    char kind;              // 'd' down, 'r' repeat, 'u' up, 't' text, 'f' end of the batch
    int usage = 0;          // of d, r, u
    const char* text = "";  // of t
};

std::vector<std::string> feed(const std::vector<Event>& events) {
    sent.clear();
    typed_keys_reset();
    typed_keys_send = record;
    typed_keys_character = TI86_character_key;
    for (const Event& e : events) {
        const set1_key* k = e.usage ? set1_find_usage(e.usage) : nullptr;
        switch (e.kind) {
            case 'd': typed_keys_down(*k, e.usage, false); break;
            case 'r': typed_keys_down(*k, e.usage, true); break;
            case 'u': typed_keys_up(*k, e.usage); break;
            case 't': typed_keys_text(e.text); break;
            default: typed_keys_flush(); break;
        }
    }
    typed_keys_reset();
    typed_keys_send = set1_send;
    return sent;
}

std::string make(int key) { return std::to_string(key); }

// USB usages of the keys, and what they type on a US and a German keyboard.
constexpr int shift_left = 225, digit7 = 36, digit8 = 37, digit9 = 38, bracket_right = 48, slash = 56, key_e = 8,
              key_y = 28, numpad_multiply = 85, equal = 46, backquote = 53, period = 55;

TEST(TypedKeys, CharactersPressTheirCalculatorKeysOnTwoLayouts) {
    const std::string shift = make(KEY_LSHFT), times = make(KEY_PADSTAR), divide = make(KEY_SLASH),
                      minus = make(KEY_MINUS);
    const struct {
        const char* what;
        std::vector<Event> events;
        std::vector<std::string> sent;
    } cases[] = {
        // US: Shift+8 types *, the calculator's x, not 8.
        {"US shift 8",
         {{'d', shift_left, ""}, {'f'}, {'d', digit8, ""}, {'t', 0, "*"}, {'u', digit8, ""}, {'u', shift_left, ""}},
         {"+" + shift, "+" + times, "-" + times, "-" + shift}},
        {"US shift 9",
         {{'d', digit9, ""}, {'t', 0, "("}, {'u', digit9, ""}},
         {"+" + make(KEY_LBRAK), "-" + make(KEY_LBRAK)}},
        {"US 8", {{'d', digit8, ""}, {'t', 0, "8"}, {'u', digit8, ""}}, {"+" + make(KEY_8), "-" + make(KEY_8)}},
        {"US /", {{'d', slash, ""}, {'t', 0, "/"}, {'u', slash, ""}}, {"+" + divide, "-" + divide}},
        {"the number block's *",
         {{'d', numpad_multiply, ""}, {'t', 0, "*"}, {'u', numpad_multiply, ""}},
         {"+" + times, "-" + times}},
        // German: the key at the US / types -, Shift+7 types /, the key at
        // the US ] types + and with Shift *.
        {"German -", {{'d', slash, ""}, {'t', 0, "-"}, {'u', slash, ""}}, {"+" + minus, "-" + minus}},
        {"German shift 7", {{'d', digit7, ""}, {'t', 0, "/"}, {'u', digit7, ""}}, {"+" + divide, "-" + divide}},
        {"German shift +",
         {{'d', bracket_right, ""}, {'t', 0, "*"}, {'u', bracket_right, ""}},
         {"+" + times, "-" + times}},
        {"German +",
         {{'d', bracket_right, ""}, {'t', 0, "+"}, {'u', bracket_right, ""}},
         {"+" + make(KEY_EQU), "-" + make(KEY_EQU)}},
        // No key of the calculator's for the character: by position, as
        // ever (the US E is EE, = is +, ` is ^; the German Z is the US Y).
        {"e", {{'d', key_e, ""}, {'t', 0, "e"}, {'u', key_e, ""}}, {"+" + make(KEY_E), "-" + make(KEY_E)}},
        {"=", {{'d', equal, ""}, {'t', 0, "="}, {'u', equal, ""}}, {"+" + make(KEY_EQU), "-" + make(KEY_EQU)}},
        {"`",
         {{'d', backquote, ""}, {'t', 0, "`"}, {'u', backquote, ""}},
         {"+" + make(KEY_TILDA), "-" + make(KEY_TILDA)}},
        {"German z", {{'d', key_y, ""}, {'t', 0, "z"}, {'u', key_y, ""}}, {"+" + make(KEY_Y), "-" + make(KEY_Y)}},
        {"German shift . types :",
         {{'d', period, ""}, {'t', 0, ":"}, {'u', period, ""}},
         {"+" + make(KEY_PERIOD), "-" + make(KEY_PERIOD)}},
        // A key whose text never came goes by position when the batch ends,
        // or when the next key comes.
        {"no text", {{'d', digit8, ""}, {'f'}, {'u', digit8, ""}}, {"+" + make(KEY_8), "-" + make(KEY_8)}},
        {"no text, next key",
         {{'d', digit8, ""}, {'d', digit9, ""}, {'t', 0, "("}, {'u', digit8, ""}, {'u', digit9, ""}},
         {"+" + make(KEY_8), "+" + make(KEY_LBRAK), "-" + make(KEY_8), "-" + make(KEY_LBRAK)}},
        // A held key repeats as what it pressed, its repeated text not again.
        {"repeat",
         {{'d', digit8, ""}, {'t', 0, "*"}, {'r', digit8, ""}, {'t', 0, "*"}, {'u', digit8, ""}},
         {"+" + times, "+" + times, "-" + times}},
        // Text that comes after its key went by position is that key's.
        {"late text",
         {{'d', digit8}, {'f'}, {'t', 0, "*"}, {'u', digit8}, {'t', 0, "7"}},
         {"+" + make(KEY_8), "-" + make(KEY_8), "+" + make(KEY_7), "-" + make(KEY_7)}},
        // Text with no key down (an input method) taps its key.
        {"input method", {{'t', 0, "7"}, {'t', 0, "x"}}, {"+" + make(KEY_7), "-" + make(KEY_7)}},
        {"more than one character",
         {{'d', digit8, ""}, {'t', 0, "88"}, {'u', digit8, ""}},
         {"+" + make(KEY_8), "-" + make(KEY_8)}},
    };
    for (const auto& c : cases) EXPECT_EQ(feed(c.events), c.sent) << c.what;
}

}  // namespace
