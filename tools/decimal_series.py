"""Series in Python's decimal module that the ROM's tools share: pi, sine
and arctangent to a precision the caller names as the size of the last
term kept (eps)."""
from decimal import Decimal as D


def machin_pi(eps):
    # Machin: pi = 16 atan(1/5) - 4 atan(1/239)
    def atan_inv(n):
        x = D(1) / n
        total, term, k, sign = D(0), x, 1, 1
        while term > eps:
            total += sign * term / k
            term /= n * n
            k += 2
            sign = -sign
        return total
    return 16 * atan_inv(5) - 4 * atan_inv(239)


def sin_series(x, eps):
    total, term, n = D(0), D(x), 1
    while abs(term) > eps:
        total += term
        term = -term * x * x / ((n + 1) * (n + 2))
        n += 2
    return total


def atan_halved(x, limit, eps):
    # halve the argument until it is below limit and the series is quick:
    # atan x = 2 atan(x / (1 + sqrt(1 + x^2)))
    x = D(x)
    if abs(x) > limit:
        return 2 * atan_halved(x / (1 + (1 + x * x).sqrt()), limit, eps)
    total, term, k = D(0), x, 1
    while abs(term) > eps:
        total += term / k
        term = -term * x * x
        k += 2
    return total
