// F11 in the plain run: the state saved at once, as on leaving. The key is
// not part of the keypad matrix, so the calculator never sees it; each
// press counts once, however long or short.
#include <cstdio>

#include "host/keyboard.h"
#include "machine/ti86.h"
#include "runtime/run.h"

void TI86_save_key() {
    if (!keyboard_take_press(KEY_F11)) return;
    if (SaveCalc() == 0) {
        TI86_status_note("saved");
        return;
    }
    TI86_status_note("save failed");
    fprintf(stderr, "%s\n", TI86_save_failure().c_str());
}
