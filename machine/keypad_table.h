// The calculator's keys, one row each. Everything that names or places a
// key reads it from here: the keypad matrix, key scripts and typed
// characters, the calculator picture and its table of key places, the
// README's table of keys (printed by tools/keytable, which checks the
// README against it) and the built-in ROM's key codes (a test checks the
// ROM's K_ names against it).
#pragma once

#include <cstddef>
#include <cstdint>

#include "host/keyboard.h"
#include "host/set1_keys.h"

// The colours of a key on the picture.
enum class TI86_key_look : uint8_t { dark, grey, number, second, alpha };

// Where the picture draws the four cursor keys: a pad of their own beside
// rows 1 and 2, not a row and column.
constexpr int8_t TI86_KEY_CURSOR_PAD = -1;
// The group of ON, which lies outside the matrix (port 3 reads it).
constexpr int8_t TI86_KEY_OUTSIDE_MATRIX = -1;

struct TI86_key {
    const char* legend;    // printed on the key (UTF-8); a key script's {NAME}
    const char* also;      // another {NAME} for scripts, or ""
    char character;        // the character that types the key, or 0
    int8_t group, bit;     // its place in the matrix
    uint8_t pc_key;        // the PC key that stands for it (scan code)
    bool cursor_block;     // that PC key is the cursor block's (0xE0 in front)
    uint8_t pc_key_too;    // a second PC key for it, or 0
    const char* pc_label;  // the PC key as the picture labels it
    const char* pc_name;   // the PC key as the README names it
    const char* rom_name;  // the built-in ROM calls the key's code K_<rom_name>
    int8_t row, col;       // on the picture: row of keys from the top (0-9) and
                           // column (0-4); on the cursor pad, col 0 up, 1 down,
                           // 2 left, 3 right
    TI86_key_look look;
    const char* second;  // the built-in ROM's 2nd function, shown above, or ""
    char letter;         // the letter ALPHA types with it, or 0
};

// In matrix order, group by group and bit by bit, then ON.
extern const TI86_key TI86_keys[];
extern const int TI86_KEY_COUNT;

// The key with that legend or other script name (in any case), or null.
const TI86_key* TI86_key_named(const char* name, size_t length);
// The key that the character types, or null.
const TI86_key* TI86_key_typed(char c);
// The key the picture draws at that row and column (TI86_KEY_CURSOR_PAD:
// the pad's key), or null.
const TI86_key* TI86_key_at(int row, int col);
constexpr int TI86_KEY_ROWS = 10, TI86_KEY_COLS = 5;
// The PC key of the calculator key that a typed character (one, in UTF-8)
// names, for typed_keys_character; false when no key has the character.
bool TI86_character_key(const char* utf8, set1_key& out);
