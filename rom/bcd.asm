; Decimal floating point in packed BCD (layout in memmap.inc). Additions and
; subtractions run byte by byte through DAA; digit shifts use RRD and RLD.
; Sixteen digits are kept, twelve are shown.
;
; The operations work on N_A and N_B and leave the result in N_A. A result
; too large to show (10^1000 and up) is an overflow; one below 10^-999 becomes
; zero. Errors leave through eval_fail. A product, quotient or normal form
; that drops a non-zero digit sets num_lost, so that a whole power can tell
; whether it came out exact.

; The byte steps of the hot loops are written out nine times over, not
; looped: these macros spell them once. The assembler's macros take a single
; argument, hence one macro per step, nine_times for a step without one, and
; sum_bytes for the one with.

; A step nine times over, once for each byte of a mantissa.
nine_times: macro step
        step
        step
        step
        step
        step
        step
        step
        step
        step
        endm

; (DE) op= (HL) + carry for one byte, then both pointers down.
sum_step: macro op
        ld a,(de)
        op a,(hl)
        daa
        ld (de),a
        dec hl
        dec de
        endm

sum_bytes: macro op
        sum_step op
        sum_step op
        sum_step op
        sum_step op
        sum_step op
        sum_step op
        sum_step op
        sum_step op
        sum_step op
        endm

; As sum_step, HL stepping by its low byte alone (a table row that does not
; cross a 256-byte boundary).
acc_step: macro
        ld a,(de)
        adc a,(hl)
        daa
        ld (de),a
        dec l
        dec de
        endm

; (BC) = (DE) + (HL) + carry for one byte, all three stepping by low byte.
table_step: macro
        ld a,(de)
        adc a,(hl)
        daa
        ld (bc),a
        dec c
        dec e
        dec l
        endm

; The steps of the digit shifts and the zero test: a byte, then HL on.
shift_right_step: macro
        rrd
        inc hl
        endm

shift_left_step: macro
        rld
        dec hl
        endm

zero_test_step: macro
        or (hl)
        inc hl
        endm

; (DE) how= (HL) + carry over the nine bytes, from the last; carry out of the
; top in C; keeps BC.
mant_sum: macro how
        push bc
        ld bc,NUM_MANT + 8
        add hl,bc
        ex de,hl
        add hl,bc
        ex de,hl
        or a
        sum_bytes how
        pop bc
        ret
        endm

; ---- Mantissa primitives; HL and DE point at whole numbers -------------------

; (DE) += (HL), all nine bytes; carry out of the top in C. The byte steps
; are written out: these primitives carry the products and quotients.
mant_add:
        mant_sum adc

; (DE) -= (HL); borrow in C (the result is then the ten's complement).
mant_sub:
        mant_sum sbc

; Mantissa of (HL) one digit right; the lowest digit is lost.
mant_shr:
        push bc
        ld bc,NUM_MANT
        add hl,bc
        xor a
        nine_times shift_right_step
        pop bc
        ret

; Mantissa of (HL) one digit left, a zero coming in at the bottom.
mant_shl:
        push bc
        ld bc,NUM_MANT + 8
        add hl,bc
        xor a
        nine_times shift_left_step
        pop bc
        ret

; Z set when the mantissa of (HL) is zero.
mant_is_zero:
        push bc
        ld bc,NUM_MANT
        add hl,bc
        xor a
        nine_times zero_test_step
        pop bc
        or a
        ret

; Compares the mantissas of (DE) and (HL): C set when (DE) < (HL), Z when
; they are equal.
mant_cmp:
        push bc
        ld bc,NUM_MANT
        add hl,bc
        ex de,hl
        add hl,bc
        ex de,hl
        ld b,9
mc_loop:
        ld a,(de)
        cp (hl)
        jr nz,mc_done
        inc hl
        inc de
        djnz mc_loop
mc_done:
        pop bc
        ret

; Clears the number at HL to zero.
num_zero:
        ld b,NUM_SIZE
        xor a
nzr_loop:
        ld (hl),a
        inc hl
        djnz nzr_loop
        ret

; Copies the number at HL to DE.
num_copy:
        ld bc,NUM_SIZE
        ldir
        ret

; ---- Normal form ----------------------------------------------------------

; The exponent of the number at IX one up (how = inc) or down (dec).
ix_exponent: macro how
        ld l,(ix + NUM_EXP)
        ld h,(ix + NUM_EXP + 1)
        how hl
        ld (ix + NUM_EXP),l
        ld (ix + NUM_EXP + 1),h
        endm

; Brings the number at IX to normal form: the headroom byte empty, a
; non-zero first digit, or the canonical zero.
normalize:
        push ix
        pop hl
        call mant_is_zero
        jr nz,nm_right
        xor a
        ld (ix + NUM_SIGN),a
        ld (ix + NUM_EXP),a
        ld (ix + NUM_EXP + 1),a
        ret
nm_right:
        ld a,(ix + NUM_MANT)
        or a
        jr z,nm_left
        ld a,(ix + NUM_MANT + 8)
        and 0x0F
        jr z,nm_shift
        ld (num_lost),a
nm_shift:
        push ix
        pop hl
        call mant_shr
        ix_exponent inc
        jr nm_right
nm_left:
        ld a,(ix + NUM_MANT + 1)
        and 0xF0
        ret nz
        push ix
        pop hl
        call mant_shl
        ix_exponent dec
        jr nm_left

; Overflow above 0.99..9 * 10^1000, flush to zero below 0.1 * 10^-998: the
; exponents of the TI-86, -999 to 999.
check_range:
        ld l,(ix + NUM_EXP)
        ld h,(ix + NUM_EXP + 1)
        bit 7,h
        jr nz,cr_small
        ld de,NUM_EXP_MAX + 1
        or a
        sbc hl,de
        ret c
        ld a,ERR_OVERFLOW
        jp eval_fail
cr_small:
        ld de,NUM_EXP_MIN
        or a
        sbc hl,de
        ret p
        push ix
        pop hl
        jp num_zero

; ---- The four operations -----------------------------------------------------

swap_ab:
        ld hl,N_A
        ld de,N_T
        call num_copy
        ld hl,N_B
        ld de,N_A
        call num_copy
        ld hl,N_T
        ld de,N_B
        jp num_copy

num_sub:
        ld a,(N_B + NUM_SIGN)
        cpl
        ld (N_B + NUM_SIGN),a
        ; fall through to the addition of the negated operand

num_add:
        ld hl,N_B
        call mant_is_zero
        ret z
        ld hl,N_A
        call mant_is_zero
        jr nz,na_align
        ld hl,N_B
        ld de,N_A
        jp num_copy
na_align:
        ; the larger exponent goes to N_A
        ld hl,(N_A + NUM_EXP)
        ld de,(N_B + NUM_EXP)
        or a
        sbc hl,de
        jp p,na_ordered
        call swap_ab
        jr na_align
na_ordered:
        ; N_B moves right by the difference, at most 17 places (by then all
        ; its digits are gone). A digit lost on the way leaves a 1 in the
        ; lowest place, so that a tiny remainder still tips the rounding
        ; the right way (12345.5 - 0.0001 shows as 12345.4999..., not .5).
        ld a,h
        or a
        jr nz,na_far
        ld a,l
        cp 17
        jr c,na_places
na_far:
        ld a,17
na_places:
        or a
        jr z,na_aligned
        ld b,a
        ld c,0
na_bytes:
        ; two places at a time move whole bytes
        ld a,b
        cp 2
        jr c,na_shift
        ld a,(N_B + NUM_MANT + 8)
        or c
        ld c,a
        push bc
        ld hl,N_B + NUM_MANT + 7
        ld de,N_B + NUM_MANT + 8
        ld bc,8
        lddr
        xor a
        ld (N_B + NUM_MANT),a
        pop bc
        dec b
        dec b
        jr nz,na_bytes
        jr na_sticky
na_shift:
        ld a,(N_B + NUM_MANT + 8)
        and 0x0F
        or c
        ld c,a
        ld hl,N_B
        call mant_shr
        djnz na_shift
na_sticky:
        ld a,c
        or a
        jr z,na_aligned
        ld hl,N_B + NUM_MANT + 8
        set 0,(hl)
na_aligned:
        ld hl,(N_A + NUM_EXP)
        ld (N_B + NUM_EXP),hl
        ld a,(N_A + NUM_SIGN)
        ld hl,N_B + NUM_SIGN
        cp (hl)
        jr nz,na_differ
        ld de,N_A
        ld hl,N_B
        call mant_add
        jr na_done
na_differ:
        ; the smaller magnitude is taken from the larger, whose sign stays
        ld de,N_A
        ld hl,N_B
        call mant_cmp
        call c,swap_ab
        ld de,N_A
        ld hl,N_B
        call mant_sub
na_done:
        ld ix,N_A
        call normalize
        jp check_range

; Sign and exponent of a product or quotient into N_P, its mantissa cleared.
; HL = exponent of the result.
start_result:
        ld (N_P + NUM_EXP),hl
        ld a,(N_A + NUM_SIGN)
        ld hl,N_B + NUM_SIGN
        xor (hl)
        ld (N_P + NUM_SIGN),a
        ld hl,N_P + NUM_MANT
        ld b,9
        xor a
sr_clear:
        ld (hl),a
        inc hl
        djnz sr_clear
        ret

; Result N_P to N_A, in normal form and range.
finish_result:
        ld hl,N_P
        ld de,N_A
        call num_copy
        ld ix,N_A
        call normalize
        jp check_range

; The product of the mantissas in full, 33 digits, of which the top
; sixteen are kept (the rest cut off): N_P = A * B at A's scale. A goes one
; digit up into the headroom first (and the exponent one down), so that a
; product of mantissas below 0.1 keeps its sixteenth digit. The table of
; A to 9A lets each digit of B add one multiple of A, in place: the low
; digits of B's bytes into N_ACC_LO, the high digits into N_ACC_HI, which
; is then taken ten times into the sum.
num_mul:
        ld hl,N_A
        call mant_is_zero
        ret z
        ld hl,N_B
        call mant_is_zero
        jr nz,nu_go
        ld hl,N_A
        jp num_zero
nu_go:
        ld hl,(N_A + NUM_EXP)
        ld de,(N_B + NUM_EXP)
        add hl,de
        dec hl
        call start_result
        ld hl,N_A
        call mant_shl
        ld hl,N_A
        ld de,N_M1
        call num_copy
        ; N_M(d) = N_M(d - 1) + N_M1 for d from 2 to the largest digit of B
        ld hl,N_B + NUM_MANT + 1
        ld bc,8 << 8
nu_largest:
        ld a,(hl)
        and 0x0F
        cp c
        jr c,nu_low_less
        ld c,a
nu_low_less:
        ld a,(hl)
        high_nibble
        cp c
        jr c,nu_high_less
        ld c,a
nu_high_less:
        inc hl
        djnz nu_largest
        ld a,c
        dec a
        jr z,nu_built
        ld de,N_M1 + NUM_MANT + 8
        ld bc,N_M2 + NUM_MANT + 8
nu_table:
        push af
        push de
        push bc
        ld hl,N_M1 + NUM_MANT + 8
        or a
        nine_times table_step
        pop hl
        ld de,16
        add hl,de
        ld b,h
        ld c,l
        pop hl
        add hl,de
        ex de,hl
        pop af
        dec a
        jr nz,nu_table
nu_built:
        ld hl,N_ACC_LO
        call acc_clear
        ld hl,N_ACC_HI
        call acc_clear
        ; each byte of B from the lowest, with where its products end
        ld hl,N_B + NUM_MANT + 8
        ld de,N_ACC_LO + 16
        ld c,8
nu_byte:
        ld a,(hl)
        or a
        jr z,nu_next
        push hl
        push de
        push af
        and 0x0F
        call nz,acc_add
        pop af
        pop de
        push de
        high_nibble
        jr z,nu_no_high
        ld hl,N_ACC_HI - N_ACC_LO
        add hl,de
        ex de,hl
        call acc_add
nu_no_high:
        pop de
        pop hl
nu_next:
        dec hl
        dec de
        dec c
        jr nz,nu_byte
        ; N_ACC_LO += 10 * N_ACC_HI
        ld hl,N_ACC_HI + 16
        ld b,17
        xor a
nu_up:
        rld
        dec hl
        djnz nu_up
        ld hl,N_ACC_HI + 16
        ld de,N_ACC_LO + 16
        ld b,17
        or a
nu_sum:
        ld a,(de)
        adc a,(hl)
        daa
        ld (de),a
        dec hl
        dec de
        djnz nu_sum
        ; the digits below the sixteen kept
        ld hl,N_ACC_LO + 9
        ld b,8
        xor a
nu_lost:
        or (hl)
        inc hl
        djnz nu_lost
        or a
        jr z,nu_exact
        ld (num_lost),a
nu_exact:
        ld hl,N_ACC_LO
        ld de,N_P + NUM_MANT
        ld bc,9
        ldir
        jp finish_result

; Seventeen bytes at HL cleared.
acc_clear:
        ld b,17
        xor a
ac_loop:
        ld (hl),a
        inc hl
        djnz ac_loop
        ret

; The sum's bytes ending at DE += A (1 to 9) times N_M1. What the sum held
; so far lies below the byte the carry goes to, so that the carry is that
; byte. The table sits at sixteen-byte boundaries: its bytes are stepped
; through by the low address byte alone. Keeps BC.
acc_add:
        add a,a
        add a,a
        add a,a
        add a,a
        ld hl,N_M1 - 16 + NUM_MANT + 8
        add a,l
        ld l,a
        or a
        nine_times acc_step
        ld a,0
        rla
        ld (de),a
        ret

; N_M2, N_M4 and N_M8 = 2, 4 and 8 times the mantissa at HL, which is below
; 10^17 (a tenth of the 18 digits), so that 8 times it and more fit.
make_multiples:
        ld de,N_M2
        call mm_double
        ld hl,N_M2
        ld de,N_M4
        call mm_double
        ld hl,N_M4
        ld de,N_M8
; (DE) = 2 (HL)
mm_double:
        push hl
        push de
        call num_copy
        pop de
        pop hl
        jp mant_add

; Long division: seventeen quotient digits, the first of which is the units
; digit (0.a / 0.b lies between 0.1 and 10). Each digit comes from taking
; 8B, 4B, 2B and B from the remainder where they fit.
num_div:
        ld hl,N_B
        call mant_is_zero
        jr nz,nd_go
        ld a,ERR_DIV0
        jp eval_fail
nd_go:
        ld hl,N_A
        call mant_is_zero
        ret z
        ld hl,(N_A + NUM_EXP)
        ld de,(N_B + NUM_EXP)
        or a
        sbc hl,de
        call start_result
        ld hl,N_B
        call make_multiples
        ; the digits go into N_P from its second place on, two to a byte
        ld hl,N_P + NUM_MANT
        push hl
        ld c,17
nd_digit:
        ld b,0
        ld hl,N_M8
        call sub_if_fits
        ld hl,N_M4
        call sub_if_fits
        ld hl,N_M2
        call sub_if_fits
        ld hl,N_B
        call sub_if_fits
        pop hl
        ld a,b
        bit 0,c
        jr nz,nd_low
        rlca
        rlca
        rlca
        rlca
        or (hl)
        ld (hl),a
        jr nd_placed
nd_low:
        or (hl)
        ld (hl),a
        inc hl
nd_placed:
        push hl
        ld hl,N_A
        call mant_shl
        dec c
        jr nz,nd_digit
        pop hl
        ; a remainder left over: the quotient goes on past its digits
        ld hl,N_A
        call mant_is_zero
        jr z,nd_exact
        ld (num_lost),a
nd_exact:
        jp finish_result

; B = 2 B, plus 1 with N_A -= (HL) when (HL) is not above N_A.
sub_if_fits:
        sla b
        push hl
        ld de,N_A
        call mant_cmp
        pop hl
        ret c
        inc b
        ld de,N_A
        jp mant_sub
