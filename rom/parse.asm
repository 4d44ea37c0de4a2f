; Evaluation of the entry line by recursive descent. From the loosest
; binding to the tightest:
;
;   expression  term { (+ | -) term }
;   term        negation { (* | /) negation | negation }   the last one is
;               implicit multiplication: "2(3)", "(1)(2)", "2pi", "3A"
;   negation    (-) negation | power                       "-2^2" is -4
;   power       postfix [ ^ negation ]                     right-associative
;   postfix     primary { x^2 | x^-1 }
;   primary     number | Ans | pi | letter | ( expression [)]
;               | function expression [)]
;
; A ")" missing before the end of the line or before STO> is supplied.
; Every rule leaves its value in N_X; a left operand waits on the value
; stack until its right operand is known.

; Evaluates the entry line into N_X. A = 0 on success, else the error
; code; an error anywhere below returns from here at once (eval_fail).
evaluate:
        ld (eval_sp),sp
        ld hl,entry
        ld (parse_ptr),hl
        ld hl,VSTACK
        ld (vsp),hl
        call parse_expr
        call peek_token
        cp CH_STORE
        jr nz,ev_end
        ; STO> and a variable: the value goes there too
        call next_token
        call peek_token
        call var_address
        jp c,syntax_error
        ex de,hl
        ld hl,N_X
        call num_copy
        call next_token
        call peek_token
ev_end:
        or a
        jp nz,syntax_error
        ret

syntax_error:
        ld a,ERR_SYNTAX
; Leaves evaluate with error code A, whatever the depth of calls.
eval_fail:
        ld sp,(eval_sp)
        ret

domain_error:
        ld a,ERR_DOMAIN
        jr eval_fail

peek_token:
        ld hl,(parse_ptr)
        ld a,(hl)
        ret

; Moves past the token; keeps A and HL.
next_token:
        push hl
        ld hl,(parse_ptr)
        inc hl
        ld (parse_ptr),hl
        pop hl
        ret

; HL = where variable token A keeps its value, carry clear; carry set when
; A is no variable. Keeps A.
var_address:
        ld l,26
        cp 'x'
        jr z,va_found
        cp 'A'
        ret c
        cp 'Z' + 1
        ccf
        ret c
        push af
        sub 'A'
        ld l,a
        pop af
va_found:
        ld h,0
        add hl,hl
        add hl,hl
        add hl,hl
        add hl,hl
        ld de,vars
        add hl,de               ; no carry: vars lies low in bank 1
        ret

; ---- The value stack -----------------------------------------------------

; Puts N_X on the value stack. A line of ENTRY_MAX cells never holds more
; waiting operands than the stack has room for (one a cell); the check is a
; safeguard.
vpush:
        ld de,(vsp)
        ld hl,VSTACK_END - NUM_SIZE
        or a
        sbc hl,de
        ld a,ERR_OVERFLOW
        jp c,eval_fail
        ld hl,N_X
        call num_copy
        ld (vsp),de
        ret

; N_X = (value taken off the stack) (operation at HL) N_X.
binary_op:
        push hl
        ld hl,(vsp)
        ld de,-NUM_SIZE
        add hl,de
        ld (vsp),hl
        ld de,N_A
        call num_copy
        ld hl,N_X
        ld de,N_B
        call num_copy
        pop hl
        call jp_hl
result_to_x:
        ld hl,N_A
        ld de,N_X
        jp num_copy

jp_hl:
        jp (hl)

; ---- The rules -----------------------------------------------------------

parse_expr:
        call parse_term
px_loop:
        call peek_token
        ld hl,line_add
        cp '+'
        jr z,px_op
        ld hl,line_sub
        cp '-'
        ret nz
px_op:
        call next_token
        push hl
        call vpush
        call parse_term
        pop hl
        call binary_op
        jr px_loop

parse_term:
        call parse_neg
pt_loop:
        call peek_token
        ld hl,num_div
        cp '/'
        jr z,pt_explicit
        ld hl,num_mul
        cp '*'
        jr z,pt_explicit
        call starts_operand
        ret nz
        jr pt_op
pt_explicit:
        call next_token
pt_op:
        push hl
        call vpush
        call parse_neg
        pop hl
        call binary_op
        jr pt_loop

; N_A = N_A + N_B and N_A - N_B as the line's + and - work: a sum that
; cancels all but the last two of the sixteen digits of its larger operand
; is 0, those two being guard digits that only carry rounding (so that
; 1/3*3-1 is 0, while 1-.99999999999999 keeps its 1E-14).
line_sub:
        ld a,(N_B + NUM_SIGN)
        cpl
        ld (N_B + NUM_SIGN),a
line_add:
        ld hl,N_A
        call mant_is_zero
        jp z,num_add
        ld hl,N_B
        call mant_is_zero
        jp z,num_add
        ; DE = the larger exponent
        ld hl,(N_A + NUM_EXP)
        ld de,(N_B + NUM_EXP)
        or a
        sbc hl,de
        add hl,de               ; keeps the sign of the difference
        jp m,la_sum
        ex de,hl
la_sum:
        push de
        call num_add
        pop de
        ld hl,N_A
        call mant_is_zero
        ret z
        ; zero when exponent - larger exponent + 15 <= 0
        ld hl,(N_A + NUM_EXP)
        or a
        sbc hl,de
        ld de,15
        add hl,de
        bit 7,h
        jr nz,la_noise
        ld a,h
        or l
        ret nz
la_noise:
        ld hl,N_A
        jp num_zero

; Z set when token A begins an operand (keeps HL).
starts_operand:
        cp CH_NEG
        ret z
        cp '('
        ret z
        cp '.'
        ret z
        cp 'x'
        ret z
        cp TOK_LAST + 1
        jr c,so_token
        cp '0'
        jr c,so_no
        cp '9' + 1
        jr c,so_yes
        cp 'A'
        jr c,so_no
        cp 'Z' + 1
        jr c,so_yes
so_no:
        or a                    ; no operand starts with a zero token
        ret nz
        inc a                   ; the end of the line: clear Z
        ret
so_token:
        or a
        jr z,so_no
so_yes:
        cp a
        ret

parse_neg:
        call peek_token
        cp CH_NEG
        jr nz,parse_power
        call next_token
        call parse_neg
        ld hl,N_X
; Changes the sign of the number at HL unless it is zero.
num_negate:
        push hl
        call mant_is_zero
        pop hl
        ret z
        ld a,(hl)
        cpl
        ld (hl),a
        ret

parse_power:
        call parse_postfix
        call peek_token
        cp '^'
        ret nz
        call next_token
        call vpush
        call parse_neg
        ld hl,num_pow
        jp binary_op

parse_postfix:
        call parse_primary
pq_loop:
        call peek_token
        ld hl,fun_square
        cp CH_SQUARE
        jr z,pq_apply
        ld hl,fun_inverse
        cp CH_INVERSE
        ret nz
pq_apply:
        call next_token
        call jp_hl
        jr pq_loop

parse_primary:
        call peek_token
        cp '('
        jr nz,pp_ans
        call next_token
        call parse_expr
        jr close_paren
pp_ans:
        ld hl,ans
        cp TOK_ANS
        jr z,pp_copy
        ld hl,c_pi
        cp TOK_PI
        jr z,pp_copy
        call var_address
        jr nc,pp_copy
        cp TOK_SQRT
        jp c,parse_number
        cp TOK_LAST + 1
        jp nc,parse_number
        ; a function: its argument up to the matching ")"
        call next_token
        sub TOK_SQRT
        push af
        call parse_expr
        call close_paren
        pop af
        add a,a
        ld e,a
        ld d,0
        table_jump functions
pp_copy:
        call next_token
        ld de,N_X
        jp num_copy

; After a parenthesised expression: its ")", or the end of the line or
; STO>, which close it.
close_paren:
        call peek_token
        cp ')'
        jp z,next_token
        or a
        ret z
        cp CH_STORE
        ret z
        jp syntax_error

; ---- Numbers ---------------------------------------------------------------

; The exponent of the number being read into N_X one up (how = inc) or down
; (dec): a digit before the point, a leading zero after it.
number_exponent: macro how
        ld hl,(N_X + NUM_EXP)
        how hl
        ld (N_X + NUM_EXP),hl
        endm

; Digits with at most one point into N_X, then perhaps EE and a power of
; ten. Leading zeros only move the exponent; digits past the sixteenth are
; dropped.
parse_number:
        ld hl,N_X
        call num_zero
        xor a
        ld (pn_digits),a
        ld (pn_point),a
        ld (pn_any),a
pn_loop:
        call peek_token
        cp '.'
        jr nz,pn_digit_test
        ld a,(pn_point)
        or a
        jp nz,syntax_error
        inc a
        ld (pn_point),a
        call next_token
        jr pn_loop
pn_digit_test:
        sub '0'
        jr c,pn_end
        cp 10
        jr nc,pn_end
        ld c,a
        ld a,1
        ld (pn_any),a
        call next_token
        ld a,(pn_digits)
        or c
        jr nz,pn_store
        ; a leading zero
        ld a,(pn_point)
        or a
        jr z,pn_loop
        number_exponent dec
        jr pn_loop
pn_store:
        ld a,(pn_digits)
        cp 16
        jr nc,pn_counted
        ld b,a
        inc a
        ld (pn_digits),a
        ; digit C into nibble B of the sixteen after the headroom byte
        ld a,b
        and 1
        ld a,c
        jr nz,pn_low
        rlca
        rlca
        rlca
        rlca
pn_low:
        ld c,a
        ld a,b
        srl a
        ld e,a
        ld d,0
        ld hl,N_X + NUM_MANT + 1
        add hl,de
        ld a,(hl)
        or c
        ld (hl),a
pn_counted:
        ld a,(pn_point)
        or a
        jr nz,pn_loop
        number_exponent inc
        jr pn_loop
pn_end:
        call peek_token
        cp TOK_EE
        jr nz,pn_plain
        ld a,(pn_any)
        or a
        jr nz,pn_ee
        ; EE with no digits before it stands for 1 EE
        ld a,0x10
        ld (N_X + NUM_MANT + 1),a
        ld hl,1
        ld (N_X + NUM_EXP),hl
pn_ee:
        call parse_exponent
        jr pn_done
pn_plain:
        ld a,(pn_any)
        or a
        jp z,syntax_error
pn_done:
        ld ix,N_X
        call normalize
        jp check_range

; After EE: an optional negation sign and one to three digits, added to the
; exponent of N_X.
parse_exponent:
        call next_token
        xor a
        ld (pe_neg),a
        call peek_token
        cp CH_NEG
        jr nz,pe_digits
        ld a,0xFF
        ld (pe_neg),a
        call next_token
pe_digits:
        ld de,0
        ld b,0
pe_loop:
        call peek_token
        sub '0'
        jr c,pe_end
        cp 10
        jr nc,pe_end
        inc b
        ld a,b
        cp 4
        jp nc,syntax_error
        ; DE = DE * 10 + digit
        ld a,(hl)
        sub '0'
        de_times_10_plus_a
        call next_token
        jr pe_loop
pe_end:
        ld a,b
        or a
        jp z,syntax_error
        ld a,(pe_neg)
        or a
        jr z,pe_add
        xor a
        sub e
        ld e,a
        sbc a,a
        sub d
        ld d,a
pe_add:
        ld hl,(N_X + NUM_EXP)
        add hl,de
        ld (N_X + NUM_EXP),hl
        ret

