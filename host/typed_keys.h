// Keys with the characters they type: a key whose character the calculator
// has a key for (a digit, + - * / ^ ( ) , .) presses that calculator key,
// on any keyboard layout and whatever shift it took; every other key is
// read by its position. A window hands a key's text after the key (SDL's
// text input), a page with it (KeyboardEvent.key); either way each key
// presses one PC key, never two.
//
//   typed_keys_down(key, usage, repeat);   // the key's position
//   typed_keys_text("*");                   // what it typed, if anything
//   ...                                     // the next event, or
//   typed_keys_flush();                     // the end of the batch of events
//   typed_keys_up(key, usage);
#pragma once

#include "host/set1_keys.h"

// The PC key that stands for the calculator key a character names, or
// false when the calculator has none: set by the program from its key
// table. While null every key goes by position.
extern bool (*typed_keys_character)(const char* utf8, set1_key& out);
// Hands a PC key's press or release on: set1_send, or a test's recorder.
// Short presses need no holding here: the keypad shows each one.
extern void (*typed_keys_send)(const set1_key& key, bool down);

// Ctrl+V in the window, the page's paste: the text to type as a key
// script, handed to the program (null: paste does nothing).
extern void (*typed_keys_paste)(const char* utf8);

// A key going down (or repeating, held), by position; `id` tells the
// physical key apart until it comes up (its USB usage).
void typed_keys_down(const set1_key& key, int id, bool repeat);
// The text the last key down typed; text with no key down before it (an
// input method's) taps the calculator key it names.
void typed_keys_text(const char* utf8);
// The key down typed no text: it goes by its position (and text that comes
// for it later, while it is held, presses nothing).
void typed_keys_flush();
void typed_keys_up(const set1_key& key, int id);
// Nothing pending, no key typed (for tests, restarts and a page that
// lost the focus); the hooks stay.
void typed_keys_reset();
