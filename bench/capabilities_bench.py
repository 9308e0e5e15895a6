"""The arithmetic, counting, exponential and logarithm capabilities written in
plain CPython (procedure, then check body, as the dispatcher runs them), timed on
the worked example of each record, for the ratio against capabilities_bench.

First the answers are compared with those of our solve (read from the labels of
capabilities_bench when its binary is built), then each capability is timed.

    python3 bench/capabilities_bench.py [--ratios] [path to capabilities_bench]

With --ratios each key is timed in our solve, in our dispatcher alone and in
CPython one after the other, and the ratios printed (CPU time per answer, the
best of several runs).
"""
import json
import math
import os
import re
import subprocess
import sys
import time
import timeit
from fractions import Fraction

# ---- shared helpers ----


def require_finite_inputs(values):
    for name, v in values.items():
        if isinstance(v, bool) or not isinstance(v, (int, float)) or not math.isfinite(v):
            raise ValueError(f"{name} must be a finite number")
    return None


def to_exact_fraction(x):
    return Fraction(repr(float(x)))


def rel_diff(a, b):
    ca, cb = complex(a), complex(b)
    return abs(ca - cb) / max(1.0, abs(ca), abs(cb))


# ---- percentages ----


def proc_what_percent(part, whole):
    require_finite_inputs({"part": part, "whole": whole})
    if whole == 0:
        raise ValueError("the whole must not be 0")
    return {"percent": (100 * part) / whole}


def check_what_percent(i, o):
    p, w, q = o["percent"], i["whole"], 100 * i["part"]
    return abs(p * w - q) / max(1.0, abs(q), abs(p * w))


def proc_percent_of_what(part, p):
    require_finite_inputs({"part": part, "p": p})
    if p == 0:
        raise ValueError("p must not be 0 (0% of every number is 0)")
    return {"whole": (part * 100) / p}


def check_percent_of_what(i, o):
    v, q = o["whole"] * i["p"], 100 * i["part"]
    return abs(v - q) / max(1.0, abs(q), abs(v))


def proc_percent_of_number(p, x):
    require_finite_inputs({"p": p, "x": x})
    return {"result": (p * x) / 100}


def check_percent_of_number(i, o):
    v = i["p"] * i["x"]
    return abs(o["result"] * 100 - v) / max(1.0, abs(v))


def change_direction(old, new):
    return "increase" if old < new else "decrease" if new < old else "no change"


def proc_percent_change(old, new):
    require_finite_inputs({"old": old, "new": new})
    if old <= 0:
        raise ValueError("the original value must be positive (a percent change is measured from it)")
    return {
        "percent_change": (100 * (new - old)) / old,
        "difference": new - old,
        "direction": change_direction(old, new),
    }


def check_percent_change(i, o):
    expected = change_direction(i["old"], i["new"])
    d = i["new"] - i["old"]
    q = 100 * d
    v = o["percent_change"] * i["old"]
    r1 = abs(v - q) / max(1.0, abs(q), abs(v))
    r2 = rel_diff(o["difference"], d)
    return r1 + r2 + (1 if o["direction"] != expected else 0)


# ---- the expression language ----

SIGNS = (("\u2212", "-"), ("\u2013", "-"), ("\u00d7", "*"), ("\u00b7", "*"), ("\u00f7", " divided by "),
         ("\u03c0", "pi"), ("\u221a", "sqrt"), ("\u2264", "<="), ("\u2265", ">="), ("\u00b0", " degrees"))
TOKEN_PATTERN = re.compile(r"\s*(?:(\d+(?:\.\d+)?)|([a-z_]+)|(\*\*|[-+*/()]))")
FUNCTION_NAMES = ("sqrt", "abs", "ln")
DIGIT_LIMIT = 400
OPERATOR_PRECEDENCE = {"+": 10, "-": 10, "*": 20, "/": 20, "**": 30}
ARITH_CHARS = re.compile(r"^[\d\s.+\-*/^()\[\]]+$")
END = ("end", None)


def normalize_expression_text(text):
    s = text.strip()
    for sign, ascii_text in SIGNS:
        s = s.replace(sign, ascii_text)
    s = re.sub(r"\s+", " ", s)
    return s.strip()


def check_result_size(v):
    if isinstance(v, Fraction):
        if len(str(abs(v.numerator))) > DIGIT_LIMIT or len(str(v.denominator)) > DIGIT_LIMIT:
            raise ValueError("the numbers become too large")
    elif isinstance(v, float) and not math.isfinite(v):
        raise ValueError("the value is not finite")
    return v


def exact_sqrt(v):
    if v < 0:
        raise ValueError("square root of a negative number")
    if isinstance(v, Fraction):
        a, b = v.numerator, v.denominator
        ra, rb = math.isqrt(a), math.isqrt(b)
        if ra ** 2 == a and rb ** 2 == b:
            return Fraction(ra, rb)
    return math.sqrt(v)


def exact_power(b, e):
    if e.denominator == 1:
        if abs(e) > 64:
            raise ValueError("exponents are limited to 64 in size")
        if b == 0 and e < 0:
            raise ValueError("division by zero (zero to a negative power)")
        return check_result_size(b ** e)
    if e.denominator == 2 and b >= 0:
        r = exact_sqrt(b if isinstance(b, Fraction) else Fraction(b))
        return exact_power(r, Fraction(e.numerator))
    if b <= 0:
        raise ValueError("a non-integer power of a number that is not positive")
    return check_result_size(float(b) ** float(e))


def eval_expression_text(text, names, variable):
    names = names or {}
    s = normalize_expression_text(text).lower()
    for old, new in (("^", "**"), ("[", "("), ("]", ")"), (" divided by ", "/")):
        s = s.replace(old, new)
    s = re.sub(r"\bsqrt\s*(\d+(?:\.\d+)?)", r"sqrt(\1)", s)
    s = re.sub(r"(\d)\s*(?=[a-z(])", r"\1*", s)
    s = re.sub(r"\)\s*(?=[a-z0-9(])", ")*", s)
    if isinstance(variable, str) and variable:
        s = re.sub(r"\b" + variable + r"\s*(?=\()", variable + "*", s)
    s = s.strip()

    tokens = []
    p = 0
    while p < len(s):
        m = TOKEN_PATTERN.match(s, p)
        if m is None or m.end() == p:
            raise ValueError("cannot read the expression at " + repr(s[p:p + 10]))
        if m.group(1) is not None:
            tokens.append(("num", m.group(1)))
        elif m.group(2) is not None:
            tokens.append(("name", m.group(2)))
        else:
            tokens.append(("op", m.group(3)))
        p = m.end()
        while p < len(s) and s[p] == " ":
            p += 1

    pos = 0

    def peek_token():
        return tokens[pos] if pos < len(tokens) else END

    def next_token():
        nonlocal pos
        t = peek_token()
        pos += 1
        return t

    def apply_expression_function(name, v):
        if name == "sqrt":
            return exact_sqrt(v)
        if name == "abs":
            return abs(v)
        if v <= 0:
            raise ValueError("logarithm of a number that is not positive")
        return math.log(v)

    def parse_operand(t):
        kind, tok = t
        if kind == "num":
            return Fraction(tok)
        if kind == "name":
            if tok in names:
                v = names[tok]
                return Fraction(repr(v)) if isinstance(v, float) else Fraction(v)
            if tok in FUNCTION_NAMES:
                if next_token() != ("op", "("):
                    raise ValueError("a function needs parentheses")
                arg = parse_expression(0)
                if next_token() != ("op", ")"):
                    raise ValueError("unbalanced parentheses")
                return apply_expression_function(tok, arg)
            raise ValueError("unknown name " + repr(tok))
        if t == ("op", "("):
            v = parse_expression(0)
            if next_token() != ("op", ")"):
                raise ValueError("unbalanced parentheses")
            return v
        if t == ("op", "-"):
            return -parse_expression(25)
        if t == ("op", "+"):
            return parse_expression(25)
        raise ValueError("cannot read the expression")

    def parse_expression(min_precedence):
        left = parse_operand(next_token())
        while True:
            kind, op = peek_token()
            if kind != "op" or op not in OPERATOR_PRECEDENCE or OPERATOR_PRECEDENCE[op] <= min_precedence:
                break
            next_token()
            if op == "**":
                right = parse_expression(29)
                if not isinstance(right, Fraction):
                    right = Fraction(right)
                left = exact_power(left, right)
                continue
            right = parse_expression(OPERATOR_PRECEDENCE[op])
            if op == "+":
                left = check_result_size(left + right)
            elif op == "-":
                left = check_result_size(left - right)
            elif op == "*":
                left = check_result_size(left * right)
            else:
                if right == 0:
                    raise ValueError("division by zero")
                left = check_result_size(left / right)
        return left

    value = parse_expression(0)
    if pos != len(tokens):
        raise ValueError("cannot read the expression (unexpected text at the end)")
    return value


def fraction_result_dict(v):
    if isinstance(v, Fraction):
        return {"value": float(v), "numerator": float(v.numerator), "denominator": float(v.denominator)}
    return {"value": float(v)}


# ---- order of operations ----


def proc_order_of_operations(expression):
    only = "only numbers, + - * / ^ and parentheses are allowed"
    if not isinstance(expression, str):
        raise ValueError(only)
    if ARITH_CHARS.match(normalize_expression_text(expression).replace(" divided by ", "/")) is None:
        raise ValueError(only)
    return fraction_result_dict(eval_expression_text(expression, None, None))


def check_order_of_operations(i, o):
    expected = eval_expression_text(i["expression"], None, None)
    err = rel_diff(o["value"], float(expected))
    if isinstance(expected, Fraction):
        if o.get("numerator") is None or o["denominator"] <= 0:
            return 1.0
        q = Fraction(int(o["numerator"]), int(o["denominator"]))
        err = err + abs(q - expected) / max(1, abs(expected))
    return float(err)


# ---- rounding and scientific notation ----


def decimal_exponent(x):
    a = abs(x)
    e = len(str(a.numerator)) - len(str(a.denominator))
    while a < Fraction(10) ** e:
        e -= 1
    while Fraction(10) ** (e + 1) <= a:
        e += 1
    return e


def round_half_away(x, k):
    scale = Fraction(10) ** k
    f = math.floor(abs(x) * scale + Fraction(1, 2))
    s = f if 0 <= x else -f
    return s / scale


def proc_scientific_notation(x):
    require_finite_inputs({"x": x})
    if x == 0:
        raise ValueError("0 has no scientific notation with a leading digit from 1 to 9")
    xe = to_exact_fraction(x)
    e = decimal_exponent(xe)
    m = xe / Fraction(10) ** e
    return {"mantissa": float(m), "exponent": float(e)}


def check_scientific_notation(i, o):
    m, e, x = o["mantissa"], o["exponent"], i["x"]
    if e != int(e) or not (1 <= abs(m) and abs(m) < 10):
        return 1.0
    rebuilt = to_exact_fraction(m) * Fraction(10) ** int(e)
    xe = to_exact_fraction(x)
    return float(abs(rebuilt - xe) / max(Fraction(1), abs(xe)))


def proc_round_significant_figures(x, n):
    require_finite_inputs({"x": x})
    n = int(n)
    if x == 0:
        raise ValueError("0 has no significant figures to round to")
    if not (1 <= n and n <= 15):
        raise ValueError("the number of significant figures must be between 1 and 15")
    xe = to_exact_fraction(x)
    k = (n - 1) - decimal_exponent(xe)
    return {"rounded": float(round_half_away(xe, k))}


def proc_round_decimal_places(x, n):
    require_finite_inputs({"x": x})
    n = int(n)
    if not (-9 <= n and n <= 12):
        raise ValueError("the number of decimal places must be between -9 and 12")
    return {"rounded": float(round_half_away(to_exact_fraction(x), n))}


def rounding_verdict(x, r, q):
    if (r / q).denominator != 1:
        return 1.0 + float(abs(r - x))
    d = abs(r - x)
    h = q / 2
    if h < d or (d == h and abs(r) < abs(x)):
        return 1.0 + float(d)
    return 0.0


def check_round_significant_figures(i, o):
    xe, n, r = to_exact_fraction(i["x"]), int(i["n"]), to_exact_fraction(o["rounded"])
    k = (n - 1) - decimal_exponent(xe)
    return rounding_verdict(xe, r, Fraction(10) ** (-k))


def check_round_decimal_places(i, o):
    xe, n, r = to_exact_fraction(i["x"]), int(i["n"]), to_exact_fraction(o["rounded"])
    q = Fraction(1, 10 ** n) if 0 <= n else Fraction(10 ** (-n))
    return rounding_verdict(xe, r, q)


# ---- fraction arithmetic ----


def proc_fraction_arithmetic(a, b, c, d, op):
    if b == 0 or d == 0:
        raise ValueError("a denominator must not be 0")
    x = Fraction(int(a), int(b))
    y = Fraction(int(c), int(d))
    if op == "/" and y == 0:
        raise ValueError("division by the fraction 0")
    table = {"+": x + y, "-": x - y, "*": x * y, "/": x / y if y != 0 else None}
    r = table[op]
    return {"numerator": float(r.numerator), "denominator": float(r.denominator), "value": float(r)}


def unreduced_fraction_op(a, b, c, d, op):
    return {
        "+": (a * d + c * b, b * d),
        "-": (a * d - c * b, b * d),
        "*": (a * c, b * d),
        "/": (a * d, b * c),
    }[op]


def check_fraction_arithmetic(i, o):
    a, b, c, d = int(i["a"]), int(i["b"]), int(i["c"]), int(i["d"])
    p, q = unreduced_fraction_op(a, b, c, d, i["op"])
    num, den = o["numerator"], o["denominator"]
    if den <= 0 or num != int(num) or den != int(den) or math.gcd(int(num), int(den)) != 1:
        return 1.0
    return abs(num * q - p * den) / max(1.0, abs(p * den)) + rel_diff(o["value"], num / den)


# ---- ratio split, proportions, unit rates ----


def proc_ratio_split(total, a, b, c):
    require_finite_inputs({"total": total, "a": a, "b": b})
    terms = [a, b] if c is None else [a, b, c]
    if any([not math.isfinite(t) or t <= 0 for t in terms]):
        raise ValueError("every term of the ratio must be positive")
    s = sum(terms)
    return {f"part{i + 1}": total * t / s for i, t in enumerate(terms)}


def check_ratio_split(i, o):
    t = [i["a"], i["b"]] if i.get("c") is None else [i["a"], i["b"], i["c"]]
    p = [o.get(f"part{j + 1}") for j in range(len(t))]
    if any(v is None for v in p):
        return 1.0
    residual = rel_diff(sum(p), i["total"])
    for j in range(1, len(t)):
        residual += abs(p[j] * t[0] - p[0] * t[j]) / max(1.0, abs(p[0] * t[j]), abs(p[j] * t[0]))
    return residual


PROPORTION_POSITIONS = ["first numerator", "first denominator", "second numerator", "second denominator"]
NO_RATIO = "no solution: the unknown denominator would have to make a nonzero ratio equal to 0"


def proportion_slots(p, q, r, position):
    known = [p, q, r]
    i = PROPORTION_POSITIONS.index(position)
    return known[:i] + [None] + known[i:]


def proc_proportion_solve(p, q, r, position):
    require_finite_inputs({"p": p, "q": q, "r": r})
    n1, d1, n2, d2 = proportion_slots(p, q, r, position)
    if d1 == 0 or d2 == 0:
        raise ValueError("a denominator must not be 0")
    i = PROPORTION_POSITIONS.index(position)
    if i == 0:
        x = n2 * d1 / d2
    elif i == 1:
        if n2 == 0:
            raise ValueError(NO_RATIO)
        x = n1 * d2 / n2
    elif i == 2:
        x = n1 * d2 / d1
    else:
        if n1 == 0:
            raise ValueError(NO_RATIO)
        x = n2 * d1 / n1
    if i in (1, 3) and x == 0:
        raise ValueError("no solution (the unknown denominator would be 0)")
    return {"x": x}


def check_proportion_solve(i, o):
    slots = proportion_slots(i["p"], i["q"], i["r"], i["position"])
    slots[slots.index(None)] = o["x"]
    n1, d1, n2, d2 = slots
    return abs(n1 * d2 - n2 * d1) / max(1.0, abs(n1 * d2), abs(n2 * d1))


RATE_RANGE = "quantities must be positive and amounts not negative"


def proc_unit_rate_compare(n1, c1, n2, c2):
    require_finite_inputs({"n1": n1, "c1": c1})
    if n1 <= 0 or c1 < 0:
        raise ValueError(RATE_RANGE)
    result = {"unit_rate_1": c1 / n1}
    if n2 is None and c2 is None:
        return result
    if n2 is None or c2 is None:
        raise ValueError("the second offer needs both its quantity and its amount")
    require_finite_inputs({"n2": n2, "c2": c2})
    if n2 <= 0 or c2 < 0:
        raise ValueError(RATE_RANGE)
    result["unit_rate_2"] = c2 / n2
    e1 = to_exact_fraction(c1) / to_exact_fraction(n1)
    e2 = to_exact_fraction(c2) / to_exact_fraction(n2)
    result["better"] = "first" if e1 < e2 else "second" if e2 < e1 else "equal"
    return result


def check_unit_rate_compare(i, o):
    residual = abs(o["unit_rate_1"] * i["n1"] - i["c1"]) / max(1.0, abs(i["c1"]))
    if i.get("n2") is None:
        return residual
    if "unit_rate_2" not in o:
        return 1.0
    residual += abs(o["unit_rate_2"] * i["n2"] - i["c2"]) / max(1.0, abs(i["c2"]))
    d = to_exact_fraction(i["c1"]) * to_exact_fraction(i["n2"]) - to_exact_fraction(i["c2"]) * to_exact_fraction(i["n1"])
    expected = "first" if d < 0 else "second" if 0 < d else "equal"
    residual += o.get("better") != expected
    return residual


# ---- logarithms and exponential equations ----

BASE_MESSAGE = "the base must be positive and not 1"


def proc_log_laws_combine(u, v, p, q):
    require_finite_inputs({"u": u, "v": v, "p": p, "q": q})
    return {"value": (p * u) + (q * v)}


def check_log_laws_combine(i, o):
    u, v, p, q = i["u"], i["v"], i["p"], i["q"]
    return abs(o["value"] - (p * u + q * v)) / max(1.0, abs(p * u) + abs(q * v))


def proc_log_evaluate(b, x):
    require_finite_inputs({"b": b, "x": x})
    if b <= 0 or b == 1:
        raise ValueError(BASE_MESSAGE)
    if x <= 0:
        raise ValueError("the logarithm is defined only for positive numbers")
    if b == 2:
        value = math.log2(x) / math.log2(b)
    elif b == 10:
        value = math.log10(x) / math.log10(b)
    else:
        value = math.log(x) / math.log(b)
    r = round(value)
    if abs(value - r) < 1e-12 and b == int(b) and abs(r) <= 60 and Fraction(int(b)) ** r == to_exact_fraction(x):
        value = float(r)
    return {"value": value}


def check_log_evaluate(i, o):
    return abs(math.log(i["x"]) - o["value"] * math.log(i["b"])) / max(1.0, abs(math.log(i["x"])))


def proc_log_equation_linear_argument(b, c, d, k):
    require_finite_inputs({"b": b, "c": c, "d": d, "k": k})
    if b <= 0 or b == 1:
        raise ValueError(BASE_MESSAGE)
    if c == 0:
        raise ValueError("c must not be 0 (no x inside the logarithm)")
    if 700 < abs(k * math.log(b)):
        raise ValueError("the solution is too large for a finite number")
    return {"x": ((b ** k) - d) / c}


def check_log_equation_linear_argument(i, o):
    arg = i["c"] * o["x"] + i["d"]
    if arg <= 0:
        return 1.0
    return abs(math.log(arg) / math.log(i["b"]) - i["k"]) / max(1.0, abs(i["k"]))


def proc_exponential_equation_general(a, b, c, d, k):
    require_finite_inputs({"a": a, "b": b, "c": c, "d": d, "k": k})
    if a == 0 or c == 0:
        raise ValueError("a and c must not be 0")
    if b <= 0 or b == 1:
        raise ValueError(BASE_MESSAGE)
    if k / a <= 0:
        raise ValueError("no real solution: b^(cx + d) is positive, so k/a must be positive")
    return {"x": ((math.log(k / a) / math.log(b)) - d) / c}


def check_exponential_equation_general(i, o):
    return abs(i["a"] * i["b"] ** (i["c"] * o["x"] + i["d"]) - i["k"]) / max(1.0, abs(i["k"]))


# ---- growth and decay ----


def proc_continuous_growth(n0, k, t):
    require_finite_inputs({"n0": n0, "k": k, "t": t})
    if 700 < abs(k * t):
        raise ValueError("k*t is too large for a finite result")
    return {"amount": n0 * math.exp(k * t)}


def check_continuous_growth(i, o):
    return rel_diff(o["amount"], i["n0"] * math.exp(i["k"] * i["t"]))


def proc_doubling_time_percent(r):
    require_finite_inputs({"r": r})
    if r <= 0:
        raise ValueError("the growth rate must be positive")
    return {"doubling_time": math.log(2) / math.log1p(r / 100), "rule_of_70_estimate": 70 / r}


def check_doubling_time_percent(i, o):
    r = i["r"]
    return abs((1 + r / 100) ** o["doubling_time"] - 2) / 2 + rel_diff(o["rule_of_70_estimate"], 70 / r)


def proc_half_life_remaining(n0, half_life, t):
    require_finite_inputs({"n0": n0, "half_life": half_life, "t": t})
    if n0 <= 0 or half_life <= 0 or t < 0:
        raise ValueError("the amount and the half-life must be positive and the time not negative")
    fraction = 0.5 ** (t / half_life)
    return {"remaining": n0 * fraction, "fraction": fraction}


def check_half_life_remaining(i, o):
    return (rel_diff(o["remaining"], i["n0"] * 2 ** (-i["t"] / i["half_life"]))
            + rel_diff(o["remaining"], i["n0"] * o["fraction"]))


# ---- counting ----

COUNTING_MAX_N = 170


def require_whole_count(x, name):
    if float(x) != int(float(x)) or float(x) < 0:
        raise ValueError(f"{name} must be a whole number >= 0")
    return int(float(x))


def proc_counting_choices(n, k):
    n = require_whole_count(n, "n")
    k = require_whole_count(k, "k")
    if n < k:
        raise ValueError("k must not exceed n")
    if COUNTING_MAX_N < n:
        raise ValueError(f"n must be at most {COUNTING_MAX_N} (the result would not fit in a floating-point number)")
    return {"combinations": float(math.comb(n, k)), "permutations": float(math.perm(n, k))}


def check_counting_choices(i, o):
    def relative_error(a, b):
        return abs(a - b) / max(1, abs(b))

    n, k = int(i["n"]), int(i["k"])
    c, p = Fraction(o["combinations"]), Fraction(o["permutations"])
    r1 = relative_error(c * math.factorial(k), p)
    r2 = relative_error(p * math.factorial(n - k), math.factorial(n))
    return max(r1, r2)


# ---- the worked examples ----

# key: (procedure, check, inputs in call order with their defaults, the inputs given)
CASES = {
    "what_percent": (proc_what_percent, check_what_percent, ("part", "whole"), {"part": 12.0, "whole": 80.0}),
    "percent_of_what": (proc_percent_of_what, check_percent_of_what, ("part", "p"), {"part": 18.0, "p": 15.0}),
    "percent_of_number": (proc_percent_of_number, check_percent_of_number, ("p", "x"), {"p": 15.0, "x": 80.0}),
    "percent_change": (proc_percent_change, check_percent_change, ("old", "new"), {"old": 80.0, "new": 100.0}),
    "order_of_operations": (proc_order_of_operations, check_order_of_operations, ("expression",),
                            {"expression": "3 + 4 * (2 - 5)^2 / 6"}),
    "scientific_notation": (proc_scientific_notation, check_scientific_notation, ("x",), {"x": 45600.0}),
    "round_significant_figures": (proc_round_significant_figures, check_round_significant_figures, ("x", "n"),
                                  {"x": 0.0045678, "n": 3}),
    "round_decimal_places": (proc_round_decimal_places, check_round_decimal_places, ("x", "n"),
                             {"x": 3.14159, "n": 2}),
    "fraction_arithmetic": (proc_fraction_arithmetic, check_fraction_arithmetic, ("a", "b", "c", "d", "op"),
                            {"a": 3, "b": 4, "c": 5, "d": 6, "op": "+"}),
    "ratio_split": (proc_ratio_split, check_ratio_split, ("total", "a", "b", "c"),
                    {"total": 120.0, "a": 3.0, "b": 5.0}),
    "proportion_solve": (proc_proportion_solve, check_proportion_solve, ("p", "q", "r", "position"),
                         {"p": 3.0, "q": 4.0, "r": 20.0, "position": "second numerator"}),
    "unit_rate_compare": (proc_unit_rate_compare, check_unit_rate_compare, ("n1", "c1", "n2", "c2"),
                          {"n1": 12.0, "c1": 30.0, "n2": 20.0, "c2": 45.0}),
    "log_laws_combine": (proc_log_laws_combine, check_log_laws_combine, ("u", "v", "p", "q"),
                         {"u": 2.0, "v": 3.0, "p": 2.0, "q": 1.0}),
    "log_evaluate": (proc_log_evaluate, check_log_evaluate, ("b", "x"), {"b": 2.0, "x": 32.0}),
    "log_equation_linear_argument": (proc_log_equation_linear_argument, check_log_equation_linear_argument,
                                     ("b", "c", "d", "k"), {"b": 2.0, "c": 3.0, "d": 1.0, "k": 4.0}),
    "exponential_equation_general": (proc_exponential_equation_general, check_exponential_equation_general,
                                     ("a", "b", "c", "d", "k"), {"a": 3.0, "b": 2.0, "c": 1.0, "d": 1.0, "k": 48.0}),
    "continuous_growth": (proc_continuous_growth, check_continuous_growth, ("n0", "k", "t"),
                          {"n0": 500.0, "k": 0.03, "t": 10.0}),
    "doubling_time_percent": (proc_doubling_time_percent, check_doubling_time_percent, ("r",), {"r": 7.0}),
    "half_life_remaining": (proc_half_life_remaining, check_half_life_remaining, ("n0", "half_life", "t"),
                            {"n0": 80.0, "half_life": 5.0, "t": 15.0}),
    "counting_choices": (proc_counting_choices, check_counting_choices, ("n", "k"), {"n": 10.0, "k": 3.0}),
}


def dispatch(proc, check, args, inputs):
    """The procedure on the arguments, then the check body on the given inputs and the result."""
    out = proc(*args)
    return out, float(check(inputs, out))


def label(out):
    return "SOLVED " + " ".join(f"{k}={json.dumps(v)}" for k, v in out.items())


def our_answers(binary):
    """key -> label of our solve, from one short run of capabilities_bench."""
    run = subprocess.run([binary, "--benchmark_filter=^solve/", "--benchmark_format=json",
                          "--benchmark_min_time=0.001"], capture_output=True, text=True, check=True)
    return {b["name"].split("/", 1)[1]: b.get("label", b.get("error_message", ""))
            for b in json.loads(run.stdout)["benchmarks"] if b["name"].startswith("solve/")}


def same_answer(ours, theirs):
    """Labels equal word by word, numbers compared as floats (15 and 15.0 alike)."""
    a, b = ours.split(" "), theirs.split(" ")
    if len(a) != len(b) or a[0] != b[0]:
        return False
    for x, y in zip(a[1:], b[1:]):
        kx, vx = x.split("=", 1)
        ky, vy = y.split("=", 1)
        if kx != ky or json.loads(vx) != json.loads(vy):
            return False
    return True


def cpython_ns(proc, check, args, given):
    """CPU time of one procedure and check, the best of five runs, in ns."""
    # The body of dispatch() inline, so that no extra call is timed.
    timer = timeit.Timer("out = proc(*args); float(check(given, out))", timer=time.process_time,
                         globals={"proc": proc, "check": check, "args": args, "given": given})
    n, _ = timer.autorange()
    n = max(n, 1000)
    return min(timer.repeat(repeat=5, number=n)) / n * 1e9


def our_ns(binary, key):
    """CPU time of our solve and of our dispatcher alone for one key, the best of three runs, in ns."""
    run = subprocess.run([binary, f"--benchmark_filter=^(solve|dispatch)/{key}$", "--benchmark_repetitions=3",
                          "--benchmark_format=json"], capture_output=True, text=True, check=True)
    best = {}
    for b in json.loads(run.stdout)["benchmarks"]:
        if b.get("run_type") == "iteration":
            road = b["name"].split("/", 1)[0]
            best[road] = min(best.get(road, math.inf), b["cpu_time"])
    return best["solve"], best["dispatch"]


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    args = [a for a in sys.argv[1:] if a != "--ratios"]
    ratios = "--ratios" in sys.argv[1:]
    binary = args[0] if args else os.path.join(here, "..", "build-rel", "bench", "capabilities_bench")
    ours = our_answers(binary) if os.path.exists(binary) else None
    if ours is None:
        print(f"({binary} not built: the answers are not compared)")
        ratios = False

    runs = {}
    all_agree = True
    for key, (proc, check, order, given) in CASES.items():
        call_args = tuple(given.get(name) for name in order)
        out, residual = dispatch(proc, check, call_args, given)
        python_label = label(out)
        agree = residual <= 1e-9 and (ours is None or same_answer(ours.get(key, ""), python_label))
        all_agree = all_agree and agree
        print(f"{key:<30} CPython: {python_label}  (residual {residual!r})")
        if ours is not None:
            print(f"{'':<30} ours:    {ours.get(key, '(missing)')}  {'agree' if agree else 'DIFFER'}")
        runs[key] = (proc, check, call_args, given)
    print()
    if not all_agree:
        print("the answers differ: nothing is timed")
        return 1

    if not ratios:
        print(f"{'Benchmark':<40}{'CPU':>10}")
        for key, run in runs.items():
            print(f"{'solve/' + key:<40}{cpython_ns(*run):10.0f} ns (CPython)")
        return 0

    # Each key timed in both, one after the other, so that both see the same load.
    print(f"{'key':<30}{'solve ns':>10}{'dispatch ns':>13}{'CPython ns':>12}{'ratio solve':>13}{'ratio dispatch':>16}")
    for key, run in runs.items():
        solve, dispatch_only = our_ns(binary, key)
        theirs = cpython_ns(*run)
        print(f"{key:<30}{solve:10.0f}{dispatch_only:13.0f}{theirs:12.0f}{theirs / solve:13.2f}"
              f"{theirs / dispatch_only:16.2f}{'' if theirs >= 5 * solve else '  below 5'}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
