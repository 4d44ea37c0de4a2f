// The picture's key table (lcd-keys.json, written by mkpicture beside
// lcd.pcx): every key drawn on the picture presses, through its PC key, the
// calculator key it shows, and no two keys share a place or a key.
#include <gtest/gtest.h>

#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "host/keyboard.h"
#include "machine/ti86.h"
#include "tests/keypad_positions.h"

namespace {

struct picture_key {
    std::string legend;
    int x, y, w, h, make;
};

// The file has one key a line, in the order mkpicture writes its fields.
std::vector<picture_key> read_keys() {
    std::vector<picture_key> keys;
    FILE* f = std::fopen(LORVANE_RUN_DIR "/lcd-keys.json", "r");
    if (!f) return keys;
    char line[256];
    while (std::fgets(line, sizeof line, f)) {
        char legend[64];
        picture_key k;
        if (std::sscanf(line, " {\"legend\": \"%63[^\"]\", \"x\": %d, \"y\": %d, \"w\": %d, \"h\": %d, \"make\": %d}",
                        legend, &k.x, &k.y, &k.w, &k.h, &k.make) == 6) {
            k.legend = legend;
            keys.push_back(k);
        }
    }
    std::fclose(f);
    return keys;
}

TEST(PictureKeys, EveryKeyOnThePicturePressesItsOwnCalculatorKey) {
    const std::vector<picture_key> keys = read_keys();
    ASSERT_EQ(keys.size(), 50u);  // the 49 keys of the matrix and ON
    std::set<int> positions;
    int on_keys = 0;
    for (const auto& k : keys) {
        EXPECT_GE(k.x, 0) << k.legend;
        EXPECT_GE(k.y, 9) << k.legend;  // below the status line
        EXPECT_LE(k.x + k.w, 640) << k.legend;
        EXPECT_LE(k.y + k.h, 480) << k.legend;
        ASSERT_GT(k.make, 0) << k.legend;
        ASSERT_LT(k.make, 128) << k.legend;
        keyboard_state[k.make] = 1;
        const std::set<int> held = held_positions();
        const bool on = (Vinp(3) & 0x08) == 0;
        keyboard_state[k.make] = 0;
        if (on) {
            EXPECT_TRUE(held.empty()) << k.legend;
            ++on_keys;
        } else {
            ASSERT_EQ(held.size(), 1u) << k.legend;
            EXPECT_TRUE(positions.insert(*held.begin()).second) << k.legend << " twice";
        }
    }
    EXPECT_EQ(on_keys, 1);
    EXPECT_EQ(positions.size(), 49u);
    for (size_t i = 0; i < keys.size(); i++)
        for (size_t j = i + 1; j < keys.size(); j++) {
            const auto &a = keys[i], &b = keys[j];
            const bool apart = a.x + a.w <= b.x || b.x + b.w <= a.x || a.y + a.h <= b.y ||
                               b.y + b.h <= a.y;
            EXPECT_TRUE(apart) << a.legend << " and " << b.legend << " overlap";
        }
}

}  // namespace
