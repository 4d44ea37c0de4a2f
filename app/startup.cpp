// Start-up and shut-down.
//
// The key script of "-keys" is read first; then the sequence that the
// program shares with the page (app/sequence.h) sets up the machine,
// where the console debugger takes over when asked for, and otherwise the
// keyboard, the tick handler, the window, the colours, the tick rate and
// the first picture. The chosen run mode runs until the user leaves; the
// state is saved on the way out. Leaving undoes every step that was done,
// the key script last; a failing step undoes what came before it, then
// prints its message.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "app/app.h"
#include "app/sequence.h"
#include "cpu/z80.h"
#include "debugger/debug.h"
#include "host/gif.h"
#include "host/graphics.h"
#include "host/keyboard.h"
#include "host/png_write.h"
#include "host/screenshot.h"
#include "host/terminal.h"
#include "host/timer.h"
#include "host/typed_keys.h"
#include "host/vectors.h"
#include "host/window.h"
#include "host/write_error.h"
#include "machine/keypad_table.h"
#include "machine/ti86.h"
#include "runtime/keyscript.h"
#include "runtime/link_files.h"
#include "runtime/pacer.h"
#include "runtime/run.h"
#include "runtime/scripted.h"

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

int open_window() {
    const int r = initgraph();
    const int opened = graphics_window_scale();
    if (r == 0 && graphics_scale > 0 && opened > 0 && opened < graphics_scale)
        fprintf(stderr, "lorvane: -scale %d does not fit; the window opens at scale %d, the largest that does\n",
                graphics_scale, opened);
    return r;
}
constexpr TI86_window_backend sdl_window = {open_window, closegraph, graphics_window_problem};

void warn(const std::string& text) { fprintf(stderr, "%s\n", text.c_str()); }

// A failure's message line on standard output (standard error for the
// key script's, which are the user's own input), its cause on standard
// error.
void report(const std::string& message, const std::string& problem, FILE* message_to = stdout) {
    fprintf(message_to, "%s\n", message.c_str());
    fflush(message_to);
    if (!problem.empty()) fprintf(stderr, "%s\n", problem.c_str());
}

// Undoes every step that was done, the key script last.
void take_down() {
    TI86_take_down();
    TI86_key_script_reset();
}

// A file for the calculator ("-send", dropped on the window): a variable
// file waits for its turn; any other is refused by name and fault, on the
// status line and standard error.
void send_file(const char* path) {
    std::string refusal;
    if (!TI86_send_file(path, &refusal)) fprintf(stderr, "lorvane: %s\n", refusal.c_str());
}

// Sets up every step the run mode wants. Returns -1 when all are done, or
// the exit status after a failure, which is undone and reported.
int start_up() {
    if (read_key_script() != 0) {
        report(keys_message, keys_problem, stderr);
        return 1;
    }
    TI86_window = &sdl_window;
    graphics_file_dropped = send_file;
    timer_follow_emulated_time(run_vclock && run_type != 2);
    TI86_start_failure failure;
    if (TI86_start_up(run_type == 2, warn, &failure)) return -1;
    TI86_key_script_reset();
    report(failure.message, failure.problem);
    return 1;
}

// ---- Around the run ----------------------------------------------------------------

// The state on leaving the plain run or the monitor. Returns the exit status.
int save_on_leaving() {
    if (no_save) return 0;
    if (TI86_state_unread) {
        fprintf(stderr, "lorvane: %s was not read at start-up, so it is not replaced\n", TI86_state_file().c_str());
        return 0;
    }
    if (TI86_state_in_use) {
        fprintf(stderr, "lorvane: %s is in use by another copy of Lorvane, so it is not replaced\n",
                TI86_state_file().c_str());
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
    // The files to send wait for the calculator; a refused one is named
    // with its fault, and the others still go.
    for (const char* file : send_options) send_file(file);
    int status = 0;
    errno = 0;
    if (gif_option && TI86_record_start(gif_option) != 0) {
        fprintf(stderr, "*** Error Writing GIF (%s)\n", host_write_failure(gif_option).c_str());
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
        errno = 0;
        if (TI86_record_stop() != 0) {
            fprintf(stderr, "*** Error Writing GIF (%s)\n", host_write_failure(recorded).c_str());
            status = 1;
        }
    }
    if (TI86_key_script_failures()) status = 1;
    if (TI86_before_shutdown) TI86_before_shutdown();
    if (save_on_leaving() != 0) status = 1;
    errno = 0;
    if (shot_name[0] && save_png(shot_name) != 0) {
        fprintf(stderr, "*** Error Writing Screenshot (%s)\n", host_write_failure(shot_name).c_str());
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
    Z80_set_exact(0);
    TI86_gray = false;
    graphics_view = GRAPHICS_VIEW_PICTURE;
    keys_option = gif_option = nullptr;
    send_options.clear();
    TI86_fresh = false;
    TI86_state_name[0] = '\0';
    TI86_rom_in_data_folder = true;
    TI86_data_folder[0] = '\0';
    TI86_state_folder[0] = '\0';
    TI86_speed_reset();
    const int asked = TI86_command_line(argc, argv);
    if (asked != TI86_COMMAND_LINE_RUNS) return asked;
    // The emulated clock runs as fast as the host goes: no pace applies.
    if (run_vclock) TI86_paced = false;
    // Greyscale belongs to the plain run: the monitor shows the memory as
    // it is at each step.
    if (run_type != 0) TI86_gray = false;
    // The backends hang in: the terminal, and the PNG and GIF writers.
    conio_term = &conio_curses_terminal;
    // Typed characters press the keys the key table gives them; a paste
    // types as a key script.
    typed_keys_character = TI86_character_key;
    typed_keys_paste = TI86_paste;
    screenshot_writer = png_write_rgb;
    gif_backend = &giflib_writer;
    TI86_find_folders();

    const int failed = start_up();
    if (failed >= 0) return failed;
    // A run that will not save keeps no other copy from saving.
    if (no_save) TI86_state_release();
    const int status = run_mode();
    take_down();
    if (run_type != 2) {
        fputs(banner, stdout);
        fflush(stdout);
    }
    return status;
}
