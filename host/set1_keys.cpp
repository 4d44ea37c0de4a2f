// The key table shared by the window and the browser. Each row is one
// physical key: where it sits on a US keyboard decides its make code, so
// keys are read by position whatever the layout prints on them.
#include "set1_keys.h"

#include <cstring>

#include "keyboard.h"
#include "vectors.h"

namespace {

constexpr set1_key keys[] = {
    {41, "Escape", KEY_ESC, false},
    {30, "Digit1", KEY_1, false}, {31, "Digit2", KEY_2, false}, {32, "Digit3", KEY_3, false},
    {33, "Digit4", KEY_4, false}, {34, "Digit5", KEY_5, false}, {35, "Digit6", KEY_6, false},
    {36, "Digit7", KEY_7, false}, {37, "Digit8", KEY_8, false}, {38, "Digit9", KEY_9, false},
    {39, "Digit0", KEY_0, false},
    {45, "Minus", KEY_MINUS, false}, {46, "Equal", KEY_EQU, false},
    {42, "Backspace", KEY_BKSPACE, false}, {43, "Tab", KEY_TAB, false},
    {20, "KeyQ", KEY_Q, false}, {26, "KeyW", KEY_W, false}, {8, "KeyE", KEY_E, false},
    {21, "KeyR", KEY_R, false}, {23, "KeyT", KEY_T, false}, {28, "KeyY", KEY_Y, false},
    {24, "KeyU", KEY_U, false}, {12, "KeyI", KEY_I, false}, {18, "KeyO", KEY_O, false},
    {19, "KeyP", KEY_P, false},
    {47, "BracketLeft", KEY_LBRAK, false}, {48, "BracketRight", KEY_RBRAK, false},
    {40, "Enter", KEY_ENTER, false}, {224, "ControlLeft", KEY_CTRL, false},
    {4, "KeyA", KEY_A, false}, {22, "KeyS", KEY_S, false}, {7, "KeyD", KEY_D, false},
    {9, "KeyF", KEY_F, false}, {10, "KeyG", KEY_G, false}, {11, "KeyH", KEY_H, false},
    {13, "KeyJ", KEY_J, false}, {14, "KeyK", KEY_K, false}, {15, "KeyL", KEY_L, false},
    {51, "Semicolon", KEY_SEMICOLON, false}, {52, "Quote", KEY_APOS, false},
    {53, "Backquote", KEY_TILDA, false}, {225, "ShiftLeft", KEY_LSHFT, false},
    {49, "Backslash", KEY_BKSLASH, false},
    // The ISO key beside Enter sits where the US backslash key sits; the
    // browser calls both "Backslash".
    {50, "", KEY_BKSLASH, false},
    {29, "KeyZ", KEY_Z, false}, {27, "KeyX", KEY_X, false}, {6, "KeyC", KEY_C, false},
    {25, "KeyV", KEY_V, false}, {5, "KeyB", KEY_B, false}, {17, "KeyN", KEY_N, false},
    {16, "KeyM", KEY_M, false},
    {54, "Comma", KEY_COMMA, false}, {55, "Period", KEY_PERIOD, false},
    {56, "Slash", KEY_SLASH, false}, {229, "ShiftRight", KEY_RSHFT, false},
    {85, "NumpadMultiply", KEY_PADSTAR, false}, {226, "AltLeft", KEY_ALT, false},
    {44, "Space", KEY_SPACE, false}, {57, "CapsLock", KEY_CAPS, false},
    {58, "F1", KEY_F1, false}, {59, "F2", KEY_F2, false}, {60, "F3", KEY_F3, false},
    {61, "F4", KEY_F4, false}, {62, "F5", KEY_F5, false}, {63, "F6", KEY_F6, false},
    {64, "F7", KEY_F7, false}, {65, "F8", KEY_F8, false}, {66, "F9", KEY_F9, false},
    {67, "F10", KEY_F10, false},
    {83, "NumLock", KEY_NUM, false}, {71, "ScrollLock", KEY_SCROLL, false},
    // The keypad, whose digits share their codes with the cursor block.
    {95, "Numpad7", KEY_HOME, false}, {96, "Numpad8", KEY_UP, false},
    {97, "Numpad9", KEY_PGUP, false}, {86, "NumpadSubtract", KEY_PADMINUS, false},
    {92, "Numpad4", KEY_LEFT, false}, {93, "Numpad5", KEY_CENTER, false},
    {94, "Numpad6", KEY_RIGHT, false}, {87, "NumpadAdd", KEY_PADPLUS, false},
    {89, "Numpad1", KEY_END, false}, {90, "Numpad2", KEY_DOWN, false},
    {91, "Numpad3", KEY_PGDW, false}, {98, "Numpad0", KEY_INS, false},
    {99, "NumpadDecimal", KEY_DEL, false},
    {100, "IntlBackslash", KEY_102, false},
    {68, "F11", KEY_F11, false}, {69, "F12", KEY_F12, false},
    // The extended keys.
    {88, "NumpadEnter", KEY_ENTER, true}, {228, "ControlRight", KEY_CTRL, true},
    {84, "NumpadDivide", KEY_SLASH, true}, {230, "AltRight", KEY_ALT, true},
    {74, "Home", KEY_HOME, true}, {82, "ArrowUp", KEY_UP, true},
    {75, "PageUp", KEY_PGUP, true}, {80, "ArrowLeft", KEY_LEFT, true},
    {79, "ArrowRight", KEY_RIGHT, true}, {77, "End", KEY_END, true},
    {81, "ArrowDown", KEY_DOWN, true}, {78, "PageDown", KEY_PGDW, true},
    {73, "Insert", KEY_INS, true}, {76, "Delete", KEY_DEL, true},
    // The Windows and menu keys, which have no names of their own.
    {227, "MetaLeft", 0x5B, true}, {231, "MetaRight", 0x5C, true},
    {101, "ContextMenu", 0x5D, true},
};

}  // namespace

const set1_key* set1_find_usage(int usage) {
    for (const auto& k : keys)
        if (k.usage == usage) return &k;
    return nullptr;
}

const set1_key* set1_find_code(const char* code) {
    if (!code || !*code) return nullptr;
    for (const auto& k : keys)
        if (std::strcmp(k.code, code) == 0) return &k;
    return nullptr;
}

void set1_send(const set1_key& key, bool down) {
    if (key.extended) host_keyboard_byte(0xE0);
    host_keyboard_byte(down ? key.make : uint8_t(key.make | 0x80));
}
