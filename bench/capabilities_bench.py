"""The arithmetic, counting, exponential and logarithm capabilities written in
plain CPython (procedure, then check body, as the dispatcher runs them), timed on
the worked example of each record, for the ratio against capabilities_bench.

First the answers are compared with those of our solve (read from the labels of
capabilities_bench when its binary is built), then each capability is timed.

    python3 bench/capabilities_bench.py [--ratios] [--keys=a,b,...] [--cpu=N] [path to capabilities_bench]

With --ratios each key is timed in our solve, in our dispatcher alone and in
CPython one after the other, and the ratios printed (CPU time per answer, the
best of three short runs on each side in each turn, both sides of a turn on one
processor, a turn on each processor this process may run on, or all on --cpu=N).
"""
import ast
import json
import math
import os
import re
import subprocess
import sys
import time
import timeit
from fractions import Fraction

import capabilities_algebra
import capabilities_functions
import capabilities_precalculus
import capabilities_trig
from capabilities_common import (ARITH_CHARS, eval_expression_text, fraction_result_dict, normalize_expression_text,
                                 rel_diff, require_finite_inputs, to_exact_fraction)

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

# key: (procedure, check, inputs in the dispatcher's order; an absent optional one as (name, default))
CASES = {
    "what_percent": (proc_what_percent, check_what_percent, ("part", "whole")),
    "percent_of_what": (proc_percent_of_what, check_percent_of_what, ("part", "p")),
    "percent_of_number": (proc_percent_of_number, check_percent_of_number, ("p", "x")),
    "percent_change": (proc_percent_change, check_percent_change, ("old", "new")),
    "order_of_operations": (proc_order_of_operations, check_order_of_operations, ("expression",)),
    "scientific_notation": (proc_scientific_notation, check_scientific_notation, ("x",)),
    "round_significant_figures": (proc_round_significant_figures, check_round_significant_figures, ("x", "n")),
    "round_decimal_places": (proc_round_decimal_places, check_round_decimal_places, ("x", "n")),
    "fraction_arithmetic": (proc_fraction_arithmetic, check_fraction_arithmetic, ("a", "b", "c", "d", "op")),
    "ratio_split": (proc_ratio_split, check_ratio_split, ("total", "a", "b", ("c", None))),
    "proportion_solve": (proc_proportion_solve, check_proportion_solve, ("p", "q", "r", "position")),
    "unit_rate_compare": (proc_unit_rate_compare, check_unit_rate_compare,
                          ("n1", "c1", ("n2", None), ("c2", None))),
    "log_laws_combine": (proc_log_laws_combine, check_log_laws_combine, ("u", "v", "p", "q")),
    "log_evaluate": (proc_log_evaluate, check_log_evaluate, ("b", "x")),
    "log_equation_linear_argument": (proc_log_equation_linear_argument, check_log_equation_linear_argument,
                                     ("b", "c", "d", "k")),
    "exponential_equation_general": (proc_exponential_equation_general, check_exponential_equation_general,
                                     ("a", "b", "c", "d", "k")),
    "continuous_growth": (proc_continuous_growth, check_continuous_growth, ("n0", "k", "t")),
    "doubling_time_percent": (proc_doubling_time_percent, check_doubling_time_percent, ("r",)),
    "half_life_remaining": (proc_half_life_remaining, check_half_life_remaining, ("n0", "half_life", "t")),
    "counting_choices": (proc_counting_choices, check_counting_choices, ("n", "k")),
}
CASES.update(capabilities_algebra.CASES)
CASES.update(capabilities_functions.CASES)
CASES.update(capabilities_trig.CASES)
CASES.update(capabilities_precalculus.CASES)


def dispatch(proc, check, args, inputs):
    """The procedure on the arguments, then the check body on the given inputs and the result."""
    out = proc(*args)
    return out, float(check(inputs, out))


def json_value(v):
    """An answer value as our answer JSON writes it: a complex number as its two parts."""
    if isinstance(v, complex):
        return {"re": v.real, "im": v.imag}
    if isinstance(v, (list, tuple)):
        return [json_value(x) for x in v]
    return v


def label(out):
    return "SOLVED " + " ".join(f"{k}={json.dumps(json_value(v), separators=(',', ':'))}" for k, v in out.items())


def label_entries(text):
    """The outcome and the (name, value) pairs of a label "SOLVED name=json name=json ..."."""
    outcome, _, rest = text.partition(" ")
    entries, decoder, pos = [], json.JSONDecoder(), 0
    while pos < len(rest):
        eq = rest.index("=", pos)
        value, end = decoder.raw_decode(rest, eq + 1)
        entries.append((rest[pos:eq], value))
        pos = end + 1
    return outcome, entries


def read_worked_example(record):
    """The inputs of a record's worked example "solve('key', name=value, ...)", coerced to the
    kinds in which the dispatcher passes them."""
    call = ast.parse(record["structured_example"], mode="eval").body
    types = {inp["symbol"]: inp.get("type") for inp in record["inputs"]}
    given = {}
    for keyword in call.keywords:
        value = ast.literal_eval(keyword.value)
        kind = types[keyword.arg]
        if kind == "number":
            value = float(value)
        elif kind == "integer":
            value = int(value)
        elif kind == "vector":
            value = [float(t) for t in re.split(r"[\s,]+", value.strip())]
        elif kind == "matrix":
            value = [[float(t) for t in re.split(r"[\s,]+", row.strip())] for row in value.split(";")]
        elif kind == "boolean":
            value = bool(value)
        given[keyword.arg] = value
    return given


def worked_examples():
    """key -> the given inputs of its record's worked example, for every native record of the package."""
    here = os.path.dirname(os.path.abspath(__file__))
    with open(os.path.join(here, "..", "corvane", "data", "package.json"), encoding="utf-8") as f:
        package = json.load(f)
    return {p["key"]: read_worked_example(p) for p in package["procedures"] if p.get("native")}


def our_answers(binary):
    """key -> label of our solve, from one short run of capabilities_bench."""
    run = subprocess.run([binary, "--benchmark_filter=^solve/", "--benchmark_format=json",
                          "--benchmark_min_time=0.001"], capture_output=True, text=True, check=True)
    return {b["name"].split("/", 1)[1]: b.get("label", b.get("error_message", ""))
            for b in json.loads(run.stdout)["benchmarks"] if b["name"].startswith("solve/")}


def same_values(x, y):
    """Numbers compared as floats (15 and 15.0 alike); texts, lists and objects entry by entry."""
    if isinstance(x, (int, float)) and isinstance(y, (int, float)) and not isinstance(x, bool):
        return float(x) == float(y)
    if isinstance(x, list) and isinstance(y, list):
        return len(x) == len(y) and all(same_values(a, b) for a, b in zip(x, y))
    if isinstance(x, dict) and isinstance(y, dict):
        return x.keys() == y.keys() and all(same_values(x[k], y[k]) for k in x)
    return x == y


def same_answer(ours, theirs):
    """Two labels with the same outcome and the same names and values in the same order."""
    try:
        (a, ea), (b, eb) = label_entries(ours), label_entries(theirs)
    except ValueError:
        return False
    return (a == b and len(ea) == len(eb)
            and all(ka == kb and same_values(va, vb) for (ka, va), (kb, vb) in zip(ea, eb)))


# Both sides are timed as the best of many short runs, taken in turns, each turn with both
# sides on the same processor, the turns going round the processors this process may use: on
# a shared machine a long run takes in the slow spells, and on a virtual machine a processor
# whose core is busy with other work runs both sides slower for minutes at a time, the
# compiled side more so; taking turns on every processor gives both sides the same conditions
# and the same chance of a quiet one.
MIN_TURNS = 3
RUNS_PER_TURN = 3
RUN_SECONDS = 0.05


def cpython_ns(proc, check, args, given, runs=RUNS_PER_TURN):
    """CPU time of one procedure and check, the best of `runs` runs of about RUN_SECONDS, in ns."""
    # The body of dispatch() inline, so that no extra call is timed.
    timer = timeit.Timer("out = proc(*args); float(check(given, out))", timer=time.process_time,
                         globals={"proc": proc, "check": check, "args": args, "given": given})
    n, took = timer.autorange()
    n = max(1, round(n * RUN_SECONDS / took))
    return min(timer.repeat(repeat=runs, number=n)) / n * 1e9


def our_ns(binary, key, runs=RUNS_PER_TURN):
    """CPU time of our solve and of our dispatcher alone for one key, the best of `runs` runs
    of about RUN_SECONDS, in ns."""
    run = subprocess.run([binary, f"--benchmark_filter=^(solve|dispatch)/{key}$", f"--benchmark_repetitions={runs}",
                          f"--benchmark_min_time={RUN_SECONDS}", "--benchmark_format=json"],
                         capture_output=True, text=True, check=True)
    best = {}
    for b in json.loads(run.stdout)["benchmarks"]:
        if b.get("run_type") == "iteration":
            road = b["name"].split("/", 1)[0]
            best[road] = min(best.get(road, math.inf), b["cpu_time"])
    return best["solve"], best["dispatch"]


def best_in_turns(binary, key, run, processors):
    """Our solve, our dispatcher and CPython for one key, each the best over the turns, a turn
    on each processor (at least MIN_TURNS); the binary inherits this process's processor."""
    solve = dispatch_only = theirs = math.inf
    for turn in range(max(MIN_TURNS, len(processors))):
        os.sched_setaffinity(0, {processors[turn % len(processors)]})
        s, d = our_ns(binary, key)
        solve, dispatch_only = min(solve, s), min(dispatch_only, d)
        theirs = min(theirs, cpython_ns(*run))
    return solve, dispatch_only, theirs


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    only = next((a.split("=", 1)[1].split(",") for a in sys.argv[1:] if a.startswith("--keys=")), None)
    args = [a for a in sys.argv[1:] if a != "--ratios" and not a.startswith(("--keys=", "--cpu="))]
    ratios = "--ratios" in sys.argv[1:]
    binary = args[0] if args else os.path.join(here, "..", "build-rel", "bench", "capabilities_bench")
    ours = our_answers(binary) if os.path.exists(binary) else None
    if ours is None:
        print(f"({binary} not built: the answers are not compared)")
        ratios = False

    examples = worked_examples()
    missing = sorted(set(examples) ^ set(CASES))
    if missing:
        print("native keys without a CPython counterpart, or counterparts without a native key:", missing)
        return 1
    runs = {}
    all_agree = True
    for key, (proc, check, order) in CASES.items():
        if only is not None and key not in only:
            continue
        given = examples[key]
        call_args = tuple(given[name] if isinstance(name, str) else given.get(*name) for name in order)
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

    # Each key timed in both, in turns, both sides of a turn on the same processor.
    cpu = next((int(a.split("=", 1)[1]) for a in sys.argv[1:] if a.startswith("--cpu=")), None)
    processors = [cpu] if cpu is not None else sorted(os.sched_getaffinity(0))
    print(f"(both sides of each turn on one processor, in turns on {', '.join(map(str, processors))})")
    print(f"{'key':<30}{'solve ns':>10}{'dispatch ns':>13}{'CPython ns':>12}{'ratio solve':>13}{'ratio dispatch':>16}")
    for key, run in runs.items():
        solve, dispatch_only, theirs = best_in_turns(binary, key, run, processors)
        print(f"{key:<30}{solve:10.0f}{dispatch_only:13.0f}{theirs:12.0f}{theirs / solve:13.2f}"
              f"{theirs / dispatch_only:16.2f}{'' if theirs >= 5 * solve else '  below 5'}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
