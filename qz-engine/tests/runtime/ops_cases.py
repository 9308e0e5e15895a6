#!/usr/bin/env python3
"""Writes ops_cases.inc: / // % ** on every pair of mixed operands, as CPython 3.11 computes them.

A power whose exact integer or fraction result would pass 4096 bits is left out: CPython
would spend minutes or all memory on most of them, and the runtime's own integer limit has
tests of its own. Where this runtime answers otherwise by design, the row holds its answer
and names the rule.  Run: python3 ops_cases.py > ops_cases.inc
"""
import math
import sys
from fractions import Fraction

BIG = 10 ** 400  # written "1e400"
OPERANDS = [0, 7, -3, -2 ** 63, 2 ** 64 + 3, -10 ** 25, BIG, True, -0.0, 2.5, -7.5, 1e300, math.inf, math.nan,
            Fraction(1, 3), Fraction(-7, 2), Fraction(10 ** 30, 7)]
OPS = {"/": lambda a, b: a / b, "//": lambda a, b: a // b, "%": lambda a, b: a % b, "**": lambda a, b: a ** b}
MAX_BITS = 4096
# Where this runtime answers otherwise by design: the row holds its answer and names the rule.
RULES = {
    ("i:1e400", "/", "f:-0x0.0p+0"): ("E:ZeroDivision", "rule: a zero divisor is looked at before a dividend that "
                                      "cannot convert; CPython raises OverflowError"),
}


def text(v, operand=False):
    if isinstance(v, bool):
        return "b:%d" % v
    if isinstance(v, int):
        return "i:1e400" if operand and v == BIG else "i:%d" % v
    if isinstance(v, float):
        return "f:" + v.hex()
    if isinstance(v, Fraction):
        return "q:%d/%d" % (v.numerator, v.denominator)
    return "c:%s,%s" % (v.real.hex(), v.imag.hex())


def too_big(op, a, b):
    """An exact power past MAX_BITS bits, in the numerator or the denominator."""
    if op != "**" or isinstance(a, float) or not isinstance(b, int):
        return False
    if isinstance(a, int) and b < 0:
        return False  # a float power
    parts = (a.numerator, a.denominator) if isinstance(a, Fraction) else (a,)
    return any(abs(b) * abs(p).bit_length() > MAX_BITS for p in parts if abs(p) > 1)


def main():
    out = sys.stdout
    out.write("// Results of / // % ** on mixed operands, as CPython 3.11 computes them (ops_cases.py writes it).\n")
    out.write("// Operands and results: i: integer (the operand 1e400 is 10^400), b: bool, f: float (hex), q: fraction,\n")
    out.write("// c: complex (hex parts), E: the error kind.\n")
    for op, f in OPS.items():
        for a in OPERANDS:
            for b in OPERANDS:
                if too_big(op, a, b):
                    continue
                try:
                    want = text(f(a, b))
                except ZeroDivisionError:
                    want = "E:ZeroDivision"
                except OverflowError:
                    want = "E:Overflow"
                row = (text(a, True), op, text(b, True))
                note = ""
                if row in RULES:
                    want, rule = RULES[row]
                    note = "  // " + rule
                out.write('{"%s", "%s", "%s", "%s"},%s\n' % (row + (want, note)))


if __name__ == "__main__":
    main()
