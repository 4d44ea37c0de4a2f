// Start-up and shut-down: the steps stand in one table, and what undoes
// them in a second one, in the order of shut-down.
#include "app/sequence.h"

#include "cpu/z80.h"
#include "host/graphics.h"
#include "host/keyboard.h"
#include "host/pcx.h"
#include "host/timer.h"
#include "host/vectors.h"
#include "machine/ti86.h"
#include "runtime/link_files.h"
#include "runtime/run.h"

const TI86_window_backend* TI86_window = nullptr;

namespace {

// The ports, and the computer at the other end of the link cable.
int set_ports() {
    Z80_outp = Voutp;
    Z80_inp = Vinp;
    TI86_link_plug_in();
    return 0;
}

int open_window() { return TI86_window && TI86_window->open ? TI86_window->open() : 1; }
void close_window() {
    if (TI86_window && TI86_window->close) TI86_window->close();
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

std::string memory_problem(int r) {
    if (r == 2) return TI86_picture_problem();
    return "lorvane: not enough memory for the calculator's " + std::to_string(TI86_MEMORY_SIZE / 1024) + " KB";
}
std::string load_problem(int) { return TI86_file_problem(); }
std::string window_problem(int) { return TI86_window && TI86_window->problem ? TI86_window->problem() : ""; }

// A picture that is not whole still loads, with a word; a load that
// succeeds may still have something to say about its files.
std::string picture_warning() { return TI86_picture_warning(); }
std::string load_warning() { return TI86_file_problem(); }

struct Step {
    bool calculator;                        // the calculator's own, also done for the console debugger
    int (*set_up)();                        // 0 when done
    bool undo_failed;                       // a failed set-up may have done part: undo it too
    const char* message;                    // the line that words a failure
    std::string (*message_of)(int result);  // in place of message, by result
    std::string (*problem)(int result);     // the cause, naming the file
    std::string (*warning)();               // what a set-up that succeeds may have to say
};

const Step steps[] = {
    {true, initZ80, false, "*** Z80 vProcessor Error!", nullptr, nullptr, nullptr},
    {true, set_ports, false, "", nullptr, nullptr, nullptr},
    {true, TI86_init_memory, true, "*** Alloc Memory Error", nullptr, memory_problem, picture_warning},
    {true, LoadCalc, false, "", load_message, load_problem, load_warning},
    {false, initkeys, false, "*** Error Initializing Keyboard", nullptr, nullptr, nullptr},
    {false, inittimer, false, "*** Error Initializing Interrupt", nullptr, nullptr, nullptr},
    {false, open_window, false, "*** Error Initializing Graphics", nullptr, window_problem, nullptr},
    {false, set_colours, false, "", nullptr, nullptr, nullptr},
    {false, start_ticking, false, "", nullptr, nullptr, nullptr},
    {false, draw_first_picture, false, "", nullptr, nullptr, nullptr},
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
    {inittimer, closetimer},
    {initkeys, closekeys},
    {open_window, close_window},
    {initZ80, closeZ80},
    {TI86_init_memory, TI86_free_memory},
};

bool done[step_count];  // which steps are set up, failed ones to undo included

}  // namespace

void TI86_take_down() {
    for (const Undo& u : shut_down)
        for (int i = 0; i < step_count; i++)
            if (steps[i].set_up == u.set_up && done[i]) {
                u.take_down();
                done[i] = false;
            }
}

bool TI86_start_up(bool calculator_only, void (*warn)(const std::string&), TI86_start_failure* failure) {
    for (bool& d : done) d = false;
    for (int i = 0; i < step_count; i++) {
        const Step& s = steps[i];
        if (calculator_only && !s.calculator) continue;
        const int r = s.set_up();
        done[i] = r == 0 || s.undo_failed;
        if (r == 0) {
            if (s.warning && warn) {
                const std::string said = s.warning();
                if (!said.empty()) warn(said);
            }
            continue;
        }
        TI86_take_down();
        failure->set_up = s.set_up;
        failure->result = r;
        failure->message = s.message_of ? s.message_of(r) : s.message;
        failure->problem = s.problem ? s.problem(r) : "";
        return false;
    }
    return true;
}
