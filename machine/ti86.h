// The TI-86 around the Z80: its paged memory, ports, keypad, LCD, ROM image
// and state file, the calculator picture, the plain run loop and start-up.
#pragma once

#include <cstdint>

#include "../host/graphics.h"
#include "../host/pcx.h"

// ---- Memory and page switching ---------------------------------------------
extern uint8_t* TI86_memory;  // 24 pages of 16 KB: ROM 0 to 15, RAM 16 to 23
extern uint8_t AcPgs[4];      // page code per bank: 0x10 set = RAM page
constexpr uint32_t TI86_PAGE_SIZE = 0x4000;
constexpr uint32_t TI86_MEMORY_SIZE = 0x60000;

int InitMem();  // 0 ok, 1 memory, 2 picture
void DelMem();
void TI86_setpage(int bank, uint8_t value);  // ports 5 and 6
uint8_t TI86_getpage(int bank);              // read-back of ports 5 and 6

// ---- Ports -----------------------------------------------------------------
extern uint16_t TI86_graphwindow;
extern uint8_t TI86_keypadmask;
extern uint8_t contrast_level;
extern uint8_t onstate;
extern uint8_t powermode;
extern uint8_t linkout;
// The link port's input byte. POSIX declares a function link() in
// <unistd.h>, and a plain global of that name would also take the C
// library's symbol. The inline namespace keeps the name `link` for code
// that does not see <unistd.h>, and gives the variable a symbol of its own;
// where both are visible, write ti86_ports::link.
inline namespace ti86_ports {
extern uint8_t link;
}

void Voutp(uint32_t port, uint32_t val);
uint32_t Vinp(uint32_t port);
uint8_t TI86_keypad();  // the byte that port 1 reads
void TI86_reset_ports();  // latches and the colour sequence as at program start

// ---- LCD -------------------------------------------------------------------
extern RGB_color LCDBG;
extern RGB_color LCDFG;
void TI86_default_colours();  // LCDBG (48, 54, 46), LCDFG (12, 13, 6)
void draw_TI86_screen(int x, int y);

// ---- ROM image and state file ------------------------------------------------
extern char romname[256];
int LoadCalc();  // 0 loaded, 1 missing, 2 invalid
int SaveCalc();  // 0 written, 1 short write, 2 could not create

// ---- Calculator picture ------------------------------------------------------
extern pcx_picture lcd_screen;
extern int lcdx, lcdy;
int TI86_load_picture();  // the picture step of InitMem: 0, or 2 when not loaded
void TI86_free_picture();  // the picture step of DelMem

// ---- Plain run loop ----------------------------------------------------------
extern int windowx, windowy;  // top-left of the LCD on screen: (256, 208)
extern long t1, t2, nt, lt;
extern int frm_rate, frame_rate;
int run_ti86();
// One frame of the plain run into the frame buffer: the LCD, the status band
// and the status line with its note. The caller presents it.
void TI86_draw_frame();

// ---- Status line notes -----------------------------------------------------
// A short note ("saved", the name of a file written) shown after the
// instruction rate on the status line for about a second (200 ticks).
void TI86_status_note(const char* text);
const char* TI86_status_note_text();  // the note while it lasts, else ""
void TI86_status_note_reset();        // no note (for tests)

// ---- Start-up ----------------------------------------------------------------
extern int run_type;  // 0 plain run, 1 monitor, 2 console debugger
// Options for scripted and headless runs.
extern long run_ticks;          // "-ticks N": leave the plain run after N ticks
extern char shot_name[256];     // "-shot FILE": PNG of the last screen at the end
// Reads the options into run_type, romname, run_ticks, shot_name and
// graphics_scale ("-scale N").
void TI86_command_line(int argc, char** argv);
// The whole program: command line, start-up, run, shut-down. Returns the
// exit status.
int lorvane_main(int argc, char** argv);
// Called, when set, after the run mode returns and before shut-down, while
// memory and screen are still there (tests inspect the machine here).
extern void (*TI86_before_shutdown)();

// Puts every latch and variable of the machine back as at program start
// (for tests).
void TI86_reset();
