// F11 in the plain run: the state saved at once, as on leaving. The key is
// not part of the keypad matrix, so the calculator never sees it; a press
// counts once, however long it is held.
#include <cstdio>

#include "host/keyboard.h"
#include "machine/ti86.h"
#include "runtime/run.h"

namespace {

bool was_down = false;

}  // namespace

void TI86_save_key() {
    const bool down = keyboard_state[KEY_F11] != 0;
    const bool pressed = down && !was_down;
    was_down = down;
    if (!pressed) return;
    if (SaveCalc() == 0) {
        TI86_status_note("saved");
        return;
    }
    TI86_status_note("save failed");
    fprintf(stderr, "%s\n", TI86_save_failure().c_str());
}

void TI86_save_key_reset() { was_down = false; }
