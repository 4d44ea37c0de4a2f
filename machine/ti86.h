// The TI-86 around the Z80: its paged memory, ports, keypad, LCD, ROM image
// and state file. How it runs (the run loop, clocks, the picture around the
// LCD) is the run-time's, runtime/.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "../host/compose.h"
#include "../host/graphics.h"

// ---- Memory and page switching ---------------------------------------------
extern uint8_t* TI86_memory;  // 24 pages of 16 KB: ROM 0 to 15, RAM 16 to 23
extern uint8_t AcPgs[4];      // page code per bank: 0x10 set = RAM page
constexpr uint32_t TI86_PAGE_SIZE = 0x4000;
constexpr uint32_t TI86_MEMORY_SIZE = 0x60000;
constexpr uint32_t TI86_ROM_SIZE = 16 * TI86_PAGE_SIZE;  // a ROM image: pages 0 to 15
constexpr uint32_t TI86_OPEN_BUS_PAGE = 24;              // an unused bank (-exact): 0xFF, read-only

int InitMem();  // 0 ok, 1 memory (the picture is the run-time's, runtime/run.h)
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
// ON as port 3 reads it: a short press held as the keypad holds its keys.
bool TI86_on_read();
void TI86_keypad_reset();  // no press being shown (for tests and restarts)
void TI86_reset_ports();  // latches and the colour sequence as at program start

// ---- The hardware as a TI-86 has it (-exact) ---------------------------------
// Port 3's interrupt controller: the status bits of the sources that fired
// (bit 0 ON, bit 1 periodic) and ON as the last tick saw it. The enable
// bits and the LCD bit are `onstate`.
extern uint8_t TI86_int_status;
extern bool TI86_on_seen;
uint8_t TI86_controller_read();         // IN from port 3
uint8_t TI86_controller_peek();         // the same for the debuggers: ON as held, no press taken
void TI86_controller_write(uint8_t v);  // OUT to port 3: enables, acknowledges
// The sources, once per tick of the 200 Hz clock; only under -exact and
// while `interrupts` lets them reach the processor.
void TI86_controller_tick();
// Puts back a saved status and drives the interrupt line from it.
void TI86_controller_restore(uint8_t status, bool on_seen);
void TI86_controller_reset();  // nothing fired, the line released
bool TI86_lcd_off();           // port 3 bit 3 written 0: the screen is blank
bool TI86_powered_off();       // the LCD off and the processor halted: "OFF"
// The processor halted with no interrupt it can take now: nothing runs
// until a tick or a key brings one. Under -exact a halted processor whose
// interrupt line is asserted while IFF1 lets it in is not asleep: its next
// step takes the interrupt.
bool TI86_sleeping();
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

// ---- The LCD as a panel shows it (machine/lcd_panel.cpp) ---------------------
constexpr int TI86_LCD_WIDTH = GRAPHICS_LCD_WIDTH;
constexpr int TI86_LCD_HEIGHT = GRAPHICS_LCD_HEIGHT;
constexpr int TI86_LCD_PIXELS = GRAPHICS_LCD_PIXELS;
// "-gray": the panel's greyscale, sampled at every tick and blended over
// the last ticks, with the contrast latch applied.
extern bool TI86_gray;
// The ticks a pixel's shade is blended over (60 ms): whole cycles of two,
// three and four pictures flipped at every tick, so their shades hold.
constexpr int TI86_LCD_PANEL_TICKS = 12;
// The darkness of each pixel, 0 clear to 255 dark, row after row from the
// top-left: the LCD memory as it is now, or with TI86_gray the panel's
// blend of the last ticks.
void TI86_lcd_levels(uint8_t* levels);
// A greyscale sample of the LCD memory; port 0 takes one before it moves
// the LCD away from a picture.
void TI86_lcd_sample();
// At every tick of the 200 Hz clock under TI86_gray: the tick's own sample,
// and the tick's share of each pixel joins the blend.
void TI86_lcd_tick();
// A share of dark samples (0 to 255) as the contrast latch shows it.
uint8_t TI86_contrast_level(uint8_t share, uint8_t contrast);
void TI86_lcd_panel_reset();  // no samples yet (for tests and restarts)

// ---- ROM image and state file ------------------------------------------------
extern char romname[256];
// The folder of "lcd.pcx" and the default ROM image, ending in '/'; empty
// for the current folder.
extern char TI86_data_folder[4096];
// The folder of "ti86.sta" when it is not the data folder (an installed
// program keeps the state in the user's own folder), ending in '/'; empty
// for the data folder. A ROM image of the default name there stands in for
// the data folder's.
extern char TI86_state_folder[4096];
// name inside TI86_data_folder (an absolute name as it is).
std::string TI86_data_file(const char* name);
extern bool TI86_rom_in_data_folder;  // false once "-rom" names the image
extern bool TI86_fresh;               // "-fresh": load the ROM, not "ti86.sta"
// What a message about a state that cannot be used advises: the program's
// option, or what the front end offers in its place (the page's button).
extern const char* TI86_fresh_hint;
// Set by LoadCalc when "ti86.sta" exists but could not be read: leaving
// then keeps it rather than replace it with a calculator started afresh,
// and SaveCalc refuses to replace it.
extern bool TI86_state_unread;
// "-state FILE": the state file, taken as typed; empty for ti86.sta in the
// state folder.
extern char TI86_state_name[256];
// The state file's name as every message gives it, and as it is opened.
std::string TI86_state_file();
// Set by LoadCalc, and by a SaveCalc that finds it so, when another running
// copy holds the state file: this one never replaces it.
extern bool TI86_state_in_use;
// Lets go of the lock on the state file that LoadCalc and SaveCalc take (a
// run that will not save, and DelMem).
void TI86_state_release();
// Loads "ti86.sta", or the ROM image when there is none: 0 loaded, 1
// missing, 2 invalid. A state file with a valid resume record also gets
// back the processor, its interrupt state and the bank table's mapping.
int LoadCalc();
// Saves the state safely: a temporary file in the same folder, flushed and
// renamed over "ti86.sta"; on failure the old file stays as it was. 0
// written, 1 the writing failed, 2 no file could be created there.
int SaveCalc();
// The size of the file SaveCalc writes: the pages, the fields and the
// resume record of the newest version.
constexpr uint32_t TI86_STATE_FIELDS_END = 0x60013;
constexpr uint32_t TI86_RESUME_RECORD_SIZE = 60;
// What the last LoadCalc or SaveCalc found wrong, one line per problem
// naming the file: after a failure its cause, after a load that succeeded a
// warning; "" when there was nothing to say.
const char* TI86_file_problem();
// The message of a failed SaveCalc: "*** Error Saving State (reason)".
std::string TI86_save_failure();
// The writer SaveCalc uses, write(2) unless a test injects a failure.
extern ssize_t (*TI86_save_write)(int fd, const void* data, size_t size);

constexpr uint32_t TI86_TSTATES_PER_TICK = 30000;  // 6 MHz at 200 ticks a second
// T-states since the last tick of the emulated clock ("-vclock",
// runtime/scripted.h). The state file keeps it, so that the ticks of a
// resumed run fall where they would have fallen had the run gone on.
extern uint32_t vclock_phase;

// Puts every latch and variable of the machine back as at program start
// (for tests; TI86_runtime_reset does this and the run-time's too).
void TI86_reset();
