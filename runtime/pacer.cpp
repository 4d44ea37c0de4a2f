// The pacer's arithmetic; see pacer.h.
#include "runtime/pacer.h"

#include <algorithm>
#include <cstdio>

int TI86_speed = 100;
bool TI86_paced = false;
uint64_t TI86_paced_tstates = 0;

void TI86_speed_reset() {
    TI86_speed = 100;
    TI86_paced = false;
    TI86_paced_tstates = 0;
}

const char* TI86_speed_text() {
    static char text[8];
    if (!TI86_paced) return "max";
    std::snprintf(text, sizeof text, "%d%%", TI86_speed);
    return text;
}

void TI86_pacer_start(TI86_pacer& p, uint32_t percent, long now) {
    p.percent = std::clamp<uint32_t>(percent, TI86_SPEED_MIN, TI86_SPEED_MAX);
    p.last_tick = now;
    p.budget = 0;
}

int64_t TI86_pacer_grant(TI86_pacer& p, long now) {
    // A count that went backwards (it wrapped, or was reset) grants nothing
    // and goes on from now. The tick difference is cut before it is
    // multiplied: 2^24 ticks pay back any overrun and pass the bound.
    const int64_t grant = TI86_tick_grant(p.percent);
    const int64_t ticks = std::clamp<int64_t>(int64_t(now) - p.last_tick, 0, int64_t(1) << 24);
    p.last_tick = now;
    p.budget = std::min(p.budget + ticks * grant, grant * TI86_CATCH_UP_TICKS);
    return p.budget;
}

uint32_t TI86_pacer_idle(TI86_pacer& p) {
    if (p.budget <= 0) return 0;
    const uint32_t passes = uint32_t(p.budget / TI86_HALTED_PASS_TSTATES);
    p.budget -= int64_t(passes) * TI86_HALTED_PASS_TSTATES;
    return passes;
}
