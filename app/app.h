// The top of the program: the command line, start-up, the run mode and
// shut-down.
#pragma once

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
