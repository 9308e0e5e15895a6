#!/usr/bin/env python3
"""Writes functions_judged.inc: answers other than the procedures' (wrong, incomplete or
undefined), each with the residual its check must give, worked by the check's formula at
300 bits (functions_cases.py) and rounded to the nearest double; the formulas in x are
evaluated by expression_oracle.py. A check that fails (a missing output, a refused
evaluation) gives NaN. Run: python3 functions_judged.py > functions_judged.inc
"""
import math
import os
import sys
from fractions import Fraction

import mpmath

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import expression_oracle as expr  # noqa: E402
import functions_cases as fc  # noqa: E402

M = mpmath.mpf
INF = math.inf
NAN = math.nan

# (key, inputs, the answer judged, what it shows)
CASES = [
    ('quadratic_roots', {'a': 1.0, 'b': -5.0, 'c': 6.0}, [('x1', 2.0), ('x2', 4.0), ('discriminant', 1.0)], 'one wrong root'),
    ('quadratic_roots', {'a': 1.0, 'b': -5.0, 'c': 6.0}, [('x1', NAN), ('x2', 3.0), ('discriminant', 1.0)], 'a NaN root is never passed'),
    ('quadratic_roots', {'a': 1.0, 'b': -5.0, 'c': 6.0}, [('x1', 2.0), ('x2', INF), ('discriminant', 1.0)], 'an infinite root is never passed'),
    ('quadratic_roots', {'a': 1.0, 'b': 0.0, 'c': 0.0}, [('x1', 0.0), ('x2', 0.0), ('discriminant', 0.0)], 'all terms zero: scale 1'),
    ('quadratic_roots', {'a': 1.0, 'b': -5.0, 'c': 6.0}, [('x1', 2.0), ('discriminant', 1.0)], 'a missing root'),
    ('quadratic_discriminant', {'a': 1.0, 'b': 4.0, 'c': 4.0}, [('discriminant', 0.5), ('nature', 'one repeated real root')], 'the nature text is not read'),
    ('quadratic_discriminant', {'a': 1000.0, 'b': 1000.0, 'c': 1000.0}, [('discriminant', -2999999.0), ('nature', 'x')], 'scaled by b*b + |4ac|'),
    ('line_intercepts', {'a': 2.0, 'b': 3.0, 'c': 12.0}, [('x_intercept', 6.0), ('y_intercept', 4.0), ('slope', 0.6666666666666666)], 'slope sign'),
    ('line_intercepts', {'a': 2.0, 'b': 3.0, 'c': 1200.0}, [('x_intercept', 601.0), ('y_intercept', 400.0), ('slope', -0.6666666666666666)], 'relative to |c|'),
    ('inverse_linear_function', {'a': 3.0, 'b': -6.0, 'y': 9.0}, [('inv_slope', 0.3333333333333333), ('inv_intercept', 2.0)], 'value missing though y was given'),
    ('inverse_linear_function', {'a': 3.0, 'b': -6.0, 'y': 900.0}, [('inv_slope', 0.3333333333333333), ('inv_intercept', 2.0), ('value', 303.0)], 'value relative to |y|'),
    ('inverse_linear_function', {'a': 3.0, 'b': -6.0}, [('inv_slope', 0.3), ('inv_intercept', 2.0)], 'first term unscaled'),
    ('graph_transformation_point', {'x0': 2.0, 'y0': 5.0}, [('x_new', 2.0), ('y_new', 5.0)], 'absent inputs at their defaults'),
    ('graph_transformation_point', {'x0': 2.0, 'y0': 5.0, 'B': 2.0, 'h': 1.0}, [('x_new', 3.0), ('y_new', 5.0)], 'x put back through B(x - h)'),
    ('graph_transformation_point', {'x0': 2.0, 'y0': 500.0, 'A': 3.0}, [('x_new', 2.0), ('y_new', 1499.0)], 'height by relative difference'),
    ('distance_point_to_line', {'x0': 1.0, 'y0': 2.0, 'a': 3.0, 'b': 4.0, 'c': -5.0}, [('distance', 1.5)], 'wrong distance'),
    ('distance_point_to_line', {'x0': 1.0, 'y0': 2.0, 'a': 3.0, 'b': 4.0, 'c': -5.0}, [('distance', -1.2)], 'a negative distance is not its absolute value'),
    ('domain_sqrt_over_linear', {'a': 2.0, 'b': -4.0, 'c': 0.0, 'd': 1.0}, [('boundary', 2.0), ('side', '>'), ('excluded', None), ('domain', '[2, inf)')], 'side text differs'),
    ('domain_sqrt_over_linear', {'a': 2.0, 'b': -4.0, 'c': 0.0, 'd': 1.0}, [('boundary', 2.0), ('side', '>='), ('excluded', None), ('domain', '[2,inf)')], 'domain text differs by a blank'),
    ('domain_sqrt_over_linear', {'a': 1.0, 'b': -4.0, 'c': 1.0, 'd': -2.0}, [('boundary', 4.0), ('side', '>='), ('excluded', 2.0), ('domain', '[4, inf)')], 'an excluded point where none belongs'),
    ('domain_sqrt_over_linear', {'a': 1.0, 'b': 3.0, 'c': 1.0, 'd': -1.0}, [('boundary', -3.0), ('side', '>='), ('excluded', None), ('domain', '[-3, 1) U (1, inf)')], 'a missed excluded point'),
    ('domain_sqrt_over_linear', {'a': 1.0, 'b': 3.0, 'c': 1.0, 'd': -1.0}, [('boundary', -3.5), ('side', '>='), ('excluded', 1.5), ('domain', '[-3, 1) U (1, inf)')], 'both points put back'),
    ('domain_sqrt_over_linear', {'a': 1.0, 'b': -2.0, 'c': 1.0, 'd': -2.0, 'root_in_denominator': True}, [('boundary', 2.0), ('side', '>='), ('excluded', 2.0), ('domain', '(2, inf)')], 'the flag is read from the inputs'),
    ('cubic_roots', {'a': 1.0, 'b': -6.0, 'c': 11.0, 'd': -6.0}, [('x1', 1.0), ('x2', 2.0)], 'a missing root'),
    ('cubic_roots', {'a': 1.0, 'b': -6.0, 'c': 11.0, 'd': -6.0}, [('x1', 1.0), ('x2', 2.0), ('x3', NAN)], 'a NaN root is never passed'),
    ('cubic_roots', {'a': 1.0, 'b': -6.0, 'c': 11.0, 'd': -6.0}, [('x1', 1.0), ('x2', 2.0), ('x3', 4.0)], 'one wrong root'),
    ('cubic_roots', {'a': 1.0, 'b': 0.0, 'c': 0.0, 'd': 0.0}, [('x1', 0.0), ('x2', 0.0), ('x3', 0.0)], 'zero roots of a zero constant: denominator 1'),
    ('cubic_roots', {'a': 3.0, 'b': -18.0, 'c': 33.0, 'd': -18.0}, [('x1', 1.0), ('x2', 2.0), ('x3', 3.0000001)], 'scaled coefficients'),
    ('cubic_roots', {'a': 1.0, 'b': -6.0, 'c': 11.0, 'd': -6.0}, [('x1', 1.0), ('x2', 2.0), ('x3', 3.0000001)], 'the same answer unscaled'),
    ('quartic_roots', {'a': 1.0, 'b': 0.0, 'c': -5.0, 'd': 0.0, 'e': 4.0}, [('x1', -2.0), ('x2', -1.0), ('x3', 1.0), ('x4', 1e+100)], 'z**4 overflows'),
    ('evaluate_function', {'expression': 'x/3', 'x': 1.0}, [('value', 0.3333333333333333), ('numerator', 2.0), ('denominator', 3.0)], 'numerator and denominator are proved'),
    ('evaluate_function', {'expression': 'x/3', 'x': 1.0}, [('value', 0.3333333333333333)], 'without a denominator only the value counts'),
    ('evaluate_function', {'expression': 'x/3', 'x': 1.0}, [('value', 0.3333333333333333), ('numerator', 1.0), ('denominator', 0.0)], 'a zero denominator is not read'),
    ('evaluate_function', {'expression': '1/x', 'x': 0.0}, [('value', 0.0)], 'the evaluation fails in the check'),
    ('composite_function_value', {'f': 'x^2 + 1', 'g': '2x - 3', 'x': 2.0, 'order': 'f(g(x))'}, [('inner', 5.0), ('value', 2.0)], 'the inner value is checked too'),
    ('piecewise_evaluate', {'e1': '2x + 1', 'left_rel': '<', 'c': 2.0, 'e2': 'x^2 - 1', 'x': 2.0}, [('value', 5.0), ('piece', 1.0)], 'the wrong piece'),
    ('piecewise_evaluate', {'e1': '2x + 1', 'left_rel': '<', 'c': 2.0, 'e2': 'x^2 - 1', 'x': 2.0}, [('value', 3.5), ('piece', 2.0)], 'a wrong value'),
    ('piecewise_evaluate', {'e1': '2x + 1', 'left_rel': '=<', 'c': 2.0, 'e2': 'x^2 - 1', 'x': 2.0}, [('value', 5.0), ('piece', 1.0)], 'any relation but "<" means "<="'),
]


def number(v):
    """An evaluated value at 300 bits."""
    return expr.as_mpf(v)


def check_evaluate_function(i, o):
    v = expr.value_of(i["expression"], i["x"])
    r = fc.rel_diff(M(o["value"]), number(v))
    if isinstance(v, expr.Exact) and o.get("denominator"):
        rebuilt = Fraction(int(o["numerator"]), int(o["denominator"]))
        r += fc.q(abs(rebuilt - v.q) / max(1, abs(v.q)))
    return r


def check_composite_function_value(i, o):
    inner, outer = (i["g"], i["f"]) if i["order"] == "f(g(x))" else (i["f"], i["g"])
    u = expr.value_of(inner, i["x"])
    u_given = u.q if isinstance(u, expr.Exact) else float(number(u))
    w = expr.value_of(outer, u_given)
    return fc.rel_diff(M(o["inner"]), number(u)) + fc.rel_diff(M(o["value"]), number(w))


def check_piecewise_evaluate(i, o):
    left = i["x"] < i["c"] if i["left_rel"] == "<" else i["x"] <= i["c"]
    if o["piece"] != (1.0 if left else 2.0):
        return M(1)
    return fc.rel_diff(M(o["value"]), number(expr.value_of(i["e1"] if left else i["e2"], i["x"])))


def judged(key, inputs, outputs):
    check = globals().get("check_" + key) or getattr(fc, "check_" + key)
    try:
        return float(check(inputs, dict(outputs)))
    except (KeyError, OverflowError, expr.Refused):  # the check fails: the harness's NaN
        return NAN


def main():
    out = sys.stdout
    out.write("// Written by functions_judged.py: each answer's residual from its check's formula at 300 bits.\n")
    for key, inputs, outputs, note in CASES:
        out.write("    {%s, %s, %s, %s},  // %s\n" % (fc.c_text(key), fc.named(inputs.items()), fc.named(outputs),
                                                   fc.c_text(repr(judged(key, inputs, outputs))), note))


if __name__ == "__main__":
    main()
