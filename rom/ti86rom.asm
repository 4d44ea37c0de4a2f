; Lorvane's own TI-86 ROM: a small four-function calculator that runs on the
; emulated hardware out of the box, so a fresh install shows something real.
; A user replaces the image with the dump of their own calculator.
;
; The hardware it programs against:
;   port 0  (out)  LCD base: 0xC000 + (v & 0x3F) * 0x100; 64 rows of 16 bytes,
;                  bit 7 leftmost, 1 = dark
;   port 1  (out)  keypad group mask (group g selected by bit g = 0)
;           (in)   keys of the selected groups, 0 = held
;   port 3  (in)   bit 3 is 0 while ON is held
;           (out)  interrupt enables: bit 1 the 200 Hz source, bit 3 the LCD
;                  on; a 0 in an enable bit acknowledges that source
;   port 5/6 (out) page of bank 1 / bank 2; bit 6 set = RAM page 16 + (v & 7)
;   interrupt      200 Hz, taken in mode 1 at 0x0038
;
; At reset ROM page 0 sits at 0x0000 (and at 0x8000), ROM page 1 at 0x4000
; and RAM page 16 at 0xC000. The whole program lives in ROM page 0; bank 1
; gets RAM page 17 for the calculator's data, bank 3 keeps the variables,
; the stack and the LCD memory:
;
;   0xC000  system variables (keypad state, ticks, screen)
;   ...     stack, growing down from 0xF400
;   0xF400  back buffer: every screen is drawn here, then copied at once
;   0xF800  1 KB that stays blank: the LCD shows it while switched off
;   0xFC00  LCD memory (port 0 = 0x3C)

        include 'memmap.inc'
        include 'macros.inc'

        org 0x0000
reset:
        di
        jp boot

        ds 0x0038 - $, 0xFF
        jp isr                  ; the 200 Hz interrupt, mode 1

        ds 0x0066 - $, 0xFF
        retn                    ; no NMI source is wired; return at once

boot:
        ld sp,STACK_TOP
        im 1
        ; calculator data in RAM page 17, at 0x4000 to 0x7FFF
        ld a,0x40 | (DATA_PAGE - 16)
        out (5),a
        ; memory after a reset is not defined: clear both RAM banks in use
        ld hl,0x4000
        ld de,0x4001
        ld bc,0x3FFF
        ld (hl),0
        ldir
        ld hl,0xC000
        ld de,0xC001
        ld bc,0x3FFF
        ld (hl),0
        ldir
        ld a,0xFF
        out (1),a               ; no keypad group selected
        ld a,LCD_PORT_ON
        out (0),a
        call link_init
        ld a,1
        ld (redraw),a
        ei

; The main loop sleeps in HALT between interrupts; the interrupt handler
; queues debounced key presses, which are handled here one by one.
main_loop:
        call key_get
        jr z,main_idle
        call handle_key
        jr main_loop
main_idle:
        call link_poll
        ld a,(screen)
        cp SCREEN_KEYS
        jr nz,main_draw
        ; the key test screen is live: refresh it every fourth tick
        ld a,(ticks)
        and 0xFC
        ld hl,last_tick
        cp (hl)
        jr z,main_draw
        ld (hl),a
        ld a,1
        ld (redraw),a
main_draw:
        ld a,(redraw)
        or a
        call nz,draw_screen
        di
        ld a,(power_off)
        or a
        jr z,main_wait
        ld a,(on_cand)
        or a
        jr nz,main_wait         ; ON down at the last scan: the ticks go on
        ; Switched off, the power-down of the real calculator: the LCD off
        ; and only ON's interrupt enabled, so that the wait lasts until ON.
        ; The interrupt handler turns both back on, and the ticks that
        ; follow take the press as ever (or sleep again if it was gone).
        ld a,PORT3_ASLEEP
        out (3),a
main_wait:
        ei                      ; the wait ends at the next interrupt
        halt
        jr main_loop

; A = key code from the queue. Power, then the screen in front, decide.
handle_key:
        ld b,a
        ld a,(power_off)
        or a
        jr z,hk_powered
        ; switched off: every key but ON is ignored
        ld a,b
        cp K_ON
        ret nz
        xor a
        ld (power_off),a
        ld (second),a
        ld a,LCD_PORT_ON
        out (0),a
        jp set_redraw
hk_powered:
        ld a,b
        cp K_ON
        jr nz,hk_screen
        ld a,(second)
        or a
        ret z                   ; ON alone has nothing to interrupt
        ; 2nd ON: off, as the real calculator does. The LCD shows the blank
        ; kilobyte; what was on screen stays in the calculator's state.
        xor a
        ld (second),a
        ld a,1
        ld (power_off),a
        ld a,LCD_PORT_OFF
        out (0),a
        ret
hk_screen:
        ld a,(screen)
        cp SCREEN_KEYS
        ld a,b
        jp z,keytest_key
        jp calc_key

set_redraw:
        ld a,1
        ld (redraw),a
        ret

; Draws the current screen into the back buffer and shows it.
draw_screen:
        xor a
        ld (redraw),a
        ld a,(power_off)
        or a
        ret nz
        call clear_backbuf
        ld a,(screen)
        cp SCREEN_KEYS
        jr z,ds_keys
        call draw_calc
        jp show_backbuf
ds_keys:
        call draw_keytest
        jp show_backbuf

        include 'keypad.asm'
        include 'lcd.asm'
        include 'bcd.asm'
        include 'calc.asm'
        include 'parse.asm'
        include 'func.asm'
        include 'trig_tables.asm'
        include 'keytest.asm'
        include 'link.asm'

code_end:
        ; the assembly fails here if the code ever grows into the font
        ds FONT_BASE - code_end, 0xFF
        include 'font.asm'
        ; the functions' constants and tables fill the page after the font;
        ; the assembly fails here if they ever grow past it
        include 'consts.asm'
consts_end:
        ds 0x4000 - consts_end, 0xFF
        ; ROM pages 1 to 15 are not used
        ds 15 * 0x4000, 0xFF
