"""The hundred capabilities of the built-in model as question makers: for each, a value sampler,
sentences written afresh, and an oracle worked from the mathematics (fractions, mpmath, sympy).

A capability is registered with:
  sample(r)       -> dict of values (exact Fractions, texts)
  oracle(v)       -> dict output symbol -> value (Fraction, mpf, list); raises Bad when unusable
  qs              list of sentence makers (v, S) -> text; a maker may be (fn, opts) where opts has
                  "asks" (the one output the sentence asks for), "alts" (v -> list of other
                  capability readings that answer the same question), "inputs" (v -> the intended
                  inputs, when not the sampled ones)
  nps             noun phrases (fn(v, S), output symbol, unit kind) for "What is <np>?" and its
                  qualified forms
  inputs(v)       the intended inputs (default: the sampled values under the procedure's symbols)
  alts(v)         readings by other capabilities that answer every sentence of this one
  units           {"length": {sym: power}, "angle": [syms], "time": [syms]} for unit variants
"""
import math
from fractions import Fraction as F

import mpmath as mp
import sympy as sp

from common import Q, fnum, ffrac, poly, lin, cx, pt, shift, ordinal, words

mp.mp.dps = 50

REG = {}


class Bad(Exception):
    pass


def C(key, sample, oracle, qs, nps=(), inputs=None, alts=None, units=None, quals=True):
    REG[key] = dict(key=key, sample=sample, oracle=oracle, qs=list(qs), nps=list(nps), inputs=inputs,
                    alts=alts, units=units or {}, quals=quals)


def ri(r, a, b, nz=False, exclude=()):
    while True:
        x = r.randint(a, b)
        if (nz and x == 0) or x in exclude:
            continue
        return F(x)


def rd(r, a, b, dp=1, nz=False):
    s = 10 ** dp
    while True:
        x = F(r.randint(int(a * s), int(b * s)), s)
        if nz and x == 0:
            continue
        return x


def need(cond):
    if not cond:
        raise Bad()


def rad(deg):
    return mp.mpf(deg.numerator) / deg.denominator * mp.pi / 180 if isinstance(deg, F) else mp.mpf(deg) * mp.pi / 180


def mpq(x):
    if isinstance(x, (F, int, str)):
        x = Q(x)
        return mp.mpf(x.numerator) / x.denominator
    return mp.mpf(x)


def deg_of(x):
    return x * 180 / mp.pi


REL_WORDS = {"<": ["less than", "below", "smaller than"], "<=": ["at most", "less than or equal to"],
             ">": ["greater than", "more than", "above"], ">=": ["at least", "greater than or equal to"]}

# ---------------------------------------------------------------- absolute value


def s_abslin(r):
    return dict(a=ri(r, -5, 5, nz=True), b=ri(r, -9, 9), c=ri(r, 1, 12), rel=r.choice(["<", "<=", ">", ">="]))


def o_abslin(v):
    a, b, c = v["a"], v["b"], v["c"]
    xs = sorted([(c - b) / a, (-c - b) / a])
    return {"lower": xs[0], "upper": xs[1]}


def a_abslin(v):
    out = []
    if v["a"] in (1, -1):
        cc = -v["b"] / v["a"]
        if v["rel"] == "<":
            out.append(("abs_value_inequality_upper_bound", {"c": cc, "d": v["c"]}))
        if v["rel"] == ">":
            out.append(("abs_value_inequality_lower_bound", {"c": cc, "d": v["c"]}))
    return out


C("abs_linear_inequality", s_abslin, o_abslin, [
    lambda v, S: f"For which values of x is |{lin(v['a'], v['b'])}| {v['rel']} {S.n(v['c'])}?",
    lambda v, S: f"Find every x with |{lin(v['a'], v['b'])}| {S.rng.choice(REL_WORDS[v['rel']])} {S.n(v['c'])}.",
    lambda v, S: f"Solve the absolute value inequality |{lin(v['a'], v['b'])}| {v['rel']} {v['c']} for x.",
    lambda v, S: f"What x satisfy |{lin(v['a'], v['b'])}| {v['rel']} {v['c']}?",
], alts=a_abslin, quals=False)


def s_absbound(r):
    return dict(c=ri(r, -9, 9), d=ri(r, 1, 10))


C("abs_value_inequality_lower_bound", s_absbound, lambda v: {"left_limit": v["c"] - v["d"], "right_limit": v["c"] + v["d"]}, [
    lambda v, S: f"For which real x is |{shift('x', v['c'])}| > {S.n(v['d'])}?",
    lambda v, S: f"Find all x such that the distance from x to {S.n(v['c'])} is more than {S.n(v['d'])}, i.e. |{shift('x', v['c'])}| > {v['d']}.",
    lambda v, S: f"Solve |{shift('x', v['c'])}| > {v['d']} and give the solution set.",
], alts=lambda v: [("abs_linear_inequality", {"a": F(1), "b": -v["c"], "c": v["d"], "rel": ">"})], quals=False)

C("abs_value_inequality_upper_bound", s_absbound, lambda v: {"lower": v["c"] - v["d"], "upper": v["c"] + v["d"]}, [
    lambda v, S: f"For which real x is |{shift('x', v['c'])}| < {S.n(v['d'])}?",
    lambda v, S: f"Find the interval of x values with |{shift('x', v['c'])}| < {v['d']}.",
    lambda v, S: f"Solve the inequality |{shift('x', v['c'])}| < {v['d']}.",
], alts=lambda v: [("abs_linear_inequality", {"a": F(1), "b": -v["c"], "c": v["d"], "rel": "<"})], quals=False)


def s_abseq(r):
    return dict(a=ri(r, -6, 6, nz=True), b=ri(r, -12, 12), c=ri(r, 1, 15))


C("absolute_value_equation", s_abseq, lambda v: {"x1": (v["c"] - v["b"]) / v["a"], "x2": (-v["c"] - v["b"]) / v["a"]}, [
    lambda v, S: f"Find x such that |{lin(v['a'], v['b'])}| = {v['c']}.",
    lambda v, S: f"What values of x satisfy |{lin(v['a'], v['b'])}| = {v['c']}?",
    lambda v, S: f"Solve for x: |{lin(v['a'], v['b'])}| = {v['c']}",
    lambda v, S: f"Give both solutions of the equation |{lin(v['a'], v['b'])}| = {v['c']}.",
], quals=False)

# ---------------------------------------------------------------- fractions and rational expressions


def s_addsame(r):
    d = ri(r, 3, 19)
    return dict(num1=ri(r, 1, int(d) - 1), num2=ri(r, 1, int(d)), den=d)


C("add_rational_expressions_same_denom", s_addsame, lambda v: {"sum_num": v["num1"] + v["num2"], "sum_den": v["den"]}, [
    lambda v, S: f"What is {ffrac(v['num1'])}/{ffrac(v['den'])} plus {ffrac(v['num2'])}/{ffrac(v['den'])}?",
    lambda v, S: f"Find the sum of the fractions {v['num1']}/{v['den']} and {v['num2']}/{v['den']}.",
    lambda v, S: f"Add {v['num1']}/{v['den']} to {v['num2']}/{v['den']}.",
], alts=lambda v: [("fraction_arithmetic", {"a": v["num1"], "b": v["den"], "c": v["num2"], "d": v["den"], "op": "+"})],
  quals=False)


def s_frac(r):
    while True:
        v = dict(a=ri(r, -9, 12, nz=True), b=ri(r, 2, 12), c=ri(r, 1, 12), d=ri(r, 2, 12), op=r.choice("+-*/"))
        if v["a"] < 0 and r.random() < 0.7:
            v["a"] = -v["a"]
        if F(int(v["a"]), int(v["b"])).denominator != v["b"] and r.random() < 0.5:
            continue
        return v


def o_frac(v):
    x, y = F(int(v["a"]), int(v["b"])), F(int(v["c"]), int(v["d"]))
    z = {"+": x + y, "-": x - y, "*": x * y, "/": x / y}[v["op"]]
    return {"numerator": F(z.numerator), "denominator": F(z.denominator), "value": z}


OPW = {"+": ["plus", "added to"], "-": ["minus"], "*": ["times", "multiplied by"], "/": ["divided by"]}


def a_frac(v):
    if v["op"] == "*":
        return [("multiply_rational_expressions", {"num1": v["a"], "den1": v["b"], "num2": v["c"], "den2": v["d"]})]
    if v["op"] == "+" and v["b"] == v["d"]:
        return [("add_rational_expressions_same_denom", {"num1": v["a"], "num2": v["c"], "den": v["b"]})]
    return []


C("fraction_arithmetic", s_frac, o_frac, [
    lambda v, S: f"What is {ffrac(v['a'])}/{ffrac(v['b'])} {S.rng.choice(OPW[v['op']])} {ffrac(v['c'])}/{ffrac(v['d'])}?",
    lambda v, S: f"Work out ({ffrac(v['a'])}/{ffrac(v['b'])}) {v['op']} ({ffrac(v['c'])}/{ffrac(v['d'])}) and simplify.",
    lambda v, S: f"Give ({ffrac(v['a'])}/{ffrac(v['b'])}) {v['op']} ({ffrac(v['c'])}/{ffrac(v['d'])}) as a fraction in simplest form.",
], nps=[(lambda v, S: f"{ffrac(v['a'])}/{ffrac(v['b'])} {S.rng.choice(OPW[v['op']])} {ffrac(v['c'])}/{ffrac(v['d'])}", "value", None)],
  alts=a_frac)


def s_mulrat(r):
    return dict(num1=ri(r, 1, 9), den1=ri(r, 2, 11), num2=ri(r, 1, 9), den2=ri(r, 2, 11))


C("multiply_rational_expressions", s_mulrat,
  lambda v: {"prod_num": v["num1"] * v["num2"], "prod_den": v["den1"] * v["den2"]}, [
    lambda v, S: f"What is {v['num1']}/{v['den1']} times {v['num2']}/{v['den2']}?",
    lambda v, S: f"Find the product of the fractions {v['num1']}/{v['den1']} and {v['num2']}/{v['den2']}.",
    lambda v, S: f"Multiply {v['num1']}/{v['den1']} and {v['num2']}/{v['den2']} together.",
], alts=lambda v: [("fraction_arithmetic", {"a": v["num1"], "b": v["den1"], "c": v["num2"], "d": v["den2"], "op": "*"})],
  quals=False)

# ---------------------------------------------------------------- sequences


def s_arith(r):
    return dict(a1=ri(r, -20, 30), d=r.choice([ri(r, -9, 12, nz=True), rd(r, -3, 3, 1, nz=True)]), n=ri(r, 3, 40))


def o_arith(v):
    an = v["a1"] + (v["n"] - 1) * v["d"]
    return {"an": an, "sn": v["n"] * (v["a1"] + an) / 2}


C("arithmetic_sequence", s_arith, o_arith, [
    (lambda v, S: f"An arithmetic sequence starts at {S.n(v['a1'])} and each term is {S.n(v['d'])} more than the one before. What is term number {S.n(v['n'])}?", {"asks": "an"}),
    (lambda v, S: f"What is the sum of the first {S.n(v['n'])} terms of the arithmetic sequence with first term {S.n(v['a1'])} and common difference {S.n(v['d'])}?", {"asks": "sn"}),
    (lambda v, S: f"For the arithmetic progression with {S.eqs(v, ['a1', 'd'])}, find the {ordinal(v['n'])} term.", {"asks": "an"}),
    (lambda v, S: f"Arithmetic sequence: {S.eqs(v, ['a1', 'd', 'n'])}. Find a_n and the partial sum S_n.", {}),
], nps=[
    (lambda v, S: f"the {ordinal(v['n'])} term of an arithmetic sequence whose first term is {S.n(v['a1'])} and whose common difference is {S.n(v['d'])}", "an", None),
    (lambda v, S: f"the sum of the first {S.n(v['n'])} terms of an arithmetic series with first term {S.n(v['a1'])} and common difference {S.n(v['d'])}", "sn", None),
])


def s_geo(r):
    return dict(g1=r.choice([ri(r, 1, 12), ri(r, -8, -1)]), q=r.choice([ri(r, 2, 4), ri(r, -3, -2), F(1, 2), F(3, 2)]), n=ri(r, 3, 9))


def o_geo(v):
    need(v["q"] != 1)
    gn = v["g1"] * v["q"] ** int(v["n"] - 1)
    return {"gn": gn, "sn": v["g1"] * (1 - v["q"] ** int(v["n"])) / (1 - v["q"])}


C("geometric_sequence", s_geo, o_geo, [
    (lambda v, S: f"What is the {ordinal(v['n'])} term of the geometric sequence whose first term is {S.n(v['g1'])} and common ratio is {fnum(v['q'])}?", {"asks": "gn"}),
    (lambda v, S: f"A geometric progression has first term {S.n(v['g1'])} and ratio {fnum(v['q'])}. Find the sum of its first {S.n(v['n'])} terms.", {"asks": "sn"}),
    (lambda v, S: f"Geometric sequence with {S.eqs(v, ['g1', 'q', 'n'])}: find g_n and S_n.", {}),
    (lambda v, S: f"Each term of a sequence is {fnum(v['q'])} times the previous one and the first term is {S.n(v['g1'])}. What is term {S.n(v['n'])}?", {"asks": "gn"}),
], nps=[
    (lambda v, S: f"the {ordinal(v['n'])} term of a geometric sequence with first term {S.n(v['g1'])} and common ratio {fnum(v['q'])}", "gn", None),
])


def s_inf(r):
    return dict(a=r.choice([ri(r, 1, 40), ri(r, -20, -1)]), r=r.choice([F(1, 2), F(1, 3), F(1, 4), F(-1, 2), F(2, 3), F(3, 4), F(-1, 3), F(1, 5), F(2, 5)]))


def q_inf_list(v, S):
    a, q = v["a"], v["r"]
    terms = [a * q ** i for i in range(4)]
    parts = [ffrac(terms[0])]
    for t in terms[1:]:
        parts.append(("- " if t < 0 else "+ ") + ffrac(abs(t)))
    return f"What does the infinite series {' '.join(parts)} + ... add up to?"


C("infinite_geometric_series", s_inf, lambda v: {"sum": v["a"] / (1 - v["r"])}, [
    (lambda v, S: f"Find the sum to infinity of the geometric series with first term {S.n(v['a'])} and common ratio {ffrac(v['r'])}.", {"asks": "sum"}),
    (lambda v, S: f"An infinite geometric series has {S.eqs(v, ['a', 'r'])}. What is its sum?", {"asks": "sum"}),
    (lambda v, S: f"If a geometric series starts at {S.n(v['a'])} and each term is multiplied by {ffrac(v['r'])}, what is the sum of all its terms?", {"asks": "sum"}),
], nps=[(lambda v, S: f"the sum of the infinite geometric series with first term {S.n(v['a'])} and ratio {ffrac(v['r'])}", "sum", None)])

# ---------------------------------------------------------------- rates of change and lines


def s_arcdef(r):
    while True:
        v = dict(x_start=ri(r, -6, 6), f_x_start=ri(r, -20, 30), x_end=ri(r, -6, 12), f_x_end=ri(r, -20, 40))
        if v["x_end"] != v["x_start"]:
            return v


def o_arc(v):
    return {"arc": (v["f_x_end"] - v["f_x_start"]) / (v["x_end"] - v["x_start"])}


C("average_rate_of_change_definition", s_arcdef, o_arc, [
    (lambda v, S: f"Given f({fnum(v['x_start'])}) = {fnum(v['f_x_start'])} and f({fnum(v['x_end'])}) = {fnum(v['f_x_end'])}, find the average rate of change of f over that interval.", {"asks": "arc"}),
    (lambda v, S: f"A function has f({fnum(v['x_start'])}) = {fnum(v['f_x_start'])} and f({fnum(v['x_end'])}) = {fnum(v['f_x_end'])}. What is its average rate of change between x = {fnum(v['x_start'])} and x = {fnum(v['x_end'])}?", {"asks": "arc"}),
    (lambda v, S: f"How fast does f change on average from x = {fnum(v['x_start'])} to x = {fnum(v['x_end'])} if f({fnum(v['x_start'])}) = {fnum(v['f_x_start'])} and f({fnum(v['x_end'])}) = {fnum(v['f_x_end'])}?", {"asks": "arc"}),
], nps=[(lambda v, S: f"the average rate of change of f between x = {fnum(v['x_start'])} and x = {fnum(v['x_end'])}, where f({fnum(v['x_start'])}) = {fnum(v['f_x_start'])} and f({fnum(v['x_end'])}) = {fnum(v['f_x_end'])}", "arc", None)],
  alts=lambda v: [("average_rate_of_change_linear", {"x1": v["x_start"], "y1": v["f_x_start"], "x2": v["x_end"], "y2": v["f_x_end"]}, "m")])


def s_pts(r):
    while True:
        v = dict(x1=ri(r, -9, 9), y1=ri(r, -9, 12), x2=ri(r, -9, 12), y2=ri(r, -12, 12))
        if v["x1"] != v["x2"] and (v["x1"], v["y1"]) != (v["x2"], v["y2"]):
            return v


C("average_rate_of_change_linear", s_pts, lambda v: {"m": (v["y2"] - v["y1"]) / (v["x2"] - v["x1"])}, [
    (lambda v, S: f"What is the average rate of change from the point {pt(v['x1'], v['y1'])} to the point {pt(v['x2'], v['y2'])}?", {"asks": "m"}),
    (lambda v, S: f"Compute the average rate of change between {pt(v['x1'], v['y1'])} and {pt(v['x2'], v['y2'])}.", {"asks": "m"}),
    (lambda v, S: f"Going from {pt(v['x1'], v['y1'])} to {pt(v['x2'], v['y2'])}, what is the average rate of change?", {"asks": "m"}),
], nps=[(lambda v, S: f"the average rate of change between the points {pt(v['x1'], v['y1'])} and {pt(v['x2'], v['y2'])}", "m", None)],
  alts=lambda v: [("line_through_two_points", dict(v), "m"),
                  ("average_rate_of_change_definition", {"x_start": v["x1"], "f_x_start": v["y1"], "x_end": v["x2"], "f_x_end": v["y2"]}, "arc")])


def o_line2(v):
    m = (v["y2"] - v["y1"]) / (v["x2"] - v["x1"])
    return {"m": m, "k": v["y1"] - m * v["x1"]}


C("line_through_two_points", s_pts, o_line2, [
    lambda v, S: f"What is the equation of the line passing through {pt(v['x1'], v['y1'])} and {pt(v['x2'], v['y2'])}?",
    lambda v, S: f"Find the slope-intercept form of the line through the points {pt(v['x1'], v['y1'])} and {pt(v['x2'], v['y2'])}.",
    lambda v, S: f"Which line goes through {pt(v['x1'], v['y1'])} and {pt(v['x2'], v['y2'])}? Give it as y = mx + b.",
    (lambda v, S: f"What is the y-intercept of the line that passes through {pt(v['x1'], v['y1'])} and {pt(v['x2'], v['y2'])}?", {"asks": "k"}),
], nps=[(lambda v, S: f"the y-intercept of the line through {pt(v['x1'], v['y1'])} and {pt(v['x2'], v['y2'])}", "k", None)])


def s_slopept(r):
    return dict(m=r.choice([ri(r, -6, 6, nz=True), rd(r, -3, 3, 1, nz=True)]), x1=ri(r, -8, 8), y1=ri(r, -10, 15))


C("convert_to_slope_intercept", s_slopept, lambda v: {"b": v["y1"] - v["m"] * v["x1"]}, [
    (lambda v, S: f"What is the y-intercept of the line through {pt(v['x1'], v['y1'])} with slope {S.n(v['m'])}?", {"asks": "b"}),
    (lambda v, S: f"A line of slope {S.n(v['m'])} goes through the point {pt(v['x1'], v['y1'])}. Find b in y = mx + b.", {"asks": "b"}),
    (lambda v, S: f"Find where the line with gradient {S.n(v['m'])} passing through {pt(v['x1'], v['y1'])} crosses the y-axis.", {"asks": "b"}),
], nps=[(lambda v, S: f"the y-intercept of the line with slope {S.n(v['m'])} that passes through {pt(v['x1'], v['y1'])}", "b", None)])


def s_lineint(r):
    while True:
        a, b = ri(r, -8, 8, nz=True), ri(r, -8, 8, nz=True)
        return dict(a=a, b=b, c=ri(r, -24, 24, nz=True))


def o_lineint(v):
    return {"x_intercept": v["c"] / v["a"], "y_intercept": v["c"] / v["b"], "slope": -v["a"] / v["b"]}


def eq_axby(v):
    return f"{poly([v['a'], 0])}{(' + ' if v['b'] > 0 else ' - ') + (fnum(abs(v['b'])) if abs(v['b']) != 1 else '') + 'y'} = {fnum(v['c'])}"


C("line_intercepts", s_lineint, o_lineint, [
    lambda v, S: f"Where does the line {eq_axby(v)} cross the axes?",
    lambda v, S: f"Find the x-intercept and the y-intercept of {eq_axby(v)}.",
    (lambda v, S: f"What is the x-intercept of the line {eq_axby(v)}?", {"asks": "x_intercept"}),
    (lambda v, S: f"At what point does {eq_axby(v)} meet the y-axis?", {"asks": "y_intercept"}),
], nps=[(lambda v, S: f"the y-intercept of the line {eq_axby(v)}", "y_intercept", None)])


def s_perp(r):
    return dict(m=r.choice([ri(r, -9, 9, nz=True), rd(r, -4, 4, 1, nz=True), F(r.choice([1, 2, 3, -2, -3]), r.choice([3, 4, 5]))]))


def mtext(m):
    return ffrac(m) if not __import__("common").terminating(m) else fnum(m)


C("perpendicular_lines_slope_product", s_perp, lambda v: {"m_perp": -1 / v["m"]}, [
    (lambda v, S: f"A line has gradient {mtext(v['m'])}. Find the gradient of any line perpendicular to it.", {"asks": "m_perp"}),
    (lambda v, S: f"Line L has slope {mtext(v['m'])}. What is the slope of a line at right angles to L?", {"asks": "m_perp"}),
    (lambda v, S: f"What slope is perpendicular to a slope of {mtext(v['m'])}?", {"asks": "m_perp"}),
], nps=[(lambda v, S: f"the slope of a line perpendicular to a line of slope {mtext(v['m'])}", "m_perp", None)])

# ---------------------------------------------------------------- polynomials


def s_binom(r):
    while True:
        v = dict(a=ri(r, -4, 5, nz=True), b=ri(r, -5, 5, nz=True), n=ri(r, 2, 9))
        v["k"] = ri(r, 0, int(v["n"]))
        return v


def o_binom(v):
    n, k = int(v["n"]), int(v["k"])
    return {"coefficient": F(math.comb(n, k)) * v["a"] ** k * v["b"] ** (n - k), "binomial": F(math.comb(n, k))}


def xpow(k):
    return "x" if k == 1 else f"x^{int(k)}"


def q_binom(v, S):
    k = int(v["k"])
    e = f"({lin(v['a'], v['b'])})^{int(v['n'])}"
    if k == 0:
        return f"Find the constant term in the expansion of {e}."
    return f"What is the coefficient of {xpow(k)} in the expansion of {e}?"


C("binomial_coefficient_term", s_binom, o_binom, [
    (q_binom, {"asks": "coefficient"}),
    (lambda v, S: f"When {'(' + lin(v['a'], v['b']) + ')'}^{int(v['n'])} is expanded, what number multiplies {xpow(v['k']) if v['k'] else 'x^0'}?", {"asks": "coefficient"}),
    (lambda v, S: f"In the binomial expansion of ({lin(v['a'], v['b'])})^{int(v['n'])}, find the coefficient of the {xpow(v['k']) if v['k'] else 'x^0'} term.", {"asks": "coefficient"}),
], nps=[(lambda v, S: f"the coefficient of {xpow(v['k']) if v['k'] else 'x^0'} in ({lin(v['a'], v['b'])})^{int(v['n'])}", "coefficient", None)])


def s_binprod(r):
    return dict(a=ri(r, -4, 5, nz=True), b=ri(r, -9, 9, nz=True), c=ri(r, -4, 5, nz=True), d=ri(r, -9, 9, nz=True))


C("binomial_product", s_binprod, lambda v: {"p2": v["a"] * v["c"], "p1": v["a"] * v["d"] + v["b"] * v["c"], "p0": v["b"] * v["d"]}, [
    lambda v, S: f"Multiply out ({lin(v['a'], v['b'])})({lin(v['c'], v['d'])}).",
    lambda v, S: f"What do you get when you expand ({lin(v['a'], v['b'])})({lin(v['c'], v['d'])})?",
    lambda v, S: f"Find the product of {lin(v['a'], v['b'])} and {lin(v['c'], v['d'])}.",
    lambda v, S: f"Expand and simplify ({lin(v['a'], v['b'])})({lin(v['c'], v['d'])}).",
], quals=False)


def s_roots3(r):
    while True:
        rs = sorted(r.sample(range(-6, 7), 3))
        a = r.choice([1, 1, 1, 2, -1])
        c = sp.Poly(a * sp.prod([sp.Symbol("x") - t for t in rs]), sp.Symbol("x")).all_coeffs()
        return dict(a=F(int(c[0])), b=F(int(c[1])), c=F(int(c[2])), d=F(int(c[3])), roots=rs)


def o_cubic(v):
    x = sp.Symbol("x")
    p = sp.Poly([sp.Rational(str(v[s])) for s in "abcd"], x)
    rts = [mp.mpf(str(sp.N(t, 40))) for t in sp.real_roots(p)]
    need(len(set(mp.nstr(t, 25) for t in rts)) == 3)
    rts.sort()
    return {"x1": rts[0], "x2": rts[1], "x3": rts[2]}


def eq3(v):
    return poly([v["a"], v["b"], v["c"], v["d"]]) + " = 0"


C("cubic_roots", s_roots3, o_cubic, [
    lambda v, S: f"Find all solutions of {eq3(v)}.",
    lambda v, S: f"What are the roots of the cubic {eq3(v)}?",
    lambda v, S: f"Solve the cubic equation with coefficients {S.eqs(v, ['a', 'b', 'c', 'd'])}.",
    lambda v, S: f"For which x does {eq3(v)} hold?",
], alts=lambda v: [("rational_roots", {"coefficients": [v["a"], v["b"], v["c"], v["d"]]})], quals=False)


def s_roots4(r):
    while True:
        if r.random() < 0.4:
            p, q = r.sample([1, 4, 9, 16], 2)
            rs = sorted([-int(math.isqrt(p)), int(math.isqrt(p)), -int(math.isqrt(q)), int(math.isqrt(q))])
        else:
            rs = sorted(r.sample(range(-5, 6), 4))
        x = sp.Symbol("x")
        c = sp.Poly(sp.prod([x - t for t in rs]), x).all_coeffs()
        return dict(a=F(int(c[0])), b=F(int(c[1])), c=F(int(c[2])), d=F(int(c[3])), e=F(int(c[4])), roots=rs)


def o_quartic(v):
    x = sp.Symbol("x")
    rts = sorted(mp.mpf(str(sp.N(t, 40))) for t in sp.real_roots(sp.Poly([sp.Rational(str(v[s])) for s in "abcde"], x)))
    need(len(set(mp.nstr(t, 25) for t in rts)) == 4)
    return {f"x{i + 1}": t for i, t in enumerate(rts)}


C("quartic_roots", s_roots4, o_quartic, [
    lambda v, S: f"Find all real roots of {poly([v[s] for s in 'abcde'])} = 0.",
    lambda v, S: f"Solve the quartic equation {poly([v[s] for s in 'abcde'])} = 0.",
    lambda v, S: f"What values of x make {poly([v[s] for s in 'abcde'])} equal to zero?",
], alts=lambda v: [("rational_roots", {"coefficients": [v[s] for s in "abcde"]})], quals=False)


def s_quad(r):
    while True:
        a = r.choice([F(1), F(1), F(2), F(3), F(-1), F(-2)])
        b, c = ri(r, -12, 12), ri(r, -20, 20)
        D = b * b - 4 * a * c
        if D > 0:
            return dict(a=a, b=b, c=c)


def o_quad(v):
    a, b, c = (mpq(v[s]) for s in "abc")
    D = b * b - 4 * a * c
    need(D > 0)
    rts = sorted([(-b - mp.sqrt(D)) / (2 * a), (-b + mp.sqrt(D)) / (2 * a)])
    return {"x1": rts[0], "x2": rts[1], "discriminant": v["b"] ** 2 - 4 * v["a"] * v["c"]}


def a_quad(v):
    out = []
    if v["a"] == 1:
        out.append(("factor_monic_quadratic", {"b": v["b"], "c": v["c"]}))
    out.append(("rational_roots", {"coefficients": [v["a"], v["b"], v["c"]]}))
    return out


C("quadratic_roots", s_quad, o_quad, [
    lambda v, S: f"What are the solutions of {poly([v['a'], v['b'], v['c']])} = 0?",
    lambda v, S: f"Find x if {poly([v['a'], v['b'], v['c']])} = 0.",
    lambda v, S: f"Solve the quadratic equation ax^2 + bx + c = 0 with {S.eqs(v, ['a', 'b', 'c'])}.",
    lambda v, S: f"Use the quadratic formula to solve {poly([v['a'], v['b'], v['c']])} = 0.",
], alts=a_quad, quals=False)


C("quadratic_discriminant", s_quad, lambda v: {"discriminant": v["b"] ** 2 - 4 * v["a"] * v["c"]}, [
    (lambda v, S: f"Compute the discriminant of {poly([v['a'], v['b'], v['c']])}.", {"asks": "discriminant"}),
    (lambda v, S: f"What is b^2 - 4ac for the quadratic {poly([v['a'], v['b'], v['c']])} = 0?", {"asks": "discriminant"}),
    (lambda v, S: f"Find the discriminant of the quadratic with {S.eqs(v, ['a', 'b', 'c'])}.", {"asks": "discriminant"}),
], nps=[(lambda v, S: f"the discriminant of {poly([v['a'], v['b'], v['c']])}", "discriminant", None)],
  alts=lambda v: [("quadratic_roots", {"a": v["a"], "b": v["b"], "c": v["c"]}, "discriminant")])


def s_qineq(r):
    v = s_quad(r)
    v["rel"] = r.choice(["<", "<=", ">", ">="])
    return v


def o_qineq(v):
    o = o_quad(v)
    return {"r1": o["x1"], "r2": o["x2"]}


C("quadratic_inequality", s_qineq, o_qineq, [
    lambda v, S: f"For which x is {poly([v['a'], v['b'], v['c']])} {v['rel']} 0?",
    lambda v, S: f"Solve {poly([v['a'], v['b'], v['c']])} {v['rel']} 0.",
    lambda v, S: f"Find the solution set of the quadratic inequality {poly([v['a'], v['b'], v['c']])} {v['rel']} 0.",
], quals=False)


def s_monic(r):
    p, q = ri(r, -9, 9), ri(r, -9, 9)
    return dict(b=p + q, c=p * q)


def o_monic(v):
    b, c = mpq(v["b"]), mpq(v["c"])
    D = b * b - 4 * c
    need(D >= 0)
    return {"p": (b + mp.sqrt(D)) / 2, "q": (b - mp.sqrt(D)) / 2}


C("factor_monic_quadratic", s_monic, o_monic, [
    lambda v, S: f"Factorise {poly([1, v['b'], v['c']])}.",
    lambda v, S: f"Write {poly([1, v['b'], v['c']])} as a product of two binomials.",
    lambda v, S: f"Factor the trinomial {poly([1, v['b'], v['c']])}.",
], alts=lambda v: [("factor_quadratic_integer", {"a": F(1), "b": v["b"], "c": v["c"]}),
                   ("quadratic_roots", {"a": F(1), "b": v["b"], "c": v["c"]})], quals=False)


def s_facint(r):
    while True:
        p, q, rr, s = ri(r, 1, 4), ri(r, -7, 7, nz=True), ri(r, 1, 4), ri(r, -7, 7, nz=True)
        g = r.choice([1, 1, 1, 2, -1, 3])
        a, b, c = g * p * rr, g * (p * s + q * rr), g * q * s
        if math.gcd(int(p), int(q)) == 1 and math.gcd(int(rr), int(s)) == 1 and (p, q) != (rr, s):
            return dict(a=a, b=b, c=c)


def o_facint(v):
    x = sp.Symbol("x")
    a, b, c = (int(v[s]) for s in "abc")
    g = math.gcd(math.gcd(a, b), c) * (1 if a > 0 else -1)
    fl = sp.factor_list(sp.Poly([a // g, b // g, c // g], x))
    facs = []
    for f, m in fl[1]:
        cf = sp.Poly(f, x).all_coeffs()
        need(len(cf) == 2)
        facs += [(F(int(cf[0])), F(int(cf[1])))] * m
    need(len(facs) == 2 and fl[0] == 1)
    return {"g": F(g), "p,q|r,s": [list(facs[0]), list(facs[1])]}


C("factor_quadratic_integer", s_facint, o_facint, [
    lambda v, S: f"Factor {poly([v['a'], v['b'], v['c']])} completely over the integers.",
    lambda v, S: f"Factorise {poly([v['a'], v['b'], v['c']])} using integer coefficients.",
    lambda v, S: f"Write {poly([v['a'], v['b'], v['c']])} as a product of linear factors with whole-number coefficients.",
], alts=lambda v: [("quadratic_roots", {"a": v["a"], "b": v["b"], "c": v["c"]})] +
  ([("factor_monic_quadratic", {"b": v["b"], "c": v["c"]})] if v["a"] == 1 else []), quals=False)


def s_vertex(r):
    return dict(a=r.choice([F(1), F(2), F(-1), F(3), F(-2), F(1, 2)]), b=ri(r, -12, 12, nz=True), c=ri(r, -15, 15))


C("vertex_form", s_vertex, lambda v: {"h": -v["b"] / (2 * v["a"]), "k": v["c"] - v["b"] ** 2 / (4 * v["a"])}, [
    lambda v, S: f"What is the vertex of the parabola y = {poly([v['a'], v['b'], v['c']])}?",
    lambda v, S: f"Complete the square to write y = {poly([v['a'], v['b'], v['c']])} in vertex form.",
    lambda v, S: f"Find the turning point of y = {poly([v['a'], v['b'], v['c']])}.",
], quals=False)


def s_rr(r):
    while True:
        deg = r.choice([2, 3, 3, 4])
        x = sp.Symbol("x")
        lead = r.choice([1, 2, 3])
        rs = [F(r.randint(-5, 5)) for _ in range(deg - 1)] + [F(r.choice([-3, -1, 1, 3]), lead)]
        p = sp.Poly(sp.prod([lead * x - int(rs[-1] * lead)] + [x - int(t) for t in rs[:-1]]), x)
        c = [F(int(t)) for t in p.all_coeffs()]
        if c[-1] != 0:
            return dict(coefficients=c)


def o_rr(v):
    x = sp.Symbol("x")
    p = sp.Poly([int(t) for t in v["coefficients"]], x)
    rts = sorted({sp.Rational(t) for t in sp.roots(p) if t.is_rational})
    return {"count": F(len(rts)), "roots": [F(str(t)) for t in rts]}


C("rational_roots", s_rr, o_rr, [
    lambda v, S: f"List all rational zeros of {poly(v['coefficients'])}.",
    lambda v, S: f"Use the rational root theorem to find the rational roots of {poly(v['coefficients'])} = 0.",
    lambda v, S: f"Which rational numbers are roots of {poly(v['coefficients'])}?",
], quals=False)


def s_sdiv(r):
    deg = r.choice([2, 3, 3, 4])
    c = [ri(r, 1, 4)] + [ri(r, -8, 8) for _ in range(deg)]
    return dict(coefficients=c, r=ri(r, -4, 4, nz=True))


def o_sdiv(v):
    q = []
    acc = F(0)
    for c in v["coefficients"]:
        acc = acc * v["r"] + c
        q.append(acc)
    return {"quotient": q[:-1], "remainder": q[-1]}


C("synthetic_division", s_sdiv, o_sdiv, [
    lambda v, S: f"Use synthetic division to divide {poly(v['coefficients'])} by {shift('x', v['r'])}.",
    (lambda v, S: f"What is the remainder when {poly(v['coefficients'])} is divided by {shift('x', v['r'])}?", {"asks": "remainder",
      "alts": lambda v: [("evaluate_function", {"expression": poly(v["coefficients"]), "x": v["r"]}, "value")]}),
    lambda v, S: f"Find the quotient and remainder of ({poly(v['coefficients'])}) / ({shift('x', v['r'])}) by synthetic division.",
], nps=[(lambda v, S: f"the remainder when {poly(v['coefficients'])} is divided by {shift('x', v['r'])}", "remainder", None)],
  alts=lambda v: [("polynomial_long_division", {"dividend": v["coefficients"], "divisor": [F(1), -v["r"]]}, "remainder")])


def s_pdiv(r):
    dd = r.choice([1, 2])
    dv = [ri(r, 1, 3)] + [ri(r, -5, 5) for _ in range(dd)]
    nd = r.randint(dd + 1, 4)
    dn = [ri(r, 1, 6)] + [ri(r, -7, 7) for _ in range(nd)]
    return dict(dividend=dn, divisor=dv)


def o_pdiv(v):
    x = sp.Symbol("x")
    q, rem = sp.div(sp.Poly([sp.Rational(str(t)) for t in v["dividend"]], x), sp.Poly([sp.Rational(str(t)) for t in v["divisor"]], x))
    return {"quotient": [F(str(t)) for t in q.all_coeffs()], "remainder": [F(str(t)) for t in rem.all_coeffs()]}


C("polynomial_long_division", s_pdiv, o_pdiv, [
    lambda v, S: f"Divide {poly(v['dividend'])} by {poly(v['divisor'])}.",
    lambda v, S: f"What are the quotient and the remainder of ({poly(v['dividend'])}) ÷ ({poly(v['divisor'])})?",
    lambda v, S: f"Use polynomial long division on ({poly(v['dividend'])}) / ({poly(v['divisor'])}).",
], quals=False)


def s_pfrac(r):
    while True:
        r1, r2 = ri(r, -6, 6), ri(r, -6, 6)
        if r1 != r2:
            return dict(p=ri(r, -6, 9), q=ri(r, -9, 9), r1=r1, r2=r2)


def o_pfrac(v):
    return {"A": (v["p"] * v["r1"] + v["q"]) / (v["r1"] - v["r2"]), "B": (v["p"] * v["r2"] + v["q"]) / (v["r2"] - v["r1"])}


def swap_pfrac(v):
    return {"p": v["p"], "q": v["q"], "r1": v["r2"], "r2": v["r1"]}


C("partial_fractions_linear", s_pfrac, o_pfrac, [
    lambda v, S: f"Write ({lin(v['p'], v['q'])})/(({shift('x', v['r1'])})({shift('x', v['r2'])})) as partial fractions.",
    lambda v, S: f"Express ({lin(v['p'], v['q'])})/({poly([1, -(v['r1'] + v['r2']), v['r1'] * v['r2']])}) in partial fractions.",
    lambda v, S: f"Find A and B so that ({lin(v['p'], v['q'])})/(({shift('x', v['r1'])})({shift('x', v['r2'])})) = A/({shift('x', v['r1'])}) + B/({shift('x', v['r2'])}).",
], alts=lambda v: [("partial_fractions_linear", swap_pfrac(v))], quals=False)

# ---------------------------------------------------------------- complex numbers


def s_cpair(r):
    return dict(a=ri(r, -9, 9), b=ri(r, -9, 9, nz=True), c=ri(r, -9, 9), d=ri(r, -9, 9, nz=True))


def o_carith(v):
    z, w = complex(v["a"], v["b"]), None
    x = (v["a"], v["b"])
    y = (v["c"], v["d"])
    op = v["op"]
    if op == "+":
        re_, im_ = x[0] + y[0], x[1] + y[1]
    elif op == "-":
        re_, im_ = x[0] - y[0], x[1] - y[1]
    elif op == "*":
        re_, im_ = x[0] * y[0] - x[1] * y[1], x[0] * y[1] + x[1] * y[0]
    else:
        den = y[0] ** 2 + y[1] ** 2
        need(den != 0)
        re_, im_ = (x[0] * y[0] + x[1] * y[1]) / den, (x[1] * y[0] - x[0] * y[1]) / den
    return {"re": re_, "im": im_}


def s_carith(r):
    v = s_cpair(r)
    v["op"] = r.choice("+-*/")
    return v


CW = {"+": ["Add the complex numbers {z} and {w}.", "What is ({z}) + ({w})?"],
      "-": ["Subtract {w} from {z}.", "Work out ({z}) - ({w})."],
      "*": ["What is ({z}) times ({w})?", "Multiply {z} by {w}."],
      "/": ["Divide {z} by {w}.", "Compute ({z}) / ({w}) in the form a + bi."]}


def a_carith(v):
    if v["op"] == "*":
        return [("complex_product_modulus", {s: v[s] for s in "abcd"})]
    return []


C("complex_arithmetic", s_carith, o_carith, [
    lambda v, S: CW[v["op"]][0].format(z=cx(v["a"], v["b"]), w=cx(v["c"], v["d"])),
    lambda v, S: CW[v["op"]][1].format(z=cx(v["a"], v["b"]), w=cx(v["c"], v["d"])),
    lambda v, S: f"Simplify ({cx(v['a'], v['b'])}) {v['op']} ({cx(v['c'], v['d'])}).",
], alts=a_carith, quals=False)


def o_cprod(v):
    re_, im_ = v["a"] * v["c"] - v["b"] * v["d"], v["a"] * v["d"] + v["b"] * v["c"]
    return {"re": re_, "im": im_, "modulus": mp.sqrt(mpq(re_ * re_ + im_ * im_))}


C("complex_product_modulus", s_cpair, o_cprod, [
    lambda v, S: f"Find the product of {cx(v['a'], v['b'])} and {cx(v['c'], v['d'])}, and its modulus.",
    (lambda v, S: f"What is the modulus of ({cx(v['a'], v['b'])})({cx(v['c'], v['d'])})?", {"asks": "modulus"}),
    lambda v, S: f"Multiply ({cx(v['a'], v['b'])}) by ({cx(v['c'], v['d'])}) and give |z| of the result.",
], alts=lambda v: [("complex_arithmetic", {**{s: v[s] for s in "abcd"}, "op": "*"})], quals=False)


def s_cmod(r):
    while True:
        a, b = ri(r, -12, 12), ri(r, -12, 12)
        if a or b:
            return dict(a=a, b=b)


def o_cmod(v):
    a, b = mpq(v["a"]), mpq(v["b"])
    return {"modulus": mp.sqrt(a * a + b * b), "argument_deg": deg_of(mp.atan2(b, a)), "argument_rad": mp.atan2(b, a)}


C("complex_modulus_argument", s_cmod, o_cmod, [
    (lambda v, S: f"What is the modulus of {cx(v['a'], v['b'])}?", {"asks": "modulus"}),
    lambda v, S: f"Find |z| and arg z for z = {cx(v['a'], v['b'])}.",
    (lambda v, S: f"Express {cx(v['a'], v['b'])} in polar form.",
     {"alts": lambda v: [("rectangular_to_polar", {"x": v["a"], "y": v["b"]}, None)]}),
    (lambda v, S: f"What is the absolute value of the complex number {cx(v['a'], v['b'])}?", {"asks": "modulus"}),
], nps=[(lambda v, S: f"the modulus of the complex number {cx(v['a'], v['b'])}", "modulus", None)])


def s_croots(r):
    while True:
        a, b = ri(r, -16, 16), ri(r, -16, 16)
        if a or b:
            return dict(a=a, b=b, n=ri(r, 2, 6))


ROOTW = {2: "square", 3: "cube", 4: "fourth", 5: "fifth", 6: "sixth"}


def o_croots(v):
    a, b = mpq(v["a"]), mpq(v["b"])
    return {"modulus": mp.sqrt(a * a + b * b) ** (mp.mpf(1) / int(v["n"])), "count": v["n"]}


C("complex_nth_roots", s_croots, o_croots, [
    lambda v, S: f"What are the {ROOTW[int(v['n'])]} roots of {cx(v['a'], v['b'])}?",
    lambda v, S: f"Find all {ROOTW[int(v['n'])]} roots of the complex number {cx(v['a'], v['b'])}.",
    lambda v, S: f"Compute the {ordinal(v['n'])} roots of z = {cx(v['a'], v['b'])}.",
], quals=False)


def s_dm(r):
    while True:
        a, b = ri(r, -3, 3), ri(r, -3, 3, nz=True)
        return dict(a=a, b=b, n=ri(r, 2, 8))


def o_dm(v):
    z = mp.mpc(mpq(v["a"]), mpq(v["b"])) ** int(v["n"])
    return {"re": z.real, "im": z.imag, "modulus": abs(z)}


C("de_moivre_power", s_dm, o_dm, [
    lambda v, S: f"What is ({cx(v['a'], v['b'])})^{int(v['n'])}?",
    lambda v, S: f"Raise {cx(v['a'], v['b'])} to the power {S.n(v['n'])}.",
    lambda v, S: f"Use De Moivre's theorem to compute ({cx(v['a'], v['b'])})^{int(v['n'])}.",
], quals=False)

# ---------------------------------------------------------------- functions


def s_compose(r):
    return dict(a=ri(r, -6, 6, nz=True), b=ri(r, -9, 9), c=ri(r, -6, 6, nz=True), d=ri(r, -9, 9))


def o_compose(v):
    return {"m": v["a"] * v["c"], "k": v["a"] * v["d"] + v["b"]}


def gof(v):
    return {"a": v["c"], "b": v["d"], "c": v["a"], "d": v["b"]}


C("compose_linear_functions", s_compose, o_compose, [
    lambda v, S: f"Given f(x) = {lin(v['a'], v['b'])} and g(x) = {lin(v['c'], v['d'])}, what is f(g(x))?",
    lambda v, S: f"Let f(x) = {lin(v['a'], v['b'])} and g(x) = {lin(v['c'], v['d'])}. Find the composition f(g(x)).",
    (lambda v, S: f"If f(x) = {lin(v['a'], v['b'])} and g(x) = {lin(v['c'], v['d'])}, find g(f(x)).", {"inputs": gof}),
], quals=False)


def s_compval(r):
    fs = [lambda r: poly([ri(r, 1, 3), 0, ri(r, -5, 5)]), lambda r: lin(ri(r, -4, 5, nz=True), ri(r, -6, 6)),
          lambda r: poly([1, ri(r, -4, 4), ri(r, -5, 5)])]
    return dict(f=r.choice(fs)(r), g=r.choice(fs)(r), x=ri(r, -4, 5), order=r.choice(["f(g(x))", "g(f(x))"]))


def sexpr(t):
    return sp.sympify(t.replace("^", "**"), locals={"x": sp.Symbol("x")}, convert_xor=True) if False else \
        sp.parsing.sympy_parser.parse_expr(t.replace("^", "**"), transformations="all")


def o_compval(v):
    x = sp.Symbol("x")
    f, g = sexpr(v["f"]), sexpr(v["g"])
    outer, inner = (f, g) if v["order"] == "f(g(x))" else (g, f)
    iv = inner.subs(x, sp.Rational(str(v["x"])))
    val = outer.subs(x, iv)
    return {"inner": F(str(iv)), "value": F(str(val))}


def call(v):
    xs = fnum(v["x"])
    return f"f(g({xs}))" if v["order"] == "f(g(x))" else f"g(f({xs}))"


C("composite_function_value", s_compval, o_compval, [
    (lambda v, S: f"If f(x) = {v['f']} and g(x) = {v['g']}, what is {call(v)}?", {"asks": "value"}),
    (lambda v, S: f"Let f(x) = {v['f']} and g(x) = {v['g']}. Evaluate {call(v)}.", {"asks": "value"}),
    (lambda v, S: f"With g(x) = {v['g']} and f(x) = {v['f']}, compute {call(v)}.", {"asks": "value"}),
], nps=[(lambda v, S: f"{call(v)} when f(x) = {v['f']} and g(x) = {v['g']}", "value", None)])


def s_eval(r):
    kind = r.randrange(4)
    if kind == 0:
        e = poly([ri(r, -4, 5, nz=True), ri(r, -6, 6), ri(r, -9, 9)])
    elif kind == 1:
        e = poly([ri(r, 1, 3), ri(r, -3, 3), ri(r, -6, 6), ri(r, -9, 9)])
    elif kind == 2:
        e = f"({lin(ri(r, 1, 4), ri(r, -5, 5))})/({lin(1, ri(r, -5, 5, nz=True))})"
    else:
        e = f"sqrt({lin(ri(r, 1, 4), ri(r, 0, 9))}) + {ri(r, 1, 5)}"
    return dict(expression=e, x=ri(r, -3, 6), name=r.choice("fgh"))


def o_eval(v):
    x = sp.Symbol("x")
    val = sexpr(v["expression"]).subs(x, sp.Rational(str(v["x"])))
    need(val.is_real and val.is_finite)
    return {"value": mp.mpf(sp.N(val, 40))}


C("evaluate_function", s_eval, o_eval, [
    (lambda v, S: f"If {v['name']}(x) = {v['expression']}, what is {v['name']}({fnum(v['x'])})?", {"asks": "value"}),
    (lambda v, S: f"Compute {v['name']}({fnum(v['x'])}) where {v['name']}(x) = {v['expression']}.", {"asks": "value"}),
    (lambda v, S: f"Let {v['name']}(x) = {v['expression']}. Find {v['name']}({fnum(v['x'])}).", {"asks": "value"}),
    (lambda v, S: f"Evaluate the function {v['name']}(x) = {v['expression']} at x = {S.n(v['x'])}.", {"asks": "value"}),
], nps=[(lambda v, S: f"the value of {v['name']}(x) = {v['expression']} at x = {fnum(v['x'])}", "value", None)])


def s_inv(r):
    return dict(a=ri(r, -6, 6, nz=True), b=ri(r, -12, 12), y=ri(r, -10, 20))


C("inverse_linear_function", s_inv, lambda v: {"inv_slope": 1 / v["a"], "inv_intercept": -v["b"] / v["a"], "value": (v["y"] - v["b"]) / v["a"]}, [
    (lambda v, S: f"What is the inverse function of f(x) = {lin(v['a'], v['b'])}?", {"inputs": lambda v: {"a": v["a"], "b": v["b"]}, "drop": ["value"]}),
    (lambda v, S: f"Find f^-1(x) for f(x) = {lin(v['a'], v['b'])}.", {"inputs": lambda v: {"a": v["a"], "b": v["b"]}, "drop": ["value"]}),
    (lambda v, S: f"Given f(x) = {lin(v['a'], v['b'])}, compute f^-1({fnum(v['y'])}).", {"asks": "value"}),
    (lambda v, S: f"For f(x) = {lin(v['a'], v['b'])}, which x gives f(x) = {fnum(v['y'])}? Use the inverse function.", {"asks": "value"}),
], nps=[(lambda v, S: f"f^-1({fnum(v['y'])}) for f(x) = {lin(v['a'], v['b'])}", "value", None)])


def s_pw(r):
    c = ri(r, -2, 3)
    e1 = r.choice([lin(ri(r, -3, 4, nz=True), ri(r, -5, 5)), poly([1, 0, ri(r, -4, 4)])])
    e2 = r.choice([lin(ri(r, -3, 4, nz=True), ri(r, -5, 5)), poly([1, 0, ri(r, -4, 4)]), poly([2, ri(r, -3, 3), 0])])
    return dict(e1=e1, left_rel=r.choice(["<", "<="]), c=c, e2=e2, x=r.choice([c, c - ri(r, 1, 3), c + ri(r, 1, 3)]))


def o_pw(v):
    x = sp.Symbol("x")
    left = v["x"] < v["c"] or (v["left_rel"] == "<=" and v["x"] == v["c"])
    e = sexpr(v["e1"] if left else v["e2"])
    return {"value": F(str(e.subs(x, sp.Rational(str(v["x"]))))), "piece": F(1 if left else 2)}


def other_rel(rel):
    return ">=" if rel == "<" else ">"


C("piecewise_evaluate", s_pw, o_pw, [
    (lambda v, S: f"Let f(x) = {v['e1']} for x {v['left_rel']} {fnum(v['c'])} and {v['e2']} for x {other_rel(v['left_rel'])} {fnum(v['c'])}. Find f({fnum(v['x'])}).", {"asks": "value"}),
    (lambda v, S: f"f(x) = {v['e1']} when x {v['left_rel']} {fnum(v['c'])}, and {v['e2']} when x {other_rel(v['left_rel'])} {fnum(v['c'])}. What is f({fnum(v['x'])})?", {"asks": "value"}),
    (lambda v, S: f"Evaluate f({fnum(v['x'])}) for the piecewise function f(x) = {v['e1']} if x {v['left_rel']} {fnum(v['c'])}, {v['e2']} if x {other_rel(v['left_rel'])} {fnum(v['c'])}.", {"asks": "value"}),
], nps=[])


def s_gt(r):
    return dict(x0=ri(r, -6, 6), y0=ri(r, -6, 8), A=r.choice([F(1), F(2), F(3), F(-1), F(-2), F(1, 2)]),
                B=r.choice([F(1), F(1), F(2), F(3), F(-1), F(1, 2)]), h=ri(r, -4, 4), k=ri(r, -5, 5))


def o_gt(v):
    return {"x_new": v["x0"] / v["B"] + v["h"], "y_new": v["A"] * v["y0"] + v["k"]}


def gt_text(v):
    inner = shift("x", v["h"])
    if v["B"] != 1:
        inner = f"{'-' if v['B'] == -1 else ffrac(v['B'])}({inner})" if v["h"] != 0 else f"{'-' if v['B'] == -1 else ffrac(v['B'])}x"
    A = v["A"]
    pre = "" if A == 1 else "-" if A == -1 else ffrac(A)
    k = v["k"]
    tail = "" if k == 0 else (f" + {fnum(k)}" if k > 0 else f" - {fnum(-k)}")
    return f"y = {pre}f({inner}){tail}"


C("graph_transformation_point", s_gt, o_gt, [
    lambda v, S: f"The point {pt(v['x0'], v['y0'])} is on the graph of y = f(x). Where does it go on {gt_text(v)}?",
    lambda v, S: f"If {pt(v['x0'], v['y0'])} lies on y = f(x), what point lies on {gt_text(v)}?",
    lambda v, S: f"The graph of y = f(x) passes through {pt(v['x0'], v['y0'])}. Find the matching point on {gt_text(v)}.",
], quals=False)


def s_domain(r):
    kind = r.randrange(3)
    a, b = ri(r, -4, 5, nz=True), ri(r, -9, 9)
    if kind == 0:
        return dict(a=a, b=b, c=F(0), d=F(1), root_in_denominator=False, kind=kind)
    if kind == 1:
        while True:
            c, d = F(1), ri(r, -8, 8)
            if -d / c != -b / a:
                return dict(a=a, b=b, c=c, d=d, root_in_denominator=False, kind=kind)
    return dict(a=a, b=b, c=F(0), d=F(1), root_in_denominator=True, kind=kind)


def q_domain(v):
    rad_ = f"sqrt({lin(v['a'], v['b'])})"
    if v["kind"] == 0:
        return rad_
    if v["kind"] == 1:
        return f"{rad_}/({lin(v['c'], v['d'])})"
    return f"1/{rad_}"


C("domain_sqrt_over_linear", s_domain, lambda v: {"boundary": -v["b"] / v["a"]}, [
    lambda v, S: f"What is the domain of g(x) = {q_domain(v)}?",
    lambda v, S: f"State the domain of h(x) = {q_domain(v)} in interval notation.",
    lambda v, S: f"For which real x is f(x) = {q_domain(v)} defined?",
], inputs=lambda v: {s: v[s] for s in ("a", "b", "c", "d", "root_in_denominator")}, quals=False)

# ---------------------------------------------------------------- exponentials and logarithms


def s_expeq(r):
    b = r.choice([F(2), F(3), F(5), F(10), F(4), F(7)])
    y = r.choice([b ** ri(r, 2, 5), ri(r, 5, 500)])
    return dict(b=b, y=y)


def o_expeq(v):
    return {"x": mp.log(mpq(v["y"])) / mp.log(mpq(v["b"]))}


C("exponential_equation", s_expeq, o_expeq, [
    (lambda v, S: f"For what x is {fnum(v['b'])}^x = {fnum(v['y'])}?", {"asks": "x"}),
    (lambda v, S: f"Find x when {fnum(v['b'])}^x = {fnum(v['y'])}.", {"asks": "x"}),
    (lambda v, S: f"Solve for x: {fnum(v['b'])}^x = {fnum(v['y'])}", {"asks": "x"}),
], nps=[(lambda v, S: f"the solution of {fnum(v['b'])}^x = {fnum(v['y'])}", "x", None)],
  alts=lambda v: [("exponential_equation_general", {"a": F(1), "b": v["b"], "c": F(1), "d": F(0), "k": v["y"]}, "x"),
                  ("log_evaluate", {"b": v["b"], "x": v["y"]}, "value")])


def s_expgen(r):
    b = r.choice([F(2), F(3), F(5), F(10)])
    a = r.choice([F(1), F(2), F(3), F(5), F(4)])
    c = r.choice([F(1), F(2), F(3), F(-1), F(1, 2)])
    d = ri(r, -3, 3)
    k = a * b ** ri(r, 1, 4) if r.random() < 0.6 else a * ri(r, 2, 60)
    return dict(a=a, b=b, c=c, d=d, k=k, e=r.random() < 0.2)


def o_expgen(v):
    b = mp.e if v.get("e") else mpq(v["b"])
    return {"x": (mp.log(mpq(v["k"]) / mpq(v["a"])) / mp.log(b) - mpq(v["d"])) / mpq(v["c"])}


def expgen_text(v):
    base = "e" if v.get("e") else fnum(v["b"])
    ex = lin(v["c"], v["d"]) if True else ""
    ex = ex if ex not in ("x",) else "x"
    power = f"{base}^({ex})" if ex != "x" else f"{base}^x"
    pre = "" if v["a"] == 1 else f"{fnum(v['a'])}" + (" * " if not v.get("e") else "")
    return f"{pre}{power} = {fnum(v['k'])}"


def i_expgen(v):
    return {"a": v["a"], "b": F(mp.e) if False else (mp.e if v.get("e") else v["b"]), "c": v["c"], "d": v["d"], "k": v["k"]}


C("exponential_equation_general", s_expgen, o_expgen, [
    (lambda v, S: f"Solve {expgen_text(v)}.", {"asks": "x"}),
    (lambda v, S: f"Find x such that {expgen_text(v)}.", {"asks": "x"}),
    (lambda v, S: f"What value of x satisfies {expgen_text(v)}?", {"asks": "x"}),
], nps=[(lambda v, S: f"the solution of {expgen_text(v)}", "x", None)], inputs=i_expgen)


def s_logeval(r):
    kind = r.randrange(5)
    if kind == 0:
        b = r.choice([F(2), F(3), F(4), F(5)])
        return dict(b=b, x=b ** ri(r, -2, 6), kind=kind)
    if kind == 1:
        return dict(b=F(10), x=r.choice([F(1000), F(1, 100), ri(r, 2, 900)]), kind=kind)
    if kind == 2:
        return dict(b=None, x=ri(r, 2, 50), kind=kind)
    return dict(b=r.choice([F(2), F(3), F(6), F(8)]), x=ri(r, 2, 200), kind=kind)


def o_logeval(v):
    b = mp.e if v["b"] is None else mpq(v["b"])
    return {"value": mp.log(mpq(v["x"])) / mp.log(b)}


def q_logeval(v, S, form):
    if v["b"] is None:
        return [f"What is ln({fnum(v['x'])})?", f"Calculate the natural logarithm of {S.n(v['x'])}.", f"Evaluate ln {fnum(v['x'])}."][form]
    if v["b"] == 10 and form == 1:
        return f"What is the common logarithm of {fnum(v['x'])}?"
    if v["b"] == 10 and form == 2:
        return f"Evaluate log base ten of {fnum(v['x'])}."
    return [f"What is log base {S.n(v['b'])} of {fnum(v['x'])}?", f"Evaluate log_{fnum(v['b'])}({fnum(v['x'])}).",
            f"Compute the logarithm of {fnum(v['x'])} to base {S.n(v['b'])}."][form]


C("log_evaluate", s_logeval, o_logeval, [
    (lambda v, S: q_logeval(v, S, 0), {"asks": "value"}),
    (lambda v, S: q_logeval(v, S, 1), {"asks": "value"}),
    (lambda v, S: q_logeval(v, S, 2), {"asks": "value"}),
], nps=[(lambda v, S: (f"ln({fnum(v['x'])})" if v["b"] is None else f"log base {fnum(v['b'])} of {fnum(v['x'])}"), "value", None)],
  inputs=lambda v: {"b": mp.e if v["b"] is None else v["b"], "x": v["x"]},
  alts=lambda v: [("exponential_equation", {"b": mp.e if v["b"] is None else v["b"], "y": v["x"]}, "x")])


def s_logeq(r):
    b = r.choice([F(2), F(3), F(5), F(10), F(4)])
    return dict(b=b, c=r.choice([ri(r, -2, 6), F(1, 2), F(3, 2)]))


def q_logeq(v, S, form):
    b, c = v["b"], v["c"]
    if form == 0:
        return f"Solve log_{fnum(b)}(x) = {fnum(c)}."
    if form == 1:
        return f"If log base {S.n(b)} of x equals {S.n(c) if c.denominator == 1 else fnum(c)}, what is x?"
    return f"For what x does log_{fnum(b)} x = {fnum(c)}?"


C("logarithmic_equation", s_logeq, lambda v: {"x": mpq(v["b"]) ** mpq(v["c"])}, [
    (lambda v, S: q_logeq(v, S, 0), {"asks": "x"}),
    (lambda v, S: q_logeq(v, S, 1), {"asks": "x"}),
    (lambda v, S: q_logeq(v, S, 2), {"asks": "x"}),
], nps=[(lambda v, S: f"the solution of log base {fnum(v['b'])} of x = {fnum(v['c'])}", "x", None)],
  alts=lambda v: [("log_equation_linear_argument", {"b": v["b"], "c": F(1), "d": F(0), "k": v["c"]}, "x")])


def s_loglin(r):
    kind = r.randrange(4)
    b = {0: r.choice([F(2), F(3), F(5)]), 1: F(10), 2: None, 3: r.choice([F(2), F(4), F(6)])}[kind]
    return dict(b=b, c=r.choice([ri(r, 1, 6), ri(r, -3, -1)]), d=ri(r, -9, 9), k=ri(r, 1, 4), kind=kind)


def o_loglin(v):
    b = mp.e if v["b"] is None else mpq(v["b"])
    return {"x": (b ** mpq(v["k"]) - mpq(v["d"])) / mpq(v["c"])}


def q_loglin(v, S, form):
    arg = lin(v["c"], v["d"])
    if v["b"] is None:
        return [f"Solve ln({arg}) = {fnum(v['k'])}.", f"Find x if the natural log of ({arg}) is {S.n(v['k'])}.", f"What x satisfies ln({arg}) = {fnum(v['k'])}?"][form]
    if v["b"] == 10:
        return [f"Solve log({arg}) = {fnum(v['k'])}.", f"Find x if log base ten of ({arg}) = {fnum(v['k'])}.", f"What x satisfies log_10({arg}) = {fnum(v['k'])}?"][form]
    return [f"Solve log_{fnum(v['b'])}({arg}) = {fnum(v['k'])} for x.", f"Find x if log base {S.n(v['b'])} of ({arg}) = {fnum(v['k'])}.",
            f"What x satisfies log_{fnum(v['b'])}({arg}) = {fnum(v['k'])}?"][form]


C("log_equation_linear_argument", s_loglin, o_loglin, [
    (lambda v, S: q_loglin(v, S, 0), {"asks": "x"}),
    (lambda v, S: q_loglin(v, S, 1), {"asks": "x"}),
    (lambda v, S: q_loglin(v, S, 2), {"asks": "x"}),
], nps=[(lambda v, S: f"the x with log base {fnum(v['b']) if v['b'] else 'e'} of ({lin(v['c'], v['d'])}) equal to {fnum(v['k'])}", "x", None)],
  inputs=lambda v: {"b": mp.e if v["b"] is None else v["b"], "c": v["c"], "d": v["d"], "k": v["k"]},
  alts=lambda v: [("logarithmic_equation", {"b": v["b"], "c": v["k"]}, "x")] if v["c"] == 1 and v["d"] == 0 and v["b"] else [])


def s_loglaws(r):
    return dict(u=r.choice([ri(r, -3, 6, nz=True), rd(r, 0, 3, 1, nz=True)]), v=r.choice([ri(r, -3, 6, nz=True), rd(r, 0, 3, 1, nz=True)]),
                p=r.choice([F(1), F(2), F(3), F(1, 2), F(-1)]), q=r.choice([F(1), F(2), F(-1), F(-2), F(3), F(1, 3)]))


def powtxt(sym, p):
    if p == 1:
        return sym
    if p == F(1, 2):
        return f"sqrt({sym})"
    if p == F(1, 3):
        return f"cbrt({sym})" if False else f"{sym}^(1/3)"
    return f"{sym}^{fnum(p)}"


def loglaw_arg(v):
    num = [powtxt("M", v["p"])] if v["p"] > 0 else []
    den = [powtxt("M", -v["p"])] if v["p"] < 0 else []
    (num if v["q"] > 0 else den).append(powtxt("N", abs(v["q"])))
    t = " ".join(num) if num else "1"
    if den:
        t = f"{t}/{den[0]}" if len(den) == 1 else f"{t}/({' '.join(den)})"
    return t


C("log_laws_combine", s_loglaws, lambda v: {"value": v["p"] * v["u"] + v["q"] * v["v"]}, [
    (lambda v, S: f"Suppose log_b(M) = {fnum(v['u'])} and log_b(N) = {fnum(v['v'])}. What is log_b({loglaw_arg(v)})?", {"asks": "value"}),
    (lambda v, S: f"If log_b M = {fnum(v['u'])} and log_b N = {fnum(v['v'])}, evaluate log_b({loglaw_arg(v)}).", {"asks": "value"}),
    (lambda v, S: f"Given that log_b(N) = {fnum(v['v'])} and log_b(M) = {fnum(v['u'])}, use the laws of logarithms to find log_b({loglaw_arg(v)}).", {"asks": "value"}),
], nps=[])

# ---------------------------------------------------------------- growth, interest, decay


FREQ = {1: ["annually", "once a year", "yearly"], 2: ["semiannually", "twice a year"], 4: ["quarterly", "four times a year"],
        12: ["monthly", "every month"], 52: ["weekly"]}


def s_ci(r):
    return dict(principal=r.choice([ri(r, 100, 20000), F(r.randrange(5, 200) * 100)]),
                r=r.choice([F(r.randrange(1, 12)), F(r.randrange(10, 90), 10)]) / 100,
                n=F(r.choice([1, 2, 4, 12, 52])), t=r.choice([ri(r, 1, 30), F(r.randrange(3, 40), 2)]))


def o_ci(v):
    return {"amount": mpq(v["principal"]) * (1 + mpq(v["r"]) / mpq(v["n"])) ** (mpq(v["n"]) * mpq(v["t"]))}


def ci_rate(v, S):
    return S.pct(v["r"] * 100)


C("compound_interest", s_ci, o_ci, [
    (lambda v, S: f"If {S.n(v['principal'])} dollars is deposited at {ci_rate(v, S)} interest compounded {S.rng.choice(FREQ[int(v['n'])])} for {S.n(v['t'])} years, what is the balance?", {"asks": "amount"}),
    (lambda v, S: f"How much will {S.n(v['principal'])} grow to in {S.n(v['t'])} years at an annual rate of {ci_rate(v, S)} compounded {S.rng.choice(FREQ[int(v['n'])])}?", {"asks": "amount"}),
    (lambda v, S: f"An account starts with {S.n(v['principal'])}. The bank pays {ci_rate(v, S)} a year, compounded {int(v['n'])} times per year. What is in the account after {S.n(v['t'])} years?", {"asks": "amount"}),
    (lambda v, S: f"Compound interest: principal {S.n(v['principal'])}, annual rate {fnum(v['r'])}, {int(v['n'])} compounding periods a year, {S.n(v['t'])} years. Find the amount.", {"asks": "amount"}),
], nps=[(lambda v, S: f"the value after {S.n(v['t'])} years of {S.n(v['principal'])} invested at {ci_rate(v, S)} compounded {S.rng.choice(FREQ[int(v['n'])])}", "amount", None)],
  units={"time_in": {"t": "year"}})


def s_cg(r):
    grow = r.random() < 0.6
    k = F(r.randrange(1, 15), 100) * (1 if grow else -1)
    return dict(n0=r.choice([ri(r, 50, 5000), F(r.randrange(1, 50) * 100)]), k=k, t=r.choice([ri(r, 1, 30), rd(r, 0.5, 12, 1)]),
                unit=r.choice(["year", "hour", "day", "minute"]), grow=grow)


def o_cg(v):
    return {"amount": mpq(v["n0"]) * mp.exp(mpq(v["k"]) * mpq(v["t"]))}


def cg_verb(v):
    return "grows" if v["grow"] else "decays"


def plural(u, x=2):
    return u if Q(x) == 1 else u + "s"


C("continuous_growth", s_cg, o_cg, [
    (lambda v, S: f"A colony of {S.n(v['n0'])} bacteria {cg_verb(v)} continuously at {S.pct(abs(v['k']) * 100)} per {v['unit']}. How many are there after {S.n(v['t'])} {plural(v['unit'], v['t'])}?", {"asks": "amount"}),
    (lambda v, S: f"A substance of {S.n(v['n0'])} grams {cg_verb(v)} continuously at a rate of {S.pct(abs(v['k']) * 100)} per {v['unit']}. How much is there after {S.n(v['t'])} {plural(v['unit'], v['t'])}?", {"asks": "amount"}),
    (lambda v, S: f"Using N = N0 e^(kt) with {S.eqs({'N0': v['n0'], 'k': v['k'], 't': v['t']}, ['N0', 'k', 't'])}, find N.", {"asks": "amount"}),
    (lambda v, S: f"Starting from {S.n(v['n0'])}, a quantity changes continuously with rate constant k = {fnum(v['k'])} per {v['unit']}. Find its size after {S.n(v['t'])} {plural(v['unit'], v['t'])}.", {"asks": "amount"}),
], nps=[(lambda v, S: f"the size after {S.n(v['t'])} {plural(v['unit'], v['t'])} of a population of {S.n(v['n0'])} that {cg_verb(v)} continuously at {S.pct(abs(v['k']) * 100)} per {v['unit']}", "amount", None)],
  inputs=lambda v: {"n0": v["n0"], "k": v["k"], "t": v["t"]})


def s_dt(r):
    return dict(k=r.choice([F(r.randrange(1, 20), 100), F(r.randrange(5, 95), 1000)]), unit=r.choice(["year", "hour", "day"]))


C("doubling_time", s_dt, lambda v: {"td": mp.log(2) / mpq(v["k"])}, [
    (lambda v, S: f"How long does it take to double with a continuous growth constant of {fnum(v['k'])} per {v['unit']}?", {"asks": "td"}),
    (lambda v, S: f"For continuous growth with k = {fnum(v['k'])} per {v['unit']}, find the doubling time.", {"asks": "td"}),
    (lambda v, S: f"A population follows P = P0 e^({fnum(v['k'])}t), with t in {v['unit']}s. What is its doubling time?", {"asks": "td"}),
    (lambda v, S: f"Something grows continuously at {S.pct(v['k'] * 100)} per {v['unit']}. How many {v['unit']}s until it has doubled?", {"asks": "td"}),
], nps=[(lambda v, S: f"the doubling time for a continuous growth constant of {fnum(v['k'])} per {v['unit']}", "td", "unit")],
  inputs=lambda v: {"k": v["k"]})


def s_dtp(r):
    return dict(r=r.choice([ri(r, 1, 15), rd(r, 0.5, 9.5, 1)]), unit=r.choice(["year", "year", "month", "quarter"]))


def o_dtp(v):
    return {"doubling_time": mp.log(2) / mp.log(1 + mpq(v["r"]) / 100), "rule_of_70_estimate": 70 / mpq(v["r"])}


C("doubling_time_percent", s_dtp, o_dtp, [
    (lambda v, S: f"At {S.pct(v['r'])} interest per {v['unit']}, compounded each {v['unit']}, how many {v['unit']}s until the money doubles?", {"asks": "doubling_time"}),
    (lambda v, S: f"An economy grows {S.pct(v['r'])} a {v['unit']}. How long until it is twice its size?", {"asks": "doubling_time"}),
    (lambda v, S: f"What is the doubling time at a growth rate of r = {S.pct(v['r'])} per {v['unit']}?", {"asks": "doubling_time"}),
    (lambda v, S: f"How long does an investment take to double at {S.pct(v['r'])} per {v['unit']} compound growth?", {"asks": "doubling_time"}),
], nps=[(lambda v, S: f"the doubling time at {S.pct(v['r'])} growth per {v['unit']}", "doubling_time", "unit")],
  inputs=lambda v: {"r": v["r"]})


def s_hl(r):
    return dict(n0=r.choice([ri(r, 10, 900), F(r.randrange(1, 40) * 50)]), half_life=r.choice([ri(r, 2, 30), rd(r, 1, 12, 1)]),
                t=r.choice([ri(r, 1, 80), rd(r, 1, 40, 1)]), unit=r.choice(["hour", "day", "year", "minute"]),
                mass=r.choice(["grams", "mg", "g", "kilograms", "milligrams"]))


def o_hl(v):
    f = mp.mpf(0.5) ** (mpq(v["t"]) / mpq(v["half_life"]))
    return {"remaining": mpq(v["n0"]) * f, "fraction": f}


C("half_life_remaining", s_hl, o_hl, [
    (lambda v, S: f"A {S.n(v['n0'])} {v['mass']} dose has a half-life of {S.n(v['half_life'])} {plural(v['unit'], v['half_life'])}. How much is left after {S.n(v['t'])} {plural(v['unit'], v['t'])}?", {"asks": "remaining"}),
    (lambda v, S: f"An isotope's half-life is {S.n(v['half_life'])} {plural(v['unit'], v['half_life'])}. Starting with {S.n(v['n0'])} {v['mass']}, how much remains after {S.n(v['t'])} {plural(v['unit'], v['t'])}?", {"asks": "remaining"}),
    (lambda v, S: f"A sample of {S.n(v['n0'])} {v['mass']} decays with a half-life of {S.n(v['half_life'])} {plural(v['unit'], v['half_life'])}. What mass is left {S.n(v['t'])} {plural(v['unit'], v['t'])} later?", {"asks": "remaining"}),
], nps=[(lambda v, S: f"the amount left after {S.n(v['t'])} {plural(v['unit'], v['t'])} of {S.n(v['n0'])} {v['mass']} with a half-life of {S.n(v['half_life'])} {plural(v['unit'], v['half_life'])}", "remaining", None)],
  inputs=lambda v: {s: v[s] for s in ("n0", "half_life", "t")})

# ---------------------------------------------------------------- counting


def s_count(r):
    n = ri(r, 4, 25)
    return dict(n=n, k=ri(r, 2, min(int(n) - 1, 8)), thing=r.choice(["books", "students", "cards", "people", "players", "songs"]))


def o_count(v):
    n, k = int(v["n"]), int(v["k"])
    return {"combinations": F(math.comb(n, k)), "permutations": F(math.perm(n, k))}


C("counting_choices", s_count, o_count, [
    (lambda v, S: f"In how many ways can {S.n(v['k'])} {v['thing']} be selected from a group of {S.n(v['n'])}?", {"asks": "combinations"}),
    (lambda v, S: f"How many committees of {S.n(v['k'])} can be formed from {S.n(v['n'])} people?", {"asks": "combinations"}),
    (lambda v, S: f"How many ways are there to choose {S.n(v['k'])} {v['thing']} from {S.n(v['n'])}?", {"asks": "combinations"}),
    (lambda v, S: f"From {S.n(v['n'])} {v['thing']}, how many different groups of {S.n(v['k'])} can be picked?", {"asks": "combinations"}),
    (lambda v, S: f"How many ordered arrangements of {S.n(v['k'])} {v['thing']} can be made from {S.n(v['n'])}?", {"asks": "permutations"}),
], nps=[(lambda v, S: f"the number of ways to choose {S.n(v['k'])} {v['thing']} out of {S.n(v['n'])}", "combinations", None)],
  inputs=lambda v: {"n": v["n"], "k": v["k"]})

# ---------------------------------------------------------------- angles


def s_d2r(r):
    return dict(deg=r.choice([F(r.choice([15, 30, 45, 60, 75, 120, 135, 150, 210, 225, 240, 270, 300, 315, 330, 720, -45, -120])), ri(r, 1, 359), rd(r, 1, 90, 1)]))


C("deg_to_rad", s_d2r, lambda v: {"radians": rad(v["deg"]), "pi_multiple": v["deg"] / 180}, [
    (lambda v, S: f"How many radians is {S.n(v['deg'])} degrees?", {"asks": "radians"}),
    (lambda v, S: f"Express an angle of {fnum(v['deg'])}° in radians.", {"asks": "radians"}),
    (lambda v, S: f"What is {S.n(v['deg'])} degrees in radians?", {"asks": "radians"}),
    (lambda v, S: f"Change {fnum(v['deg'])} deg to radian measure.", {"asks": "radians"}),
], nps=[(lambda v, S: f"{S.n(v['deg'])} degrees expressed in radians", "radians", "rad")])


def s_r2d(r):
    return dict(rad=r.choice([rd(r, 0.1, 6.2, 2), ri(r, 1, 7), rd(r, -3, 3, 1, nz=True)]))


C("rad_to_deg", s_r2d, lambda v: {"degrees": deg_of(mpq(v["rad"]))}, [
    (lambda v, S: f"What is {S.n(v['rad'])} radians in degrees?", {"asks": "degrees"}),
    (lambda v, S: f"Convert an angle of {fnum(v['rad'])} rad into degrees.", {"asks": "degrees"}),
    (lambda v, S: f"How many degrees are in {S.n(v['rad'])} radians?", {"asks": "degrees"}),
], nps=[(lambda v, S: f"an angle of {S.n(v['rad'])} radians in degrees", "degrees", "deg")])


UC = [0, 30, 45, 60, 120, 135, 150, 180, 210, 225, 240, 300, 315, 330, 360, 390, -30, -45, -60, -150, 405]


def s_uc(r):
    return dict(deg=F(r.choice(UC)))


def o_uc(v):
    t = rad(v["deg"])
    return {"sin": mp.sin(t), "cos": mp.cos(t), "tan": mp.tan(t)}


C("unit_circle_exact", s_uc, o_uc, [
    (lambda v, S: f"What is the exact value of sin({fnum(v['deg'])}°)?", {"asks": "sin"}),
    (lambda v, S: f"Give the exact cosine of {S.n(v['deg'])} degrees.", {"asks": "cos"}),
    (lambda v, S: f"Find tan({fnum(v['deg'])} degrees) exactly.", {"asks": "tan"}),
    lambda v, S: f"Find the exact values of the sine, cosine and tangent of {fnum(v['deg'])} degrees.",
], quals=False)


def s_trigeq(r):
    func = r.choice(["sin", "cos", "tan"])
    if func == "tan":
        k = r.choice([F(1), F(-1), F(0), rd(r, -3, 3, 1)])
    else:
        k = r.choice([F(1, 2), F(-1, 2), F(0), F(1), rd(r, -0.9, 0.9, 1)])
    return dict(func=func, k=k, n=r.choice([F(1), F(1), F(2), F(3)]), unit=r.choice(["degrees", "radians"]), coef=r.choice([F(1), F(2), F(3)]))


def o_trigeq(v):
    f = {"sin": mp.sin, "cos": mp.cos, "tan": mp.tan}[v["func"]]
    inv = {"sin": mp.asin, "cos": mp.acos, "tan": mp.atan}[v["func"]]
    n, k = int(v["n"]), mpq(v["k"])
    base = inv(k)
    per = mp.pi if v["func"] == "tan" else 2 * mp.pi
    cands = [base] if v["func"] == "tan" else ([base, mp.pi - base] if v["func"] == "sin" else [base, -base])
    sols = set()
    for c in cands:
        for j in range(-3 * n - 3, 3 * n + 4):
            u = c + j * per  # u = n x
            x = u / n
            if -mp.mpf(10) ** -30 <= x < 2 * mp.pi - mp.mpf(10) ** -30:
                sols.add(mp.nstr(x if x > 0 else mp.mpf(0), 30))
    xs = sorted(mp.mpf(s) for s in sols)
    for x in xs:
        need(abs(f(n * x) - k) < mp.mpf(10) ** -20)
    if v["unit"] == "degrees":
        xs = [deg_of(x) for x in xs]
    return {"count": F(len(xs)), "solutions": xs}


def trig_lhs(v):
    co = "" if v["coef"] == 1 else fnum(v["coef"])
    arg = "x" if v["n"] == 1 else f"{fnum(v['n'])}x"
    return f"{co}{v['func']}({arg}) = {fnum(v['k'] * v['coef'])}"


def trig_iv(v):
    return "0 <= x < 360 degrees" if v["unit"] == "degrees" else "0 <= x < 2pi"


C("trig_equation_interval", s_trigeq, o_trigeq, [
    lambda v, S: f"Solve {trig_lhs(v)} for {trig_iv(v)}.",
    lambda v, S: f"Find all x with {trig_lhs(v)} on the interval {'[0, 360) degrees' if v['unit'] == 'degrees' else '[0, 2pi)'}.",
    lambda v, S: f"For {trig_iv(v)}, what are the solutions of {trig_lhs(v)}?",
], inputs=lambda v: {"func": v["func"], "k": v["k"], "n": v["n"], "unit": v["unit"]}, quals=False)


QN = {1: ["I", "1", "one", "the first"], 2: ["II", "2", "two", "the second"], 3: ["III", "3", "three", "the third"], 4: ["IV", "4", "four", "the fourth"]}


def s_tv(r):
    func = r.choice(["sin", "cos", "tan"])
    quad = r.randint(1, 4)
    if func == "tan":
        val = r.choice([F(3, 4), F(4, 3), F(5, 12), F(12, 5), F(1), F(2), F(1, 2)])
        if quad in (2, 4):
            val = -val
    else:
        val = r.choice([F(3, 5), F(4, 5), F(5, 13), F(12, 13), F(1, 2), F(8, 17), F(7, 25)])
        pos = {"sin": quad in (1, 2), "cos": quad in (1, 4)}[func]
        if not pos:
            val = -val
    return dict(func=func, value=val, quadrant=F(quad))


def o_tv(v):
    q = int(v["quadrant"])
    sgn_s = 1 if q in (1, 2) else -1
    sgn_c = 1 if q in (1, 4) else -1
    x = mpq(v["value"])
    if v["func"] == "sin":
        s, c = x, sgn_c * mp.sqrt(1 - x * x)
    elif v["func"] == "cos":
        c, s = x, sgn_s * mp.sqrt(1 - x * x)
    else:
        c = sgn_c / mp.sqrt(1 + x * x)
        s = x * c
    return {"sin": s, "cos": c, "tan": s / c, "sin2": 2 * s * c, "cos2": c * c - s * s}


def quadtxt(v, S):
    w = S.rng.choice(QN[int(v["quadrant"])])
    return f"{w} quadrant" if w.startswith("the") else f"quadrant {w}"


C("trig_values_from_one", s_tv, o_tv, [
    lambda v, S: f"Given that {v['func']}(t) = {ffrac(v['value'])} and t lies in {quadtxt(v, S)}, find the other trigonometric values.",
    (lambda v, S: f"If {v['func']}(θ) = {ffrac(v['value'])} and θ is in {quadtxt(v, S)}, what is {'cos' if v['func'] != 'cos' else 'sin'}(θ)?", {}),
    lambda v, S: f"{v['func']} t = {ffrac(v['value'])} with t in {quadtxt(v, S)}: find sin t, cos t and tan t.",
], quals=False)

# ---------------------------------------------------------------- matrices and systems


def s_mat(r):
    while True:
        v = dict(a=ri(r, -9, 9), b=ri(r, -9, 9), c=ri(r, -9, 9), d=ri(r, -9, 9))
        if v["a"] * v["d"] - v["b"] * v["c"] != 0:
            return v


def mtx(v, syms="abcd"):
    a, b, c, d = (fnum(v[s]) for s in syms)
    return f"[[{a}, {b}], [{c}, {d}]]"


C("determinant_2x2_formula", s_mat, lambda v: {"det": v["a"] * v["d"] - v["b"] * v["c"]}, [
    (lambda v, S: f"Compute the determinant of {mtx(v)}.", {"asks": "det"}),
    (lambda v, S: f"What is the determinant of the 2 by 2 matrix with rows ({fnum(v['a'])}, {fnum(v['b'])}) and ({fnum(v['c'])}, {fnum(v['d'])})?", {"asks": "det"}),
    (lambda v, S: f"Evaluate det(A) for A = {mtx(v)}.", {"asks": "det"}),
], nps=[(lambda v, S: f"the determinant of the matrix {mtx(v)}", "det", None)],
  alts=lambda v: [("matrix_2x2_inverse", dict(v), "det")])


def o_minv(v):
    det = v["a"] * v["d"] - v["b"] * v["c"]
    need(det != 0)
    return {"det": det, "i11": v["d"] / det, "i12": -v["b"] / det, "i21": -v["c"] / det, "i22": v["a"] / det}


C("matrix_2x2_inverse", s_mat, o_minv, [
    lambda v, S: f"Invert the matrix {mtx(v)}.",
    lambda v, S: f"What is the inverse of A = {mtx(v)}?",
    lambda v, S: f"Find the determinant and the inverse of the 2x2 matrix with rows ({fnum(v['a'])}, {fnum(v['b'])}) and ({fnum(v['c'])}, {fnum(v['d'])}).",
], quals=False)


def s_msc(r):
    return dict(s=r.choice([ri(r, -5, 6, nz=True, exclude=(1, -1)), rd(r, -3, 3, 1, nz=True)]), a11=ri(r, -9, 9), a12=ri(r, -9, 9), a21=ri(r, -9, 9), a22=ri(r, -9, 9))


C("matrix_scalar_multiple_definition", s_msc, lambda v: {f"b{i}": v["s"] * v[f"a{i}"] for i in ("11", "12", "21", "22")}, [
    lambda v, S: f"Multiply the matrix {mtx(v, ['a11', 'a12', 'a21', 'a22'])} by {fnum(v['s'])}.",
    lambda v, S: f"What is {fnum(v['s'])} times {mtx(v, ['a11', 'a12', 'a21', 'a22'])}?",
    lambda v, S: f"Compute {fnum(v['s'])}A where A = {mtx(v, ['a11', 'a12', 'a21', 'a22'])}.",
], quals=False)


def s_sys2(r):
    while True:
        x, y = ri(r, -6, 9), ri(r, -6, 9)
        a, b, d, e = ri(r, -5, 5, nz=True), ri(r, -5, 5, nz=True), ri(r, -5, 5, nz=True), ri(r, -5, 5, nz=True)
        if a * e - b * d != 0:
            return dict(a=a, b=b, c=a * x + b * y, d=d, e=e, f=d * x + e * y)


def eq2(a, b, c):
    return f"{poly([a, 0])}{(' + ' if b > 0 else ' - ') + (fnum(abs(b)) if abs(b) != 1 else '') + 'y'} = {fnum(c)}"


def o_sys2(v):
    det = v["a"] * v["e"] - v["b"] * v["d"]
    need(det != 0)
    return {"x": (v["c"] * v["e"] - v["b"] * v["f"]) / det, "y": (v["a"] * v["f"] - v["c"] * v["d"]) / det}


def s_sumdiff(r):
    x, y = ri(r, 5, 60), ri(r, 1, 40)
    if y > x:
        x, y = y, x
    return dict(a=F(1), b=F(1), c=x + y, d=F(1), e=F(-1), f=x - y, sumdiff=True)


C("linear_system_2x2", s_sys2, o_sys2, [
    lambda v, S: f"Solve the simultaneous equations {eq2(v['a'], v['b'], v['c'])} and {eq2(v['d'], v['e'], v['f'])}.",
    lambda v, S: f"Find x and y if {eq2(v['a'], v['b'], v['c'])} and {eq2(v['d'], v['e'], v['f'])}.",
    lambda v, S: f"What is the solution of the system {eq2(v['a'], v['b'], v['c'])}; {eq2(v['d'], v['e'], v['f'])}?",
], inputs=lambda v: {s: v[s] for s in "abcdef"}, quals=False)


def s_sys3(r):
    while True:
        xs = [ri(r, -4, 5) for _ in range(3)]
        m = [[ri(r, -3, 3) for _ in range(3)] for _ in range(3)]
        if sp.Matrix([[int(t) for t in row] for row in m]).det() != 0:
            return dict(matrix=[row + [sum(c * x for c, x in zip(row, xs))] for row in m])


def eq3v(row):
    out = ""
    for c, var in zip(row[:3], "xyz"):
        if c == 0:
            continue
        out += term(c, 1, var, first=(out == ""))
    return f"{out or '0'} = {fnum(row[3])}"


from common import term  # noqa: E402


def o_sys3(v):
    M = sp.Matrix([[sp.Rational(str(t)) for t in row[:3]] for row in v["matrix"]])
    need(M.det() != 0)
    sol = M.LUsolve(sp.Matrix([sp.Rational(str(row[3])) for row in v["matrix"]]))
    return {"x": F(str(sol[0])), "y": F(str(sol[1])), "z": F(str(sol[2]))}


C("linear_system_3x3", s_sys3, o_sys3, [
    lambda v, S: f"Solve {', '.join(eq3v(r) for r in v['matrix'])} for x, y and z.",
    lambda v, S: f"Find the solution of the system: {'; '.join(eq3v(r) for r in v['matrix'])}.",
    lambda v, S: f"Which x, y, z satisfy {eq3v(v['matrix'][0])}, {eq3v(v['matrix'][1])} and {eq3v(v['matrix'][2])}?",
], quals=False)


def s_lin(r):
    return dict(a=r.choice([ri(r, -9, 12, nz=True, exclude=(1,)), rd(r, 0.2, 4, 1)]), b=ri(r, -20, 20, nz=True), c=ri(r, -30, 40))


C("linear_equation_root", s_lin, lambda v: {"x": (v["c"] - v["b"]) / v["a"]}, [
    (lambda v, S: f"Find x: {lin(v['a'], v['b'])} = {fnum(v['c'])}.", {"asks": "x"}),
    (lambda v, S: f"What value of x makes {lin(v['a'], v['b'])} = {fnum(v['c'])} true?", {"asks": "x"}),
    (lambda v, S: f"Solve for x in {lin(v['a'], v['b'])} = {fnum(v['c'])}.", {"asks": "x"}),
    (lambda v, S: f"Solve ax + b = c with {S.eqs(v, ['a', 'b', 'c'])}.", {"asks": "x"}),
], nps=[(lambda v, S: f"the solution of {lin(v['a'], v['b'])} = {fnum(v['c'])}", "x", None)])


def s_linineq(r):
    v = s_lin(r)
    v["rel"] = r.choice(["<", "<=", ">", ">="])
    return v


C("linear_inequality", s_linineq, lambda v: {"x0": (v["c"] - v["b"]) / v["a"], "s": F(1 if v["a"] > 0 else -1)}, [
    lambda v, S: f"Solve {lin(v['a'], v['b'])} {v['rel']} {fnum(v['c'])}.",
    lambda v, S: f"For which x is {lin(v['a'], v['b'])} {v['rel']} {fnum(v['c'])}?",
    lambda v, S: f"Find all x with {lin(v['a'], v['b'])} {v['rel']} {fnum(v['c'])}.",
], inputs=lambda v: {s: v[s] for s in "abc"}, quals=False)

# ---------------------------------------------------------------- coordinate geometry


def o_dist(v):
    return {"dist": mp.sqrt(mpq((v["x2"] - v["x1"]) ** 2 + (v["y2"] - v["y1"]) ** 2))}


C("distance_between_points", s_pts, o_dist, [
    (lambda v, S: f"How far apart are the points {pt(v['x1'], v['y1'])} and {pt(v['x2'], v['y2'])}?", {"asks": "dist"}),
    (lambda v, S: f"What is the distance from A{pt(v['x1'], v['y1'])} to B{pt(v['x2'], v['y2'])}?", {"asks": "dist"}),
    (lambda v, S: f"Find the length of the segment joining {pt(v['x1'], v['y1'])} and {pt(v['x2'], v['y2'])}.", {"asks": "dist"}),
], nps=[(lambda v, S: f"the distance between {pt(v['x1'], v['y1'])} and {pt(v['x2'], v['y2'])}", "dist", None)])

C("midpoint_of_segment", s_pts, lambda v: {"mx": (v["x1"] + v["x2"]) / 2, "my": (v["y1"] + v["y2"]) / 2}, [
    lambda v, S: f"What is the midpoint between {pt(v['x1'], v['y1'])} and {pt(v['x2'], v['y2'])}?",
    lambda v, S: f"Find the point halfway between A{pt(v['x1'], v['y1'])} and B{pt(v['x2'], v['y2'])}.",
    lambda v, S: f"Segment PQ has endpoints P{pt(v['x1'], v['y1'])} and Q{pt(v['x2'], v['y2'])}. Find its midpoint.",
], quals=False)


def s_dpl(r):
    while True:
        v = dict(x0=ri(r, -6, 8), y0=ri(r, -6, 8), a=ri(r, -6, 6), b=ri(r, -6, 6), c=ri(r, -15, 15), form=r.randrange(3))
        if v["a"] or v["b"]:
            if v["form"] == 2:
                v["b"] = F(-1)
                v["a"] = v["a"] or F(2)
            return v


def o_dpl(v):
    return {"distance": abs(mpq(v["a"] * v["x0"] + v["b"] * v["y0"] + v["c"])) / mp.sqrt(mpq(v["a"] ** 2 + v["b"] ** 2))}


def dpl_line(v):
    if v["form"] == 2:  # y = ax + c with b = -1
        return f"y = {lin(v['a'], v['c'])}"
    lhs = ""
    for c, var in ((v["a"], "x"), (v["b"], "y")):
        if c:
            lhs += term(c, 1, var, first=(lhs == ""))
    if v["form"] == 0:
        return f"{lhs}{term(v['c'], 0) if v['c'] else ''} = 0"
    return f"{lhs} = {fnum(-v['c'])}"


def i_dpl(v):
    return {"x0": v["x0"], "y0": v["y0"], "a": v["a"], "b": v["b"], "c": v["c"]}


def a_dpl(v):
    return [("distance_point_to_line", {"x0": v["x0"], "y0": v["y0"], "a": -v["a"], "b": -v["b"], "c": -v["c"]}, "distance")]


C("distance_point_to_line", s_dpl, o_dpl, [
    (lambda v, S: f"How far is the point {pt(v['x0'], v['y0'])} from the line {dpl_line(v)}?", {"asks": "distance"}),
    (lambda v, S: f"Find the perpendicular distance from {pt(v['x0'], v['y0'])} to {dpl_line(v)}.", {"asks": "distance"}),
    (lambda v, S: f"What is the shortest distance between the line {dpl_line(v)} and the point {pt(v['x0'], v['y0'])}?", {"asks": "distance"}),
], nps=[(lambda v, S: f"the distance from {pt(v['x0'], v['y0'])} to the line {dpl_line(v)}", "distance", None)],
  inputs=i_dpl, alts=a_dpl)


def s_circle(r):
    h, k, rr = ri(r, -6, 6), ri(r, -6, 6), ri(r, 1, 9)
    return dict(dd=-2 * h, ee=-2 * k, ff=h * h + k * k - rr * rr)


def circ(v):
    t = "x^2 + y^2"
    for c, var in ((v["dd"], "x"), (v["ee"], "y")):
        if c:
            t += term(c, 1, var)
    if v["ff"]:
        t += term(v["ff"], 0)
    return t + " = 0"


C("circle_from_general_form", s_circle, lambda v: {"h": -v["dd"] / 2, "k": -v["ee"] / 2, "rad": mp.sqrt(mpq(v["dd"] ** 2 / 4 + v["ee"] ** 2 / 4 - v["ff"]))}, [
    lambda v, S: f"What are the centre and radius of the circle {circ(v)}?",
    lambda v, S: f"Find the center and the radius of the circle given by {circ(v)}.",
    (lambda v, S: f"What is the radius of the circle {circ(v)}?", {"asks": "rad"}),
], nps=[(lambda v, S: f"the radius of the circle {circ(v)}", "rad", None)])


def s_ell(r):
    while True:
        A, B = F(r.choice([4, 9, 16, 25, 36, 49, 64, 20, 12, 8])), F(r.choice([4, 9, 16, 25, 36, 5, 3, 24]))
        if A != B:
            return dict(h=ri(r, -5, 5), k=ri(r, -5, 5), A=A, B=B)


def o_ell(v):
    A, B = mpq(v["A"]), mpq(v["B"])
    a, b = mp.sqrt(max(A, B)), mp.sqrt(min(A, B))
    c = mp.sqrt(abs(A - B))
    return {"a": a, "b": b, "c": c, "eccentricity": c / a}


def sq(var, h):
    return f"{var}^2" if h == 0 else f"({shift(var, h)})^2"


def ell(v):
    return f"{sq('x', v['h'])}/{fnum(v['A'])} + {sq('y', v['k'])}/{fnum(v['B'])} = 1"


C("ellipse_parameters", s_ell, o_ell, [
    lambda v, S: f"Find the foci of {ell(v)}.",
    (lambda v, S: f"What is the eccentricity of the ellipse {ell(v)}?", {"asks": "eccentricity"}),
    (lambda v, S: f"Give the distance from the centre to a focus of the ellipse {ell(v)}.", {"asks": "c"}),
], nps=[(lambda v, S: f"the eccentricity of the ellipse {ell(v)}", "eccentricity", "ratio")])


def s_hyp(r):
    return dict(h=ri(r, -5, 5), k=ri(r, -5, 5), A=F(r.choice([4, 9, 16, 25, 1, 36])), B=F(r.choice([4, 9, 16, 12, 7, 5])),
                orientation=r.choice(["horizontal", "vertical"]))


def o_hyp(v):
    A, B = mpq(v["A"]), mpq(v["B"])
    a, b, c = mp.sqrt(A), mp.sqrt(B), mp.sqrt(A + B)
    return {"a": a, "b": b, "c": c, "eccentricity": c / a, "asymptote_slope": b / a if v["orientation"] == "horizontal" else a / b}


def hyp(v):
    if v["orientation"] == "horizontal":
        return f"{sq('x', v['h'])}/{fnum(v['A'])} - {sq('y', v['k'])}/{fnum(v['B'])} = 1"
    return f"{sq('y', v['k'])}/{fnum(v['A'])} - {sq('x', v['h'])}/{fnum(v['B'])} = 1"


C("hyperbola_parameters", s_hyp, o_hyp, [
    lambda v, S: f"Find the foci and the asymptotes of the hyperbola {hyp(v)}.",
    (lambda v, S: f"What is the eccentricity of the hyperbola {hyp(v)}?", {"asks": "eccentricity"}),
    (lambda v, S: f"How far is each focus of {hyp(v)} from the centre?", {"asks": "c"}),
], nps=[(lambda v, S: f"the eccentricity of the hyperbola {hyp(v)}", "eccentricity", "ratio")])


def s_par(r):
    return dict(orientation=r.choice(["vertical", "horizontal"]), m=r.choice([F(4), F(8), F(12), F(-4), F(-8), F(2), F(6), F(-12), F(16)]),
                h=ri(r, -5, 5), k=ri(r, -5, 5))


def o_par(v):
    p = v["m"] / 4
    if v["orientation"] == "vertical":
        return {"p": p, "focus_x": v["h"], "focus_y": v["k"] + p, "directrix": v["k"] - p}
    return {"p": p, "focus_x": v["h"] + p, "focus_y": v["k"], "directrix": v["h"] - p}


def par(v):
    if v["orientation"] == "vertical":
        return f"{sq('x', v['h'])} = {fnum(v['m'])}{'y' if v['k'] == 0 else '(' + shift('y', v['k']) + ')'}"
    return f"{sq('y', v['k'])} = {fnum(v['m'])}{'x' if v['h'] == 0 else '(' + shift('x', v['h']) + ')'}"


C("parabola_focus_directrix", s_par, o_par, [
    lambda v, S: f"Where is the focus of the parabola {par(v)}?",
    lambda v, S: f"Find the focus and the directrix of {par(v)}.",
    lambda v, S: f"What are the focus and directrix of the parabola given by {par(v)}?",
], quals=False)


def s_r2p(r):
    while True:
        x, y = ri(r, -12, 12), ri(r, -12, 12)
        if x or y:
            return dict(x=x, y=y)


def o_r2p(v):
    x, y = mpq(v["x"]), mpq(v["y"])
    t = mp.atan2(y, x)
    if t < 0:
        t += 2 * mp.pi
    return {"r": mp.sqrt(x * x + y * y), "theta_deg": deg_of(t), "theta_rad": t}


C("rectangular_to_polar", s_r2p, o_r2p, [
    lambda v, S: f"Convert the Cartesian point {pt(v['x'], v['y'])} to polar coordinates.",
    lambda v, S: f"Express {pt(v['x'], v['y'])} in polar form (r, theta).",
    lambda v, S: f"What are the polar coordinates of the point with x = {S.n(v['x'])} and y = {S.n(v['y'])}?",
], alts=lambda v: [("vector_magnitude_direction", dict(v), None)], quals=False)


def s_p2r(r):
    unit = r.choice(["degrees", "radians"])
    if unit == "degrees":
        th = F(r.choice([30, 45, 60, 90, 120, 135, 150, 210, 240, 300, 330, 20, 75, 200]))
    else:
        th = r.choice([rd(r, 0.2, 6, 2), F(1), F(2)])
    return dict(r=ri(r, 1, 12), theta=th, unit=unit, form=r.randrange(4))


def o_p2r(v):
    t = rad(v["theta"]) if v["unit"] == "degrees" else mpq(v["theta"])
    return {"x": mpq(v["r"]) * mp.cos(t), "y": mpq(v["r"]) * mp.sin(t)}


def ang(v, S, sym="theta"):
    if v["unit"] == "degrees":
        return S.rng.choice([f"{fnum(v[sym])} degrees", f"{fnum(v[sym])}°", f"{fnum(v[sym])} deg"])
    return S.rng.choice([f"{fnum(v[sym])} radians", f"{fnum(v[sym])} rad"])


C("polar_to_rectangular", s_p2r, o_p2r, [
    lambda v, S: f"Convert ({fnum(v['r'])}, {ang(v, S)}) from polar to Cartesian coordinates.",
    lambda v, S: f"A point has polar coordinates r = {S.n(v['r'])} and theta = {ang(v, S)}. What are its x and y coordinates?",
    lambda v, S: f"Change the polar point with r = {S.n(v['r'])}, θ = {ang(v, S)} into rectangular form.",
], inputs=lambda v: {"r": v["r"], "theta": v["theta"], "unit": v["unit"]}, quals=False)


def s_vecdot(r):
    dim = r.choice([2, 2, 3])
    while True:
        u = [ri(r, -6, 6) for _ in range(dim)]
        w = [ri(r, -6, 6) for _ in range(dim)]
        if any(u) and any(w):
            return dict(u=u, v=w)


def o_vecdot(v):
    d = sum(a * b for a, b in zip(v["u"], v["v"]))
    mu, mv = mp.sqrt(mpq(sum(a * a for a in v["u"]))), mp.sqrt(mpq(sum(b * b for b in v["v"])))
    cosv = mpq(d) / (mu * mv)
    cosv = max(min(cosv, mp.mpf(1)), mp.mpf(-1))
    return {"dot": d, "mag_u": mu, "mag_v": mv, "angle_deg": deg_of(mp.acos(cosv))}


def vec(xs, br="<>"):
    return br[0] + ", ".join(fnum(x) for x in xs) + br[1]


C("vector_dot_angle", s_vecdot, o_vecdot, [
    (lambda v, S: f"What is the dot product of {vec(v['u'])} and {vec(v['v'])}?", {"asks": "dot"}),
    (lambda v, S: f"Find the angle between the vectors {vec(v['u'])} and {vec(v['v'])}.", {"asks": "angle_deg"}),
    lambda v, S: f"u = {vec(v['u'])}, v = {vec(v['v'])}: compute u · v and the angle between them.",
], nps=[(lambda v, S: f"the angle between the vectors {vec(v['u'])} and {vec(v['v'])}", "angle_deg", "deg")])


def s_vmd(r):
    return s_r2p(r)


C("vector_magnitude_direction", s_vmd, lambda v: {k: o_r2p(v)[kk] for k, kk in (("magnitude", "r"), ("direction_deg", "theta_deg"))}, [
    lambda v, S: f"What are the length and direction of the vector {vec([v['x'], v['y']])}?",
    (lambda v, S: f"Find the magnitude of v = {vec([v['x'], v['y']])}.", {"asks": "magnitude"}),
    (lambda v, S: f"Give the direction angle of the vector {vec([v['x'], v['y']])} in degrees.", {"asks": "direction_deg"}),
], nps=[(lambda v, S: f"the magnitude of the vector {vec([v['x'], v['y']])}", "magnitude", None)],
  alts=lambda v: [("rectangular_to_polar", dict(v), None)])

# ---------------------------------------------------------------- triangles and lengths


def s_heron(r):
    while True:
        a, b, c = ri(r, 3, 20), ri(r, 3, 20), ri(r, 3, 20)
        if a + b > c + 1 and a + c > b + 1 and b + c > a + 1:
            return dict(a=a, b=b, c=c)


def o_heron(v):
    a, b, c = (mpq(v[s]) for s in "abc")
    need(a + b > c and a + c > b and b + c > a)
    s = (a + b + c) / 2
    return {"area": mp.sqrt(s * (s - a) * (s - b) * (s - c)), "s": s}


def perms3(v, syms, key):
    import itertools
    vals = [v[s] for s in syms]
    return [(key, dict(zip(syms, p))) for p in set(itertools.permutations(vals)) if list(p) != vals]


C("heron_area", s_heron, o_heron, [
    (lambda v, S: f"A triangle has sides of length {S.q(v, 'a')}, {S.q(v, 'b')} and {S.q(v, 'c')}. What is its area?", {"asks": "area"}),
    (lambda v, S: f"Use Heron's formula for a triangle with sides {S.q(v, 'a')}, {S.q(v, 'b')} and {S.q(v, 'c')}.", {"asks": "area"}),
    (lambda v, S: f"Find the area of the triangle whose sides measure {S.q(v, 'a')}, {S.q(v, 'b')} and {S.q(v, 'c')}.", {"asks": "area"}),
], nps=[(lambda v, S: f"the area of a triangle with sides {S.q(v, 'a')}, {S.q(v, 'b')} and {S.q(v, 'c')}", "area", None)],
  alts=lambda v: perms3(v, "abc", "heron_area"), units={"length": ["a", "b", "c"]})


def s_sas(r):
    return dict(b=ri(r, 2, 20), c=ri(r, 2, 20), A=F(r.choice([ri(r, 10, 170), F(r.choice([30, 45, 60, 90, 120]))])))


def o_sas(v):
    b, c, A = mpq(v["b"]), mpq(v["c"]), rad(v["A"]) if isinstance(v["A"], F) else v["A"] * mp.pi / 180
    a = mp.sqrt(b * b + c * c - 2 * b * c * mp.cos(A))
    B = mp.acos((a * a + c * c - b * b) / (2 * a * c))
    return {"a": a, "B": deg_of(B), "C": 180 - deg_of(A) - deg_of(B)}


def swap_bc(v):
    return [("law_of_cosines_sas", {"b": v["c"], "c": v["b"], "A": v["A"]}, "a")]


C("law_of_cosines_sas", s_sas, o_sas, [
    (lambda v, S: f"Two sides of a triangle are {S.q(v, 'b')} and {S.q(v, 'c')}, and the angle between them is {S.q(v, 'A', 'degrees')}. How long is the third side?",
     {"asks": "a", "alts": swap_bc}),
    (lambda v, S: f"In triangle ABC, side b = {S.q(v, 'b')}, side c = {S.q(v, 'c')} and angle A = {S.q(v, 'A', 'degrees')}. Find side a.", {"asks": "a"}),
    (lambda v, S: f"Triangle ABC has {S.assigns([('b', S.q(v, 'b')), ('c', S.q(v, 'c')), ('A', S.q(v, 'A', 'degrees'))])}. Solve the triangle.", {}),
], nps=[(lambda v, S: f"side a of triangle ABC with b = {S.q(v, 'b')}, c = {S.q(v, 'c')} and A = {S.q(v, 'A', 'degrees')}", "a", None)],
  units={"length": ["b", "c"], "angle": ["A"]})


def o_sss(v):
    a, b, c = (mpq(v[s]) for s in "abc")
    need(a + b > c and a + c > b and b + c > a)
    A = mp.acos((b * b + c * c - a * a) / (2 * b * c))
    B = mp.acos((a * a + c * c - b * b) / (2 * a * c))
    return {"A": deg_of(A), "B": deg_of(B), "C": 180 - deg_of(A) - deg_of(B)}


C("law_of_cosines_sss", s_heron, o_sss, [
    (lambda v, S: f"In triangle ABC, {S.assigns([('a', S.q(v, 'a')), ('b', S.q(v, 'b')), ('c', S.q(v, 'c'))])}. Find angle C.", {"asks": "C"}),
    lambda v, S: f"What are the three angles of triangle ABC with sides a = {S.q(v, 'a')}, b = {S.q(v, 'b')} and c = {S.q(v, 'c')}?",
    (lambda v, S: f"Find angle B in triangle ABC if {S.assigns([('a', S.q(v, 'a')), ('b', S.q(v, 'b')), ('c', S.q(v, 'c'))])}.", {"asks": "B"}),
], nps=[(lambda v, S: f"angle A of the triangle with sides a = {S.q(v, 'a')}, b = {S.q(v, 'b')} and c = {S.q(v, 'c')}", "A", "deg")],
  units={"length": ["a", "b", "c"]})


def s_aas(r):
    while True:
        A, B = ri(r, 15, 120), ri(r, 15, 120)
        if A + B < 170:
            return dict(A=A, B=B, a=ri(r, 3, 25))


def o_aas(v):
    A = v["A"] if not isinstance(v["A"], F) else None
    Ad = mpq(v["A"]) if isinstance(v["A"], F) else v["A"]
    Bd = mpq(v["B"]) if isinstance(v["B"], F) else v["B"]
    Cd = 180 - Ad - Bd
    need(Cd > 0)
    sA, sB, sC = (mp.sin(x * mp.pi / 180) for x in (Ad, Bd, Cd))
    a = mpq(v["a"])
    return {"C": Cd, "b": a * sB / sA, "c": a * sC / sA}


C("law_of_sines_aas", s_aas, o_aas, [
    (lambda v, S: f"In triangle ABC, angle A = {S.q(v, 'A', 'degrees')}, angle B = {S.q(v, 'B', 'degrees')} and side a = {S.q(v, 'a')}. Find side b.", {"asks": "b"}),
    (lambda v, S: f"A triangle has angles A = {S.q(v, 'A', 'degrees')} and B = {S.q(v, 'B', 'degrees')}, and the side opposite A is {S.q(v, 'a')}. How long is side c?", {"asks": "c"}),
    (lambda v, S: f"Given {S.assigns([('A', S.q(v, 'A', 'degrees')), ('B', S.q(v, 'B', 'degrees')), ('a', S.q(v, 'a'))])}, solve triangle ABC.", {}),
], nps=[(lambda v, S: f"side b of triangle ABC when A = {S.q(v, 'A', 'degrees')}, B = {S.q(v, 'B', 'degrees')} and a = {S.q(v, 'a')}", "b", None)],
  units={"length": ["a"], "angle": ["A", "B"]})


def s_ssa(r):
    while True:
        A = ri(r, 20, 140)
        a, b = ri(r, 3, 25), ri(r, 3, 25)
        s = float(b) * math.sin(math.radians(float(A))) / float(a)
        if s < 0.97:
            B1 = math.degrees(math.asin(s))
            if 180 - float(A) - B1 > 2 and abs(180 - float(A) - (180 - B1)) > 2:
                return dict(a=a, b=b, A=A)


def o_ssa(v):
    a, b = mpq(v["a"]), mpq(v["b"])
    Ad = mpq(v["A"]) if isinstance(v["A"], F) else v["A"]
    s = b * mp.sin(Ad * mp.pi / 180) / a
    need(s < 1)
    B1 = deg_of(mp.asin(s))
    C1 = 180 - Ad - B1
    need(C1 > 0)
    out = {"B1": B1, "C1": C1, "c1": a * mp.sin(C1 * mp.pi / 180) / mp.sin(Ad * mp.pi / 180)}
    B2 = 180 - B1
    C2 = 180 - Ad - B2
    if C2 > 0 and abs(B2 - B1) > mp.mpf(10) ** -20:
        out.update({"B2": B2, "C2": C2, "c2": a * mp.sin(C2 * mp.pi / 180) / mp.sin(Ad * mp.pi / 180), "count": F(2)})
    else:
        out["count"] = F(1)
    return out


C("law_of_sines_ssa", s_ssa, o_ssa, [
    (lambda v, S: f"In triangle ABC, a = {S.q(v, 'a')}, b = {S.q(v, 'b')} and A = {S.q(v, 'A', 'degrees')}. How many triangles are possible?", {"asks": "count"}),
    lambda v, S: f"Solve triangle ABC given {S.assigns([('a', S.q(v, 'a')), ('b', S.q(v, 'b')), ('A', S.q(v, 'A', 'degrees'))])}.",
    lambda v, S: f"Triangle ABC has side a = {S.q(v, 'a')} opposite angle A = {S.q(v, 'A', 'degrees')}, and side b = {S.q(v, 'b')}. Find angle B and side c.",
], units={"length": ["a", "b"], "angle": ["A"]}, quals=False)


def s_ras(r):
    return dict(A=r.choice([ri(r, 10, 80), rd(r, 10, 80, 1)]), side=r.choice([ri(r, 2, 40), rd(r, 1, 20, 1)]), which=r.choice(["hypotenuse", "opposite", "adjacent"]))


def o_ras(v):
    A = (mpq(v["A"]) if isinstance(v["A"], F) else v["A"]) * mp.pi / 180
    s = mpq(v["side"])
    if v["which"] == "hypotenuse":
        h, o, a = s, s * mp.sin(A), s * mp.cos(A)
    elif v["which"] == "opposite":
        o, h, a = s, s / mp.sin(A), s / mp.tan(A)
    else:
        a, h, o = s, s / mp.cos(A), s * mp.tan(A)
    return {"opposite": o, "adjacent": a, "hypotenuse": h, "B": 90 - deg_of(A)}


RAS_SIDE = {"hypotenuse": ["the hypotenuse is", "the hypotenuse measures"], "opposite": ["the side opposite A is", "the leg opposite angle A is"],
            "adjacent": ["the side adjacent to A is", "the leg next to angle A is"]}


C("right_triangle_angle_side", s_ras, o_ras, [
    lambda v, S: f"In a right triangle, angle A is {S.q(v, 'A', 'degrees')} and {S.rng.choice(RAS_SIDE[v['which']])} {S.q(v, 'side')}. Find the remaining sides.",
    lambda v, S: f"A right-angled triangle has an acute angle A of {S.q(v, 'A', 'degrees')}; {S.rng.choice(RAS_SIDE[v['which']])} {S.q(v, 'side')}. How long are the other two sides?",
    (lambda v, S: f"A ladder {S.q(v, 'side')} long leans against a wall and makes an angle of {S.q(v, 'A', 'degrees')} with the ground. How high up the wall does it reach?",
     {"asks": "opposite", "fix": {"which": "hypotenuse"}}),
], nps=[(lambda v, S: f"the hypotenuse of a right triangle with an acute angle of {S.q(v, 'A', 'degrees')} whose adjacent leg is {S.q(v, 'side')}", "hypotenuse", None, {"which": "adjacent"})],
  units={"length": ["side"], "angle": ["A"]})


def s_rlh(r):
    while True:
        a, c = ri(r, 2, 30), ri(r, 3, 40)
        if c > a + F(1, 2):
            return dict(a=a, c=c)


def o_rlh(v):
    a, c = mpq(v["a"]), mpq(v["c"])
    need(c > a)
    return {"b": mp.sqrt(c * c - a * a), "A": deg_of(mp.asin(a / c)), "B": 90 - deg_of(mp.asin(a / c))}


C("right_triangle_leg_hypotenuse", s_rlh, o_rlh, [
    (lambda v, S: f"The hypotenuse of a right triangle is {S.q(v, 'c')} and one leg is {S.q(v, 'a')}. How long is the other leg?", {"asks": "b"}),
    (lambda v, S: f"A right triangle has a leg of {S.q(v, 'a')} and a hypotenuse of {S.q(v, 'c')}. Find the missing leg.", {"asks": "b"}),
    (lambda v, S: f"A {S.q(v, 'c')} ladder reaches {S.q(v, 'a')} up a wall. How far is its foot from the wall?", {"asks": "b"}),
], nps=[(lambda v, S: f"the other leg of a right triangle with hypotenuse {S.q(v, 'c')} and one leg {S.q(v, 'a')}", "b", None)],
  units={"length": ["a", "c"]})


def s_rl(r):
    return dict(a=r.choice([ri(r, 1, 30), rd(r, 0.5, 12, 1)]), b=r.choice([ri(r, 1, 30), rd(r, 0.5, 12, 1)]))


def o_rl(v):
    a, b = mpq(v["a"]), mpq(v["b"])
    return {"c": mp.sqrt(a * a + b * b), "A": deg_of(mp.atan2(a, b)), "B": deg_of(mp.atan2(b, a))}


C("right_triangle_legs", s_rl, o_rl, [
    (lambda v, S: f"A right triangle has legs {S.q(v, 'a')} and {S.q(v, 'b')}. What is the hypotenuse?", {"asks": "c", "alts": lambda v: [("right_triangle_legs", {"a": v["b"], "b": v["a"]}, "c")]}),
    (lambda v, S: f"The two shorter sides of a right triangle are {S.q(v, 'a')} and {S.q(v, 'b')}. Find the longest side.", {"asks": "c", "alts": lambda v: [("right_triangle_legs", {"a": v["b"], "b": v["a"]}, "c")]}),
    lambda v, S: f"Solve the right triangle with legs {S.assigns([('a', S.q(v, 'a')), ('b', S.q(v, 'b'))])}.",
], nps=[(lambda v, S: f"the hypotenuse of a right triangle with legs a = {S.q(v, 'a')} and b = {S.q(v, 'b')}", "c", None)],
  units={"length": ["a", "b"]})


def s_rect(r):
    return dict(w=r.choice([ri(r, 1, 40), rd(r, 0.5, 20, 1)]), h=r.choice([ri(r, 1, 40), rd(r, 0.5, 20, 1)]))


def swap_wh(v):
    return [("perimeter_of_rectangle", {"w": v["h"], "h": v["w"]}, "p")]


C("perimeter_of_rectangle", s_rect, lambda v: {"p": 2 * (v["w"] + v["h"]) if isinstance(v["w"], F) and isinstance(v["h"], F) else 2 * (mpq(v["w"]) + mpq(v["h"]))}, [
    (lambda v, S: f"A rectangle is {S.q(v, 'w')} wide and {S.q(v, 'h')} tall. What is its perimeter?", {"asks": "p"}),
    (lambda v, S: f"Find the perimeter of a rectangle with width {S.q(v, 'w')} and height {S.q(v, 'h')}.", {"asks": "p"}),
    (lambda v, S: f"How much fencing goes around a rectangular garden {S.q(v, 'h')} long and {S.q(v, 'w')} wide?", {"asks": "p", "alts": swap_wh}),
    (lambda v, S: f"What is the distance around a rectangle whose width is {S.q(v, 'w')} and whose height is {S.q(v, 'h')}?", {"asks": "p"}),
], nps=[(lambda v, S: f"the perimeter of a rectangle with width {S.q(v, 'w')} and height {S.q(v, 'h')}", "p", None)],
  units={"length": ["w", "h"]})

# ---------------------------------------------------------------- arithmetic and percentages


def s_ops(r):
    def atom():
        return str(r.randint(1, 12))

    def expr(depth):
        if depth == 0 or r.random() < 0.3:
            return atom()
        op = r.choice(["+", "-", "*", "/", "^"])
        if op == "^":
            inner = expr(depth - 1)
            base = atom() if r.random() < 0.7 or not any(o in inner for o in "+-*/^") else f"({inner})"
            return f"{base}^{r.randint(2, 3)}"
        left, right = expr(depth - 1), expr(depth - 1)
        compound = lambda t: any(o in t for o in "+-*/^")
        if compound(left) and r.random() < 0.3:
            left = f"({left})"
        if compound(right) and (r.random() < 0.3 or op in "-/"):
            right = f"({right})"
        return f"{left} {op} {right}"
    while True:
        e = expr(3)
        if sum(e.count(o) for o in "+-*/^") >= 2:
            try:
                val = o_ops({"expression": e})
            except (Bad, ZeroDivisionError):
                continue
            if abs(val["value"]) < 10 ** 6:
                return dict(expression=e)


def o_ops(v):
    val = sp.parsing.sympy_parser.parse_expr(v["expression"].replace("^", "**"), evaluate=True)
    need(val.is_rational and val.is_finite)
    return {"value": F(str(val))}


C("order_of_operations", s_ops, o_ops, [
    (lambda v, S: f"Work out {v['expression']}.", {"asks": "value"}),
    (lambda v, S: f"What is {v['expression']}?", {"asks": "value"}),
    (lambda v, S: f"Calculate {v['expression']} using the order of operations.", {"asks": "value"}),
], nps=[(lambda v, S: f"{v['expression']}", "value", None)])


def s_pchg(r):
    old = r.choice([ri(r, 10, 500), F(r.randrange(2, 90) * 10)])
    new = old + r.choice([1, -1]) * r.choice([ri(r, 1, 80), old * F(r.randrange(5, 60), 100)])
    if new <= 0:
        new = old * 2
    return dict(old=old, new=new)


C("percent_change", s_pchg, lambda v: {"percent_change": (v["new"] - v["old"]) / v["old"] * 100, "difference": v["new"] - v["old"]}, [
    (lambda v, S: f"A price changes from {S.n(v['old'])} to {S.n(v['new'])}. What is the percent change?", {"asks": "percent_change"}),
    (lambda v, S: f"What is the percentage change when a value goes from {S.n(v['old'])} to {S.n(v['new'])}?", {"asks": "percent_change"}),
    (lambda v, S: f"Find the percent change from {S.n(v['old'])} to {S.n(v['new'])}.", {"asks": "percent_change"}),
    (lambda v, S: f"Sales went from {S.n(v['old'])} last year to {S.n(v['new'])} this year. By what percent did they change?", {"asks": "percent_change"}),
], nps=[(lambda v, S: f"the percent change from {S.n(v['old'])} to {S.n(v['new'])}", "percent_change", "percent")])


def s_pofn(r):
    return dict(p=r.choice([ri(r, 1, 99), rd(r, 0.5, 40, 1), F(r.choice([110, 125, 150, 200, 250]))]), x=r.choice([ri(r, 10, 900), F(r.randrange(1, 60) * 20)]))


C("percent_of_number", s_pofn, lambda v: {"result": v["p"] * v["x"] / 100}, [
    (lambda v, S: f"What is {S.pct(v['p'])} of {S.n(v['x'])}?", {"asks": "result"}),
    (lambda v, S: f"Find {S.pct(v['p'])} of {S.n(v['x'])}.", {"asks": "result"}),
    (lambda v, S: f"Percent of a number: p = {S.pct(v['p'])}, x = {S.n(v['x'])}.", {"asks": "result"}),
    (lambda v, S: f"How much is {S.pct(v['p'])} of {S.n(v['x'])}?", {"asks": "result"}),
    (lambda v, S: f"Calculate p% of x with p = {S.n(v['p'])} and x = {S.n(v['x'])}.", {"asks": "result"}),
], nps=[(lambda v, S: f"{S.pct(v['p'])} of {S.n(v['x'])}", "result", None)])


def s_pofw(r):
    p = r.choice([ri(r, 2, 95), F(r.choice([12.5, 37.5, 150, 120]))])
    whole = r.choice([ri(r, 10, 800), F(r.randrange(1, 50) * 20)])
    return dict(part=p * whole / 100, p=p)


C("percent_of_what", s_pofw, lambda v: {"whole": v["part"] * 100 / v["p"]}, [
    (lambda v, S: f"{S.n(v['part'])} is {S.pct(v['p'])} of what number?", {"asks": "whole"}),
    (lambda v, S: f"If {S.pct(v['p'])} of a number is {S.n(v['part'])}, what is the number?", {"asks": "whole"}),
    (lambda v, S: f"Find the whole if the part is {S.n(v['part'])} and p = {S.pct(v['p'])}.", {"asks": "whole"}),
    (lambda v, S: f"{S.pct(v['p'])} of some amount equals {S.n(v['part'])}. What is the amount?", {"asks": "whole"}),
], nps=[(lambda v, S: f"the number of which {S.n(v['part'])} is {S.pct(v['p'])}", "whole", None)])


def s_wp(r):
    whole = r.choice([ri(r, 4, 500), F(r.randrange(1, 40) * 25)])
    return dict(part=r.choice([ri(r, 1, int(whole)), whole * F(r.randrange(1, 99), 100)]), whole=whole)


C("what_percent", s_wp, lambda v: {"percent": v["part"] / v["whole"] * 100}, [
    (lambda v, S: f"What percentage of {S.n(v['whole'])} is {S.n(v['part'])}?", {"asks": "percent"}),
    (lambda v, S: f"{S.n(v['part'])} out of {S.n(v['whole'])} is what percent?", {"asks": "percent"}),
    (lambda v, S: f"Express {S.n(v['part'])} as a percent of {S.n(v['whole'])}.", {"asks": "percent"}),
    (lambda v, S: f"What percent is {S.n(v['part'])} of {S.n(v['whole'])}?", {"asks": "percent"}),
], nps=[(lambda v, S: f"{S.n(v['part'])} as a percentage of {S.n(v['whole'])}", "percent", "percent")])


POS = ["first numerator", "first denominator", "second numerator", "second denominator"]


def s_prop(r):
    while True:
        v = dict(p=ri(r, 1, 20), q=ri(r, 1, 20), r=ri(r, 1, 30), position=r.choice(POS))
        return v


def o_prop(v):
    p, q, rr = v["p"], v["q"], v["r"]
    return {"x": {"first numerator": p * q / rr, "first denominator": p * rr / q, "second numerator": p * rr / q,
                  "second denominator": q * rr / p}[v["position"]]}


def prop_text(v):
    t = [fnum(v["p"]), fnum(v["q"]), fnum(v["r"])]
    t.insert(POS.index(v["position"]), "x")
    return f"{t[0]}/{t[1]} = {t[2]}/{t[3]}"


C("proportion_solve", s_prop, o_prop, [
    (lambda v, S: f"Solve for x: {prop_text(v)}.", {"asks": "x"}),
    (lambda v, S: f"Find x if {prop_text(v)}.", {"asks": "x"}),
    (lambda v, S: f"What is x in the proportion {prop_text(v)}?", {"asks": "x"}),
], nps=[(lambda v, S: f"the x that solves {prop_text(v)}", "x", None)])


def s_radeq(r):
    while True:
        a, c, d = ri(r, 1, 5), r.choice([F(1), F(1), F(-1), F(2)]), ri(r, -5, 5)
        x0 = ri(r, -3, 8)
        if c * x0 + d < 0:
            continue
        b = (c * x0 + d) ** 2 - a * x0
        if abs(b) <= 30:
            return dict(a=a, b=b, c=c, d=d)


def o_radeq(v):
    x = sp.Symbol("x")
    a, b, c, d = (sp.Rational(str(v[s])) for s in "abcd")
    cands = sp.solve(sp.Eq(a * x + b, (c * x + d) ** 2), x)
    sols = sorted(t for t in cands if t.is_real and a * t + b >= 0 and c * t + d >= 0)
    return {"count": F(len(sols)), "solutions": [mp.mpf(sp.N(t, 40)) for t in sols]}


C("radical_equation", s_radeq, o_radeq, [
    lambda v, S: f"Solve sqrt({lin(v['a'], v['b'])}) = {lin(v['c'], v['d'])}.",
    lambda v, S: f"Find every real solution of sqrt({lin(v['a'], v['b'])}) = {lin(v['c'], v['d'])}.",
    lambda v, S: f"Which x satisfy the radical equation √({lin(v['a'], v['b'])}) = {lin(v['c'], v['d'])}?",
], quals=False)


def s_ratio(r):
    three = r.random() < 0.35
    a, b = ri(r, 1, 9), ri(r, 1, 9)
    c = ri(r, 1, 9) if three else None
    s = a + b + (c or 0)
    return dict(total=s * ri(r, 2, 60), a=a, b=b, c=c)


def o_ratio(v):
    s = v["a"] + v["b"] + (v["c"] or 0)
    out = {"part1": v["total"] * v["a"] / s, "part2": v["total"] * v["b"] / s}
    if v["c"]:
        out["part3"] = v["total"] * v["c"] / s
    return out


def ratio_txt(v, sep=":"):
    xs = [v["a"], v["b"]] + ([v["c"]] if v["c"] else [])
    return sep.join(fnum(x) for x in xs)


C("ratio_split", s_ratio, o_ratio, [
    lambda v, S: f"Share {S.n(v['total'])} between {'three' if v['c'] else 'two'} people in the ratio {ratio_txt(v)}.",
    lambda v, S: f"Divide {S.n(v['total'])} in the ratio {ratio_txt(v, ' : ')}.",
    lambda v, S: f"Split {S.n(v['total'])} dollars in the ratio {ratio_txt(v)}. How much is each share?",
], inputs=lambda v: {k: v[k] for k in ("total", "a", "b", "c") if v[k] is not None}, quals=False)


def s_rateq(r):
    while True:
        a, b, c, d = ri(r, 1, 9), ri(r, -6, 6), ri(r, 1, 9), ri(r, -6, 6)
        if a != c and b != d:
            x = (c * b - a * d) / (a - c)
            if x != -b and x != -d:
                return dict(a=a, b=b, c=c, d=d)


def den(b):
    return shift("x", -b)


C("rational_equation", s_rateq, lambda v: {"x": (v["c"] * v["b"] - v["a"] * v["d"]) / (v["a"] - v["c"])}, [
    (lambda v, S: f"Solve {fnum(v['a'])}/({den(v['b'])}) = {fnum(v['c'])}/({den(v['d'])}).", {"asks": "x"}),
    (lambda v, S: f"Find x such that {fnum(v['a'])}/({den(v['b'])}) = {fnum(v['c'])}/({den(v['d'])}).", {"asks": "x"}),
    (lambda v, S: f"For what x is {fnum(v['a'])}/({den(v['b'])}) equal to {fnum(v['c'])}/({den(v['d'])})?", {"asks": "x"}),
], nps=[(lambda v, S: f"the solution of {fnum(v['a'])}/({den(v['b'])}) = {fnum(v['c'])}/({den(v['d'])})", "x", None)])


def s_rasym(r):
    while True:
        v = dict(a=ri(r, -6, 6, nz=True), b=ri(r, -9, 9), c=ri(r, 1, 4), d=ri(r, -9, 9))
        if v["a"] * v["d"] - v["b"] * v["c"] != 0:
            return v


C("rational_function_asymptotes", s_rasym, lambda v: {"va": -v["d"] / v["c"], "ha": v["a"] / v["c"]}, [
    lambda v, S: f"Find the vertical and horizontal asymptotes of y = ({lin(v['a'], v['b'])})/({lin(v['c'], v['d'])}).",
    lambda v, S: f"What are the asymptotes of g(x) = ({lin(v['a'], v['b'])})/({lin(v['c'], v['d'])})?",
    (lambda v, S: f"State the vertical asymptote of f(x) = ({lin(v['a'], v['b'])})/({lin(v['c'], v['d'])}).", {"asks": "va"}),
], quals=False)

# ---------------------------------------------------------------- rounding and notation
from decimal import Decimal, ROUND_HALF_UP  # noqa: E402

PLACE = {0: ["the nearest whole number", "the nearest integer"], 1: ["the nearest tenth", "one decimal place", "1 decimal place"],
         2: ["the nearest hundredth", "two decimal places", "2 decimal places"], 3: ["the nearest thousandth", "three decimal places", "3 decimal places"],
         4: ["4 decimal places", "four decimal places"], -1: ["the nearest ten"], -2: ["the nearest hundred"], -3: ["the nearest thousand"]}


def no_tie(x, n):
    d = Decimal(fnum(x)).scaleb(n)
    frac = d - d.to_integral_value(rounding="ROUND_FLOOR")
    return abs(frac - Decimal("0.5")) > Decimal("1e-9")


def s_rdp(r):
    while True:
        n = r.choice([0, 1, 2, 2, 3, 4, -1, -2, -3])
        x = F(r.randrange(1, 10 ** 7), 10 ** r.randint(0, 6)) * r.choice([1, 1, 1, -1])
        if abs(x) >= 10 ** max(-n, 0) and no_tie(x, n) and Q(x).denominator > 10 ** max(n, 0) - (1 if n <= 0 else 0):
            return dict(x=x, n=F(n))


def o_rdp(v):
    q = Decimal(1).scaleb(-int(v["n"]))
    return {"rounded": F(str(Decimal(fnum(v["x"])).quantize(q, rounding=ROUND_HALF_UP) if v["n"] >= 0 else
                             (Decimal(fnum(v["x"])) / q).quantize(Decimal(1), rounding=ROUND_HALF_UP) * q))}


C("round_decimal_places", s_rdp, o_rdp, [
    lambda v, S: f"Round {fnum(v['x'])} to {S.rng.choice(PLACE[int(v['n'])])}.",
    lambda v, S: f"What is {fnum(v['x'])} rounded to {S.rng.choice(PLACE[int(v['n'])])}?",
    lambda v, S: f"Give {fnum(v['x'])} correct to {S.rng.choice(PLACE[int(v['n'])])}.",
], quals=False)


def s_rsf(r):
    while True:
        n = r.randint(1, 5)
        x = F(r.randrange(10 ** 3, 10 ** 8), 10 ** r.randint(0, 9)) * r.choice([1, 1, -1])
        digits = len(str(abs(x.numerator))) if x.denominator == 1 else None
        e = Decimal(fnum(abs(x))).adjusted()
        if no_tie(x, n - 1 - e) and len(Decimal(fnum(abs(x))).normalize().as_tuple().digits) > n:
            return dict(x=x, n=F(n))


def o_rsf(v):
    d = Decimal(fnum(v["x"]))
    e = d.adjusted()
    q = Decimal(1).scaleb(e - int(v["n"]) + 1)
    return {"rounded": F(str((d / q).quantize(Decimal(1), rounding=ROUND_HALF_UP) * q))}


C("round_significant_figures", s_rsf, o_rsf, [
    lambda v, S: f"Round {fnum(v['x'])} to {S.n(v['n'])} significant figures.",
    lambda v, S: f"Give {fnum(v['x'])} correct to {fnum(v['n'])} sig figs.",
    lambda v, S: f"What is {fnum(v['x'])} to {S.n(v['n'])} significant {'figure' if v['n'] == 1 else 'figures'}?",
], quals=False)


def s_sci(r):
    return dict(x=F(r.randrange(1, 10 ** 4)) * F(10) ** r.randint(-9, 9) * r.choice([1, 1, 1, -1]))


def o_sci(v):
    d = Decimal(fnum(v["x"]))
    e = d.adjusted()
    return {"mantissa": F(str(d.scaleb(-e))), "exponent": F(e)}


C("scientific_notation", s_sci, o_sci, [
    lambda v, S: f"Express {fnum(v['x'])} in scientific notation.",
    lambda v, S: f"How is {fnum(v['x'])} written in scientific notation?",
    lambda v, S: f"Write the number {fnum(v['x'])} in standard form, as m times a power of ten.",
], quals=False)


def s_urc(r):
    n1, n2 = ri(r, 2, 24), ri(r, 2, 24)
    return dict(n1=n1, c1=n1 * F(r.randrange(20, 900), 100), n2=n2, c2=n2 * F(r.randrange(20, 900), 100),
                thing=r.choice(["cans", "apples", "pens", "bottles", "eggs"]))


def o_urc(v):
    out = {"unit_rate_1": v["c1"] / v["n1"]}
    if v.get("n2") is not None:
        out["unit_rate_2"] = v["c2"] / v["n2"]
    return out


def money(x):
    x = Q(x)
    return f"{x:.2f}" if False else (f"{float(x):.2f}" if x.denominator != 1 else fnum(x))


C("unit_rate_compare", s_urc, o_urc, [
    lambda v, S: f"Which is the better deal: {S.n(v['n1'])} {v['thing']} for {money(v['c1'])} or {S.n(v['n2'])} {v['thing']} for {money(v['c2'])}?",
    lambda v, S: f"A shop sells {S.n(v['n1'])} {v['thing']} for ${money(v['c1'])}, another sells {S.n(v['n2'])} for ${money(v['c2'])}. Which is cheaper per item?",
    (lambda v, S: f"What is the unit price of {S.n(v['n1'])} {v['thing']} costing {money(v['c1'])}?", {"inputs": lambda v: {"n1": v["n1"], "c1": v["c1"]}, "drop": ["unit_rate_2"]}),
], inputs=lambda v: {k: v[k] for k in ("n1", "c1", "n2", "c2")}, quals=False)
