// Short notes on the status line: what the emulator's own keys did
// ("saved", the name of a screenshot), shown after the instruction rate for
// about a second of ticks, then dropped.
#include <cstring>

#include "host/timer.h"
#include "machine/ti86.h"
#include "runtime/run.h"

namespace {

char note[64] = "";
long note_until = 0;

}  // namespace

void TI86_status_note(const char* text) {
    strncpy(note, text, sizeof note - 1);
    note[sizeof note - 1] = '\0';
    note_until = long(timer_value) + refresh_rate;
}

const char* TI86_status_note_text() { return note[0] && timer_value < note_until ? note : ""; }

void TI86_status_note_reset() {
    note[0] = '\0';
    note_until = 0;
}
