#!/usr/bin/env python3
"""Writes rom/consts.asm: the constants of the ROM's functions in its own
number layout (sign, 16-bit exponent, a headroom byte and 16 BCD digits,
value 0.d1 d2 ... d16 * 10^exponent), each rounded to 16 digits.

    python3 tools/rom_constants.py > rom/consts.asm
"""
from decimal import Decimal as D, getcontext

getcontext().prec = 60


def pi():
    # Machin: pi = 16 atan(1/5) - 4 atan(1/239)
    def atan_inv(n):
        x = D(1) / n
        total, term, k, sign = D(0), x, 1, 1
        while term > D(10) ** -58:
            total += sign * term / k
            term /= n * n
            k += 2
            sign = -sign
        return total
    return 16 * atan_inv(5) - 4 * atan_inv(239)


PI = pi()


def number(name, value, comment):
    value = D(value)
    if value == 0:
        sign, exponent, digits = 0, 0, "0" * 16
    else:
        sign = 0xFF if value < 0 else 0
        value = abs(value)
        exponent = value.adjusted() + 1
        scaled = value.scaleb(-exponent).quantize(D("1e-16"))
        if scaled == 1:  # rounding carried into a new digit
            exponent += 1
            scaled = D("0.1")
        digits = str(scaled)[2:].ljust(16, "0")
    pairs = ", ".join("0x" + digits[i:i + 2] for i in range(0, 16, 2))
    return (f"{name}:\n        db 0x{sign:02X}\n        dw {exponent}\n"
            f"        db 0x00, {pairs}   ; {comment}")


def constants():
    yield "c_one", 1, "1"
    yield "c_half", D("0.5"), "0.5"
    yield "c_pi", PI, "pi"


def main():
    print("; The functions' constants, written by tools/rom_constants.py: do not edit.")
    print("; Layout as in memmap.inc; each value rounded to 16 digits.")
    print()
    for name, value, comment in constants():
        print(number(name, value, comment))


if __name__ == "__main__":
    main()
