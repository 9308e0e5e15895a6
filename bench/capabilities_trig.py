"""The trigonometry capabilities in plain CPython: angle conversion, right and
oblique triangles, Heron's formula, exact unit-circle values, values from one
ratio and equations on one turn. Each is its procedure and its check body, as
the dispatcher runs them."""
import math
import re
import sys
from fractions import Fraction

from capabilities_common import rel_diff, require_finite_inputs, to_exact_fraction

# ---- angle conversion ----

EXACT_PI_MULTIPLE = re.compile(r"(-?)(\d*)pi(?:/(\d+))?|0")


def proc_deg_to_rad(deg):
    require_finite_inputs({"deg": deg})
    frac = to_exact_fraction(deg) / 180
    exact = ""
    if frac.denominator <= 360:
        n, d = frac.numerator, frac.denominator
        if n == 0:
            exact = "0"
        else:
            exact = ("-" if n < 0 else "") + ("" if abs(n) == 1 else str(abs(n))) + "pi" + (
                "" if d == 1 else "/" + format(d, ""))
    return {"radians": (deg * math.pi) / 180, "pi_multiple": float(frac), "exact": exact}


def check_deg_to_rad(i, o):
    deg = i["deg"]
    e1 = abs(o["radians"] * 180 / math.pi - deg) / max(1.0, abs(deg))
    e2 = abs(o["pi_multiple"] * 180 - deg) / max(1.0, abs(deg))
    err = e1 + e2
    if not o["exact"]:
        return err
    m = EXACT_PI_MULTIPLE.fullmatch(o["exact"])
    if m is None:
        return 1.0 + err
    if o["exact"] == "0":
        v = Fraction(0)
    else:
        sign = -1 if m.group(1) else 1
        num = int(m.group(2)) if m.group(2) else 1
        den = int(m.group(3)) if m.group(3) else 1
        v = Fraction(sign * num, den)
    return err + float(abs(v * 180 - to_exact_fraction(deg)))


def proc_rad_to_deg(rad):
    require_finite_inputs({"rad": rad})
    d = (rad * 180) / math.pi
    r = round(d, 9)
    if abs(d - r) <= 1e-11 * max(1.0, abs(d)):
        d = r + 0.0
    return {"degrees": d}


def check_rad_to_deg(i, o):
    return abs(o["degrees"] * math.pi / 180 - i["rad"]) / max(1.0, abs(i["rad"]))


# ---- right triangles ----


def proc_right_triangle_legs(a, b):
    require_finite_inputs({"a": a, "b": b})
    if a <= 0 or b <= 0:
        raise ValueError("the legs must be positive")
    A = math.degrees(math.atan2(float(a), float(b)))
    return {"c": math.hypot(a, b), "A": A, "B": 90.0 - A}


def check_right_triangle_legs(i, o):
    a, b, c, A, B = i["a"], i["b"], o["c"], o["A"], o["B"]
    return (abs(c ** 2 - a * a - b * b) / max(1.0, a * a + b * b)
            + abs(math.tan(math.radians(A)) * b - a) / max(1.0, a) + abs(A + B - 90) / 90)


def proc_right_triangle_leg_hypotenuse(a, c):
    require_finite_inputs({"a": a, "c": c})
    if not (0 < a < c):
        raise ValueError("the leg must be positive and shorter than the hypotenuse")
    A = math.degrees(math.asin(a / c))
    return {"b": math.sqrt((c - a) * (c + a)), "A": A, "B": 90.0 - A}


def check_right_triangle_leg_hypotenuse(i, o):
    a, c, b, A, B = i["a"], i["c"], o["b"], o["A"], o["B"]
    return (abs(b ** 2 + a ** 2 - c ** 2) / max(1.0, c ** 2)
            + abs(math.sin(math.radians(A)) * c - a) / max(1.0, a) + abs(A + B - 90) / 90)


def proc_right_triangle_angle_side(A, side, which):
    require_finite_inputs({"A": A, "side": side})
    if not (0 < A < 90):
        raise ValueError("the acute angle must be between 0 and 90 degrees")
    if side <= 0:
        raise ValueError("the side must be positive")
    t = math.radians(A)
    if which == "hypotenuse":
        hypotenuse = side
        opposite = hypotenuse * math.sin(t)
        adjacent = hypotenuse * math.cos(t)
    elif which == "opposite":
        opposite = side
        hypotenuse = opposite / math.sin(t)
        adjacent = opposite / math.tan(t)
    else:
        adjacent = side
        hypotenuse = adjacent / math.cos(t)
        opposite = adjacent * math.tan(t)
    return {"opposite": opposite, "adjacent": adjacent, "hypotenuse": hypotenuse, "B": 90.0 - A}


def check_right_triangle_angle_side(i, o):
    A, side = i["A"], i["side"]
    opposite, adjacent, hypotenuse = o["opposite"], o["adjacent"], o["hypotenuse"]
    known = {"hypotenuse": hypotenuse, "opposite": opposite, "adjacent": adjacent}[i["which"]]
    return (abs(opposite * opposite + adjacent * adjacent - hypotenuse * hypotenuse) / max(1.0, hypotenuse * hypotenuse)
            + abs(opposite - hypotenuse * math.sin(math.radians(A))) / max(1.0, hypotenuse)
            + rel_diff(known, side) + abs(o["B"] + A - 90) / 90)


# ---- the law of sines ----


def sin_degrees(x):
    return math.sin(math.radians(x))


def proc_law_of_sines_aas(A, B, a):
    require_finite_inputs({"A": A, "B": B, "a": a})
    if A <= 0 or B <= 0 or 180 <= A + B:
        raise ValueError("the two angles must be positive with a sum below 180 degrees")
    if a <= 0:
        raise ValueError("the side must be positive")
    C = (180.0 - A) - B
    k = a / sin_degrees(A)
    return {"C": C, "b": k * sin_degrees(B), "c": k * sin_degrees(C)}


def check_law_of_sines_aas(i, o):
    A, B, a = i["A"], i["B"], i["a"]
    b, c, C = o["b"], o["c"], o["C"]
    cos_a = math.cos(math.radians(A))
    t1 = abs(A + B + C - 180) / 180
    t2 = abs(a * a - ((b * b + c * c) - (2 * b) * c * cos_a)) / max(1.0, a * a, b * b + c * c)
    t3 = abs(b * sin_degrees(A) - a * sin_degrees(B)) / max(1.0, a, b)
    return (t1 + t2) + t3


def proc_law_of_sines_ssa(a, b, A):
    require_finite_inputs({"a": a, "b": b, "A": A})
    if a <= 0 or b <= 0 or not (0 < A < 180):
        raise ValueError("the sides must be positive and A between 0 and 180 degrees")
    s = (b * sin_degrees(A)) / a
    if 1 + 1e-12 < s:
        raise ValueError("no triangle exists: side a is shorter than the height b*sin(A)")
    solutions = []
    B1 = 90.0 if 1 - 1e-12 <= s else math.degrees(math.asin(s))
    for B in ([B1] if B1 == 90.0 else [B1, 180.0 - B1]):
        C = (180.0 - A) - B
        if 1e-9 < C:
            solutions.append((B, C, (a * sin_degrees(C)) / sin_degrees(A)))
    if not solutions:
        raise ValueError("no triangle exists with these measurements")
    result = {"count": float(len(solutions))}
    for k, (B, C, c) in enumerate(solutions, 1):
        result.update({"B" + format(k, ""): B, "C" + format(k, ""): C, "c" + format(k, ""): c})
    return result


def check_law_of_sines_ssa(i, o):
    a, b, A = i["a"], i["b"], i["A"]
    n = int(o["count"])
    if (n != o["count"] or n not in (1, 2) or any("B" + str(k) not in o for k in range(1, n + 1))
            or "B" + str(n + 1) in o):
        return 1.0
    total = 0.0
    for k in range(1, n + 1):
        B, C, c = o["B" + str(k)], o["C" + str(k)], o["c" + str(k)]
        cos_a = math.cos(math.radians(A))
        total += (abs(A + B + C - 180) / 180
                  + abs(a * a - ((b * b + c * c) - (2 * b) * c * cos_a)) / max(1.0, a * a, b * b))
        total += abs(b * sin_degrees(A) - a * sin_degrees(B)) / max(1.0, a, b)
    cos_a = math.cos(math.radians(A))
    p = ((-2) * b) * cos_a
    q = b * b - a * a
    disc = p * p - 4 * q
    if abs(disc) <= 1e-11 * max(1.0, p * p, abs(4 * q)):
        disc = 0.0
    roots = [] if disc < 0 else [(-p - math.sqrt(disc)) / 2, (-p + math.sqrt(disc)) / 2]
    expected = len({round(r, 9) for r in roots if 1e-9 < r})
    return total + (expected != n)


# ---- the law of cosines and Heron's formula ----


def require_triangle_sides(a, b, c):
    require_finite_inputs({"a": a, "b": b, "c": c})
    bad = min(a, b, c) <= 0
    for x, y, z in ((a, b, c), (a, c, b), (b, c, a)):
        if bad:
            break
        # Decided in floats when the sum clears the third side by more than its rounding,
        # else exactly for the decimals written (as our procedure mends the float test).
        near, margin = x + y, 4 * sys.float_info.epsilon * (x + y + z)
        if near - z > margin:
            continue
        if z - near > margin:
            bad = True
            continue
        bad = to_exact_fraction(x) + to_exact_fraction(y) <= to_exact_fraction(z)
    if bad:
        raise ValueError("these lengths do not form a triangle (each side must be shorter than the sum of the other two)")


def angle_from_sides(x, y, z):
    """The angle opposite x by Kahan's formula, as our procedure mends the law of cosines,
    whose y^2 + z^2 - x^2 cancels every digit of a needle's small angle."""
    e = math.frexp(max(x, max(y, z)))[1] - 1
    a, b, c = math.ldexp(y, -e), math.ldexp(z, -e), math.ldexp(x, -e)
    if a < b:
        a, b = b, a
    mu = c - (a - b) if b >= c else b - (a - c)
    top = ((a - b) + c) * max(mu, 0.0)
    bottom = (a + (b + c)) * ((a - c) + b)
    return math.degrees(2 * math.atan(math.sqrt(top / bottom)))


def angle_sum_term(x, y, z):
    return abs((x + y) + z - 180) / 180


def exact_angle_term(angle, x, y, z):
    """How far an angle opposite x is from the exact one: its cosine absolutely, its sine
    relatively for an acute angle (our mended check of the law of cosines)."""
    if not math.isfinite(angle):
        return math.nan
    t = angle * (math.pi / 180)
    top, bottom = (y * y + z * z) - x * x, 2 * y * z
    k_float = top / bottom
    rounding = 8 * sys.float_info.epsilon * (y * y + z * z + x * x) / bottom
    sine_float = math.sqrt(max(0.0, (1 - k_float) * (1 + k_float)))
    if math.isfinite(rounding) and math.isfinite(k_float) and rounding < 1e-12 * sine_float * sine_float:
        return abs(math.cos(t) - k_float) + abs(math.sin(t) - sine_float) / (sine_float if k_float >= 0 else 1.0)
    fx, fy, fz = Fraction(x), Fraction(y), Fraction(z)
    k = (fy * fy + fz * fz - fx * fx) / (2 * fy * fz)
    sine = math.sqrt(float(1 - k) * float(1 + k))
    return abs(math.cos(t) - float(k)) + abs(math.sin(t) - sine) / (sine if k >= 0 else 1.0)


def proc_law_of_cosines_sss(a, b, c):
    require_triangle_sides(a, b, c)
    return {"A": angle_from_sides(a, b, c), "B": angle_from_sides(b, a, c), "C": angle_from_sides(c, a, b)}


def check_law_of_cosines_sss(i, o):
    a, b, c = i["a"], i["b"], i["c"]
    e = exact_angle_term(o["A"], a, b, c) + exact_angle_term(o["B"], b, a, c)
    return float((e + exact_angle_term(o["C"], c, a, b)) + angle_sum_term(o["A"], o["B"], o["C"]))


def short_side(b, c, A):
    """a from (b - c)^2 + (2 sqrt(bc) sin(A/2))^2, where the law of cosines cancels."""
    return math.hypot(b - c, (2 * (math.sqrt(b) * math.sqrt(c))) * sin_degrees(A / 2))


def proc_law_of_cosines_sas(b, c, A):
    require_finite_inputs({"b": b, "c": c, "A": A})
    if b <= 0 or c <= 0 or not (0 < A < 180):
        raise ValueError("the sides must be positive and A between 0 and 180 degrees")
    cos_a = math.cos(math.radians(A))
    bb, cc = b * b, c * c
    rule = (bb + cc) - ((2 * b) * c) * cos_a
    if (bb + cc) / 16 < rule:
        a = math.sqrt(rule)
        run = c - b * cos_a
    else:
        a = short_side(b, c, A)
        sin_half = sin_degrees(A / 2)
        run = (c - b) + (2 * b) * (sin_half * sin_half)
    B = math.degrees(math.atan2(b * sin_degrees(A), run))
    return {"a": a, "B": B, "C": (180.0 - A) - B}


def check_law_of_cosines_sas(i, o):
    b, c, A = i["b"], i["c"], i["A"]
    a, B, C = o["a"], o["B"], o["C"]
    rule = (b ** 2 + c ** 2) - ((2 * b) * c) * math.cos(math.radians(A))
    e1 = abs(a ** 2 - rule) / max(1.0, b ** 2 + c ** 2)
    left, right = a * sin_degrees(B), b * sin_degrees(A)
    e2 = abs(left - right) / max(abs(left), abs(right), sys.float_info.min)
    return float((e1 + e2) + angle_sum_term(A, B, C))


def proc_heron_area(a, b, c):
    require_triangle_sides(a, b, c)
    s = ((a + b) + c) / 2
    x, y, z = sorted((a, b, c), reverse=True)
    p = (((x + (y + z)) * (z - (x - y))) * (z + (x - y))) * (x + (y - z))
    return {"area": 0.25 * math.sqrt(p), "s": s}


def check_heron_area(i, o):
    a, b, c = i["a"], i["b"], i["c"]

    def check_body_heron_area(s):
        t1 = abs(o["area"] ** 2 - (((s * (s - a)) * (s - b)) * (s - c))) / max(1.0, o["area"] ** 2)
        return t1 + rel_diff(o["s"], s)

    return float(check_body_heron_area(((a + b) + c) / 2))


# ---- exact unit-circle values ----

UNIT_CIRCLE_SIN_VALUES = {0: ("0", 0.0), 30: ("1/2", 0.5), 45: ("sqrt(2)/2", 0.7071067811865476),
                          60: ("sqrt(3)/2", 0.8660254037844386), 90: ("1", 1.0)}
UNIT_CIRCLE_TAN_VALUES = {0: ("0", 0.0), 30: ("sqrt(3)/3", 0.5773502691896257), 45: ("1", 1.0),
                          60: ("sqrt(3)", 1.7320508075688772), 90: ("undefined", None)}


def signed_exact_pair(pair, sign):
    text, value = pair
    if value is None:
        return text, None
    if sign < 0 and value != 0:
        return "-" + text, -value
    return text, value + 0.0


def proc_unit_circle_exact(deg):
    require_finite_inputs({"deg": deg})
    if deg != int(deg) or (int(deg) % 30 and int(deg) % 45):
        raise ValueError("exact values are given for multiples of 30 or 45 degrees (pi/6 or pi/4)")
    d = int(deg) % 360
    if d <= 90:
        ref, ss, cs = d, 1, 1
    elif d <= 180:
        ref, ss, cs = 180 - d, 1, -1
    elif d <= 270:
        ref, ss, cs = d - 180, -1, -1
    else:
        ref, ss, cs = 360 - d, -1, 1
    sin_exact, sin = signed_exact_pair(UNIT_CIRCLE_SIN_VALUES[ref], ss)
    cos_exact, cos = signed_exact_pair(UNIT_CIRCLE_SIN_VALUES[90 - ref], cs)
    tan_exact, tan = signed_exact_pair(UNIT_CIRCLE_TAN_VALUES[ref], ss * cs)
    return {"sin": sin, "cos": cos, "tan": tan, "sin_exact": sin_exact, "cos_exact": cos_exact,
            "tan_exact": tan_exact, "reference_angle": float(ref)}


def read_exact_form(text):
    if text == "undefined":
        return None
    sign = -1 if text.startswith("-") else 1
    m = re.fullmatch(r"(?:sqrt\((\d)\)|(\d))(?:/(\d))?", text.lstrip("-"))
    num = math.sqrt(int(m.group(1))) if m.group(1) else int(m.group(2))
    den = int(m.group(3)) if m.group(3) else 1
    return sign * (num / den)


def check_unit_circle_exact(i, o):
    t = math.radians(i["deg"])
    err = abs(o["sin"] - math.sin(t)) + abs(o["cos"] - math.cos(t))
    if (o["tan"] is None) != (abs(math.cos(t)) < 1e-12):
        return 1.0
    if o["tan"] is not None:
        err = err + abs(o["tan"] - math.tan(t)) / max(1.0, abs(math.tan(t)))
    for k in ("sin", "cos", "tan"):
        v = read_exact_form(o[k + "_exact"])
        if (v is None) != (o[k] is None) or (v is not None and abs(v - o[k]) > 1e-15):
            return 1.0
    return float(err)


# ---- values from one ratio, equations on one turn ----

TRIG_FUNCTION_NAMES = ["sin", "cos", "tan"]
ANGLE_UNIT_WORDS = ["degrees", "radians"]


def proc_trig_values_from_one(func, value, quadrant):
    require_finite_inputs({"value": value})
    q = int(quadrant)
    if func not in TRIG_FUNCTION_NAMES or q not in (1, 2, 3, 4):
        raise ValueError("func is sin, cos or tan; the quadrant is 1, 2, 3 or 4")
    ss = 1 if q in (1, 2) else -1
    cs = 1 if q in (1, 4) else -1
    if func in ("sin", "cos") and not (0 < abs(value) < 1):
        raise ValueError("a sine or cosine strictly inside a quadrant lies strictly between -1 and 1 and is not 0")
    if func == "tan" and value == 0:
        raise ValueError("tan = 0 is on an axis, not inside a quadrant")

    def word(sign):
        return "positive" if 0 < sign else "negative"

    if func == "sin":
        if (0 < value) != (0 < ss):
            raise ValueError("sine is " + word(ss) + " in quadrant " + format(q, ""))
        s = value
        c = cs * math.sqrt((1 - value) * (1 + value))
    elif func == "cos":
        if (0 < value) != (0 < cs):
            raise ValueError("cosine is " + word(cs) + " in quadrant " + format(q, ""))
        c = value
        s = ss * math.sqrt((1 - value) * (1 + value))
    else:
        if (0 < value) != (0 < ss * cs):
            raise ValueError("tangent is " + word(ss * cs) + " in quadrant " + format(q, ""))
        c = cs / math.sqrt(1 + value * value)
        s = value * c
    return {"sin": s, "cos": c, "tan": s / c, "sin2": (2 * s) * c, "cos2": (c - s) * (c + s)}


def check_trig_values_from_one(i, o):
    q, s, c = int(i["quadrant"]), o["sin"], o["cos"]
    if (0 < s) != (q in (1, 2)) or (0 < c) != (q in (1, 4)):
        return 1.0
    given = {"sin": s, "cos": c, "tan": o["tan"]}[i["func"]]
    err = abs(s * s + c * c - 1)
    err = err + rel_diff(given, i["value"])
    err = err + rel_diff(o["tan"] * c, s)
    err = err + abs(o["sin2"] - (2 * s) * c)
    err = err + abs(o["cos2"] - (c * c - s * s))
    return float(err)


def proc_trig_equation_interval(func, k, n, unit):
    require_finite_inputs({"k": k})
    n = int(n)
    if func not in TRIG_FUNCTION_NAMES or unit not in ANGLE_UNIT_WORDS:
        raise ValueError("func is sin, cos or tan; unit is degrees or radians")
    if not (1 <= n <= 12):
        raise ValueError("the multiple n of x must be a whole number from 1 to 12")
    if func == "tan":
        a = math.degrees(math.atan(k))
        base = [a, a + 180]
    elif 1 < abs(k):
        base = []
    elif func == "sin":
        a = 90.0 if k == 1 else -90.0 if k == -1 else math.degrees(math.asin(k))
        base = [a, 180 - a]
    else:
        a = 0.0 if k == 1 else 180.0 if k == -1 else math.degrees(math.acos(k))
        base = [a, -a]
    turn = []
    for b in base:
        u = b % 360.0
        if u > 360 - 1e-9:
            u = 0.0
        if not any(abs(u - t) < 1e-9 for t in turn):
            turn.append(u)
    solutions = sorted((u + 360.0 * m) / n for u in turn for m in range(n))
    if unit == "radians":
        solutions = [math.radians(x) for x in solutions]
    return {"count": float(len(solutions)), "solutions": solutions}


TRIG_FUNCTION_BY_NAME = {"sin": math.sin, "cos": math.cos, "tan": math.tan}


def check_trig_equation_interval(i, o):
    func, k = i["func"], i["k"]
    n, unit = int(i.get("n", 1)), i.get("unit", "degrees")
    per_turn = 2 if func == "tan" or abs(k) < 1 else 1 if abs(k) == 1 else 0
    sols = o["solutions"]
    if o["count"] != len(sols) or len(sols) != per_turn * n:
        return 1.0
    full = 360.0 if unit == "degrees" else 2 * math.pi
    worst = 0.0
    for j, x in enumerate(sols):
        if not (0 <= x < full) or (j > 0 and x <= sols[j - 1] + 1e-12 * full):
            return 1.0
        xr = math.radians(x) if unit == "degrees" else x
        f = TRIG_FUNCTION_BY_NAME[func]
        worst = max(worst, abs(f(n * xr) - k) / max(1.0, abs(k)))
    return worst


CASES = {
    "deg_to_rad": (proc_deg_to_rad, check_deg_to_rad, ("deg",)),
    "rad_to_deg": (proc_rad_to_deg, check_rad_to_deg, ("rad",)),
    "right_triangle_legs": (proc_right_triangle_legs, check_right_triangle_legs, ("a", "b")),
    "right_triangle_leg_hypotenuse": (proc_right_triangle_leg_hypotenuse, check_right_triangle_leg_hypotenuse,
                                      ("a", "c")),
    "right_triangle_angle_side": (proc_right_triangle_angle_side, check_right_triangle_angle_side,
                                  ("A", "side", "which")),
    "law_of_sines_aas": (proc_law_of_sines_aas, check_law_of_sines_aas, ("A", "B", "a")),
    "law_of_sines_ssa": (proc_law_of_sines_ssa, check_law_of_sines_ssa, ("a", "b", "A")),
    "law_of_cosines_sss": (proc_law_of_cosines_sss, check_law_of_cosines_sss, ("a", "b", "c")),
    "law_of_cosines_sas": (proc_law_of_cosines_sas, check_law_of_cosines_sas, ("b", "c", "A")),
    "heron_area": (proc_heron_area, check_heron_area, ("a", "b", "c")),
    "unit_circle_exact": (proc_unit_circle_exact, check_unit_circle_exact, ("deg",)),
    "trig_values_from_one": (proc_trig_values_from_one, check_trig_values_from_one, ("func", "value", "quadrant")),
    "trig_equation_interval": (proc_trig_equation_interval, check_trig_equation_interval,
                               ("func", "k", ("n", 1), ("unit", "degrees"))),
}
