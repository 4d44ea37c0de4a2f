// The keyboard handler on byte sequences, and read_key's translation.
#include <gtest/gtest.h>

#include <initializer_list>
#include <vector>

#include "host/keyboard.h"
#include "host/vectors.h"

namespace {

void feed(std::initializer_list<int> bytes) {
    for (int b : bytes) host_keyboard_byte(uint8_t(b));
}
void tap(int code) { feed({code, code | 0x80}); }

int chained = 0;
void previous_handler() { ++chained; }

class Keyboard : public ::testing::Test {
protected:
    void SetUp() override {
        host_vectors_reset();
        keyboard_reset();
        chained = 0;
        ASSERT_EQ(initkeys(), 0);
    }
    void TearDown() override {
        keyboard_reset();
        host_vectors_reset();
    }
    static std::vector<int> drain() {
        std::vector<int> got;
        while (key_ready) got.push_back(read_rawkey());
        return got;
    }
};

TEST(KeyboardInstall, TheHandlerReplacesThePreviousOneAndDoesNotChain) {
    host_vectors_reset();
    keyboard_reset();
    host_set_vector(HOST_KEYBOARD_VECTOR, &previous_handler);
    ASSERT_EQ(initkeys(), 0);
    EXPECT_EQ(host_get_vector(HOST_KEYBOARD_VECTOR), &keyboard_handler);
    EXPECT_EQ(initkeys(), -1);
    feed({KEY_A, KEY_A | 0x80});
    EXPECT_EQ(chained, 0);
    closekeys();
    EXPECT_EQ(host_get_vector(HOST_KEYBOARD_VECTOR), &previous_handler);
    keyboard_reset();
    host_vectors_reset();
}

TEST_F(Keyboard, RepeatedPressesCountOnceButAreAllBuffered) {
    feed({KEY_A, KEY_A, KEY_A});
    EXPECT_EQ(keyboard_state[KEY_A], 1);
    EXPECT_EQ(keys_active, 1);
    EXPECT_EQ(key_ready, 3);
    feed({KEY_S});
    EXPECT_EQ(keys_active, 2);
    feed({KEY_A | 0x80});
    EXPECT_EQ(keyboard_state[KEY_A], 0);
    EXPECT_EQ(keys_active, 1);
    EXPECT_EQ(drain(), (std::vector<int>{KEY_A, KEY_A, KEY_A, KEY_S}));
}

TEST_F(Keyboard, AReleaseOfAKeyNotHeldChangesNothing) {
    feed({KEY_B});
    feed({KEY_Z | 0x80, KEY_RSHFT | 0x80});
    EXPECT_EQ(keys_active, 1);
    EXPECT_EQ(keyboard_state[KEY_Z], 0);
    EXPECT_EQ(key_ready, 1);
    EXPECT_EQ(shift_status, 0);
}

// A shift or lock key and its bit in shift_status.
struct KeyBit {
    int code;
    uint16_t bit;
};

TEST_F(Keyboard, ShiftCtrlAndAltAreHeldBitsAndNotBuffered) {
    const KeyBit cases[] = {{KEY_RSHFT, 0x01}, {KEY_LSHFT, 0x02}, {KEY_CTRL, 0x04}, {KEY_ALT, 0x08}};
    for (auto c : cases) {
        feed({c.code, c.code});
        EXPECT_EQ(shift_status, c.bit) << c.code;
        EXPECT_EQ(keyboard_state[c.code], 1);
        feed({c.code | 0x80});
        EXPECT_EQ(shift_status, 0) << c.code;
    }
    EXPECT_EQ(key_ready, 0);
    EXPECT_EQ(keys_active, 0);
}

TEST_F(Keyboard, LockKeysFlipOnEveryPressRepeatsIncluded) {
    const KeyBit cases[] = {{KEY_SCROLL, 0x10}, {KEY_NUM, 0x20}, {KEY_CAPS, 0x40}, {KEY_INS, 0x80}};
    for (auto c : cases) {
        tap(c.code);
        EXPECT_EQ(shift_status, c.bit) << c.code;
        tap(c.code);
        EXPECT_EQ(shift_status, 0) << c.code;
        feed({c.code, c.code, c.code});  // a held lock key repeats
        EXPECT_EQ(shift_status, c.bit) << c.code;
        feed({c.code | 0x80});
        EXPECT_EQ(shift_status, c.bit) << c.code;  // a release does not flip it
        tap(c.code);
    }
    EXPECT_EQ(key_ready, 0);
}

TEST_F(Keyboard, ExtendedKeysCountAsTheKeyOfTheSameCode) {
    feed({0xE0});
    EXPECT_EQ(keys_active, 0);
    EXPECT_EQ(key_ready, 0);
    EXPECT_EQ(keyboard_state[0x60], 0);
    feed({0xE0, KEY_UP});  // the cursor block's up arrow
    EXPECT_EQ(keyboard_state[KEY_UP], 1);
    feed({0xE0, KEY_CTRL});  // right ctrl
    EXPECT_EQ(shift_status, 0x04);
    feed({0xE0, KEY_UP | 0x80, 0xE0, KEY_CTRL | 0x80});
    EXPECT_EQ(keys_active, 0);
    EXPECT_EQ(shift_status, 0);
    feed({0xE1});
    EXPECT_EQ(keyboard_state[0x61], 0);
    EXPECT_EQ(drain(), (std::vector<int>{KEY_UP}));
}

TEST_F(Keyboard, AFullBufferDropsTheOldestPressAndNeverRepeatsOne) {
    // 20 different keys without a read: the last 16 are kept, each once.
    std::vector<int> pressed;
    for (int code = KEY_Q; pressed.size() < 20; ++code) {
        if (code == KEY_CTRL || code == KEY_LSHFT) continue;
        tap(code);
        pressed.push_back(code);
    }
    EXPECT_EQ(key_ready, 16);
    EXPECT_EQ(drain(), std::vector<int>(pressed.begin() + 4, pressed.end()));
    EXPECT_EQ(key_ready, 0);
    // The ring goes on working after the overflow.
    tap(KEY_1);
    tap(KEY_2);
    EXPECT_EQ(drain(), (std::vector<int>{KEY_1, KEY_2}));
}

TEST_F(Keyboard, SeventeenPressesKeepTheLastSixteenInOrder) {
    for (int i = 0; i < 17; ++i) tap(KEY_1 + (i % 10));
    EXPECT_EQ(key_ready, 16);
    std::vector<int> expected;
    for (int i = 1; i < 17; ++i) expected.push_back(KEY_1 + (i % 10));
    EXPECT_EQ(drain(), expected);
}

TEST_F(Keyboard, UnbufferedModeOnlyTracksHeldKeys) {
    bufferkeys(0);
    EXPECT_EQ(buffer_flag, 0);
    feed({KEY_A, KEY_A, KEY_LSHFT, KEY_CAPS});
    EXPECT_EQ(keys_active, 3);
    EXPECT_EQ(key_ready, 0);
    EXPECT_EQ(shift_status, 0);
    EXPECT_EQ(read_rawkey(), 0);  // at once, without waiting
    EXPECT_EQ(read_key(), 0);
    feed({KEY_A | 0x80, KEY_A | 0x80});
    EXPECT_EQ(keys_active, 2);
    bufferkeys(7);
    EXPECT_EQ(buffer_flag, 1);
}

TEST_F(Keyboard, ReadingWaitsForAScriptedPress) {
    host_script_key(0, KEY_K);
    EXPECT_EQ(read_rawkey(), KEY_K);
    EXPECT_EQ(key_ready, 0);
    host_script_key(0, KEY_K);
    EXPECT_EQ(read_key(), 'k');
}

int translate(int code, uint16_t shift) {
    keyboard_reset();
    shift_status = shift;
    key_buffer[0] = uint8_t(code);
    key_buf_wr = 1;
    key_ready = 1;
    return read_key();
}

TEST_F(Keyboard, ReadKeyTranslatesWithShiftAndCapsLock) {
    constexpr uint16_t none = 0, rshift = 0x01, lshift = 0x02, caps = 0x40;
    struct {
        int code;
        uint16_t shift;
        int expected;
    } cases[] = {
        {KEY_1, none, '1'},         {KEY_1, lshift, '!'},      {KEY_1, caps, '!'},
        {KEY_1, caps | rshift, '1'}, {KEY_Q, none, 'q'},        {KEY_Q, rshift, 'Q'},
        {KEY_Q, caps, 'Q'},          {KEY_Q, caps | lshift, 'q'}, {KEY_TILDA, none, '`'},
        {KEY_TILDA, lshift, '~'},    {KEY_EQU, lshift, '+'},    {KEY_RBRAK, rshift, '}'},
        {KEY_BKSLASH, none, '\\'},   {KEY_BKSLASH, lshift, '|'}, {KEY_APOS, lshift, '"'},
        {KEY_SEMICOLON, none, ';'},  {KEY_M, none, 'm'},        {KEY_SLASH, lshift, '?'},
        {KEY_102, none, '\\'},       {KEY_102, lshift, '|'},    {KEY_COMMA, caps, '<'},
        // Keys read_key translates itself: shift and caps lock play no part.
        {KEY_SPACE, lshift, 0x20},   {KEY_ESC, none, 0x1B},     {KEY_BKSPACE, caps, 8},
        {KEY_ENTER, none, 0x0D},     {KEY_TAB, rshift, 9},      {KEY_UP, none, 0x101},
        {KEY_DOWN, none, 0x102},     {KEY_LEFT, none, 0x103},   {KEY_RIGHT, caps, 0x104},
        {KEY_F1, none, 0},           {KEY_DEL, none, 0},        {KEY_F12, none, 0},
        // Beyond the table (the Windows keys send such codes): no character.
        {0x5B, none, 0},             {0x7F, lshift, 0},
        // Ctrl and alt do not change the character.
        {KEY_A, 0x0C, 'a'},
    };
    for (auto c : cases)
        EXPECT_EQ(translate(c.code, c.shift), c.expected) << c.code << " shift " << c.shift;
}

TEST(KeyboardTables, CapsLockRowsMirrorTheShiftRows) {
    for (int c = 0; c < 64; ++c) {
        EXPECT_EQ(keymap[128 + c], keymap[64 + c]) << c;
        EXPECT_EQ(keymap[192 + c], keymap[c]) << c;
    }
    for (int c = 48; c < 64; ++c) EXPECT_EQ(keymap[c], ' ');
    int own = 0;
    for (int s = 0; s < 89; ++s) own += (scan_2_key[s][0] & 0x3F) == 50;
    EXPECT_EQ(own, 89 - 48);  // every key without a column of its own
}

}  // namespace
