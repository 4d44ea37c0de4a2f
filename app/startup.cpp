// Start-up and shut-down.
//
// The machine comes first: the processor's interrupt handler, the port
// hooks, the memory with its start-up mapping and the calculator picture,
// then the ROM image or the saved state. The console debugger takes over
// here when asked for. Otherwise the host follows (keyboard, tick handler,
// graphics), then the LCD colours, the picture's palette, the 200 Hz tick
// rate and the first picture, and the chosen run mode runs until the user
// leaves. Shut-down takes it all down in reverse; a start-up failure takes
// down what was done and prints one message.
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "app/app.h"
#include "cpu/z80.h"
#include "debugger/debug.h"
#include "host/graphics.h"
#include "host/keyboard.h"
#include "host/pcx.h"
#include "host/screenshot.h"
#include "host/terminal.h"
#include "host/timer.h"
#include "host/vectors.h"
#include "host/window.h"
#include "machine/keyscript.h"
#include "machine/scripted.h"
#include "machine/ti86.h"

int run_type = 0;
long run_ticks = 0;
char shot_name[256] = "";
const char* keys_option = nullptr;
const char* gif_option = nullptr;
void (*TI86_before_shutdown)() = nullptr;

namespace {

constexpr const char* banner = "Lorvane TI-86 emulator\n";

// Copies an argument into a 256-byte buffer, cutting it at 255 characters.
void copy_arg(char (&to)[256], const char* from) {
    strncpy(to, from, sizeof to - 1);
    to[sizeof to - 1] = '\0';
}

// A whole non-negative decimal number, or -1.
long read_count(const char* text) {
    if (*text < '0' || *text > '9') return -1;
    errno = 0;
    char* end = nullptr;
    const long n = strtol(text, &end, 10);
    if (*end != '\0' || errno == ERANGE || n > INT_MAX) return -1;
    return n;
}

// Every start-up message: stdout, no line end.
int fail(const char* message) {
    fputs(message, stdout);
    fflush(stdout);
    return 1;
}

const char* load_error(int r) {
    switch (r) {
        case 1: return "*** Error Loading ROM! (Missing)";
        case 2: return "*** Error Loading ROM! (Invalid)";
        default: return "*** Error Loading ROM! (Unknown)";
    }
}

}  // namespace

void TI86_command_line(int argc, char** argv) {
    copy_arg(romname, "ti86.rom");
    for (int i = 1; i < argc; i++) {
        char tmps[256];
        copy_arg(tmps, argv[i]);
        for (char* c = tmps; *c; c++)
            if (*c >= 'A' && *c <= 'Z') *c = static_cast<char>(*c - 'A' + 'a');
        // The options that take a value; without one after them they are
        // ignored.
        const bool takes_value = !strcmp(tmps, "-rom") || !strcmp(tmps, "-ticks") ||
                                 !strcmp(tmps, "-shot") || !strcmp(tmps, "-scale") ||
                                 !strcmp(tmps, "-keys") || !strcmp(tmps, "-gif");
        if (takes_value && i + 1 >= argc) break;
        if (!strcmp(tmps, "/debug")) {
            run_type = 1;
        } else if (!strcmp(tmps, "/run")) {
            run_type = 0;
        } else if (!strcmp(tmps, "/xdebug")) {
            run_type = 2;
        } else if (!strcmp(tmps, "-rom")) {
            copy_arg(romname, argv[++i]);
        } else if (!strcmp(tmps, "-shot")) {
            copy_arg(shot_name, argv[++i]);
        } else if (!strcmp(tmps, "-ticks")) {
            const long n = read_count(argv[++i]);
            if (n > 0) run_ticks = n;
        } else if (!strcmp(tmps, "-vclock")) {
            run_vclock = true;
        } else if (!strcmp(tmps, "-keys")) {
            keys_option = argv[++i];
        } else if (!strcmp(tmps, "-gif")) {
            gif_option = argv[++i];
        } else if (!strcmp(tmps, "-scale")) {
            const long n = read_count(argv[++i]);
            if (n >= 0) graphics_scale = static_cast<int>(n);
        }
    }
}

int lorvane_main(int argc, char** argv) {
    run_type = 0;
    run_ticks = 0;
    shot_name[0] = '\0';
    run_vclock = false;
    keys_option = gif_option = nullptr;
    TI86_command_line(argc, argv);
    conio_term = &conio_curses_terminal;
    key_script keys;
    if (keys_option) {
        const std::string message = TI86_load_key_script(keys_option, keys);
        if (!message.empty()) return fail(message.c_str());
    }

    if (initZ80() != 0) return fail("*** Z80 vProcessor Error!");
    Z80_outp = Voutp;
    Z80_inp = Vinp;
    if (InitMem() != 0) {
        closeZ80();
        DelMem();
        return fail("*** Alloc Memory Error");
    }
    if (const int r = LoadCalc()) {
        closeZ80();
        DelMem();
        return fail(load_error(r));
    }

    if (run_type == 2) {
        run_ti86_xdebug();
        if (TI86_before_shutdown) TI86_before_shutdown();
        DelMem();
        closeZ80();
        return 0;
    }

    if (initkeys() != 0) {
        closeZ80();
        DelMem();
        return fail("*** Error Initializing Keyboard");
    }
    timer_follow_emulated_time(run_vclock && run_type == 0);
    if (inittimer() != 0) {
        closekeys();
        closeZ80();
        DelMem();
        return fail("*** Error Initializing Interrupt");
    }
    if (initgraph() != 0) {
        closetimer();
        closekeys();
        closeZ80();
        DelMem();
        return fail("*** Error Initializing Graphics");
    }

    TI86_default_colours();
    PCX_palette(&lcd_screen);
    setclr(1, &LCDBG);
    setclr(2, &LCDFG);
    timer_program(5965);
    clearscreen(0);
    PCX_put(&lcd_screen, lcdx, lcdy);
    draw_TI86_screen(windowx, windowy);
    nt = lt = t1 = t2 = timer_value;

    // A scripted run ends as the user would end it, by F12, so the loop
    // itself pays nothing for it.
    if (run_ticks > 0) host_script_key(timer_value + run_ticks, KEY_F12);
    TI86_schedule_key_script(keys, timer_value);
    int status = 0;
    if (gif_option && TI86_record_start(gif_option) != 0) {
        fprintf(stderr, "*** Error Writing GIF (%s)\n", gif_option);
        status = 1;
    }

    if (run_type == 1)
        run_ti86_debug();
    else if (timer_emulated_time())
        run_ti86_vclock();
    else
        run_ti86();

    if (TI86_recording()) {
        const std::string recorded = TI86_record_name();
        if (TI86_record_stop() != 0) {
            fprintf(stderr, "*** Error Writing GIF (%s)\n", recorded.c_str());
            status = 1;
        }
    }
    if (TI86_key_script_failures()) status = 1;
    if (TI86_before_shutdown) TI86_before_shutdown();
    if (shot_name[0] && save_png(shot_name) != 0) {
        fprintf(stderr, "*** Error Writing Screenshot (%s)\n", shot_name);
        status = 1;
    }
    host_script_clear();
    TI86_key_script_reset();

    timer_program(65535);
    closetimer();
    closekeys();
    closegraph();
    DelMem();
    closeZ80();
    fputs(banner, stdout);
    fflush(stdout);
    return status;
}
