// z80bench: how fast the processor runs a fixed mix of Z80 code.
//
// The mix is a program of the project's own, a loop that never ends: 8-bit
// arithmetic, 16-bit arithmetic, BCD counting with DAA, a block copy with
// LDIR and a byte-by-byte copy, CB bit operations, an IX/IY-indexed loop,
// and calls and returns. A second program, a short loop of seven
// instructions that all have an operand byte (immediate loads, immediate
// arithmetic, a relative jump), shows what moving PC past operands costs
// and how well the one dispatch site of the step follows a short loop whose
// instructions take no branches of their own. Both run once with the
// step and once with the batch entry Z80_run, in batches of 100,000
// instructions. Each runs in 64 KB of flat, writable memory for a fixed
// number of instructions; every pass prints million instructions per
// second and nanoseconds per instruction, the best of a few rounds, and
// beside them the same under -exact (where every pass of LDIR counts as an
// instruction of its own).
//
// A last pass runs the mix in the plain run's own loop (batches of
// Z80_run, its tick and key tests, a redraw of the LCD and status line
// every 13 ticks into a frame buffer without a window) for seven seconds of
// the 200 Hz timer, and prints the loop's own instruction count for the
// best full second after the first: the figure the status line shows; then
// what the loop costs beyond the bare step and the batch entry. The paced
// pass runs the mix in the same loop at -speed 100 for four seconds and
// prints how many emulated seconds passed per real second (1 is exact) and
// the host CPU the run took.
//
// Usage: z80bench [instructions per round]
#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "cpu/z80.h"
#include "cpu/z80_tstates.h"
#include "host/graphics.h"
#include "host/keyboard.h"
#include "host/timer.h"
#include "host/vectors.h"
#include "machine/ti86.h"
#include "runtime/pacer.h"
#include "runtime/run.h"

namespace {

// Assembled from the listing in the comments (address, instruction).
const uint8_t mix[] = {
    0x31, 0xF0, 0xFF,       // 0000  ld sp, 0xFFF0
    // main:
    0x06, 0xC8,             // 0003  ld b, 200 ; 8-bit arithmetic
    0xAF,                   // 0005  xor a
    0x80,                   // 0006  loop8: add a, b
    0xCE, 0x03,             // 0007  adc a, 3
    0xD6, 0x07,             // 0009  sub 7
    0xE6, 0x7F,             // 000B  and 0x7F
    0xA9,                   // 000D  xor c
    0xF6, 0x01,             // 000E  or 1
    0x0C,                   // 0010  inc c
    0x15,                   // 0011  dec d
    0xBB,                   // 0012  cp e
    0x10, 0xF1,             // 0013  djnz loop8
    0x21, 0x00, 0x00,       // 0015  ld hl, 0 ; 16-bit arithmetic
    0x11, 0xD2, 0x04,       // 0018  ld de, 1234
    0x01, 0x64, 0x00,       // 001B  ld bc, 100
    0x19,                   // 001E  loop16: add hl, de
    0x13,                   // 001F  inc de
    0x0B,                   // 0020  dec bc
    0x78,                   // 0021  ld a, b
    0xB1,                   // 0022  or c
    0x20, 0xF9,             // 0023  jr nz, loop16
    0x06, 0x32,             // 0025  ld b, 50 ; BCD counting
    0xAF,                   // 0027  xor a
    0xC6, 0x01,             // 0028  bcd: add a, 1
    0x27,                   // 002A  daa
    0x10, 0xFB,             // 002B  djnz bcd
    0x21, 0x00, 0x80,       // 002D  ld hl, 0x8000 ; block copy
    0x11, 0x00, 0x90,       // 0030  ld de, 0x9000
    0x01, 0x20, 0x00,       // 0033  ld bc, 32
    0xED, 0xB0,             // 0036  ldir
    0x21, 0x00, 0x80,       // 0038  ld hl, 0x8000 ; byte-by-byte copy
    0x11, 0x00, 0xA0,       // 003B  ld de, 0xA000
    0x06, 0x40,             // 003E  ld b, 64
    0x7E,                   // 0040  copy: ld a, (hl)
    0x12,                   // 0041  ld (de), a
    0x23,                   // 0042  inc hl
    0x13,                   // 0043  inc de
    0x10, 0xFA,             // 0044  djnz copy
    0x06, 0x40,             // 0046  ld b, 64 ; bit operations
    0x0E, 0x5A,             // 0048  ld c, 0x5A
    0xCB, 0x01,             // 004A  bits: rlc c
    0xCB, 0x3A,             // 004C  srl d
    0xCB, 0x59,             // 004E  bit 3, c
    0x28, 0x02,             // 0050  jr z, skip
    0xCB, 0xCB,             // 0052  set 1, e
    0xCB, 0xBB,             // 0054  skip: res 7, e
    0xCB, 0x14,             // 0056  rl h
    0x10, 0xF0,             // 0058  djnz bits
    0xDD, 0x21, 0x00, 0x80, // 005A  ld ix, 0x8000 ; indexed loop
    0xFD, 0x21, 0x00, 0xA0, // 005E  ld iy, 0xA000
    0x06, 0x20,             // 0062  ld b, 32
    0xDD, 0x7E, 0x00,       // 0064  index: ld a, (ix+0)
    0xDD, 0x86, 0x01,       // 0067  add a, (ix+1)
    0xFD, 0x77, 0x00,       // 006A  ld (iy+0), a
    0xDD, 0x23,             // 006D  inc ix
    0xFD, 0x23,             // 006F  inc iy
    0x10, 0xF1,             // 0071  djnz index
    0x06, 0x20,             // 0073  ld b, 32 ; calls and returns
    0xCD, 0x7D, 0x00,       // 0075  calls: call sub1
    0x10, 0xFB,             // 0078  djnz calls
    0xC3, 0x03, 0x00,       // 007A  jp main
    0xC5,                   // 007D  sub1: push bc
    0x78,                   // 007E  ld a, b
    0x0F,                   // 007F  rrca
    0xC1,                   // 0080  pop bc
    0xC9,                   // 0081  ret
};

// The short loop: every instruction has an operand byte.
const uint8_t short_loop[] = {
    0x31, 0xF0, 0xFF,       // 0000  ld sp, 0xFFF0
    0x3E, 0x05,             // 0003  loop: ld a, 5
    0xC6, 0x03,             // 0005  add a, 3
    0x06, 0x07,             // 0007  ld b, 7
    0x0E, 0x09,             // 0009  ld c, 9
    0xE6, 0x0F,             // 000B  and 0x0F
    0xFE, 0x08,             // 000D  cp 8
    0x18, 0xF2,             // 000F  jr loop
};

struct Program {
    const uint8_t* code;
    std::size_t size;
};

constexpr long default_instructions = 200'000'000;
constexpr int rounds = 3;

uint8_t memory[0x10000];

void no_output(uint32_t, uint32_t) {}
uint32_t no_input(uint32_t) { return 0xFF; }

// A fresh processor on flat RAM with the program at address 0.
void load_program(const Program& program) {
    std::memset(&Z80_regs, 0, sizeof Z80_regs);
    std::memset(memory, 0, sizeof memory);
    std::memcpy(memory, program.code, program.size);
    for (int i = 0; i < 0x100; i++) memory[0x8000 + i] = uint8_t(i * 7);
    Z80_map_flat(memory);
    Z80_outp = no_output;
    Z80_inp = no_input;
}

// A fast figure from a broken processor is worth nothing: after a round
// the program must still be inside its own code with its stack in place.
bool still_running(const Program& program) {
    bool in_code = _PC < program.size;
    bool stack_in_place = _SP == 0xFFF0 || _SP == 0xFFEE || _SP == 0xFFEC;
    return in_code && stack_in_place && !halted;
}

// The bare step: nothing but Z80_vProcessor in a loop.
void bare_step(long instructions) {
    for (long i = 0; i < instructions; i++) Z80_vProcessor();
}

// The batch entry, in batches as long as the plain run's.
void batch_run(long instructions) {
    while (instructions > 0) instructions -= Z80_run(uint32_t(std::min<long>(instructions, 100'000)));
}

// The step with its T-state count, as paced and emulated-clock runs use it.
void counted_step(long instructions) {
    uint64_t tstates = 0;
    for (long i = 0; i < instructions; i++) tstates += Z80_tstep();
    if (tstates == 0) std::fprintf(stderr, "no T-states counted\n");
}

struct Pass {
    const char* name;
    Program program;
    void (*run)(long instructions);
};

const Pass passes[] = {
    {"bare step", {mix, sizeof mix}, bare_step},
    {"short loop", {short_loop, sizeof short_loop}, bare_step},
    {"batch", {mix, sizeof mix}, batch_run},
    {"short batch", {short_loop, sizeof short_loop}, batch_run},
    {"counted step", {mix, sizeof mix}, counted_step},
};

// The plain run's loop on the mix for `seconds` of the tick thread: the
// step's safe point services the ticks, and a scripted F12 ends the loop.
// `run` calls run_ti86, so that a pass can time the loop alone; `each_second`
// runs a tick after each full second but the last. False when the machine
// could not start or the program went astray.
template <typename Run>
bool run_mix_loop(int seconds, Run run, void (*each_second)(int) = nullptr) {
    load_program({mix, sizeof mix});
    keyboard_reset();  // the F12 that ended the last run is still down
    if (graphics_alloc() != 0 || initZ80() != 0 || initkeys() != 0 || inittimer() != 0) return false;
    timer_program(5965);
    const long start = timer_value;
    t1 = nt = lt = t2 = start;
    frm_rate = frame_rate = 0;
    if (each_second)
        for (int s = 1; s < seconds; s++) host_script_call(start + s * refresh_rate + 1, each_second, s);
    host_script_key(start + seconds * refresh_rate, KEY_F12);
    run();
    timer_program(65535);
    closetimer();
    closekeys();
    closeZ80();
    graphics_free();
    return still_running({mix, sizeof mix});
}

// The plain run's loop: the instructions of its best full second after the
// first (which starts the machine), or -1. One second is one figure of a
// loaded host, so the best of several stands for the loop.
constexpr int loop_seconds = 7;
long best_second = 0;

void note_second(int second) {
    if (second > 1) best_second = std::max<long>(best_second, frame_rate);
}

long emulation_loop_rate() {
    best_second = 0;
    return run_mix_loop(loop_seconds, run_ti86, note_second) ? best_second : -1;
}

// ---- The run loop's own cost and the paced run -----------------------------

// The host's CPU time used by the whole process (every thread), in seconds.
double process_cpu_seconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

// What the run loop costs beyond the bare step and beyond the batch entry
// on the same mix: its time per instruction against theirs.
void print_loop_cost(double bare_mips, double batch_mips, long loop_rate) {
    const double loop_mips = double(loop_rate) / 1e6;
    std::printf("%-12s %+8.1f %% time per instruction against the bare step, %+.1f %% against the batch\n",
                "loop cost", 100 * (bare_mips / loop_mips - 1), 100 * (batch_mips / loop_mips - 1));
}

// The plain run paced at -speed 100 on the mix for `seconds` of the tick
// thread: emulated seconds per real second (1 is exact) and the host CPU
// it takes, as a share of one core. False when the program went astray.
bool print_paced_run(int seconds) {
    TI86_speed = 100;
    TI86_paced = true;
    TI86_paced_tstates = 0;
    std::chrono::duration<double> real{};
    double cpu = 0;
    const bool ran = run_mix_loop(seconds, [&] {
        const double cpu_before = process_cpu_seconds();
        const auto real_before = std::chrono::steady_clock::now();
        run_ti86();
        real = std::chrono::steady_clock::now() - real_before;
        cpu = process_cpu_seconds() - cpu_before;
    });
    const double emulated = double(TI86_paced_tstates) / (TI86_TSTATES_PER_TICK * refresh_rate);
    TI86_speed_reset();
    if (!ran) return false;
    std::printf("%-12s %8.4f emulated seconds per real second over %.2f s, host CPU %.1f %% of a core\n",
                "paced 100%", emulated / real.count(), real.count(), 100 * cpu / real.count());
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    long instructions = default_instructions;
    if (argc > 1) {
        char* end = nullptr;
        instructions = std::strtol(argv[1], &end, 10);
        if (!end || *end || instructions <= 0) {
            std::fprintf(stderr, "usage: %s [instructions per round]\n", argv[0]);
            return 2;
        }
    }
    std::printf("z80bench: %ld instructions per round, best of %d rounds\n", instructions, rounds);
    double bare_mips = 0, batch_mips = 0;  // the step and the batch entry on the mix
    for (const Pass& pass : passes) {
        // The emulator's own rules, then -exact, round by round, so that a
        // change of the machine's load falls on both.
        double bests[2] = {0, 0};
        for (int round = 0; round < rounds; round++) {
            for (int exact = 0; exact < 2; exact++) {
                Z80_set_exact(exact);
                load_program(pass.program);
                auto start = std::chrono::steady_clock::now();
                pass.run(instructions);
                std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
                if (round == 0 || took.count() < bests[exact]) bests[exact] = took.count();
                if (!still_running(pass.program)) {
                    std::fprintf(stderr, "%s%s: the program went astray (PC=%04X SP=%04X)\n", pass.name,
                                 exact ? " (exact)" : "", _PC, _SP);
                    return 1;
                }
            }
        }
        Z80_set_exact(0);
        const double best = bests[0];
        std::printf("%-12s %8.1f million instructions per second %7.2f ns per instruction; exact %6.1f (%+.1f %%)\n",
                    pass.name, instructions / best / 1e6, best * 1e9 / instructions, instructions / bests[1] / 1e6,
                    100 * (best / bests[1] - 1));
        if (pass.program.code == mix && pass.run == bare_step) bare_mips = instructions / best / 1e6;
        if (pass.program.code == mix && pass.run == batch_run) batch_mips = instructions / best / 1e6;
    }
    const long rate = emulation_loop_rate();
    if (rate <= 0) {
        std::fprintf(stderr, "emulation loop: the program went astray (PC=%04X SP=%04X)\n", _PC, _SP);
        return 1;
    }
    std::printf("%-12s %8.1f million instructions per second %7.2f ns per instruction; best of %d seconds\n",
                "run loop", rate / 1e6, 1e9 / rate, loop_seconds - 1);
    print_loop_cost(bare_mips, batch_mips, rate);
    if (!print_paced_run(4)) {
        std::fprintf(stderr, "paced run: the program went astray (PC=%04X SP=%04X)\n", _PC, _SP);
        return 1;
    }
    return 0;
}
