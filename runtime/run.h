// The run-time around the calculator: the picture around the LCD, the plain
// run loop with its frame and status line, and the F11 save key.
#pragma once

#include <string>

#include "host/pcx.h"

// ---- Calculator picture ------------------------------------------------------
extern pcx_picture lcd_screen;
extern int lcdx, lcdy;
int TI86_load_picture();   // 0, or 2 when not loaded
void TI86_free_picture();  // releases it; nothing to release is fine
// InitMem, then the picture "lcd.pcx": 0, 1 no memory, 2 no picture (with
// the bank table already set). The start-up's memory step.
int TI86_init_memory();
void TI86_free_memory();  // DelMem, then the picture
// Why the picture was not loaded, naming the file: missing, unreadable, or
// not a picture that can be drawn.
std::string TI86_picture_problem();
// A word on a picture that loaded but is not whole, or "".
std::string TI86_picture_warning();

// ---- Plain run loop ----------------------------------------------------------
extern int windowx, windowy;  // top-left of the LCD on screen: (256, 208)
extern long t1, t2, nt, lt;
extern int frm_rate, frame_rate;
int run_ti86();
// One frame of the plain run into the frame buffer: the LCD, the status band
// and the status line with its note. The caller presents it.
void TI86_draw_frame();
// After a pass of `steps` instruction steps of the plain run: the redraw
// when timer_value has passed t1 (the frame is drawn and handed to `show`,
// then the emulator's keys are looked at), the step count and the rate
// published every 200 ticks. Returns 1 after a press of F12, however short,
// or while it is held.
int TI86_end_of_pass(int steps, void (*show)());

// ---- Status line notes -----------------------------------------------------
// A short note ("saved", the name of a file written) shown after the
// instruction rate on the status line for about a second (200 ticks).
void TI86_status_note(const char* text);
const char* TI86_status_note_text();  // the note while it lasts, else ""
void TI86_status_note_reset();        // no note (for tests)

// F11 in the plain run: saves at once, once per press, and says "saved" on
// the status line (or that it failed, with the message on standard error).
void TI86_save_key();

// The machine (TI86_reset) and every variable of the run-time back as at
// program start (for tests); frees the picture.
void TI86_runtime_reset();
// That, and the host (frame buffer, keyboard, timer, vectors) and the
// processor's registers and port hooks: every module as at program start.
void TI86_program_reset();
