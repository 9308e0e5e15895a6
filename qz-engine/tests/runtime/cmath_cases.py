#!/usr/bin/env python3
"""Writes cmath_cases.inc: cmath.<name>(z) from CPython 3.11 over a grid of finite arguments.

A row holds the real and imaginary parts of the result; phase gives one float (the second
part 0.0) and polar the pair (modulus, phase). Where this runtime answers otherwise by
design, the row holds its answer and names the rule with what CPython gives.
Run: python3 cmath_cases.py > cmath_cases.inc
"""
import cmath
import math
import sys

from c_literal import c_double

NAMES = ["exp", "log", "log10", "sqrt", "cos", "sin", "tan", "cosh", "sinh", "tanh", "acos", "asin", "atan",
         "acosh", "asinh", "atanh", "phase", "polar"]
# Every pair of these parts, then the edges one part alone does not reach: exp past the
# double range, branch cuts met by tiny parts, moduli near the largest double.
PARTS = [-2.5, -1.0, -0.0, 0.0, 1e-310, 0.5, 1.0, 3.0, 1e300]
EDGES = [(709.5, 0.3), (-709.5, 2.0), (710.0, 1.0), (1000.0, 0.0), (-1000.0, -1.0), (0.2, 1e300), (1.0, 1e-200),
         (1.0, -1e-200), (1.5e308, 1.5e308), (1e308, 1e308), (3.0, 4.0), (0.6, 0.8)]
ARGS = [(x, y) for x in PARTS for y in PARTS] + EDGES
# CPython's cmath.phase raises OverflowError when atan2 underflows (errno ERANGE); math.atan2
# gives the underflowed angle, and so does this runtime's phase.
PHASE_RULE = "rule: phase is math.atan2(imag, real); CPython raises OverflowError"


def main():
    out = sys.stdout
    out.write("// cmath.<name>(z) from CPython 3.11 over a grid of finite arguments (cmath_cases.py writes it;\n")
    out.write("// polar: the modulus as math.hypot gives it).\n")
    for name in NAMES:
        f = getattr(cmath, name)
        for x, y in ARGS:
            try:
                r = f(complex(x, y))
                outcome = "Ok"
                if isinstance(r, float):
                    a, b = r, 0.0
                elif isinstance(r, tuple):
                    a, b = r
                else:
                    a, b = r.real, r.imag
            except ValueError:
                outcome, a, b = "Domain", 0.0, 0.0
            except OverflowError:
                outcome, a, b = "Range", 0.0, 0.0
            note = ""
            if name == "phase" and outcome == "Range":
                outcome, a, b, note = "Ok", math.atan2(y, x), 0.0, "  // " + PHASE_RULE
            out.write('{"%s", %s, %s, Outcome::%s, %s, %s},%s\n' % (name, c_double(x), c_double(y), outcome, c_double(a),
                                                                    c_double(b), note))


if __name__ == "__main__":
    main()
