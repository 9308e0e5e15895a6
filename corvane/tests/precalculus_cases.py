#!/usr/bin/env python3
"""Writes precalculus_cases.inc: the answers of the precalculus and complex-number
capabilities, from the mathematics of each case's inputs.

Every number is evaluated with mpmath at 300 bits on the inputs' exact values (exact
rationals of the shortest decimals where the capability works from the number as written:
binomial terms and complex arithmetic and powers) and rounded once to a double, under the
rules the capabilities follow:
- a direction or argument within 1e-9 of 360 degrees is 0;
- polar_to_rectangular gives 0.0 for a coordinate below 1e-15 of the radius;
- de_moivre_power gives 0.0 for a part below 1e-12 of min(1, the power's size);
- complex_nth_roots keeps twelve significant digits of each part, 0.0 below 1e-12 of the
  roots' modulus, and lists the roots by argument from 0 up to 360 degrees;
- a zero is always +0.0.
Run: python3 precalculus_cases.py > precalculus_cases.inc
"""
import math
import sys
from fractions import Fraction

import mpmath
from mpmath import mpf

from case_texts import c_number, c_string, decimal_fraction, to_double

mpmath.mp.prec = 300
PI = mpmath.pi

CASES = [
    ('worked example (-3, 4)', "vector_magnitude_direction", [("x", -3.0), ("y", 4.0)]),
    ('straight down', "vector_magnitude_direction", [("x", 0.0), ("y", -2.0)]),
    ('along +x', "vector_magnitude_direction", [("x", 5.0), ("y", 0.0)]),
    ('along -x', "vector_magnitude_direction", [("x", -5.0), ("y", 0.0)]),
    ('straight up', "vector_magnitude_direction", [("x", 0.0), ("y", 3.0)]),
    ('y negative but the cosine ratio is 1: 360 wraps to 0', "vector_magnitude_direction", [("x", 1.0), ("y", -1e-300)]),
    ('fourth quadrant diagonal', "vector_magnitude_direction", [("x", 3.0), ("y", -3.0)]),
    ('y = -0.0 is not below 0', "vector_magnitude_direction", [("x", 1.0), ("y", -0.0)]),
    ('perpendicular plane vectors', "vector_dot_angle", [("u", [3.0, 4.0]), ("v", [4.0, -3.0])]),
    ('space vectors', "vector_dot_angle", [("u", [1.0, 2.0, 3.0]), ("v", [4.0, -5.0, 6.0])]),
    ('parallel', "vector_dot_angle", [("u", [1.0, 1.0]), ("v", [2.0, 2.0])]),
    ('antiparallel', "vector_dot_angle", [("u", [1.0, 1.0]), ("v", [-2.0, -2.0])]),
    ('45 degrees', "vector_dot_angle", [("u", [1.0, 0.0]), ("v", [1.0, 1.0])]),
    ('nearly parallel keeps its small angle', "vector_dot_angle", [("u", [1.0, 0.0]), ("v", [1.0, 1e-08])]),
    ('parallel (1, 2), (2, 4)', "vector_dot_angle", [("u", [1.0, 2.0]), ("v", [2.0, 4.0])]),
    ('antiparallel (1, 2), (-2, -4)', "vector_dot_angle", [("u", [1.0, 2.0]), ("v", [-2.0, -4.0])]),
    ('worked example (3, -3)', "rectangular_to_polar", [("x", 3.0), ("y", -3.0)]),
    ('second quadrant diagonal', "rectangular_to_polar", [("x", -1.0), ("y", 1.0)]),
    ('negative y-axis', "rectangular_to_polar", [("x", 0.0), ("y", -2.0)]),
    ('negative x-axis', "rectangular_to_polar", [("x", -4.0), ("y", 0.0)]),
    ('positive x-axis', "rectangular_to_polar", [("x", 4.0), ("y", 0.0)]),
    ('360 wraps to 0', "rectangular_to_polar", [("x", 1.0), ("y", -1e-300)]),
    ('worked example (4, 60 degrees), unsnapped', "polar_to_rectangular", [("r", 4.0), ("theta", 60.0), ("unit", 'degrees')]),
    ('90 degrees snaps x', "polar_to_rectangular", [("r", 2.0), ("theta", 90.0), ("unit", 'degrees')]),
    ('180 degrees snaps y', "polar_to_rectangular", [("r", 5.0), ("theta", 180.0), ("unit", 'degrees')]),
    ('270 degrees', "polar_to_rectangular", [("r", 3.0), ("theta", 270.0), ("unit", 'degrees')]),
    ('pi/2 radians', "polar_to_rectangular", [("r", 1.0), ("theta", 1.5707963267948966), ("unit", 'radians')]),
    ('large radius snaps a remnant in the thousands', "polar_to_rectangular", [("r", 1e+20), ("theta", 90.0), ("unit", 'degrees')]),
    ('small radius keeps its small coordinate', "polar_to_rectangular", [("r", 1e-20), ("theta", 90.0), ("unit", 'degrees')]),
    ('a tiny radius is not a remnant', "polar_to_rectangular", [("r", 2e-15), ("theta", 0.0), ("unit", 'degrees')]),
    ('r = 0 gives positive zeros', "polar_to_rectangular", [("r", 0.0), ("theta", 180.0), ("unit", 'degrees')]),
    ('negative r reflects through the origin', "polar_to_rectangular", [("r", -2.0), ("theta", 30.0), ("unit", 'degrees')]),
    ('negative r on the axis: y -0.0 becomes 0.0', "polar_to_rectangular", [("r", -2.0), ("theta", 0.0), ("unit", 'degrees')]),
    ('(2, 3pi/4) in radians', "polar_to_rectangular", [("r", 2.0), ("theta", 2.356194490192345), ("unit", 'radians')]),
    ('worked example x^2 = 12y', "parabola_focus_directrix", [("orientation", 'vertical'), ("m", 12.0)]),
    ('(y - 1)^2 = -8(x - 3)', "parabola_focus_directrix", [("orientation", 'horizontal'), ("m", -8.0), ("h", 3.0), ("k", 1.0)]),
    ('h given, k left out', "parabola_focus_directrix", [("orientation", 'vertical'), ("m", 2.0), ("h", -1.5)]),
    ('worked example x^2/25 + y^2/9 = 1', "ellipse_parameters", [("h", 0.0), ("k", 0.0), ("A", 25.0), ("B", 9.0)]),
    ('vertical major axis', "ellipse_parameters", [("h", 1.0), ("k", -2.0), ("A", 16.0), ("B", 25.0)]),
    ('vertical major axis, centre (1, -2)', "ellipse_parameters", [("h", 1.0), ("k", -2.0), ("A", 9.0), ("B", 25.0)]),
    ('very flat', "ellipse_parameters", [("h", 0.0), ("k", 0.0), ("A", 1000000.0), ("B", 1.0)]),
    ('worked example x^2/16 - y^2/9 = 1', "hyperbola_parameters", [("h", 0.0), ("k", 0.0), ("A", 16.0), ("B", 9.0), ("orientation", 'horizontal')]),
    ('vertical, centre (-1, 2)', "hyperbola_parameters", [("h", -1.0), ("k", 2.0), ("A", 9.0), ("B", 16.0), ("orientation", 'vertical')]),
    ("vertical with the worked example's denominators", "hyperbola_parameters", [("h", 0.0), ("k", 0.0), ("A", 16.0), ("B", 9.0), ("orientation", 'vertical')]),
    ('A = B is allowed', "hyperbola_parameters", [("h", 0.0), ("k", 0.0), ("A", 1.0), ("B", 1.0), ("orientation", 'horizontal')]),
    ('x^3 in (2x - 1)^5', "binomial_coefficient_term", [("a", 2.0), ("b", -1.0), ("n", 5), ("k", 3)]),
    ('x^2 in (x + 3)^6', "binomial_coefficient_term", [("a", 1.0), ("b", 3.0), ("n", 6), ("k", 2)]),
    ('constant term of (3 - 2x)^4', "binomial_coefficient_term", [("a", -2.0), ("b", 3.0), ("n", 4), ("k", 0)]),
    ('x in (x + 2)^3', "binomial_coefficient_term", [("a", 1.0), ("b", 2.0), ("n", 3), ("k", 1)]),
    ('decimal inputs are exact: 3/250', "binomial_coefficient_term", [("a", 0.1), ("b", 0.2), ("n", 3), ("k", 1)]),
    ('k above n is an answer of zeros', "binomial_coefficient_term", [("a", 1.0), ("b", 1.0), ("n", 3), ("k", 5)]),
    ('0^0 = 1', "binomial_coefficient_term", [("a", 0.0), ("b", 0.0), ("n", 0), ("k", 0)]),
    ('C(60, 30) beyond 2^53', "binomial_coefficient_term", [("a", 1.0), ("b", 1.0), ("n", 60), ("k", 30)]),
    ('n = 60 and k = 0 are accepted', "binomial_coefficient_term", [("a", 1.5), ("b", -0.5), ("n", 60), ("k", 0)]),
    ('worked example (3 + 2i) / (1 - i)', "complex_arithmetic", [("a", 3.0), ("b", 2.0), ("c", 1.0), ("d", -1.0), ("op", '/')]),
    ('(2 - 3i)(4 + i)', "complex_arithmetic", [("a", 2.0), ("b", -3.0), ("c", 4.0), ("d", 1.0), ("op", '*')]),
    ('(2 - 3i) + (4 + i)', "complex_arithmetic", [("a", 2.0), ("b", -3.0), ("c", 4.0), ("d", 1.0), ("op", '+')]),
    ('(5 + i) - (2 - 4i)', "complex_arithmetic", [("a", 5.0), ("b", 1.0), ("c", 2.0), ("d", -4.0), ("op", '-')]),
    ('times zero', "complex_arithmetic", [("a", 1.0), ("b", 1.0), ("c", 0.0), ("d", 0.0), ("op", '*')]),
    ('0.1 + 0.2 is the float nearest 3/10', "complex_arithmetic", [("a", 0.1), ("b", 0.0), ("c", 0.2), ("d", 0.0), ("op", '+')]),
    ('-0.0 + 0 gives positive zeros', "complex_arithmetic", [("a", -0.0), ("b", 0.0), ("c", 0.0), ("d", 0.0), ("op", '+')]),
    ('decimal quotient exactly', "complex_arithmetic", [("a", 0.1), ("b", 0.7), ("c", 0.3), ("d", -0.2), ("op", '/')]),
    ('worked example -1 + i', "complex_modulus_argument", [("a", -1.0), ("b", 1.0)]),
    ('2i', "complex_modulus_argument", [("a", 0.0), ("b", 2.0)]),
    ('-2i', "complex_modulus_argument", [("a", 0.0), ("b", -2.0)]),
    ('-1', "complex_modulus_argument", [("a", -1.0), ("b", 0.0)]),
    ('-1 - 0.0i', "complex_modulus_argument", [("a", -1.0), ("b", -0.0)]),
    ('3 - 4i', "complex_modulus_argument", [("a", 3.0), ("b", -4.0)]),
    ('1 - i', "complex_modulus_argument", [("a", 1.0), ("b", -1.0)]),
    ('argument just below the positive axis', "complex_modulus_argument", [("a", 1.0), ("b", -1e-20)]),
    ('tiny modulus in exponent form', "complex_modulus_argument", [("a", 1e-300), ("b", 1e-300)]),
    ('worked example (1 + i)^8', "de_moivre_power", [("a", 1.0), ("b", 1.0), ("n", 8)]),
    ('(2i)^3', "de_moivre_power", [("a", 0.0), ("b", 2.0), ("n", 3)]),
    ('nearest float to sqrt(3): the remnant snaps', "de_moivre_power", [("a", 1.7320508075688772), ("b", 1.0), ("n", 6)]),
    ('decimal inputs are exact', "de_moivre_power", [("a", 0.1), ("b", 0.2), ("n", 3)]),
    ('n = 40', "de_moivre_power", [("a", 1.0), ("b", 1.0), ("n", 40)]),
    ('n = -40', "de_moivre_power", [("a", 1.0), ("b", 1.0), ("n", -40)]),
    ('n = -2', "de_moivre_power", [("a", 1.0), ("b", 1.0), ("n", -2)]),
    ('n = 0', "de_moivre_power", [("a", 2.0), ("b", 0.0), ("n", 0)]),
    ('0 to a positive power', "de_moivre_power", [("a", 0.0), ("b", 0.0), ("n", 3)]),
    ('a small result keeps its size', "de_moivre_power", [("a", 1e-07), ("b", 0.0), ("n", 2)]),
    ('a small result keeps its small part', "de_moivre_power", [("a", 1e-07), ("b", 1e-18), ("n", 2)]),
    ('a large result keeps a part above 1e-12', "de_moivre_power", [("a", 1000.0), ("b", 1e-10), ("n", 2)]),
    ('-1 has argument 180', "de_moivre_power", [("a", -1.0), ("b", 0.0), ("n", 1)]),
    ('-1 - 0.0i has argument 180', "de_moivre_power", [("a", -1.0), ("b", -0.0), ("n", 1)]),
    ('worked example cube roots of 8i', "complex_nth_roots", [("a", 0.0), ("b", 8.0), ("n", 3)]),
    ('fourth roots of -16', "complex_nth_roots", [("a", -16.0), ("b", 0.0), ("n", 4)]),
    ('square roots of 9', "complex_nth_roots", [("a", 9.0), ("b", 0.0), ("n", 2)]),
    ('square roots of -1', "complex_nth_roots", [("a", -1.0), ("b", 0.0), ("n", 2)]),
    ('t just below 2 pi: the last root moves to the front', "complex_nth_roots", [("a", 1.0), ("b", -1e-15), ("n", 2)]),
    ('b = -1e-20', "complex_nth_roots", [("a", 1.0), ("b", -1e-20), ("n", 2)]),
    ('twelfth roots of unity', "complex_nth_roots", [("a", 1.0), ("b", 0.0), ("n", 12)]),
]


def num(x):
    """A double of the mathematics; a zero is +0.0."""
    d = to_double(x)
    return 0.0 if d == 0 else d


def exact(x):
    return mpf(x.numerator) / x.denominator if isinstance(x, Fraction) else mpf(x)


def turn_deg(y, x):
    """The direction of (x, y) in degrees in [0, 360); within 1e-9 of 360 it is 0."""
    d = mpmath.degrees(mpmath.atan2(mpf(y), mpf(x)))
    if d < 0:
        d += 360
    return mpf(0) if 360 - d < mpf("1e-9") else d


def vector_magnitude_direction(x, y):
    return [("magnitude", num(mpmath.hypot(x, y))), ("direction_deg", num(turn_deg(y, x)))]


def vector_dot_angle(u, v):
    dot = sum(Fraction(a) * Fraction(b) for a, b in zip(u, v))
    w = list(u) + [0.0] * (3 - len(u)), list(v) + [0.0] * (3 - len(v))
    cross = [Fraction(w[0][i]) * Fraction(w[1][j]) - Fraction(w[0][j]) * Fraction(w[1][i]) for i, j in ((1, 2), (2, 0), (0, 1))]
    cross_size = mpmath.sqrt(exact(sum(c * c for c in cross)))
    angle = mpmath.degrees(mpmath.atan2(cross_size, exact(dot)))
    return [("dot", num(dot)), ("mag_u", num(mpmath.sqrt(exact(sum(Fraction(c) ** 2 for c in u))))),
            ("mag_v", num(mpmath.sqrt(exact(sum(Fraction(c) ** 2 for c in v))))), ("angle_deg", num(angle))]


def rectangular_to_polar(x, y):
    t = turn_deg(y, x)
    return [("r", num(mpmath.hypot(x, y))), ("theta_deg", num(t)), ("theta_rad", num(mpmath.radians(t)))]


def polar_to_rectangular(r, theta, unit):
    t = mpmath.radians(theta) if unit == "degrees" else mpf(theta)
    limit = mpf("1e-15") * abs(mpf(r))

    def snap(v):
        return 0.0 if abs(v) < limit else num(v)
    return [("x", snap(r * mpmath.cos(t))), ("y", snap(r * mpmath.sin(t)))]


def parabola_focus_directrix(orientation, m, h=0.0, k=0.0):
    p = Fraction(m) / 4
    h, k = Fraction(h), Fraction(k)
    if orientation == "vertical":
        focus, directrix = (h, k + p), k - p
    else:
        focus, directrix = (h + p, k), h - p
    return [("p", num(p)), ("focus_x", num(focus[0])), ("focus_y", num(focus[1])), ("directrix", num(directrix)),
            ("vertex_x", num(h)), ("vertex_y", num(k))]


def ellipse_parameters(h, k, A, B):
    a, b, c = mpmath.sqrt(max(A, B)), mpmath.sqrt(min(A, B)), mpmath.sqrt(abs(mpf(A) - B))
    foci = ((h - c, k), (h + c, k)) if B < A else ((h, k - c), (h, k + c))
    return [("a", num(a)), ("b", num(b)), ("c", num(c)), ("eccentricity", num(c / a)),
            ("f1x", num(foci[0][0])), ("f1y", num(foci[0][1])), ("f2x", num(foci[1][0])), ("f2y", num(foci[1][1])),
            ("orientation", "horizontal" if B < A else "vertical")]


def hyperbola_parameters(h, k, A, B, orientation):
    a, b, c = mpmath.sqrt(A), mpmath.sqrt(B), mpmath.sqrt(mpf(A) + B)
    foci = ((h - c, k), (h + c, k)) if orientation == "horizontal" else ((h, k - c), (h, k + c))
    slope = b / a if orientation == "horizontal" else a / b
    return [("a", num(a)), ("b", num(b)), ("c", num(c)), ("eccentricity", num(c / a)), ("asymptote_slope", num(slope)),
            ("f1x", num(foci[0][0])), ("f1y", num(foci[0][1])), ("f2x", num(foci[1][0])), ("f2y", num(foci[1][1]))]


def binomial_coefficient_term(a, b, n, k):
    """The coefficient of x^k in (a x + b)^n, a and b as written."""
    if k > n:
        return [("coefficient", 0.0), ("binomial", 0.0)]
    c = math.comb(n, k)
    return [("coefficient", num(c * decimal_fraction(a) ** k * decimal_fraction(b) ** (n - k))), ("binomial", num(Fraction(c)))]


def complex_arithmetic(a, b, c, d, op):
    z1 = (decimal_fraction(a), decimal_fraction(b))
    z2 = (decimal_fraction(c), decimal_fraction(d))
    if op == "+":
        re, im = z1[0] + z2[0], z1[1] + z2[1]
    elif op == "-":
        re, im = z1[0] - z2[0], z1[1] - z2[1]
    elif op == "*":
        re, im = z1[0] * z2[0] - z1[1] * z2[1], z1[0] * z2[1] + z1[1] * z2[0]
    else:
        s = z2[0] ** 2 + z2[1] ** 2
        re, im = (z1[0] * z2[0] + z1[1] * z2[1]) / s, (z1[1] * z2[0] - z1[0] * z2[1]) / s
    return [("re", num(re)), ("im", num(im))]


def argument_deg(y, x):
    """The principal argument in degrees, in (-180, 180]; a zero imaginary part of either sign is 0."""
    return mpmath.degrees(mpmath.atan2(mpf(y), mpf(x))) if y != 0 else mpf(180 if x < 0 else 0)


def complex_modulus_argument(a, b):
    r, t = num(mpmath.hypot(a, b)), argument_deg(b, a)
    td = num(t)
    polar = "%s(cos(%s deg) + i sin(%s deg))" % (format(r, ".10g"), format(td, ".10g"), format(td, ".10g"))
    return [("modulus", r), ("argument_deg", td), ("argument_rad", num(mpmath.radians(t))), ("polar", polar)]


def de_moivre_power(a, b, n):
    z = (decimal_fraction(a), decimal_fraction(b))
    if n < 0:
        s = z[0] ** 2 + z[1] ** 2
        z, n = (z[0] / s, -z[1] / s), -n
    re, im = Fraction(1), Fraction(0)
    for _ in range(n):
        re, im = re * z[0] - im * z[1], re * z[1] + im * z[0]
    size = mpmath.sqrt(exact(re * re + im * im))
    limit = mpf("1e-12") * min(1, size)
    re, im = (Fraction(0) if abs(exact(p)) < limit else p for p in (re, im))
    modulus = mpmath.sqrt(exact(re * re + im * im))
    arg = argument_deg(exact(im), exact(re)) if modulus != 0 else mpf(0)
    return [("re", num(re)), ("im", num(im)), ("modulus", num(modulus)), ("argument_deg", num(arg))]


def complex_nth_roots(a, b, n):
    r = mpmath.hypot(a, b)
    rho = mpmath.root(r, n)
    t = mpmath.atan2(mpf(b), mpf(a)) % (2 * PI)

    def part(v):
        return 0.0 if abs(v) < mpf("1e-12") * rho else float(format(num(v), ".12g")) + 0.0
    roots = [(part(rho * mpmath.cos((t + 2 * PI * k) / n)), part(rho * mpmath.sin((t + 2 * PI * k) / n))) for k in range(n)]
    roots.sort(key=lambda w: turn_deg(w[1], w[0]))
    return [("modulus", num(rho)), ("count", float(n)), ("roots", roots)]


def c_input(v):
    if isinstance(v, str):
        return "Txt(%s)" % c_string(v)
    if isinstance(v, list):
        return "Vec({%s})" % ", ".join(c_number(x) for x in v)
    if isinstance(v, float):
        return "Num(%s)" % c_number(v)
    return "Int(%d)" % v


def c_output(v):
    if isinstance(v, str):
        return "T(%s)" % c_string(v)
    if isinstance(v, list):
        return "Z({%s})" % ", ".join("{%r, %r}" % w for w in v)
    return "N(%r)" % v


def main():
    out = sys.stdout
    out.write("// Written by precalculus_cases.py; do not edit. The answers of the precalculus and\n")
    out.write("// complex-number capabilities: every number the mathematics of its case's inputs (mpmath\n")
    out.write("// at 300 bits, exact rationals where the capability works from the number as written),\n")
    out.write("// rounded once to a double, under the capabilities' rules that the generator lists.\n")
    out.write("\nconst SolvedCase kSolvedCases[] = {\n")
    for label, key, inputs in CASES:
        outputs = globals()[key](*[v for _, v in inputs])
        out.write("    {%s, \"%s\",\n" % (c_string(label), key))
        out.write("     {%s},\n" % ", ".join('{"%s", %s}' % (k, c_input(v)) for k, v in inputs))
        out.write("     {%s}},\n" % ", ".join('{"%s", %s}' % (k, c_output(v)) for k, v in outputs))
    out.write("};\n")


if __name__ == "__main__":
    main()
