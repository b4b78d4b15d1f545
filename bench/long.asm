; SPDX-License-Identifier: GPL-2.0-or-later
; The loader of bench/loading.sh's ten-minute tapes: a headerless screen, then COUNT headerless
; blocks of 14848 bytes at 0x9000, each through LOAD_BYTES (the ROM's LD-BYTES, or edge.inc's
; tload for the turbo tape: pasmo --equ TURBO=1), then the machine held in RAM.
        org 32768
        ld ix,16384
        ld de,6912
        call load
next:   ld ix,9000h
        ld de,14848
        call load
        ld hl,count
        dec (hl)
        jr nz,next
        ei
hold:   halt
        jr hold

load:   ld a,0FFh
        scf
        if TURBO
        jp tload
        include "edge.inc"
        else
        jp 0556h
        endif
count:  db COUNT
