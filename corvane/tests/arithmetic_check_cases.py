#!/usr/bin/env python3
"""Writes arithmetic_check_cases.inc: answers other than the procedures' (wrong, of the wrong
form, or only close), and the residual each arithmetic check must give them.

Each residual is the check's measure as its capability states it, evaluated on the exact
values (mpmath at 300 bits on the doubles, exact rationals where the measure reads numbers as
written, sympy for the value of an expression) and rounded once to a double; "nan" where the
measure cannot be taken (an infinite rounded value has no exact decimal).
Run: python3 arithmetic_check_cases.py > arithmetic_check_cases.inc
"""
import math
import sys
from fractions import Fraction

import mpmath
from mpmath import mpf
import sympy
from sympy.parsing.sympy_parser import convert_xor, parse_expr, rationalize, standard_transformations

from case_texts import c_number, c_string, decimal_fraction

mpmath.mp.prec = 300
INF = math.inf

CASES = [
    ("what_percent", [("part", 12.0), ("whole", 80.0)],
     [("percent", 15.000001)]),
    ("what_percent", [("part", 12.0), ("whole", 80.0)],
     [("percent", 15.0000000001)]),
    ("percent_of_what", [("part", 18.0), ("p", 15.0)],
     [("whole", 121.0)]),
    ("percent_of_number", [("p", 15.0), ("x", 80.0)],
     [("result", 12.5)]),
    ("percent_of_number", [("p", 15.0), ("x", 80.0)],
     [("result", INF)]),
    ("percent_change", [("old", 80.0), ("new", 100.0)],
     [("percent_change", 25.0), ("difference", 20.0), ("direction", 'decrease')]),
    ("percent_change", [("old", 80.0), ("new", 100.0)],
     [("percent_change", 25.0), ("difference", 21.0), ("direction", 'increase')]),
    ("percent_change", [("old", 7.0), ("new", 7.0)],
     [("percent_change", 0.0), ("difference", 0.0), ("direction", 'increase')]),
    ("order_of_operations", [("expression", '1/3 + 1/6')],
     [("value", 0.5)]),
    ("order_of_operations", [("expression", '1/3 + 1/6')],
     [("value", 0.5), ("numerator", 1.0), ("denominator", 0.0)]),
    ("order_of_operations", [("expression", '1/3 + 1/6')],
     [("value", 0.5), ("numerator", 2.0), ("denominator", 4.0)]),
    ("order_of_operations", [("expression", '1/3 + 1/6')],
     [("value", 0.5), ("numerator", 1.0), ("denominator", 3.0)]),
    ("order_of_operations", [("expression", '2^0.5')],
     [("value", 1.4142135623730951), ("numerator", 7.0), ("denominator", 5.0)]),
    ("order_of_operations", [("expression", '2^0.5')],
     [("value", 1.4142135)]),
    ("scientific_notation", [("x", 45600.0)],
     [("mantissa", 45.6), ("exponent", 3.0)]),
    ("scientific_notation", [("x", 45600.0)],
     [("mantissa", 4.56), ("exponent", 4.5)]),
    ("scientific_notation", [("x", 45600.0)],
     [("mantissa", 4.561), ("exponent", 4.0)]),
    ("scientific_notation", [("x", 0.00072)],
     [("mantissa", 0.72), ("exponent", -3.0)]),
    ("scientific_notation", [("x", -45600.0)],
     [("mantissa", 4.56), ("exponent", 4.0)]),
    ("round_significant_figures", [("x", 0.125), ("n", 2)],
     [("rounded", 0.12)]),
    ("round_significant_figures", [("x", 0.125), ("n", 2)],
     [("rounded", 0.125)]),
    ("round_significant_figures", [("x", 45678.0), ("n", 2)],
     [("rounded", 45000.0)]),
    ("round_significant_figures", [("x", -2.5), ("n", 1)],
     [("rounded", -2.0)]),
    ("round_decimal_places", [("x", 2.675), ("n", 2)],
     [("rounded", 2.67)]),
    ("round_decimal_places", [("x", 3.14159), ("n", 2)],
     [("rounded", 3.15)]),
    ("round_decimal_places", [("x", 3.14159), ("n", 2)],
     [("rounded", 3.141)]),
    ("round_decimal_places", [("x", -2.5), ("n", 0)],
     [("rounded", -2.0)]),
    ("round_decimal_places", [("x", 1234.5), ("n", -2)],
     [("rounded", 1230.0)]),
    ("round_decimal_places", [("x", 1234.5), ("n", -2)],
     [("rounded", INF)]),
    ("fraction_arithmetic", [("a", 3), ("b", 4), ("c", 5), ("d", 6), ("op", '+')],
     [("numerator", 38.0), ("denominator", 24.0), ("value", 1.5833333333333333)]),
    ("fraction_arithmetic", [("a", 3), ("b", 4), ("c", 5), ("d", 6), ("op", '+')],
     [("numerator", -19.0), ("denominator", -12.0), ("value", 1.5833333333333333)]),
    ("fraction_arithmetic", [("a", 3), ("b", 4), ("c", 5), ("d", 6), ("op", '+')],
     [("numerator", 19.5), ("denominator", 12.0), ("value", 1.625)]),
    ("fraction_arithmetic", [("a", 3), ("b", 4), ("c", 5), ("d", 6), ("op", '+')],
     [("numerator", 19.0), ("denominator", 12.0), ("value", 1.58)]),
    ("fraction_arithmetic", [("a", 3), ("b", 4), ("c", 5), ("d", 6), ("op", '+')],
     [("numerator", 20.0), ("denominator", 13.0), ("value", 1.5384615384615385)]),
    ("fraction_arithmetic", [("a", 3), ("b", 4), ("c", 5), ("d", 6), ("op", '-')],
     [("numerator", 19.0), ("denominator", 12.0), ("value", 1.5833333333333333)]),
]


def exact_mpf(q):
    return mpf(q.numerator) / q.denominator


def rel_diff(a, b):
    return abs(a - b) / max(mpf(1), abs(a), abs(b))


def what_percent(i, o):
    pw, q = mpf(o["percent"]) * i["whole"], 100 * mpf(i["part"])
    return abs(pw - q) / max(mpf(1), abs(q), abs(pw))


def percent_of_what(i, o):
    v, q = mpf(o["whole"]) * i["p"], 100 * mpf(i["part"])
    return abs(v - q) / max(mpf(1), abs(q), abs(v))


def percent_of_number(i, o):
    v = mpf(i["p"]) * i["x"]
    return abs(mpf(o["result"]) * 100 - v) / max(mpf(1), abs(v))


def percent_change(i, o):
    old, new = mpf(i["old"]), mpf(i["new"])
    expected = "increase" if old < new else "decrease" if new < old else "no change"
    d = new - old
    v, q = mpf(o["percent_change"]) * old, 100 * d
    r1 = abs(v - q) / max(mpf(1), abs(q), abs(v))
    return r1 + rel_diff(mpf(o["difference"]), d) + (1 if o["direction"] != expected else 0)


def order_of_operations(i, o):
    transformations = standard_transformations + (convert_xor, rationalize)
    expected = parse_expr(i["expression"], transformations=transformations)
    err = rel_diff(mpf(o["value"]), mpf(sympy.N(expected, 100)))
    if expected.is_Rational:
        if "numerator" not in o or o["denominator"] <= 0:
            return mpf(1)
        q = Fraction(int(o["numerator"]), int(o["denominator"]))
        exact = Fraction(int(expected.p), int(expected.q))
        err += exact_mpf(abs(q - exact) / max(1, abs(exact)))
    return err


def scientific_notation(i, o):
    m, e = o["mantissa"], o["exponent"]
    if e != int(e) or not 1 <= abs(m) < 10:
        return mpf(1)
    x = decimal_fraction(i["x"])
    rebuilt = decimal_fraction(m) * Fraction(10) ** int(e)
    return abs(rebuilt - x) / max(1, abs(x))


def leading_exponent(x):
    e = 0
    while abs(x) >= Fraction(10) ** (e + 1):
        e += 1
    while abs(x) < Fraction(10) ** e:
        e -= 1
    return e


def rounding_measure(x, r, q):
    """0 for the multiple of q nearest to x (halves away from zero), else 1 + |r - x|."""
    d = abs(r - x)
    if (r / q).denominator != 1 or q / 2 < d or (d == q / 2 and abs(r) < abs(x)):
        return 1 + d
    return Fraction(0)


def round_significant_figures(i, o):
    x, n = decimal_fraction(i["x"]), i["n"]
    return rounding_measure(x, decimal_fraction(o["rounded"]), Fraction(10) ** (leading_exponent(x) - n + 1))


def round_decimal_places(i, o):
    return rounding_measure(decimal_fraction(i["x"]), decimal_fraction(o["rounded"]), Fraction(10) ** -i["n"])


def fraction_arithmetic(i, o):
    a, b, c, d = i["a"], i["b"], i["c"], i["d"]
    p, q = {"+": (a * d + c * b, b * d), "-": (a * d - c * b, b * d), "*": (a * c, b * d), "/": (a * d, b * c)}[i["op"]]
    num, den = o["numerator"], o["denominator"]
    if den <= 0 or num != int(num) or den != int(den) or math.gcd(int(num), int(den)) != 1:
        return mpf(1)
    cross = abs(Fraction(num) * q - p * Fraction(den)) / max(1, abs(p * Fraction(den)))
    return exact_mpf(cross) + rel_diff(mpf(o["value"]), mpf(num) / den)


def residual_text(key, inputs, outputs):
    try:
        r = globals()[key](dict(inputs), dict(outputs))
    except (OverflowError, ValueError):
        return "nan"  # an infinite answer has no exact value to measure
    return repr(float(exact_mpf(r) if isinstance(r, Fraction) else r))


def c_value(v):
    if isinstance(v, str):
        return "S(%s)" % c_string(v)
    if isinstance(v, float):
        return "F(%s)" % c_number(v)
    return "I(%d)" % v


def c_named(pairs):
    return "{%s}" % ", ".join('{"%s", %s}' % (k, c_value(v)) for k, v in pairs)


def main():
    out = sys.stdout
    out.write("// Written by arithmetic_check_cases.py; do not edit. Per row: key, inputs in call order, an\n")
    out.write("// answer to judge, and the residual the check must give it: each check's measure as its\n")
    out.write("// capability states it, evaluated exactly and rounded to a double.\n")
    for key, inputs, outputs in CASES:
        residual = residual_text(key, inputs, outputs)
        out.write('{"%s", %s, %s, "%s"},\n' % (key, c_named(inputs), c_named(outputs), residual))


if __name__ == "__main__":
    main()
