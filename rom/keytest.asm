; The key test screen (F1 or MORE; EXIT returns): the key held, as matrix
; group and bit with its legend, the ON key, the tick count and the ports,
; refreshed live, for checking a keyboard mapping.

keytest_key:
        cp K_EXIT
        ret nz
        ld a,SCREEN_CALC
        ld (screen),a
        jp set_redraw

draw_keytest:
        xor a
        ld (txt_wrap),a
        call inverse_on
        ld bc,0x0000
        call set_cursor
        ld hl,s_kt_title
        call print_str
        call inverse_off
        ; row 2: the key held
        ld bc,0x0200
        call set_cursor
        ld hl,s_kt_key
        call print_str
        ld a,(key_cur)
        or a
        jr nz,kt_held
        ld hl,s_kt_none
        call print_str
        jr kt_on
kt_held:
        dec a
        ld c,a
        ld a,'G'
        call print_char
        ld a,c
        rrca
        rrca
        rrca
        and 7
        add a,'0'
        call print_char
        ld a,' '
        call print_char
        ld a,'B'
        call print_char
        ld a,c
        and 7
        add a,'0'
        call print_char
        ld a,' '
        call print_char
        call print_char
        ; legend
        ld l,c
        ld h,0
        add hl,hl
        ld de,key_legends
        add hl,de
        ld a,(hl)
        inc hl
        ld h,(hl)
        ld l,a
        call print_str
kt_on:
        ; row 3: ON
        ld bc,0x0300
        call set_cursor
        ld hl,s_kt_on
        call print_str
        ld hl,s_kt_up
        ld a,(on_cur)
        or a
        jr z,kt_on_text
        ld hl,s_kt_down
kt_on_text:
        call print_str
        ; row 4: ticks, in hexadecimal
        ld bc,0x0400
        call set_cursor
        ld hl,s_kt_ticks
        call print_str
        ; a copy taken in one go, so that no carry lands between the bytes
        di
        ld hl,(ticks)
        ld (tick_copy),hl
        ld hl,(ticks + 2)
        ld (tick_copy + 2),hl
        ei
        ld hl,tick_copy + 3
        ld b,4
kt_tick:
        ld a,(hl)
        call print_hex
        dec hl
        djnz kt_tick
        ; rows 5 and 6: ports 3 to 7 as read now (port 3 by the interrupt)
        ld bc,0x0500
        call set_cursor
        ld hl,s_kt_p3
        call print_str
        ld a,(port3_in)
        call print_hex
        ld hl,s_kt_p4
        call print_str
        in a,(4)
        call print_hex
        ld hl,s_kt_p5
        call print_str
        in a,(5)
        call print_hex
        ld bc,0x0600
        call set_cursor
        ld hl,s_kt_p6
        call print_str
        in a,(6)
        call print_hex
        ld hl,s_kt_p7
        call print_str
        in a,(7)
        call print_hex
        ; row 7: the seven group bytes of the last scan
        ld bc,0x0700
        call set_cursor
        ld hl,s_kt_kb
        call print_str
        ld hl,kb_raw
        ld b,7
kt_group:
        ld a,(hl)
        call print_hex
        inc hl
        djnz kt_group
        ret

s_kt_title:     db "KEY TEST   EXIT:BACK ", 0
s_kt_key:       db "KEY  ", 0
s_kt_none:      db "none", 0
s_kt_on:        db "ON   ", 0
s_kt_up:        db "up", 0
s_kt_down:      db "HELD", 0
s_kt_ticks:     db "TICKS ", 0
s_kt_p3:        db "P3 ", 0
s_kt_p4:        db "  P4 ", 0
s_kt_p5:        db "  P5 ", 0
s_kt_p6:        db "P6 ", 0
s_kt_p7:        db "  P7 ", 0
s_kt_kb:        db "KB ", 0

; Legends by key code - 1 (group * 8 + bit).
key_legends:
        dw l_down, l_left, l_right, l_up, l_none, l_none, l_none, l_none
        dw l_enter, l_plus, l_minus, l_times, l_divide, l_power, l_clear, l_none
        dw l_neg, l_3, l_6, l_9, l_rparen, l_tan, l_custom, l_none
        dw l_point, l_2, l_5, l_8, l_lparen, l_cos, l_prgm, l_del
        dw l_0, l_1, l_4, l_7, l_ee, l_sin, l_stat, l_xvar
        dw l_none, l_sto, l_comma, l_square, l_ln, l_log, l_graph, l_alpha
        dw l_f5, l_f4, l_f3, l_f2, l_f1, l_2nd, l_exit, l_more

l_none:   db "?", 0
l_down:   db "DOWN", 0
l_left:   db "LEFT", 0
l_right:  db "RIGHT", 0
l_up:     db "UP", 0
l_enter:  db "ENTER", 0
l_plus:   db "+", 0
l_minus:  db "-", 0
l_times:  db "x", 0
l_divide: db CH_DIVIDE, 0
l_power:  db "^", 0
l_clear:  db "CLEAR", 0
l_neg:    db "(", CH_NEG, ")", 0
l_3:      db "3", 0
l_6:      db "6", 0
l_9:      db "9", 0
l_rparen: db ")", 0
l_tan:    db "TAN", 0
l_custom: db "CUSTOM", 0
l_point:  db ".", 0
l_2:      db "2", 0
l_5:      db "5", 0
l_8:      db "8", 0
l_lparen: db "(", 0
l_cos:    db "COS", 0
l_prgm:   db "PRGM", 0
l_del:    db "DEL", 0
l_0:      db "0", 0
l_1:      db "1", 0
l_4:      db "4", 0
l_7:      db "7", 0
l_ee:     db "EE", 0
l_sin:    db "SIN", 0
l_stat:   db "STAT", 0
l_xvar:   db "x-VAR", 0
l_sto:    db "STO", CH_STORE, 0
l_comma:  db ",", 0
l_square: db "x", CH_SQUARE, 0
l_ln:     db "LN", 0
l_log:    db "LOG", 0
l_graph:  db "GRAPH", 0
l_alpha:  db "ALPHA", 0
l_f5:     db "F5", 0
l_f4:     db "F4", 0
l_f3:     db "F3", 0
l_f2:     db "F2", 0
l_f1:     db "F1", 0
l_2nd:    db "2nd", 0
l_exit:   db "EXIT", 0
l_more:   db "MORE", 0
