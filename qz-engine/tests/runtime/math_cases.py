#!/usr/bin/env python3
"""Writes math_cases.inc: math.<name>(x) from CPython 3.11 over a grid of arguments.

A domain error ("math domain error") and a range error (OverflowError) are rows of their
own outcome. Where this runtime answers otherwise by design, the row holds its answer and
names the rule with what CPython gives.  Run: python3 math_cases.py > math_cases.inc
"""
import math
import sys

from c_literal import c_double

INF = float("inf")
NAN = float("nan")

NAMES = ["exp", "expm1", "log", "log2", "log10", "log1p", "sqrt", "sin", "cos", "tan", "asin", "acos", "atan",
         "sinh", "cosh", "tanh", "asinh", "acosh", "atanh", "erf", "erfc", "fabs", "radians", "degrees", "gamma",
         "lgamma"]
# Signs, zeros and the smallest subnormal; the edges of exp, gamma and lgamma (23..24, 140, 171.6,
# 709..710); the poles of gamma; tiny arguments where the functions are their Taylor terms.
ARGS = [-1e300, -1000.5, -171.5, -150.5, -10.5, -3.5, -2.5, -1.5, -1.0, -0.99, -0.5, -1e-300, -1e-25, -0.0, 0.0,
        5e-324, 1e-25, 1e-10, 0.1, 0.5, 0.71, 0.99, 1.0, 1.5, 2.0, 2.5, 3.0, 4.99, 5.0, 7.5, 10.0, 23.0, 23.5, 24.0,
        100.5, 139.9, 140.5, 170.5, 171.6, 171.7, 200.5, 300.5, 700.0, 709.0, 710.0, 1e10, 1e300, INF, -INF, NAN,
        -160.3, -55.7, -0.7, 0.3, 2.7, 12.3, 55.5, 150.25, 1e-21, -1e-21, 3e-308]

# No angle comes from a NaN ratio: asin and acos refuse NaN, where CPython passes it through.
NAN_ANGLE_RULE = "rule: asin and acos refuse NaN; CPython gives nan"


def main():
    out = sys.stdout
    out.write("// math.<name>(x) from CPython 3.11 over a grid of arguments (math_cases.py writes it).\n")
    for name in NAMES:
        f = getattr(math, name)
        for x in ARGS:
            try:
                outcome, value = "Ok", f(x)
            except ValueError:
                outcome, value = "Domain", 0.0
            except OverflowError:
                outcome, value = "Range", 0.0
            note = ""
            if name in ("asin", "acos") and math.isnan(x):
                outcome, value, note = "Domain", 0.0, "  // " + NAN_ANGLE_RULE
            out.write('{"%s", %s, Outcome::%s, %s},%s\n' % (name, c_double(x), outcome, c_double(value), note))


if __name__ == "__main__":
    main()
