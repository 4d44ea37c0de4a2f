; The calculator screen: an entry line of tokens, evaluated on ENTER with
; multiplication and division before addition and subtraction, the result
; flush right below it, and the previous calculation above.
;
;   row 0    title (inverted)
;   rows 2-3 the previous calculation and its result
;   rows 5-6 the entry line, wrapping, with the cursor at its end
;   row 7    the result or an error message

; A = key code, with the calculator screen in front.
calc_key:
        cp K_2ND
        jr nz,ck_key
        ld a,(second)
        xor 1
        ld (second),a
        jp set_redraw
ck_key:
        ld b,a
        xor a
        ld (second),a           ; 2nd applies to the next key only
        call set_redraw
        ld a,b
        cp K_F1
        jr z,open_keytest
        cp K_MORE
        jr z,open_keytest
        cp K_MORE + 1
        ret nc
        ld hl,calc_keymap
        ld e,a
        ld d,0
        add hl,de
        ld a,(hl)
        or a
        ret z
        cp ACT_ENTER
        jp z,calc_enter
        cp ACT_CLEAR
        jp z,calc_clear
        cp ACT_DEL
        jp z,calc_del
        jp calc_insert
open_keytest:
        ld a,SCREEN_KEYS
        ld (screen),a
        ret

; A = token to type.
calc_insert:
        ld c,a
        ld a,(calc_state)
        or a
        jr z,ci_editing
        ; the shown calculation moves up, and a fresh line starts
        push bc
        call push_history
        call entry_clear
        pop bc
ci_editing:
        ; an operator on an empty line works on the last answer
        ld a,(entry_len)
        or a
        jr nz,ci_append
        ld a,c
        call is_operator
        jr nz,ci_append
        push bc
        ld a,TOK_ANS
        call entry_append
        pop bc
ci_append:
        ld a,c
        jp entry_append

; Z set when A is one of the four operators.
is_operator:
        cp '+'
        ret z
        cp '-'
        ret z
        cp '*'
        ret z
        cp '/'
        ret

; Appends token A when it still fits on the two entry rows.
entry_append:
        ld c,a
        call token_width
        ld b,a
        ld a,(entry_w)
        add a,b
        cp ENTRY_MAX + 1
        ret nc
        ld (entry_w),a
        ld hl,entry_len
        ld e,(hl)
        inc (hl)
        ld d,0
        ld hl,entry
        add hl,de
        ld (hl),c
        inc hl
        ld (hl),0
        ret

; A = width on screen of token C.
token_width:
        ld a,c
        cp TOK_ANS
        ld a,3
        ret z
        ld a,1
        ret

entry_clear:
        xor a
        ld (entry_len),a
        ld (entry_w),a
        ld (entry),a
        ld (calc_state),a
        ld (result_txt),a
        ret

; The line and its result become the previous calculation.
push_history:
        ld hl,entry
        ld de,hist_entry
        ld bc,64
        ldir
        ld hl,result_txt
        ld de,hist_res
        ld bc,32
        ldir
        ld a,1
        ld (has_hist),a
        ret

; CLEAR empties the line; on an empty line it also forgets the history.
calc_clear:
        ld a,(calc_state)
        ld hl,entry_len
        or (hl)
        jp nz,entry_clear
        ld (has_hist),a
        ret

; DEL takes back the last token; after a result it reopens the line.
calc_del:
        xor a
        ld (calc_state),a
        ld (result_txt),a
        ld hl,entry_len
        ld a,(hl)
        or a
        ret z
        dec a
        ld (hl),a
        ld e,a
        ld d,0
        ld hl,entry
        add hl,de
        ld c,(hl)
        ld (hl),0
        call token_width
        ld b,a
        ld a,(entry_w)
        sub b
        ld (entry_w),a
        ret

; ENTER evaluates the line. With a result already shown it moves the
; calculation up and runs the same line again, on the new answer.
calc_enter:
        ld a,(calc_state)
        or a
        call nz,push_history
        ld a,(entry_len)
        or a
        ret z
        call evaluate
        or a
        jr nz,ce_error
        ld hl,N_SUM
        ld de,ans
        call num_copy
        ld hl,ans
        ld de,result_txt
        call format_number
        jr ce_shown
ce_error:
        dec a
        add a,a
        ld e,a
        ld d,0
        ld hl,error_texts
        add hl,de
        ld a,(hl)
        inc hl
        ld h,(hl)
        ld l,a
        ld de,result_txt
ce_copy:
        ld a,(hl)
        ld (de),a
        inc hl
        inc de
        or a
        jr nz,ce_copy
ce_shown:
        ld a,1
        ld (calc_state),a
        ret

error_texts:
        dw s_err_syntax, s_err_div0, s_err_overflow
s_err_syntax:   db "ERROR: SYNTAX", 0
s_err_div0:     db "ERROR: DIVIDE BY 0", 0
s_err_overflow: db "ERROR: OVERFLOW", 0

; ---- Evaluation ------------------------------------------------------------

; Evaluates the entry line into N_SUM. A = 0 on success, else the error
; code; an error anywhere below returns from here at once (eval_fail).
evaluate:
        ld (eval_sp),sp
        ld hl,entry
        ld (parse_ptr),hl
        ld hl,N_SUM
        call num_zero
        ld a,'+'
        ld (add_op),a
        call parse_operand
        ld hl,N_B
        ld de,N_TERM
        call num_copy
ev_loop:
        call peek_token
        or a
        jr z,ev_end
        call next_token
        cp '*'
        jr z,ev_mul
        cp '/'
        jr z,ev_mul
        cp '+'
        jr z,ev_add
        cp '-'
        jr z,ev_add
        jr syntax_error
ev_mul:
        ld (mul_op),a
        call parse_operand
        ld hl,N_TERM
        ld de,N_A
        call num_copy
        ld a,(mul_op)
        cp '*'
        jr nz,ev_div
        call num_mul
        jr ev_term
ev_div:
        call num_div
ev_term:
        ld hl,N_A
        ld de,N_TERM
        call num_copy
        jr ev_loop
ev_add:
        push af
        call fold_term
        pop af
        ld (add_op),a
        call parse_operand
        ld hl,N_B
        ld de,N_TERM
        call num_copy
        jr ev_loop
ev_end:
        call fold_term
        xor a
        ret

; N_SUM = N_SUM (add_op) N_TERM.
fold_term:
        ld hl,N_SUM
        ld de,N_A
        call num_copy
        ld hl,N_TERM
        ld de,N_B
        call num_copy
        ld a,(add_op)
        cp '-'
        jr z,ft_sub
        call num_add
        jr ft_done
ft_sub:
        call num_sub
ft_done:
        ld hl,N_A
        ld de,N_SUM
        jp num_copy

syntax_error:
        ld a,ERR_SYNTAX
; Leaves evaluate with error code A, whatever the depth of calls.
eval_fail:
        ld sp,(eval_sp)
        ret

peek_token:
        ld hl,(parse_ptr)
        ld a,(hl)
        ret

next_token:
        ld hl,(parse_ptr)
        inc hl
        ld (parse_ptr),hl
        ret

; One operand into N_B: any number of negation signs, then Ans or a number.
parse_operand:
        xor a
        ld (neg_flag),a
po_neg:
        call peek_token
        cp CH_NEG
        jr nz,po_value
        ld a,(neg_flag)
        cpl
        ld (neg_flag),a
        call next_token
        jr po_neg
po_value:
        cp TOK_ANS
        jr nz,po_number
        call next_token
        ld hl,ans
        ld de,N_B
        call num_copy
        jr po_sign
po_number:
        call parse_number
po_sign:
        ld a,(neg_flag)
        or a
        ret z
        ld hl,N_B
        call mant_is_zero
        ret z
        ld a,(N_B + NUM_SIGN)
        cpl
        ld (N_B + NUM_SIGN),a
        ret

; Digits with at most one point into N_B, then perhaps EE and a power of
; ten. Leading zeros only move the exponent; digits past the sixteenth are
; dropped.
parse_number:
        ld hl,N_B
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
        ld hl,(N_B + NUM_EXP)
        dec hl
        ld (N_B + NUM_EXP),hl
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
        ld hl,N_B + NUM_MANT + 1
        add hl,de
        ld a,(hl)
        or c
        ld (hl),a
pn_counted:
        ld a,(pn_point)
        or a
        jr nz,pn_loop
        ld hl,(N_B + NUM_EXP)
        inc hl
        ld (N_B + NUM_EXP),hl
        jr pn_loop
pn_end:
        ld a,(pn_any)
        or a
        jp z,syntax_error
        call peek_token
        cp TOK_EE
        jr nz,pn_done
        call parse_exponent
pn_done:
        ld ix,N_B
        call normalize
        jp check_range

; After EE: an optional negation sign and one to three digits, added to the
; exponent of N_B.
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
        ld hl,(N_B + NUM_EXP)
        add hl,de
        ld (N_B + NUM_EXP),hl
        ret

; ---- Showing numbers ---------------------------------------------------------

; Writes the number at HL as text at DE: rounded to 12 significant digits,
; plain from 0.001 up to 12 integer digits, otherwise d.ddd E exponent.
format_number:
        push de
        ld de,N_F
        call num_copy
        pop de
        ld hl,N_F
        call mant_is_zero
        jr nz,fn_sign
        ld a,'0'
        ld (de),a
        inc de
        jp fn_finish
fn_sign:
        ld a,(N_F + NUM_SIGN)
        or a
        jr z,fn_round
        ld a,CH_NEG
        ld (de),a
        inc de
fn_round:
        push de
        ld de,N_F
        ld hl,round_half
        call mant_add
        ld ix,N_F
        call normalize
        ; the twelve digits, trailing zeros dropped
        ld hl,N_F + NUM_MANT + 1
        ld de,fn_digits
        ld b,6
fn_unpack:
        ld a,(hl)
        rrca
        rrca
        rrca
        rrca
        and 0x0F
        ld (de),a
        inc de
        ld a,(hl)
        and 0x0F
        ld (de),a
        inc de
        inc hl
        djnz fn_unpack
        ld b,12
        ld hl,fn_digits + 11
fn_trim:
        ld a,(hl)
        or a
        jr nz,fn_trimmed
        dec hl
        djnz fn_trim
fn_trimmed:
        ld a,b
        ld (fn_count),a
        pop de
        ; plain notation for exponents -2 to 12
        ld hl,(N_F + NUM_EXP)
        ld a,l
        ld (fn_exp),a
        ld bc,3
        add hl,bc
        ld a,h
        or a
        jr nz,fn_sci
        ld a,l
        dec a
        cp 15
        jr nc,fn_sci
        ld a,(fn_exp)
        dec a
        jp m,fn_fraction
        ; at least one integer digit: n = max(count, exponent) digits with
        ; the point after the exponent-th one
        ld a,(fn_count)
        ld c,a
        ld a,(fn_exp)
        cp c
        jr c,fi_n
        ld c,a
fi_n:
        ld b,1
fi_loop:
        call emit_digit
        ld a,b
        cp c
        jr z,fn_finish
        ld a,(fn_exp)
        cp b
        jr nz,fi_next
        ld a,'.'
        ld (de),a
        inc de
fi_next:
        inc b
        jr fi_loop
fn_fraction:
        ld a,'0'
        ld (de),a
        inc de
        ld a,'.'
        ld (de),a
        inc de
        ld a,(fn_exp)
        neg
        jr z,ff_digits
        ld b,a
ff_zero:
        ld a,'0'
        ld (de),a
        inc de
        djnz ff_zero
ff_digits:
        ld a,(fn_count)
        ld c,a
        ld b,1
ff_loop:
        call emit_digit
        ld a,b
        cp c
        jr z,fn_finish
        inc b
        jr ff_loop
fn_sci:
        ld b,1
        call emit_digit
        ld a,(fn_count)
        ld c,a
        cp 2
        jr c,fs_exp
        ld a,'.'
        ld (de),a
        inc de
fs_digit:
        inc b
        call emit_digit
        ld a,b
        cp c
        jr nz,fs_digit
fs_exp:
        ld a,'E'
        ld (de),a
        inc de
        ld hl,(N_F + NUM_EXP)
        dec hl
        bit 7,h
        jr z,fs_value
        ld a,CH_NEG
        ld (de),a
        inc de
        xor a
        sub l
        ld l,a
fs_value:
        ld a,l
        call put_decimal
fn_finish:
        xor a
        ld (de),a
        ret

; Digit B (from 1) of fn_digits as a character at DE; 0 past fn_count.
emit_digit:
        ld a,(fn_count)
        cp b
        ld a,'0'
        jr c,ed_put
        push hl
        ld hl,fn_digits - 1
        ld a,l
        add a,b
        ld l,a
        ld a,(hl)               ; fn_digits does not cross a 256-byte page
        pop hl
        add a,'0'
ed_put:
        ld (de),a
        inc de
        ret

; A (0 to 255) in decimal at DE, without leading zeros.
put_decimal:
        ld c,0
        ld b,100
        call pd_place
        ld b,10
        call pd_place
        add a,'0'
        ld (de),a
        inc de
        ret
pd_place:
        ld l,0
pd_sub:
        cp b
        jr c,pd_got
        sub b
        inc l
        jr pd_sub
pd_got:
        ld h,a
        ld a,l
        or c
        jr z,pd_skip
        ld a,l
        add a,'0'
        ld (de),a
        inc de
        ld c,1
pd_skip:
        ld a,h
        ret

; Half a unit in the thirteenth digit, for rounding to twelve.
round_half:
        db 0, 0, 0
        db 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x50, 0x00

; ---- Drawing -----------------------------------------------------------------

draw_calc:
        call inverse_on
        ld bc,0x0000
        call set_cursor
        ld hl,s_title
        call print_str
        ld a,(second)
        or a
        jr z,dc_title_done
        ld bc,0x000E
        call set_cursor
        ld hl,s_second
        call print_str
dc_title_done:
        call inverse_off
        xor a
        ld (txt_wrap),a
        ld a,(has_hist)
        or a
        jr z,dc_entry
        ld bc,0x0200
        call set_cursor
        ld hl,hist_entry
        call print_tokens
        ld hl,hist_res
        ld b,3
        call print_right
dc_entry:
        ld a,1
        ld (txt_wrap),a
        ld bc,0x0500
        call set_cursor
        ld hl,entry
        call print_tokens
        ld a,(calc_state)
        or a
        jr nz,dc_result
        ld a,CH_CURSOR
        call print_char
        xor a
        ld (txt_wrap),a
        ret
dc_result:
        xor a
        ld (txt_wrap),a
        ld hl,result_txt
        ld b,7
        jp print_right

; Prints the tokens at HL; Ans is spelt out.
print_tokens:
        ld a,(hl)
        or a
        ret z
        cp TOK_ANS
        jr nz,pt_char
        push hl
        ld hl,s_ans
        call print_str
        pop hl
        jr pt_next
pt_char:
        call print_char
pt_next:
        inc hl
        jr print_tokens

s_title:        db "LORVANE CALC  F1:KEYS", 0
s_second:       db "  [2nd]", 0
s_ans:          db "Ans", 0

; Key code to token or action on the calculator screen.
calc_keymap:
        db 0
        db 0, 0, 0, 0, 0, 0, 0, 0                                ; group 0: cursor pad
        db ACT_ENTER, '+', '-', '*', '/', 0, ACT_CLEAR, 0        ; group 1
        db CH_NEG, '3', '6', '9', 0, 0, 0, 0                     ; group 2
        db '.', '2', '5', '8', 0, 0, 0, ACT_DEL                  ; group 3
        db '0', '1', '4', '7', TOK_EE, 0, 0, 0                   ; group 4
        db 0, 0, 0, 0, 0, 0, 0, 0                                ; group 5
        db 0, 0, 0, 0, 0, 0, 0, 0                                ; group 6
