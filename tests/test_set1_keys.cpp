// The shared key table as the browser reaches it: KeyboardEvent codes to
// scan-code set 1 bytes, the same bytes the window sends for the same key.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/set1_keys.h"
#include "host/vectors.h"
#include "tests/port60_record.h"

namespace {

class Set1Keys : public ::testing::Test {
protected:
    void SetUp() override {
        host_vectors_reset();
        port60::listen();
    }
    void TearDown() override { host_vectors_reset(); }
};

TEST_F(Set1Keys, BrowserCodesSendThePcKeysBytes) {
    struct {
        const char* code;
        std::vector<uint8_t> press;
    } cases[] = {
        {"KeyA", {0x1E}},         {"Backslash", {0x2B}},       {"Escape", {0x01}},
        {"F12", {0x58}},          {"Numpad5", {0x4C}},         {"IntlBackslash", {0x56}},
        {"Equal", {0x0D}},        {"Backquote", {0x29}},       {"NumpadMultiply", {0x37}},
        {"ArrowUp", {0xE0, 0x48}}, {"ControlRight", {0xE0, 0x1D}},
        {"NumpadEnter", {0xE0, 0x1C}}, {"Delete", {0xE0, 0x53}},
        {"NumpadDivide", {0xE0, 0x35}}, {"ShiftRight", {0x36}},
    };
    for (auto& c : cases) {
        const set1_key* k = set1_find_code(c.code);
        ASSERT_NE(k, nullptr) << c.code;
        port60::seen.clear();
        set1_send(*k, true);
        set1_send(*k, false);
        std::vector<uint8_t> expected = c.press;
        if (expected.size() == 2) expected.push_back(0xE0);
        expected.push_back(uint8_t(c.press.back() | 0x80));
        EXPECT_EQ(port60::seen, expected) << c.code;
    }
}

TEST_F(Set1Keys, KeysWithoutASetOneCodeAreNotFound) {
    for (const char* code : {"", "Fn", "PrintScreen", "Pause", "keya", "KeyA "})
        EXPECT_EQ(set1_find_code(code), nullptr) << '"' << code << '"';
    EXPECT_EQ(set1_find_code(nullptr), nullptr);
    for (int usage : {0, 1, 70, 72, 255, 1000}) EXPECT_EQ(set1_find_usage(usage), nullptr) << usage;
}

TEST_F(Set1Keys, EachNamedKeyIsOneRowForBothFrontEnds) {
    // A key found by its usage is the same row the browser finds by its
    // code, so no name is listed twice with different bytes.
    for (int usage = 0; usage < 256; ++usage) {
        const set1_key* k = set1_find_usage(usage);
        if (!k || !*k->code) continue;
        EXPECT_EQ(set1_find_code(k->code), k) << k->code;
    }
}

}  // namespace
