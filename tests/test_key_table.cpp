// The key table: each place, name and PC key belongs to one key; every name
// a key script takes presses the key's own matrix position; and the
// built-in ROM's key codes are the table's.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <string>

#include "host/keyboard.h"
#include "host/timer.h"
#include "host/vectors.h"
#include "machine/keypad_table.h"
#include "machine/ti86.h"
#include "runtime/keyscript.h"
#include "tests/keypad_positions.h"

namespace {

std::string upper(std::string s) {
    for (char& c : s)
        if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
    return s;
}

TEST(KeyTable, EachPlaceNameAndPcKeyBelongsToOneKey) {
    ASSERT_EQ(TI86_KEY_COUNT, 50);  // the 49 keys of the matrix and ON
    std::set<int> positions, places, pc_keys;
    std::set<std::string> names, rom_names;
    std::set<char> characters;
    int outside = 0;
    for (int i = 0; i < TI86_KEY_COUNT; i++) {
        const TI86_key& k = TI86_keys[i];
        SCOPED_TRACE(k.legend);
        if (k.group == TI86_KEY_OUTSIDE_MATRIX) {
            outside++;
        } else {
            EXPECT_TRUE(k.group >= 0 && k.group < 7 && k.bit >= 0 && k.bit < 8);
            EXPECT_TRUE(positions.insert(k.group * 8 + k.bit).second);
        }
        const bool on_pad = k.row == TI86_KEY_CURSOR_PAD;
        EXPECT_TRUE(on_pad ? k.col >= 0 && k.col < 4
                           : k.row >= 0 && k.row < TI86_KEY_ROWS && k.col >= 0 && k.col < TI86_KEY_COLS);
        EXPECT_TRUE(places.insert(k.row * 16 + k.col).second);
        EXPECT_EQ(TI86_key_at(k.row, k.col), &k);
        for (uint8_t pc : {k.pc_key, k.pc_key_too}) {
            if (pc) {
                EXPECT_TRUE(pc < 0x80 && pc != KEY_F12 && pc_keys.insert(pc).second) << int(pc);
            }
        }
        EXPECT_NE(k.pc_key, 0);
        EXPECT_TRUE(*k.pc_name && *k.rom_name);
        EXPECT_TRUE(rom_names.insert(k.rom_name).second);
        for (const char* name : {k.legend, k.also}) {
            if (*name) {
                EXPECT_TRUE(names.insert(upper(name)).second) << name;
            }
        }
        if (k.character) {
            EXPECT_TRUE(characters.insert(k.character).second);
            EXPECT_EQ(TI86_key_typed(k.character), &k);
        }
    }
    EXPECT_EQ(outside, 1);
    EXPECT_EQ(TI86_key_typed('\0'), nullptr);
    EXPECT_EQ(TI86_key_typed('a'), nullptr);
}

// The matrix positions held, and -1 for ON.
std::set<int> held_keys() {
    std::set<int> held = held_positions();
    if (!(Vinp(3) & 0x08)) held.insert(-1);
    return held;
}

// What the script's bytes leave held, read back through the matrix, after
// the press and, a few scans later, after the release.
void expect_script_presses(const std::string& script, const TI86_key& k) {
    SCOPED_TRACE(script);
    key_script s;
    ASSERT_EQ(TI86_parse_key_script(script, s), "");
    keyboard_reset();
    TI86_keypad_reset();
    const int expected = k.group == TI86_KEY_OUTSIDE_MATRIX ? -1 : k.group * 8 + k.bit;
    bool pressed = false;
    for (const key_script_event& e : s.events) {
        host_port60 = e.byte;
        keyboard_handler();
        if (e.byte != 0xE0 && !(e.byte & 0x80)) {
            EXPECT_EQ(held_keys(), std::set<int>{expected});
            pressed = true;
        }
    }
    EXPECT_TRUE(pressed);
    std::set<int> held;
    for (int scan = 0; scan < 3; scan++) {
        timer_value++;
        held = held_keys();
    }
    EXPECT_TRUE(held.empty());
    keyboard_reset();
    TI86_keypad_reset();
}

TEST(KeyTable, EveryScriptNameAndCharacterPressesItsOwnPosition) {
    for (int i = 0; i < TI86_KEY_COUNT; i++) {
        const TI86_key& k = TI86_keys[i];
        expect_script_presses(std::string("{") + k.legend + "}", k);
        expect_script_presses(std::string("{") + upper(k.legend) + "}", k);
        if (*k.also) expect_script_presses(std::string("{") + k.also + "}", k);
        if (k.character) expect_script_presses(std::string(1, k.character), k);
    }
}

// The ROM's code of a key: group * 8 + bit + 1, and 64 for ON, which lies
// outside the matrix.
int rom_code(const TI86_key& k) { return k.group == TI86_KEY_OUTSIDE_MATRIX ? 64 : k.group * 8 + k.bit + 1; }

TEST(KeyTable, TheBuiltInRomNamesEachKeyCodeAsTheTableDoes) {
    std::map<std::string, const TI86_key*> by_rom_name;
    for (int i = 0; i < TI86_KEY_COUNT; i++) by_rom_name[TI86_keys[i].rom_name] = &TI86_keys[i];
    const std::regex equate(R"(^\s*K_(\w+):\s*equ\s+(\w+))", std::regex::icase);
    int found = 0;
    for (const auto& entry : std::filesystem::directory_iterator(LORVANE_SOURCE_DIR "/rom")) {
        const std::string file = entry.path().filename().string();
        if (entry.path().extension() != ".asm" && entry.path().extension() != ".inc") continue;
        std::ifstream in(entry.path());
        for (std::string line; std::getline(in, line);) {
            std::smatch m;
            if (!std::regex_search(line, m, equate)) continue;
            SCOPED_TRACE(file + ": " + line);
            const auto key = by_rom_name.find(upper(m[1]));
            ASSERT_NE(key, by_rom_name.end()) << "K_" << m[1] << " names no key of the table";
            EXPECT_EQ(std::stoi(m[2], nullptr, 0), rom_code(*key->second));
            found++;
        }
    }
    EXPECT_GE(found, 16);  // memmap.inc's codes and K_F5
}

}  // namespace
