#!/usr/bin/env python3
"""Writes math_hypot_cases.inc: math.hypot(x, y) from CPython 3.11.

Every pair of the grid (zeros of both signs, subnormals, squares that underflow or overflow,
infinity beside NaN), then sampled pairs of one scale each.
Run: python3 math_hypot_cases.py > math_hypot_cases.inc
"""
import math
import sys

from c_literal import c_double

INF = float("inf")
NAN = float("nan")

GRID = [0.0, -0.0, 3.0, 4.0, -5.5, 1e-320, 3e-320, 1e-300, 1e300, 1.5e308, 0.1, 0.7, 0.3333333333333333, INF, NAN]
SAMPLED = [(7.547270163277124e-05, -7.078435031937525e-05), (0.6349086586303824, -0.6400887854976083),
           (0.4980116613043494, -0.4847632680295907), (7.880816255872117e-06, -4.725737435363694e-05),
           (0.007688976421592326, -0.02516545305501541), (5.3448427423060985e-06, -4.5996005495197957e-05),
           (7.3202393860270645, -2.6362014834012903), (34.48104707521949, -302.41034252599275)]


def main():
    out = sys.stdout
    out.write("// math.hypot(x, y) from CPython 3.11 (math_hypot_cases.py writes it).\n")
    for x, y in [(x, y) for x in GRID for y in GRID] + SAMPLED:
        out.write("{%s, %s, %s},\n" % (c_double(x), c_double(y), c_double(math.hypot(x, y))))


if __name__ == "__main__":
    main()
