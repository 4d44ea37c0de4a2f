// Start-up and shut-down.
//
// The machine comes first: the processor's interrupt handler, the port
// hooks, the memory with its start-up mapping and the calculator picture,
// then the ROM image or the saved state. The console debugger takes over
// here when asked for. Otherwise the host follows (keyboard, tick handler,
// graphics), then the LCD colours, the picture's palette, the 200 Hz tick
// rate and the first picture, and the chosen run mode runs until the user
// leaves; the state is saved on the way out. The steps stand in one table,
// and what undoes them in a second one, in the order of shut-down: leaving
// undoes every step that was done in that order, and a failing step undoes
// the same way what came before it, then prints its message.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "app/app.h"
#include "cpu/z80.h"
#include "debugger/debug.h"
#include "host/gif.h"
#include "host/graphics.h"
#include "host/keyboard.h"
#include "host/pcx.h"
#include "host/png_write.h"
#include "host/screenshot.h"
#include "host/terminal.h"
#include "host/timer.h"
#include "host/vectors.h"
#include "host/window.h"
#include "machine/keyscript.h"
#include "machine/pacer.h"
#include "machine/scripted.h"
#include "machine/ti86.h"

void (*TI86_before_shutdown)() = nullptr;

namespace {

constexpr const char* banner = "Lorvane TI-86 emulator\n";

// ---- The steps -------------------------------------------------------------------

key_script keys;           // from "-keys"
std::string keys_message;  // why it could not be read
std::string keys_problem;  // what is wrong with the file of "-keys @FILE"

int read_key_script() {
    keys = key_script{};
    keys_message.clear();
    keys_problem.clear();
    if (!keys_option) return 0;
    const char* file = keys_option[0] == '@' ? keys_option + 1 : nullptr;
    // A folder opens, and would read as an empty script.
    struct stat st;
    if (file && stat(file, &st) == 0 && S_ISDIR(st.st_mode)) {
        keys_message = std::string("*** Error Reading Key Script (") + file + ")";
        keys_problem = std::string(file) + ": a folder, not a key script";
        return 1;
    }
    keys_message = TI86_load_key_script(keys_option, keys);
    if (file && !keys_message.empty() && access(file, R_OK) != 0)
        keys_problem = std::string(file) + ": " + (errno == ENOENT ? "not found" : strerror(errno));
    return keys_message.empty() ? 0 : 1;
}
void forget_key_script() { TI86_key_script_reset(); }

int set_ports() {
    Z80_outp = Voutp;
    Z80_inp = Vinp;
    return 0;
}

// Memory, start-up mapping and picture; a picture that is not whole still
// loads, with a word.
int init_memory() {
    const int r = InitMem();
    if (r == 0 && !TI86_picture_warning().empty()) fprintf(stderr, "%s\n", TI86_picture_warning().c_str());
    return r;
}

int load_calculator() {
    const int r = LoadCalc();
    // A load that succeeds may still have something to say about its files.
    if (r == 0 && *TI86_file_problem()) fprintf(stderr, "%s\n", TI86_file_problem());
    return r;
}

int start_timer() {
    timer_follow_emulated_time(run_vclock && run_type != 2);
    return inittimer();
}

int open_window() {
    const int r = initgraph();
    const int opened = graphics_window_scale();
    if (r == 0 && graphics_scale > 0 && opened > 0 && opened < graphics_scale)
        fprintf(stderr, "lorvane: -scale %d does not fit; the window opens at scale %d, the largest that does\n",
                graphics_scale, opened);
    return r;
}

// The LCD colours over the picture's palette, whose entries 1 and 2 they
// replace.
int set_colours() {
    TI86_default_colours();
    PCX_palette(&lcd_screen);
    setclr(1, &LCDBG);
    setclr(2, &LCDFG);
    return 0;
}

int start_ticking() {
    timer_program(5965);
    return 0;
}
void stop_ticking() { timer_program(65535); }

int draw_first_picture() {
    clearscreen(0);
    PCX_put(&lcd_screen, lcdx, lcdy);
    draw_TI86_screen(windowx, windowy);
    return 0;
}

std::string load_message(int r) {
    switch (r) {
        case 1: return "*** Error Loading ROM! (Missing)";
        case 2: return "*** Error Loading ROM! (Invalid)";
        default: return "*** Error Loading ROM! (Unknown)";
    }
}
std::string key_script_message(int) { return keys_message; }
std::string key_script_problem(int) { return keys_problem; }

std::string memory_problem(int r) {
    if (r == 2) return TI86_picture_problem();
    return "lorvane: not enough memory for the calculator's " + std::to_string(TI86_MEMORY_SIZE / 1024) + " KB";
}
std::string load_problem(int) { return TI86_file_problem(); }
std::string window_problem(int) { return graphics_window_problem(); }

struct Step {
    bool console;                           // also done for the console debugger
    int (*set_up)();                        // 0 when done
    bool undo_failed;                       // a failed set-up may have done part: undo it too
    const char* message;                    // the line printed when set_up fails
    std::string (*message_of)(int result);  // in place of message, by result
    std::string (*problem)(int result);     // the cause, naming the file
};

const Step steps[] = {
    {true, read_key_script, false, "", key_script_message, key_script_problem},
    {true, initZ80, false, "*** Z80 vProcessor Error!", nullptr, nullptr},
    {true, set_ports, false, "", nullptr, nullptr},
    {true, init_memory, true, "*** Alloc Memory Error", nullptr, memory_problem},
    {true, load_calculator, false, "", load_message, load_problem},
    {false, initkeys, false, "*** Error Initializing Keyboard", nullptr, nullptr},
    {false, start_timer, false, "*** Error Initializing Interrupt", nullptr, nullptr},
    {false, open_window, false, "*** Error Initializing Graphics", nullptr, window_problem},
    {false, set_colours, false, "", nullptr, nullptr},
    {false, start_ticking, false, "", nullptr, nullptr},
    {false, draw_first_picture, false, "", nullptr, nullptr},
};
constexpr int step_count = int(sizeof steps / sizeof steps[0]);

// Shut-down, in its order; each entry undoes the step whose set-up it names.
// The PC timer goes back to its standard rate first, then the tick handler
// and the keyboard handler leave their vectors, and only then the window
// closes. The processor's handler leaves before the memory goes, since that
// handler pushes into the memory behind the bank table. A step without an
// entry has nothing to undo.
struct Undo {
    int (*set_up)();
    void (*take_down)();
};
const Undo shut_down[] = {
    {start_ticking, stop_ticking},
    {start_timer, closetimer},
    {initkeys, closekeys},
    {open_window, closegraph},
    {initZ80, closeZ80},
    {init_memory, DelMem},
    {read_key_script, forget_key_script},
};

bool done[step_count];  // which steps are set up, failed ones to undo included

bool wanted(const Step& s) { return s.console || run_type != 2; }

// Undoes every step that was done, in the order of shut-down.
void take_down() {
    for (const Undo& u : shut_down)
        for (int i = 0; i < step_count; i++)
            if (steps[i].set_up == u.set_up && done[i]) {
                u.take_down();
                done[i] = false;
            }
}

// Sets up every step the run mode wants. Returns -1 when all are done, or
// the exit status after a failure, which is undone and reported: the message
// line on standard output, the cause on standard error.
int start_up() {
    for (bool& d : done) d = false;
    for (int i = 0; i < step_count; i++) {
        const Step& s = steps[i];
        if (!wanted(s)) continue;
        const int r = s.set_up();
        done[i] = r == 0 || s.undo_failed;
        if (r == 0) continue;
        take_down();
        fprintf(stdout, "%s\n", s.message_of ? s.message_of(r).c_str() : s.message);
        fflush(stdout);
        const std::string problem = s.problem ? s.problem(r) : "";
        if (!problem.empty()) fprintf(stderr, "%s\n", problem.c_str());
        return 1;
    }
    return -1;
}

// ---- Around the run ----------------------------------------------------------------

// When the picture is not in the current folder but beside the program,
// the program's folder holds the data files.
void find_run_folder() {
    struct stat st;
    if (stat("lcd.pcx", &st) == 0 || errno != ENOENT) return;
    char exe[sizeof TI86_data_folder];
    const ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
    if (n <= 0) return;
    exe[n] = '\0';
    char* slash = strrchr(exe, '/');
    if (!slash) return;
    slash[1] = '\0';
    if (stat((std::string(exe) + "lcd.pcx").c_str(), &st) != 0) return;
    strcpy(TI86_data_folder, exe);
    fprintf(stderr, "lorvane: lcd.pcx is not in the current folder; using the files in %s\n", exe);
}

// The state on leaving the plain run or the monitor. Returns the exit status.
int save_on_leaving() {
    if (no_save) return 0;
    if (TI86_state_unread) {
        fprintf(stderr, "lorvane: %s was not read at start-up, so it is not replaced\n",
                TI86_data_file("ti86.sta").c_str());
        return 0;
    }
    if (SaveCalc() == 0) return 0;
    fprintf(stderr, "%s\n", TI86_save_failure().c_str());
    return 1;
}

int run_mode() {
    if (run_type == 2) {
        run_ti86_xdebug();
        if (TI86_before_shutdown) TI86_before_shutdown();
        return 0;
    }
    nt = lt = t1 = t2 = timer_value;
    // A scripted run ends as the user would end it, by F12, so the loop
    // itself pays nothing for it.
    if (run_ticks > 0) host_script_key(timer_value + run_ticks, KEY_F12);
    TI86_schedule_key_script(keys, timer_value, run_type == 0);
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
    if (save_on_leaving() != 0) status = 1;
    if (shot_name[0] && save_png(shot_name) != 0) {
        fprintf(stderr, "*** Error Writing Screenshot (%s)\n", shot_name);
        status = 1;
    }
    host_script_clear();
    return status;
}

}  // namespace

int lorvane_main(int argc, char** argv) {
    run_type = 0;
    run_ticks = 0;
    shot_name[0] = '\0';
    no_save = false;
    run_vclock = false;
    keys_option = gif_option = nullptr;
    TI86_fresh = false;
    TI86_rom_in_data_folder = true;
    TI86_data_folder[0] = '\0';
    TI86_speed_reset();
    const int asked = TI86_command_line(argc, argv);
    if (asked != TI86_COMMAND_LINE_RUNS) return asked;
    // The emulated clock runs as fast as the host goes: no pace applies.
    if (run_vclock) TI86_paced = false;
    // The backends hang in: the terminal, and the PNG and GIF writers.
    conio_term = &conio_curses_terminal;
    screenshot_writer = png_write_rgb;
    gif_backend = &giflib_writer;
    find_run_folder();

    const int failed = start_up();
    if (failed >= 0) return failed;
    const int status = run_mode();
    take_down();
    if (run_type != 2) {
        fputs(banner, stdout);
        fflush(stdout);
    }
    return status;
}
