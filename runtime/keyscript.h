// Key scripts: keys typed into the calculator in calculator terms, for
// scripted and repeatable runs ("-keys").
//
//   key_script s;
//   std::string error = TI86_parse_key_script("12+30{ENTER}{shot sum.png}", s);
//   if (error.empty()) TI86_schedule_key_script(s, timer_value);
//
// Grammar: the characters 0-9 . + - * / ^ ( ) , are their calculator keys;
// "{NAME}" is any key by its legend (ENTER, CLEAR, 2nd, ALPHA, F1, (-), EE,
// STO>, x², SIN, ...; the names match in any case, and x^2, STO, * and /
// are other spellings); "{wait N}" lets N ticks pass; "{shot FILE}" writes
// a PNG of the screen at that moment; "{hold NAME N}" holds a key for N
// ticks. Spaces, tabs and line ends between items are ignored.
//
// Each key is held for TI86_SCRIPT_KEY_DOWN_TICKS and then released for
// TI86_SCRIPT_KEY_UP_TICKS before the next item: long enough for a keypad scan
// once per tick that wants a change to last two scans, with one scan to
// spare.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

constexpr long TI86_SCRIPT_KEY_DOWN_TICKS = 3;
constexpr long TI86_SCRIPT_KEY_UP_TICKS = 3;

struct key_script_event {
    long tick;         // from the start of the script
    uint8_t byte;      // a scan-code set 1 byte, as the PC keyboard sends it
    std::string shot;  // not empty: a screenshot to this file instead of a byte
};

struct key_script {
    std::vector<key_script_event> events;
    long length = 0;  // ticks until the last item is done
};

// Parses a script. Returns "" on success, or a message that names the item
// that is wrong and its position (1 for the first character).
std::string TI86_parse_key_script(const std::string& text, key_script& script);

// A script of keys alone, as a paste types it: characters and {NAME}
// names, nothing that waits, holds or writes a file. Returns "" or the
// message, as TI86_parse_key_script.
std::string TI86_parse_typed_keys(const std::string& text, key_script& script);
// Types a paste: the text as keys alone, from the next tick on, after any
// keys of an earlier paste still to come; the status line says how many
// keys it typed, or why it typed none.
void TI86_paste(const char* text);

// The script given with "-keys": the text itself, or "@FILE" to read it
// from a file. Returns "" or a start-up message ("*** ...").
std::string TI86_load_key_script(const char* option, key_script& script);

// Hands the script to the host's key script, from tick `start` on. In the
// plain run a shot draws the current frame first, so that it shows the
// LCD of that moment; elsewhere (the monitor) it takes the picture last
// presented, whose top rows belong to the monitor's panel.
void TI86_schedule_key_script(const key_script& script, long start, bool plain_run = true);

// Screenshots of the script that could not be written (for the exit status).
int TI86_key_script_failures();
// Forgets scheduled screenshots and failures (for tests, and at shut-down).
void TI86_key_script_reset();
