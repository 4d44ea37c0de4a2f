// The register names of both debuggers' alter commands. The console reaches
// every register but the shadows by name and uses six of them as memory
// bases; the monitor's prompt knows fewer, and steps and addresses through
// SP, PC and HL only.
#include "cpu/z80.h"
#include "debugger/debug.h"

#include <cstring>

namespace {

constexpr unsigned kBoth = DEBUG_REG_CONSOLE | DEBUG_REG_MONITOR;
constexpr unsigned kPointer = DEBUG_REG_CONSOLE_BASE | DEBUG_REG_MONITOR_STEP | DEBUG_REG_MONITOR_BASE;

const DebugRegister kRegisters[] = {
    {"sp", &_SP, nullptr, kBoth | kPointer},
    {"pc", &_PC, nullptr, kBoth | kPointer},
    {"ix", &_IX, nullptr, kBoth | DEBUG_REG_CONSOLE_BASE},
    {"iy", &_IY, nullptr, kBoth | DEBUG_REG_CONSOLE_BASE},
    {"af", &_AF, nullptr, kBoth},
    {"bc", &_BC, nullptr, kBoth},
    {"de", &_DE, nullptr, kBoth | DEBUG_REG_CONSOLE_BASE},
    {"hl", &_HL, nullptr, kBoth | kPointer},
    {"a", nullptr, &_A, kBoth},
    {"f", nullptr, &_F, kBoth},
    {"b", nullptr, &_B, kBoth},
    {"c", nullptr, &_C, kBoth},
    {"d", nullptr, &_D, kBoth},
    {"e", nullptr, &_E, kBoth},
    {"h", nullptr, &_H, kBoth},
    {"l", nullptr, &_L, kBoth},
    {"r", nullptr, &_R, DEBUG_REG_CONSOLE},
    {"i", nullptr, &_I, DEBUG_REG_CONSOLE},
};

}  // namespace

const DebugRegister* debug_register(const char* name, unsigned use) {
    for (const DebugRegister& r : kRegisters)
        if ((r.uses & use) && std::strcmp(r.name, name) == 0) return &r;
    return nullptr;
}
