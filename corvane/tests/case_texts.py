"""Texts shared by the generators of the capability case tables: Python's repr of results,
C++ literals of inputs, and numbers taken exactly."""
import math
from fractions import Fraction

import mpmath

mpmath.mp.prec = 300


def c_number(x):
    """A double as a C++ literal of the tables' inputs."""
    if math.isnan(x):
        return "NAN"
    if math.isinf(x):
        return "INFINITY" if x > 0 else "-INFINITY"
    return repr(x)


def c_string(s):
    """A C++ string literal; a character outside ASCII as a universal name in a literal of its own."""
    out = '"'
    for ch in s:
        if ord(ch) < 0x80:
            out += "\\" + ch if ch in '"\\' else ch
        else:
            out += '" "\\u%04x" "' % ord(ch)
    return out + '"'


def decimal_fraction(x):
    """The exact rational of a double's shortest decimal text: 0.1 is 1/10."""
    return Fraction(repr(float(x)))


def to_double(v):
    """The double nearest to an exact or multiprecision value; beyond the range, an infinity."""
    if isinstance(v, Fraction):
        try:
            return float(v)
        except OverflowError:
            return math.inf if v > 0 else -math.inf
    return float(mpmath.mpf(v))


def result_repr(d):
    """A result dict as Python writes it."""
    return repr(d)
