// Scripted and recorded runs of the plain run mode: the emulated clock
// ("-vclock"), GIF recordings of the LCD ("-gif", Scroll Lock) and the
// emulator's own keys (F10 screenshot, Scroll Lock recording).
#pragma once

#include <cstdint>

#include "runtime/pacer.h"

// ---- Emulated clock ------------------------------------------------------------
// One tick per TI86_TSTATES_PER_TICK emulated T-states: 1/200 s of a 6 MHz
// processor.
extern bool run_vclock;  // "-vclock": the plain run and the monitor follow emulated time
// vclock_phase, the T-states since its last tick, is the state file's
// (machine/ti86.h).
// The plain run with ticks raised at boundaries of emulated time, as fast as
// the host goes: the same inputs give the same run on any machine.
int run_ti86_vclock();

// ---- GIF recording -----------------------------------------------------------
// The LCD at 3 x its size in its two colours (with -gray, a colour for
// each shade), one frame per change, each shown for as long as the
// calculator showed it. A change within 4 ticks of
// the frame before replaces that frame: players show frames shorter than
// 2/100 s slower than asked, which would break the pace.
constexpr int TI86_GIF_SCALE = 3;
constexpr long TI86_GIF_SHORTEST_TICKS = 4;
// Starts a recording to `filename` at the current tick; 0 on success.
int TI86_record_start(const char* filename);
// Takes a frame when the LCD or its colours changed since the last one.
void TI86_record_poll();
// Writes the last frame, shown until now, and closes the file; 0 when the
// whole file was written. Nothing to stop counts as success.
int TI86_record_stop();
bool TI86_recording();
const char* TI86_record_name();  // the file being recorded, or ""
// Closes a recording without writing more of it (for tests).
void TI86_recorder_reset();

// ---- The emulator's keys in the plain run -------------------------------------
// Called after each redraw: F10 writes the screen to lorvane-NNNN.png,
// Scroll Lock starts or stops a recording to lorvane-NNNN.gif (the next
// free numbers in the current folder); the status line names the file.
void TI86_emulator_keys();

// Every variable of this header and of the key script back as at program
// start (for tests); stops a recording without writing more of it.
void TI86_scripted_reset();
