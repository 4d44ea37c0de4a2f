// The top of the program: the command line, start-up, the run mode and
// shut-down.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

// ---- Command line ------------------------------------------------------------
extern int run_type;  // 0 plain run, 1 monitor, 2 console debugger
// Options for scripted and headless runs.
extern long run_ticks;          // "-ticks N": leave the plain run after N ticks
extern char shot_name[256];     // "-shot FILE": PNG of the last screen at the end
extern bool no_save;            // "-nosave": leave without saving the state
extern const char* keys_option; // "-keys SCRIPT" or "-keys @FILE", or null
extern const char* gif_option;  // "-gif FILE": GIF of the LCD for the whole run, or null
extern std::vector<const char*> send_options;  // "-send FILE", in the order given
// What TI86_command_line returns when the program is to start.
constexpr int TI86_COMMAND_LINE_RUNS = -1;
// Reads the options into run_type, romname, run_ticks, shot_name, no_save,
// TI86_fresh, keys_option, gif_option, run_vclock ("-vclock") and
// graphics_scale ("-scale N"). Returns
// TI86_COMMAND_LINE_RUNS, or the exit status when the program is to end
// at once: 0 after the usage text or the version, 2 after a usage error
// (one line naming it and the usage text on standard error).
int TI86_command_line(int argc, char** argv);
// Every option, one line each, then the plain run's keys.
void TI86_usage(FILE* out);
// The usage text's parts, which the manual page is made from too: the
// command's form, one row per option (its names with its value, "-rom
// FILE", "-h, --help, /?", and what it does), and the lines after them.
struct TI86_usage_row {
    std::string names;
    const char* help;
};
extern const char* const TI86_usage_synopsis;
std::vector<TI86_usage_row> TI86_usage_rows();
std::vector<const char*> TI86_usage_notes();

// ---- Data folders ----------------------------------------------------------------
// Sets TI86_data_folder and TI86_state_folder: the current folder when it
// holds lcd.pcx; else the program's folder when lcd.pcx is beside it; else
// the install's data folder, with the state in $XDG_DATA_HOME/lorvane
// (made when missing). Each case but the first is said on standard error.
void TI86_find_folders();

// ---- Start-up and shut-down ----------------------------------------------------
// The whole program: command line, start-up, run, shut-down. Returns the
// exit status.
int lorvane_main(int argc, char** argv);
// Called, when set, after the run mode returns and before shut-down, while
// memory and screen are still there (tests inspect the machine here).
extern void (*TI86_before_shutdown)();
