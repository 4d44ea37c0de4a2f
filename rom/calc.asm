; The calculator screen: an entry line of tokens, evaluated on ENTER with
; multiplication and division before addition and subtraction, the result
; flush right below it, and the previous calculations above. The cursor
; stands between two tokens of the line: keys type in front of it, DEL
; takes back the token before it, and the cursor pad moves it.
;
;   row 0    title (inverted)
;   rows 1-4 the previous calculations, each line with its result below it,
;            the newest ending on row 3; older ones scroll off the top
;   rows 5-6 the entry line, wrapping, with the cursor; a line of more rows
;            grows upwards over the calculations, and one longer than rows
;            1 to 6 scrolls to keep the cursor in sight
;   row 7    the result or an error message

; A = key code, with the calculator screen in front. 2nd and ALPHA choose
; the layer of legends the next key is read from; a key without a legend
; in that layer acts as its main legend.
calc_key:
        cp K_2ND
        jr nz,ck_key
        ld a,(second)
        xor 1
        ld (second),a
        jp set_redraw
ck_key:
        cp K_MORE + 1
        ret nc
        ld e,a
        ld d,0
        ld hl,second_keymap
        ld a,(second)
        or a
        jr nz,ck_layer
        ld hl,alpha_keymap
        ld a,(alpha)
        or a
        jr nz,ck_layer
        ld hl,calc_keymap
ck_layer:
        ld c,a                  ; what ALPHA was, for the ALPHA key itself
        xor a
        ld (second),a           ; both apply to the next key only
        ld (alpha),a
        push hl
        call set_redraw
        pop hl
        add hl,de
        ld a,(hl)
        or a
        jr nz,ck_mapped
        ld hl,calc_keymap
        add hl,de
        ld a,(hl)
        or a
        ret z
ck_mapped:
        ld b,a
        ld a,c
        cp ALPHA_LINK
        ld a,b
        jp z,link_send_key
        cp ACT_ENTER
        jr c,calc_insert
        sub ACT_ENTER
        add a,a
        ld e,a
        table_jump calc_actions

calc_actions:
        dw calc_enter, calc_clear, calc_del, open_keytest, calc_alpha, calc_mode
        dw calc_left, calc_right, calc_up, calc_down, calc_entry, calc_link

open_keytest:
        ld a,SCREEN_KEYS
        ld (screen),a
        ret

; ALPHA: the next key types a letter; ALPHA again takes that back, except
; after STO>, which asked for the letter itself.
calc_alpha:
        dec c
        ret z
        ld a,1
        ld (alpha),a
        ret

; 2nd x-VAR (LINK): the next key's letter is sent over the link.
calc_link:
        ld a,ALPHA_LINK
        ld (alpha),a
        ret

; 2nd MORE (MODE) switches between radians and degrees.
calc_mode:
        ld a,(angle_deg)
        xor 1
        ld (angle_deg),a
        ret

; A = token to type.
calc_insert:
        ld c,a
        ld a,(calc_state)
        or a
        jr z,ci_editing
        ; the shown calculation moves up, and a fresh line starts
        push bc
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
        cp CH_STORE
        jr nz,entry_append
        ld a,2
        ld (alpha),a            ; STO> is followed by the letter to store in
        ld a,c
        jr entry_append

; Z set when A is an operator that works on a value before it.
is_operator:
        push hl
        push bc
        ld hl,operators
        ld bc,operators_end - operators
        cpir
        pop bc
        pop hl
        ret

operators:
        db '+', '-', '*', '/', '^', CH_SQUARE, CH_INVERSE, CH_STORE
operators_end:

; Types token A in front of the cursor when it still fits in the line's
; ENTRY_MAX cells.
entry_append:
        ld c,a
        call token_width
        ld b,a
        ld a,(entry_w)
        add a,b
        cp ENTRY_MAX + 1
        ret nc
        ld (entry_w),a
        ; the tokens after the cursor and the closing zero move up one
        ld a,(entry_len)
        ld e,a
        ld d,0
        ld hl,entry
        add hl,de
        ld d,h
        ld e,l
        inc de
        ld a,(entry_back)
        inc a
        push bc
        ld c,a
        ld b,0
        lddr
        pop bc
        inc hl
        ld (hl),c
        ld hl,entry_len
        inc (hl)
        ret

; A = width on screen of token C: named tokens take their name's length.
token_width:
        ld a,c
        cp TOK_LAST + 1
        ld a,1
        ret nc
        push hl
        call token_name
        ld b,-1
tw_count:
        ld a,(hl)
        inc hl
        inc b
        or a
        jr nz,tw_count
        ld a,b
        pop hl
        ret

; HL = name of token C (1 to TOK_LAST).
token_name:
        ld a,c
        dec a
        add a,a
        ld l,a
        ld h,0
        push de
        ld de,token_names
        add hl,de
        pop de
        ld a,(hl)
        inc hl
        ld h,(hl)
        ld l,a
        ret

entry_clear:
        xor a
        ld (entry_len),a
        ld (entry_w),a
        ld (entry),a
        ld (entry_back),a
        ld (calc_state),a
        ld (result_txt),a
        ret

; HL = slot A (0 to RING_SLOTS - 1) of the ring, at its tokens.
ring_slot:
        and RING_SLOTS - 1
        add a,RING >> 8
        ld h,a
        ld l,0
        ret

; The line just evaluated and its result become the newest calculation of
; the ring, shown on the screen, and the next 2nd ENTER recalls it.
ring_push:
        call ring_new
        ex de,hl
        push de
        ld hl,entry
        ld a,(entry_len)
        ld c,a
        ld b,0
        inc bc
        ldir
        pop hl
        ld l,SLOT_WIDTH
        ld a,(entry_w)
        ld (hl),a
        inc hl
        ex de,hl
        ld hl,result_txt
        ld bc,32
        ldir
        ret

; HL = a new slot at the head of the ring, shown on the screen; the next
; 2nd ENTER starts from it.
ring_new:
        ld a,(ring_head)
        inc a
        and RING_SLOTS - 1
        ld (ring_head),a
        ld hl,ring_count
        call count_up
        ld hl,shown_count
        call count_up
        xor a
        ld (recall_n),a
        ld a,(ring_head)
        call ring_slot
        ld l,SLOT_NOTICE
        ld (hl),0
        ld l,0
        ret

; (HL) + 1, at most RING_SLOTS.
count_up:
        ld a,(hl)
        cp RING_SLOTS
        ret nc
        inc (hl)
        ret

; 2nd ENTER (ENTRY) puts the last line evaluated in place of the line, and
; again the one before it, and so on through the ring and round again. The
; link's notices in the ring were never typed: it passes over them.
calc_entry:
        ld a,(ring_count)
        ld c,a
ce_find:
        ld a,c                  ; slots left to look at
        or a
        ret z                   ; notices alone
        dec c
        ld a,(recall_n)
        ld b,a
        ld a,(ring_head)
        sub b
        call ring_slot
        ld a,(ring_count)       ; the next 2nd ENTER reaches one further back
        ld b,a
        ld a,(recall_n)
        inc a
        cp b
        jr c,ce_older
        xor a
ce_older:
        ld (recall_n),a
        ld l,SLOT_NOTICE
        ld a,(hl)
        ld l,0
        or a
        jr nz,ce_find
        push hl
        call entry_clear
        pop hl
        push hl
        ld de,entry
        ld b,-1
ce_token:
        ld a,(hl)
        ld (de),a
        inc hl
        inc de
        inc b
        or a
        jr nz,ce_token
        ld a,b
        ld (entry_len),a
        pop hl
        ld l,SLOT_WIDTH
        ld a,(hl)
        ld (entry_w),a
        ret

; CLEAR empties the line; on an empty line it also clears the calculations
; from the screen (2nd ENTER still recalls them).
calc_clear:
        ld a,(calc_state)
        ld hl,entry_len
        or (hl)
        jp nz,entry_clear
        ld (shown_count),a
        ret

; DEL takes back the token before the cursor; after a result it reopens
; the line.
calc_del:
        call reopen
        call cursor_at
        ret z                   ; nothing before the cursor
        push hl
        dec hl
        ld c,(hl)
        call token_width
        ld b,a
        ld a,(entry_w)
        sub b
        ld (entry_w),a
        ; the tokens after the cursor and the closing zero move down one
        pop hl
        ld d,h
        ld e,l
        dec de
        ld a,(entry_back)
        inc a
        ld c,a
        ld b,0
        ldir
        ld hl,entry_len
        dec (hl)
        ret

; After a result, DEL and the cursor pad go back to editing the line, with
; the cursor at its end; the calculation leaves the screen (2nd ENTER
; still recalls it).
reopen:
        ld a,(calc_state)
        or a
        ret z
        xor a
        ld (calc_state),a
        ld (result_txt),a
        ld (entry_back),a
        ld hl,shown_count
        dec (hl)
        ret

; HL = the cursor's place in the line and A = the tokens before it, Z set
; when there are none.
cursor_at:
        ld a,(entry_back)
        ld b,a
        ld a,(entry_len)
        sub b
        ld e,a
        ld d,0
        ld hl,entry
        add hl,de
        or a
        ret

; LEFT and RIGHT move the cursor by a token, UP and DOWN by a row of the
; line (as many tokens as fill COLS cells); each stops at the line's ends.
calc_left:
        ld b,1
        jr move_left
calc_up:
        ld b,COLS
move_left:
        push bc
        call reopen
        pop bc
ml_token:
        push bc
        call cursor_at
        pop bc
        ret z                   ; at the start
        dec hl
        ld c,(hl)
        ld hl,entry_back
        inc (hl)
        call pass_token
        jr nz,ml_token
        ret

calc_right:
        ld b,1
        jr move_right
calc_down:
        ld b,COLS
move_right:
        push bc
        call reopen
        pop bc
mr_token:
        ld a,(entry_back)
        or a
        ret z                   ; at the end
        push bc
        call cursor_at
        pop bc
        ld c,(hl)
        ld hl,entry_back
        dec (hl)
        call pass_token
        jr nz,mr_token
        ret

; The cursor has passed token C: B = the cells it still has to pass, less
; the token's width. Z set once there are none left.
pass_token:
        push bc
        call token_width
        pop bc
        ld c,a
        ld a,b
        sub c
        ld b,a
        jr z,pt_done
        ret nc
pt_done:
        xor a
        ret

; ENTER evaluates the line. With a result already shown it moves the
; calculation up and runs the same line again, on the new answer.
calc_enter:
        ld a,(entry_len)
        or a
        ret z
        call evaluate
        or a
        jr nz,ce_error
        ld hl,N_X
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
        jp ring_push

error_texts:
        dw s_err_syntax, s_err_div0, s_err_overflow, s_err_domain
s_err_syntax:   db "ERROR: SYNTAX", 0
s_err_div0:     db "ERROR: DIVIDE BY 0", 0
s_err_overflow: db "ERROR: OVERFLOW", 0
s_err_domain:   db "ERROR: DOMAIN", 0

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
        high_nibble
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
        call neg_hl
fs_value:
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

; HL (0 to 999) in decimal at DE, without leading zeros.
put_decimal:
        ld bc,-100
        ld a,-1
pd_hundreds:
        inc a
        add hl,bc               ; carry while HL was 100 or more
        jr c,pd_hundreds
        ld bc,100
        add hl,bc
        ld c,0
        or a
        jr z,pd_tens
        add a,'0'
        ld (de),a
        inc de
        ld c,1                  ; the tens digit then shows, 0 or not
pd_tens:
        ld a,l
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
        ld a,(angle_deg)
        or a
        jr z,dc_mode_done
        ld bc,0x0008
        call set_cursor
        ld hl,s_deg
        call print_str
dc_mode_done:
        ld bc,0x000E
        ld hl,s_second
        ld a,(second)
        or a
        jr nz,dc_layer
        ld bc,0x000D
        ld hl,s_alpha
        ld a,(alpha)
        or a
        jr z,dc_title_done
        cp ALPHA_LINK
        jr nz,dc_layer
        ld bc,0x000E
        ld hl,s_link_title
dc_layer:
        call set_cursor
        call print_str
dc_title_done:
        call inverse_off
        ld a,1
        ld (txt_wrap),a
        ld (txt_top),a
        call draw_line
        call draw_ring
        xor a
        ld (txt_wrap),a
        ld (txt_top),a
        ret

; The line on its rows, which end on row 6, two of them at least; a line
; too long for rows 1 to 6 starts above them, as far as keeps the cursor on
; them. Then the cursor, or the result on row 7.
draw_line:
        ld a,(entry_w)
        ld c,a
        ld a,(calc_state)
        xor 1                   ; editing: a cell more for the cursor
        add a,c
        call rows_of
        cp 2
        jr nc,dl_rows
        ld a,2
dl_rows:
        ld b,a
        ld a,7
        sub b
        ld (line_top),a
        ld a,(calc_state)
        or a
        jr nz,dl_result
        ; the cursor's row must not lie above row 1
        call cells_before
        ld b,-1
dl_cursor_row:
        inc b
        sub COLS
        jr nc,dl_cursor_row
        ld a,(line_top)
        add a,b
        dec a
        jp p,dl_place
        ld a,1
        sub b
        ld (line_top),a
dl_place:
        call line_cursor
        ld a,1
        ld (txt_cut),a          ; row 7 is the result's, even when empty
        ; the tokens before the cursor, the cursor, the tokens after it
        call cursor_at
        ld b,a
        ld hl,entry
        call print_some
        ld a,(entry_w)
        cp ENTRY_MAX
        ld a,CH_CURSOR
        jr c,dl_cursor
        ld a,CH_FULL            ; not even a digit fits any more
dl_cursor:
        call print_char
        call print_tokens
        xor a
        ld (txt_cut),a
        ret
dl_result:
        call line_cursor
        ld hl,entry
        call print_tokens
        ld hl,result_txt
        ld b,7
        jp print_right

line_cursor:
        ld a,(line_top)
        ld b,a
        ld c,0
        jp set_cursor

; A = rows that A cells take (at least one).
rows_of:
        or a
        jr nz,ro_cells
        inc a
        ret
ro_cells:
        add a,COLS - 1
        ld b,0
ro_count:
        inc b
        sub COLS
        jr nc,ro_count
        ld a,b
        dec a
        ret

; A = cells that the tokens before the cursor take.
cells_before:
        call cursor_at
        ld d,a
        ld e,0
        ld hl,entry
cb_token:
        ld a,d
        or a
        ld a,e
        ret z
        ld c,(hl)
        call token_width
        add a,e
        ld e,a
        inc hl
        dec d
        jr cb_token

; The calculations of the ring that are on the screen, newest first, each
; a row of result below the rows of its line, upwards from two rows above
; the line as far as row 1. A result on show below the line is the newest
; calculation already.
draw_ring:
        ld a,(line_top)
        sub 2
        ld (ring_row),a
        ld a,(calc_state)
        ld (ring_index),a
dr_calc:
        ld a,(ring_row)
        dec a
        ret m                   ; above row 1
        ld a,(shown_count)
        ld b,a
        ld a,(ring_index)
        cp b
        ret nc
        ld b,a
        ld a,(ring_head)
        sub b
        call ring_slot
        push hl
        ld l,SLOT_RESULT
        ld a,(ring_row)
        ld b,a
        call print_right
        pop hl
        push hl
        ld l,SLOT_WIDTH
        ld a,(hl)
        call rows_of
        ld b,a
        ld a,(ring_row)
        sub b
        ld b,a
        dec a
        ld (ring_row),a
        ld c,0
        call set_cursor
        pop hl
        call print_tokens
        ld hl,ring_index
        inc (hl)
        jr dr_calc

; Prints the tokens at HL up to the closing zero, or (print_some) at most
; B of them; named tokens are spelt out. HL ends after the last printed.
print_tokens:
        ld b,0xFF
print_some:
        ld a,b
        or a
        ret z
        ld a,(hl)
        or a
        ret z
        push bc
        cp TOK_LAST + 1
        jr nc,pt_char
        push hl
        ld c,a
        call token_name
        call print_str
        pop hl
        jr pt_next
pt_char:
        call print_char
pt_next:
        pop bc
        inc hl
        dec b
        jr print_some

s_title:        db "LORVANE CALC  F1:KEYS", 0
s_deg:          db "DEG ", 0
s_second:       db "  [2nd]", 0
s_alpha:        db " [ALPHA]", 0
s_link_title:   db " [LINK]", 0       ; LINK waits for the letter to send

; Names of the tokens 1 to TOK_LAST, as the line shows them.
token_names:
        dw s_ans, s_ee, s_pi, s_sqrt, s_log, s_tenx, s_ln, s_exp
        dw s_sin, s_cos, s_tan, s_asin, s_acos, s_atan
s_ans:          db "Ans", 0
s_ee:           db CH_EE, 0
s_pi:           db CH_PI, 0
s_sqrt:         db CH_ROOT, "(", 0
s_log:          db "log(", 0
s_tenx:         db "10^(", 0
s_ln:           db "ln(", 0
s_exp:          db "e^(", 0
s_sin:          db "sin(", 0
s_cos:          db "cos(", 0
s_tan:          db "tan(", 0
s_asin:         db "sin", CH_INVERSE, "(", 0
s_acos:         db "cos", CH_INVERSE, "(", 0
s_atan:         db "tan", CH_INVERSE, "(", 0

; Key code to token or action on the calculator screen: the main legends,
; the 2nd legends and the ALPHA letters (A to Z from LOG across and down).
calc_keymap:
        db 0
        db ACT_DOWN, ACT_LEFT, ACT_RIGHT, ACT_UP, 0, 0, 0, 0      ; group 0: cursor pad
        db ACT_ENTER, '+', '-', '*', '/', '^', ACT_CLEAR, 0      ; group 1
        db CH_NEG, '3', '6', '9', ')', TOK_TAN, 0, 0             ; group 2
        db '.', '2', '5', '8', '(', TOK_COS, 0, ACT_DEL          ; group 3
        db '0', '1', '4', '7', TOK_EE, TOK_SIN, 0, 'x'           ; group 4
        db 0, CH_STORE, 0, CH_SQUARE, TOK_LN, TOK_LOG, 0, ACT_ALPHA ; group 5
        db 0, 0, 0, 0, ACT_KEYS, 0, 0, ACT_KEYS                  ; group 6
second_keymap:
        db 0
        db 0, 0, 0, 0, 0, 0, 0, 0
        db ACT_ENTRY, 0, 0, 0, 0, TOK_PI, 0, 0
        db TOK_ANS, 0, 0, 0, 0, TOK_ATAN, 0, 0
        db 0, 0, 0, 0, 0, TOK_ACOS, 0, 0
        db 0, 0, 0, 0, CH_INVERSE, TOK_ASIN, 0, ACT_LINK
        db 0, 0, 0, TOK_SQRT, TOK_EXP, TOK_TENX, 0, 0
        db 0, 0, 0, 0, 0, 0, 0, ACT_MODE
alpha_keymap:
        db 0
        db 0, 0, 0, 0, 0, 0, 0, 0
        db 0, 'X', 'T', 'O', 'J', 'E', 0, 0
        db 0, 'W', 'S', 'N', 'I', 'D', 0, 0
        db 'Z', 'V', 'R', 'M', 'H', 'C', 0, 0
        db 'Y', 'U', 'Q', 'L', 'G', 'B', 0, 0
        db 0, 0, 'P', 'K', 'F', 'A', 0, 0
        db 0, 0, 0, 0, 0, 0, 0, 0
