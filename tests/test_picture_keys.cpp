// The picture's key table (lcd-keys.json, written by mkpicture beside
// lcd.pcx): every key drawn on the picture presses, through its PC key, the
// calculator key it shows, and no two keys share a place or a key.
#include <gtest/gtest.h>

#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "host/keyboard.h"
#include "host/pcx.h"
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

// The rows of a key's legend that hold ink at column x of the picture (every
// column when x is negative): pixels clear of the key's edge and rounded
// corners that differ from its face.
std::set<int> ink_rows(const pcx_picture& pic, const picture_key& k, int x = -1) {
    const int width = pic.header.width + 1;
    auto at = [&](int px, int py) { return pic.buffer[size_t(py) * size_t(width) + size_t(px)]; };
    const uint8_t face = at(k.x + 4, k.y + 2);
    std::set<int> rows;
    for (int py = k.y + 2; py < k.y + k.h - 1; py++)
        for (int px = k.x + 4; px < k.x + k.w - 4; px++)
            if ((x < 0 || px == x) && at(px, py) != face) rows.insert(py - k.y);
    return rows;
}

TEST(PictureKeys, NegationAndEeLegendsAreDrawnApartFromMinusAndTheLetterE) {
    const std::vector<picture_key> keys = read_keys();
    auto key = [&](const std::string& legend) {
        for (const auto& k : keys)
            if (k.legend == legend) return k;
        ADD_FAILURE() << "no key " << legend;
        return picture_key{};
    };
    pcx_picture pic{};
    ASSERT_EQ(PCX_load(LORVANE_RUN_DIR "/lcd.pcx", &pic), 0);
    // The sign between the parentheses of (-) stands above the minus of -.
    const picture_key neg = key("(-)"), minus = key("-");
    const std::set<int> sign = ink_rows(pic, neg, neg.x + neg.w / 2), dash = ink_rows(pic, minus);
    ASSERT_EQ(sign.size(), 1u);
    ASSERT_EQ(dash.size(), 1u);
    EXPECT_LT(*sign.begin(), *dash.begin());
    // The small E of EE is two rows shorter than the capital E of EXIT.
    const std::set<int> ee = ink_rows(pic, key("EE")), exit = ink_rows(pic, key("EXIT"));
    ASSERT_FALSE(ee.empty());
    ASSERT_FALSE(exit.empty());
    EXPECT_EQ(*ee.rbegin() - *ee.begin() + 2, *exit.rbegin() - *exit.begin());
    PCX_delete(&pic);
}

}  // namespace
