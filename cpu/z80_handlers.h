// The prefix handlers (z80_step.cpp), which the pages' tables name.
#pragma once

#include "z80.h"

#define Z80_HANDLER_ARGS const uint8_t *at, uint16_t pc, Z80_pair *sel, uint32_t left, unsigned a, unsigned f

template <bool X>
void Z80_prefix_cb(Z80_HANDLER_ARGS);
template <bool X>
void Z80_prefix_ed(Z80_HANDLER_ARGS);
template <bool X>
void Z80_prefix_dd(Z80_HANDLER_ARGS);
template <bool X>
void Z80_prefix_fd(Z80_HANDLER_ARGS);
