#include "host/typed_keys.h"

bool (*typed_keys_character)(const char*, set1_key&) = nullptr;
void (*typed_keys_send)(const set1_key&, bool) = set1_send;
void (*typed_keys_paste)(const char*) = nullptr;

namespace {

constexpr int ids = 512;  // USB usages of the keyboard page are below

struct typed_key {
    bool typed = false;
    set1_key key{};
};
typed_key typed_as[ids];  // by id: the PC key its character pressed

bool waiting = false;  // a key down waits for its text
set1_key waiting_key{};
int waiting_id = 0;
bool repeat_text = false;  // the text of a repeat follows: it is the repeat's
// A key that went by position because no text came with it, while held:
// text that comes late (an input method's) is its, and presses nothing more.
bool late_text = false;
int late_id = 0;

bool in_range(int id) { return id >= 0 && id < ids; }

}  // namespace

void typed_keys_flush() {
    repeat_text = false;
    if (!waiting) return;
    waiting = false;
    late_text = true;
    late_id = waiting_id;
    typed_keys_send(waiting_key, true);
}

void typed_keys_down(const set1_key& key, int id, bool repeat) {
    typed_keys_flush();
    late_text = false;
    if (repeat) {
        // A held key repeats as what it pressed.
        const bool typed = in_range(id) && typed_as[id].typed;
        typed_keys_send(typed ? typed_as[id].key : key, true);
        repeat_text = true;
        return;
    }
    waiting = true;
    waiting_key = key;
    waiting_id = id;
}

void typed_keys_text(const char* utf8) {
    set1_key k;
    const bool names_a_key = utf8 && typed_keys_character && typed_keys_character(utf8, k);
    if (repeat_text) {
        repeat_text = false;
        return;
    }
    if (!waiting) {
        if (late_text) return;
        if (names_a_key) {
            typed_keys_send(k, true);
            typed_keys_send(k, false);
        }
        return;
    }
    if (!names_a_key || !in_range(waiting_id)) {
        typed_keys_flush();
        return;
    }
    waiting = false;
    typed_as[waiting_id] = {true, k};
    typed_keys_send(k, true);
}

void typed_keys_up(const set1_key& key, int id) {
    typed_keys_flush();
    if (late_text && late_id == id) late_text = false;
    if (in_range(id) && typed_as[id].typed) {
        typed_as[id].typed = false;
        typed_keys_send(typed_as[id].key, false);
        return;
    }
    typed_keys_send(key, false);
}

void typed_keys_reset() {
    for (typed_key& t : typed_as) t = typed_key{};
    waiting = repeat_text = late_text = false;
}
