#!/usr/bin/env python3
"""Prints the expected displays of the ROM's expression table (tests/
test_rom.cpp, CalculatorTable), computed here with Python's decimal module
at 50 digits, independently of the ROM, and shown as the ROM shows a
result: rounded half up to 12 significant digits, trailing zeros dropped,
plain from 0.001 up to 12-digit whole numbers, otherwise d.ddd E n.

    python3 tools/rom_expected.py
    python3 tools/rom_expected.py --check tests/test_rom.cpp

With --check it compares the table in that file with what it computes and
fails on any difference.

Each case is the keys typed, in a short spelling of one character a key
(see SPELLING; printed as the key script the test types), and the value
in Python, or an error's text. A value that lies so close to
a rounding boundary of the twelfth digit that 16 working digits could tip
it is reported on stderr: such a case tests the rounding, not the function.
"""
import sys
from decimal import Decimal as D, getcontext, ROUND_HALF_UP

from decimal_series import atan_halved, machin_pi, sin_series

getcontext().prec = 50
EPS = D(10) ** -55
PI = machin_pi(EPS)
# The ROM's pi: 16 digits, which is what typing pi gives
PI16 = +PI.quantize(D("1e-15"))


def sin(x):
    return sin_series(D(x) % (2 * PI), EPS)


def cos(x):
    return sin(D(x) + PI / 2)


def tan(x):
    return sin(x) / cos(x)


def atan(x):
    x = D(x)
    if abs(x) > 1:
        return (PI / 2 if x > 0 else -PI / 2) - atan(1 / x)
    return atan_halved(x, D("0.1"), EPS)


# The series are shared with rom_constants.py, which writes the ROM's
# constants: checked here against what is known without them, so that the
# expected displays stay independent of the code behind the ROM's tables.
assert abs(PI - D("3.14159265358979323846264338327950288419716939937510")) < D("1e-48")
assert abs(sin(PI / 6) - D("0.5")) < D("1e-45")
assert abs(atan(1) - PI / 4) < D("1e-45")
assert abs(atan(D(3).sqrt()) - PI / 3) < D("1e-45")


def asin(x):
    x = D(x)
    if abs(x) == 1:
        return PI / 2 * x
    return atan(x / (1 - x * x).sqrt())


def acos(x):
    return PI / 2 - asin(x)


def deg(x):
    return D(x) * PI / 180


def ln(x):
    return D(x).ln()


def log(x):
    return D(x).log10()


def exp(x):
    return D(x).exp()


def sqrt(x):
    return D(x).sqrt()


def n(s):
    return D(s)


NEG = "\x82"


def shown(value):
    """The ROM's display of value, as C++ source."""
    if value == 0:
        return '"0"'
    sign = NEG if value < 0 else ""
    v = abs(value)
    exp10 = v.adjusted()
    digits = v.scaleb(-exp10).quantize(D("1e-11"), rounding=ROUND_HALF_UP)
    if digits >= 10:
        exp10 += 1
        digits = v.scaleb(-exp10).quantize(D("1e-11"), rounding=ROUND_HALF_UP)
    mant = str(digits).replace(".", "").rstrip("0") or "0"
    if -3 <= exp10 <= 11:
        if exp10 >= 0:
            whole = mant[:exp10 + 1].ljust(exp10 + 1, "0")
            frac = mant[exp10 + 1:]
            text = whole + ("." + frac if frac else "")
        else:
            text = "0." + "0" * (-exp10 - 1) + mant
        return cpp(sign + text)
    text = mant[0] + ("." + mant[1:] if len(mant) > 1 else "")
    text += "E" + (NEG if exp10 < 0 else "") + str(abs(exp10))
    return cpp(sign + text)


def cpp(text):
    """text as a C++ literal, the negation sign as NEG."""
    parts = text.split(NEG)
    out = []
    for i, p in enumerate(parts):
        if i:
            out.append("NEG")
        if p:
            out.append('"' + p + '"')
    return " ".join(out)


def near_boundary(value):
    if value == 0:
        return False
    v = abs(value)
    scaled = v.scaleb(11 - v.adjusted())
    frac = scaled - int(scaled)
    return abs(frac - D("0.5")) < D("1e-3")


# (keys, value or error text, what it shows)
CASES = [
    # precedence, nesting, implicit multiplication, powers
    ("(2+3)*4", lambda: n(20), "parentheses before multiplication"),
    ("2+3*4^2", lambda: n(50), "powers before multiplication"),
    ("((((1+2)*3)-4)/5)", lambda: n(1), "nested four deep"),
    ("2*(3+(4*(5-(6/(7+8", lambda: 2 * (3 + (4 * (5 - (6 / (n(7) + 8))))), "missing ) closed"),
    ("2(3)", lambda: n(6), "implicit multiplication before ("),
    ("(1+1)(2+3)", lambda: n(10), "between two parentheses"),
    ("(2)3", lambda: n(6), "after )"),
    ("~2^2", lambda: n(-4), "negation below powers"),
    ("(~2)^2", lambda: n(4), "a negated base in parentheses"),
    ("2^3^2", lambda: n(512), "powers right-associative"),
    ("2^~2", lambda: D("0.25"), "a negated exponent"),
    ("2^10", lambda: n(1024), "exact whole power"),
    ("(~3)^3", lambda: n(-27), "odd power of a negative"),
    ("1.5^40", lambda: D("1.5") ** 40, "a long power"),
    ("10^99*10", lambda: D("1e100"), "past 10^100"),
    ("10^99*9.99", lambda: D("9.99e99"), "just below 10^100"),
    ("10^999*10", lambda: "ERROR: OVERFLOW", "overflow at 10^1000"),
    ("10^999*9.99", lambda: D("9.99e999"), "the largest shown"),
    ("10^~999/10", lambda: D("1e-1000"), "underflow below 10^-999"),
    ("1E~999", lambda: D("1e-999"), "the smallest shown"),
    ("~9.87654321E~987*1E10", lambda: D("-9.87654321e-977"), "a negative three-digit exponent"),
    ("1E1000", lambda: "ERROR: SYNTAX", "an exponent has three digits at most"),
    ("10^~99/10", lambda: D("1e-100"), "below 10^-99"),
    ("0^0", lambda: "ERROR: DOMAIN", "0^0 has no value"),
    ("2+3)", lambda: "ERROR: SYNTAX", "a ) too many"),
    ("()", lambda: "ERROR: SYNTAX", "empty parentheses"),
    ("6/2(3)", lambda: n(9), "implicit multiplication as *, left to right"),
    ("2S#^/6", lambda: 2 * sin(PI16 / 6), "implicit multiplication before a function"),
    # squares, roots, inverses and pi
    ("3Q", lambda: n(9), "x squared"),
    ("~3Q", lambda: n(-9), "negation below x squared"),
    ("1E50Q", lambda: D("1e100"), "x squared past 10^100"),
    ("1E500Q", lambda: "ERROR: OVERFLOW", "x squared overflows"),
    ("1E~60Q", lambda: D("1e-120"), "x squared below 10^-99"),
    ("1E~600Q", lambda: D("1e-1200"), "x squared underflows"),
    ("2^3Q", lambda: n(512), "x squared binds to the exponent"),
    ("#Q2", lambda: sqrt(2), "square root"),
    ("#Q1E~50", lambda: D("1e-25"), "square root of a small number"),
    ("#Q1.44E99", lambda: sqrt(D("1.44e99")), "square root of an odd power of ten"),
    ("#Q~4", lambda: "ERROR: DOMAIN", "no square root of a negative"),
    ("#Q0", lambda: n(0), "square root of 0"),
    ("4#E", lambda: D("0.25"), "x inverse"),
    ("0#E", lambda: "ERROR: DIVIDE BY 0", "inverse of zero"),
    ("1E~99#E", lambda: D("1e99"), "inverse of 10^-99"),
    ("9.99E99#E", lambda: 1 / D("9.99e99"), "inverse below 10^-99"),
    ("1E~999#E", lambda: D("1e999"), "inverse of the smallest number"),
    ("9.99E999#E", lambda: 1 / D("9.99e999"), "inverse of the largest underflows"),
    ("2#^", lambda: 2 * PI16, "pi after a number"),
    # logarithms and exponentials
    ("L100", lambda: n(2), "log of a power of ten"),
    ("L2", lambda: log(2), "log"),
    ("L.001", lambda: n(-3), "log below 1"),
    ("L1.000001", lambda: log(D("1.000001")), "log close to 1"),
    ("L0", lambda: "ERROR: DOMAIN", "no log of 0"),
    ("L~5", lambda: "ERROR: DOMAIN", "no log of a negative"),
    ("N2", lambda: ln(2), "ln"),
    ("N.5", lambda: ln(D("0.5")), "ln below 1"),
    ("N1.0000001", lambda: ln(D("1.0000001")), "ln close to 1"),
    ("N.99999", lambda: ln(D("0.99999")), "ln just below 1"),
    ("N1.000000000003", lambda: ln(D("1.000000000003")), "ln closer to 1"),
    ("N0", lambda: "ERROR: DOMAIN", "no ln of 0"),
    ("N~1", lambda: "ERROR: DOMAIN", "no ln of a negative"),
    ("N1E50", lambda: ln(D("1e50")), "ln of a large number"),
    ("N3.7E~80", lambda: ln(D("3.7e-80")), "ln of a small number"),
    ("#L2", lambda: n(100), "10^x of a whole number"),
    ("#L.5", lambda: D(10) ** D("0.5"), "10^x"),
    ("#L~2.5", lambda: D(10) ** D("-2.5"), "10^x of a negative"),
    ("#L99.5", lambda: D(10) ** D("99.5"), "10^x near 10^100"),
    ("#L100", lambda: D("1e100"), "10^100"),
    ("#L999.5", lambda: D(10) ** D("999.5"), "10^x near the top"),
    ("#L1000", lambda: "ERROR: OVERFLOW", "10^1000 overflows"),
    ("#L~999", lambda: D("1e-999"), "10^-999"),
    ("#L~1000", lambda: n(0), "10^-1000 is too small to show"),
    ("#L~100", lambda: D("1e-100"), "10^-100"),
    ("#N1", lambda: exp(1), "e"),
    ("#N~1", lambda: exp(-1), "e^-1"),
    ("#N1E~7", lambda: exp(D("1e-7")), "e^x close to 1"),
    ("#N230", lambda: exp(230), "e^x near 10^100"),
    ("#N230.258509299", lambda: exp(D("230.258509299")), "e^x just below 10^100"),
    ("#N~227.9", lambda: exp(D("-227.9")), "e^x just above 10^-99"),
    ("#N231", lambda: exp(231), "e^x past 10^100"),
    ("#N2302", lambda: exp(2302), "e^x near the top"),
    ("#N2302.58509299", lambda: exp(D("2302.58509299")), "e^x just below 10^1000"),
    ("#N2303", lambda: "ERROR: OVERFLOW", "e^x overflows"),
    ("#N~2300", lambda: exp(-2300), "e^x just above 10^-999"),
    ("#N~2303", lambda: n(0), "e^x underflows"),
    ("#N~500", lambda: exp(-500), "e^x below 10^-99"),
    ("#N5000", lambda: "ERROR: OVERFLOW", "e^x far too large"),
    ("#N~5000", lambda: n(0), "e^x far too small"),
    ("#NN7", lambda: n(7), "e^(ln x) comes back"),
    # real powers through e^(y ln x)
    ("2^.5", lambda: sqrt(2), "a fractional power"),
    ("2.5^3.5", lambda: exp(D("3.5") * ln(D("2.5"))), "a real power"),
    ("10^~.5", lambda: D(10) ** D("-0.5"), "a negative real power"),
    ("1.0001^10000", lambda: exp(10000 * ln(D("1.0001"))), "a whole exponent too large to square"),
    ("(~1.0001)^10001", lambda: -exp(10001 * ln(D("1.0001"))), "a negative base, large odd exponent"),
    ("(~8)^(1/3", lambda: "ERROR: DOMAIN", "no real power of a negative"),
    ("(~8)^~3", lambda: D(-1) / 512, "a negative base, negative whole exponent"),
    ("(1+1E~10)^1E10", lambda: exp(D("1e10") * ln(1 + D("1e-10"))), "a power close to e"),
    ("2^~1000", lambda: D(2) ** -1000, "a power below 10^-99"),
    ("2^~4000", lambda: D(2) ** -4000, "a power too small to show"),
    ("N1E999", lambda: ln(D("1e999")), "ln of the largest power of ten"),
    ("L1E~999", lambda: n(-999), "log of the smallest power of ten"),
    ("#Q1E999", lambda: sqrt(D("1e999")), "square root of an odd power near the top"),
    ("0^.5", lambda: n(0), "0 to a positive power"),
    ("0^~.5", lambda: "ERROR: DOMAIN", "0 to a negative power"),
    ("0^~1", lambda: "ERROR: DIVIDE BY 0", "0 to the power -1"),
    ("2^100", lambda: D(2) ** 100, "a large whole power"),
    ("10^400", lambda: D("1e400"), "a power past 10^100"),
    ("10^1000", lambda: "ERROR: OVERFLOW", "a power far too large"),
    ("2^3321", lambda: D(2) ** 3321, "a whole power near the top"),
    # guard digits: what cancels below the fourteenth digit is rounding
    ("1/3*3-1", lambda: n(0), "a third times three, less one"),
    ("2/3*3-2", lambda: n(0), "two thirds times three, less two"),
    ("1/9*9-1", lambda: n(0), "a ninth times nine, less one"),
    ("1-.99999999999999", lambda: D("1e-14"), "a difference in the fourteenth digit stays"),
    ("1.0001^9999", lambda: D("1.0001") ** 9999, "a whole power close to e"),
    (".9999^9999", lambda: D("0.9999") ** 9999, "a whole power close to 1/e"),
    ("(~2.6)^~20", lambda: D("-2.6") ** -20, "a negative base to a negative even power"),
    ("(~3)^~3", lambda: D(-1) / 27, "a negative base to a negative odd power"),
    ("2^30-1073741823", lambda: n(1), "a whole power multiplied out exactly"),
    ("3^33", lambda: D(3) ** 33, "a whole power of sixteen digits"),
    # angles in radians
    ("S1", lambda: sin(1), "sin"),
    ("C1", lambda: cos(1), "cos"),
    ("T1", lambda: tan(1), "tan"),
    ("S~2", lambda: sin(-2), "sin of a negative"),
    ("S100", lambda: sin(100), "sin after reduction"),
    ("C1234567.89", lambda: cos(D("1234567.89")), "cos of a large angle"),
    ("S1E~20", lambda: D("1e-20"), "sin of a tiny angle"),
    ("S#^", lambda: n(0), "sin(pi) is 0"),
    ("C#^/2", lambda: n(0), "cos(pi/2) is 0"),
    ("T#^/2", lambda: "ERROR: DOMAIN", "tan at pi/2"),
    ("T~3#^/2", lambda: "ERROR: DOMAIN", "tan at -3pi/2"),
    ("T3#^/2", lambda: "ERROR: DOMAIN", "tan at 3pi/2"),
    ("T1.57079632679", lambda: tan(D("1.57079632679")), "tan close to pi/2, not at it"),
    ("C1.5707963268", lambda: cos(D("1.5707963268")), "cos close to pi/2, not at it"),
    ("T3#^/4", lambda: tan(3 * PI16 / 4), "tan in the second quarter"),
    ("S3.14159265358979", lambda: sin(D("3.14159265358979")), "sin close to pi, not at it"),
    ("S1E10", lambda: "ERROR: DOMAIN", "an angle too large to reduce"),
    ("#S.5", lambda: asin(D("0.5")), "asin"),
    ("#S1", lambda: asin(1), "asin(1)"),
    ("#S~.999999", lambda: asin(D("-0.999999")), "asin near -1"),
    ("#S.99999999999", lambda: asin(D("0.99999999999")), "asin closer to 1"),
    ("#S1.0001", lambda: "ERROR: DOMAIN", "no asin above 1"),
    ("#C.5", lambda: acos(D("0.5")), "acos"),
    ("#C.9999999", lambda: acos(D("0.9999999")), "acos near 1"),
    ("#C~1", lambda: PI, "acos(-1) is pi"),
    ("#C1", lambda: n(0), "acos(1) is 0"),
    ("#C~2", lambda: "ERROR: DOMAIN", "no acos below -1"),
    ("#T10", lambda: atan(10), "atan above 1"),
    ("#T~.3", lambda: atan(D("-0.3")), "atan"),
    ("#T.1", lambda: atan(D("0.1")), "atan below tan(pi/12)"),
    ("#T1E20", lambda: PI / 2, "atan of a huge number"),
    # angles in degrees (2nd MORE)
    ("#MS30", lambda: D("0.5"), "sin of 30 degrees"),
    ("#MC60", lambda: D("0.5"), "cos of 60 degrees"),
    ("#MT45", lambda: n(1), "tan of 45 degrees"),
    ("#MT90", lambda: "ERROR: DOMAIN", "tan of 90 degrees"),
    ("#MT270", lambda: "ERROR: DOMAIN", "tan of 270 degrees"),
    ("#MT~90", lambda: "ERROR: DOMAIN", "tan of -90 degrees"),
    ("#MT89.9999999", lambda: tan(deg(D("89.9999999"))), "tan close to 90 degrees"),
    ("#MS~270", lambda: n(1), "sin of -270 degrees"),
    ("#MC1E9+1", lambda: cos(deg(D("1e9") + 1)), "cos of a large angle in degrees"),
    ("#MS1", lambda: sin(deg(1)), "sin of 1 degree"),
    ("#M#S.5", lambda: n(30), "asin in degrees"),
    ("#M#C~1", lambda: n(180), "acos(-1) in degrees"),
    ("#M#T1", lambda: n(45), "atan(1) in degrees"),
    ("#M#M#T1", lambda: PI / 4, "2nd MORE again is radians"),
    # memory: STO> asks for the letter itself; ALPHA before it is taken too
    ("5>L=@L*2", lambda: n(10), "store and recall A"),
    ("2+3>@L=3@L", lambda: n(15), "ALPHA after STO> and implicit multiplication"),
    ("7>X=X^2", lambda: n(49), "x-VAR is a variable too"),
    ("@L", lambda: n(0), "a variable never stored is 0"),
    ("9E999>L=@L/9", lambda: D("1e999"), "a letter holds a three-digit exponent"),
    ("(1+2>@L", lambda: n(3), "STO> closes the parenthesis"),
    ("4=>@S=@S*2", lambda: n(8), "STO> on an empty line stores Ans"),
    ("5>@", lambda: "ERROR: SYNTAX", "STO> without a letter"),
    ("#^Q", lambda: PI16 * PI16, "pi squared"),
    # long lines: they wrap and scroll, up to 200 cells
    ("+".join(["1"] * 31), lambda: n(31), "31 ones summed over three rows"),
    ("+".join(["1"] * 100), lambda: n(100), "100 ones summed, 199 cells"),
    ("S" * 10 + "1", lambda: nested(sin, 10, 1), "ten nested sines"),
    ("(" * 99 + "2" + ")" * 99, lambda: n(2), "99 parentheses deep"),
    ("(" * 199 + "3", lambda: n(3), "199 parentheses that the end closes"),
]


def nested(f, times, x):
    for _ in range(times):
        x = f(x)
    return x


# The short spelling: characters that stand for a key other than their own.
SPELLING = {
    "~": "{(-)}", "E": "{EE}", "L": "{LOG}", "N": "{LN}", "S": "{SIN}",
    "C": "{COS}", "T": "{TAN}", "Q": "{x^2}", ">": "{STO}", "X": "{x-VAR}",
    "#": "{2nd}", "@": "{ALPHA}", "M": "{MORE}", "=": "{ENTER}",
}


def script(keys):
    return "".join(SPELLING.get(c, c) for c in keys)


def table():
    lines = []
    for keys, value, what in CASES:
        v = value()
        if isinstance(v, str):
            expected = '"' + v + '"'
        else:
            if v != 0 and abs(v) < D("1e-999"):
                v = D(0)
            expected = shown(v)
            if near_boundary(v):
                print(f"near a rounding boundary: {keys} = {v}", file=sys.stderr)
        lines.append(f'    {{"{script(keys)}", {expected}, "{what}"}},')
    return lines


TABLE_START = "const Calculation calculations[] = {"


def main():
    lines = table()
    if len(sys.argv) == 3 and sys.argv[1] == "--check":
        with open(sys.argv[2], encoding="utf-8") as f:
            source = f.read().splitlines()
        start = source.index(TABLE_START) + 1
        end = source.index("};", start)
        if source[start:end] != lines:
            for want, have in zip(lines, source[start:end]):
                if want != have:
                    print(f"expected {want.strip()}\n   found {have.strip()}", file=sys.stderr)
                    break
            print(f"{sys.argv[2]}: the table differs from {len(lines)} computed cases", file=sys.stderr)
            sys.exit(1)
        print(f"{sys.argv[2]}: the table matches its {len(lines)} computed cases")
        return
    print("\n".join(lines))


if __name__ == "__main__":
    main()
