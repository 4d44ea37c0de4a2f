// The TI-86 around the Z80: its paged memory, ports, keypad, LCD, ROM image
// and state file, the calculator picture and the plain run loop.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "../host/graphics.h"
#include "../host/pcx.h"

// ---- Memory and page switching ---------------------------------------------
extern uint8_t* TI86_memory;  // 24 pages of 16 KB: ROM 0 to 15, RAM 16 to 23
extern uint8_t AcPgs[4];      // page code per bank: 0x10 set = RAM page
constexpr uint32_t TI86_PAGE_SIZE = 0x4000;
constexpr uint32_t TI86_MEMORY_SIZE = 0x60000;
constexpr uint32_t TI86_OPEN_BUS_PAGE = 24;  // an unused bank (-exact): 0xFF, read-only

int InitMem();  // 0 ok, 1 memory, 2 picture
void DelMem();
void TI86_setpage(int bank, uint8_t value);  // ports 5 and 6
uint8_t TI86_getpage(int bank);              // read-back of ports 5 and 6
void TI86_reset_pages();  // AcPgs as at program start (the bank table follows at InitMem)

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
bool TI86_on_held();    // the ON key, which sits outside the matrix
void TI86_reset_ports();  // latches and the colour sequence as at program start

// ---- The hardware as a TI-86 has it (-exact) ---------------------------------
// Port 3's interrupt controller: the status bits of the sources that fired
// (bit 0 ON, bit 1 periodic) and ON as the last tick saw it. The enable
// bits and the LCD bit are `onstate`.
extern uint8_t TI86_int_status;
extern bool TI86_on_seen;
uint8_t TI86_controller_read();         // IN from port 3
void TI86_controller_write(uint8_t v);  // OUT to port 3: enables, acknowledges
void TI86_controller_tick();            // the sources, once per tick of the 200 Hz clock
// Puts back a saved status and drives the interrupt line from it.
void TI86_controller_restore(uint8_t status, bool on_seen);
void TI86_controller_reset();  // nothing fired, the line released
bool TI86_lcd_off();           // port 3 bit 3 written 0: the screen is blank
bool TI86_powered_off();       // the LCD off and the processor halted: "OFF"
// The controller's handler on the timer vector, in front of the processor's.
int TI86_init_controller();
void TI86_close_controller();
// The bytes last written to ports 5 and 6, which they read back.
extern uint8_t TI86_bank_port[2];
// Ports 5 and 6: bits 7-6 choose ROM (00, page = bits 0-3), RAM (01, page
// = bits 0-2) or an unused bank (10, 11: reads 0xFF, ignores writes).
void TI86_setpage_exact(int bank, uint8_t value);
bool TI86_unused_bank(uint16_t address);  // the address lies in such a bank

// ---- LCD -------------------------------------------------------------------
extern RGB_color LCDBG;
extern RGB_color LCDFG;
void TI86_default_colours();  // LCDBG (48, 54, 46), LCDFG (12, 13, 6)
void draw_TI86_screen(int x, int y);

// ---- ROM image and state file ------------------------------------------------
extern char romname[256];
// The folder of "ti86.sta", "lcd.pcx" and the default ROM image, ending in
// '/'; empty for the current folder.
extern char TI86_data_folder[4096];
// name inside TI86_data_folder (an absolute name as it is).
std::string TI86_data_file(const char* name);
extern bool TI86_rom_in_data_folder;  // false once "-rom" names the image
extern bool TI86_fresh;               // "-fresh": load the ROM, not "ti86.sta"
// Set by LoadCalc when "ti86.sta" exists but could not be read: leaving
// then keeps it rather than replace it with a calculator started afresh,
// and SaveCalc refuses to replace it.
extern bool TI86_state_unread;
// Loads "ti86.sta", or the ROM image when there is none: 0 loaded, 1
// missing, 2 invalid. A state file with a valid resume record also gets
// back the processor, its interrupt state and the bank table's mapping.
int LoadCalc();
// Saves the state safely: a temporary file in the same folder, flushed and
// renamed over "ti86.sta"; on failure the old file stays as it was. 0
// written, 1 the writing failed, 2 no file could be created there.
int SaveCalc();
// What the last LoadCalc or SaveCalc found wrong, one line per problem
// naming the file: after a failure its cause, after a load that succeeded a
// warning; "" when there was nothing to say.
const char* TI86_file_problem();
// The message of a failed SaveCalc: "*** Error Saving State (reason)".
std::string TI86_save_failure();
// F11 in the plain run: saves at once, once per press, and says "saved" on
// the status line (or that it failed, with the message on standard error).
void TI86_save_key();
void TI86_save_key_reset();  // no press seen yet (for tests)
// The writer SaveCalc uses, write(2) unless a test injects a failure.
extern ssize_t (*TI86_save_write)(int fd, const void* data, size_t size);

// ---- Calculator picture ------------------------------------------------------
extern pcx_picture lcd_screen;
extern int lcdx, lcdy;
int TI86_load_picture();  // the picture step of InitMem: 0, or 2 when not loaded
void TI86_free_picture();  // the picture step of DelMem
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
// published every 200 ticks. Returns 1 while F12 is held.
int TI86_end_of_pass(int steps, void (*show)());

// ---- Status line notes -----------------------------------------------------
// A short note ("saved", the name of a file written) shown after the
// instruction rate on the status line for about a second (200 ticks).
void TI86_status_note(const char* text);
const char* TI86_status_note_text();  // the note while it lasts, else ""
void TI86_status_note_reset();        // no note (for tests)

// Puts every latch and variable of the machine back as at program start
// (for tests).
void TI86_reset();
