#!/usr/bin/env python3
"""Writes rom/consts.asm: the constants of the ROM's functions in its own
number layout (sign, 16-bit exponent, a headroom byte and 16 BCD digits,
value 0.d1 d2 ... d16 * 10^exponent), each rounded to 16 digits; with
--trig, rom/trig_tables.asm, the tables of sines and cosines, which lie in
another part of the ROM.

    python3 tools/rom_constants.py > rom/consts.asm
    python3 tools/rom_constants.py --trig > rom/trig_tables.asm
"""
import sys
from decimal import Decimal as D, getcontext

from decimal_series import atan_halved, machin_pi, sin_series

getcontext().prec = 60
# the last terms kept: pi's, and the series' of the tables
PI = machin_pi(D(10) ** -58)
EPS = D(10) ** -62


def atan(x):
    return atan_halved(x, D("0.01"), EPS)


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


def sin(x):
    return sin_series(x, EPS)


def factorial(n):
    return 1 if n < 2 else n * factorial(n - 1)


LN2 = D(2).ln()
LN10 = D(10).ln()
PIO2 = PI / 2
# pi/2 in three parts for reducing angles: the first two short enough that a
# whole number of up to ten digits times them is exact in 16 digits
PIO2_1 = D("1.57079")
PIO2_2 = D("0.00000632679")
PIO2_3 = PIO2 - PIO2_1 - PIO2_2
# ln 10 in two parts the same way, for multiples of up to three digits,
# with a digit to spare at the end
LN10_1 = D("2.30258509299")
LN10_2 = LN10 - LN10_1


def constants():
    yield "c_one", 1, "1"
    yield "c_two", 2, "2"
    yield "c_half", D("0.5"), "0.5"
    yield "c_three_quarters", D("0.75"), "0.75"
    yield "c_three_halves", D("1.5"), "1.5"
    yield "c_ninety", 90, "90"
    yield "c_pi", PI, "pi"
    yield "c_pi_2", PIO2, "pi / 2"
    yield "c_2_pi", 2 / PI, "2 / pi"
    yield "c_pi_2_a", PIO2_1, "pi / 2, first part"
    yield "c_pi_2_b", PIO2_2, "pi / 2, second part"
    yield "c_pi_2_c", PIO2_3, "pi / 2, the rest"
    yield "c_rad_per_deg", PI / 180, "pi / 180"
    yield "c_deg_per_rad", 180 / PI, "180 / pi"
    yield "c_root_tenth", 1 / D(10).sqrt(), "1 / sqrt 10"
    yield "c_ln2", LN2, "ln 2"
    yield "c_ln10", LN10, "ln 10"
    yield "c_ln10_a", LN10_1, "ln 10, first part"
    yield "c_ln10_b", LN10_2, "ln 10, the rest"
    yield "c_1_ln10", 1 / LN10, "1 / ln 10"


# Tables that split an argument at a few short points c, so that a series
# only has to cover what is left: name, first k, last k, value at k.
TABLES = [
    # e^(k / 10) for k from -12 to 12: e^r = e^(k / 10) e^(r - k / 10)
    ("exp_table", -12, 12, lambda k: (D(k) / 10).exp()),
    # e^(k / 100) for k from -5 to 5, the same a place further down
    ("exp_table2", -5, 5, lambda k: (D(k) / 100).exp()),
    # ln(k / 100) for k from 75 to 150: ln y = ln c + 2 atanh((y - c) / (y + c))
    ("ln_table", 75, 150, lambda k: (D(k) / 100).ln()),
    # atan(k / 100) for k from 0 to 100: atan a = atan c + atan((a - c) / (1 + a c))
    ("atan_table", 0, 100, lambda k: atan(D(k) / 100)),
]
# sin(k / 50) and cos(k / 50) for k from 0 to 40: sin r = sin c cos t + cos c
# sin t, cos r = cos c cos t - sin c sin t with r = c + t
TRIG_TABLES = [
    ("sin_table", 0, 40, lambda k: sin(D(k) / 50)),
    ("cos_table", 0, 40, lambda k: sin(D(k) / 50 + PI / 2)),
]

# Series, highest coefficient first, as the ROM's poly routine reads them.
SERIES = {
    # e^r = sum r^k / k!, k = 0 to 6, for |r| <= 0.005
    "exp_series": [D(1) / factorial(k) for k in range(7)],
    # sin t = t * sum (-1)^k t^2k / (2k + 1)!, for 0 <= t < 0.02
    "sin_series": [D((-1) ** k) / factorial(2 * k + 1) for k in range(4)],
    # cos t = sum (-1)^k t^2k / (2k)!
    "cos_series": [D((-1) ** k) / factorial(2 * k) for k in range(4)],
    # atan t = t * sum (-1)^k t^2k / (2k + 1), for 0 <= t <= 0.01
    "atan_series": [D((-1) ** k) / (2 * k + 1) for k in range(5)],
    # 2 atanh s = s * sum 2 s^2k / (2k + 1), for |s| <= 0.007
    "atanh_series": [D(2) / (2 * k + 1) for k in range(4)],
}


def print_tables(tables):
    for name, first, last, value in tables:
        print()
        print(f"{name}_first: equ {first}")
        print(f"{name}:")
        for k in range(first, last + 1):
            print(number(f"{name}_{k}".replace("-", "m"), value(k), f"k = {k}"))


def main():
    print("; The functions' constants, written by tools/rom_constants.py: do not edit.")
    print("; Layout as in memmap.inc; each value rounded to 16 digits.")
    if sys.argv[1:] == ["--trig"]:
        print_tables(TRIG_TABLES)
        return
    print()
    for name, value, comment in constants():
        print(number(name, value, comment))
    print_tables(TABLES)
    for name, coefficients in SERIES.items():
        print()
        print(f"{name}_len: equ {len(coefficients)}")
        print(f"{name}:")
        for k in reversed(range(len(coefficients))):
            print(number(f"{name}_{k}", coefficients[k], f"term {k}"))


if __name__ == "__main__":
    main()
