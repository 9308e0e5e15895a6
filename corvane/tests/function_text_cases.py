#!/usr/bin/env python3
"""Writes function_text_cases.inc: the value of each formula in x at the given x, worked out
by expression_oracle (sympy's reader, CPython's parser, exact rationals and mpmath) after
the two tests a formula text meets first: its characters, and a finite x.

A row where the language answers otherwise than the mathematics by design names the rule
and what sympy makes of the text. Run: python3 function_text_cases.py > function_text_cases.inc
"""
import math
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
from expression_cases import KNOWN, c_text, c_x, outcome  # noqa: E402
import expression_oracle as oracle  # noqa: E402

INF = math.inf
NAN = math.nan

CASES = [
    ('2x^2 - 3x + 1', 3.0),
    ('x^3 - 2x + 5', -2.0),
    ('4x^2 - 1', 0.5),
    ('2\xb7x', 4.0),
    ('2\xd7x', 4.0),
    ('2X', 4.0),
    ('x = 3', 1.0),
    ('x, 2', 1.0),
    ('|x|', 1.0),
    ('x%', 1.0),
    ('x \u2264 3', 1.0),
    ('sin(x)', 1.0),
    ('pi', 1.0),
    ('2..5', 1.0),
    ('', 1.0),
    ('   ', 1.0),
    ('x', INF),
    ('x', NAN),
    ('x', -INF),
    ('sqrt(x) + ln(2)', 4.0),
    ('x(x+1)', 2.0),
    ('2x\u221ax', 4.0),
    ('\u03c0 x', 1.0),
    ('x\xb0', 1.0),
    ('x \xf7 2', 3.0),
    ('ln(x)', 0.0),
    ('1/(x-1)', 1.0),
    ('x^65', 2.0),
    ('X\xb2', 2.0),
    ('x\u20141', 2.0),
]

CHARACTERS = "a formula has only digits, letters, blanks, '.', '+', '-', '*', '/', '^' and brackets"
CHARACTER_REFUSAL = "the function must be written with numbers, x, + - * / ^, parentheses, sqrt, abs or ln"
FINITE = "a formula is evaluated only at a finite x"
ALLOWED = set("0123456789abcdefghijklmnopqrstuvwxyz .+-*/^()[]")


def written_with_allowed_characters(text):
    t = oracle.notation(text)
    return t != "" and all(c in ALLOWED for c in t)


def function_outcome(text, x):
    if not written_with_allowed_characters(text):
        seen = oracle.sympy_value(text, x)
        return "!Value:" + CHARACTER_REFUSAL, (None if seen.startswith("cannot read") else CHARACTERS), seen
    if not math.isfinite(x):
        return "!Value:x must be a finite number", FINITE, oracle.sympy_value(text, x)
    want, rule = outcome(text, x)
    return want, rule, oracle.sympy_value(text, x) if rule else None


def main():
    out = sys.stdout
    out.write("// Written by function_text_cases.py: the mathematics of each formula at x (expression_oracle.py).\n")
    out.write("// {formula, x, value repr or \"!Kind:message\", how sympy differs or nullptr};\n")
    out.write("// a float agrees with the mathematics to 1e-14 relative, every step being rounded.\n")
    for text, x in CASES:
        want, rule, seen = function_outcome(text, x)
        if rule is None:
            out.write("{%s, %s, %s, nullptr},\n" % (c_text(text), c_x(x), c_text(want)))
        else:
            out.write("{%s, %s, %s,\n %s},\n" % (c_text(text), c_x(x), c_text(want), c_text("sympy: %s; %s" % (seen, rule))))


assert KNOWN  # the reader's rules are those of the expression table
if __name__ == "__main__":
    main()
