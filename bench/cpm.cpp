// cpm [-exact] [-limit N] PROGRAM.com: runs a CP/M program on the processor
// alone, through the batch entry, with the two console services of BDOS
// (C = 2: the character in E; C = 9: the string at DE up to "$") and the end
// at a jump to 0. The last line gives the instructions run and the rate.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "cpu/z80.h"

namespace {

uint8_t memory[0x10000];
constexpr uint16_t bdos = 0xFE00;  // OUT (0),A; RET

void bdos_call(uint32_t port, uint32_t) {
    if ((port & 0xFF) != 0) return;
    if (_C == 2) std::putchar(_E);
    if (_C == 9)
        for (uint16_t a = _DE; memory[a] != '$'; a++) std::putchar(memory[a]);
}

uint32_t no_input(uint32_t) { return 0xFF; }

int usage(const char* why) {
    std::fprintf(stderr, "cpm: %s\nusage: cpm [-exact] [-limit N] PROGRAM.com\n", why);
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    bool exact = false;
    unsigned long long limit = 0;
    const char* name = nullptr;
    for (int i = 1; i < argc; i++) {
        if (!std::strcmp(argv[i], "-exact")) {
            exact = true;
        } else if (!std::strcmp(argv[i], "-limit") && i + 1 < argc) {
            char* end = nullptr;
            limit = std::strtoull(argv[++i], &end, 10);
            if (*end || !*argv[i]) return usage("-limit needs a whole number");
        } else if (argv[i][0] == '-' || name) {
            return usage((std::string("unknown argument ") + argv[i]).c_str());
        } else {
            name = argv[i];
        }
    }
    if (!name) return usage("no program named");
    FILE* f = std::fopen(name, "rb");
    if (!f) {
        std::perror(name);
        return 1;
    }
    const size_t size = std::fread(memory + 0x100, 1, sizeof memory - 0x100 - 0x200, f);
    std::fclose(f);
    if (size == 0) return usage("an empty program");

    memory[0x0000] = 0x76;  // the warm start: HALT ends the run
    memory[0x0005] = 0xC3;  // JP bdos
    memory[0x0006] = uint8_t(bdos);
    memory[0x0007] = uint8_t(bdos >> 8);
    const uint8_t service[] = {0xD3, 0x00, 0xC9};
    std::memcpy(memory + bdos, service, sizeof service);

    Z80_map_flat(memory);
    Z80_outp = bdos_call;
    Z80_inp = no_input;
    Z80_set_exact(exact);
    _PC = 0x100;
    _SP = bdos;

    const auto start = std::chrono::steady_clock::now();
    unsigned long long ran = 0;
    while (!halted && (limit == 0 || ran < limit)) {
        const unsigned long long left = limit ? limit - ran : 1u << 24;
        ran += Z80_run(uint32_t(left < (1u << 24) ? left : 1u << 24));
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::fflush(stdout);
    std::printf("\ncpm: %llu instructions in %.2f s, %.1f million a second (%s)\n", ran, seconds,
                seconds > 0 ? ran / seconds / 1e6 : 0.0, exact ? "exact" : "own rules");
    return 0;
}
