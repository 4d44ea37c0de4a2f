; Text on the LCD: 21 columns by 8 rows of 6 x 8 cells, drawn into the back
; buffer. A cell starts at pixel 6 * column, so it straddles two bytes of a
; pixel row at a shift of 0, 2, 4 or 6.

clear_backbuf:
        ld hl,BACKBUF
        ld de,BACKBUF + 1
        ld bc,1023
        ld (hl),0
        ldir
        ret

; Copies the finished picture to the LCD in one go, so that no half-drawn
; screen is ever shown.
show_backbuf:
        ld hl,BACKBUF
        ld de,LCD
        ld bc,1024
        ldir
        ret

; C = column, B = row.
set_cursor:
        ld (txt_col),bc
        ret

; Prints character A at the cursor and moves it on. Past the last column
; text either wraps (txt_wrap set) or is clipped; so are rows above txt_top,
; the last txt_cut rows and rows below the screen (a row above the first
; counts from 0xFF down). Keeps every register.
print_char:
        push af
        push bc
        push de
        push hl
        push ix
        ld c,a
        ld a,(txt_col)
        cp COLS
        jr c,pc_fits
        ld a,(txt_wrap)
        or a
        jr z,pc_skip
        xor a
        ld (txt_col),a
        ld hl,txt_row
        inc (hl)
pc_fits:
        ld a,(txt_cut)
        ld b,a
        ld a,ROWS
        sub b
        ld b,a
        ld a,(txt_row)
        cp b
        jr nc,pc_skip
        ld hl,txt_top
        cp (hl)
        jr c,pc_skip
        ld a,c
        ld bc,(txt_col)
        call draw_glyph
pc_skip:
        ld hl,txt_col
        inc (hl)
        pop ix
        pop hl
        pop de
        pop bc
        pop af
        ret

; Prints the zero-terminated string at HL; HL ends past the zero.
print_str:
        ld a,(hl)
        inc hl
        or a
        ret z
        call print_char
        jr print_str

; Prints the string at HL on row B, flush right.
print_right:
        push hl
        ld c,0
pr_len:
        ld a,(hl)
        or a
        jr z,pr_counted
        inc c
        inc hl
        jr pr_len
pr_counted:
        pop hl
        ld a,COLS
        sub c
        jr nc,pr_col
        xor a
pr_col:
        ld c,a
        call set_cursor
        jr print_str

; Prints A as two hexadecimal digits.
print_hex:
        push af
        rrca
        rrca
        rrca
        rrca
        call print_nibble
        pop af
print_nibble:
        and 0x0F
        add a,'0'
        cp '9' + 1
        jr c,pn_digit
        add a,'A' - '9' - 1
pn_digit:
        jp print_char

inverse_on:
        ld a,0xFC
        ld (txt_xor),a
        ret

inverse_off:
        xor a
        ld (txt_xor),a
        ret

; Draws glyph A in cell (C = column, B = row) of the back buffer. Each
; pixel row of the glyph, turned right by the cell's shift, lands in the two
; bytes it straddles; the pixels outside the cell keep what they had.
draw_glyph:
        sub FONT_FIRST
        cp FONT_GLYPHS
        jr c,dg_known
        ld a,'?' - FONT_FIRST
dg_known:
        ld l,a
        ld h,0
        add hl,hl
        add hl,hl
        add hl,hl
        ld de,FONT_BASE
        add hl,de
        push hl
        pop ix
        ; pixel column x = 6 * column: byte x / 8, shift x mod 8
        ld a,c
        add a,a
        add a,c
        add a,a
        ld c,a
        and 7
        ld e,a
        ld d,0
        ld hl,glyph_turns
        add hl,de
        ld a,(hl)
        inc hl
        ld h,(hl)
        ld l,a
        push hl
        pop iy
        ld hl,glyph_masks
        add hl,de
        ld d,(hl)
        inc hl
        ld e,(hl)               ; D, E: the pixels kept, left and right byte
        ; address = BACKBUF + row * 128 + x / 8
        ld h,b
        ld l,0
        srl h
        rr l
        ld a,c
        rrca
        rrca
        rrca
        and 0x1F
        add a,l
        ld l,a
        ld a,h
        add a,BACKBUF >> 8
        ld h,a
        ld b,8
dg_row:
        ld a,(txt_xor)
        xor (ix+0)
        inc ix
        jp (iy)
dg_turned:
        ; new = row ^ ((row ^ old) & kept): the kept pixels stay old
        ld c,a
        xor (hl)
        and d
        xor c
        ld (hl),a
        inc hl
        ld a,c
        xor (hl)
        and e
        xor c
        ld (hl),a
        ld a,l
        add a,15
        ld l,a
        jr nc,dg_next
        inc h
dg_next:
        djnz dg_row
        ret

; A glyph row turned right by the shift, 0, 2, 4 or 6 (6 as left by 2).
glyph_turns:
        dw dg_turned, dg_turn2, dg_turn4, dg_turn6
dg_turn4:
        rrca
        rrca
dg_turn2:
        rrca
        rrca
        jp dg_turned
dg_turn6:
        rlca
        rlca
        jp dg_turned

; For each shift (0, 2, 4, 6): the pixels of the two bytes that lie outside
; the 6-pixel cell and are kept.
glyph_masks:
        db 0x03, 0xFF
        db 0xC0, 0xFF
        db 0xF0, 0x3F
        db 0xFC, 0x0F
