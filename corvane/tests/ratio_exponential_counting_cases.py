#!/usr/bin/env python3
"""Writes ratio_exponential_counting_cases.inc: the eleven capabilities' answers and their
checks' residuals from the mathematics, never from the procedures' own steps.

Outputs: the exact answer for the double inputs (fractions, or mpmath at 300 bits),
rounded to the nearest double. Residual: the check's formula evaluated at 300 bits at those
rounded outputs, shown to three digits; the test asks the engine's check for the same
residual at the same outputs to within 1e-15 plus 1e-13 of the residual, which an answer
wrong by a relative 1e-13 exceeds. A row where a rule of the capability makes the answer
differ from the mathematics holds the rule's answer and names the rule.
Run: python3 ratio_exponential_counting_cases.py > ratio_exponential_counting_cases.inc
"""
import math
import os
import sys
from fractions import Fraction

import mpmath

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "qz-engine", "tests",
                                "runtime"))
from c_literal import c_text  # noqa: E402

mpmath.mp.prec = 300
M = mpmath.mpf
INF = math.inf

# (key, inputs as the request gives them)
CASES = [
    ('ratio_split', {'total': 120.0, 'a': 3.0, 'b': 5.0}),
    ('ratio_split', {'total': 121.0, 'a': 3.0, 'b': 5.0}),
    ('ratio_split', {'total': 120.0, 'a': 4.0, 'b': 5.0}),
    ('ratio_split', {'total': 900.0, 'a': 2.0, 'b': 3.0, 'c': 4.0}),
    ('ratio_split', {'total': 901.0, 'a': 2.0, 'b': 3.0, 'c': 4.0}),
    ('ratio_split', {'total': 900.0, 'a': 3.0, 'b': 3.0, 'c': 4.0}),
    ('ratio_split', {'total': 900.0, 'a': 2.0, 'b': 4.0, 'c': 4.0}),
    ('ratio_split', {'total': 10.0, 'a': 1.0, 'b': 2.0}),
    ('ratio_split', {'total': 0.0, 'a': 3.0, 'b': 5.0}),
    ('ratio_split', {'total': -120.0, 'a': 3.0, 'b': 5.0}),
    ('ratio_split', {'total': 1e+308, 'a': 3.0, 'b': 5.0}),
    ('ratio_split', {'total': 100.0, 'a': 1.0, 'b': 1.0, 'c': 1.0}),
    ('ratio_split', {'total': 7.0, 'a': 0.1, 'b': 0.2, 'c': 0.3}),
    ('ratio_split', {'total': 1.0, 'a': 0.1, 'b': 0.7}),
    ('proportion_solve', {'p': 3.0, 'q': 4.0, 'r': 20.0, 'position': 'second numerator'}),
    ('proportion_solve', {'p': 4.0, 'q': 4.0, 'r': 20.0, 'position': 'second numerator'}),
    ('proportion_solve', {'p': 3.0, 'q': 5.0, 'r': 20.0, 'position': 'second numerator'}),
    ('proportion_solve', {'p': 6.0, 'q': 10.0, 'r': 15.0, 'position': 'first numerator'}),
    ('proportion_solve', {'p': 7.0, 'q': 10.0, 'r': 15.0, 'position': 'first numerator'}),
    ('proportion_solve', {'p': 6.0, 'q': 11.0, 'r': 15.0, 'position': 'first numerator'}),
    ('proportion_solve', {'p': 5.0, 'q': 2.0, 'r': 7.0, 'position': 'first denominator'}),
    ('proportion_solve', {'p': 6.0, 'q': 2.0, 'r': 7.0, 'position': 'first denominator'}),
    ('proportion_solve', {'p': 5.0, 'q': 3.0, 'r': 7.0, 'position': 'first denominator'}),
    ('proportion_solve', {'p': 3.0, 'q': 4.0, 'r': 6.0, 'position': 'second denominator'}),
    ('proportion_solve', {'p': 6.0, 'q': 0.0, 'r': 15.0, 'position': 'first numerator'}),
    ('proportion_solve', {'p': -4.0, 'q': 3.0, 'r': 8.0, 'position': 'first numerator'}),
    ('proportion_solve', {'p': 0.1, 'q': 0.3, 'r': 0.7, 'position': 'second denominator'}),
    ('proportion_solve', {'p': 0.7, 'q': 0.1, 'r': 0.3, 'position': 'first denominator'}),
    ('unit_rate_compare', {'n1': 12.0, 'c1': 30.0, 'n2': 20.0, 'c2': 45.0}),
    ('unit_rate_compare', {'n1': 13.0, 'c1': 30.0, 'n2': 20.0, 'c2': 45.0}),
    ('unit_rate_compare', {'n1': 12.0, 'c1': 31.0, 'n2': 20.0, 'c2': 45.0}),
    ('unit_rate_compare', {'n1': 12.0, 'c1': 30.0, 'n2': 21.0, 'c2': 45.0}),
    ('unit_rate_compare', {'n1': 12.0, 'c1': 30.0, 'n2': 20.0, 'c2': 46.0}),
    ('unit_rate_compare', {'n1': 6.0, 'c1': 4.5}),
    ('unit_rate_compare', {'n1': 7.0, 'c1': 4.5}),
    ('unit_rate_compare', {'n1': 3.0, 'c1': 7.5, 'n2': 5.0, 'c2': 12.0}),
    ('unit_rate_compare', {'n1': 4.0, 'c1': 7.5, 'n2': 5.0, 'c2': 12.0}),
    ('unit_rate_compare', {'n1': 3.0, 'c1': 10.375, 'n2': 5.0, 'c2': 12.0}),
    ('unit_rate_compare', {'n1': 3.0, 'c1': 7.5, 'n2': 6.0, 'c2': 12.0}),
    ('unit_rate_compare', {'n1': 3.0, 'c1': 7.5, 'n2': 5.0, 'c2': 13.0}),
    ('unit_rate_compare', {'n1': 2.0, 'c1': 5.0, 'n2': 4.0, 'c2': 10.0}),
    ('unit_rate_compare', {'n1': 3.0, 'c1': 0.3, 'n2': 1.0, 'c2': 0.1}),
    ('unit_rate_compare', {'n1': 2.0, 'c1': 3.0, 'n2': 4.0, 'c2': 7.0}),
    ('unit_rate_compare', {'n1': 4.0, 'c1': 0.0}),
    ('unit_rate_compare', {'n1': 1e-10, 'c1': 1e+308}),
    ('log_laws_combine', {'u': 2.0, 'v': 3.0, 'p': 2.0, 'q': 1.0}),
    ('log_laws_combine', {'u': 3.0, 'v': 3.0, 'p': 2.0, 'q': 1.0}),
    ('log_laws_combine', {'u': 2.0, 'v': 4.0, 'p': 2.0, 'q': 1.0}),
    ('log_laws_combine', {'u': 1.5, 'v': 4.0, 'p': 3.0, 'q': -1.0}),
    ('log_laws_combine', {'u': 2.16, 'v': 4.0, 'p': 3.0, 'q': -1.0}),
    ('log_laws_combine', {'u': 1.5, 'v': 5.0, 'p': 3.0, 'q': -1.0}),
    ('log_laws_combine', {'u': 6.0, 'v': 2.0, 'p': 0.5, 'q': -2.0}),
    ('log_laws_combine', {'u': 7.0, 'v': 2.0, 'p': 0.5, 'q': -2.0}),
    ('log_laws_combine', {'u': 6.0, 'v': 3.0, 'p': 0.5, 'q': -2.0}),
    ('log_laws_combine', {'u': 1e+200, 'v': 1.0, 'p': 1e+200, 'q': 1.0}),
    ('log_laws_combine', {'u': 0.1, 'v': 0.2, 'p': 3.0, 'q': 3.0}),
    ('log_evaluate', {'b': 2.0, 'x': 32.0}),
    ('log_evaluate', {'b': 3.0, 'x': 32.0}),
    ('log_evaluate', {'b': 3.0, 'x': 81.0}),
    ('log_evaluate', {'b': 3.0, 'x': 82.0}),
    ('log_evaluate', {'b': 2.718281828459045, 'x': 20.0}),
    ('log_evaluate', {'b': 2.718281828459045, 'x': 21.0}),
    ('log_evaluate', {'b': 10.0, 'x': 1000.0}),
    ('log_evaluate', {'b': 10.0, 'x': 1001.0}),
    ('log_evaluate', {'b': 2.0, 'x': 8.0}),
    ('log_evaluate', {'b': 10.0, 'x': 0.001}),
    ('log_evaluate', {'b': 10.0, 'x': 1e-05}),
    ('log_evaluate', {'b': 2.0, 'x': 0.25}),
    ('log_evaluate', {'b': 4.0, 'x': 8.0}),
    ('log_evaluate', {'b': 3.0, 'x': 0.3333333333333333}),
    ('log_evaluate', {'b': 0.5, 'x': 1.0}),
    ('log_evaluate', {'b': 2.0, 'x': 1.0}),
    ('log_evaluate', {'b': 2.718281828459045, 'x': 2.718281828459045}),
    ('log_evaluate', {'b': 2.5, 'x': 6.25}),
    ('log_evaluate', {'b': 0.5, 'x': 0.125}),
    ('log_evaluate', {'b': 1.0000000000000002, 'x': 10.0}),
    ('log_evaluate', {'b': 3.0, 'x': 1.271734748256486e+29}),
    ('log_evaluate', {'b': 3.0, 'x': 205891132094649.0}),
    ('log_evaluate', {'b': 7.0, 'x': 1628413597910449.0}),
    ('log_evaluate', {'b': 3.0, 'x': 243.0}),
    ('log_evaluate', {'b': 5.0, 'x': 0.008}),
    ('log_evaluate', {'b': 5.0, 'x': 125.0}),
    ('log_evaluate', {'b': 3.0, 'x': 4.502839058909974e+17}),
    ('log_evaluate', {'b': 4.0, 'x': 2.8823037615171174e+17}),
    ('log_equation_linear_argument', {'b': 2.0, 'c': 3.0, 'd': 1.0, 'k': 4.0}),
    ('log_equation_linear_argument', {'b': 3.0, 'c': 3.0, 'd': 1.0, 'k': 4.0}),
    ('log_equation_linear_argument', {'b': 2.0, 'c': 4.0, 'd': 1.0, 'k': 4.0}),
    ('log_equation_linear_argument', {'b': 2.0, 'c': 3.0, 'd': 2.0, 'k': 4.0}),
    ('log_equation_linear_argument', {'b': 2.718281828459045, 'c': 2.0, 'd': -1.0, 'k': 3.0}),
    ('log_equation_linear_argument', {'b': 2.718281828459045, 'c': 3.0, 'd': -1.0, 'k': 3.0}),
    ('log_equation_linear_argument', {'b': 2.718281828459045, 'c': 2.0, 'd': -2.0, 'k': 3.0}),
    ('log_equation_linear_argument', {'b': 10.0, 'c': 5.0, 'd': 0.0, 'k': 2.0}),
    ('log_equation_linear_argument', {'b': 10.0, 'c': 6.0, 'd': 0.0, 'k': 2.0}),
    ('log_equation_linear_argument', {'b': 3.0, 'c': 1.0, 'd': -4.0, 'k': 2.0}),
    ('log_equation_linear_argument', {'b': 3.0, 'c': 1.0, 'd': -5.0, 'k': 2.0}),
    ('log_equation_linear_argument', {'b': 3.0, 'c': 1.0, 'd': -1.0, 'k': 2.0}),
    ('log_equation_linear_argument', {'b': 3.0, 'c': 1.0, 'd': -2.0, 'k': 2.0}),
    ('log_equation_linear_argument', {'b': 2.0, 'c': 2.0, 'd': 5.0, 'k': 0.0}),
    ('log_equation_linear_argument', {'b': 10.0, 'c': 1.0, 'd': 0.0, 'k': 304.0}),
    ('log_equation_linear_argument', {'b': 10.0, 'c': 1.0, 'd': 5.0, 'k': -20.0}),
    ('log_equation_linear_argument', {'b': 0.5, 'c': 2.0, 'd': 1.0, 'k': 3.0}),
    ('exponential_equation_general', {'a': 3.0, 'b': 2.0, 'c': 1.0, 'd': 1.0, 'k': 48.0}),
    ('exponential_equation_general', {'a': 4.0, 'b': 2.0, 'c': 1.0, 'd': 1.0, 'k': 48.0}),
    ('exponential_equation_general', {'a': 3.0, 'b': 3.0, 'c': 1.0, 'd': 1.0, 'k': 48.0}),
    ('exponential_equation_general', {'a': 3.0, 'b': 2.0, 'c': 1.0, 'd': 2.0, 'k': 48.0}),
    ('exponential_equation_general', {'a': 5.0, 'b': 2.718281828459045, 'c': 2.0, 'd': 0.0, 'k': 20.0}),
    ('exponential_equation_general', {'a': 6.0, 'b': 2.718281828459045, 'c': 2.0, 'd': 0.0, 'k': 20.0}),
    ('exponential_equation_general', {'a': 5.0, 'b': 2.718281828459045, 'c': 3.0, 'd': 0.0, 'k': 20.0}),
    ('exponential_equation_general', {'a': 1.0, 'b': 2.0, 'c': 3.0, 'd': -1.0, 'k': 16.0}),
    ('exponential_equation_general', {'a': 1.0, 'b': 3.0, 'c': 3.0, 'd': -1.0, 'k': 16.0}),
    ('exponential_equation_general', {'a': 1.0, 'b': 2.0, 'c': 4.0, 'd': -1.0, 'k': 16.0}),
    ('exponential_equation_general', {'a': 1.0, 'b': 2.0, 'c': 3.0, 'd': -2.0, 'k': 16.0}),
    ('exponential_equation_general', {'a': 4.0, 'b': 3.0, 'c': 1.0, 'd': 0.0, 'k': 324.0}),
    ('exponential_equation_general', {'a': 5.0, 'b': 3.0, 'c': 1.0, 'd': 0.0, 'k': 324.0}),
    ('exponential_equation_general', {'a': 4.0, 'b': 4.0, 'c': 1.0, 'd': 0.0, 'k': 324.0}),
    ('exponential_equation_general', {'a': 1.0, 'b': 10.0, 'c': 2.0, 'd': 1.0, 'k': 1000.0}),
    ('exponential_equation_general', {'a': 1.0, 'b': 0.5, 'c': 1.0, 'd': 0.0, 'k': 8.0}),
    ('exponential_equation_general', {'a': 1e-300, 'b': 2.0, 'c': 1.0, 'd': 0.0, 'k': 1e+300}),
    ('exponential_equation_general', {'a': 1.0, 'b': 2.0, 'c': 1.0, 'd': 0.0, 'k': 1.7976931348623157e+308}),
    ('continuous_growth', {'n0': 500.0, 'k': 0.03, 't': 10.0}),
    ('continuous_growth', {'n0': 501.0, 'k': 0.03, 't': 10.0}),
    ('continuous_growth', {'n0': 500.0, 'k': 0.04, 't': 10.0}),
    ('continuous_growth', {'n0': 500.0, 'k': 0.03, 't': 11.0}),
    ('continuous_growth', {'n0': 1000.0, 'k': 0.05, 't': 3.0}),
    ('continuous_growth', {'n0': 1001.0, 'k': 0.05, 't': 3.0}),
    ('continuous_growth', {'n0': 1000.0, 'k': 0.06, 't': 3.0}),
    ('continuous_growth', {'n0': 1000.0, 'k': 0.05, 't': 4.0}),
    ('continuous_growth', {'n0': 200.0, 'k': -0.05, 't': 8.0}),
    ('continuous_growth', {'n0': 201.0, 'k': -0.05, 't': 8.0}),
    ('continuous_growth', {'n0': 200.0, 'k': -0.06, 't': 8.0}),
    ('continuous_growth', {'n0': 200.0, 'k': -0.05, 't': 9.0}),
    ('continuous_growth', {'n0': 500.0, 'k': 0.0, 't': 10.0}),
    ('continuous_growth', {'n0': 1.0, 'k': 7.0, 't': 100.0}),
    ('continuous_growth', {'n0': 1.0, 'k': -7.0, 't': 100.0}),
    ('continuous_growth', {'n0': -5.0, 'k': 0.1, 't': 2.0}),
    ('continuous_growth', {'n0': 10000000000.0, 'k': 1.0, 't': 700.0}),
    ('doubling_time_percent', {'r': 7.0}),
    ('doubling_time_percent', {'r': 8.0}),
    ('doubling_time_percent', {'r': 3.0}),
    ('doubling_time_percent', {'r': 4.0}),
    ('doubling_time_percent', {'r': 100.0}),
    ('doubling_time_percent', {'r': 0.5}),
    ('doubling_time_percent', {'r': 1e-300}),
    ('half_life_remaining', {'n0': 80.0, 'half_life': 5.0, 't': 15.0}),
    ('half_life_remaining', {'n0': 81.0, 'half_life': 5.0, 't': 15.0}),
    ('half_life_remaining', {'n0': 80.0, 'half_life': 6.0, 't': 15.0}),
    ('half_life_remaining', {'n0': 80.0, 'half_life': 5.0, 't': 16.0}),
    ('half_life_remaining', {'n0': 200.0, 'half_life': 8.0, 't': 20.0}),
    ('half_life_remaining', {'n0': 201.0, 'half_life': 8.0, 't': 20.0}),
    ('half_life_remaining', {'n0': 200.0, 'half_life': 9.0, 't': 20.0}),
    ('half_life_remaining', {'n0': 200.0, 'half_life': 8.0, 't': 21.0}),
    ('half_life_remaining', {'n0': 80.0, 'half_life': 5.0, 't': 0.0}),
    ('half_life_remaining', {'n0': 1.0, 'half_life': 1.0, 't': 1000000.0}),
    ('half_life_remaining', {'n0': 3.0, 'half_life': 0.7, 't': 2.9}),
    ('counting_choices', {'n': 10.0, 'k': 3.0}),
    ('counting_choices', {'n': 10.0, 'k': 4.0}),
    ('counting_choices', {'n': 11.0, 'k': 3.0}),
    ('counting_choices', {'n': 6.0, 'k': 2.0}),
    ('counting_choices', {'n': 7.0, 'k': 2.0}),
    ('counting_choices', {'n': 6.0, 'k': 3.0}),
    ('counting_choices', {'n': 0.0, 'k': 0.0}),
    ('counting_choices', {'n': 5.0, 'k': 0.0}),
    ('counting_choices', {'n': 5.0, 'k': 5.0}),
    ('counting_choices', {'n': 170.0, 'k': 170.0}),
    ('counting_choices', {'n': 170.0, 'k': 0.0}),
    ('counting_choices', {'n': 170.0, 'k': 85.0}),
    ('counting_choices', {'n': 60.0, 'k': 30.0}),
    ('counting_choices', {'n': -0.0, 'k': 0.0}),
]


def rel_diff(a, b):
    return abs(a - b) / max(M(1), abs(a), abs(b))


def decimal(v):
    """The exact value of a number's shortest decimal text."""
    return Fraction(repr(v))


def q(f):
    return M(f.numerator) / f.denominator


# ---- the mathematics of each capability: outputs in order, from the double inputs ----

def terms(i):
    return [i["a"], i["b"]] + ([i["c"]] if "c" in i else [])


def ratio_split(i):
    t = [Fraction(v) for v in terms(i)]
    return [("part%d" % (n + 1), q(Fraction(i["total"]) * v / sum(t))) for n, v in enumerate(t)]


def slots(i):
    at = ["first numerator", "first denominator", "second numerator", "second denominator"].index(i["position"])
    known = [Fraction(i["p"]), Fraction(i["q"]), Fraction(i["r"])]
    return known[:at] + [None] + known[at:]


def proportion_solve(i):
    n1, d1, n2, d2 = slots(i)
    x = {0: lambda: n2 * d1 / d2, 1: lambda: n1 * d2 / n2, 2: lambda: n1 * d2 / d1, 3: lambda: n2 * d1 / n1}
    return [("x", q(x[[n1, d1, n2, d2].index(None)]()))]


def better(i):
    d = decimal(i["c1"]) / decimal(i["n1"]) - decimal(i["c2"]) / decimal(i["n2"])
    return "first" if d < 0 else "second" if d > 0 else "equal"


def unit_rate_compare(i):
    out = [("unit_rate_1", M(i["c1"]) / M(i["n1"]))]
    if "n2" in i:
        out += [("unit_rate_2", M(i["c2"]) / M(i["n2"])), ("better", better(i))]
    return out


def log_laws_combine(i):
    return [("value", M(i["p"]) * M(i["u"]) + M(i["q"]) * M(i["v"]))]


def log_evaluate(i):
    return [("value", mpmath.log(M(i["x"])) / mpmath.log(M(i["b"])))]


def log_equation_linear_argument(i):
    return [("x", (M(i["b"]) ** M(i["k"]) - M(i["d"])) / M(i["c"]))]


def exponential_equation_general(i):
    a, b, c, d, k = (M(i[s]) for s in "abcdk")
    return [("x", (mpmath.log(k / a) / mpmath.log(b) - d) / c)]


def continuous_growth(i):
    return [("amount", M(i["n0"]) * mpmath.exp(M(i["k"]) * M(i["t"])))]


def doubling_time_percent(i):
    r = M(i["r"])
    return [("doubling_time", mpmath.log(2) / mpmath.log1p(r / 100)), ("rule_of_70_estimate", 70 / r)]


def half_life_remaining(i):
    fraction = mpmath.power(2, -M(i["t"]) / M(i["half_life"]))
    return [("remaining", M(i["n0"]) * fraction), ("fraction", fraction)]


def counting_choices(i):
    n, k = int(i["n"]), int(i["k"])
    return [("combinations", M(math.comb(n, k))), ("permutations", M(math.perm(n, k)))]


# ---- each check's formula, at 300 bits, on the inputs and the (double) outputs ----

def check_ratio_split(i, o):
    t = [M(v) for v in terms(i)]
    p = [M(o["part%d" % (n + 1)]) for n in range(len(t))]
    r = rel_diff(sum(p), M(i["total"]))
    for n in range(1, len(t)):
        r += abs(p[n] * t[0] - p[0] * t[n]) / max(M(1), abs(p[0] * t[n]), abs(p[n] * t[0]))
    return r


def check_proportion_solve(i, o):
    s = [None if v is None else q(v) for v in slots(i)]
    s[s.index(None)] = M(o["x"])
    n1, d1, n2, d2 = s
    return abs(n1 * d2 - n2 * d1) / max(M(1), abs(n1 * d2), abs(n2 * d1))


def check_unit_rate_compare(i, o):
    r = abs(M(o["unit_rate_1"]) * M(i["n1"]) - M(i["c1"])) / max(M(1), abs(M(i["c1"])))
    if "n2" not in i:
        return r
    r += abs(M(o["unit_rate_2"]) * M(i["n2"]) - M(i["c2"])) / max(M(1), abs(M(i["c2"])))
    return r + (o["better"] != better(i))


def check_log_laws_combine(i, o):
    pu, qv = M(i["p"]) * M(i["u"]), M(i["q"]) * M(i["v"])
    return abs(M(o["value"]) - (pu + qv)) / max(M(1), abs(pu) + abs(qv))


def check_log_evaluate(i, o):
    lx = mpmath.log(M(i["x"]))
    return abs(lx - M(o["value"]) * mpmath.log(M(i["b"]))) / max(M(1), abs(lx))


def check_log_equation_linear_argument(i, o):
    arg = M(i["c"]) * M(o["x"]) + M(i["d"])
    if arg <= 0:
        return M(1)
    return abs(mpmath.log(arg) / mpmath.log(M(i["b"])) - M(i["k"])) / max(M(1), abs(M(i["k"])))


def check_exponential_equation_general(i, o):
    a, b, c, d, k = (M(i[s]) for s in "abcdk")
    return abs(a * b ** (c * M(o["x"]) + d) - k) / max(M(1), abs(k))


def check_continuous_growth(i, o):
    return rel_diff(M(o["amount"]), M(i["n0"]) * mpmath.exp(M(i["k"]) * M(i["t"])))


def check_doubling_time_percent(i, o):
    r = M(i["r"])
    grown = mpmath.exp(M(o["doubling_time"]) * mpmath.log1p(r / 100))  # (1 + r/100) ** time, exactly
    return abs(grown - 2) / 2 + rel_diff(M(o["rule_of_70_estimate"]), 70 / r)


def check_half_life_remaining(i, o):
    n0 = M(i["n0"])
    return (rel_diff(M(o["remaining"]), n0 * mpmath.power(2, -M(i["t"]) / M(i["half_life"])))
            + rel_diff(M(o["remaining"]), n0 * M(o["fraction"])))


def check_counting_choices(i, o):
    n, k = int(i["n"]), int(i["k"])
    c, p = Fraction(o["combinations"]), Fraction(o["permutations"])
    r1 = abs(c * math.factorial(k) - p) / max(1, abs(p))
    r2 = abs(p * math.factorial(n - k) - math.factorial(n)) / max(1, math.factorial(n))
    return q(max(r1, r2))


# Where a rule of the capability answers otherwise than the mathematics: (key, inputs) ->
# (outputs, residual, rule). The outputs and residuals were worked by hand from the rule.
OVERFLOW_CHECK = "the check computes in doubles: its own products overflow, and infinity minus infinity is NaN"
KNOWN = {
    ("ratio_split", (("total", 1e308), ("a", 3.0), ("b", 5.0))):
        ([("part1", INF), ("part2", INF)], "nan",
         "a share is the double product total * term, which overflows, divided by the sum"),
    ("log_laws_combine", (("u", 1e200), ("v", 1.0), ("p", 1e200), ("q", 1.0))):
        ([("value", INF)], "nan", OVERFLOW_CHECK),
    ("exponential_equation_general", (("a", 1e-300), ("b", 2.0), ("c", 1.0), ("d", 0.0), ("k", 1e300))):
        ([("x", INF)], "inf", "k/a is a double quotient, which overflows to infinity"),
    ("exponential_equation_general", (("a", 1.0), ("b", 2.0), ("c", 1.0), ("d", 0.0), ("k", 1.7976931348623157e308))):
        ([("x", 1024.0)], "nan", "the check's power 2 ** 1024 is a double and overflows (a failed check)"),
}


def to_double(v):
    return v if isinstance(v, str) else float(v)


def out_repr(v):
    return repr(v) if isinstance(v, str) else repr(float(v))


def residual_text(r):
    r = float(r)
    if math.isnan(r) or math.isinf(r) or r == 0:
        return repr(r)
    return "%.3g" % r


def row(key, inputs):
    """(outputs [(name, double or str)], residual text, rule or None, the mathematics' outputs)"""
    outputs = [(n, to_double(v)) for n, v in globals()[key](inputs)]
    known = KNOWN.get((key, tuple(inputs.items())))
    if known is not None:
        return known[0], known[1], known[2], outputs
    residual = globals()["check_" + key](inputs, dict(outputs))
    return outputs, residual_text(residual), None, None


def c_input(v):
    return c_text(v) if isinstance(v, str) else repr(v)


def main():
    out = sys.stdout
    out.write("// Written by ratio_exponential_counting_cases.py: each case's outputs from the mathematics,\n")
    out.write("// rounded to doubles, and the check's residual at those outputs, worked at 300 bits.\n")
    out.write("// Row: key, given inputs, outputs in order as repr texts, residual, the rule or nullptr.\n")
    for key, inputs in CASES:
        outputs, residual, rule, math_outputs = row(key, inputs)
        given = ", ".join("{%s, %s}" % (c_text(n), c_input(v)) for n, v in inputs.items())
        shown = ", ".join("{%s, %s}" % (c_text(n), c_text(out_repr(v))) for n, v in outputs)
        why = "nullptr"
        if rule is not None:
            why = "\n " + c_text("mathematics: %s; %s" % (", ".join("%s %s" % (n, out_repr(v)) for n, v in math_outputs),
                                                         rule))
        out.write("{%s, {%s}, {%s}, %s, %s},\n" % (c_text(key), given, shown, c_text(residual), why))


if __name__ == "__main__":
    main()
