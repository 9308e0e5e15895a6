"""The precalculus and complex-number capabilities in plain CPython: vectors,
polar coordinates, conic sections, the binomial term, complex arithmetic,
modulus and argument, De Moivre powers and n-th roots. Each is its procedure
and its check body, as the dispatcher runs them."""
import math
from fractions import Fraction

from capabilities_common import rel_diff, require_finite_inputs, to_exact_fraction

ANGLE_UNIT_WORDS = ["degrees", "radians"]
ORIENTATION_WORDS = ["vertical", "horizontal"]

# ---- vectors and polar coordinates ----


def direction_angle_deg(x, y):
    r = math.hypot(x, y)
    d = math.degrees(math.acos(max(-1.0, min(1.0, x / r))))
    if y < 0:
        d = 360.0 - d
    return d % 360.0


def check_body_vector_magnitude_direction(inputs, outputs):
    d = outputs["direction_deg"]
    a = math.radians(d)
    if not (0 <= d < 360):
        return 1.0
    m, x, y = outputs["magnitude"], inputs["x"], inputs["y"]
    return (abs(m * m - x ** 2 - y ** 2) / max(1.0, m * m) + abs(m * math.cos(a) - x) / max(1.0, m)
            + abs(m * math.sin(a) - y) / max(1.0, m))


def proc_vector_magnitude_direction(x, y):
    require_finite_inputs({"x": x, "y": y})
    if x == 0 and y == 0:
        raise ValueError("the zero vector has no direction")
    return {"magnitude": math.hypot(x, y), "direction_deg": direction_angle_deg(x, y)}


def check_vector_magnitude_direction(i, o):
    return check_body_vector_magnitude_direction(i, o)


def cross_magnitude(u, v):
    if len(u) == 2:
        return abs(u[0] * v[1] - u[1] * v[0])
    c1 = u[1] * v[2] - u[2] * v[1]
    c2 = u[2] * v[0] - u[0] * v[2]
    c3 = u[0] * v[1] - u[1] * v[0]
    return math.sqrt(c1 ** 2 + c2 ** 2 + c3 ** 2)


def proc_vector_dot_angle(u, v):
    if len(u) != len(v) or len(u) not in (2, 3):
        raise ValueError("two vectors of the same dimension (2 or 3)")
    for w in (u, v):
        if all([c == 0 for c in w]):
            raise ValueError("the zero vector has no direction, so the angle is not defined")
    dot = math.fsum([a * b for a, b in zip(u, v)])
    mag_u = math.sqrt(math.fsum([c * c for c in u]))
    mag_v = math.sqrt(math.fsum([c * c for c in v]))
    angle_deg = math.degrees(math.atan2(cross_magnitude(u, v), dot))
    return {"dot": dot, "mag_u": mag_u, "mag_v": mag_v, "angle_deg": angle_deg}


def check_vector_dot_angle(i, o):
    u, v = i["u"], i["v"]
    mu = math.sqrt(math.fsum(c * c for c in u))
    mv = math.sqrt(math.fsum(c * c for c in v))
    dot = math.fsum(a * b for a, b in zip(u, v))
    t = math.radians(o["angle_deg"])
    return (rel_diff(o["dot"], dot) + rel_diff(o["mag_u"], mu) + rel_diff(o["mag_v"], mv)
            + abs(math.cos(t) * mu * mv - dot) / max(1.0, mu * mv)
            + abs(math.sin(t) * mu * mv - cross_magnitude(u, v)) / max(1.0, mu * mv))


def proc_rectangular_to_polar(x, y):
    require_finite_inputs({"x": x, "y": y})
    if x == 0 and y == 0:
        raise ValueError("the origin has r = 0 and no defined angle")
    theta_deg = direction_angle_deg(x, y)
    return {"r": math.hypot(x, y), "theta_deg": theta_deg, "theta_rad": math.radians(theta_deg)}


def check_rectangular_to_polar(i, o):
    e = check_body_vector_magnitude_direction(i, {"magnitude": o["r"], "direction_deg": o["theta_deg"]})
    return e + abs(o["theta_rad"] - math.radians(o["theta_deg"]))


def proc_polar_to_rectangular(r, theta, unit):
    require_finite_inputs({"r": r, "theta": theta})
    if unit not in ANGLE_UNIT_WORDS:
        raise ValueError("the angle unit is degrees or radians")
    t = math.radians(theta) if unit == "degrees" else theta
    xr, yr = r * math.cos(t), r * math.sin(t)

    def snap_near_zero(v):
        return 0.0 if abs(v) < 1e-15 * max(1.0, abs(r)) else v

    return {"x": snap_near_zero(xr), "y": snap_near_zero(yr)}


def check_polar_to_rectangular(i, o):
    def check_body_polar_to_rectangular(t):
        return (abs(o["x"] - i["r"] * math.cos(t)) / max(1.0, abs(i["r"]))
                + abs(o["y"] - i["r"] * math.sin(t)) / max(1.0, abs(i["r"])))

    t = math.radians(i["theta"]) if i["unit"] == "degrees" else i["theta"]
    return check_body_polar_to_rectangular(t)


# ---- conic sections ----


def proc_parabola_focus_directrix(orientation, m, h, k):
    require_finite_inputs({"m": m, "h": h, "k": k})
    if m == 0:
        raise ValueError("m must not be 0 (no parabola)")
    if orientation not in ORIENTATION_WORDS:
        raise ValueError("orientation is vertical or horizontal")
    p = m / 4
    if orientation == "vertical":
        focus_x, focus_y, directrix = h, k + p, k - p
    else:
        focus_x, focus_y, directrix = h + p, k, h - p
    return {"p": p, "focus_x": focus_x, "focus_y": focus_y, "directrix": directrix, "vertex_x": h, "vertex_y": k}


def check_parabola_focus_directrix(i, o):
    m, h, k = i["m"], i.get("h", 0.0), i.get("k", 0.0)
    residual = abs(4 * o["p"] - m) / max(1.0, abs(m))
    for t in (0.5, 1.0, 2.0, -3.0):
        if i["orientation"] == "vertical":
            x, y = h + t, k + t * t / m
            d = abs(y - o["directrix"])
        else:
            x, y = h + t * t / m, k + t
            d = abs(x - o["directrix"])
        residual = max(residual, abs(math.hypot(x - o["focus_x"], y - o["focus_y"]) - d) / max(1.0, d))
    return residual


def proc_ellipse_parameters(h, k, A, B):
    require_finite_inputs({"h": h, "k": k, "A": A, "B": B})
    if A <= 0 or B <= 0:
        raise ValueError("both denominators must be positive")
    if A == B:
        raise ValueError("equal denominators give a circle (no distinct foci)")
    a = math.sqrt(max([A, B]))
    b = math.sqrt(min([A, B]))
    c = math.sqrt(abs(A - B))
    foci = [(h - c, k), (h + c, k)] if B < A else [(h, k - c), (h, k + c)]
    return {"a": a, "b": b, "c": c, "eccentricity": c / a, "f1x": foci[0][0], "f1y": foci[0][1],
            "f2x": foci[1][0], "f2y": foci[1][1], "orientation": "horizontal" if B < A else "vertical"}


def check_ellipse_parameters(i, o):
    h, k, A, B = i["h"], i["k"], i["A"], i["B"]
    a, b, c = o["a"], o["b"], o["c"]
    s = abs(c ** 2 - (a ** 2 - b ** 2)) / max(1.0, a ** 2)
    s = s + rel_diff(a ** 2, max(A, B)) + rel_diff(b ** 2, min(A, B))
    s = s + rel_diff(o["eccentricity"] * a, c)
    for t in (0.3, 1.7, 4.0):
        x, y = h + math.sqrt(A) * math.cos(t), k + math.sqrt(B) * math.sin(t)
        d1 = math.hypot(x - o["f1x"], y - o["f1y"])
        d2 = math.hypot(x - o["f2x"], y - o["f2y"])
        s = s + abs(d1 + d2 - 2 * a) / max(1.0, a)
    return s


def proc_hyperbola_parameters(h, k, A, B, orientation):
    require_finite_inputs({"h": h, "k": k, "A": A, "B": B})
    if A <= 0 or B <= 0:
        raise ValueError("both denominators must be positive")
    if orientation not in ORIENTATION_WORDS:
        raise ValueError("orientation is horizontal or vertical")
    a, b, c = math.sqrt(A), math.sqrt(B), math.sqrt(A + B)
    foci = [(h - c, k), (h + c, k)] if orientation == "horizontal" else [(h, k - c), (h, k + c)]
    return {"a": a, "b": b, "c": c, "eccentricity": c / a,
            "asymptote_slope": b / a if orientation == "horizontal" else a / b,
            "f1x": foci[0][0], "f1y": foci[0][1], "f2x": foci[1][0], "f2y": foci[1][1]}


def hyperbola_point(inputs, t):
    alpha, beta = math.sqrt(inputs["A"]), math.sqrt(inputs["B"])
    h, k = inputs["h"], inputs["k"]
    if inputs["orientation"] == "horizontal":
        return h + alpha * math.cosh(t), k + beta * math.sinh(t)
    return h + beta * math.sinh(t), k + alpha * math.cosh(t)


def check_hyperbola_parameters(i, o):
    A, B = i["A"], i["B"]
    a, b, c = o["a"], o["b"], o["c"]
    s = abs(c ** 2 - A - B) / max(1.0, c ** 2)
    s = s + rel_diff(a ** 2, A) + rel_diff(b ** 2, B) + rel_diff(o["eccentricity"] * a, c)
    s = s + rel_diff(o["asymptote_slope"], b / a if i["orientation"] == "horizontal" else a / b)
    for t in (0.4, 1.1, -2.0):
        x, y = hyperbola_point(i, t)
        d1 = math.hypot(x - o["f1x"], y - o["f1y"])
        d2 = math.hypot(x - o["f2x"], y - o["f2y"])
        s = s + abs(abs(d1 - d2) - 2 * a) / max(1.0, a)
    return s


# ---- the binomial term ----


def proc_binomial_coefficient_term(a, b, n, k):
    require_finite_inputs({"a": a, "b": b})
    n, k = int(n), int(k)
    if not (0 <= n <= 60) or k < 0:
        raise ValueError("n must be a whole number from 0 to 60 and k a whole number >= 0")
    if k > n:
        return {"coefficient": 0.0, "binomial": 0.0}
    A, B = to_exact_fraction(a), to_exact_fraction(b)
    C = math.comb(n, k)
    return {"coefficient": float((C * A ** k) * B ** (n - k)), "binomial": float(math.comb(n, k))}


def check_binomial_coefficient_term(i, o):
    n, k = int(i["n"]), int(i["k"])
    P = [Fraction(1)]
    A, B = to_exact_fraction(i["a"]), to_exact_fraction(i["b"])
    for _ in range(n):
        P = [(P[j] * B if j < len(P) else 0) + (P[j - 1] * A if j >= 1 else 0) for j in range(len(P) + 1)]
    T = P[k] if k < len(P) else Fraction(0)
    R = [1]
    for _ in range(n):
        R = [x + y for x, y in zip([0] + R, R + [0])]
    E = R[k] if k <= n else 0
    return rel_diff(o["coefficient"], float(T)) + rel_diff(o["binomial"], E)


# ---- complex numbers ----


def proc_complex_arithmetic(a, b, c, d, op):
    require_finite_inputs({"a": a, "b": b, "c": c, "d": d})
    z2 = complex(c, d)
    if op == "/" and z2 == 0:
        raise ValueError("division by 0")
    A, B, C, D = [to_exact_fraction(v) for v in (a, b, c, d)]
    if op == "+":
        re, im = A + C, B + D
    elif op == "-":
        re, im = A - C, B - D
    elif op == "*":
        re, im = A * C - B * D, A * D + B * C
    else:
        den = C * C + D * D
        re, im = (A * C + B * D) / den, (B * C - A * D) / den
    return {"re": float(re), "im": float(im)}


def check_complex_arithmetic(i, o):
    z1, z2 = complex(i["a"], i["b"]), complex(i["c"], i["d"])
    w = complex(o["re"], o["im"])
    op = i["op"]
    if op == "+":
        return abs(w - (z1 + z2)) / max(1.0, abs(z1), abs(z2))
    if op == "-":
        return abs(w - (z1 - z2)) / max(1.0, abs(z1), abs(z2))
    if op == "*":
        return abs(w / z2 - z1) / max(1.0, abs(z1)) if z2 else abs(w)
    return abs(w * z2 - z1) / max(1.0, abs(z1), abs(w * z2))


def proc_complex_modulus_argument(a, b):
    require_finite_inputs({"a": a, "b": b})
    if a == 0 and b == 0:
        raise ValueError("0 has modulus 0 and no argument")
    r = math.hypot(a, b)
    t = math.degrees(math.acos(max(-1.0, min(1.0, a / r))))
    if b < 0:
        t = -t
    polar = format(r, ".10g") + "(cos(" + format(t, ".10g") + " deg) + i sin(" + format(t, ".10g") + " deg))"
    return {"modulus": r, "argument_deg": t, "argument_rad": math.radians(t), "polar": polar}


def check_complex_modulus_argument(i, o):
    def check_body_complex_modulus_argument(t):
        r, D, a, b = o["modulus"], o["argument_deg"], i["a"], i["b"]
        return (abs(r * math.cos(t) - a) / max(1.0, r) + abs(r * math.sin(t) - b) / max(1.0, r)
                + (not (-180 < D <= 180)) + abs(o["argument_rad"] - t)
                + abs((r ** 2 - a ** 2) - b ** 2) / max(1.0, r ** 2))

    return float(check_body_complex_modulus_argument(math.radians(o["argument_deg"])))


def exact_complex_power(x, y, n):
    if n < 0:
        d = x * x + y * y
        x, y, n = x / d, -y / d, -n
    p, q = Fraction(1), Fraction(0)
    while n:
        if n & 1:
            p, q = p * x - q * y, p * y + q * x
        x, y = x * x - y * y, (2 * x) * y
        n >>= 1
    return p, q


def proc_de_moivre_power(a, b, n):
    require_finite_inputs({"a": a, "b": b})
    n = int(n)
    if 40 < abs(n):
        raise ValueError("the power is limited to 40 in size")
    if a == 0 and b == 0 and n <= 0:
        raise ValueError("0 to a power that is not positive is undefined")
    re, im = (float(v) for v in exact_complex_power(to_exact_fraction(a), to_exact_fraction(b), n))
    if abs(re) < 1e-12:
        re = 0.0
    if abs(im) < 1e-12:
        im = 0.0
    modulus = math.hypot(re, im)
    return {"re": re, "im": im, "modulus": modulus,
            "argument_deg": math.degrees(math.atan2(im, re)) if modulus else 0.0}


def check_de_moivre_power(i, o):
    n = int(i["n"])
    x, y = to_exact_fraction(i["a"]), to_exact_fraction(i["b"])
    if n < 0:
        d = x * x + y * y
        x, y = x / d, -y / d
    p, q = Fraction(1), Fraction(0)
    for _ in range(abs(n)):
        p, q = p * x - q * y, p * y + q * x
    fr, fi = float(p), float(q)
    err = abs(o["re"] - fr) / max(1.0, abs(fr)) + abs(o["im"] - fi) / max(1.0, abs(fi))
    m = math.hypot(fr, fi)
    err = err + rel_diff(o["modulus"], m)
    if m:
        theta = math.radians(o["argument_deg"])
        err = err + abs(o["modulus"] * complex(math.cos(theta), math.sin(theta))
                        - complex(o["re"], o["im"])) / max(1.0, m)
    return err


def root_argument_deg(w):
    d = math.degrees(math.atan2(w.imag, w.real)) % 360.0
    return 0.0 if 360.0 - 1e-9 < d else d


def proc_complex_nth_roots(a, b, n):
    require_finite_inputs({"a": a, "b": b})
    n = int(n)
    if not (2 <= n <= 12):
        raise ValueError("n must be a whole number from 2 to 12")
    if a == 0 and b == 0:
        raise ValueError("0 has only the root 0")
    rho = math.hypot(a, b) ** (1.0 / n)
    t = math.atan2(b, a) % (2 * math.pi)
    roots = [rho * complex(math.cos((t + ((2 * math.pi) * k)) / n), math.sin((t + ((2 * math.pi) * k)) / n))
             for k in range(n)]

    def round_root_part(x):
        return 0.0 if abs(x) < 1e-12 * rho else float(format(x, ".12g")) + 0.0

    roots = [complex(round_root_part(w.real), round_root_part(w.imag)) for w in roots]
    roots.sort(key=root_argument_deg)
    return {"modulus": rho, "count": float(n), "roots": roots}


def check_complex_nth_roots(i, o):
    n = int(i["n"])
    z = complex(i["a"], i["b"])
    roots = o["roots"]
    if len(roots) != n or o["count"] != n:
        return 1.0
    keys = [root_argument_deg(w) for w in roots]
    if any(keys[j + 1] <= keys[j] for j in range(n - 1)):
        return 1.0
    m = o["modulus"]
    err = rel_diff(m ** n, abs(z))
    for w in roots:
        err = max(err, abs(w ** n - z) / abs(z), abs(abs(w) - m) / m)
    return err


CASES = {
    "vector_magnitude_direction": (proc_vector_magnitude_direction, check_vector_magnitude_direction, ("x", "y")),
    "vector_dot_angle": (proc_vector_dot_angle, check_vector_dot_angle, ("u", "v")),
    "rectangular_to_polar": (proc_rectangular_to_polar, check_rectangular_to_polar, ("x", "y")),
    "polar_to_rectangular": (proc_polar_to_rectangular, check_polar_to_rectangular, ("r", "theta", "unit")),
    "parabola_focus_directrix": (proc_parabola_focus_directrix, check_parabola_focus_directrix,
                                 ("orientation", "m", ("h", 0.0), ("k", 0.0))),
    "ellipse_parameters": (proc_ellipse_parameters, check_ellipse_parameters, ("h", "k", "A", "B")),
    "hyperbola_parameters": (proc_hyperbola_parameters, check_hyperbola_parameters,
                             ("h", "k", "A", "B", "orientation")),
    "binomial_coefficient_term": (proc_binomial_coefficient_term, check_binomial_coefficient_term,
                                  ("a", "b", "n", "k")),
    "complex_arithmetic": (proc_complex_arithmetic, check_complex_arithmetic, ("a", "b", "c", "d", "op")),
    "complex_modulus_argument": (proc_complex_modulus_argument, check_complex_modulus_argument, ("a", "b")),
    "de_moivre_power": (proc_de_moivre_power, check_de_moivre_power, ("a", "b", "n")),
    "complex_nth_roots": (proc_complex_nth_roots, check_complex_nth_roots, ("a", "b", "n")),
}
