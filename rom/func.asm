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
        ; DE = DE * 10 + A
        ld h,d
        ld l,e
        add hl,hl
        add hl,hl
        add hl,de
        add hl,hl
        ld e,a
        ld d,0
        add hl,de
        ex de,hl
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

; Newton's iteration y = (y + x / y) / 2 from a start within a factor of
; about 3 of the root (x's digits at half its exponent): seven rounds
; reach every digit kept.
fun_sqrt:
        ld a,(N_X + NUM_SIGN)
        or a
        jp nz,domain_error
        ld hl,N_X
        call mant_is_zero
        ret z
        ld hl,N_X
        call f_ld
        ld hl,(N_A + NUM_EXP)
        inc hl
        sra h
        rr l
        ld (N_A + NUM_EXP),hl
        ld b,7
sq_round:
        push bc
        ld de,N_S1
        call f_st
        ld hl,N_X
        call f_ld
        ld hl,N_S1
        call f_div
        ld hl,N_S1
        call f_add
        ld hl,c_half
        call f_mul
        pop bc
        djnz sq_round
        jp result_to_x

; N_A = N_A ^ N_B. Whole exponents up to 9999 multiply by squaring, from
; the top bit of the exponent down (a negative one raises 1 / x), so that
; 2^10 is 1024 exactly and a negative base keeps its sign rule.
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
        ld a,(N_S2 + NUM_SIGN)
        or a
        jr z,np_base
        ld hl,c_one
        call f_ld
        ld hl,N_S1
        call f_div
        ld de,N_S1
        call f_st
np_base:
        ld hl,N_S1
        call f_ld
        pop de
        ; DE >= 1: the top bit is the base itself
        ld b,16
np_top:
        dec b
        sla e
        rl d
        jr nc,np_top
np_bit:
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
        ld hl,N_S1
        call f_mul
np_next:
        pop de
        pop bc
        dec b
        jr np_bit
np_real:
        jp domain_error

; The functions of the tokens TOK_SQRT to TOK_LAST, in token order.
functions:
        dw fun_sqrt, fun_log, fun_tenx, fun_ln, fun_exp
        dw fun_sin, fun_cos, fun_tan, fun_asin, fun_acos, fun_atan
fun_log:
fun_tenx:
fun_ln:
fun_exp:
fun_sin:
fun_cos:
fun_tan:
fun_asin:
fun_acos:
fun_atan:
        jp domain_error
