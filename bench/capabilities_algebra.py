"""The algebra capabilities in plain CPython: inequalities, the 3x3 system,
radical and rational equations, integer factoring, partial fractions, long and
synthetic division, rational roots and the infinite geometric series. Each is
its procedure and its check body, as the dispatcher runs them."""
import math
from fractions import Fraction

from capabilities_common import quadratic_defect, rel_diff, require_finite_inputs, to_exact_fraction

# ---- the two inequalities ----


def inequality_solution_text(lower, upper, rel, between):
    def format_bound(v):
        return format(v, ".10g")

    strict = rel in ("<", ">")
    if between:
        op = "<" if strict else "<="
        return format_bound(lower) + " " + op + " x " + op + " " + format_bound(upper)
    lo, hi = ("<", ">") if strict else ("<=", ">=")
    return "x " + lo + " " + format_bound(lower) + " or x " + hi + " " + format_bound(upper)


def inequality_result(lower_key, upper_key, lower, upper, rel, between):
    return {
        lower_key: lower,
        upper_key: upper,
        "region": "between" if between else "outside",
        "solution": inequality_solution_text(lower, upper, rel, between),
    }


def proc_abs_linear_inequality(a, b, c, rel):
    require_finite_inputs({"a": a, "b": b, "c": c})
    if a == 0:
        raise ValueError("a must not be 0 (no x inside the absolute value)")
    if c <= 0:
        raise ValueError("c must be positive (with c <= 0 the solution set is empty, a point or every x)")
    x1 = (-c - b) / a
    x2 = (c - b) / a
    lower, upper = sorted([x1, x2])
    return inequality_result("lower", "upper", lower, upper, rel, rel in ("<", "<="))


def check_abs_linear_inequality(i, o):
    a, b, c, rel = i["a"], i["b"], i["c"], i["rel"]
    lower, upper = o["lower"], o["upper"]
    m = max(1.0, c)
    e1 = abs(abs(a * lower + b) - c) / m
    e2 = abs(abs(a * upper + b) - c) / m
    e3 = abs((a * lower + b) + (a * upper + b)) / m
    f1 = upper < lower
    f2 = o["region"] != ("between" if rel in ("<", "<=") else "outside")
    return ((e1 + e2) + e3) + (f1 + f2)


def proc_quadratic_inequality(a, b, c, rel):
    require_finite_inputs({"a": a, "b": b, "c": c})
    if a == 0:
        raise ValueError("a must not be 0 (not a quadratic)")
    d = b * b - (4 * a) * c
    if d <= 0:
        raise ValueError("refused: the quadratic has no two distinct real roots (this capability answers that case only)")
    q = -(b + math.copysign(math.sqrt(d), b)) / 2
    r1, r2 = sorted([q / a, c / q])
    return inequality_result("r1", "r2", r1, r2, rel, (rel in ("<", "<=")) == (0 < a))


def check_quadratic_inequality(i, o):
    a, b, c = i["a"], i["b"], i["c"]
    worst = quadratic_defect(a, b, c, (o["r1"], o["r2"]))
    worst += abs((o["r1"] + o["r2"]) + b / a) / max(1.0, abs(b / a))
    misordered = o["r2"] <= o["r1"]
    expected = "between" if (i["rel"] in ("<", "<=")) == (0 < a) else "outside"
    worst += misordered + (not (o["region"] == expected))
    return worst


# ---- the 3x3 linear system ----

SINGULAR = "the system has no unique solution (its determinant is 0)"


def gauss_jordan_solve(augmented):
    n = len(augmented)
    m = [[to_exact_fraction(v) for v in row] for row in augmented]
    for col in range(n):
        pivot = next((r for r in range(col, n) if m[r][col] != 0), None)
        if pivot is None:
            raise ValueError(SINGULAR)
        m[col], m[pivot] = m[pivot], m[col]
        for r in range(n):
            if r != col and m[r][col] != 0:
                f = m[r][col] / m[col][col]
                m[r] = [a - f * b for a, b in zip(m[r], m[col])]
    return [m[r][n] / m[r][r] for r in range(n)]


def proc_linear_system_3x3(augmented):
    if len(augmented) != 3 or any(len(row) != 4 for row in augmented):
        raise ValueError("the augmented matrix must have 3 rows of 4 numbers (a, b, c | d)")
    x, y, z = gauss_jordan_solve(list(augmented))
    return {"x": float(x), "y": float(y), "z": float(z)}


def check_linear_system_3x3(i, o):
    x, y, z = o["x"], o["y"], o["z"]
    worst = 0.0
    for row in i["augmented"]:
        terms = [row[0] * x, row[1] * y, row[2] * z]
        r = abs(sum(terms) - row[3])
        s = max(1.0, sum(abs(t) for t in terms) + abs(row[3]))
        worst = max(worst, r / s)
    return worst


# ---- radical and rational equations ----


def surd_sign(u, v, w):
    def sign(z):
        return (0 < z) - (z < 0)

    if v == 0 or w == 0:
        return sign(u)
    if 0 <= u and 0 < v:
        return 1
    if u <= 0 and v < 0:
        return -1
    t = u * u - v * v * w
    if t == 0:
        return 0
    return sign(u) if 0 < t else sign(v)


def proc_radical_equation(a, b, c, d):
    require_finite_inputs({"a": a, "b": b, "c": c, "d": d})
    A, B, C, D = (to_exact_fraction(v) for v in (a, b, c, d))
    if A == 0:
        raise ValueError("a must not be 0 (no x under the root)")
    u = C * C
    v = (2 * C) * D - A
    w = D * D - B
    solutions, extraneous = [], []
    if u == 0:
        x = (-w) / v
        (solutions if 0 <= C * x + D else extraneous).append(float(x))
    else:
        delta = v * v - 4 * u * w
        if 0 <= delta:
            sn, sd = math.isqrt(delta.numerator), math.isqrt(delta.denominator)
            square = sn * sn == delta.numerator and sd * sd == delta.denominator
            for s in (-1, 1):
                if square:
                    x = (-v + s * Fraction(sn, sd)) / (2 * u)
                    good = 0 <= C * x + D
                    value = float(x)
                else:
                    p = (-C) * v + (2 * u) * D
                    good = 0 <= surd_sign(p, s * C, delta)
                    value = (float(-v) + s * math.sqrt(float(delta))) / float(2 * u)
                (solutions if good else extraneous).append(value)
            if delta == 0:
                solutions = sorted(set(solutions))
                extraneous = sorted(set(extraneous))
    solutions.sort()
    extraneous.sort()
    return {"count": float(len(solutions)), "solutions": solutions, "extraneous": extraneous}


def check_radical_equation(i, o):
    a, b, c, d = i["a"], i["b"], i["c"], i["d"]
    if o["count"] != len(o["solutions"]):
        return 1.0
    worst = 0.0
    for x in o["solutions"]:
        u = a * x + b
        if u < -1e-12 * max(1.0, abs(a * x), abs(b)):
            return 1.0
        r = math.sqrt(max(0.0, u))
        worst = max(worst, abs(r - (c * x + d)) / max(1.0, abs(r), abs(c * x), abs(d)))
    qa, qb, qc = c * c, 2 * c * d - a, d * d - b
    if qa == 0:
        expected = 1 if qb != 0 else 0
    else:
        delta = to_exact_fraction(qb) ** 2 - 4 * to_exact_fraction(qa) * to_exact_fraction(qc)
        expected = 0 if delta < 0 else 1 if delta == 0 else 2
    if len(o["solutions"]) + len(o.get("extraneous", [])) != expected:
        return 1.0
    return worst


def proc_rational_equation(a, b, c, d):
    require_finite_inputs({"a": a, "b": b, "c": c, "d": d})
    A, B, C, D = (to_exact_fraction(v) for v in (a, b, c, d))
    if A == C:
        raise ValueError("no unique solution (equal numerators: no solution or the same expression on both sides)")
    x = (C * B - A * D) / (A - C)
    if x == -B or x == -D:
        raise ValueError("no solution: the only candidate x = " + format(float(x), "g")
                         + " makes a denominator 0 (extraneous)")
    return {"x": float(x)}


def check_rational_equation(i, o):
    a, b, c, d, x = i["a"], i["b"], i["c"], i["d"], o["x"]
    if x + b == 0 or x + d == 0:
        return 1.0
    return abs(a * (x + d) - c * (x + b)) / max(1.0, abs(a * (x + d)), abs(c * (x + b)))


# ---- integer factoring and partial fractions ----


def linear_factor_text(k, m):
    term = "x" if k == 1 else format(k, "") + "x"
    if 0 < m:
        return term + " + " + format(m, "")
    if m < 0:
        return term + " - " + format(-m, "")
    return term


def proc_factor_quadratic_integer(a, b, c):
    a, b, c = int(a), int(b), int(c)
    if a == 0:
        raise ValueError("a must not be 0 (not a quadratic)")
    g = math.gcd(math.gcd(a, b), c) * (1 if 0 < a else -1)
    A, B, C = a // g, b // g, c // g
    D = B * B - 4 * A * C
    if D < 0 or math.isqrt(D) ** 2 != D:
        raise ValueError("this quadratic does not factor over the integers (its discriminant is not a perfect square)")
    sq = math.isqrt(D)
    x1 = Fraction(-B - sq, 2 * A)
    x2 = Fraction(-B + sq, 2 * A)
    p, q = x1.denominator, -x1.numerator
    r, s = x2.denominator, -x2.numerator
    prefix = "" if g == 1 else "-" if g == -1 else format(g, "")
    factored = prefix + "(" + linear_factor_text(p, q) + ")(" + linear_factor_text(r, s) + ")"
    return {"g": float(g), "p": float(p), "q": float(q), "r": float(r), "s": float(s), "factored": factored}


def check_factor_quadratic_integer(i, o):
    g, p, q, r, s = o["g"], o["p"], o["q"], o["r"], o["s"]
    if any(v != int(v) for v in (g, p, q, r, s)) or p <= 0 or r <= 0:
        return 1.0
    if (math.gcd(int(p), int(q)) != 1 or math.gcd(int(r), int(s)) != 1
            or Fraction(int(-s), int(r)) < Fraction(int(-q), int(p))):
        return 1.0
    rebuilt = ((g * p) * r, g * (p * s + q * r), (g * q) * s)
    return max(abs(u - v) / max(1.0, abs(v)) for u, v in zip(rebuilt, (i["a"], i["b"], i["c"])))


def proc_partial_fractions_linear(p, q, r1, r2):
    require_finite_inputs({"p": p, "q": q, "r1": r1, "r2": r2})
    if r1 == r2:
        raise ValueError("the two linear factors must be different (repeated factors need another form)")
    return {"A": (p * r1 + q) / (r1 - r2), "B": (p * r2 + q) / (r2 - r1)}


def check_partial_fractions_linear(i, o):
    A, B = o["A"], o["B"]
    p, q, r1, r2 = i["p"], i["q"], i["r1"], i["r2"]
    t1 = abs((A + B) - p) / max(1.0, abs(p), abs(A), abs(B))
    t2 = abs(((-A) * r2 - B * r1) - q) / max(1.0, abs(q), abs(A * r2), abs(B * r1))
    return t1 + t2


# ---- polynomial division and rational roots ----


def strip_leading_zeros(v):
    v = list(v)
    while 1 < len(v) and v[0] == 0:
        v.pop(0)
    return v


def proc_polynomial_long_division(dividend, divisor):
    p = strip_leading_zeros([to_exact_fraction(x) for x in dividend])
    d = strip_leading_zeros([to_exact_fraction(x) for x in divisor])
    if d[0] == 0:
        raise ValueError("the divisor must not be the zero polynomial")
    if len(d) < 2:
        raise ValueError("the divisor must have degree at least 1")
    if len(p) < len(d):
        return {"quotient": [0.0], "remainder": [float(x) for x in p]}
    r = list(p)
    q = []
    for i in range(len(p) - len(d) + 1):
        c = r[i] / d[0]
        q.append(c)
        for j in range(len(d)):
            r[i + j] = r[i + j] - c * d[j]
    rem = strip_leading_zeros(r[len(p) - len(d) + 1:]) or [Fraction(0)]
    return {"quotient": [float(x) for x in q], "remainder": [float(x) for x in rem]}


def check_polynomial_long_division(i, o):
    p = strip_leading_zeros([float(x) for x in i["dividend"]])
    d = strip_leading_zeros([float(x) for x in i["divisor"]])
    q, r = o["quotient"], o["remainder"]
    if len(d) <= len(r) and any(r[:len(r) - len(d) + 1]):
        return 1.0
    prod = [0.0] * (len(q) + len(d) - 1)
    for k, a in enumerate(q):
        for j, b in enumerate(d):
            prod[k + j] += a * b
    n = max(len(prod), len(r), len(p))

    def pad_leading_zeros(v):
        return [0.0] * (n - len(v)) + list(v)

    recon = [x + y for x, y in zip(pad_leading_zeros(prod), pad_leading_zeros(r))]
    scale = max(1.0, max([abs(c) for c in p]), max([abs(c) for c in prod]))
    return max([abs(x - y) for x, y in zip(recon, pad_leading_zeros(p))]) / scale


def proc_synthetic_division(coefficients, r):
    p = strip_leading_zeros([to_exact_fraction(x) for x in coefficients])
    require_finite_inputs({"r": r})
    if len(p) < 2:
        raise ValueError("the dividend must have degree at least 1")
    rr = to_exact_fraction(r)
    b = [p[0]]
    for c in p[1:]:
        b.append(c + b[-1] * rr)
    return {"quotient": [float(x) for x in b[:-1]], "remainder": float(b[-1])}


def check_synthetic_division(i, o):
    p = strip_leading_zeros([float(x) for x in i["coefficients"]])
    q, rem, r = o["quotient"], o["remainder"], i["r"]
    if len(q) != len(p) - 1:
        return 1.0
    back = [q[0]] + [q[k] - r * q[k - 1] for k in range(1, len(q))] + [rem - r * q[-1]]
    scale = max(1.0, max([abs(c) for c in p]), max([abs(c) for c in q]) * max(1.0, abs(r)))
    return max([abs(x - y) for x, y in zip(back, p)]) / scale


def eval_poly_exact(coefficients, x):
    acc = Fraction(0)
    for c in coefficients:
        acc = acc * x + c
    return acc


def positive_divisors(n):
    m = abs(n)
    ds = set()
    for i in range(1, math.isqrt(m) + 1):
        if m % i == 0:
            ds.update((i, m // i))
    return sorted(ds)


def find_rational_roots(coefficients):
    c = list(coefficients)
    roots = set()
    while 1 < len(c) and c[-1] == 0:
        roots.add(Fraction(0))
        c.pop()
    if 1 < len(c):
        for p in positive_divisors(int(c[-1])):
            for q in positive_divisors(int(c[0])):
                for r in (Fraction(p, q), Fraction(-p, q)):
                    if r not in roots and eval_poly_exact(c, r) == 0:
                        roots.add(r)
    return sorted(roots)


def proc_rational_roots(coefficients):
    c = strip_leading_zeros([float(x) for x in coefficients])
    if any(v != math.trunc(v) for v in c):
        raise ValueError("the coefficients must be whole numbers")
    a = [int(v) for v in c]
    if len(a) < 2:
        raise ValueError("the polynomial must have degree at least 1")
    if max(abs(v) for v in a) > 10 ** 7:
        raise ValueError("coefficients are limited to 10^7 in size")
    roots = find_rational_roots(a)
    return {"count": float(len(roots)), "roots": [float(r) for r in roots], "roots_exact": [str(r) for r in roots]}


def check_rational_roots(i, o):
    P = [int(v) for v in strip_leading_zeros([float(x) for x in i["coefficients"]])]
    E = [Fraction(t) for t in o.get("roots_exact", [])]
    if o["count"] != len(E) or len(o["roots"]) != len(E) or len(set(E)) < len(E):
        return 1.0
    if any(eval_poly_exact(P, r) != 0 for r in E):
        return 1.0
    if any(rel_diff(float(e), f) > 1e-15 for e, f in zip(E, o["roots"])):
        return 1.0
    Q = [Fraction(v) for v in P]
    for r in E:
        while 1 < len(Q) and eval_poly_exact(Q, r) == 0:
            b = [Q[0]]
            for q in Q[1:]:
                b.append(q + b[-1] * r)
            Q = b[:-1]
    if len(Q) == 1:
        return 0.0
    L = math.lcm(*[q.denominator for q in Q])
    Z = [int(q * L) for q in Q]
    G = math.gcd(*Z)
    Z = [z // G for z in Z]
    if Z[-1] == 0:
        return 1.0
    for p in positive_divisors(Z[-1]):
        for q in positive_divisors(Z[0]):
            if eval_poly_exact(Z, Fraction(p, q)) == 0 or eval_poly_exact(Z, Fraction(-p, q)) == 0:
                return 1.0
    return 0.0


# ---- series ----


def proc_infinite_geometric_series(a, r):
    require_finite_inputs({"a": a, "r": r})
    if not abs(r) < 1:
        raise ValueError("the series diverges unless |r| < 1")
    return {"sum": a / (1 - r)}


def check_infinite_geometric_series(i, o):
    a, r = i["a"], i["r"]
    return abs(o["sum"] * (1 - r) - a) / max(1.0, abs(a))


# key: (procedure, check, inputs in the dispatcher's order; an absent optional one as (name, default))
CASES = {
    "abs_linear_inequality": (proc_abs_linear_inequality, check_abs_linear_inequality, ("a", "b", "c", "rel")),
    "quadratic_inequality": (proc_quadratic_inequality, check_quadratic_inequality, ("a", "b", "c", "rel")),
    "linear_system_3x3": (proc_linear_system_3x3, check_linear_system_3x3, ("augmented",)),
    "radical_equation": (proc_radical_equation, check_radical_equation, ("a", "b", "c", "d")),
    "rational_equation": (proc_rational_equation, check_rational_equation, ("a", "b", "c", "d")),
    "factor_quadratic_integer": (proc_factor_quadratic_integer, check_factor_quadratic_integer, ("a", "b", "c")),
    "partial_fractions_linear": (proc_partial_fractions_linear, check_partial_fractions_linear,
                                 ("p", "q", "r1", "r2")),
    "polynomial_long_division": (proc_polynomial_long_division, check_polynomial_long_division,
                                 ("dividend", "divisor")),
    "synthetic_division": (proc_synthetic_division, check_synthetic_division, ("coefficients", "r")),
    "rational_roots": (proc_rational_roots, check_rational_roots, ("coefficients",)),
    "infinite_geometric_series": (proc_infinite_geometric_series, check_infinite_geometric_series, ("a", "r")),
}
