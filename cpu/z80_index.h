// After DD or FD the main page's steps run with IX or IY as the selector;
// only the (HL) forms have their own, where H and L stay H and L.
#pragma once

#include "z80_cb.h"

// The byte a real Z80's DDCB instruction works on. Not a local: a local
// whose address is taken gives the handler a stack frame, which
// WebAssembly's tail call would leave behind.
inline uint8_t Z80_ddcb_value;

template <bool X>
struct index_page {
    static uint16_t index_address(Z80_operand op, uint16_t& PC, Z80_pair* sel) {
        const uint16_t a = uint16_t(sel->w + int8_t(Z80_imm8(op, PC)));
        if constexpr (X) _WZ = a;
        return a;
    }

    static uint8_t index_byte(Z80_operand op, uint16_t& PC, Z80_pair* sel) { return Z80_rd8(index_address(op, PC, sel)); }

    Z80_HANDLER(_i34) { incs<X>(F, *Z80_rmw(index_address(op, PC, sel))); }
    Z80_HANDLER(_i35) { decs<X>(F, *Z80_rmw(index_address(op, PC, sel))); }

    Z80_HANDLER(_i36) {
        uint16_t a = index_address(op, PC, sel);
        uint8_t n = Z80_rd8(uint16_t(op.pc + 1));
        PC = uint16_t(op.pc + 2);
        Z80_wr8(a, n);
    }

    Z80_HANDLER(_i46) { _B = index_byte(op, PC, sel); }
    Z80_HANDLER(_i4E) { _C = index_byte(op, PC, sel); }
    Z80_HANDLER(_i56) { _D = index_byte(op, PC, sel); }
    Z80_HANDLER(_i5E) { _E = index_byte(op, PC, sel); }
    Z80_HANDLER(_i66) { _H = index_byte(op, PC, sel); }
    Z80_HANDLER(_i6E) { _L = index_byte(op, PC, sel); }
    Z80_HANDLER(_i7E) { A = index_byte(op, PC, sel); }

    Z80_HANDLER(_i70) { Z80_wr8(index_address(op, PC, sel), _B); }
    Z80_HANDLER(_i71) { Z80_wr8(index_address(op, PC, sel), _C); }
    Z80_HANDLER(_i72) { Z80_wr8(index_address(op, PC, sel), _D); }
    Z80_HANDLER(_i73) { Z80_wr8(index_address(op, PC, sel), _E); }
    Z80_HANDLER(_i74) { Z80_wr8(index_address(op, PC, sel), _H); }
    Z80_HANDLER(_i75) { Z80_wr8(index_address(op, PC, sel), _L); }
    Z80_HANDLER(_i77) { Z80_wr8(index_address(op, PC, sel), A); }

    Z80_HANDLER(_i86) { adds<X>(A, F, index_byte(op, PC, sel)); }
    Z80_HANDLER(_i8E) { adcs<X>(A, F, index_byte(op, PC, sel)); }
    Z80_HANDLER(_i96) { subs<X>(A, F, index_byte(op, PC, sel)); }
    Z80_HANDLER(_i9E) { sbcs<X>(A, F, index_byte(op, PC, sel)); }
    Z80_HANDLER(_iA6) { ands<X>(A, F, index_byte(op, PC, sel)); }
    Z80_HANDLER(_iAE) { xors<X>(A, F, index_byte(op, PC, sel)); }
    Z80_HANDLER(_iB6) { ors<X>(A, F, index_byte(op, PC, sel)); }
    Z80_HANDLER(_iBE) { cps<X>(A, F, index_byte(op, PC, sel)); }

    using ddcb_operation = void (*)(uint8_t& F, uint8_t& v, unsigned from53);
    template <std::size_t... k>
    static constexpr std::array<ddcb_operation, 32> ddcb_table(std::index_sequence<k...>) {
        return {cb_operation<X, int(k << 3)>...};
    }
    static constexpr std::array<ddcb_operation, 32> ddcb = ddcb_table(std::make_index_sequence<32>());

    // Without -exact a register target gets a copy and memory is never
    // written; a real Z80 writes both. BIT only reads.
    Z80_SYNCED_HANDLER(_iCB) {
        const uint16_t a = index_address(op, PC, sel);
        const uint8_t code = Z80_rd8(uint16_t(op.pc + 1));
        PC = uint16_t(op.pc + 2);
        static uint8_t* const registers[8] = {&_B, &_C, &_D, &_E, &_H, &_L, nullptr, &_A};
        uint8_t* target = registers[code & 7];
        const bool bit = (code & 0xC0) == 0x40;
        if constexpr (X) {
            uint8_t& v = Z80_ddcb_value;
            v = Z80_rd8(a);
            ddcb[code >> 3](F, v, a >> 8);
            if (bit) return;
            Z80_wr8(a, v);
            if (target) *target = v;
            return;
        }
        if (target) {
            *target = Z80_rd8(a);
        } else if (Z80_writable(a) || bit) {
            target = Z80_host(a);
        } else {
            tmpv = Z80_rd8(a);
            target = &tmpv;
        }
        ddcb[code >> 3](F, *target, 0);
    }

    struct own_step {
        uint8_t code;
        Z80_step step;
    };
    static constexpr own_step own[] = {
        {0x34, _i34}, {0x35, _i35}, {0x36, _i36}, {0x46, _i46}, {0x4E, _i4E}, {0x56, _i56}, {0x5E, _i5E},
        {0x66, _i66}, {0x6E, _i6E}, {0x70, _i70}, {0x71, _i71}, {0x72, _i72}, {0x73, _i73}, {0x74, _i74},
        {0x75, _i75}, {0x77, _i77}, {0x7E, _i7E}, {0x86, _i86}, {0x8E, _i8E}, {0x96, _i96}, {0x9E, _i9E},
        {0xA6, _iA6}, {0xAE, _iAE}, {0xB6, _iB6}, {0xBE, _iBE}, {0xCB, _iCB}};

    template <std::size_t... k>
    static Z80_page make(std::index_sequence<k...>) {
        Z80_page page = Z80_main_pages[X];
        ((page[own[k].code] = Z80_chain<own[k].step>), ...);
        return page;
    }
    static Z80_page make() { return make(std::make_index_sequence<std::size(own)>()); }
};

// The index page as steps: the main page's with the index page's own.
template <bool X, const Z80_step_page& main>
constexpr Z80_step_page Z80_make_index_steps() {
    Z80_step_page page = main;
    for (const auto& own : index_page<X>::own) page[own.code] = own.step;
    return page;
}
template <bool X, const Z80_step_page& main>
inline constexpr Z80_step_page Z80_index_steps = Z80_make_index_steps<X, main>();
