#!/usr/bin/env python3
"""Writes functions_cases.inc: the answers of the float-only function capabilities and the
root finders from the mathematics, and their checks' residuals, never from the procedures'
or checks' own steps.

Outputs: the exact answer for the inputs (fractions; sympy's exact roots, for the cubic and
quartic of the inputs' decimals; sympy's sets for a domain), rounded to the nearest double;
the texts in the capabilities' notation. Residual: the check's formula evaluated with mpmath
at 300 bits at those rounded outputs, shown to three digits; the test asks the engine's check
for the same residual at the same outputs to within 1e-15 plus 1e-13 of it, which an answer
wrong by a relative 1e-13 exceeds. The refusals are the capabilities' own tests and texts, in
their order. A row where a rule makes the answer differ from the mathematics holds the
rule's answer, worked by hand, and names the rule.
Run: python3 functions_cases.py > functions_cases.inc
"""
import math
import os
import sys
from fractions import Fraction

import mpmath
import sympy

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "qz-engine", "tests",
                                "runtime"))
from c_literal import c_text  # noqa: E402

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from ratio_exponential_counting_cases import q, rel_diff, residual_text  # noqa: E402

mpmath.mp.prec = 300
M = mpmath.mpf
INF = math.inf
NAN = math.nan

# (key, inputs as the request gives them, what the case shows or None)
CASES = [
    ('quadratic_roots', {'a': 1.0, 'b': -5.0, 'c': 6.0}, None),
    ('quadratic_roots', {'a': 2.0, 'b': 3.0, 'c': -2.0}, None),
    ('quadratic_roots', {'a': 3.0, 'b': 0.0, 'c': -12.0}, None),
    ('quadratic_roots', {'a': 1.0, 'b': 4.0, 'c': 4.0}, None),
    ('quadratic_roots', {'a': 1.0, 'b': 0.0, 'c': 0.0}, None),
    ('quadratic_roots', {'a': 1.0, 'b': 0.0, 'c': 4.0}, None),
    ('quadratic_roots', {'a': -1.0, 'b': 0.0, 'c': -4.0}, None),
    ('quadratic_roots', {'a': 1e-08, 'b': 1.0, 'c': 1.0}, 'no cancellation'),
    ('quadratic_roots', {'a': 1.0, 'b': -0.0, 'c': -4.0}, 'copysign of a negative zero b'),
    ('quadratic_roots', {'a': 1.0, 'b': -6.0, 'c': 6.0}, None),
    ('quadratic_roots', {'a': 3.0, 'b': 3.0, 'c': -2.0}, None),
    ('quadratic_roots', {'a': 2.0, 'b': 4.0, 'c': -2.0}, None),
    ('quadratic_roots', {'a': 2.0, 'b': 3.0, 'c': -3.0}, None),
    ('quadratic_roots', {'a': 1.0, 'b': 0.0, 'c': 5.0}, None),
    ('quadratic_roots', {'a': 1.0, 'b': 7.0, 'c': 9.0}, None),
    ('quadratic_roots', {'a': 1.0, 'b': 6.0, 'c': 9.0}, None),
    ('quadratic_roots', {'a': 1.0, 'b': -3.0, 'c': 2.0}, None),
    ('quadratic_roots', {'a': 2.0, 'b': -3.0, 'c': 2.0}, None),
    ('quadratic_roots', {'a': 1.0, 'b': -4.0, 'c': 2.0}, None),
    ('quadratic_roots', {'a': 1.0, 'b': -3.0, 'c': 3.0}, None),
    ('quadratic_roots', {'a': -2.0, 'b': 1.0, 'c': 3.0}, None),
    ('quadratic_roots', {'a': 1.0, 'b': 2.0, 'c': 3.0}, 'complex pair off the axis'),
    ('quadratic_roots', {'a': 1e+200, 'b': 1e+200, 'c': 1e+200}, 'the discriminant overflows to NaN: roots undefined, never checked as solved'),
    ('quadratic_roots', {'a': 1.0, 'b': 1e+200, 'c': 1.0}, 'an infinite root'),
    ('quadratic_roots', {'a': 0.0, 'b': 2.0, 'c': 1.0}, None),
    ('quadratic_roots', {'a': -0.0, 'b': 2.0, 'c': 1.0}, None),
    ('quadratic_roots', {'a': 0.0, 'b': 2.0, 'c': INF}, 'finiteness before the zero test'),
    ('quadratic_roots', {'a': NAN, 'b': NAN, 'c': NAN}, 'only a is named'),
    ('quadratic_roots', {'a': 1.0, 'b': INF, 'c': 1.0}, None),
    ('quadratic_roots', {'a': 1.0, 'b': 1.0, 'c': -INF}, None),
    ('quadratic_discriminant', {'a': 1.0, 'b': 4.0, 'c': 4.0}, None),
    ('quadratic_discriminant', {'a': 2.0, 'b': 1.0, 'c': -3.0}, None),
    ('quadratic_discriminant', {'a': 1.0, 'b': 4.0, 'c': 5.0}, None),
    ('quadratic_discriminant', {'a': 1.0, 'b': 2.0, 'c': 0.9999999999999999}, 'no tolerance below'),
    ('quadratic_discriminant', {'a': 1.0, 'b': 2.0, 'c': 1.0000000000000002}, 'no tolerance above'),
    ('quadratic_discriminant', {'a': 1.0, 'b': 0.0, 'c': 0.0}, None),
    ('quadratic_discriminant', {'a': 3.0, 'b': 1.0, 'c': -3.0}, None),
    ('quadratic_discriminant', {'a': 1.0, 'b': 5.0, 'c': 5.0}, None),
    ('quadratic_discriminant', {'a': 0.1, 'b': 0.7, 'c': 0.3}, None),
    ('quadratic_discriminant', {'a': 0.0, 'b': 2.0, 'c': 1.0}, None),
    ('quadratic_discriminant', {'a': -0.0, 'b': 1.0, 'c': 1.0}, None),
    ('quadratic_discriminant', {'a': 0.0, 'b': NAN, 'c': 1.0}, None),
    ('quadratic_discriminant', {'a': 1e+200, 'b': 1e+200, 'c': 1e+200}, 'overflow: NaN, named complex'),
    ('line_intercepts', {'a': 2.0, 'b': 3.0, 'c': 12.0}, None),
    ('line_intercepts', {'a': -2.0, 'b': 1.0, 'c': -6.0}, None),
    ('line_intercepts', {'a': 3.0, 'b': 3.0, 'c': 12.0}, None),
    ('line_intercepts', {'a': 2.0, 'b': 4.0, 'c': 12.0}, None),
    ('line_intercepts', {'a': 2.0, 'b': 3.0, 'c': 13.0}, None),
    ('line_intercepts', {'a': -3.0, 'b': 1.0, 'c': -6.0}, None),
    ('line_intercepts', {'a': -2.0, 'b': 3.0, 'c': 0.0}, "zero intercepts keep the division's sign"),
    ('line_intercepts', {'a': 0.1, 'b': 0.3, 'c': 0.7}, None),
    ('line_intercepts', {'a': 1e-300, 'b': 1e-300, 'c': 1e+300}, 'quotients overflow'),
    ('line_intercepts', {'a': 0.0, 'b': 1.0, 'c': 5.0}, None),
    ('line_intercepts', {'a': 1.0, 'b': 0.0, 'c': 5.0}, None),
    ('line_intercepts', {'a': -0.0, 'b': 1.0, 'c': 5.0}, None),
    ('line_intercepts', {'a': 0.0, 'b': 0.0, 'c': 0.0}, None),
    ('line_intercepts', {'a': 0.0, 'b': 1.0, 'c': INF}, None),
    ('line_intercepts', {'a': NAN, 'b': 1.0, 'c': 1.0}, None),
    ('line_intercepts', {'a': 1.0, 'b': -INF, 'c': NAN}, None),
    ('inverse_linear_function', {'a': 3.0, 'b': -6.0}, None),
    ('inverse_linear_function', {'a': 3.0, 'b': -6.0, 'y': 9.0}, None),
    ('inverse_linear_function', {'a': -2.0, 'b': 5.0}, None),
    ('inverse_linear_function', {'a': 49.0, 'b': 0.0}, None),
    ('inverse_linear_function', {'a': 3.0, 'b': -6.0, 'y': 0.0}, None),
    ('inverse_linear_function', {'a': 4.0, 'b': -6.0}, None),
    ('inverse_linear_function', {'a': 3.0, 'b': -7.0}, None),
    ('inverse_linear_function', {'a': 4.0, 'b': -6.0, 'y': 9.0}, None),
    ('inverse_linear_function', {'a': 3.0, 'b': -7.0, 'y': 9.0}, None),
    ('inverse_linear_function', {'a': 3.0, 'b': -6.0, 'y': 10.0}, None),
    ('inverse_linear_function', {'a': -3.0, 'b': 5.0}, None),
    ('inverse_linear_function', {'a': -2.0, 'b': 6.0}, None),
    ('inverse_linear_function', {'a': 0.1, 'b': 0.2, 'y': 0.3}, None),
    ('inverse_linear_function', {'a': 0.0, 'b': 1.0}, None),
    ('inverse_linear_function', {'a': -0.0, 'b': 1.0}, None),
    ('inverse_linear_function', {'a': 0.0, 'b': 1.0, 'y': INF}, 'the zero test before y'),
    ('inverse_linear_function', {'a': 2.0, 'b': 1.0, 'y': NAN}, None),
    ('inverse_linear_function', {'a': NAN, 'b': INF}, None),
    ('inverse_linear_function', {'a': 1.0, 'b': -INF}, None),
    ('graph_transformation_point', {'x0': 2.0, 'y0': 5.0, 'A': 3.0, 'B': 2.0, 'h': 1.0, 'k': 4.0}, None),
    ('graph_transformation_point', {'x0': -4.0, 'y0': 6.0, 'A': -1.0, 'B': 1.0, 'h': -3.0, 'k': 0.0}, None),
    ('graph_transformation_point', {'x0': 3.0, 'y0': 1.0, 'A': 1.0, 'B': 3.0, 'h': 0.0, 'k': -2.0}, None),
    ('graph_transformation_point', {'x0': 2.5, 'y0': -1.5}, 'defaults'),
    ('graph_transformation_point', {'x0': 3.0, 'y0': 2.0, 'B': -1.0, 'h': 1.0}, None),
    ('graph_transformation_point', {'x0': 3.0, 'y0': 2.0, 'B': 0.5, 'h': 1.0}, None),
    ('graph_transformation_point', {'x0': 0.1, 'y0': 0.2, 'A': 3.0, 'B': 0.3, 'h': 0.7, 'k': 0.1}, None),
    ('graph_transformation_point', {'x0': 1.0, 'y0': -2.0, 'A': 2.0, 'h': 3.0, 'k': 5.0}, None),
    ('graph_transformation_point', {'x0': 2.0, 'y0': -2.0, 'A': 2.0, 'h': 3.0, 'k': 5.0}, None),
    ('graph_transformation_point', {'x0': 1.0, 'y0': -3.0, 'A': 2.0, 'h': 3.0, 'k': 5.0}, None),
    ('graph_transformation_point', {'x0': 1.0, 'y0': -2.0, 'A': 2.0, 'h': 4.0, 'k': 5.0}, None),
    ('graph_transformation_point', {'x0': 1.0, 'y0': -2.0, 'A': 2.0, 'h': 3.0, 'k': 6.0}, None),
    ('graph_transformation_point', {'x0': 3.0, 'y0': 5.0, 'A': 3.0, 'B': 2.0, 'h': 1.0, 'k': 4.0}, None),
    ('graph_transformation_point', {'x0': -5.0, 'y0': 6.0, 'A': -1.0, 'B': 1.0, 'h': -3.0, 'k': 0.0}, None),
    ('graph_transformation_point', {'x0': 3.0, 'y0': 2.0, 'A': 1.0, 'B': 3.0, 'h': 0.0, 'k': -2.0}, None),
    ('graph_transformation_point', {'x0': 3.0, 'y0': 1.0, 'A': 1.0, 'B': 3.0, 'h': 0.0, 'k': -3.0}, None),
    ('graph_transformation_point', {'x0': 1.0, 'y0': 1.0, 'A': 0.0}, None),
    ('graph_transformation_point', {'x0': 1.0, 'y0': 1.0, 'B': 0.0}, None),
    ('graph_transformation_point', {'x0': 1.0, 'y0': 1.0, 'A': -0.0}, None),
    ('graph_transformation_point', {'x0': 1.0, 'y0': 1.0, 'B': -0.0}, None),
    ('graph_transformation_point', {'x0': 1.0, 'y0': 1.0, 'A': 0.0, 'h': INF}, 'finiteness before the zero test'),
    ('graph_transformation_point', {'x0': NAN, 'y0': 1.0}, None),
    ('graph_transformation_point', {'x0': 1.0, 'y0': 1.0, 'k': -INF}, None),
    ('distance_point_to_line', {'x0': 1.0, 'y0': 2.0, 'a': 3.0, 'b': 4.0, 'c': -5.0}, None),
    ('distance_point_to_line', {'x0': 0.0, 'y0': 0.0, 'a': -2.0, 'b': 1.0, 'c': -5.0}, None),
    ('distance_point_to_line', {'x0': 1.0, 'y0': 0.5, 'a': 3.0, 'b': 4.0, 'c': -5.0}, None),
    ('distance_point_to_line', {'x0': 7.0, 'y0': 1.0, 'a': 0.0, 'b': 2.0, 'c': -6.0}, None),
    ('distance_point_to_line', {'x0': 2.0, 'y0': 2.0, 'a': 3.0, 'b': 4.0, 'c': -5.0}, None),
    ('distance_point_to_line', {'x0': 1.0, 'y0': 3.0, 'a': 3.0, 'b': 4.0, 'c': -5.0}, None),
    ('distance_point_to_line', {'x0': 1.0, 'y0': 2.0, 'a': 4.0, 'b': 4.0, 'c': -5.0}, None),
    ('distance_point_to_line', {'x0': 1.0, 'y0': 2.0, 'a': 3.0, 'b': 5.0, 'c': -5.0}, None),
    ('distance_point_to_line', {'x0': 1.0, 'y0': 2.0, 'a': 3.0, 'b': 4.0, 'c': -6.0}, None),
    ('distance_point_to_line', {'x0': 0.0, 'y0': 0.0, 'a': -2.0, 'b': 1.0, 'c': -6.0}, None),
    ('distance_point_to_line', {'x0': 5.0, 'y0': -1.0, 'a': 1.0, 'b': 0.0, 'c': -2.0}, None),
    ('distance_point_to_line', {'x0': 0.0, 'y0': 0.0, 'a': 0.0, 'b': 1e-200, 'c': 0.0}, 'n*n would underflow unscaled'),
    ('distance_point_to_line', {'x0': 1.0, 'y0': 1.0, 'a': 0.0, 'b': -0.0, 'c': 1.0}, None),
    ('distance_point_to_line', {'x0': 1.0, 'y0': 1.0, 'a': 0.0, 'b': 0.0, 'c': NAN}, 'finiteness before the zero test'),
    ('distance_point_to_line', {'x0': INF, 'y0': NAN, 'a': 1.0, 'b': 1.0, 'c': 1.0}, None),
    ('domain_sqrt_over_linear', {'a': 2.0, 'b': -4.0, 'c': 0.0, 'd': 1.0}, None),
    ('domain_sqrt_over_linear', {'a': 2.0, 'b': -4.0, 'c': 0.0, 'd': 1.0, 'root_in_denominator': True}, None),
    ('domain_sqrt_over_linear', {'a': 1.0, 'b': 3.0, 'c': 1.0, 'd': -1.0}, None),
    ('domain_sqrt_over_linear', {'a': -1.0, 'b': 5.0, 'c': 1.0, 'd': -2.0}, None),
    ('domain_sqrt_over_linear', {'a': -1.0, 'b': 5.0, 'c': 1.0, 'd': -2.0, 'root_in_denominator': True}, None),
    ('domain_sqrt_over_linear', {'a': -1.0, 'b': 5.0, 'c': 1.0, 'd': -5.0}, None),
    ('domain_sqrt_over_linear', {'a': -1.0, 'b': 5.0, 'c': 1.0, 'd': -5.0, 'root_in_denominator': True}, None),
    ('domain_sqrt_over_linear', {'a': 1.0, 'b': -4.0, 'c': 1.0, 'd': -2.0}, None),
    ('domain_sqrt_over_linear', {'a': 0.1, 'b': -0.3, 'c': 0.0, 'd': 1.0}, 'exact boundary 3'),
    ('domain_sqrt_over_linear', {'a': 3.0, 'b': 1.0, 'c': 0.0, 'd': 1.0}, None),
    ('domain_sqrt_over_linear', {'a': -1.0, 'b': 5.0, 'c': 0.0, 'd': 1.0, 'root_in_denominator': True}, None),
    ('domain_sqrt_over_linear', {'a': 1.0, 'b': -2.0, 'c': 1.0, 'd': -2.0}, None),
    ('domain_sqrt_over_linear', {'a': 1.0, 'b': -2.0, 'c': 1.0, 'd': -2.0, 'root_in_denominator': True}, None),
    ('domain_sqrt_over_linear', {'a': 3.0, 'b': -4.0, 'c': 0.0, 'd': 1.0}, None),
    ('domain_sqrt_over_linear', {'a': 2.0, 'b': -5.0, 'c': 0.0, 'd': 1.0}, None),
    ('domain_sqrt_over_linear', {'a': 1.0, 'b': 4.0, 'c': 1.0, 'd': -1.0}, None),
    ('domain_sqrt_over_linear', {'a': 1.0, 'b': 3.0, 'c': 1.0, 'd': -2.0}, None),
    ('domain_sqrt_over_linear', {'a': -1.0, 'b': 6.0, 'c': 0.0, 'd': 1.0, 'root_in_denominator': True}, None),
    ('domain_sqrt_over_linear', {'a': 2.0, 'b': -4.0, 'c': 0.0, 'd': 1.0, 'root_in_denominator': False}, None),
    ('domain_sqrt_over_linear', {'a': -3.0, 'b': 1.0, 'c': 3.0, 'd': 2.0}, None),
    ('domain_sqrt_over_linear', {'a': 1.0, 'b': 0.0, 'c': -0.0, 'd': 5.0}, 'a negative zero c has no excluded point'),
    ('domain_sqrt_over_linear', {'a': 0.0, 'b': 1.0, 'c': 1.0, 'd': 1.0}, None),
    ('domain_sqrt_over_linear', {'a': -0.0, 'b': 1.0, 'c': 1.0, 'd': 1.0}, None),
    ('domain_sqrt_over_linear', {'a': 0.0, 'b': 1.0, 'c': 0.0, 'd': 0.0}, None),
    ('domain_sqrt_over_linear', {'a': 1.0, 'b': 1.0, 'c': -0.0, 'd': 0.0}, None),
    ('domain_sqrt_over_linear', {'a': 0.0, 'b': 1.0, 'c': 0.0, 'd': INF}, 'finiteness before the zero tests'),
    ('domain_sqrt_over_linear', {'a': 1.0, 'b': NAN, 'c': 1.0, 'd': 1.0}, None),
    ('cubic_roots', {'a': 1.0, 'b': -6.0, 'c': 11.0, 'd': -6.0}, None),
    ('cubic_roots', {'a': 1.0, 'b': 0.0, 'c': 0.0, 'd': -1.0}, None),
    ('cubic_roots', {'a': 1.0, 'b': -6.0, 'c': 12.0, 'd': -6.0}, None),
    ('cubic_roots', {'a': 1.0, 'b': -2.0, 'c': -5.0, 'd': 6.0}, None),
    ('cubic_roots', {'a': 1.0, 'b': -3.0, 'c': -5.0, 'd': 6.0}, None),
    ('cubic_roots', {'a': 1.0, 'b': -2.0, 'c': -6.0, 'd': 6.0}, None),
    ('cubic_roots', {'a': 1.0, 'b': -2.0, 'c': -5.0, 'd': 7.0}, None),
    ('cubic_roots', {'a': 1.0, 'b': 0.0, 'c': 0.0, 'd': -2.0}, None),
    ('cubic_roots', {'a': 1.0, 'b': 0.0, 'c': -7.0, 'd': 6.0}, None),
    ('cubic_roots', {'a': 2.0, 'b': 0.0, 'c': -7.0, 'd': 6.0}, None),
    ('cubic_roots', {'a': 1.0, 'b': 1.0, 'c': -7.0, 'd': 6.0}, None),
    ('cubic_roots', {'a': 1.0, 'b': 0.0, 'c': -8.0, 'd': 6.0}, None),
    ('cubic_roots', {'a': 1.0, 'b': 0.0, 'c': -7.0, 'd': 7.0}, None),
    ('cubic_roots', {'a': 0.1, 'b': -0.6, 'c': 1.1, 'd': -0.6}, 'coefficients enter as their decimals'),
    ('cubic_roots', {'a': 1.0, 'b': 0.0, 'c': 1.0, 'd': 0.0}, None),
    ('cubic_roots', {'a': -2.0, 'b': 3.0, 'c': 0.0, 'd': 5.0}, None),
    ('cubic_roots', {'a': 1.0, 'b': -3.0, 'c': 3.0, 'd': -1.0}, None),
    ('cubic_roots', {'a': 0.001, 'b': 1.0, 'c': 1.0, 'd': 1.0}, None),
    ('cubic_roots', {'a': 1.0, 'b': 0.0, 'c': 0.0, 'd': 0.0}, None),
    ('cubic_roots', {'a': 0.0, 'b': 1.0, 'c': 2.0, 'd': 1.0}, None),
    ('cubic_roots', {'a': -0.0, 'b': 1.0, 'c': 2.0, 'd': 1.0}, None),
    ('cubic_roots', {'a': 0.0, 'b': 1.0, 'c': INF, 'd': 1.0}, 'finiteness before the zero test'),
    ('cubic_roots', {'a': 1.0, 'b': 1.0, 'c': 1.0, 'd': NAN}, None),
    ('quartic_roots', {'a': 1.0, 'b': 0.0, 'c': -5.0, 'd': 0.0, 'e': 4.0}, None),
    ('quartic_roots', {'a': 1.0, 'b': 0.0, 'c': 0.0, 'd': 0.0, 'e': -1.0}, None),
    ('quartic_roots', {'a': 1.0, 'b': 0.0, 'c': -6.0, 'd': 0.0, 'e': 4.0}, None),
    ('quartic_roots', {'a': 1.0, 'b': 0.0, 'c': 0.0, 'd': 0.0, 'e': -2.0}, None),
    ('quartic_roots', {'a': 1.0, 'b': 0.0, 'c': 0.0, 'd': 0.0, 'e': 1.0}, None),
    ('quartic_roots', {'a': 1.0, 'b': -10.0, 'c': 35.0, 'd': -50.0, 'e': 24.0}, None),
    ('quartic_roots', {'a': 3.0, 'b': 0.0, 'c': 2.0, 'd': 0.0, 'e': 1.0}, None),
    ('quartic_roots', {'a': 1.0, 'b': 2.0, 'c': 3.0, 'd': 4.0, 'e': 5.0}, None),
    ('quartic_roots', {'a': 0.5, 'b': 0.25, 'c': -1.5, 'd': 0.1, 'e': 0.2}, None),
    ('quartic_roots', {'a': 0.0, 'b': 1.0, 'c': 1.0, 'd': 1.0, 'e': 1.0}, None),
    ('quartic_roots', {'a': 1.0, 'b': 1.0, 'c': 1.0, 'd': 1.0, 'e': -INF}, None),
    ('quartic_roots', {'a': NAN, 'b': 0.0, 'c': 0.0, 'd': 0.0, 'e': 0.0}, None),
]

NAMES = {"quadratic_roots": "abc", "quadratic_discriminant": "abc", "cubic_roots": "abcd", "quartic_roots": "abcde",
         "line_intercepts": "abc", "inverse_linear_function": "ab", "distance_point_to_line": ["x0", "y0", "a", "b", "c"],
         "graph_transformation_point": ["x0", "y0", "A", "B", "h", "k"], "domain_sqrt_over_linear": "abcd"}
DEFAULTS = {"graph_transformation_point": {"A": 1.0, "B": 1.0, "h": 0.0, "k": 0.0}}


def refusal(key, i):
    """The capability's own tests, in their order: the first that fails gives its text."""
    v = dict(DEFAULTS.get(key, {}), **i)
    real = " must be a finite real number" if key in ("quadratic_roots", "quadratic_discriminant", "cubic_roots",
                                                       "quartic_roots") else " must be a finite number"
    for n in NAMES[key]:
        if not math.isfinite(v[n]):
            return n + real
    if key in ("quadratic_roots", "quadratic_discriminant") and v["a"] == 0:
        return "a must not be 0: with a = 0 the equation is linear, not quadratic"
    if key in ("cubic_roots", "quartic_roots") and v["a"] == 0:
        return "a must not be 0: with a = 0 the equation has a lower degree"
    if key == "line_intercepts" and (v["a"] == 0 or v["b"] == 0):
        return "a and b must both be nonzero (otherwise the line is parallel to an axis and misses one of them)"
    if key == "inverse_linear_function":
        if v["a"] == 0:
            return "a must not be 0 (a constant function has no inverse)"
        if "y" in v and not math.isfinite(v["y"]):
            return "y must be a finite number"
    if key == "graph_transformation_point" and (v["A"] == 0 or v["B"] == 0):
        return "A and B must not be 0 (the graph would collapse)"
    if key == "distance_point_to_line" and v["a"] == 0 and v["b"] == 0:
        return "a and b must not both be 0 (that is not a line)"
    if key == "domain_sqrt_over_linear":
        if v["a"] == 0:
            return "a must not be 0 (no x under the root)"
        if v["c"] == 0 and v["d"] == 0:
            return "the denominator is 0 for every x"
    return None


def fl(f):
    """The double nearest an exact value; beyond the range, an infinity."""
    try:
        return float(f)
    except OverflowError:
        return INF if f > 0 else -INF


def Q(x):
    return Fraction(x)


def decimal(x):
    return Fraction(repr(x))


# ---- the mathematics of each capability: outputs in order ----

def complex_root(z):
    """A root as a double, or a complex of doubles when it is not real."""
    re, im = z
    return float(re) if im == 0 else complex(float(re), float(im))


def order(roots):
    """Real roots ascending, then the others by real part, the positive imaginary part first."""
    real = sorted(r for r in roots if isinstance(r, float))
    other = sorted((r for r in roots if isinstance(r, complex)), key=lambda z: (round(z.real, 12), -z.imag))
    return real + other


def exact_roots(coefficients):
    x = sympy.Symbol("x")
    p = sympy.Poly([sympy.Rational(c.numerator, c.denominator) for c in coefficients], x)
    roots = []
    for r in p.all_roots():
        v = sympy.N(r, 60)
        re, im = v.as_real_imag()
        roots.append((mpmath.mpf(str(re)) if re != 0 else M(0), mpmath.mpf(str(im)) if im != 0 else M(0)))
    return roots


def quadratic_roots(i):
    a, b, c = Q(i["a"]), Q(i["b"]), Q(i["c"])
    disc = b * b - 4 * a * c
    roots = order([complex_root(z) for z in exact_roots([a, b, c])])
    return [("x1", roots[0]), ("x2", roots[1]), ("discriminant", fl(disc))]


def quadratic_discriminant(i):
    a, b, c = Q(i["a"]), Q(i["b"]), Q(i["c"])
    disc = b * b - 4 * a * c
    nature = "two distinct real roots" if disc > 0 else "one repeated real root" if disc == 0 else \
        "two complex conjugate roots"
    return [("discriminant", fl(disc)), ("nature", nature)]


def polynomial_roots(i, names):
    roots = order([complex_root(z) for z in exact_roots([decimal(i[n]) for n in names])])
    return [("x%d" % (k + 1), r) for k, r in enumerate(roots)]


def cubic_roots(i):
    return polynomial_roots(i, "abcd")


def quartic_roots(i):
    return polynomial_roots(i, "abcde")


def line_intercepts(i):
    a, b, c = Q(i["a"]), Q(i["b"]), Q(i["c"])
    return [("x_intercept", fl(c / a)), ("y_intercept", fl(c / b)), ("slope", fl(-a / b))]


def inverse_linear_function(i):
    a, b = Q(i["a"]), Q(i["b"])
    out = [("inv_slope", fl(1 / a)), ("inv_intercept", fl(-b / a))]
    if "y" in i:
        out.append(("value", fl((Q(i["y"]) - b) / a)))
    return out


def graph_transformation_point(i):
    v = dict(DEFAULTS["graph_transformation_point"], **i)
    return [("x_new", fl(Q(v["x0"]) / Q(v["B"]) + Q(v["h"]))), ("y_new", fl(Q(v["A"]) * Q(v["y0"]) + Q(v["k"])))]


def distance_point_to_line(i):
    a, b, c, x0, y0 = (Q(i[n]) for n in ("a", "b", "c", "x0", "y0"))
    return [("distance", float(abs(q(a * x0 + b * y0 + c)) / mpmath.sqrt(q(a * a + b * b))))]


def number_text(v):
    return format(float(v), ".10g")


def domain_sqrt_over_linear(i):
    """sympy's set of the x where sqrt(a x + b)/(c x + d) is defined, in interval notation."""
    a, b, c, d = (sympy.Rational(str(decimal(i[n]))) for n in "abcd")
    flag = i.get("root_in_denominator", False)
    x = sympy.Symbol("x", real=True)
    radicand = sympy.solveset(a * x + b > 0 if flag else a * x + b >= 0, x, sympy.S.Reals)
    zeros = sympy.solveset(sympy.Eq(c * x + d, 0), x, sympy.S.Reals) if c != 0 else sympy.S.EmptySet
    domain = radicand - zeros
    boundary = -b / a
    up = radicand.sup == sympy.oo
    side = (">" if up else "<") + ("" if flag else "=")
    inside = zeros.intersect(radicand)
    excluded = float(next(iter(inside))) if inside != sympy.S.EmptySet else None
    return [("boundary", fl(boundary)), ("side", side), ("excluded", excluded), ("domain", set_text(domain))]


def set_text(s):
    pieces = s.args if isinstance(s, sympy.Union) else (s,)
    texts = []
    for p in pieces:
        lo = "(-inf" if p.inf == -sympy.oo else ("(" if p.left_open else "[") + number_text(p.inf)
        hi = "inf)" if p.sup == sympy.oo else number_text(p.sup) + (")" if p.right_open else "]")
        texts.append(lo + ", " + hi)
    return " U ".join(texts)


# ---- each check's formula, at 300 bits, on the inputs and the (double) outputs ----

def mod(z):
    return abs(z)


def C(v):
    return mpmath.mpc(v.real, v.imag) if isinstance(v, complex) else M(v)


def check_quadratic_roots(i, o):
    a, b, c = M(i["a"]), M(i["b"]), M(i["c"])
    worst = M(0)
    for x in (C(o["x1"]), C(o["x2"])):
        terms = [a * x * x, b * x, c]
        scale = sum(mod(t) for t in terms) or M(1)
        ratio = mod(sum(terms)) / scale
        if mpmath.isnan(ratio) or ratio > worst:
            worst = ratio
    return worst


def check_quadratic_discriminant(i, o):
    a, b, c = M(i["a"]), M(i["b"]), M(i["c"])
    return abs(M(o["discriminant"]) - (b * b - 4 * a * c)) / max(M(1), b * b + abs(4 * a * c))


DOUBLE_MAX = M(1.7976931348623157e308)


def check_roots(i, o, n):
    """Each root put into the polynomial, relative to the sizes of its terms; and the roots
    together rebuilding the coefficients (sum of the products of k roots), relative to the
    sizes of those products, which a wrong root beside a multiple root fails. A NaN quotient
    is never passed; a power past the double range is the runtime's Overflow error."""
    coefficients = [M(i[s]) for s in "abcde"[:n + 1]]
    roots = [C(o["x%d" % (k + 1)]) for k in range(n)]
    worst = M(0)

    def worse(quotient):
        return quotient if mpmath.isnan(quotient) or mpmath.isnan(worst) or quotient > worst else worst

    for z in roots:
        if abs(z) ** n > DOUBLE_MAX:
            raise OverflowError
        terms = [coefficients[j] * z ** (n - j) for j in range(n + 1)]
        size = sum(abs(t) for t in terms)
        worst = worse(abs(sum(terms)) / (size if size != 0 else 1))
    e = [mpmath.mpc(1)] + [mpmath.mpc(0)] * n
    sizes = [M(1)] + [M(0)] * n
    for z in roots:
        for k in range(n, 0, -1):
            e[k] -= z * e[k - 1]
            sizes[k] += abs(z) * sizes[k - 1]
    for k in range(1, n + 1):
        diff = abs(coefficients[0] * e[k] - coefficients[k])
        size = abs(coefficients[0]) * sizes[k] + abs(coefficients[k])
        worst = worse(diff / size if size > 0 else diff)
    return worst


def check_cubic_roots(i, o):
    return check_roots(i, o, 3)


def check_quartic_roots(i, o):
    return check_roots(i, o, 4)


def check_line_intercepts(i, o):
    a, b, c = M(i["a"]), M(i["b"]), M(i["c"])
    e1 = abs(a * M(o["x_intercept"]) - c)
    e2 = abs(b * M(o["y_intercept"]) - c)
    e3 = abs(M(o["slope"]) * b + a)
    return (e1 + e2) / max(M(1), abs(c)) + e3 / max(M(1), abs(a))


def check_inverse_linear_function(i, o):
    a, b = M(i["a"]), M(i["b"])
    r = abs(a * M(o["inv_slope"]) - 1) + abs(a * M(o["inv_intercept"]) + b) / max(M(1), abs(b))
    if "y" in i:
        y = M(i["y"])
        r += abs(a * M(o["value"]) + b - y) / max(M(1), abs(y), abs(b))
    return r


def check_graph_transformation_point(i, o):
    B, h, A, k = (M(i.get(n, DEFAULTS["graph_transformation_point"][n])) for n in ("B", "h", "A", "k"))
    x0, y0 = M(i["x0"]), M(i["y0"])
    e_x = abs(B * (M(o["x_new"]) - h) - x0) / max(M(1), abs(x0))
    return e_x + rel_diff(M(o["y_new"]), A * y0 + k)


def check_distance_point_to_line(i, o):
    """The foot of the perpendicular, on the line's coefficients scaled by the power of two
    that brings the larger of |a| and |b| into [1, 2); each difference relative to the size
    of the terms that make it up."""
    scale = M(2) ** -(math.frexp(max(abs(i["a"]), abs(i["b"])))[1] - 1)
    a, b, c = (M(i[n]) * scale for n in ("a", "b", "c"))
    x0, y0 = M(i["x0"]), M(i["y0"])
    d = M(o["distance"])
    n = mpmath.hypot(a, b)
    s = a * x0 + b * y0 + c
    t = -s / (n * n)
    fx, fy = x0 + a * t, y0 + b * t
    terms = (abs(a * x0) + abs(b * y0) + abs(c)) / n
    e1 = abs(d - mpmath.hypot(fx - x0, fy - y0)) / max(M(1), d, terms)
    foot_terms = abs(a) * (abs(x0) + abs(a * t)) + abs(b) * (abs(y0) + abs(b * t)) + abs(c)
    e2 = abs(a * fx + b * fy + c) / max(M(1), abs(c), abs(a * fx), abs(b * fy), foot_terms)
    return e1 + e2


def check_domain_sqrt_over_linear(i, o):
    a, b, c, d = (M(i[n]) for n in "abcd")
    right = dict(domain_sqrt_over_linear(i))
    err = abs(a * M(o["boundary"]) + b) / max(M(1), abs(b), abs(a * M(o["boundary"])))
    err += (o["side"] != right["side"]) + (o["domain"] != right["domain"])
    if (right["excluded"] is None) != (o["excluded"] is None):
        return err + 1
    if right["excluded"] is not None:
        err += abs(c * M(o["excluded"]) + d) / max(M(1), abs(d))
    return err


# Where a rule of the capability answers otherwise than the mathematics: (key, inputs) ->
# (outputs, residual, rule), worked by hand from the rule.
DOUBLE_DISCRIMINANT = "the discriminant is the double b*b - (4*a)*c: past the range it is inf - inf, NaN"
KNOWN = {
    ("quadratic_roots", (("a", 1e200), ("b", 1e200), ("c", 1e200))):
        ([("x1", complex(-0.5, NAN)), ("x2", complex(-0.5, NAN)), ("discriminant", NAN)], "nan",
         DOUBLE_DISCRIMINANT + ", and the roots' imaginary parts with it; a NaN root is never passed"),
    ("quadratic_roots", (("a", 1.0), ("b", 1e200), ("c", 1.0))):
        ([("x1", -INF), ("x2", -0.0), ("discriminant", INF)], "nan",
         "the discriminant is a double and b*b overflows: q = -(b + sqrt(disc))/2 is -inf, the roots q/a and c/q;"
         " an infinite root is never passed"),
    ("quadratic_discriminant", (("a", 1e200), ("b", 1e200), ("c", 1e200))):
        ([("discriminant", NAN), ("nature", "two complex conjugate roots")], "nan",
         DOUBLE_DISCRIMINANT + ", which is neither above nor equal to 0"),
}


def to_double(v):
    return v if isinstance(v, (str, complex)) or v is None else float(v)


def c_double(x):
    if math.isnan(x):
        return "NAN"
    if math.isinf(x):
        return "INFINITY" if x > 0 else "-INFINITY"
    return repr(x)


def c_value(v):
    if v is None:
        return "N()"
    if isinstance(v, bool):
        return "B(%s)" % ("true" if v else "false")
    if isinstance(v, str):
        return "S(%s)" % c_text(v)
    if isinstance(v, complex):
        return "C(%s, %s)" % (c_double(v.real), c_double(v.imag))
    return "F(%s)" % c_double(v)


def named(pairs):
    return "{" + ", ".join("{%s, %s}" % (c_text(n), c_value(v)) for n, v in pairs) + "}"


def main():
    out = sys.stdout
    out.write("// Written by functions_cases.py: each case's outputs from the mathematics, rounded to doubles,\n")
    out.write("// and the check's residual at those outputs, worked at 300 bits. Row: key, inputs, the\n")
    out.write("// refusal or nullptr, the outputs, the residual (nullptr for a refusal), the rule or nullptr.\n")
    for key, inputs, note in CASES:
        comment = "  // " + note if note else ""
        refused = refusal(key, inputs)
        if refused is not None:
            out.write("    {%s, %s, %s, {}, nullptr, nullptr},%s\n" % (c_text(key), named(inputs.items()),
                                                                     c_text(refused), comment))
            continue
        outputs = [(n, to_double(v)) for n, v in globals()[key](inputs)]
        known = KNOWN.get((key, tuple(inputs.items())))
        if known is None:
            residual = residual_text(globals()["check_" + key](inputs, dict(outputs)))
            why = "nullptr"
        else:
            shown = ", ".join("%s %r" % (n, v) for n, v in outputs)
            why = "\n     " + c_text("mathematics: %s; %s" % (shown, known[2]))
            outputs, residual = known[0], known[1]
        out.write("    {%s, %s, nullptr, %s, %s, %s},%s\n" % (c_text(key), named(inputs.items()), named(outputs),
                                                            c_text(residual), why, comment))


if __name__ == "__main__":
    main()
