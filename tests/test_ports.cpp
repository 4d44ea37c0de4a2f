// The port map and the keypad matrix.
#include <initializer_list>
#include <string>
#include <vector>

#include "machine_fixture.h"

using machine_test::MachineTest;

namespace {

class Ports : public MachineTest {};

TEST_F(Ports, LatchesStartAsAtPowerOn) {
    EXPECT_EQ(machine_test::saved_fields(), machine_test::fields_at_start);
    EXPECT_EQ(ti86_ports::link, 0x00);
}

struct OutCase {
    uint32_t port, value;
    uint16_t graphwindow;
    uint8_t keypadmask, contrast, on, power, linkout;
};

TEST_F(Ports, OutputsLatchTheirMaskedValue) {
    const OutCase cases[] = {
        // port, value  -> window, mask, contrast, on, power, linkout
        {0, 0x45, 0xC500, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF},
        {0, 0xFF, 0xFF00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF},
        {0, 0x00, 0xC000, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF},
        {1, 0x3E, 0, 0x3E, 0xFF, 0xFF, 0xFF, 0xFF},
        {2, 0x3F, 0, 0xFF, 0x1F, 0xFF, 0xFF, 0xFF},
        {3, 0xFF, 0, 0xFF, 0xFF, 0x0F, 0xFF, 0xFF},
        {4, 0x81, 0, 0xFF, 0xFF, 0xFF, 0x81, 0xFF},
        {7, 0x5A, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0x5A},
        {0x3400, 0x12, 0xD200, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF},  // high byte ignored
        {8, 0x00, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF},             // unused ports
        {41, 0x00, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF},
        {255, 0x00, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF},
    };
    for (const OutCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "port " << c.port << " value " << c.value);
        TI86_reset_ports();
        Voutp(c.port, c.value);
        EXPECT_EQ(TI86_graphwindow, c.graphwindow);
        EXPECT_EQ(TI86_keypadmask, c.keypadmask);
        EXPECT_EQ(contrast_level, c.contrast);
        EXPECT_EQ(onstate, c.on);
        EXPECT_EQ(powermode, c.power);
        EXPECT_EQ(linkout, c.linkout);
        EXPECT_EQ(ti86_ports::link, 0);
    }
}

TEST_F(Ports, InputsByPort) {
    Voutp(2, 0x3F);
    Voutp(4, 0x5C);
    EXPECT_EQ(Vinp(0), 0u);
    EXPECT_EQ(Vinp(2), 0u);  // contrast is only stored
    EXPECT_EQ(Vinp(4), 0x5Cu);
    EXPECT_EQ(Vinp(7), 0u);
    EXPECT_EQ(Vinp(8), 8u);
    EXPECT_EQ(Vinp(42), 42u);
    EXPECT_EQ(Vinp(43), 43u);
    EXPECT_EQ(Vinp(255), 255u);
    EXPECT_EQ(Vinp(0x1234), 0x34u);
    EXPECT_EQ(Vinp(0xFF01), 0xFFu);  // port 1: the keypad, nothing held
}

TEST_F(Ports, OnKeyIsBitThreeOfPortThree) {
    EXPECT_EQ(Vinp(3), 0xFFu);
    keyboard_state[KEY_BKSLASH] = 1;
    EXPECT_EQ(Vinp(3), 0xF7u);
    Voutp(3, 0xFF);
    EXPECT_EQ(Vinp(3), 0x07u);
    keyboard_state[KEY_BKSLASH] = 0;
    EXPECT_EQ(Vinp(3), 0x0Fu);
    Voutp(3, 0x00);
    EXPECT_EQ(Vinp(3), 0x08u);  // released reads 1 even when the latch holds 0
}

TEST_F(Ports, ColourComponentsChangeThePaletteOnTheThird) {
    host_palette.color[2] = {1, 1, 1};
    Voutp(42, 1);
    Voutp(43, 0xFC);
    Voutp(43, 0x00);
    EXPECT_EQ(host_palette.color[2].r, 1);  // not yet sent
    Voutp(43, 0x41);
    EXPECT_EQ(LCDFG.r, 63);
    EXPECT_EQ(LCDFG.g, 0);
    EXPECT_EQ(LCDFG.b, 16);
    EXPECT_EQ(host_palette.color[2].r, 63);
    EXPECT_EQ(host_palette.color[2].b, 16);
    // LCDBG is untouched.
    EXPECT_EQ(LCDBG.r, 48);
    // A further component is dropped but the colour is sent again.
    host_palette.color[2] = {0, 0, 0};
    Voutp(43, 0x80);
    EXPECT_EQ(LCDFG.r, 63);
    EXPECT_EQ(host_palette.color[2].r, 63);
}

TEST_F(Ports, UnknownSelectionKeepsTheSequenceGoing) {
    Voutp(42, 0);
    Voutp(43, 0x10);
    Voutp(42, 3);  // changes nothing
    Voutp(43, 0x20);
    Voutp(43, 0x30);
    EXPECT_EQ(LCDBG.r, 4);
    EXPECT_EQ(LCDBG.g, 8);
    EXPECT_EQ(LCDBG.b, 12);
    EXPECT_EQ(host_palette.color[1].b, 12);
}

TEST_F(Ports, ComponentBeforeAnySelectionResendsTheBackground) {
    host_palette.color[1] = {0, 0, 0};
    Voutp(43, 0xFF);
    EXPECT_EQ(LCDBG.r, 48);
    EXPECT_EQ(host_palette.color[1].r, 48);
    EXPECT_EQ(host_palette.color[1].g, 54);
    EXPECT_EQ(host_palette.color[2].r, 0);
}

TEST_F(Ports, SelectionTwoRestoresBothDefaults) {
    Voutp(42, 0);
    for (int v : {0, 0, 0}) Voutp(43, v);
    Voutp(42, 1);
    for (int v : {0xFF, 0xFF, 0xFF}) Voutp(43, v);
    Voutp(42, 2);
    EXPECT_EQ(LCDBG.r, 48);
    EXPECT_EQ(LCDBG.g, 54);
    EXPECT_EQ(LCDBG.b, 46);
    EXPECT_EQ(LCDFG.r, 12);
    EXPECT_EQ(LCDFG.g, 13);
    EXPECT_EQ(LCDFG.b, 6);
    EXPECT_EQ(host_palette.color[1].g, 54);
    EXPECT_EQ(host_palette.color[2].g, 13);
}

struct KeypadCase {
    uint8_t mask;
    std::initializer_list<uint8_t> held;
    uint8_t expected;
};

TEST_F(Ports, KeypadMatrix) {
    const KeypadCase cases[] = {
        {0xFF, {}, 0xFF},
        {0x7F, {}, 0xFF},                             // bit 7 selects nothing
        {0x80, {}, 0xFF},                             // all seven groups, no key
        {0xFE, {KEY_DOWN}, 0xFE},
        {0xFE, {KEY_DOWN, KEY_UP}, 0xF6},
        {0x00, {KEY_ENTER, KEY_F5}, 0xFE},            // both on bit 0
        {0xDF, {KEY_CAPS}, 0x7F},
        {0xDF, {KEY_CAPS, KEY_ENTER}, 0x7F},          // group 1 not selected
        {0xFD, {KEY_DOWN}, 0xFF},                     // group 0 not selected
        {0x7F, {KEY_DOWN, KEY_ENTER, KEY_TAB}, 0xFF},
        {0xFD, {KEY_NUM, KEY_TILDA, KEY_SLASH}, 0x8F},
        {0xFB, {KEY_N, KEY_F9, KEY_RBRAK}, 0xAE},
        {0xF7, {KEY_DEL, KEY_PERIOD, KEY_C}, 0x5E},
        {0xEF, {KEY_X, KEY_0, KEY_S, KEY_F7}, 0x1E},
        {0xDF, {KEY_SEMICOLON, KEY_COMMA, KEY_APOS, KEY_L, KEY_K, KEY_G}, 0x81},
        {0xBF, {KEY_F1, KEY_RSHFT, KEY_ESC, KEY_TAB}, 0x0F},
        {0xBF, {KEY_F2, KEY_F3, KEY_F4}, 0xF1},
        // With the rows above, every key of the matrix on its own bit.
        {0xFE, {KEY_RIGHT, KEY_LEFT}, 0xF9},
        {0xFD, {KEY_EQU, KEY_PADSTAR}, 0xF5},
        {0xFB, {KEY_3, KEY_6, KEY_T}, 0xD9},
        {0xF7, {KEY_2, KEY_5, KEY_8, KEY_LBRAK, KEY_F8}, 0xA1},
        {0xEF, {KEY_1, KEY_4, KEY_7, KEY_E}, 0xE1},
        {0xBF, {KEY_F5}, 0xFE},
        {0xFF, {KEY_DOWN, KEY_ENTER}, 0xFF},
        // Keys outside the matrix never show, in any group.
        {0x00, {KEY_BKSLASH, KEY_F12, KEY_LSHFT, KEY_A, KEY_SPACE}, 0xFF},
        // The number block's + and - are the calculator's + and - too.
        {0xFD, {KEY_PADPLUS}, 0xFD},
        {0xFD, {KEY_PADMINUS, KEY_EQU}, 0xF9},
        {0xFE, {KEY_PADPLUS, KEY_PADMINUS}, 0xFF},     // group 1 not selected
        // Several groups combine.
        {0xFC, {KEY_LEFT, KEY_MINUS}, 0xF9},
        {0x80, {KEY_UP, KEY_9, KEY_F2}, 0xF7},
    };
    for (const KeypadCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "mask 0x" << std::hex << int(c.mask));
        keyboard_reset();
        for (uint8_t k : c.held) keyboard_state[k] = 1;
        Voutp(1, c.mask);
        EXPECT_EQ(TI86_keypad(), c.expected);
        EXPECT_EQ(Vinp(1), c.expected);
    }
}

// A press shorter than a scan of the keypad: the steps of each case are
// key bytes ("+7" press, "-7" release of KEY_7; "+\\" ON) and reads ("4@10":
// group 4 alone read at tick 10, "on@10" port 3), each read followed by
// what it finds: D down, U up.
TEST_F(Ports, NoPressIsLostHoweverShort) {
    const struct {
        const char* what;
        std::vector<std::string> steps;
    } cases[] = {
        {"pressed and let go before the first scan", {"+7", "-7", "4@10 D", "4@10 D", "4@11 D", "4@12 U", "4@13 U"}},
        {"three presses within one tick follow each other, two scans up between",
         {"+7", "-7", "+7", "-7", "+7", "-7", "4@0 D", "4@1 D", "4@2 U", "4@3 U", "4@4 D", "4@5 D", "4@6 U", "4@7 U",
          "4@8 D", "4@9 D", "4@10 U", "4@11 U"}},
        {"held long, it reads down until let go", {"+7", "4@0 D", "4@1 D", "4@2 D", "4@3 D", "-7", "4@4 U"}},
        {"let go after one scan, held for the second", {"+7", "4@0 D", "-7", "4@1 D", "4@2 U"}},
        {"pressed again while shown",
         {"+7", "4@0 D", "-7", "+7", "4@1 D", "4@2 U", "4@3 U", "4@4 D", "4@5 D", "4@6 D"}},
        {"reads of other groups are no scans of it",
         {"+7", "-7", "0@0 U", "0@1 U", "0@2 U", "4@3 D", "4@4 D", "4@5 U"}},
        {"ON, through port 3", {"+\\", "-\\", "on@0 D", "on@1 D", "on@2 U"}},
        {"every read in the tick of the last scan down finds it down",
         {"+7", "-7", "4@0 D", "4@1 D", "4@1 D", "4@2 U", "4@2 U", "4@3 U", "4@4 U"}},
        {"ON read twice a tick, as under -exact", {"+\\", "-\\", "on@0 D", "on@1 D", "on@1 D", "on@2 U", "on@2 U"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        keyboard_reset();
        TI86_keypad_reset();
        for (const std::string& step : c.steps) {
            SCOPED_TRACE(step);
            if (step[0] == '+' || step[0] == '-') {
                const uint8_t key = step[1] == '7' ? KEY_7 : KEY_BKSLASH;
                host_port60 = step[0] == '+' ? key : uint8_t(key | 0x80);
                keyboard_handler();
                continue;
            }
            const size_t at = step.find('@');
            timer_value = std::stoi(step.substr(at + 1));
            const bool down_expected = step.back() == 'D';
            if (step.rfind("on", 0) == 0) {
                EXPECT_EQ((Vinp(3) & 0x08) == 0, down_expected);
            } else {
                const int group = step[0] - '0';
                Voutp(1, uint8_t(~(1u << group)));
                const uint8_t seven = 1u << 3;  // KEY_7: group 4, bit 3
                EXPECT_EQ(group == 4 && (Vinp(1) & seven) == 0, down_expected);
                if (group != 4) {
                    EXPECT_EQ(Vinp(1), 0xFF);
                }
            }
        }
    }
}

}  // namespace
