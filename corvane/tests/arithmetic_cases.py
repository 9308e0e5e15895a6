#!/usr/bin/env python3
"""Writes arithmetic_cases.inc: each arithmetic capability's answer to its inputs, from the
mathematics of the inputs, and what its check must make of that answer.

Percentages are exact rationals of the doubles' values; scientific notation and rounding
work on the number as written (its shortest decimal), rounding halves away from zero with
Python's decimal; an expression's value is sympy's, exact unless a power has an exponent
that is neither whole nor half (then mpmath at 300 bits). Each result is rounded once to the
nearest double. An answer is "solved" when every number of it is finite and "withheld"
otherwise (an infinite output is no answer). Refusals follow each capability's stated
preconditions in their stated order; the expression evaluator's refusals are worked by hand
below. Run: python3 arithmetic_cases.py > arithmetic_cases.inc
"""
import math
import re
import sys
from decimal import ROUND_HALF_UP, Decimal, localcontext
from fractions import Fraction

import mpmath
import sympy
from sympy.parsing.sympy_parser import (convert_xor, implicit_multiplication, parse_expr, rationalize,
                                        standard_transformations)

from case_texts import c_number, c_string, decimal_fraction, to_double

NAN = math.nan
INF = math.inf

CASES = [
    ("what_percent", [("part", 12.0), ("whole", 80.0)]),
    ("what_percent", [("part", 45.0), ("whole", 60.0)]),
    ("what_percent", [("part", 5.0), ("whole", 0.0)]),
    ("what_percent", [("part", 5.0), ("whole", -0.0)]),
    ("what_percent", [("part", -3.0), ("whole", 12.0)]),
    ("what_percent", [("part", 3.0), ("whole", -12.0)]),
    ("what_percent", [("part", 13.0), ("whole", 80.0)]),
    ("what_percent", [("part", 12.0), ("whole", 81.0)]),
    ("what_percent", [("part", 46.0), ("whole", 60.0)]),
    ("what_percent", [("part", 45.0), ("whole", 61.0)]),
    ("what_percent", [("part", 1.0), ("whole", 3.0)]),
    ("what_percent", [("part", 3.0), ("whole", NAN)]),
    ("what_percent", [("part", INF), ("whole", NAN)]),
    ("what_percent", [("part", 1e+308), ("whole", 1e-308)]),
    ("what_percent", [("part", 0.1), ("whole", 0.3)]),
    ("what_percent", [("part", 7.0), ("whole", 1e-310)]),
    ("percent_of_what", [("part", 18.0), ("p", 15.0)]),
    ("percent_of_what", [("part", 19.0), ("p", 15.0)]),
    ("percent_of_what", [("part", 18.0), ("p", 16.0)]),
    ("percent_of_what", [("part", 26.0), ("p", 40.0)]),
    ("percent_of_what", [("part", 26.0), ("p", 41.0)]),
    ("percent_of_what", [("part", 27.0), ("p", 40.0)]),
    ("percent_of_what", [("part", 5.0), ("p", 0.0)]),
    ("percent_of_what", [("part", 5.0), ("p", -0.0)]),
    ("percent_of_what", [("part", -5.0), ("p", 12.5)]),
    ("percent_of_what", [("part", 0.0), ("p", 3.0)]),
    ("percent_of_what", [("part", 1.0), ("p", 3.0)]),
    ("percent_of_what", [("part", NAN), ("p", 1.0)]),
    ("percent_of_what", [("part", 1e+307), ("p", 0.01)]),
    ("percent_of_number", [("p", 15.0), ("x", 80.0)]),
    ("percent_of_number", [("p", 16.0), ("x", 80.0)]),
    ("percent_of_number", [("p", 15.0), ("x", 81.0)]),
    ("percent_of_number", [("p", 12.5), ("x", 240.0)]),
    ("percent_of_number", [("p", 17.23), ("x", 240.0)]),
    ("percent_of_number", [("p", 150.0), ("x", 40.0)]),
    ("percent_of_number", [("p", 151.0), ("x", 40.0)]),
    ("percent_of_number", [("p", 0.0), ("x", 40.0)]),
    ("percent_of_number", [("p", -20.0), ("x", 35.0)]),
    ("percent_of_number", [("p", 1e+308), ("x", 10.0)]),
    ("percent_of_number", [("p", 33.3), ("x", 0.7)]),
    ("percent_of_number", [("p", -INF), ("x", 1.0)]),
    ("percent_of_number", [("p", 1.0), ("x", INF)]),
    ("percent_change", [("old", 80.0), ("new", 100.0)]),
    ("percent_change", [("old", 81.0), ("new", 100.0)]),
    ("percent_change", [("old", 40.0), ("new", 50.0)]),
    ("percent_change", [("old", 41.0), ("new", 50.0)]),
    ("percent_change", [("old", 50.0), ("new", 40.0)]),
    ("percent_change", [("old", 51.0), ("new", 40.0)]),
    ("percent_change", [("old", 50.0), ("new", 41.0)]),
    ("percent_change", [("old", 0.0), ("new", 10.0)]),
    ("percent_change", [("old", -5.0), ("new", 10.0)]),
    ("percent_change", [("old", 7.0), ("new", 7.0)]),
    ("percent_change", [("old", 3.0), ("new", -6.0)]),
    ("percent_change", [("old", 0.1), ("new", 0.3)]),
    ("percent_change", [("old", NAN), ("new", 1.0)]),
    ("percent_change", [("old", 1.0), ("new", NAN)]),
    ("percent_change", [("old", 1e-300), ("new", 1e+300)]),
    ("order_of_operations", [("expression", '3 + 4 * (2 - 5)^2 / 6')]),
    ("order_of_operations", [("expression", '4 + 4 * (2 - 5)^2 / 6')]),
    ("order_of_operations", [("expression", '3 + 5 * (2 - 5)^2 / 6')]),
    ("order_of_operations", [("expression", '3 + 4 * (3 - 5)^2 / 6')]),
    ("order_of_operations", [("expression", '3 + 4 * (2 - 6)^2 / 6')]),
    ("order_of_operations", [("expression", '8 - 2 * 3^2 + 10 / 5')]),
    ("order_of_operations", [("expression", '9 - 2 * 3^2 + 10 / 5')]),
    ("order_of_operations", [("expression", '8 - 3 * 3^2 + 10 / 5')]),
    ("order_of_operations", [("expression", '8 - 2 * 4^2 + 10 / 5')]),
    ("order_of_operations", [("expression", '8 - 2 * 3^2 + 11 / 5')]),
    ("order_of_operations", [("expression", '-2^2 + 3 * (4 - 1)')]),
    ("order_of_operations", [("expression", '-3^2 + 3 * (4 - 1)')]),
    ("order_of_operations", [("expression", '-2^2 + 4 * (4 - 1)')]),
    ("order_of_operations", [("expression", '-2^2 + 3 * (5 - 1)')]),
    ("order_of_operations", [("expression", '-2^2 + 3 * (4 - 2)')]),
    ("order_of_operations", [("expression", '6 / (3 - 3) + 1')]),
    ("order_of_operations", [("expression", '1/3 + 1/6')]),
    ("order_of_operations", [("expression", '0.1 + 0.2')]),
    ("order_of_operations", [("expression", '-7/2')]),
    ("order_of_operations", [("expression", '2^65')]),
    ("order_of_operations", [("expression", '0^-2')]),
    ("order_of_operations", [("expression", '2 × 3 − 1')]),
    ("order_of_operations", [("expression", '12 ÷ 4')]),
    ("order_of_operations", [("expression", '12 divided by 4')]),
    ("order_of_operations", [("expression", '12 Divided By 4')]),
    ("order_of_operations", [("expression", '2π')]),
    ("order_of_operations", [("expression", '√2')]),
    ("order_of_operations", [("expression", 'x + 1')]),
    ("order_of_operations", [("expression", '1,000')]),
    ("order_of_operations", [("expression", '5%')]),
    ("order_of_operations", [("expression", '[2 + 3] * 4')]),
    ("order_of_operations", [("expression", '2(3 + 4)')]),
    ("order_of_operations", [("expression", '2 3')]),
    ("order_of_operations", [("expression", '4^0.5')]),
    ("order_of_operations", [("expression", '2^0.5')]),
    ("order_of_operations", [("expression", '(-8)^(1/3)')]),
    ("order_of_operations", [("expression", '2^64')]),
    ("order_of_operations", [("expression", '3^64')]),
    ("order_of_operations", [("expression", '10^300')]),
    ("order_of_operations", [("expression", '10^320')]),
    ("order_of_operations", [("expression", '(1/3)^64')]),
    ("order_of_operations", [("expression", '2^64 + 1/3')]),
    ("order_of_operations", [("expression", '((10^64*10^64*10^64)^(1/3))^64')]),
    ("order_of_operations", [("expression", '10^64*10^64*10^64*10^64*10^64*10^10')]),
    ("order_of_operations", [("expression", '')]),
    ("order_of_operations", [("expression", '   ')]),
    ("order_of_operations", [("expression", '1/7')]),
    ("order_of_operations", [("expression", '2 ** 3')]),
    ("order_of_operations", [("expression", '(2')]),
    ("order_of_operations", [("expression", '2 +')]),
    ("order_of_operations", [("expression", 'sqrt(4)')]),
    ("order_of_operations", [("expression", None)]),
    ("order_of_operations", [("expression", 3.0)]),
    ("scientific_notation", [("x", 45600.0)]),
    ("scientific_notation", [("x", 45601.0)]),
    ("scientific_notation", [("x", 0.00072)]),
    ("scientific_notation", [("x", 0.100986)]),
    ("scientific_notation", [("x", -45600.0)]),
    ("scientific_notation", [("x", -0.5)]),
    ("scientific_notation", [("x", 9.99)]),
    ("scientific_notation", [("x", 5e-324)]),
    ("scientific_notation", [("x", 0.0)]),
    ("scientific_notation", [("x", -0.0)]),
    ("scientific_notation", [("x", 1.7976931348623157e+308)]),
    ("scientific_notation", [("x", 1e+23)]),
    ("scientific_notation", [("x", 0.1)]),
    ("scientific_notation", [("x", 1.0)]),
    ("scientific_notation", [("x", 10.0)]),
    ("scientific_notation", [("x", 1.2345678901234568e+17)]),
    ("scientific_notation", [("x", NAN)]),
    ("scientific_notation", [("x", INF)]),
    ("scientific_notation", [("x", 2.5e-07)]),
    ("round_significant_figures", [("x", 0.0045678), ("n", 3)]),
    ("round_significant_figures", [("x", 0.10625789), ("n", 3)]),
    ("round_significant_figures", [("x", 0.0045678), ("n", 4)]),
    ("round_significant_figures", [("x", 45678.0), ("n", 2)]),
    ("round_significant_figures", [("x", 45679.0), ("n", 2)]),
    ("round_significant_figures", [("x", 45678.0), ("n", 3)]),
    ("round_significant_figures", [("x", 9.99), ("n", 2)]),
    ("round_significant_figures", [("x", 95.0), ("n", 1)]),
    ("round_significant_figures", [("x", 0.125), ("n", 2)]),
    ("round_significant_figures", [("x", -2.5), ("n", 1)]),
    ("round_significant_figures", [("x", 3.0), ("n", 0)]),
    ("round_significant_figures", [("x", 3.0), ("n", 16)]),
    ("round_significant_figures", [("x", 0.0), ("n", 20)]),
    ("round_significant_figures", [("x", 0.0), ("n", 2)]),
    ("round_significant_figures", [("x", 1.7976931348623157e+308), ("n", 1)]),
    ("round_significant_figures", [("x", NAN), ("n", 2)]),
    ("round_significant_figures", [("x", 1.0), ("n", 15)]),
    ("round_significant_figures", [("x", 0.30000000000000004), ("n", 15)]),
    ("round_significant_figures", [("x", 5e-324), ("n", 1)]),
    ("round_significant_figures", [("x", 123.45), ("n", 4)]),
    ("round_significant_figures", [("x", -0.00015), ("n", 1)]),
    ("round_significant_figures", [("x", 2.675), ("n", 3)]),
    ("round_decimal_places", [("x", 3.14159), ("n", 2)]),
    ("round_decimal_places", [("x", 4.403978), ("n", 2)]),
    ("round_decimal_places", [("x", 3.14159), ("n", 3)]),
    ("round_decimal_places", [("x", 2.675), ("n", 2)]),
    ("round_decimal_places", [("x", 3.7648), ("n", 2)]),
    ("round_decimal_places", [("x", 1234.5), ("n", -2)]),
    ("round_decimal_places", [("x", 1691.37), ("n", -2)]),
    ("round_decimal_places", [("x", 7.45), ("n", 0)]),
    ("round_decimal_places", [("x", 10.307), ("n", 0)]),
    ("round_decimal_places", [("x", 2.5), ("n", 0)]),
    ("round_decimal_places", [("x", -2.5), ("n", 0)]),
    ("round_decimal_places", [("x", -1250.0), ("n", -2)]),
    ("round_decimal_places", [("x", 1234.5), ("n", -9)]),
    ("round_decimal_places", [("x", 500000000.0), ("n", -9)]),
    ("round_decimal_places", [("x", 0.30000000000000004), ("n", 12)]),
    ("round_decimal_places", [("x", -0.0), ("n", 2)]),
    ("round_decimal_places", [("x", 1.0), ("n", 13)]),
    ("round_decimal_places", [("x", 1.0), ("n", -10)]),
    ("round_decimal_places", [("x", INF), ("n", 2)]),
    ("round_decimal_places", [("x", 0.0), ("n", 0)]),
    ("round_decimal_places", [("x", 1e+300), ("n", 12)]),
    ("round_decimal_places", [("x", 1.7976931348623157e+308), ("n", -9)]),
    ("round_decimal_places", [("x", -0.005), ("n", 2)]),
    ("round_decimal_places", [("x", 0.045), ("n", 1)]),
    ("round_decimal_places", [("x", 123.456), ("n", -1)]),
    ("fraction_arithmetic", [("a", 3), ("b", 4), ("c", 5), ("d", 6), ("op", '+')]),
    ("fraction_arithmetic", [("a", 4), ("b", 4), ("c", 5), ("d", 6), ("op", '+')]),
    ("fraction_arithmetic", [("a", 3), ("b", 5), ("c", 5), ("d", 6), ("op", '+')]),
    ("fraction_arithmetic", [("a", 3), ("b", 4), ("c", 6), ("d", 6), ("op", '+')]),
    ("fraction_arithmetic", [("a", 3), ("b", 4), ("c", 5), ("d", 7), ("op", '+')]),
    ("fraction_arithmetic", [("a", 2), ("b", 3), ("c", 9), ("d", 10), ("op", '*')]),
    ("fraction_arithmetic", [("a", 3), ("b", 3), ("c", 9), ("d", 10), ("op", '*')]),
    ("fraction_arithmetic", [("a", 2), ("b", 4), ("c", 9), ("d", 10), ("op", '*')]),
    ("fraction_arithmetic", [("a", 2), ("b", 3), ("c", 10), ("d", 10), ("op", '*')]),
    ("fraction_arithmetic", [("a", 2), ("b", 3), ("c", 9), ("d", 11), ("op", '*')]),
    ("fraction_arithmetic", [("a", 7), ("b", 8), ("c", 1), ("d", 6), ("op", '-')]),
    ("fraction_arithmetic", [("a", 8), ("b", 8), ("c", 1), ("d", 6), ("op", '-')]),
    ("fraction_arithmetic", [("a", 7), ("b", 9), ("c", 1), ("d", 6), ("op", '-')]),
    ("fraction_arithmetic", [("a", 7), ("b", 8), ("c", 2), ("d", 6), ("op", '-')]),
    ("fraction_arithmetic", [("a", 3), ("b", -4), ("c", 5), ("d", 6), ("op", '+')]),
    ("fraction_arithmetic", [("a", -3), ("b", 4), ("c", -5), ("d", 6), ("op", '/')]),
    ("fraction_arithmetic", [("a", 1), ("b", 2), ("c", 1), ("d", 2), ("op", '-')]),
    ("fraction_arithmetic", [("a", 0), ("b", 3), ("c", 5), ("d", 6), ("op", '/')]),
    ("fraction_arithmetic", [("a", 5), ("b", 6), ("c", 0), ("d", 3), ("op", '/')]),
    ("fraction_arithmetic", [("a", 1), ("b", 0), ("c", 1), ("d", 2), ("op", '+')]),
    ("fraction_arithmetic", [("a", 1), ("b", 2), ("c", 1), ("d", 0), ("op", '*')]),
    ("fraction_arithmetic", [("a", 1), ("b", 0), ("c", 0), ("d", 3), ("op", '/')]),
    ("fraction_arithmetic", [("a", 4611686018427387905), ("b", 2), ("c", 0), ("d", 1), ("op", '+')]),
    ("fraction_arithmetic", [("a", 4611686018427387904), ("b", 3), ("c", 4611686018427387904), ("d", 5), ("op", '*')]),
    ("fraction_arithmetic", [("a", 5), ("b", 6), ("c", 0), ("d", 3), ("op", '+')]),
    ("fraction_arithmetic", [("a", -2 ** 63), ("b", 1), ("c", -2 ** 63), ("d", 1), ("op", '*')]),
    ("fraction_arithmetic", [("a", 9223372036854775807), ("b", -1), ("c", 1), ("d", 9223372036854775807), ("op", '-')]),
    ("fraction_arithmetic", [("a", 1), ("b", 2), ("c", 3), ("d", 4), ("op", '%')]),
    ("fraction_arithmetic", [("a", 1), ("b", 2), ("c", 3), ("d", 4), ("op", '')]),
]

# The evaluator's refusals of these texts, read off its grammar and limits by hand.
EVALUATOR_REFUSALS = {
    "6 / (3 - 3) + 1": "division by zero",
    "2^65": "exponents are limited to 64 in size",
    "10^300": "exponents are limited to 64 in size",
    "10^320": "exponents are limited to 64 in size",
    "0^-2": "division by zero (zero to a negative power)",
    "2 3": "cannot read the expression (unexpected text at the end)",
    "(-8)^(1/3)": "a non-integer power of a number that is not positive",
    "(2": "unbalanced parentheses",
    "2 +": "cannot read the expression",
}
CHARACTERS_REFUSED = "only numbers, + - * / ^ and parentheses are allowed"
# A whole number past 2^53 has no double of its own value: fraction_arithmetic keeps it as
# the exact int, so that its numerator and denominator stay in lowest terms.
WHOLE_EXACT_RULE = "rule: a whole number past 2^53 is kept as the exact int"


class Refused(Exception):
    pass


class Failed(Exception):
    """Another error kind than a refusal: "!" and the kind."""


def finite(inputs, names):
    for name in names:
        if not math.isfinite(inputs[name]):
            raise Refused(name + " must be a finite number")


def what_percent(i):
    finite(i, ["part", "whole"])
    if i["whole"] == 0:
        raise Refused("the whole must not be 0")
    return {"percent": to_double(100 * Fraction(i["part"]) / Fraction(i["whole"]))}


def percent_of_what(i):
    finite(i, ["part", "p"])
    if i["p"] == 0:
        raise Refused("p must not be 0 (0% of every number is 0)")
    return {"whole": to_double(100 * Fraction(i["part"]) / Fraction(i["p"]))}


def percent_of_number(i):
    finite(i, ["p", "x"])
    return {"result": to_double(Fraction(i["p"]) * Fraction(i["x"]) / 100)}


def percent_change(i):
    finite(i, ["old", "new"])
    old, new = Fraction(i["old"]), Fraction(i["new"])
    if old <= 0:
        raise Refused("the original value must be positive (a percent change is measured from it)")
    direction = "increase" if old < new else "decrease" if new < old else "no change"
    return {"percent_change": to_double(100 * (new - old) / old), "difference": to_double(new - old),
            "direction": direction}


def normalised(text):
    """Typographic signs in ASCII, white space collapsed and stripped, the word form of division."""
    text = " ".join(text.replace("\u00d7", "*").replace("\u2212", "-").replace("\u00f7", "/").split())
    return text.replace(" divided by ", "/")


def float_powers(tree):
    """Whether a power of the text has an exponent neither whole nor half: its value is a float."""
    for p in tree.atoms(sympy.Pow):
        e = p.exp
        if e.is_number and not (2 * e).is_integer:
            return True
    return False


def order_of_operations(i):
    text = i["expression"]
    if not isinstance(text, str) or not re.fullmatch(r"[0-9\s.+\-*/^()\[\]]+", normalised(text)):
        raise Refused(CHARACTERS_REFUSED)
    if text in EVALUATOR_REFUSALS:
        raise Refused(EVALUATOR_REFUSALS[text])
    source = normalised(text).replace("[", "(").replace("]", ")")
    transformations = standard_transformations + (implicit_multiplication, convert_xor, rationalize)
    tree = parse_expr(source, transformations=transformations, evaluate=False)
    value = parse_expr(source, transformations=transformations)
    if float_powers(tree) or not value.is_Rational:
        v = mpmath.mpf(sympy.N(value, 100))
        if abs(v) > mpmath.mpf(sys.float_info.max):
            raise Failed("Overflow")
        return {"value": float(v)}
    q = Fraction(int(value.p), int(value.q))
    try:
        f = float(q)
    except OverflowError:
        raise Failed("Overflow")
    return {"value": f, "numerator": float(q.numerator), "denominator": float(q.denominator)}


def whole(n):
    return float(n) if abs(n) <= 2 ** 53 else n


def decimal_exponent(X):
    e = len(str(abs(X.numerator))) - len(str(X.denominator))
    while abs(X) < Fraction(10) ** e:
        e -= 1
    while Fraction(10) ** (e + 1) <= abs(X):
        e += 1
    return e


def scientific_notation(i):
    finite(i, ["x"])
    if i["x"] == 0:
        raise Refused("0 has no scientific notation with a leading digit from 1 to 9")
    X = decimal_fraction(i["x"])
    e = decimal_exponent(X)
    return {"mantissa": to_double(X / Fraction(10) ** e), "exponent": float(e)}


def rounded(x, places):
    """x as written, rounded to a count of decimal places, halves away from zero."""
    with localcontext() as ctx:
        ctx.prec = 1000
        d = Decimal(repr(x)).quantize(Decimal(1).scaleb(-places), rounding=ROUND_HALF_UP)
    return to_double(Fraction(d))


def round_significant_figures(i):
    finite(i, ["x"])
    if i["x"] == 0:
        raise Refused("0 has no significant figures to round to")
    if not 1 <= i["n"] <= 15:
        raise Refused("the number of significant figures must be between 1 and 15")
    return {"rounded": rounded(i["x"], i["n"] - 1 - decimal_exponent(decimal_fraction(i["x"])))}


def round_decimal_places(i):
    finite(i, ["x"])
    if not -9 <= i["n"] <= 12:
        raise Refused("the number of decimal places must be between -9 and 12")
    return {"rounded": rounded(i["x"], i["n"])}


def fraction_arithmetic(i):
    if i["b"] == 0 or i["d"] == 0:
        raise Refused("a denominator must not be 0")
    x, y = Fraction(i["a"], i["b"]), Fraction(i["c"], i["d"])
    if i["op"] == "/" and y == 0:
        raise Refused("division by the fraction 0")
    ops = {"+": lambda: x + y, "-": lambda: x - y, "*": lambda: x * y, "/": lambda: x / y}
    if i["op"] not in ops:
        raise Failed("Key")
    r = ops[i["op"]]()
    return {"numerator": whole(r.numerator), "denominator": whole(r.denominator), "value": float(r)}


def c_input(v):
    if v is None:
        return "N()"
    if isinstance(v, str):
        return "S(%s)" % c_string(v)
    if isinstance(v, float):
        return "F(%s)" % c_number(v)
    return "I(INT64_MIN)" if v == -2 ** 63 else "I(%d)" % v


def row(key, inputs):
    ins = ", ".join('{"%s", %s}' % (k, c_input(v)) for k, v in inputs)
    note = ""
    try:
        result = globals()[key](dict(inputs))
        outcome = repr(result)
        numbers = [v for v in result.values() if not isinstance(v, str)]
        verdict = '"solved"' if all(math.isfinite(v) for v in numbers) else '"withheld"'
        if any(isinstance(v, int) for v in numbers):
            note = "  // " + WHOLE_EXACT_RULE
    except Refused as e:
        outcome, verdict = "!Value:" + str(e), "nullptr"
    except Failed as e:
        outcome, verdict = "!" + str(e), "nullptr"
    return '{"%s", {%s}, %s, %s},%s\n' % (key, ins, c_string(outcome), verdict, note)


def main():
    out = sys.stdout
    out.write("// Written by arithmetic_cases.py from the mathematics of the inputs; do not edit. Per row:\n")
    out.write("// key, inputs in call order, result repr or \"!Kind:message\", and what the check makes of the\n")
    out.write("// answer: \"solved\", \"withheld\" (an output beyond the double range), nullptr when nothing is\n")
    out.write("// checked. A row that follows a rule of the capability's own names it.\n")
    for key, inputs in CASES:
        out.write(row(key, inputs))


if __name__ == "__main__":
    main()
