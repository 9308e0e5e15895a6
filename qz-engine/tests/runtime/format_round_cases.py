#!/usr/bin/env python3
"""Writes format_round_cases.inc: round(x) and round(x, ndigits) of floats from CPython 3.11.

Every value of the grid with every ndigits (ties that the binary value decides, zeros, the
largest doubles, integers past 2**53); a few of them with negative ndigits too; then pairs
with a negative ndigits, hand-picked (ties, results that overflow or vanish) and sampled.
Run: python3 format_round_cases.py > format_round_cases.inc
"""
import sys

VALUES = [2.675, 1.005, 0.125, 0.375, 2.5, -2.5, 3.5, -0.5, 1234.5678, -0.0, 1e-10, 123456.789, 5e-324, 0.5, 1.5,
          0.49999999999999994, 1e20, 4503599627370497.0, 9007199254740992.0, -7.45, 1e300, 0.1, 1250.0, 1350.0,
          -1350.0, 1.1805916207174113e+21, 1.7976931348623157e+308]
NDIGITS = [None, 0, 1, 2, 3, 5, 10, 15, 16, 300, 400, 1100]
ALSO_NEGATIVE = ["-0.0", "1250.0", "1350.0", "-1350.0"]  # by repr: -0.0 == 0.0
NEGATIVE_NDIGITS = [-1, -2, -3]
HAND_PICKED = [
    (9.715033208899489e+163, -2), (-1.7976931348623157e+308, -300), (9.999999999999998e+307, -307),
    (2.5e+300, -300), (1.5e+300, -300), (1.5e+16, -16), (9007199254740992.0, -1), (123456789.0, -3),
    (-4.0, -1), (5.0, -1), (15.0, -1), (25.0, -1), (5e+22, -23), (1e+22, -22), (5e-324, -1),
    (1.7976931348623157e+308, -309), (-1.7976931348623157e+308, -400), (-0.0, -5), (0.0, -400)
]
SAMPLED = [
    (1.1805916207174113e+21, -5), (-1.1805916207174113e+21, -20), (-4.727511854918427e+267, -188),
    (-2.572194635085515e+148, -29), (-32401279543156.914, -5), (-8.22136566681352e+256, -71),
    (1.5597351212720204e+282, -78), (6.030026817442073e+272, -170), (2.111503585741705e+276, -159),
    (-1.736774687212684e+209, -164), (-7.143499756677733e+72, -65), (-1.1605088479447254e+172, -147),
    (-9.071914559366655e+26, -2), (4.373461121474889e+244, -223), (3.1505190883115393e+207, -64),
    (9.616297820488887e+269, -137), (8.078227232987896e+32, -9), (-6.927086224917138e+128, -82)
]


def row(x, n):
    if n is None:
        return "{%r, std::nullopt, \"%d\", 0.0},\n" % (x, round(x))
    return "{%r, %d, nullptr, %r},\n" % (x, n, round(x, n))


def main():
    out = sys.stdout
    out.write("// round(x) and round(x, ndigits) of floats from CPython 3.11 (format_round_cases.py writes it).\n")
    for x in VALUES:
        also = NEGATIVE_NDIGITS if repr(x) in ALSO_NEGATIVE else []
        for n in NDIGITS + also:
            out.write(row(x, n))
    out.write("// round(x, ndigits) with a negative ndigits, from CPython 3.11.\n")
    for x, n in HAND_PICKED + SAMPLED:
        out.write(row(x, n))


if __name__ == "__main__":
    main()
