// Start-up and shut-down, one sequence for the program and the page.
//
// The calculator's own steps come first: the processor's interrupt
// handler, the port hooks, the memory with its start-up mapping and the
// calculator picture, then the ROM image or the saved state. The host
// follows (keyboard, tick handler, the front end's window), then the LCD
// colours over the picture's palette, the 200 Hz tick rate and the first
// picture. Shut-down undoes every step that was done, in an order of its
// own; a failing step undoes the same way what came before it.
#pragma once

#include <string>

// The front end's window (the program's SDL window, the page's canvas),
// hung in before start-up.
struct TI86_window_backend {
    int (*open)();  // 0 when open
    void (*close)();
    const char* (*problem)();  // why the last open failed, or null
};
extern const TI86_window_backend* TI86_window;

// A step that failed: its set-up function, what it returned, and how the
// program words it.
struct TI86_start_failure {
    int (*set_up)() = nullptr;
    int result = 0;
    std::string message;  // the line for standard output
    std::string problem;  // the cause, naming the file, or ""
};

// Sets up every step, or only the calculator's own when calculator_only
// (the console debugger). A step that succeeds with something to say hands
// it to `warn` when that is not null. True when all are done; otherwise
// false, with what was done undone and the failure in *failure.
bool TI86_start_up(bool calculator_only, void (*warn)(const std::string&), TI86_start_failure* failure);
// Undoes every step that was done, in the order of shut-down.
void TI86_take_down();
