; The calculator's functions. Each takes its argument in N_X and leaves its
; value there; they compute in N_A with the helpers below, keeping what
; they need between steps in N_S1 to N_S5.

; ---- Working in N_A ------------------------------------------------------------

; N_A = (HL)
f_ld:
        ld de,N_A
        jp num_copy

; (DE) = N_A
f_st:
        ld hl,N_A
        jp num_copy

; N_A = N_A + (HL), - (HL), * (HL), / (HL)
f_add:
        call to_b
        jp num_add
f_sub:
        call to_b
        jp num_sub
f_mul:
        call to_b
        jp num_mul
f_div:
        call to_b
        jp num_div
to_b:
        ld de,N_B
        jp num_copy

; ---- Digits ------------------------------------------------------------------

; A = digit B (1 to 16) of the number at IX. Keeps the other registers.
get_digit:
        push hl
        push de
        push ix
        pop hl
        ld de,NUM_MANT + 1
        add hl,de
        ld a,b
        dec a
        srl a
        ld e,a
        ld d,0
        add hl,de
        ld a,(hl)
        bit 0,b
        jr z,gd_low
        rrca
        rrca
        rrca
        rrca
gd_low:
        and 0x0F
        pop de
        pop hl
        ret

; Z set when the number at IX has no digit after its units digit.
is_integer:
        ld a,(ix + NUM_EXP + 1)
        or a
        jr z,ii_small
        ; a negative exponent: integer only if zero
        push ix
        pop hl
        jp m,mant_is_zero
        xor a                   ; 2^8 digits and more before the point
        ret
ii_small:
        ld b,(ix + NUM_EXP)
ii_digit:
        inc b
        ld a,b
        cp 17
        jr nc,ii_yes
        call get_digit
        or a
        ret nz
        jr ii_digit
ii_yes:
        xor a
        ret

; The number at IX as a whole number from 1 to 9999: DE, carry clear.
; Carry set when it is anything else (the sign is not looked at).
small_int:
        call is_integer
        scf
        ret nz
        ld a,(ix + NUM_EXP + 1)
        or a
        scf
        ret nz
        ld a,(ix + NUM_EXP)
        ld c,a
        dec a
        cp 4
        ccf
        ret c
        ld de,0
        ld b,0
si_digit:
        inc b
        call get_digit
        de_times_10_plus_a
        ld a,b
        cp c
        jr nz,si_digit
        or a
        ret

; ---- Squares, roots and powers -------------------------------------------------

fun_square:
        ld hl,N_X
        call f_ld
        ld hl,N_X
        call f_mul
        jp result_to_x

fun_inverse:
        ld hl,c_one
        call f_ld
        ld hl,N_X
        call f_div
        jp result_to_x

; The root digit by digit, as by hand. X, the mantissa (ten times it for an
; odd exponent, so that the exponent halves), lies from 0.1 to 10, with its
; units digit in the headroom. For each place p from the units down, with
; unit u = 10^-p, the remainder (X - R^2) 10^p in N_A gives up the odd
; steps T = 2R + u, 2R + 3u, ... while it can, each step one more in digit
; p of the root R (N_P); T is left at 2R for the next place. A remainder of
; 0 ends the digits early.
fun_sqrt:
        ld a,(N_X + NUM_SIGN)
        or a
        jp nz,domain_error
        ld hl,N_X
        call mant_is_zero
        ret z
        ld hl,N_X
        call f_ld
        ld hl,N_T
        call num_zero
        ld hl,N_P
        call num_zero
        ld hl,(N_A + NUM_EXP)
        bit 0,l
        jr z,sq_even
        push hl
        ld hl,N_A
        call mant_shl
        pop hl
        dec hl
sq_even:
        sra h
        rr l
        ld (N_P + NUM_EXP),hl
        ld c,0
sq_place:
        ld a,1
        call t_add_unit
        ld b,0
sq_step:
        ld de,N_A
        ld hl,N_T
        call mant_cmp
        jr c,sq_digit
        ld de,N_A
        ld hl,N_T
        call mant_sub
        ld a,2
        call t_add_unit
        inc b
        jr sq_step
sq_digit:
        call t_less_unit
        ld hl,N_P
        call place_at
        ld a,b
        jr z,sq_low
        rlca
        rlca
        rlca
        rlca
sq_low:
        or (hl)
        ld (hl),a
        ld hl,N_A
        call mant_is_zero
        jr z,sq_done
        inc c
        ld a,c
        cp 17
        jr nc,sq_done
        ld hl,N_A
        call mant_shl
        jr sq_place
sq_done:
        ld hl,N_P
        call f_ld
        ld ix,N_A
        call normalize
        jp result_to_x

; HL = the byte of place C (0 the units in the headroom, then the digits
; after the point) in the mantissa of the number at HL; Z set when the
; place is the byte's low digit. Keeps BC.
place_at:
        ld a,c
        inc a
        srl a
        add a,NUM_MANT
        ld e,a
        ld d,0
        add hl,de
        bit 0,c
        ret

; N_T += A (1 or 2) units of place C, and N_T -= one unit of it. Keep BC.
t_add_unit:
        push bc
        ld b,a
        ld hl,N_T
        call place_at
        ld a,b
        jr z,tau_low
        rlca
        rlca
        rlca
        rlca
tau_low:
        add a,(hl)
        daa
tau_carry:
        ld (hl),a
        jr nc,tau_done
        dec hl
        ld a,(hl)
        adc a,0
        daa
        jr tau_carry
tau_done:
        pop bc
        ret

t_less_unit:
        push bc
        ld hl,N_T
        call place_at
        ld b,1
        jr z,tlu_low
        ld b,0x10
tlu_low:
        ld a,(hl)
        sub b
        daa
tlu_borrow:
        ld (hl),a
        jr nc,tau_done
        dec hl
        ld a,(hl)
        sbc a,0
        daa
        jr tlu_borrow

; N_A = N_A ^ N_B. Whole exponents up to 9999 multiply by squaring, from
; the top bit of the exponent down (a negative one raises 1 / x), as long
; as every step is exact, so that 2^10 is 1024 exactly and a negative base
; keeps its sign rule. Once a step drops a digit the power is e^(y ln x)
; instead, whose error grows with y ln x rather than with y: 1.0001^9999
; stays right to the last digit shown.
num_pow:
        ld hl,N_A
        ld de,N_S1
        call num_copy
        ld hl,N_B
        ld de,N_S2
        call num_copy
        ld hl,N_S2
        call mant_is_zero
        jr nz,np_exponent
        ; x^0 is 1, but 0^0 has no value
        ld hl,N_S1
        call mant_is_zero
        jp z,domain_error
        ld hl,c_one
        jp f_ld
np_exponent:
        ld ix,N_S2
        call small_int
        jr c,np_real
        push de
        xor a
        ld (num_lost),a
        ld hl,N_S1
        call f_ld
        ld a,(N_S2 + NUM_SIGN)
        or a
        jr z,np_base
        ld hl,c_one
        call f_ld
        ld hl,N_S1
        call f_div
np_base:
        ld de,N_S3
        call f_st               ; the factor, x or 1 / x
        pop de
        ; a factor of d digits has a power of (d - 1) n + 1 digits at least:
        ; past sixteen it cannot come out exact, so why try
        ld a,(num_lost)
        or a
        jr nz,np_real
        ld ix,N_S3
        call digits_of
        dec a
        jr z,np_exact
        ld c,a
        ld a,d
        or a
        jr nz,np_real
        ld a,e
        cp 16
        jr nc,np_real
        ld b,c
        xor a
np_digits:
        add a,e
        djnz np_digits
        cp 16
        jr nc,np_real
np_exact:
        ; DE >= 1: the top bit is the base itself
        ld b,16
np_top:
        dec b
        sla e
        rl d
        jr nc,np_top
np_bit:
        ld a,(num_lost)
        or a
        jr nz,np_real
        ld a,b
        or a
        ret z
        push bc
        push de
        ld hl,N_A
        call f_mul
        pop de
        sla e
        rl d
        push de
        jr nc,np_next
        ld hl,N_S3
        call f_mul
np_next:
        pop de
        pop bc
        dec b
        jr np_bit
np_real:
        ; a negative base has a power only for whole exponents, with the
        ; sign of (-1)^y; other powers are e^(y ln x)
        ld a,(N_S1 + NUM_SIGN)
        or a
        jr z,np_positive
        ld ix,N_S2
        call is_integer
        jp nz,domain_error
        call parity
        push af
        xor a
        ld (N_S1 + NUM_SIGN),a
        jr np_ln
np_positive:
        push af
        ld hl,N_S1
        call mant_is_zero
        jr nz,np_ln
        ; 0^y is 0 for y > 0 and has no value for y < 0
        pop af
        ld a,(N_S2 + NUM_SIGN)
        or a
        jp nz,domain_error
        ld hl,N_S1
        jp f_ld
np_ln:
        ld hl,N_S1
        ld de,N_X
        call num_copy
        ld hl,N_S2
        ld de,N_S7
        call num_copy
        call fun_ln
        ld hl,N_X
        call f_ld
        ld hl,N_S7
        call f_mul
        ld de,N_X
        call f_st
        call fun_exp
        pop af
        or a
        ld hl,N_X
        call nz,num_negate
        ld hl,N_X
        jp f_ld

; A = how many digits the number at IX has up to its last one other than
; 0 (the number is not 0). Keeps DE.
digits_of:
        ld b,16
do_digit:
        call get_digit
        or a
        ld a,b
        ret nz
        djnz do_digit
        ret

; A = 0xFF when the whole number at IX is odd, else 0.
parity:
        ld a,(ix + NUM_EXP + 1)
        or a
        jr nz,par_even
        ld a,(ix + NUM_EXP)
        or a
        jr z,par_even
        cp 17
        jr nc,par_even
        ld b,a
        call get_digit
        and 1
        ret z
        ld a,0xFF
        ret
par_even:
        xor a
        ret

; ---- Whole numbers and comparisons ----------------------------------------------

; HL = -HL
neg_hl:
        xor a
        sub l
        ld l,a
        sbc a,a
        sub h
        ld h,a
        ret

; N_A = HL, a signed whole number.
num_from_int:
        push hl
        ld hl,N_A
        call num_zero
        pop hl
        bit 7,h
        jr z,nfi_digits
        ld a,0xFF
        ld (N_A + NUM_SIGN),a
        call neg_hl
nfi_digits:
        ld a,5
        ld (N_A + NUM_EXP),a    ; 0.d1 d2 d3 d4 d5 * 10^5
        ld de,10000
        call dec_digit
        ld c,a
        ld de,1000
        call dec_digit
        call pack_digits
        ld (N_A + NUM_MANT + 1),a
        ld de,100
        call dec_digit
        ld c,a
        ld de,10
        call dec_digit
        call pack_digits
        ld (N_A + NUM_MANT + 2),a
        ld c,l
        xor a
        call pack_digits
        ld (N_A + NUM_MANT + 3),a
        ld ix,N_A
        jp normalize

; A = C as the high digit and A as the low digit of one byte.
pack_digits:
        sla c
        sla c
        sla c
        sla c
        or c
        ret

; A = how many times DE goes into HL; HL keeps the rest.
dec_digit:
        xor a
dd_loop:
        or a
        sbc hl,de
        jr c,dd_done
        inc a
        jr dd_loop
dd_done:
        add hl,de
        ret

; HL = N_A as a signed whole number; N_A must be whole and below 10000.
int_of_a:
        ld hl,N_A
        call mant_is_zero
        ld hl,0
        ret z
        ld ix,N_A
        call small_int
        ex de,hl
        ld a,(N_A + NUM_SIGN)
        or a
        ret z
        jp neg_hl

; N_A = N_A rounded to a whole number, halves away from zero.
num_round:
        ld hl,c_half
        call to_b
        ld a,(N_A + NUM_SIGN)
        ld (N_B + NUM_SIGN),a
        call num_add
        ; and on to the whole part
; N_A = N_A without its fraction (towards zero).
num_trunc:
        ld hl,(N_A + NUM_EXP)
        bit 7,h
        jr nz,nt_zero
        ld a,h
        or a
        ret nz
        ld a,l
        or a
        jr z,nt_zero
        cp 16
        ret nc
        ; the last 16 - e digits go out at the bottom and zeros come back
        ld a,16
        sub l
        ld b,a
        push bc
nt_right:
        ld hl,N_A
        call mant_shr
        djnz nt_right
        pop bc
nt_left:
        ld hl,N_A
        call mant_shl
        djnz nt_left
        ret
nt_zero:
        ld hl,N_A
        jp num_zero

; C set when the positive number at DE is below the one at HL, both
; non-zero and in normal form.
pos_less:
        push de
        push hl
        ex de,hl
        inc hl
        ld c,(hl)
        inc hl
        ld b,(hl)               ; BC = exponent of the first
        ex de,hl
        inc hl
        ld a,(hl)
        inc hl
        ld h,(hl)
        ld l,a                  ; HL = exponent of the second
        push hl
        ld h,b
        ld l,c
        pop bc
        or a
        sbc hl,bc
        pop hl
        pop de
        jr z,pls_digits
        ; the smaller exponent is the smaller number
        jp m,pls_less
        or a
        ret
pls_less:
        scf
        ret
pls_digits:
        jp mant_cmp

; N_A = N_A - (HL), exactly where (HL) has the larger exponent but zeros at
; its end: its digits move up into the headroom instead of N_A's last digit
; being lost in the alignment. Reducing an argument by a multiple of a
; short constant relies on this.
f_sub_exact:
        call to_b
fse_align:
        ld a,(N_B + NUM_MANT)
        or a
        jp nz,num_sub
        ld a,(N_B + NUM_MANT + 8)
        and 0x0F
        jp nz,num_sub
        ld hl,(N_B + NUM_EXP)
        ld de,(N_A + NUM_EXP)
        or a
        sbc hl,de
        jp z,num_sub
        jp m,num_sub
        ld hl,N_B
        call mant_shl
        ld hl,(N_B + NUM_EXP)
        dec hl
        ld (N_B + NUM_EXP),hl
        jr fse_align

; N_A = the series of B coefficients at HL (highest first) in N_Z, by
; Horner's rule.
poly:
        push bc
        push hl
        call f_ld
        pop hl
        pop bc
pl_next:
        dec b
        ret z
        ld de,NUM_SIZE
        add hl,de
        push bc
        push hl
        ld hl,N_Z
        call f_mul
        pop hl
        push hl
        call f_add
        pop hl
        pop bc
        jr pl_next

; ---- Logarithms and exponentials ----------------------------------------------

; Splits N_X, which must be above 0, as m * 10^e with m from 1 / sqrt 10 to
; sqrt 10: fx_int = e, N_S1 = ln m. Then m = 2^j y with y from 0.75 to 1.5,
; and ln y = ln c + 2 atanh s = ln c + 2 (s + s^3 / 3 + ...) with c from a
; table of hundredths and s = (y - c) / (y + c), |s| < 0.007. No part of
; the sum cancels another by much, so that ln x keeps its digits even for x
; close to 1.
ln_parts:
        ld a,(N_X + NUM_SIGN)
        or a
        jp nz,domain_error
        ld hl,N_X
        call mant_is_zero
        jp z,domain_error
        ld hl,N_X
        call f_ld
        ld hl,(N_A + NUM_EXP)
        ld de,0
        ld (N_A + NUM_EXP),de   ; N_A = 0.d1 d2 ...
        push hl
        ld de,N_A
        ld hl,c_root_tenth
        call mant_cmp
        pop hl
        jr nc,lp_split
        dec hl
        ld de,1
        ld (N_A + NUM_EXP),de   ; m = d1.d2 ...
lp_split:
        ld (fx_int),hl
        xor a
        ld (fx_flags),a         ; j
lp_high:
        ld de,N_A
        ld hl,c_three_halves
        call pos_less
        jr c,lp_low
        ld hl,c_half
        call f_mul
        ld hl,fx_flags
        inc (hl)
        jr lp_high
lp_low:
        ld de,N_A
        ld hl,c_three_quarters
        call pos_less
        jr nc,lp_series
        ld hl,c_two
        call f_mul
        ld hl,fx_flags
        dec (hl)
        jr lp_low
lp_series:
        ; c = k / 100 from y cut to two decimals, a hundredth more below 1,
        ; so that ln c and the series have the same sign
        ld de,N_S2
        call f_st               ; y
        call hundredths
        ld a,(N_S2 + NUM_EXP)
        or a
        jr nz,lp_k
        inc hl                  ; y below 1
lp_k:
        push hl
        call from_hundredths
        ld de,N_S3
        call f_st               ; c
        ld hl,N_S2
        call f_add
        ld de,N_S1
        call f_st               ; y + c
        ld hl,N_S2
        call f_ld
        ld hl,N_S3
        call f_sub
        ld hl,N_S1
        call f_div
        ld de,N_S2
        call f_st               ; s
        ld hl,N_S2
        call f_mul
        ld de,N_Z
        call f_st
        ld hl,atanh_series
        ld b,atanh_series_len
        call poly
        ld hl,N_S2
        call f_mul              ; 2 atanh s
        pop hl
        ld de,-ln_table_first
        add hl,de
        ld de,ln_table
        call table_entry
        call f_add
        ld de,N_S1
        call f_st               ; ln y
        ld a,(fx_flags)
        ld l,a
        ld h,0
        bit 7,a
        jr z,lp_j
        dec h
lp_j:
        call num_from_int
        ld hl,c_ln2
        call f_mul
        ld hl,N_S1
        call f_add
        ld de,N_S1
        jp f_st

fun_ln:
        call ln_parts
        ld hl,(fx_int)
        call num_from_int
        ld hl,c_ln10
        call f_mul
        ld hl,N_S1
        call f_add
        jp result_to_x

; log x = e + ln m / ln 10: whole powers of ten come out exact.
fun_log:
        call ln_parts
        ld hl,N_S1
        call f_ld
        ld hl,c_ln10
        call f_div
        ld de,N_S1
        call f_st
        ld hl,(fx_int)
        call num_from_int
        ld hl,N_S1
        call f_add
        jp result_to_x

; Arguments of 10000 and more overflow; below -10000 the power is 0, and
; the caller of the function returns it at once. Anything between is left
; to the range check of the result.
exp_range:
        ld hl,(N_X + NUM_EXP)
        bit 7,h
        ret nz
        ld de,5
        or a
        sbc hl,de
        ret c
        ld a,(N_X + NUM_SIGN)
        or a
        ld a,ERR_OVERFLOW
        jp z,eval_fail
        pop hl
        ld hl,N_X
        jp num_zero

; e^x = 10^n e^r with n = x / ln 10 rounded and r = x - n ln 10, ln 10 in
; two parts so that r is exact.
fun_exp:
        call exp_range
        ld hl,N_X
        call f_ld
        ld hl,c_1_ln10
        call f_mul
        call num_round
        ld de,N_S1
        call f_st               ; n
        call int_of_a
        ld (fx_int),hl
        ld hl,c_ln10_a
        call f_mul
        ld de,N_S2
        call f_st
        ld hl,N_X
        call f_ld
        ld hl,N_S2
        call f_sub_exact
        ld de,N_S2
        call f_st
        ld hl,N_S1
        call f_ld
        ld hl,c_ln10_b
        call f_mul
        ld de,N_S3
        call f_st
        ld hl,N_S2
        call f_ld
        ld hl,N_S3
        call f_sub
        jr exp_tail

; 10^x = 10^n e^((x - n) ln 10) with n = x rounded.
fun_tenx:
        call exp_range
        ld hl,N_X
        call f_ld
        call num_round
        ld de,N_S1
        call f_st
        call int_of_a
        ld (fx_int),hl
        ld hl,N_X
        call f_ld
        ld hl,N_S1
        call f_sub
        ld hl,c_ln10
        call f_mul
; N_X = e^N_A * 10^fx_int, for |N_A| up to about ln(10) / 2: e^(k / 10)
; and e^(j / 100) from tables, k = 10 N_A rounded and j = 100 times the rest
; rounded, times the series of what is left, below 0.005.
exp_tail:
        ld a,1
        call exp_split
        push hl
        ld a,2
        call exp_split
        push hl
        ld hl,N_S2
        call f_ld
        ld de,N_Z
        call f_st
        ld hl,exp_series
        ld b,exp_series_len
        call poly
        pop hl
        ld de,-exp_table2_first
        add hl,de
        ld de,exp_table2
        call table_entry
        call f_mul
        pop hl
        ld de,-exp_table_first
        add hl,de
        ld de,exp_table
        call table_entry
        call f_mul
        ld hl,(N_A + NUM_EXP)
        ld de,(fx_int)
        add hl,de
        ld (N_A + NUM_EXP),hl
        ld ix,N_A
        call check_range
        jp result_to_x

; HL = k = N_A * 10^A rounded, and N_S2 = N_A - k / 10^A, exactly.
exp_split:
        ld de,N_S2
        push af
        call f_st
        pop af
        push af
        call scale_a
        call num_round
        call int_of_a
        pop af
        push hl
        neg
        call scale_a
        ld de,N_S3
        call f_st               ; k / 10^A
        ld hl,N_S2
        call f_ld
        ld hl,N_S3
        call f_sub_exact
        ld de,N_S2
        call f_st
        pop hl
        ret

; HL = N_A * 100 cut to a whole number, for N_A from 0 to 99.99; and
; N_A = HL / 100.
hundredths:
        ld a,2
        call scale_a
        call num_trunc
        jp int_of_a
from_hundredths:
        call num_from_int
        ld a,-2
; N_A = N_A * 10^A (A signed), unless N_A is 0, whose exponent stays 0.
scale_a:
        ld e,a
        rla
        sbc a,a
        ld d,a
        ld hl,N_A
        call mant_is_zero
        ret z
        ld hl,(N_A + NUM_EXP)
        add hl,de
        ld (N_A + NUM_EXP),hl
        ret

; HL = entry HL of the table at DE, NUM_SIZE bytes an entry.
table_entry:
        push de
        ld d,h
        ld e,l
        add hl,hl
        add hl,de
        add hl,hl
        add hl,hl
        pop de
        add hl,de
        ret

; ---- Angles --------------------------------------------------------------------

; N_S2 = k, the whole number in N_A, then N_A = N_X - k unit, exactly.
x_less_k_times: macro unit
        ld de,N_S2
        call f_st
        ld hl,unit
        call f_mul
        ld de,N_S3
        call f_st
        ld hl,N_X
        call f_ld
        ld hl,N_S3
        call f_sub_exact
        endm

; Reduces the angle N_X by k quarter turns to N_S1 = r, in radians, with
; |r| about pi / 4 at most, and fx_flags = k modulo 4. Radians subtract k
; pi / 2 in three parts, the first two exact for k of up to ten digits;
; degrees subtract k 90 exactly. A radian remainder far below what pi / 2
; is known to (16 digits of k pi / 2) counts as 0, so that sin(pi) is 0
; and tan(pi / 2) has no value. Angles of 10^10 and more have no digits
; left to reduce.
reduce_angle:
        ld hl,(N_X + NUM_EXP)
        bit 7,h
        jr nz,ra_fits
        ld de,11
        or a
        sbc hl,de
        jp nc,domain_error
ra_fits:
        ld a,(angle_deg)
        or a
        jr nz,ra_degrees
        ld hl,N_X
        call f_ld
        ld hl,c_2_pi
        call f_mul
        call num_round
        x_less_k_times c_pi_2_a
        ld de,N_S1
        call f_st
        ld hl,c_pi_2_b
        call ra_less_k
        ld hl,c_pi_2_c
        call ra_less_k
        ld hl,N_S2
        call mant_is_zero
        jr z,ra_quarter
        ld hl,N_S1
        call mant_is_zero
        jr z,ra_quarter
        ; exponent of r - exponent of k <= -16: a whole multiple
        ld hl,(N_S1 + NUM_EXP)
        ld de,(N_S2 + NUM_EXP)
        or a
        sbc hl,de
        ld de,16
        add hl,de
        bit 7,h
        jr nz,ra_whole
        ld a,h
        or l
        jr nz,ra_quarter
ra_whole:
        ld hl,N_S1
        call num_zero
        jr ra_quarter
ra_degrees:
        ld hl,N_X
        call f_ld
        ld hl,c_ninety
        call f_div
        call num_round
        x_less_k_times c_ninety
        ld hl,c_rad_per_deg
        call f_mul
        ld de,N_S1
        call f_st
ra_quarter:
        ; k modulo 4 from its last two digits, 100 being a multiple of 4
        ld hl,N_S2
        call mant_is_zero
        ld a,0
        jr z,ra_done
        ld ix,N_S2
        ld b,(ix + NUM_EXP)
        call get_digit
        ld c,a
        dec b
        jr z,ra_units
        call get_digit
        add a,a
        add a,c
        ld c,a
ra_units:
        ld a,(N_S2 + NUM_SIGN)
        or a
        ld a,c
        jr z,ra_done
        neg
ra_done:
        and 3
        ld (fx_flags),a
        ret

; N_S1 = N_S1 - k (HL), k in N_S2.
ra_less_k:
        push hl
        ld hl,N_S2
        call f_ld
        pop hl
        call f_mul
        ld de,N_S3
        call f_st
        ld hl,N_S1
        call f_ld
        ld hl,N_S3
        call f_sub
        ld de,N_S1
        jp f_st

; N_A = sin r and cos r for r = N_S1, |r| up to about pi / 4: |r| = c + t
; with c = k / 50 cut from |r| and t below 0.02, sin c and cos c from
; tables, sin t and cos t by short series, then sin r = sin c cos t + cos c
; sin t and cos r = cos c cos t - sin c sin t, neither of which cancels.
sin_r:
        call trig_parts
sin_of_parts:
        ld hl,(fx_int)
        call f_ld
        ld hl,N_S3
        call f_mul
        ld de,N_S7
        call f_st               ; sin c cos t
        call cos_c
        ld hl,N_S2
        call f_mul
        ld hl,N_S7
        call f_add
        ld a,(N_S1 + NUM_SIGN)
        or a
        ld hl,N_A
        jp nz,num_negate
        ret
cos_r:
        call trig_parts
cos_of_parts:
        ld hl,(fx_int)
        call f_ld
        ld hl,N_S2
        call f_mul
        ld de,N_S7
        call f_st               ; sin c sin t
        call cos_c
        ld hl,N_S3
        call f_mul
        ld hl,N_S7
        jp f_sub

; N_A = cos c, whose sine is the entry at fx_int.
cos_c:
        ld hl,(fx_int)
        ld de,cos_table - sin_table
        add hl,de
        jp f_ld

; N_S2 = sin t, N_S3 = cos t and fx_int = the entry of sin c in its table,
; for |r| = c + t as above, r in N_S1.
trig_parts:
        ld hl,N_S1
        call f_ld
        xor a
        ld (N_A + NUM_SIGN),a
        ld de,N_S2
        call f_st               ; |r|
        call hundredths
        srl h
        rr l
        push hl                 ; k
        add hl,hl
        call from_hundredths
        ld de,N_S3
        call f_st               ; c
        ld hl,N_S2
        call f_ld
        ld hl,N_S3
        call f_sub
        ld de,N_S2
        call f_st               ; t
        ld hl,N_S2
        call f_mul
        ld de,N_Z
        call f_st
        ld hl,cos_series
        ld b,cos_series_len
        call poly
        ld de,N_S3
        call f_st               ; cos t
        ld hl,sin_series
        ld b,sin_series_len
        call poly
        ld hl,N_S2
        call f_mul
        ld de,N_S2
        call f_st               ; sin t
        pop hl
        ld de,sin_table
        call table_entry
        ld (fx_int),hl
        ret

fun_sin:
        call reduce_angle
        ld a,(fx_flags)
        jr sin_turned
fun_cos:
        call reduce_angle
        ld a,(fx_flags)
        inc a                   ; cos x = sin(x + pi / 2)
; N_X = sin(r + a pi / 2): sin r, cos r, -sin r, -cos r.
sin_turned:
        push af
        bit 0,a
        call z,sin_r
        pop af
        push af
        bit 0,a
        call nz,cos_r
        pop af
        bit 1,a
        ld hl,N_A
        call nz,num_negate
        jp result_to_x

; tan(r + k pi / 2) is sin r / cos r for even k and -cos r / sin r for odd
; k; a zero divisor is an odd multiple of pi / 2.
fun_tan:
        call reduce_angle
        call trig_parts
        call sin_of_parts
        ld de,N_S4
        call f_st
        call cos_of_parts
        ld de,N_S5
        call f_st
        ld hl,N_S4
        ld de,N_S5
        ld a,(fx_flags)
        bit 0,a
        jr z,tan_even
        ex de,hl
tan_even:
        push af
        push de
        call f_ld
        pop hl
        push hl
        call mant_is_zero
        pop hl
        jp z,domain_error
        call f_div
        pop af
        bit 0,a
        ld hl,N_A
        call nz,num_negate
        jp result_to_x

; N_A = atan N_A in radians. Above 1, atan a = pi / 2 - atan(1 / a). Then
; c = k / 100, a cut to two decimals, splits it: atan a = atan c + atan t
; with t = (a - c) / (1 + a c) from 0 to 0.01, whose series is short, and
; atan c from a table.
atan_a:
        ld hl,N_A
        call mant_is_zero
        ret z
        ld a,(N_A + NUM_SIGN)
        push af
        xor a
        ld (N_A + NUM_SIGN),a
        ld de,N_A
        ld hl,c_one
        call pos_less
        push af
        jr c,at_inverted
        ld de,N_S4
        call f_st
        ld hl,c_one
        call f_ld
        ld hl,N_S4
        call f_div
at_inverted:
        ld de,N_S4
        call f_st               ; a
        call hundredths
        push hl
        call from_hundredths
        ld de,N_S5
        call f_st               ; c
        ld hl,N_S4
        call f_mul
        ld hl,c_one
        call f_add
        ld de,N_S3
        call f_st               ; 1 + a c
        ld hl,N_S4
        call f_ld
        ld hl,N_S5
        call f_sub
        ld hl,N_S3
        call f_div
        ld de,N_S4
        call f_st               ; t
        ld hl,N_S4
        call f_mul
        ld de,N_Z
        call f_st
        ld hl,atan_series
        ld b,atan_series_len
        call poly
        ld hl,N_S4
        call f_mul              ; atan t
        pop hl
        ld de,atan_table
        call table_entry
        call f_add
        pop af
        jr c,at_sign
        ld de,N_S4
        call f_st
        ld hl,c_pi_2
        call f_ld
        ld hl,N_S4
        call f_sub
at_sign:
        pop af
        ld (N_A + NUM_SIGN),a
        ret

; N_X = N_A, an angle in radians, in the angle unit.
angle_out:
        ld a,(angle_deg)
        or a
        jp z,result_to_x
        ld hl,c_deg_per_rad
        call f_mul
        jp result_to_x

fun_atan:
        ld hl,N_X
        call f_ld
        call atan_a
        jp angle_out

; asin x = atan(x / sqrt((1 - x)(1 + x))), +-pi / 2 at +-1.
fun_asin:
        call unit_arg
        ld hl,c_one
        call f_ld
        ld hl,N_S6
        call f_sub
        ld de,N_S7
        call f_st
        ld hl,c_one
        call f_ld
        ld hl,N_S6
        call f_add
        ld hl,N_S7
        call f_mul
        ld de,N_X
        call f_st
        ld hl,N_X
        call mant_is_zero
        jr z,as_edge
        call fun_sqrt
        ld hl,N_S6
        call f_ld
        ld hl,N_X
        call f_div
        call atan_a
        jp angle_out
as_edge:
        ld hl,c_pi_2
        call f_ld
        ld a,(N_S6 + NUM_SIGN)
        ld (N_A + NUM_SIGN),a
        jp angle_out

; acos x = 2 atan(sqrt((1 - x) / (1 + x))), pi at -1.
fun_acos:
        call unit_arg
        ld hl,c_one
        call f_ld
        ld hl,N_S6
        call f_add
        ld de,N_S7
        call f_st
        ld hl,N_S7
        call mant_is_zero
        jr z,ac_pi
        ld hl,c_one
        call f_ld
        ld hl,N_S6
        call f_sub
        ld hl,N_S7
        call f_div
        ld de,N_X
        call f_st
        call fun_sqrt
        ld hl,N_X
        call f_ld
        call atan_a
        ld hl,c_two
        call f_mul
        jp angle_out
ac_pi:
        ld hl,c_pi
        call f_ld
        jp angle_out

; N_S6 = N_X, which must lie from -1 to 1.
unit_arg:
        ld hl,N_X
        ld de,N_S6
        call num_copy
        ld hl,N_X
        call mant_is_zero
        ret z
        ld hl,N_X
        ld de,N_S7
        call num_copy
        xor a
        ld (N_S7 + NUM_SIGN),a
        ld de,c_one
        ld hl,N_S7
        call pos_less
        jp c,domain_error
        ret

; The functions of the tokens TOK_SQRT to TOK_LAST, in token order.
functions:
        dw fun_sqrt, fun_log, fun_tenx, fun_ln, fun_exp
        dw fun_sin, fun_cos, fun_tan, fun_asin, fun_acos, fun_atan
