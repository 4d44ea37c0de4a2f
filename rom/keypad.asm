; The 200 Hz interrupt: counts ticks, scans the keypad matrix and the ON key,
; and queues debounced presses with auto-repeat for the main loop.
;
; Seven groups are read one at a time: writing a mask with bit g = 0 to
; port 1 selects group g, and port 1 then reads 0 in the bit of every held
; key. The first held key in scan order is the key of this scan. A change
; counts once it has lasted DEBOUNCE scans, so a glitch of one scan is lost.

isr:
        push af
        ; Acknowledge at the interrupt controller: a 0 in an enable bit of
        ; port 3 clears its source, then only the periodic source is enabled
        ; again, with the LCD on. ON is polled below, never an interrupt.
        ld a,0x08
        out (3),a
        ld a,0x0A
        out (3),a
        push bc
        push de
        push hl
        ld hl,ticks
        inc (hl)
        jr nz,isr_counted
        inc hl
        inc (hl)
        jr nz,isr_counted
        inc hl
        inc (hl)
        jr nz,isr_counted
        inc hl
        inc (hl)
isr_counted:
        call scan_keypad
        call scan_on
        pop hl
        pop de
        pop bc
        pop af
        ei
        reti

scan_keypad:
        ld hl,kb_raw
        ld c,0xFE
        ld b,7
sk_group:
        ld a,c
        out (1),a
        nop                     ; the matrix needs a moment to settle
        in a,(1)
        ld (hl),a
        inc hl
        rlc c
        djnz sk_group
        ld a,0xFF
        out (1),a
        ; E = code of the first held key, 0 for none
        ld hl,kb_raw
        ld e,1
        ld b,7
sk_find:
        ld a,(hl)
        cpl
        or a
        jr nz,sk_bit
        inc hl
        ld a,e
        add a,8
        ld e,a
        djnz sk_find
        ld e,0
        jr sk_debounce
sk_bit:
        rrca
        jr c,sk_debounce
        inc e
        jr sk_bit
sk_debounce:
        ld hl,key_cand
        ld a,e
        cp (hl)
        jr z,sk_same
        ld (hl),a
        ld a,1
        ld (key_cnt),a
        ret
sk_same:
        ld hl,key_cnt
        ld a,(hl)
        cp DEBOUNCE
        jr nc,sk_held
        inc (hl)
        ld a,(hl)
        cp DEBOUNCE
        ret nz
        ; the change has lasted: it is the key now
        ld a,e
        ld (key_cur),a
        or a
        ret z
        ld a,REPEAT_DELAY
        ld (key_rpt),a
        ld a,e
        jp key_push
sk_held:
        ld a,(key_cur)
        or a
        ret z
        call is_repeatable
        ret nz
        ld hl,key_rpt
        dec (hl)
        ret nz
        ld (hl),REPEAT_RATE
        ld a,(key_cur)
        jp key_push

; A = key code; Z set when holding the key repeats it. Keys that switch
; screens or modes, ENTER and CLEAR act once per press.
is_repeatable:
        cp K_ENTER
        jr z,ir_no
        cp K_CLEAR
        jr z,ir_no
        cp K_F5                 ; group 6: function keys, 2nd, EXIT, MORE
        jr nc,ir_no
        cp a
        ret
ir_no:
        or a                    ; every code here is non-zero: Z clear
        ret

K_F5:   equ 49

; ON is outside the matrix: port 3 bit 3 is 0 while it is held. It is
; debounced the same way and queued as K_ON on each press.
scan_on:
        in a,(3)
        ld (port3_in),a
        cpl
        and 0x08
        ld e,a
        ld hl,on_cand
        cp (hl)
        jr z,so_same
        ld (hl),a
        ld a,1
        ld (on_cnt),a
        ret
so_same:
        ld hl,on_cnt
        ld a,(hl)
        cp DEBOUNCE
        ret nc
        inc (hl)
        ld a,(hl)
        cp DEBOUNCE
        ret nz
        ld a,e
        ld (on_cur),a
        or a
        ret z
        ld a,K_ON
        jp key_push

; Queues key code A; a full queue drops it. Only the interrupt writes
; kq_head, and it stores the code before it moves the head on.
key_push:
        ld c,a
        ld a,(kq_head)
        ld e,a
        inc a
        and 7
        ld hl,kq_tail
        cp (hl)
        ret z
        ld d,a
        ld hl,kq_buf
        ld a,l
        add a,e
        ld l,a                  ; the queue does not cross a 256-byte page
        ld (hl),c
        ld a,d
        ld (kq_head),a
        ret

; The next queued key in A with Z clear, or A = 0 and Z set.
key_get:
        ld a,(kq_tail)
        ld hl,kq_head
        cp (hl)
        jr z,kg_none
        ld e,a
        ld d,0
        ld hl,kq_buf
        add hl,de
        ld b,(hl)
        inc a
        and 7
        ld (kq_tail),a
        ld a,b
        or a
        ret
kg_none:
        xor a
        ret
