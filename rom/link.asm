; The link port: variables to and from the computer at the other end of the
; cable, in the TI-86 link protocol.
;
; At the prompt the calculator looks at port 7 once a tick. When the other
; end starts a transfer it takes it up at once: a real number sent to one
; of the letters A to Z (silently, RTS, or as a VAR) is stored there as STO>
; would store it, and the line "RECEIVED A" shows; any other name or type
; is answered SKIP ("SKIPPED: NOT A-Z REAL"). 2nd x-VAR (LINK), then a key
; with a letter, sends that letter's value as a real-number variable.
;
; Bits: the sender pulls the red wire low for a 0, the white one for a 1;
; the receiver answers on the other wire; the sender lets go, then the
; receiver; low bit first. Port 7 reads the wires the other end pulls as
; set bits, or under -exact the wires' levels (an idle cable reads 3): the
; level read with both wires released, kept in link_idle, tells which.
; A wait of more than about two and a half seconds ends the transfer
; ("LINK FAILED").
;
; The TI-86 real number: a flags byte (0x80 negative), the exponent as a
; word biased by 0xFC00, 14 BCD digits d1.d2...d14. The ROM's number is
; 0.d1...d16 * 10^exponent, so the TI-86 exponent is one less; the two last
; of the ROM's 16 digits, which the TI-86 layout has no room for, round the
; 14th when a value is sent.

LINK_RELEASE:   equ 0xC0        ; port 7: both wires let go
LINK_PULL_RED:  equ 0xD4
LINK_PULL_WHITE: equ 0xE8
LINK_TIMEOUT:   equ 2           ; in units of 256 ticks
LINK_BUF_SIZE:  equ 16          ; data bytes of a packet kept; the rest only counted

link_vars:      equ VARS + 0x200
link_idle:      equ link_vars + 0x00 ; port 7 & 3 with both wires released
link_sp:        equ link_vars + 0x02 ; stack at the start of a transfer
link_t0:        equ link_vars + 0x04 ; the tick a wait began
link_cmd:       equ link_vars + 0x06 ; command of the packet received
link_kept:      equ link_vars + 0x07 ; its data bytes kept so far
link_last:      equ link_vars + 0x08 ; the last packet sent, for an ERR
link_letter:    equ link_vars + 0x0A
link_buf:       equ link_vars + 0x10 ; the data of the packet received
link_var_pkt:   equ link_vars + 0x20 ; VAR packet of the value sent: 4 + 5 bytes
link_data_pkt:  equ link_vars + 0x30 ; its DATA packet: 4 + 10 bytes
link_msg:       equ link_vars + 0x40 ; the line shown, 22 bytes

; Lets go of both wires and reads the idle level (boot).
link_init:
        ld a,LINK_RELEASE
        out (7),a
        in a,(7)
        and 3
        ld (link_idle),a
        ret

; At the prompt, once a tick: takes up a transfer that the other end starts.
link_poll:
        ld a,(power_off)
        or a
        ret nz
        ld a,(screen)
        cp SCREEN_CALC
        ret nz
        call link_wires
        ret z
        cp 3
        jp nz,link_receive
        ; Both wires seem pulled at rest: the idle level was read under the
        ; other reading of port 7 (a state saved with or without -exact).
        in a,(7)
        and 3
        ld (link_idle),a
        ret

; A = the wires the other end pulls (bit 0 red, bit 1 white); Z when none.
link_wires:
        push bc
        ld a,(link_idle)
        ld b,a
        in a,(7)
        xor b
        and 3
        pop bc
        ret

; ---- Taking a variable -----------------------------------------------------------

link_receive:
        ld hl,0
        add hl,sp
        ld (link_sp),hl
lr_next:
        call link_expect
        cp 0x06                 ; VAR
        jr z,lr_header
        cp 0xC9                 ; RTS
        jr z,lr_header
        cp 0x92                 ; EOT: the transfer is over
        jr nz,lr_next
        ld hl,link_ack
        call link_send_packet
        jp link_done
lr_header:
        ld hl,link_ack
        call link_send_packet
        call link_header_fits
        jr z,lr_take
        ld hl,link_skip
        call link_send_packet
        ld hl,s_link_skipped
        call link_show
        jr lr_next
lr_take:
        ld a,(link_buf + 4)
        ld (link_letter),a
        ld hl,link_cts
        call link_send_packet
lr_data:
        call link_expect
        cp 0x15                 ; DATA (after the ACK of the CTS)
        jr nz,lr_data
        ld hl,link_ack
        call link_send_packet
        call link_store
        ld hl,s_link_received
        jr z,lr_shown
        ld hl,s_link_range
        call link_show
        jr lr_next
lr_shown:
        call link_show_letter
        jr lr_next

; Z when the header in link_buf is a real number named by one letter.
link_header_fits:
        ld hl,link_buf
        ld a,(hl)               ; 10 bytes of data
        cp 10
        ret nz
        inc hl
        ld a,(hl)
        or a
        ret nz
        inc hl
        ld a,(hl)               ; type 0, a real number
        or a
        ret nz
        inc hl
        ld a,(hl)               ; a name of one character...
        dec a
        ret nz
        inc hl
        ld a,(hl)               ; ...from A to Z
        cp 'A'
        jr c,lhf_no
        cp 'Z' + 1
        jr nc,lhf_no
        xor a
        ret
lhf_no:
        or 1
        ret

; The TI-86 real in link_buf into the letter's variable; NZ (and nothing
; stored) when its exponent is beyond the ROM's range.
link_store:
        ld hl,(link_buf + 1)
        ld de,0xFC00 - 1        ; the ROM's exponent is one more
        or a
        sbc hl,de
        push hl
        bit 7,h
        jr nz,ls_small
        ld de,NUM_EXP_MAX + 1
        or a
        sbc hl,de
        jr c,ls_fits
        pop hl
        or 1
        ret
ls_small:
        ld de,NUM_EXP_MIN
        or a
        sbc hl,de
        jp p,ls_fits
        pop hl
        or 1
        ret
ls_fits:
        call link_letter_var
        push hl
        pop ix
        call num_zero
        ld a,(link_buf)
        and 0x80
        jr z,ls_sign
        ld a,0xFF
ls_sign:
        ld (ix + NUM_SIGN),a
        pop hl
        ld (ix + NUM_EXP),l
        ld (ix + NUM_EXP + 1),h
        push ix
        pop de
        ld hl,NUM_MANT + 1
        add hl,de
        ex de,hl
        ld hl,link_buf + 3
        ld bc,7
        ldir
        call normalize          ; a zero mantissa becomes the zero
        xor a
        ret

; HL = the variable of the letter in link_letter.
link_letter_var:
        ld a,(link_letter)
        jp var_address

; ---- Sending a letter's value ----------------------------------------------------

; A = the token of the key that followed LINK: a letter is sent, anything
; else does nothing.
link_send_key:
        cp 'A'
        ret c
        cp 'Z' + 1
        ret nc
        ld (link_letter),a
        call link_load
        ld hl,0
        add hl,sp
        ld (link_sp),hl
        ld hl,link_var_pkt
        call link_send_packet
        call link_expect        ; ACK
        call link_expect        ; CTS, or SKIP/EXIT
        cp 0x09
        jr nz,lsk_refused
        ld hl,link_ack
        call link_send_packet
        ld hl,link_data_pkt
        call link_send_packet
        call link_expect        ; ACK
        ld hl,link_eot
        call link_send_packet
        call link_expect        ; ACK
        ld hl,s_link_sent
        call link_show_letter
        jp link_done
lsk_refused:
        ld hl,link_ack
        call link_send_packet
        ld hl,s_link_failed
        call link_show
        jp link_done

; The letter's value as VAR and DATA packets for a TI-86 real number.
link_load:
        ld hl,link_var_pkt
        ld (hl),0x86
        inc hl
        ld (hl),0x06
        inc hl
        ld (hl),5
        inc hl
        ld (hl),0
        inc hl
        ld (hl),10              ; the header: 10 bytes, type 0, name of 1
        inc hl
        ld (hl),0
        inc hl
        ld (hl),0
        inc hl
        ld (hl),1
        inc hl
        ld a,(link_letter)
        ld (hl),a
        ld hl,link_data_pkt
        ld (hl),0x86
        inc hl
        ld (hl),0x15
        inc hl
        ld (hl),10
        inc hl
        ld (hl),0
        call link_letter_var
        push hl
        pop ix
        ; the 14 digits, rounded at the 15th
        ld bc,NUM_MANT + 1
        add hl,bc
        ld de,link_data_pkt + 4 + 3
        ld bc,7
        ldir
        ld l,(ix + NUM_EXP)
        ld h,(ix + NUM_EXP + 1)
        ld a,(ix + NUM_MANT + 8)
        cp 0x50
        jr c,ll_rounded
        push hl
        ld hl,link_data_pkt + 4 + 9
        ld b,7
        scf
ll_carry:
        ld a,(hl)
        adc a,0
        daa
        ld (hl),a
        dec hl
        djnz ll_carry
        pop hl
        jr nc,ll_rounded
        ; 9.99...9 rounded up: 1.00...0, one more in the exponent
        ld a,0x10
        ld (link_data_pkt + 4 + 3),a
        inc hl
ll_rounded:
        ; a zero (mantissa 0) has the exponent 0xFC00 in the TI-86 layout
        ld a,(link_data_pkt + 4 + 3)
        or a
        jr nz,ll_exp
        ld hl,1
ll_exp:
        ld de,0xFC00 - 1
        add hl,de
        ld (link_data_pkt + 4 + 1),hl
        ld a,(ix + NUM_SIGN)
        and 0x80
        ld (link_data_pkt + 4),a
        ret

; ---- Packets ---------------------------------------------------------------

; The next good packet that is not an ERR, its command in A and
; link_cmd. A damaged one is answered ERR; an ERR sends the last packet
; again.
link_expect:
        call link_receive_packet
        jr nc,le_good
        ld hl,link_err
        call link_send_bytes
        jr link_expect
le_good:
        cp 0x5A
        ret nz
        ld hl,(link_last)
        call link_send_bytes
        jr link_expect

; Z when the command in A carries data and a checksum.
link_has_data:
        cp 0x06
        ret z
        cp 0x15
        ret z
        cp 0x36
        ret z
        cp 0xC9
        ret z
        cp 0xA2
        ret

; Receives a packet: its command in A, the first LINK_BUF_SIZE data bytes
; in link_buf; carry set when its checksum is wrong.
link_receive_packet:
        call link_get_byte      ; machine ID
        call link_get_byte
        ld (link_cmd),a
        call link_get_byte
        ld c,a
        call link_get_byte
        ld b,a
        ld a,(link_cmd)
        call link_has_data
        ld a,(link_cmd)
        jr z,lrp_data
        or a
        ret
lrp_data:
        xor a
        ld (link_kept),a
        ld hl,0                 ; the sum
lrp_loop:
        ld a,b
        or c
        jr z,lrp_sum
        call link_get_byte
        ld e,a
        ld d,0
        add hl,de
        ld a,(link_kept)
        cp LINK_BUF_SIZE
        jr nc,lrp_counted
        push hl
        ld hl,link_buf
        add a,l
        ld l,a
        jr nc,lrp_at
        inc h
lrp_at:
        ld (hl),e
        pop hl
        ld a,(link_kept)
        inc a
        ld (link_kept),a
lrp_counted:
        dec bc
        jr lrp_loop
lrp_sum:
        call link_get_byte
        cp l
        jr nz,lrp_bad
        call link_get_byte
        cp h
        jr nz,lrp_bad
        ld a,(link_cmd)
        or a
        ret
lrp_bad:
        ld a,(link_cmd)
        scf
        ret

; Sends the packet at HL, its checksum computed here, and keeps it as the
; last one.
link_send_packet:
        ld (link_last),hl
link_send_bytes:
        ld a,(hl)               ; machine ID
        call link_put_byte
        inc hl
        ld a,(hl)               ; command
        ld d,a
        call link_put_byte
        inc hl
        ld c,(hl)
        ld a,c
        call link_put_byte
        inc hl
        ld b,(hl)
        ld a,b
        call link_put_byte
        inc hl
        ld a,d
        call link_has_data
        ret nz
        ld de,0
lsb_loop:
        ld a,b
        or c
        jr z,lsb_sum
        ld a,(hl)
        call link_put_byte
        ld a,(hl)
        add a,e
        ld e,a
        jr nc,lsb_next
        inc d
lsb_next:
        inc hl
        dec bc
        jr lsb_loop
lsb_sum:
        ld a,e
        call link_put_byte
        ld a,d
        jp link_put_byte

; ---- Bits -------------------------------------------------------------------

; Starts the clock of a wait.
link_wait_start:
        push hl
        ld hl,(ticks)
        ld (link_t0),hl
        pop hl
        ret

; Ends the transfer when the wait has lasted too long.
link_check_time:
        push hl
        push de
        ld hl,(ticks)
        ld de,(link_t0)
        or a
        sbc hl,de
        ld a,h
        pop de
        pop hl
        cp LINK_TIMEOUT
        ret c
        ld sp,(link_sp)
        ld hl,s_link_failed
        call link_show
        jp link_done

; Sends the byte in A, low bit first; keeps BC, DE, HL.
link_put_byte:
        push bc
        ld c,a
        ld b,8
lpb_bit:
        call link_wait_start
lpb_idle:
        call link_check_time
        call link_wires         ; both wires idle first
        jr nz,lpb_idle
        rr c
        jr c,lpb_one
        ld a,LINK_PULL_RED
        out (7),a
lpb_white:
        call link_check_time
        call link_wires
        and 2
        jr z,lpb_white
        jr lpb_let_go
lpb_one:
        ld a,LINK_PULL_WHITE
        out (7),a
lpb_red:
        call link_check_time
        call link_wires
        and 1
        jr z,lpb_red
lpb_let_go:
        ld a,LINK_RELEASE
        out (7),a
lpb_free:
        call link_check_time
        call link_wires
        jr nz,lpb_free
        djnz lpb_bit
        pop bc
        ret

; Receives a byte into A; keeps BC, DE, HL.
link_get_byte:
        push bc
        ld b,8
lgb_bit:
        call link_wait_start
lgb_wait:
        call link_check_time
        call link_wires
        jr z,lgb_wait
        cp 3
        jr z,lgb_wait
        cp 1
        jr z,lgb_zero
        ld a,LINK_PULL_RED      ; a 1 on the white wire: answer on the red one
        out (7),a
lgb_white:
        call link_check_time
        call link_wires
        and 2
        jr nz,lgb_white
        scf
        jr lgb_took
lgb_zero:
        ld a,LINK_PULL_WHITE
        out (7),a
lgb_red:
        call link_check_time
        call link_wires
        and 1
        jr nz,lgb_red
        or a
lgb_took:
        rr c
        ld a,LINK_RELEASE
        out (7),a
        djnz lgb_bit
        ld a,c
        pop bc
        ret

; ---- The line shown ----------------------------------------------------------

; Shows the text at HL as the newest calculation above the line, without a
; result (link_show_letter: with the letter after it).
link_show_letter:
        ld de,link_msg
lsh_copy:
        ld a,(hl)
        ld (de),a
        inc hl
        inc de
        or a
        jr nz,lsh_copy
        dec de
        ld a,(link_letter)
        ld (de),a
        inc de
        xor a
        ld (de),a
        ld hl,link_msg
link_show:
        push hl
        ; a result on show moves up with its line first, as a key would
        ld a,(calc_state)
        or a
        call nz,entry_clear
        call ring_new
        ex de,hl
        pop hl
        ld b,0
lsh_line:
        ld a,(hl)
        ld (de),a
        inc hl
        inc de
        inc b
        or a
        jr nz,lsh_line
        dec b
        ex de,hl
        ld l,SLOT_WIDTH
        ld (hl),b
        inc hl
        ld (hl),0               ; no result under it
        ld l,SLOT_NOTICE
        ld (hl),1
        jp set_redraw

link_done:
        ld a,LINK_RELEASE
        out (7),a
        jp set_redraw

link_ack:       db 0x86, 0x56, 0, 0
link_cts:       db 0x86, 0x09, 0, 0
link_err:       db 0x86, 0x5A, 0, 0
link_eot:       db 0x86, 0x92, 0, 0
link_skip:      db 0x86, 0x36, 1, 0, 2
s_link_received: db "RECEIVED ", 0
s_link_sent:    db "SENT ", 0
s_link_skipped: db "SKIPPED: NOT A-Z REAL", 0
s_link_failed:  db "LINK FAILED", 0
s_link_range:   db "REFUSED: OUT OF RANGE", 0
