"""The capabilities of functions and polynomial equations in plain CPython:
quadratic, cubic and quartic roots, evaluating, composing and inverting
functions, piecewise functions, lines, graph transformations and domains. Each
is its procedure and its check body, as the dispatcher runs them."""
import math
import re
from fractions import Fraction

import mpmath

from capabilities_common import (eval_expression_text, fraction_result_dict, normalize_expression_text,
                                 quadratic_defect, rel_diff, require_finite_inputs, to_exact_fraction)

# ---- quadratics ----


def validate_quadratic_coefficients(a, b, c):
    for name, v in (("a", a), ("b", b), ("c", c)):
        if not isinstance(v, (bool, int, float)) or not math.isfinite(v):
            raise ValueError(format(name, "") + " must be a finite real number")
    if a == 0:
        raise ValueError("a must not be 0: with a = 0 the equation is linear, not quadratic")


def proc_quadratic_roots(a, b, c):
    validate_quadratic_coefficients(a, b, c)
    disc = (b * b) - ((4 * a) * c)
    if 0 < disc:
        s = math.sqrt(disc)
        q = -(b + math.copysign(s, b)) / 2
        x1, x2 = sorted([q / a, c / q])
    elif disc == 0:
        x1 = x2 = (-b) / (2 * a)
    else:
        re_part = (-b) / (2 * a) + 0.0
        im = math.sqrt(-disc) / (2 * abs(a))
        x1, x2 = complex(re_part, im), complex(re_part, -im)
    return {"x1": x1, "x2": x2, "discriminant": disc}


def check_quadratic_roots(i, o):
    return quadratic_defect(i["a"], i["b"], i["c"], (o["x1"], o["x2"]))


def proc_quadratic_discriminant(a, b, c):
    validate_quadratic_coefficients(a, b, c)
    disc = (b * b) - ((4 * a) * c)
    if 0 < disc:
        nature = "two distinct real roots"
    elif disc == 0:
        nature = "one repeated real root"
    else:
        nature = "two complex conjugate roots"
    return {"discriminant": disc, "nature": nature}


def check_quadratic_discriminant(i, o):
    a, b, c = i["a"], i["b"], i["c"]
    error = abs(o["discriminant"] - ((b * b) - ((4 * a) * c)))
    return error / max(1.0, (b * b) + abs((4 * a) * c))


# ---- cubic and quartic roots ----

COEFFICIENT_NAMES = "abcde"


def root_order_key(z):
    return (round(z.real, 12), -z.imag)


def order_roots(roots):
    def tolerance(z):
        return 1e-12 * max(1.0, abs(z))

    real = sorted(float(z.real) for z in roots if abs(z.imag) <= tolerance(z))
    other = sorted((complex(z) for z in roots if tolerance(z) < abs(z.imag)), key=root_order_key)
    return real + other


def polynomial_roots(coefficients):
    for name, v in zip(COEFFICIENT_NAMES, coefficients):
        if not isinstance(v, (bool, int, float)) or not math.isfinite(v):
            raise ValueError(f"{name} must be a finite real number")
    if coefficients[0] == 0:
        raise ValueError("a must not be 0: with a = 0 the equation has a lower degree")
    old = mpmath.mp.prec
    mpmath.mp.dps = 30
    try:
        found = mpmath.polyroots([mpmath.mpf(str(c)) for c in coefficients], maxsteps=200, extraprec=60)
    finally:
        mpmath.mp.prec = old
    return order_roots([complex(z) for z in found])


def roots_result_dict(roots):
    return {f"x{k + 1}": r if isinstance(r, complex) else float(r) for k, r in enumerate(roots)}


def proc_cubic_roots(a, b, c, d):
    return roots_result_dict(polynomial_roots([a, b, c, d]))


def proc_quartic_roots(a, b, c, d, e):
    return roots_result_dict(polynomial_roots([a, b, c, d, e]))


def check_polynomial_roots(inputs, outputs, n):
    coefficients = [inputs[name] for name in COEFFICIENT_NAMES[:n + 1]]
    worst = 0.0
    for k in range(n):
        z = complex(outputs["x" + str(k + 1)])
        terms = [c * z ** (n - j) for j, c in enumerate(coefficients)]
        size = math.fsum(abs(t) for t in terms)
        q = abs(sum(terms, 0)) / (size if size else 1.0)
        worst = max(worst, q)
    return worst


def check_cubic_roots(i, o):
    return check_polynomial_roots(i, o, 3)


def check_quartic_roots(i, o):
    return check_polynomial_roots(i, o, 4)


# ---- evaluating formulas ----

FUNCTION_CHARS = re.compile(r"^[\dx\s.+\-*/^()\[\]a-z]+$")
FUNCTION_CHARS_MESSAGE = "the function must be written with numbers, x, + - * / ^, parentheses, sqrt, abs or ln"


def eval_function_text(text, x):
    if not isinstance(text, str) or FUNCTION_CHARS.match(normalize_expression_text(text).lower()) is None:
        raise ValueError(FUNCTION_CHARS_MESSAGE)
    if not isinstance(x, Fraction):
        require_finite_inputs({"x": x})
    return eval_expression_text(text, {"x": x}, "x")


def proc_evaluate_function(expression, x):
    try:
        v = eval_function_text(expression, x)
    except ValueError as e:
        raise ValueError("f(" + format(x, "g") + ") is not defined: " + str(e)) from None
    return fraction_result_dict(v)


def check_evaluate_function(i, o):
    v = eval_expression_text(i["expression"], {"x": i["x"]}, "x")
    r = rel_diff(o["value"], float(v))
    if isinstance(v, Fraction) and o.get("denominator"):
        q = Fraction(int(o["numerator"]), int(o["denominator"]))
        r += float(abs(q - v) / max(1, abs(v)))
    return r


def composite_order(f, g, order):
    return (g, f) if order == "f(g(x))" else (f, g)


def proc_composite_function_value(f, g, x, order):
    inner, outer = composite_order(f, g, order)
    try:
        u = eval_function_text(inner, x)
        w = eval_function_text(outer, u if isinstance(u, Fraction) else float(u))
    except ValueError as e:
        raise ValueError("the composition is not defined at x = " + format(x, "g") + ": " + str(e)) from None
    return {"inner": float(u), "value": float(w)}


def check_composite_function_value(i, o):
    inner, outer = composite_order(i["f"], i["g"], i["order"])
    u = eval_expression_text(inner, {"x": i["x"]}, "x")
    w = eval_expression_text(outer, {"x": u if isinstance(u, Fraction) else float(u)}, "x")
    return rel_diff(o["inner"], float(u)) + rel_diff(o["value"], float(w))


def proc_piecewise_evaluate(e1, left_rel, c, e2, x):
    require_finite_inputs({"c": c, "x": x})
    if left_rel not in ("<", "<="):
        raise ValueError("the first piece must be for x < c or x <= c")
    left = x < c if left_rel == "<" else x <= c
    try:
        v = eval_function_text(e1 if left else e2, x)
    except ValueError as e:
        raise ValueError("f(" + format(x, "g") + ") is not defined: " + str(e)) from None
    return {"value": float(v), "piece": 1.0 if left else 2.0}


def check_piecewise_evaluate(i, o):
    x, c = i["x"], i["c"]
    left = x < c if i["left_rel"] == "<" else x <= c
    if o["piece"] != (1.0 if left else 2.0):
        return 1.0
    v = eval_expression_text(i["e1"] if left else i["e2"], {"x": x}, "x")
    return rel_diff(o["value"], float(v))


# ---- lines and points ----


def proc_line_intercepts(a, b, c):
    require_finite_inputs({"a": a, "b": b, "c": c})
    if a == 0 or b == 0:
        raise ValueError("a and b must both be nonzero (otherwise the line is parallel to an axis and misses one of them)")
    return {"x_intercept": c / a, "y_intercept": c / b, "slope": (-a) / b}


def check_line_intercepts(i, o):
    a, b, c = i["a"], i["b"], i["c"]
    e1 = abs(a * o["x_intercept"] - c)
    e2 = abs(b * o["y_intercept"] - c)
    e3 = abs(o["slope"] * b + a)
    return (e1 + e2) / max(1.0, abs(c)) + e3 / max(1.0, abs(a))


def proc_inverse_linear_function(a, b, y):
    require_finite_inputs({"a": a, "b": b})
    if a == 0:
        raise ValueError("a must not be 0 (a constant function has no inverse)")
    result = {"inv_slope": 1 / a, "inv_intercept": (-b) / a}
    if y is not None:
        require_finite_inputs({"y": y})
        result["value"] = (y - b) / a
    return result


def check_inverse_linear_function(i, o):
    a, b = i["a"], i["b"]
    r = abs(a * o["inv_slope"] - 1) + abs(a * o["inv_intercept"] + b) / max(1.0, abs(b))
    y = i.get("y")
    if y is not None:
        r += abs(a * o["value"] + b - y) / max(1.0, abs(y), abs(b))
    return r


def proc_graph_transformation_point(x0, y0, A, B, h, k):
    require_finite_inputs({"x0": x0, "y0": y0, "A": A, "B": B, "h": h, "k": k})
    if A == 0 or B == 0:
        raise ValueError("A and B must not be 0 (the graph would collapse)")
    return {"x_new": x0 / B + h, "y_new": A * y0 + k}


def check_graph_transformation_point(i, o):
    B, h = i.get("B", 1.0), i.get("h", 0.0)
    e_x = abs(B * (o["x_new"] - h) - i["x0"]) / max(1.0, abs(i["x0"]))
    A, k = i.get("A", 1.0), i.get("k", 0.0)
    return e_x + rel_diff(o["y_new"], A * i["y0"] + k)


def proc_distance_point_to_line(x0, y0, a, b, c):
    require_finite_inputs({"x0": x0, "y0": y0, "a": a, "b": b, "c": c})
    if a == 0 and b == 0:
        raise ValueError("a and b must not both be 0 (that is not a line)")
    return {"distance": abs((a * x0 + b * y0) + c) / math.hypot(a, b)}


def check_distance_point_to_line(i, o):
    x0, y0, a, b, c, d = i["x0"], i["y0"], i["a"], i["b"], i["c"], o["distance"]
    n = math.hypot(a, b)
    s = a * x0 + b * y0 + c
    t = (-s) / (n * n)
    fx, fy = x0 + a * t, y0 + b * t
    e1 = abs(d - math.hypot(fx - x0, fy - y0)) / max(1.0, d)
    e2 = abs(a * fx + b * fy + c) / max(1.0, abs(c), abs(a * fx), abs(b * fy))
    return e1 + e2


# ---- the domain of a root over a linear expression ----


def sqrt_linear_domain(a, b, c, d, flag):
    def domain_number_text(v):
        return format(float(v), ".10g")

    boundary = (-to_exact_fraction(b)) / to_exact_fraction(a)
    up = 0 < a
    side = (">" if flag else ">=") if up else ("<" if flag else "<=")
    excluded = None
    if c != 0:
        z = (-to_exact_fraction(d)) / to_exact_fraction(c)
        if (boundary < z if up else z < boundary) or (z == boundary and not flag):
            excluded = z
    B = domain_number_text(boundary)
    if up:
        left = "(" if flag else "["
        if excluded is None:
            domain = left + B + ", inf)"
        elif excluded == boundary:
            domain = "(" + B + ", inf)"
        else:
            Z = domain_number_text(excluded)
            domain = left + B + ", " + Z + ") U (" + Z + ", inf)"
    else:
        right = ")" if flag else "]"
        if excluded is None:
            domain = "(-inf, " + B + right
        elif excluded == boundary:
            domain = "(-inf, " + B + ")"
        else:
            Z = domain_number_text(excluded)
            domain = "(-inf, " + Z + ") U (" + Z + ", " + B + right
    return boundary, side, excluded, domain


def proc_domain_sqrt_over_linear(a, b, c, d, root_in_denominator):
    require_finite_inputs({"a": a, "b": b, "c": c, "d": d})
    if a == 0:
        raise ValueError("a must not be 0 (no x under the root)")
    if c == 0 and d == 0:
        raise ValueError("the denominator is 0 for every x")
    boundary, side, excluded, domain = sqrt_linear_domain(a, b, c, d, bool(root_in_denominator))
    return {"boundary": float(boundary), "side": side,
            "excluded": float(excluded) if excluded is not None else None, "domain": domain}


def check_domain_sqrt_over_linear(i, o):
    a, b, c, d = i["a"], i["b"], i["c"], i["d"]
    _, side_x, excluded_x, domain_x = sqrt_linear_domain(a, b, c, d, bool(i.get("root_in_denominator")))
    boundary = o["boundary"]
    err = abs(a * boundary + b) / max(1.0, abs(b), abs(a * boundary))
    err += (o["side"] != side_x) + (o["domain"] != domain_x)
    if (excluded_x is None) != (o["excluded"] is None):
        return err + 1.0
    if excluded_x is not None:
        err += abs(c * o["excluded"] + d) / max(1.0, abs(d))
    return err


CASES = {
    "quadratic_roots": (proc_quadratic_roots, check_quadratic_roots, ("a", "b", "c")),
    "quadratic_discriminant": (proc_quadratic_discriminant, check_quadratic_discriminant, ("a", "b", "c")),
    "cubic_roots": (proc_cubic_roots, check_cubic_roots, ("a", "b", "c", "d")),
    "quartic_roots": (proc_quartic_roots, check_quartic_roots, ("a", "b", "c", "d", "e")),
    "evaluate_function": (proc_evaluate_function, check_evaluate_function, ("expression", "x")),
    "composite_function_value": (proc_composite_function_value, check_composite_function_value,
                                 ("f", "g", "x", "order")),
    "piecewise_evaluate": (proc_piecewise_evaluate, check_piecewise_evaluate, ("e1", "left_rel", "c", "e2", "x")),
    "line_intercepts": (proc_line_intercepts, check_line_intercepts, ("a", "b", "c")),
    "inverse_linear_function": (proc_inverse_linear_function, check_inverse_linear_function,
                                ("a", "b", ("y", None))),
    "graph_transformation_point": (proc_graph_transformation_point, check_graph_transformation_point,
                                   ("x0", "y0", ("A", 1.0), ("B", 1.0), ("h", 0.0), ("k", 0.0))),
    "distance_point_to_line": (proc_distance_point_to_line, check_distance_point_to_line,
                               ("x0", "y0", "a", "b", "c")),
    "domain_sqrt_over_linear": (proc_domain_sqrt_over_linear, check_domain_sqrt_over_linear,
                                ("a", "b", "c", "d", ("root_in_denominator", False))),
}
