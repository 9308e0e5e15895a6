#!/usr/bin/env python3
"""Writes math_huge_log_cases.inc: math.log, log2, log10 of base ** exponent from CPython 3.11,
integers past the double range (2 ** 1024 the first of them).
Run: python3 math_huge_log_cases.py > math_huge_log_cases.inc
"""
import math
import sys

POWERS = [(10, 400), (2, 2000), (3, 1000), (7, 777), (2, 1024), (10, 309), (2, 4093)]


def main():
    out = sys.stdout
    out.write("// math.log, log2, log10 of base ** exponent from CPython 3.11 (math_huge_log_cases.py writes it).\n")
    for base, exponent in POWERS:
        for name in ("log", "log2", "log10"):
            out.write('{"%s", %d, %d, %r},\n' % (name, base, exponent, getattr(math, name)(base ** exponent)))


if __name__ == "__main__":
    main()
