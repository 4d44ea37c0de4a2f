// How long the built-in ROM takes over its slowest functions, on the
// emulated clock: for each calculation, the ticks of the 200 Hz timer from
// the moment ENTER goes down until the calculator sits in the HALT of its
// main loop again with the result drawn (the key's two debounce scans
// included). Emulated time, so the figures are the same on any machine.
//
//   romspeed [EXPRESSION-KEYS]...
//
// Without arguments it measures a fixed list; each argument is a key script
// typed before ENTER ("2.5^3.5", "{2nd}{SIN}.5").
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <unistd.h>

#include "app/app.h"
#include "cpu/z80.h"
#include "host/graphics.h"
#include "host/keyboard.h"
#include "host/timer.h"
#include "host/vectors.h"
#include "machine/ti86.h"
#include "runtime/keyscript.h"
#include "runtime/run.h"

namespace {

constexpr long boot_ticks = 40;  // the ROM draws its first screen in about 20
constexpr long key_ticks = 6;    // each key 3 ticks down and 3 up
constexpr long bound = 400;      // ticks after ENTER that a run may take

// Filled at each tick after ENTER: whether its interrupt found the
// processor busy, that is not returning into a HALT.
uint32_t last_accepted;
std::vector<bool> busy;

void sample(int) {
    const bool taken = Z80_accepted != last_accepted;
    last_accepted = Z80_accepted;
    const uint16_t back = uint16_t(Z80_peek(_SP) | Z80_peek(uint16_t(_SP + 1)) << 8);
    busy.push_back(!(taken && Z80_peek(uint16_t(back - 1)) == 0x76));
}

// Ticks from ENTER to the result, or -1 when the run did not settle.
long measure(const std::string& keys) {
    key_script parsed;
    const std::string script = "{wait " + std::to_string(boot_ticks) + "}" + keys + "{ENTER}";
    if (!TI86_parse_key_script(script, parsed).empty()) return -1;
    const long enter = parsed.length - key_ticks;
    // Each run starts from a machine as fresh as the program's start.
    TI86_program_reset();
    busy.clear();
    last_accepted = Z80_accepted;
    for (long t = enter; t <= enter + bound; t++) host_script_call(t, sample, 0);
    const std::string ticks = std::to_string(enter + bound + 1);
    const char* argv[] = {"romspeed", "-vclock", "-fresh", "-nosave", "-keys", script.c_str(), "-ticks", ticks.c_str()};
    if (lorvane_main(8, const_cast<char**>(argv)) != 0) return -1;
    // The last busy tick ends the calculation; the next one shows it idle.
    for (long i = long(busy.size()) - 1; i >= 0; i--)
        if (busy[size_t(i)]) return i + 1 < long(busy.size()) ? i + 1 : -1;
    return -1;
}

}  // namespace

int main(int argc, char** argv) {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    if (chdir(LORVANE_RUN_DIR) != 0) {
        fprintf(stderr, "romspeed: cannot enter %s\n", LORVANE_RUN_DIR);
        return 1;
    }
    std::vector<std::string> cases;
    for (int i = 1; i < argc; i++) cases.push_back(argv[i]);
    if (cases.empty())
        cases = {"2.5^3.5",    "{2nd}{SIN}.5", "{2nd}{COS}.5", "{2nd}{TAN}10", "{LN}7",       "{LOG}2",
                 "{2nd}{LN}1", "{2nd}{LOG}.5", "{SIN}1",       "{TAN}1",       "{2nd}{x^2}2", "1.0001^9999"};
    for (const std::string& keys : cases) {
        const long t = measure(keys);
        if (t < 0)
            printf("%-24s did not settle within %ld ticks\n", keys.c_str(), bound);
        else
            printf("%-24s %3ld ticks (%ld ms)\n", keys.c_str(), t, t * 5);
    }
    return 0;
}
