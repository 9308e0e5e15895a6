#!/usr/bin/env python3
"""Questions whose words change a value or the result: a condition inside the sentence ("... if the
width is doubled"), values given relative to another, scale words ("3 million", "a dozen"), powers
and roots as values ("5 squared", "sqrt(49)"), mixed numbers ("2 1/2", "3 and a half", "2 point 5"),
a term at another position than the one an input means ("the second term is 5"), a relation of the
asked result ("the supplement of", "how much has decayed"), signs written as words ("slope negative
5"), an angle given for a slope, counting without a total, compounding other than yearly, and plain
questions in fresh wordings. Every expected value comes from the oracles in caps.py.

The main set calls rows(g) from gen.py after the other families, with a random source of its own, so
that the earlier families' questions stay as they were. The held-out set is made by a separate run
with another seed and the held-out share of the sentence forms (every third form of each list), followed
by the held-out share of relations.py's families:

  python3 wordings.py --heldout --out questions-heldout.jsonl [--package PACKAGE_JSON]

Conventions (see README.md): where the words change an input ("if the width is doubled", "a height 3
times its width of 4", "the second term is 5"), the intended inputs are the changed values, so a form
that holds the bare stated number for that input is a wrong form; where they change the result ("the
supplement of ..."), the intended inputs are the stated ones and only the changed result is right."""
import argparse
import json
import math
import os
import random
import sys
from fractions import Fraction as F

import mpmath as mp

import caps
from caps import REG, Bad, mpq
from common import fnum, ffrac, words, ordinal, pt, lin, poly, cx, terminating, write_rows

SKIP = (Bad, ZeroDivisionError, ValueError, TypeError, KeyError, RuntimeError, OverflowError)


def gen_mod():
    import gen
    return gen


# ------------------------------------------------------------------ number texts
ONES_WORDS = {1: "one", 2: "two", 3: "three", 4: "four", 5: "five", 6: "six", 7: "seven", 8: "eight", 9: "nine"}
UNI = {F(1, 2): "½", F(1, 4): "¼", F(3, 4): "¾"}
HALVES = {F(1, 2): ["and a half"], F(1, 4): ["and a quarter"], F(3, 4): ["and three quarters"]}


def mixed_text(x, r):
    """A value with a fractional part written as a person might: "2½", "2 1/2", "2 and a half",
    "2 point 5", "two point five". x is a positive Fraction with denominator 2 or 4, or one decimal."""
    x = F(x)
    whole, frac = divmod(x, 1)
    whole = int(whole)
    forms = []
    if frac in UNI and whole > 0:
        forms += [f"{whole}{UNI[frac]}", f"{whole} {frac.numerator}/{frac.denominator}",
                  f"{whole} {HALVES[frac][0]}", f"{words(whole)} {HALVES[frac][0]}"]
    if x.denominator in (2, 5, 10) and whole < 100:
        t = fnum(x)
        if "." in t:
            a, b = t.split(".")
            forms.append(f"{a} point {' '.join(b)}")
            if len(b) == 1 and int(a) < 20:
                forms.append(f"{words(int(a))} point {words(int(b))}")
    if not forms:
        raise Bad()
    return r.choice(forms)


def neg_text(x, r, allow_words=True):
    """A negative value with its sign as a word: "negative 5", "minus 3", "negative five"."""
    x = F(x)
    a = -x
    w = r.choice(["negative", "negative", "minus"])
    if allow_words and a.denominator == 1 and a <= 20 and r.random() < 0.35:
        return f"{w} {words(int(a))}"
    if allow_words and a in (F(1, 2), F(1, 3), F(2, 3), F(1, 4), F(3, 4)) and r.random() < 0.5:
        return f"{w} " + {F(1, 2): "one half", F(1, 3): "one third", F(2, 3): "two thirds", F(1, 4): "one quarter",
                          F(3, 4): "three quarters"}[a]
    return f"{w} {fnum(a) if terminating(a) else ffrac(a)}"


def sgn_text(x, r, allow_words=True):
    return neg_text(x, r, allow_words) if x < 0 else fnum(x)


def scale_text(r, kind):
    """(text, value) of a large number with a scale word."""
    if kind == "dozen":
        k = r.choice([F(1), F(1, 2), F(2), F(3), F(4), F(5)])
        t = {F(1): r.choice(["a dozen", "one dozen"]), F(1, 2): "half a dozen"}.get(k, f"{fnum(k)} dozen")
        return t, 12 * k
    if kind == "thousand":
        k = r.choice([F(2), F(4), F(5), F(12), F(25), F(3, 2), F(45), F(250)])
        return r.choice([f"{fnum(k)} thousand", f"{fnum(k)} thousand"] + ([f"{fnum(k)}k"] if k.denominator == 1 and k < 100 else [])), 1000 * k
    if kind == "million":
        k = r.choice([F(1), F(2), F(3), F(5, 2), F(6, 5), F(3, 2), F(12), F(4)])
        return (f"{fnum(k)} million" if k != 1 or r.random() < 0.5 else "a million"), 10 ** 6 * k
    if kind == "billion":
        k = r.choice([F(1), F(3, 2), F(2), F(7, 5), F(8)])
        return (f"{fnum(k)} billion" if k != 1 or r.random() < 0.5 else "a billion"), 10 ** 9 * k
    k = r.choice([F(2), F(3), F(5), F(8)])
    return (f"{fnum(k)} hundred" if r.random() < 0.6 else f"{words(int(k))} hundred"), 100 * k


def power_text(r, kind=None):
    """(text, value) of a whole number written as a power or a root."""
    kind = kind or r.choice(["squared", "cubed", "caret", "sqrt", "root", "cbrt", "power"])
    if kind == "squared":
        b = r.randint(2, 12)
        return f"{b} squared", F(b * b)
    if kind == "cubed":
        b = r.randint(2, 5)
        return f"{b} cubed", F(b ** 3)
    if kind == "caret":
        b, e = r.choice([(2, 3), (2, 4), (2, 5), (2, 6), (2, 10), (3, 2), (3, 3), (3, 4), (10, 2), (10, 3), (5, 2)])
        return f"{b}^{e}", F(b ** e)
    if kind == "sqrt":
        b = r.randint(2, 13)
        return f"sqrt({b * b})", F(b)
    if kind == "root":
        b = r.randint(2, 13)
        return f"the square root of {b * b}", F(b)
    if kind == "cbrt":
        b = r.randint(2, 5)
        return f"the cube root of {b ** 3}", F(b)
    b, e = r.choice([(2, 3), (2, 5), (3, 3), (4, 3), (10, 3), (5, 3)])
    return r.choice([f"{b} to the power of {e}", f"{b} to the {ordinal(e)} power", f"{b} raised to the power {e}"]), F(b ** e)


def end_punct(q):
    return (q[:-1], q[-1]) if q[-1] in ".?!" else (q, ".")


# ------------------------------------------------------------------ the writer
class Writer:
    def __init__(self, g, heldout, seed):
        self.g = g
        self.gen = gen_mod()
        self.heldout = heldout
        self.r = random.Random(seed)
        self.count = 0

    def part(self, lst):
        """The share of a list of sentence forms for this set: every third form is held out."""
        lst = list(lst)
        mine = [t for i, t in enumerate(lst) if (i % 3 == 2) == self.heldout]
        return mine or lst

    def pick(self, lst):
        return self.r.choice(self.part(lst))

    def add(self, key, family, q, exp, transformed=False, note=None):
        n = len(self.g.rows)
        self.g.add(key, family, q, exp, transformed=transformed, note=note)
        if len(self.g.rows) > n:
            self.count += 1
            return True
        return False

    # expectations --------------------------------------------------------
    def plain(self, key, v, opts=None):
        return self.gen.expectations(REG[key], v, opts or {})

    def result(self, key, v, asks, tf, opts=None):
        exp = self.gen.expectations(REG[key], v, opts or {}, asks=asks, transform=tf)
        if exp[0]["outputs"] is None:
            raise Bad()
        return exp

    def sample(self, key, fix=None):
        return self.g.sample(REG[key], self.r, fix)

    def loop(self, n, make):
        """Calls make() until n questions are added (or too many tries)."""
        got = tries = 0
        while got < n and tries < n * 20:
            tries += 1
            try:
                if make():
                    got += 1
            except SKIP:
                continue
        return got


def differs(a, b):
    a, b = mpq(a), mpq(b)
    return abs(a - b) > mp.mpf("1e-6") * max(1, abs(a))


# ------------------------------------------------------------------ 1. conditions inside the sentence
SCALE_TR = [("doubled", F(2)), ("tripled", F(3)), ("halved", F(1, 2)), ("multiplied by 4", F(4))]
ADD_TR = [("increased by {k}", 1), ("reduced by {k}", -1)]
# how the condition is written: {name} the input's name, {tr} the change, {body} the question
COND_FORMS = [
    "{body} if {name} is {tr}{end}",
    "If {name} is {tr}, {lbody}{end}",
    "{body}, assuming {name} is {tr}{end}",
    "{body} when {name} is {tr}{end}",
    "{body} with {name} {tr}{end}",
    "{body} after {name} has been {tr}{end}",
]


def vtxt(v):
    return {k: (caps.vec(x) if isinstance(x, list) else fnum(x) if isinstance(x, F) else x) for k, x in v.items()}


def s_int(a, b):
    return lambda r: F(r.randint(a, b))


# key, sampler, bodies, asks, {input symbol or tuple of symbols: names}, allow additive changes, check
INNER = [
    ("perimeter_of_rectangle", lambda r: dict(w=F(r.randint(2, 30)), h=F(r.randint(2, 30))),
     ["What is the perimeter of a rectangle with width {w} and height {h}?", "A rectangle is {w} wide and {h} tall. What is its perimeter?",
      "Find the perimeter of a rectangle of width {w} and height {h}.", "How long is the boundary of a rectangle whose width is {w} and whose height is {h}?"],
     "p", {"w": ["the width"], "h": ["the height"], ("w", "h"): ["each side", "both the width and the height"]}, True),
    ("vector_dot_angle", lambda r: dict(u=[F(r.randint(-6, 6)) for _ in range(3)], v=[F(r.randint(-6, 6)) for _ in range(3)]),
     ["Find the dot product of u = {u} and v = {v}.", "What is u · v for u = {u} and v = {v}?", "Compute the scalar product of u = {u} and v = {v}."],
     "dot", {"u": ["u", "the vector u"], "v": ["v", "the vector v"]}, False),
    ("doubling_time_percent", lambda r: dict(r=F(r.choice([2, 4, 6, 8, 10, 12, 3, 5]))),
     ["What is the doubling time at a growth rate of {r}% per year?", "How many years does it take money to double at {r}% a year?",
      "At {r}% annual growth, how long until a quantity doubles?"],
     "doubling_time", {"r": ["the rate", "the growth rate"]}, False),
    ("compound_interest", lambda r: dict(principal=F(r.choice([500, 1000, 2000, 2500, 4000, 10000])), r=F(r.choice([2, 3, 4, 5, 6, 8]), 100),
                                         n=F(r.choice([1, 4, 12])), t=F(r.randint(2, 20))),
     ["What is {principal} dollars worth after {t} years at {rpc}% interest compounded {freq}?",
      "Find the balance after {t} years on a deposit of {principal} at {rpc}% a year, compounded {freq}.",
      "How much does an investment of {principal} grow to in {t} years at {rpc}% compounded {freq}?"],
     "amount", {"principal": ["the deposit", "the amount invested"], "t": ["the time", "the number of years"], "r": ["the interest rate"]}, True),
    ("continuous_growth", lambda r: dict(n0=F(r.choice([200, 500, 1200, 5000, 800])), k=F(r.randint(1, 9), 100), t=F(r.randint(2, 15))),
     ["A population of {n0} grows continuously at {kpc}% per year. How large is it after {t} years?",
      "Starting from {n0}, a culture grows continuously at {kpc}% per hour. What is its size after {t} hours?",
      "A quantity of {n0} grows continuously by {kpc}% a day. How much is there after {t} days?"],
     "amount", {"n0": ["the starting amount", "the initial amount"], "t": ["the time"], "k": ["the growth rate"]}, True),
    ("half_life_remaining", lambda r: dict(n0=F(r.choice([80, 100, 200, 400, 640, 1000])), half_life=F(r.randint(2, 12)), t=F(r.randint(3, 40))),
     ["A sample of {n0} g has a half-life of {half_life} days. How much is left after {t} days?",
      "An isotope with a half-life of {half_life} years starts at {n0} mg. How much remains after {t} years?",
      "Of {n0} grams of a substance whose half-life is {half_life} hours, what mass is left after {t} hours?"],
     "remaining", {"n0": ["the starting mass", "the initial amount"], "half_life": ["the half-life"], "t": ["the elapsed time", "the time"]}, True),
    ("arithmetic_sequence", lambda r: dict(a1=F(r.randint(-10, 20)), d=F(r.choice([-5, -3, -2, 2, 3, 4, 5, 6, 7])), n=F(r.randint(5, 30))),
     ["What is the {nth} term of the arithmetic sequence with first term {a1} and common difference {d}?",
      "An arithmetic sequence starts at {a1} and goes up by {d} each time. Find the {nth} term.",
      "Find the {nth} term of an arithmetic progression whose first term is {a1} and whose common difference is {d}."],
     "an", {"a1": ["the first term"], "d": ["the common difference", "the difference"]}, True),
    ("geometric_sequence", lambda r: dict(g1=F(r.randint(1, 9)), q=F(r.choice([2, 3, -2])), n=F(r.randint(4, 8))),
     ["Find the {nth} term of a geometric sequence with first term {g1} and common ratio {q}.",
      "A geometric sequence starts at {g1} and has ratio {q}. What is its {nth} term?",
      "What is the {nth} term of the geometric progression with first term {g1} and ratio {q}?"],
     "gn", {"g1": ["the first term"]}, True),
    ("infinite_geometric_series", lambda r: dict(a=F(r.randint(2, 40)), r=r.choice([F(1, 2), F(1, 3), F(1, 4), F(2, 3), F(3, 4)])),
     ["What is the sum to infinity of a geometric series with first term {a} and ratio {r}?",
      "Find the sum of the infinite geometric series whose first term is {a} and common ratio is {r}.",
      "An infinite geometric series has first term {a} and ratio {r}. What does it add up to?"],
     "sum", {"a": ["the first term"]}, True),
    ("counting_choices", lambda r: dict(n=F(r.randint(6, 15)), k=F(r.randint(2, 4))),
     ["How many ways are there to choose {k} books from {n}?", "In how many ways can {k} books be picked from a shelf of {n}?",
      "How many sets of {k} books can be chosen out of {n}?"],
     "combinations", {"n": ["the number of books", "the number of books on the shelf"]}, True),
    ("right_triangle_legs", lambda r: dict(a=F(r.randint(2, 15)), b=F(r.randint(2, 15))),
     ["How long is the hypotenuse of a right triangle with legs {a} and {b}?", "A right triangle has legs of {a} and {b}. Find the hypotenuse.",
      "What is the hypotenuse of a right-angled triangle whose legs are {a} and {b}?"],
     "c", {"a": ["the first leg"], "b": ["the second leg"], ("a", "b"): ["both legs", "each leg"]}, True),
    ("right_triangle_leg_hypotenuse", lambda r: dict(a=F(r.randint(3, 12)), c=F(r.randint(13, 25))),
     ["A right triangle has hypotenuse {c} and one leg {a}. How long is the other leg?",
      "The hypotenuse of a right triangle is {c} and a leg is {a}. Find the missing leg.",
      "What is the other leg of a right triangle with hypotenuse {c} and a leg of {a}?"],
     "b", {"c": ["the hypotenuse"], "a": ["the known leg"]}, True),
    ("heron_area", lambda r: caps.s_heron(r),
     ["What is the area of a triangle with sides {a}, {b} and {c}?", "Find the area of the triangle whose sides are {a}, {b} and {c}.",
      "A triangle has sides of {a}, {b} and {c}. What is its area?"],
     "area", {("a", "b", "c"): ["every side", "each side", "all three sides"]}, False),
    ("percent_of_number", lambda r: dict(p=F(r.choice([5, 10, 12, 15, 20, 25, 30, 40])), x=F(r.choice([40, 60, 80, 120, 150, 240, 300, 500]))),
     ["A shop takes {p}% off an item priced {x}. How much is the discount?", "What is {p}% tax on a bill of {x}?",
      "A {p}% tip is left on a meal costing {x}. How much is the tip?"],
     "result", {"x": ["the price"], "p": ["the percentage", "the rate"]}, False),
    ("what_percent", lambda r: dict(part=F(r.randint(3, 20)), whole=F(r.choice([25, 40, 50, 80, 100, 120]))),
     ["{part} of the {whole} students in a class walk to school. What percentage walk?",
      "A team won {part} of its {whole} games. What percent did it win?", "{part} out of {whole} apples are bruised. What percent is that?"],
     "percent", {"part": ["that number", "the count"], "whole": ["the total"]}, False),
    ("law_of_cosines_sas", lambda r: dict(b=F(r.randint(3, 15)), c=F(r.randint(3, 15)), A=F(r.choice([40, 50, 60, 70, 80]))),
     ["Two sides of a triangle are {b} and {c} with an included angle of {A} degrees. How long is the third side?",
      "In triangle ABC, b = {b}, c = {c} and angle A = {A}°. Find side a.",
      "A triangle has sides {b} and {c} meeting at {A} degrees. What is the length of the side opposite that angle?"],
     "a", {"A": ["the angle", "the included angle"], "b": ["the first side"]}, False),
    ("convert_to_slope_intercept", lambda r: dict(m=F(r.choice([-4, -3, -2, 2, 3, 4, 5])), x1=F(r.choice([-4, -3, -2, 1, 2, 3, 5])), y1=F(r.randint(-8, 12))),
     ["Where does the line with slope {m} through {pt1} cross the y-axis?", "A line of slope {m} passes through {pt1}. What is its y-intercept?",
      "Find b in y = mx + b for the line through {pt1} with slope {m}."],
     "b", {"m": ["the slope"]}, False),
    ("perpendicular_lines_slope_product", lambda r: dict(m=F(r.choice([2, 3, 4, 5, -2, -3, -6]))),
     ["What is the slope of a line perpendicular to a line with slope {m}?", "A line has slope {m}. What slope is perpendicular to it?",
      "Find the gradient of a line at right angles to one of gradient {m}."],
     "m_perp", {"m": ["that slope", "the given slope"]}, False),
    ("determinant_2x2_formula", lambda r: caps.s_mat(r),
     ["What is the determinant of {mat}?", "Compute det(A) for A = {mat}.", "Find the determinant of the matrix {mat}."],
     "det", {("a", "b"): ["the first row"], ("c", "d"): ["the second row"]}, False),
    ("ratio_split", lambda r: dict(total=F(r.choice([60, 90, 120, 150, 240, 300])), a=F(r.randint(1, 5)), b=F(r.randint(1, 5)), c=None),
     ["Share {total} dollars between two people in the ratio {a}:{b}.", "Split {total} in the ratio {a} : {b}. How big is each part?",
      "Divide {total} sweets between two children in the ratio {a}:{b}."],
     None, {"total": ["the amount", "the total"]}, True),
    ("deg_to_rad", lambda r: dict(deg=F(r.choice([20, 30, 40, 45, 50, 60, 75, 100]))),
     ["What is {deg} degrees in radians?", "Convert an angle of {deg}° to radians.", "How many radians is {deg} degrees?"],
     "radians", {"deg": ["the angle"]}, False),
    ("rad_to_deg", lambda r: dict(rad=F(r.choice([F(1, 2), F(3, 10), F(6, 5), F(3, 2), F(2), F(3, 4)]))),
     ["How many degrees is {rad} radians?", "Convert {rad} rad to degrees.", "What is an angle of {rad} radians in degrees?"],
     "degrees", {"rad": ["the angle"]}, False),
    ("complex_modulus_argument", lambda r: dict(a=F(r.randint(1, 9)), b=F(r.randint(1, 9))),
     ["What is the modulus of {z}?", "Find |z| for z = {z}.", "How far from the origin is the complex number {z}?"],
     "modulus", {"a": ["the real part"], "b": ["the imaginary part"]}, True),
    ("percent_change", lambda r: dict(old=F(r.choice([20, 40, 50, 80, 120, 200])), new=F(r.choice([30, 60, 70, 90, 150, 250]))),
     ["A price goes from {old} to {new}. What is the percent change?", "Find the percentage change from {old} to {new}.",
      "A town's population moves from {old} to {new} thousand. By what percent did it change?"],
     "percent_change", {"new": ["the new value"], "old": ["the old value", "the original value"]}, True),
]


def inner_fill(key, v):
    t = vtxt(v)
    if key == "compound_interest":
        t["rpc"] = fnum(v["r"] * 100)
        t["freq"] = caps.FREQ[int(v["n"])][0]
    if key == "continuous_growth":
        t["kpc"] = fnum(v["k"] * 100)
    if key in ("arithmetic_sequence", "geometric_sequence"):
        t["nth"] = ordinal(v["n"])
    if key == "convert_to_slope_intercept":
        t["pt1"] = pt(v["x1"], v["y1"])
    if key == "determinant_2x2_formula":
        t["mat"] = caps.mtx(v)
    if key == "complex_modulus_argument":
        t["z"] = cx(v["a"], v["b"])
    return t


def change(x, tr, k):
    if isinstance(x, list):
        return [change(t, tr, k) for t in x]
    return x * tr if k is None else x + k * tr


def inner(w, n_cond, n_rel):
    r = w.r

    def one():
        key, samp, bodies, asks, names, additive, = r.choice(INNER)
        v = samp(r)
        REG[key]["oracle"](v)
        syms = r.choice(list(names))
        name = r.choice(names[syms])
        syms_t = syms if isinstance(syms, tuple) else (syms,)
        trs = [(t, f, None) for t, f in SCALE_TR]
        if additive:
            k = F(r.randint(1, 5))
            trs += [(t.format(k=fnum(k)), s, k) for t, s in ADD_TR]
        tr_text, f, k = r.choice(trs)
        nv = dict(v)
        for s in syms_t:
            nv[s] = change(v[s], f, k)
        if key == "law_of_cosines_sas" and nv["A"] >= 180:
            raise Bad()
        if key == "counting_choices" and not (nv["n"] > nv["k"] >= 1):
            raise Bad()
        if key == "right_triangle_leg_hypotenuse" and nv["c"] <= nv["a"]:
            raise Bad()
        if any((not isinstance(nv[s], list)) and nv[s] <= 0 for s in syms_t) and key not in ("arithmetic_sequence", "convert_to_slope_intercept", "perpendicular_lines_slope_product", "determinant_2x2_formula"):
            raise Bad()
        old, new = REG[key]["oracle"](v), REG[key]["oracle"](nv)
        check = asks or "part1"
        if not differs(old[check], new[check]):
            raise Bad()
        body = w.pick(bodies).format(**inner_fill(key, v))
        b, end = end_punct(body)
        if "?" in b or (b.count(".") and ". " in b):
            # two sentences: the condition goes on the question itself
            form = w.pick([f for f in COND_FORMS if not f.startswith("If")])
        else:
            form = w.pick(COND_FORMS)
        q = form.format(body=b, lbody=b[0].lower() + b[1:], name=name, tr=tr_text, end=end)
        if form.startswith("If") and q[3:].startswith(name):
            pass
        exp = w.plain(key, nv)
        return w.add(key, "inner-qualifier", q, exp, transformed=True, note="condition")

    w.loop(n_cond, one)

    def rel():
        maker = r.choice(REL_MAKERS)
        out = maker(w, r)
        if out is None:
            return False
        key, q, v, opts = out
        return w.add(key, "inner-qualifier", q, w.plain(key, v, opts), transformed=True, note="relative")

    w.loop(n_rel, rel)


def _rel_perim(w, r):
    wd, k = F(r.randint(2, 12)), F(r.randint(2, 5))
    forms = [("What is the perimeter of a rectangle whose height is {k} times its width of {w}?", wd, wd * k),
             ("A rectangle has width {w} and a height {k} more than the width. Find its perimeter.", wd, wd + k),
             ("A rectangle is {w} tall and half as wide. What is its perimeter?", wd / 2, wd),
             ("The width of a rectangle is {w} and its height is {k} less than twice the width. What is the perimeter?", wd, 2 * wd - k),
             ("A rectangle's height is {k} times its width, and the width is {w}. How long is its perimeter?", wd, wd * k),
             ("Find the perimeter of a rectangle {w} wide whose height is {k} greater than its width.", wd, wd + k)]
    t, ww, hh = w.pick(forms)
    if hh <= 0:
        return None
    return "perimeter_of_rectangle", t.format(w=fnum(wd), k=fnum(k)), {"w": ww, "h": hh}, {}


def _rel_legs(w, r):
    a, k = F(r.randint(2, 12)), F(r.randint(2, 4))
    forms = [("One leg of a right triangle is {a} and the other leg is {k} times as long. How long is the hypotenuse?", a * k),
             ("A right triangle has a leg of {a} and a second leg {k} longer. Find the hypotenuse.", a + k),
             ("The legs of a right triangle are {a} and twice that. What is the hypotenuse?", 2 * a)]
    t, b = w.pick(forms)
    return "right_triangle_legs", t.format(a=fnum(a), k=fnum(k)), {"a": a, "b": b}, {"alts": lambda v: [("right_triangle_legs", {"a": v["b"], "b": v["a"]}, "c")]}


def _rel_count(w, r):
    n, m, k = r.randint(5, 12), r.randint(2, 6), r.randint(2, 4)
    forms = [(f"A club has {n} members and {m} new members join. How many ways can a committee of {k} be chosen?", n + m),
             (f"A committee of {k} is chosen from {n} men and {m} women. How many committees are possible?", n + m),
             (f"There are {n} red balls and {m} blue balls in a bag. In how many ways can {k} balls be drawn?", n + m),
             (f"A class had {n + m} students but {m} left. How many ways are there to pick {k} of the rest?", n)]
    t, total = w.pick(forms)
    if total <= k:
        return None
    return "counting_choices", t, {"n": F(total), "k": F(k)}, {}


def _rel_arith(w, r):
    a1, k, n = F(r.randint(2, 9)), F(r.randint(2, 4)), F(r.randint(6, 25))
    forms = [(f"An arithmetic sequence has first term {fnum(a1)} and a common difference {fnum(k)} times the first term. What is the {ordinal(n)} term?", a1 * k),
             (f"The first term of an arithmetic sequence is {fnum(a1)} and the common difference is {fnum(k)} less than the first term. Find the {ordinal(n)} term.", a1 - k),
             (f"An arithmetic progression starts at {fnum(a1)}, and each term is the previous one plus twice {fnum(k)}. What is term {fnum(n)}?", 2 * k)]
    t, d = w.pick(forms)
    if d == 0:
        return None
    return "arithmetic_sequence", t, {"a1": a1, "d": d, "n": n}, {}


def _rel_half(w, r):
    T, n0, m = F(r.randint(2, 12)), F(r.choice([80, 100, 160, 200, 500])), r.choice([2, 3, 4, 5])
    forms = [f"A substance has a half-life of {fnum(T)} hours. How much of a {fnum(n0)} mg dose is left after {words(m)} half-lives?",
             f"An isotope's half-life is {fnum(T)} days. Starting with {fnum(n0)} g, what remains after {m} half-lives?",
             f"A {fnum(n0)} g sample with a half-life of {fnum(T)} years decays for {words(m)} half-lives. How much is left?"]
    return "half_life_remaining", w.pick(forms), {"n0": n0, "half_life": T, "t": T * m}, {}


def _rel_ci(w, r):
    P, rp, t, t2 = F(r.choice([1000, 2000, 5000])), F(r.choice([3, 4, 5, 6])), F(r.randint(2, 8)), F(r.randint(2, 8))
    forms = [f"{fnum(P)} dollars is invested at {fnum(rp)}% compounded annually for {fnum(t)} years and then left for another {fnum(t2)} years. What is it worth at the end?",
             f"A deposit of {fnum(P)} earns {fnum(rp)}% a year, compounded yearly. What is the balance {fnum(t2)} years after the first {fnum(t)} years?",
             f"What is {fnum(P)} worth at {fnum(rp)}% compounded annually over {fnum(t)} years plus {fnum(t2)} more years?"]
    return "compound_interest", w.pick(forms), {"principal": P, "r": rp / 100, "n": F(1), "t": t + t2}, {}


def _rel_pct(w, r):
    p, x = F(r.choice([10, 15, 20, 25, 30])), F(r.choice([40, 60, 80, 120]))
    forms = [(f"What is {fnum(p)}% of twice {fnum(x)}?", 2 * x), (f"What is {fnum(p)}% of half of {fnum(x)}?", x / 2),
             (f"Find {fnum(p)}% of three times {fnum(x)}.", 3 * x), (f"How much is {fnum(p)}% of {fnum(x)} plus 20?", x + 20)]
    t, xx = w.pick(forms)
    if "plus 20" in t:
        return None  # read either way; not a clean case
    return "percent_of_number", t, {"p": p, "x": xx}, {}


def _rel_sas(w, r):
    b, c = F(r.randint(3, 12)), F(r.randint(3, 12))
    forms = [(f"Two sides of a triangle are {fnum(b)} and {fnum(c)}, and the angle between them is a right angle. How long is the third side?", F(90)),
             (f"Two sides of a triangle are {fnum(b)} and {fnum(c)} and the angle between them is twice 30 degrees. Find the third side.", F(60)),
             (f"In triangle ABC, b = {fnum(b)}, c = {fnum(c)} and angle A is half of 100 degrees. How long is side a?", F(50))]
    t, A = w.pick(forms)
    return "law_of_cosines_sas", t, {"b": b, "c": c, "A": A}, {"alts": caps.swap_bc}


def _rel_vec(w, r):
    u = [F(r.randint(-5, 6)) for _ in range(r.choice([2, 3]))]
    if not any(u):
        return None
    k = r.choice([2, 3, -1])
    forms = [f"Find the dot product of u = {caps.vec(u)} and v, where v is {'twice' if k == 2 else 'three times' if k == 3 else 'the opposite of'} u.",
             f"Let u = {caps.vec(u)} and let v be {'2u' if k == 2 else '3u' if k == 3 else '-u'}. What is u · v?",
             f"What is the dot product of u = {caps.vec(u)} with {'double' if k == 2 else 'triple' if k == 3 else 'minus'} itself?"]
    return "vector_dot_angle", w.pick(forms), {"u": u, "v": [x * k for x in u]}, {}


def _rel_heron(w, r):
    a, b = F(r.randint(4, 12)), F(r.randint(4, 12))
    forms = [(f"A triangle has sides {fnum(a)} and {fnum(b)}, and its third side is the average of those two. What is its area?", (a + b) / 2),
             (f"Two sides of a triangle are {fnum(a)} and {fnum(b)}; the third side is 2 shorter than their sum. Find the area.", a + b - 2),
             (f"A triangle has two sides of {fnum(a)} and a third side of {fnum(b)} less than twice {fnum(a)}. What is its area?", None)]
    t, c = w.pick(forms)
    if c is None:
        if 2 * a - b <= 0:
            return None
        return "heron_area", t, {"a": a, "b": a, "c": 2 * a - b}, {"alts": lambda v: caps.perms3(v, "abc", "heron_area")}
    return "heron_area", t, {"a": a, "b": b, "c": c}, {"alts": lambda v: caps.perms3(v, "abc", "heron_area")}


def _rel_dtp(w, r):
    rr = F(r.choice([2, 3, 4, 5, 6]))
    forms = [(f"What is the doubling time at double the growth rate of {fnum(rr)}% a year?", 2 * rr),
             (f"How long does it take to double at a rate {fnum(rr)} percentage points higher than {fnum(rr)}% a year?", 2 * rr),
             (f"A fund grows at half of {fnum(2 * rr)}% each year. How many years until it doubles?", rr)]
    t, x = w.pick(forms)
    return "doubling_time_percent", t, {"r": x}, {}


def _rel_geo(w, r):
    g1, n = F(r.choice([2, 3])), F(r.randint(4, 7))
    forms = [f"A geometric sequence has first term {fnum(g1)} and a common ratio equal to its first term. What is the {ordinal(n)} term?",
             f"The first term of a geometric sequence is {fnum(g1)} and the ratio is the same as the first term. Find term {fnum(n)}.",
             f"A geometric progression starts at {fnum(g1)}, and its ratio equals that starting value. What is its {ordinal(n)} term?"]
    return "geometric_sequence", w.pick(forms), {"g1": g1, "q": g1, "n": n}, {}


REL_MAKERS = [_rel_perim, _rel_perim, _rel_legs, _rel_count, _rel_arith, _rel_half, _rel_ci, _rel_pct, _rel_sas, _rel_vec, _rel_heron, _rel_dtp, _rel_geo]


# ------------------------------------------------------------------ 2. scale words
def scale_words(w, n):
    r = w.r

    def one():
        c = r.randrange(12)
        if c == 0:
            t, X = scale_text(r, r.choice(["million", "thousand", "billion"]))
            p = F(r.choice([2, 5, 10, 12, 15, 20, 25, 40]))
            q = w.pick([f"What is {fnum(p)}% of {t}?", f"A town of {t} people: {fnum(p)}% are children. How many children are there?",
                        f"Find {fnum(p)} percent of {t}.", f"A company with revenue of {t} dollars spends {fnum(p)}% on rent. How much is that?"])
            return w.add("percent_of_number", "scale-words", q, w.plain("percent_of_number", {"p": p, "x": X}))
        if c == 1:
            t, X = scale_text(r, r.choice(["million", "thousand"]))
            rp, yrs, nn = F(r.choice([2, 3, 4, 5, 6])), F(r.randint(2, 20)), r.choice([1, 4, 12])
            freq = caps.FREQ[nn][0]
            q = w.pick([f"If {t} dollars is invested at {fnum(rp)}% compounded {freq} for {fnum(yrs)} years, what is it worth?",
                        f"What does a deposit of {t} grow to in {fnum(yrs)} years at {fnum(rp)}% interest compounded {freq}?",
                        f"A pension fund of {t} earns {fnum(rp)}% a year compounded {freq}. What is it worth after {fnum(yrs)} years?"])
            return w.add("compound_interest", "scale-words", q, w.plain("compound_interest", {"principal": X, "r": rp / 100, "n": F(nn), "t": yrs}))
        if c == 2:
            t, X = scale_text(r, r.choice(["million", "thousand", "billion"]))
            k, yrs = F(r.randint(1, 6)), F(r.randint(2, 30))
            q = w.pick([f"A city of {t} people grows continuously at {fnum(k)}% per year. What is its population after {fnum(yrs)} years?",
                        f"A population of {t} grows continuously by {fnum(k)}% a year. How large is it in {fnum(yrs)} years?",
                        f"Starting with {t} bacteria growing continuously at {fnum(k)}% per hour, how many are there after {fnum(yrs)} hours?"])
            return w.add("continuous_growth", "scale-words", q, w.plain("continuous_growth", {"n0": X, "k": k / 100, "t": yrs}))
        if c == 3:
            (t1, X1), (t2, X2) = scale_text(r, r.choice(["thousand", "million"])), scale_text(r, r.choice(["million", "billion"]))
            if X1 == X2:
                return False
            q = w.pick([f"Sales went from {t1} to {t2}. What is the percent change?", f"What is the percentage change from {t1} to {t2}?",
                        f"A town grew from {t1} people to {t2}. By what percent did it grow?"])
            return w.add("percent_change", "scale-words", q, w.plain("percent_change", {"old": X1, "new": X2}))
        if c == 4:
            kind = r.choice(["dozen", "thousand", "million"])
            t1, X1 = scale_text(r, kind)
            part = X1 * F(r.choice([1, 1, 3, 1]), r.choice([4, 5, 8, 2, 3]))
            if part.denominator != 1:
                return False
            q = w.pick([f"What percent of {t1} is {fnum(part)}?", f"{fnum(part)} out of {t1} is what percentage?",
                        f"Express {fnum(part)} as a percentage of {t1}."])
            return w.add("what_percent", "scale-words", q, w.plain("what_percent", {"part": part, "whole": X1}))
        if c == 5:
            t1, X1 = scale_text(r, r.choice(["dozen", "thousand", "million"]))
            p = F(r.choice([10, 20, 25, 40, 50, 75]))
            q = w.pick([f"{t1} is {fnum(p)}% of what number?", f"If {fnum(p)}% of a number is {t1}, what is the number?",
                        f"{t1} is {fnum(p)} percent of some amount. What is the amount?"])
            return w.add("percent_of_what", "scale-words", q[0].upper() + q[1:], w.plain("percent_of_what", {"part": X1, "p": p}))
        if c == 6:
            t1, X1 = scale_text(r, r.choice(["thousand", "million", "hundred"]))
            a, b = F(r.randint(1, 5)), F(r.randint(1, 5))
            q = w.pick([f"Share {t1} dollars between two people in the ratio {fnum(a)}:{fnum(b)}.", f"Divide {t1} in the ratio {fnum(a)} : {fnum(b)}.",
                        f"Split a prize of {t1} in the ratio {fnum(a)}:{fnum(b)}. How much is each share?"])
            return w.add("ratio_split", "scale-words", q, w.plain("ratio_split", {"total": X1, "a": a, "b": b, "c": None}))
        if c == 7:
            t1, X1 = scale_text(r, "dozen")
            if X1 < 2:
                return False
            n2 = F(r.choice([10, 18, 20, 30]))
            c1, c2 = X1 * F(r.randint(15, 60), 100), n2 * F(r.randint(15, 60), 100)
            thing = r.choice(["eggs", "bagels", "roses", "pencils"])
            q = w.pick([f"Which is the better deal: {t1} {thing} for {caps.money(c1)} or {fnum(n2)} {thing} for {caps.money(c2)}?",
                        f"Shop A sells {t1} {thing} for ${caps.money(c1)}; shop B sells {fnum(n2)} for ${caps.money(c2)}. Which is cheaper per item?",
                        f"Is {t1} {thing} at {caps.money(c1)} a better buy than {fnum(n2)} {thing} at {caps.money(c2)}?"])
            return w.add("unit_rate_compare", "scale-words", q, w.plain("unit_rate_compare", {"n1": X1, "c1": c1, "n2": n2, "c2": c2}))
        if c == 8:
            t1, X1 = scale_text(r, r.choice(["dozen", "dozen", "hundred"]))
            k = F(r.randint(2, 4))
            if X1 <= k or X1 > 400:
                return False
            q = w.pick([f"How many ways are there to choose {fnum(k)} from {t1}?", f"In how many ways can {fnum(k)} eggs be picked out of {t1}?",
                        f"From {t1} students, how many groups of {fnum(k)} can be formed?"])
            return w.add("counting_choices", "scale-words", q, w.plain("counting_choices", {"n": X1, "k": k}))
        if c == 9:
            t1, X1 = scale_text(r, r.choice(["million", "billion", "thousand"]))
            q = w.pick([f"Write {t1} in scientific notation.", f"How is {t1} written in standard form?", f"Express {t1} in scientific notation."])
            return w.add("scientific_notation", "scale-words", q, w.plain("scientific_notation", {"x": X1}))
        if c == 10:
            t1, X1 = scale_text(r, r.choice(["thousand", "million"]))
            T, t = F(r.randint(2, 10)), F(r.randint(3, 30))
            q = w.pick([f"A sample of {t1} atoms has a half-life of {fnum(T)} days. How many atoms remain after {fnum(t)} days?",
                        f"{t1[0].upper() + t1[1:]} radioactive nuclei decay with a half-life of {fnum(T)} hours. How many are left after {fnum(t)} hours?",
                        f"Of {t1} atoms with a half-life of {fnum(T)} years, how many are left after {fnum(t)} years?"])
            return w.add("half_life_remaining", "scale-words", q, w.plain("half_life_remaining", {"n0": X1, "half_life": T, "t": t}))
        t1, X1 = scale_text(r, r.choice(["dozen", "thousand", "hundred"]))
        y = F(r.randint(2, 9))
        op, sym, f = r.choice([("plus", "+", lambda a, b: a + b), ("minus", "-", lambda a, b: a - b), ("times", "*", lambda a, b: a * b)])
        q = w.pick([f"What is {t1} {op} {fnum(y)}?", f"Work out {t1} {op} {fnum(y)}.", f"Calculate {t1} {op} {fnum(y)}."])
        return w.add("order_of_operations", "scale-words", q, w.plain("order_of_operations", {"expression": f"{fnum(X1)} {sym} {fnum(y)}"}))

    w.loop(n, one)


# ------------------------------------------------------------------ 3. powers and roots as values
def powers_roots(w, n):
    r = w.r

    def one():
        c = r.randrange(11)
        t, X = power_text(r)
        if c == 0:
            p = F(r.choice([10, 20, 25, 50, 75]))
            q = w.pick([f"What is {fnum(p)}% of {t}?", f"Find {fnum(p)} percent of {t}.", f"How much is {fnum(p)}% of {t}?"])
            return w.add("percent_of_number", "powers-roots", q, w.plain("percent_of_number", {"p": p, "x": X}))
        if c == 1:
            h = F(r.randint(2, 20))
            q = w.pick([f"What is the perimeter of a rectangle with width {t} and height {fnum(h)}?", f"A rectangle is {t} wide and {fnum(h)} tall. Find its perimeter.",
                        f"Find the perimeter of a rectangle whose width is {t} and whose height is {fnum(h)}."])
            return w.add("perimeter_of_rectangle", "powers-roots", q, w.plain("perimeter_of_rectangle", {"w": X, "h": h}))
        if c == 2:
            t, X = power_text(r, r.choice(["squared", "caret", "sqrt", "root"]))
            k = F(r.randint(2, 4))
            if not (X > k + 1) or X > 150:
                return False
            q = w.pick([f"How many ways are there to choose {fnum(k)} people from {t}?", f"In how many ways can {fnum(k)} books be chosen from {t}?",
                        f"From a group of {t} players, how many teams of {fnum(k)} can be picked?"])
            return w.add("counting_choices", "powers-roots", q, w.plain("counting_choices", {"n": X, "k": k}))
        if c == 3:
            t2, X2 = power_text(r, r.choice(["sqrt", "root", "squared"]))
            q = w.pick([f"A right triangle has legs {t} and {t2}. How long is the hypotenuse?", f"Find the hypotenuse of a right triangle whose legs are {t} and {t2}.",
                        f"The two legs of a right triangle measure {t} and {t2}. What is the hypotenuse?"])
            return w.add("right_triangle_legs", "powers-roots", q, w.plain("right_triangle_legs", {"a": X, "b": X2},
                                                                                {"alts": lambda v: [("right_triangle_legs", {"a": v["b"], "b": v["a"]}, "c")]}))
        if c == 4:
            d, nn = F(r.randint(2, 9)), F(r.randint(5, 20))
            q = w.pick([f"An arithmetic sequence has first term {t} and common difference {fnum(d)}. What is the {ordinal(nn)} term?",
                        f"Find the {ordinal(nn)} term of the arithmetic sequence starting at {t} with common difference {fnum(d)}.",
                        f"What is term {fnum(nn)} of an arithmetic progression whose first term is {t} and whose difference is {fnum(d)}?"])
            return w.add("arithmetic_sequence", "powers-roots", q, w.plain("arithmetic_sequence", {"a1": X, "d": d, "n": nn}))
        if c == 5:
            part = F(r.randint(1, int(X))) if X > 2 else F(1)
            q = w.pick([f"What percent of {t} is {fnum(part)}?", f"{fnum(part)} is what percentage of {t}?", f"Express {fnum(part)} as a percent of {t}."])
            return w.add("what_percent", "powers-roots", q, w.plain("what_percent", {"part": part, "whole": X}))
        if c == 6:
            a, b = F(r.randint(2, 7)), F(r.randint(-9, 9))
            q = w.pick([f"Solve {lin(a, b)} = {t}.", f"Find x if {lin(a, b)} = {t}.", f"What value of x makes {lin(a, b)} equal to {t}?"])
            return w.add("linear_equation_root", "powers-roots", q, w.plain("linear_equation_root", {"a": a, "b": b, "c": X}))
        if c == 7:
            b = r.choice([2, 3, 5, 10])
            e = r.randint(2, 6)
            t = r.choice([f"{b}^{e}", f"{b} to the power {e}"] + ([f"{b} squared"] if e == 2 else []) + ([f"{b} cubed"] if e == 3 else []))
            q = w.pick([f"What is log base {b} of {t}?", f"Evaluate the logarithm to base {b} of {t}.", f"Compute log_{b} of {t}."])
            return w.add("log_evaluate", "powers-roots", q, w.plain("log_evaluate", {"b": F(b), "x": F(b) ** e, "kind": 0}))
        if c == 8:
            a, b = F(r.randint(1, 5)), F(r.randint(1, 5))
            if X < 4:
                return False
            q = w.pick([f"Share {t} sweets in the ratio {fnum(a)}:{fnum(b)}.", f"Divide {t} in the ratio {fnum(a)} : {fnum(b)}.",
                        f"Split {t} dollars between two people in the ratio {fnum(a)}:{fnum(b)}."])
            return w.add("ratio_split", "powers-roots", q, w.plain("ratio_split", {"total": X, "a": a, "b": b, "c": None}))
        if c == 9:
            t, X = power_text(r, r.choice(["squared", "caret", "cubed"]))
            t2, X2 = power_text(r, r.choice(["squared", "caret"]))
            if X == X2:
                return False
            q = w.pick([f"What is the percent change from {t} to {t2}?", f"A value goes from {t} to {t2}. By what percent does it change?",
                        f"Find the percentage change when {t} becomes {t2}."])
            return w.add("percent_change", "powers-roots", q, w.plain("percent_change", {"old": X, "new": X2}))
        t2, X2 = power_text(r, r.choice(["sqrt", "root", "squared", "cubed"]))
        t3, X3 = power_text(r, r.choice(["sqrt", "root", "squared"]))
        v = {"a": X, "b": X2, "c": X3}
        caps.o_heron(v)
        q = w.pick([f"What is the area of a triangle with sides {t}, {t2} and {t3}?", f"Find the area of a triangle whose sides are {t}, {t2} and {t3}.",
                    f"Use Heron's formula for a triangle with sides {t}, {t2} and {t3}."])
        return w.add("heron_area", "powers-roots", q, w.plain("heron_area", v, {"alts": lambda v: caps.perms3(v, "abc", "heron_area")}))

    w.loop(n, one)


# ------------------------------------------------------------------ 4. mixed numbers and decimals in words
def fractions_mixed(w, n):
    r = w.r

    def mv(choices=None):
        x = r.choice(choices or [F(3, 2), F(5, 2), F(7, 2), F(9, 2), F(5, 4), F(11, 4), F(13, 4), F(21, 2), F(12, 5), F(36, 5), F(13, 10)])
        return mixed_text(x, r), x

    def one():
        c = r.randrange(12)
        if c == 0:
            (t1, x1), (t2, x2) = mv(), mv()
            q = w.pick([f"What is the perimeter of a rectangle {t1} metres wide and {t2} metres tall?", f"A rectangle has width {t1} and height {t2}. Find its perimeter.",
                        f"How much ribbon goes around a rectangular card {t1} inches wide and {t2} inches high?"])
            return w.add("perimeter_of_rectangle", "fractions-mixed", q, w.plain("perimeter_of_rectangle", {"w": x1, "h": x2}))
        if c == 1:
            (t1, x1), (t2, x2) = mv(), mv()
            q = w.pick([f"A right triangle has legs {t1} and {t2}. How long is the hypotenuse?", f"Find the hypotenuse of a right triangle with legs of {t1} and {t2}.",
                        f"What is the longest side of a right triangle whose shorter sides are {t1} and {t2}?"])
            return w.add("right_triangle_legs", "fractions-mixed", q, w.plain("right_triangle_legs", {"a": x1, "b": x2},
                                                                                   {"alts": lambda v: [("right_triangle_legs", {"a": v["b"], "b": v["a"]}, "c")]}))
        if c == 2:
            tt, yrs = mv([F(5, 2), F(7, 2), F(9, 2), F(11, 2), F(21, 4)])
            tr, rp = mv([F(9, 2), F(7, 2), F(5, 2), F(11, 2), F(13, 4)])
            P, nn = F(r.choice([1000, 2500, 4000])), r.choice([1, 2, 4, 12])
            freq = caps.FREQ[nn][0]
            q = w.pick([f"What is {fnum(P)} dollars worth after {tt} years at {tr} percent compounded {freq}?",
                        f"Find the balance when {fnum(P)} is invested for {tt} years at {tr}% interest compounded {freq}.",
                        f"How much is in an account after {tt} years if {fnum(P)} is deposited at {tr} percent a year, compounded {freq}?"])
            return w.add("compound_interest", "fractions-mixed", q, w.plain("compound_interest", {"principal": P, "r": rp / 100, "n": F(nn), "t": yrs}))
        if c == 3:
            t1, x1 = mv([F(5, 2), F(7, 2), F(3, 2), F(9, 2), F(13, 2), F(11, 4), F(12, 5)])
            q = w.pick([f"What is the doubling time at a growth rate of {t1} percent per year?", f"How many years does money take to double at {t1}% a year?",
                        f"At {t1} percent annual growth, how long until a population doubles?"])
            return w.add("doubling_time_percent", "fractions-mixed", q, w.plain("doubling_time_percent", {"r": x1, "unit": "year"}))
        if c == 4:
            t1, x1 = mv([F(25, 2), F(15, 2), F(35, 2), F(5, 2), F(65, 4)])
            X = F(r.choice([40, 80, 120, 200, 360]))
            q = w.pick([f"What is {t1}% of {fnum(X)}?", f"Find {t1} percent of {fnum(X)}.", f"How much is {t1}% of {fnum(X)}?"])
            return w.add("percent_of_number", "fractions-mixed", q, w.plain("percent_of_number", {"p": x1, "x": X}))
        if c == 5:
            t1, x1 = mv([F(3, 2), F(5, 2), F(13, 10), F(12, 5), F(11, 4), F(7, 2)])
            q = w.pick([f"How many degrees is {t1} radians?", f"Convert {t1} radians to degrees.", f"What is an angle of {t1} radians in degrees?"])
            return w.add("rad_to_deg", "fractions-mixed", q, w.plain("rad_to_deg", {"rad": x1}))
        if c == 6:
            (t1, T), (t2, t) = mv(), mv([F(15, 2), F(21, 2), F(9, 2), F(25, 2)])
            n0 = F(r.choice([100, 200, 80, 500]))
            q = w.pick([f"A {fnum(n0)} g sample has a half-life of {t1} days. How much remains after {t2} days?",
                        f"An isotope has a half-life of {t1} hours. How much of {fnum(n0)} mg is left after {t2} hours?",
                        f"Starting with {fnum(n0)} grams, how much is left after {t2} years if the half-life is {t1} years?"])
            return w.add("half_life_remaining", "fractions-mixed", q, w.plain("half_life_remaining", {"n0": n0, "half_life": T, "t": t}))
        if c == 7:
            t1, d = mv([F(3, 2), F(5, 2), F(7, 2), F(5, 4), F(12, 5)])
            a1, nn = F(r.randint(-5, 10)), F(r.randint(5, 20))
            q = w.pick([f"An arithmetic sequence has first term {fnum(a1)} and common difference {t1}. Find the {ordinal(nn)} term.",
                        f"What is the {ordinal(nn)} term of an arithmetic sequence that starts at {fnum(a1)} and goes up by {t1} each step?",
                        f"Term {fnum(nn)} of the arithmetic progression with a1 = {fnum(a1)} and difference {t1}?"])
            return w.add("arithmetic_sequence", "fractions-mixed", q, w.plain("arithmetic_sequence", {"a1": a1, "d": d, "n": nn}))
        if c == 8:
            t1, qq = mv([F(3, 2), F(5, 2)])
            g1, nn = F(r.choice([2, 4, 8, 16])), F(r.randint(3, 6))
            q = w.pick([f"A geometric sequence has first term {fnum(g1)} and common ratio {t1}. What is the {ordinal(nn)} term?",
                        f"Each term of a sequence is {t1} times the one before, starting at {fnum(g1)}. Find term {fnum(nn)}.",
                        f"What is the {ordinal(nn)} term of the geometric progression with first term {fnum(g1)} and ratio {t1}?"])
            return w.add("geometric_sequence", "fractions-mixed", q, w.plain("geometric_sequence", {"g1": g1, "q": qq, "n": nn}))
        if c == 9:
            t1, x1 = mv([F(45, 2), F(15, 2), F(135, 2), F(105, 2), F(75, 2)])
            q = w.pick([f"Convert {t1} degrees to radians.", f"How many radians is an angle of {t1} degrees?", f"What is {t1} degrees in radians?"])
            return w.add("deg_to_rad", "fractions-mixed", q, w.plain("deg_to_rad", {"deg": x1}))
        if c == 10:
            (t1, x1) = mv([F(5, 2), F(7, 2), F(3, 2), F(9, 4)])
            c1, n2 = x1 * F(r.randint(150, 500), 100), F(r.choice([2, 3, 5]))
            c2 = n2 * F(r.randint(150, 500), 100)
            q = w.pick([f"Which is the better buy: {t1} kg of rice for {caps.money(c1)} or {fnum(n2)} kg for {caps.money(c2)}?",
                        f"{t1} pounds of apples cost ${caps.money(c1)} and {fnum(n2)} pounds cost ${caps.money(c2)}. Which is cheaper per pound?",
                        f"Is {t1} litres of paint for {caps.money(c1)} a better deal than {fnum(n2)} litres for {caps.money(c2)}?"])
            return w.add("unit_rate_compare", "fractions-mixed", q, w.plain("unit_rate_compare", {"n1": x1, "c1": c1, "n2": n2, "c2": c2}))
        (t1, x1), (t2, x2) = mv(), mv()
        whole = F(r.choice([5, 8, 10, 20]))
        if x1 > whole:
            return False
        q = w.pick([f"What percent of {fnum(whole)} is {t1}?", f"{t1} out of {fnum(whole)} is what percentage?", f"Express {t1} as a percentage of {fnum(whole)}."])
        return w.add("what_percent", "fractions-mixed", q[0].upper() + q[1:], w.plain("what_percent", {"part": x1, "whole": whole}))

    w.loop(n, one)


# ------------------------------------------------------------------ 5. a term at another position
def position(w, n):
    r = w.r

    def one():
        c = r.randrange(10)
        d = F(r.choice([-4, -3, -2, 2, 3, 4, 5, 6, 7]))
        a1 = F(r.randint(-6, 15))
        nn = F(r.randint(6, 30))
        if c == 0:
            a2 = a1 + d
            q = w.pick([f"The second term of an arithmetic sequence is {fnum(a2)} and the common difference is {fnum(d)}. What is the {ordinal(nn)} term?",
                        f"An arithmetic sequence has second term {fnum(a2)} and common difference {fnum(d)}. Find term {fnum(nn)}.",
                        f"In an arithmetic progression with common difference {fnum(d)}, the 2nd term is {fnum(a2)}. What is the {ordinal(nn)} term?"])
        elif c == 1:
            k = r.choice([3, 4, 5])
            ak = a1 + (k - 1) * d
            q = w.pick([f"An arithmetic sequence has {ordinal(k)} term {fnum(ak)} and common difference {fnum(d)}. Find the {ordinal(nn)} term.",
                        f"The {ordinal(k, True)} term of an arithmetic sequence is {fnum(ak)}, and the difference is {fnum(d)}. What is term {fnum(nn)}?",
                        f"If term {k} of an arithmetic sequence is {fnum(ak)} and each term is {fnum(d)} more than the last, what is the {ordinal(nn)} term?"])
        elif c == 2:
            q = w.pick([f"In an arithmetic sequence the first term is {fnum(a1)} and the second term is {fnum(a1 + d)}. What is the {ordinal(nn)} term?",
                        f"An arithmetic sequence begins {fnum(a1)}, {fnum(a1 + d)}, {fnum(a1 + 2 * d)}, ... Find its {ordinal(nn)} term.",
                        f"The arithmetic sequence {fnum(a1)}, {fnum(a1 + d)}, {fnum(a1 + 2 * d)}, ... continues. What is term number {fnum(nn)}?",
                        f"What is the {ordinal(nn)} term of {fnum(a1)}, {fnum(a1 + d)}, {fnum(a1 + 2 * d)}, {fnum(a1 + 3 * d)}, ...?"])
        elif c == 3:
            a2 = a1 + d
            q = w.pick([f"What is the sum of the first {fnum(nn)} terms of an arithmetic series whose second term is {fnum(a2)} and whose common difference is {fnum(d)}?",
                        f"An arithmetic series has second term {fnum(a2)} and difference {fnum(d)}. Find the sum of its first {fnum(nn)} terms.",
                        f"Find the sum of the first {fnum(nn)} terms of {fnum(a1)} + {fnum(a1 + d)} + {fnum(a1 + 2 * d)} + ..."])
        if c <= 3:
            return w.add("arithmetic_sequence", "position", q.replace("+ -", "- ") if c == 3 else q,
                         w.plain("arithmetic_sequence", {"a1": a1, "d": d, "n": nn}), transformed=True)
        g1, qq, gn = F(r.choice([1, 2, 3, 5, -2])), F(r.choice([2, 3, -2, 4])), F(r.randint(4, 8))
        if c in (4, 5, 6, 7):
            if c == 4:
                q = w.pick([f"The second term of a geometric sequence is {fnum(g1 * qq)} and its common ratio is {fnum(qq)}. What is the {ordinal(gn)} term?",
                            f"A geometric sequence with ratio {fnum(qq)} has second term {fnum(g1 * qq)}. Find term {fnum(gn)}.",
                            f"In a geometric progression the 2nd term is {fnum(g1 * qq)} and the ratio is {fnum(qq)}. What is the {ordinal(gn)} term?"])
            elif c == 5:
                q = w.pick([f"A geometric sequence has first term {fnum(g1)} and second term {fnum(g1 * qq)}. Find the {ordinal(gn)} term.",
                            f"Find the {ordinal(gn)} term of the geometric sequence {fnum(g1)}, {fnum(g1 * qq)}, {fnum(g1 * qq * qq)}, ...",
                            f"The sequence {fnum(g1)}, {fnum(g1 * qq)}, {fnum(g1 * qq ** 2)}, ... is geometric. What is term {fnum(gn)}?"])
            elif c == 6:
                q = w.pick([f"The third term of a geometric sequence is {fnum(g1 * qq ** 2)} and the ratio is {fnum(qq)}. What is the {ordinal(gn)} term?",
                            f"A geometric sequence has 3rd term {fnum(g1 * qq ** 2)} and common ratio {fnum(qq)}. Find term {fnum(gn)}.",
                            f"If the third term of a geometric progression with ratio {fnum(qq)} is {fnum(g1 * qq ** 2)}, what is its {ordinal(gn)} term?"])
            else:
                q = w.pick([f"What is the sum of the first {fnum(gn)} terms of the geometric series {fnum(g1)} + {fnum(g1 * qq)} + {fnum(g1 * qq ** 2)} + ...?",
                            f"A geometric series has second term {fnum(g1 * qq)} and ratio {fnum(qq)}. Find the sum of its first {fnum(gn)} terms.",
                            f"Add up the first {fnum(gn)} terms of the geometric sequence whose first two terms are {fnum(g1)} and {fnum(g1 * qq)}."])
                q = q.replace("+ -", "- ")
            return w.add("geometric_sequence", "position", q, w.plain("geometric_sequence", {"g1": g1, "q": qq, "n": gn}), transformed=True)
        a = F(r.choice([4, 8, 12, 16, 24, 36, 48, -16]))
        rr = r.choice([F(1, 2), F(1, 4), F(-1, 2), F(1, 3), F(3, 4)])
        if c == 8:
            q = w.pick([f"An infinite geometric series has second term {ffrac(a * rr)} and common ratio {ffrac(rr)}. What is its sum?",
                        f"The second term of an infinite geometric series is {ffrac(a * rr)} and the ratio is {ffrac(rr)}. Find the sum to infinity.",
                        f"What does an infinite geometric series add up to if its 2nd term is {ffrac(a * rr)} and its ratio is {ffrac(rr)}?"])
        else:
            q = w.pick([f"The first two terms of an infinite geometric series are {ffrac(a)} and {ffrac(a * rr)}. What is its sum?",
                        f"Find the sum to infinity of the geometric series whose first two terms are {ffrac(a)} and {ffrac(a * rr)}.",
                        f"An infinite geometric series begins {ffrac(a)}, {ffrac(a * rr)}, ... What is the sum of all its terms?"])
        return w.add("infinite_geometric_series", "position", q, w.plain("infinite_geometric_series", {"a": a, "r": rr}), transformed=True)

    w.loop(n, one)


# ------------------------------------------------------------------ 6. a relation of the asked result
def result_relation(w, n):
    r = w.r

    def one():
        c = r.randrange(16)
        if c == 0:
            v = caps.s_heron(r)
            ang_ = r.choice("ABC")
            out = caps.o_sss(v)[ang_]
            kind = "complement" if out < 90 and r.random() < 0.5 else "supplement"
            tf = (lambda x: 90 - mpq(x)) if kind == "complement" else (lambda x: 180 - mpq(x))
            q = w.pick([f"What is the {kind} of angle {ang_} in triangle ABC with a = {fnum(v['a'])}, b = {fnum(v['b'])} and c = {fnum(v['c'])}?",
                        f"Triangle ABC has sides a = {fnum(v['a'])}, b = {fnum(v['b'])}, c = {fnum(v['c'])}. Find the {kind} of angle {ang_}.",
                        f"For the triangle with sides a = {fnum(v['a'])}, b = {fnum(v['b'])} and c = {fnum(v['c'])}, what is the {kind} of its angle {ang_}?"])
            return w.add("law_of_cosines_sss", "result-relation", q, w.result("law_of_cosines_sss", v, ang_, tf), True, kind)
        if c == 1:
            v = caps.s_vecdot(r)
            out = caps.o_vecdot(v)["angle_deg"]
            kind = "complement" if out < 90 and r.random() < 0.5 else "supplement"
            tf = (lambda x: 90 - mpq(x)) if kind == "complement" else (lambda x: 180 - mpq(x))
            q = w.pick([f"What is the {kind} of the angle between the vectors {caps.vec(v['u'])} and {caps.vec(v['v'])}?",
                        f"Find the {kind} of the angle between u = {caps.vec(v['u'])} and v = {caps.vec(v['v'])}.",
                        f"u = {caps.vec(v['u'])} and v = {caps.vec(v['v'])}. What is the {kind} of the angle they make?"])
            return w.add("vector_dot_angle", "result-relation", q, w.result("vector_dot_angle", v, "angle_deg", tf), True, kind)
        if c == 2:
            deg = F(r.choice([20, 30, 40, 45, 50, 60, 70, 80, 110, 120, 135, 150]))
            kind = "complement" if deg < 90 and r.random() < 0.5 else "supplement"
            tf = (lambda x: mp.pi / 2 - mpq(x)) if kind == "complement" else (lambda x: mp.pi - mpq(x))
            q = w.pick([f"What is the {kind} of a {fnum(deg)}° angle, in radians?", f"Find the {kind} of {fnum(deg)} degrees and give it in radians.",
                        f"In radians, what is the {kind} of an angle of {fnum(deg)} degrees?"])
            return w.add("deg_to_rad", "result-relation", q, w.result("deg_to_rad", {"deg": deg}, "radians", tf), True, kind)
        if c == 3:
            rad_ = r.choice([F(1, 2), F(3, 10), F(3, 2), F(6, 5), F(2), F(5, 2)])
            kind = "complement" if rad_ < F(3, 2) and r.random() < 0.5 else "supplement"
            tf = (lambda x: 90 - mpq(x)) if kind == "complement" else (lambda x: 180 - mpq(x))
            q = w.pick([f"What is the {kind} of an angle of {fnum(rad_)} radians, in degrees?", f"Find the {kind}, in degrees, of a {fnum(rad_)} rad angle.",
                        f"An angle measures {fnum(rad_)} radians. How many degrees is its {kind}?"])
            return w.add("rad_to_deg", "result-relation", q, w.result("rad_to_deg", {"rad": rad_}, "degrees", tf), True, kind)
        if c == 4:
            v = caps.s_aas(r)
            q = w.pick([f"In triangle ABC, angle A = {fnum(v['A'])}°, angle B = {fnum(v['B'])}° and side a = {fnum(v['a'])}. What is the supplement of angle C?",
                        f"A triangle has angles A = {fnum(v['A'])} degrees and B = {fnum(v['B'])} degrees, with a = {fnum(v['a'])}. Find the supplement of angle C.",
                        f"Given A = {fnum(v['A'])}°, B = {fnum(v['B'])}° and a = {fnum(v['a'])} in triangle ABC, what is the supplement of C?"])
            return w.add("law_of_sines_aas", "result-relation", q, w.result("law_of_sines_aas", v, "C", lambda x: 180 - mpq(x)), True, "supplement")
        if c == 5:
            a, b = F(r.randint(2, 20)), F(r.randint(2, 20))
            if a == b:
                return False
            big = max(a, b)
            q = w.pick([f"A right triangle has legs {fnum(a)} and {fnum(b)}. How much longer is the hypotenuse than the longer leg?",
                        f"The legs of a right triangle are {fnum(a)} and {fnum(b)}. By how much does the hypotenuse exceed the longer leg?",
                        f"For a right triangle with legs {fnum(a)} and {fnum(b)}, how much more is the hypotenuse than the longest leg?"])
            return w.add("right_triangle_legs", "result-relation", q,
                         w.result("right_triangle_legs", {"a": a, "b": b}, "c", lambda x: mpq(x) - mpq(big),
                                  {"alts": lambda v: [("right_triangle_legs", {"a": v["b"], "b": v["a"]}, "c")]}), True, "how-much-more")
        if c == 6:
            v = caps.s_hl(r)
            kind = r.choice(["decayed", "fraction", "percent"])
            u = v["unit"]
            base = f"A {fnum(v['n0'])} g sample has a half-life of {fnum(v['half_life'])} {u}s."
            if kind == "decayed":
                q = base + " " + w.pick([f"How much of it has decayed after {fnum(v['t'])} {u}s?", f"What mass has decayed after {fnum(v['t'])} {u}s?",
                                         f"How many grams have decayed away after {fnum(v['t'])} {u}s?"])
                exp = w.result("half_life_remaining", v, "remaining", lambda x, n0=v["n0"]: mpq(n0) - mpq(x))
            elif kind == "fraction":
                q = base + " " + w.pick([f"What fraction of it has decayed after {fnum(v['t'])} {u}s?", f"What fraction is gone after {fnum(v['t'])} {u}s?",
                                         f"After {fnum(v['t'])} {u}s, what fraction of the sample has decayed?"])
                exp = w.result("half_life_remaining", v, "fraction", lambda x: 1 - mpq(x))
            else:
                q = base + " " + w.pick([f"What percentage of it remains after {fnum(v['t'])} {u}s?", f"What percent is left after {fnum(v['t'])} {u}s?",
                                         f"After {fnum(v['t'])} {u}s, what percentage of the sample is still there?"])
                exp = w.result("half_life_remaining", v, "fraction", lambda x: 100 * mpq(x))
            return w.add("half_life_remaining", "result-relation", q, exp, True, kind)
        if c == 7:
            v = caps.s_cg(r)
            u = v["unit"]
            if v["grow"]:
                q = w.pick([f"A population of {fnum(v['n0'])} grows continuously at {fnum(v['k'] * 100)}% per {u}. By how much has it grown after {fnum(v['t'])} {u}s?",
                            f"{fnum(v['n0'])} bacteria grow continuously at {fnum(v['k'] * 100)}% per {u}. How many more are there after {fnum(v['t'])} {u}s?",
                            f"How much does a quantity of {fnum(v['n0'])} increase by in {fnum(v['t'])} {u}s of continuous growth at {fnum(v['k'] * 100)}% per {u}?"])
                tf = lambda x, n0=v["n0"]: mpq(x) - mpq(n0)
            else:
                q = w.pick([f"A substance of {fnum(v['n0'])} grams decays continuously at {fnum(-v['k'] * 100)}% per {u}. How much has been lost after {fnum(v['t'])} {u}s?",
                            f"{fnum(v['n0'])} mg of a drug is cleared continuously at {fnum(-v['k'] * 100)}% per {u}. How much has been cleared after {fnum(v['t'])} {u}s?",
                            f"A quantity of {fnum(v['n0'])} decays continuously at {fnum(-v['k'] * 100)}% per {u}. By how much has it shrunk after {fnum(v['t'])} {u}s?"])
                tf = lambda x, n0=v["n0"]: mpq(n0) - mpq(x)
            return w.add("continuous_growth", "result-relation", q, w.result("continuous_growth", v, "amount", tf), True, "change")
        if c == 8:
            v = caps.s_ci(r)
            freq = caps.FREQ[int(v["n"])][0]
            q = w.pick([f"How much interest does {fnum(v['principal'])} earn in {fnum(v['t'])} years at {fnum(v['r'] * 100)}% compounded {freq}?",
                        f"{fnum(v['principal'])} dollars is invested at {fnum(v['r'] * 100)}% compounded {freq}. How much interest is earned over {fnum(v['t'])} years?",
                        f"What is the interest earned on a deposit of {fnum(v['principal'])} after {fnum(v['t'])} years at {fnum(v['r'] * 100)}% a year, compounded {freq}?"])
            return w.add("compound_interest", "result-relation", q,
                         w.result("compound_interest", v, "amount", lambda x, P=v["principal"]: mpq(x) - mpq(P)), True, "interest")
        if c == 9:
            p, x = F(r.choice([10, 15, 20, 25, 30, 40])), F(r.choice([40, 60, 80, 120, 250]))
            if r.random() < 0.6:
                q = w.pick([f"What does an item priced {fnum(x)} cost after a {fnum(p)}% discount?", f"A {fnum(x)} dollar coat is {fnum(p)}% off. What is the sale price?",
                            f"How much is {fnum(x)} after it is reduced by {fnum(p)}%?"])
                tf = lambda y, x=x: mpq(x) - mpq(y)
            else:
                q = w.pick([f"What is the total of a {fnum(x)} bill after {fnum(p)}% tax is added?", f"A price of {fnum(x)} rises by {fnum(p)}%. What is the new price?",
                            f"How much is {fnum(x)} after a {fnum(p)}% increase?"])
                tf = lambda y, x=x: mpq(x) + mpq(y)
            return w.add("percent_of_number", "result-relation", q, w.result("percent_of_number", {"p": p, "x": x}, "result", tf), True, "after-change")
        if c == 10:
            whole = F(r.choice([20, 25, 40, 50, 80]))
            part = F(r.randint(1, int(whole) - 1))
            q = w.pick([f"{fnum(part)} of the {fnum(whole)} students passed. What percentage failed?",
                        f"Out of {fnum(whole)} seeds, {fnum(part)} sprouted. What percent did not sprout?",
                        f"A team won {fnum(part)} of its {fnum(whole)} games and lost the rest. What percentage did it lose?"])
            return w.add("what_percent", "result-relation", q, w.result("what_percent", {"part": part, "whole": whole}, "percent", lambda y: 100 - mpq(y)), True, "rest")
        if c == 11:
            v = caps.s_pts(r)
            if v["y1"] == v["y2"]:
                return False
            kind = r.choice(["reciprocal", "negative reciprocal"])
            tf = (lambda m: 1 / mpq(m)) if kind == "reciprocal" else (lambda m: -1 / mpq(m))
            q = w.pick([f"What is the {kind} of the slope of the line through {pt(v['x1'], v['y1'])} and {pt(v['x2'], v['y2'])}?",
                        f"Find the {kind} of the slope of the line joining {pt(v['x1'], v['y1'])} and {pt(v['x2'], v['y2'])}.",
                        f"A line passes through {pt(v['x1'], v['y1'])} and {pt(v['x2'], v['y2'])}. What is the {kind} of its slope?"])
            return w.add("line_through_two_points", "result-relation", q, w.result("line_through_two_points", v, "m", tf,
                                                                                     {"alts": lambda v: [("average_rate_of_change_linear", dict(v), "m")]}), True, kind)
        if c == 12:
            kk = F(r.randrange(2, 15), 100)
            mult, word = r.choice([(2, "quadrupled"), (3, "grown eightfold"), (mp.log(3) / mp.log(2), "tripled")])
            if r.random() < 0.5:
                q = w.pick([f"A population grows continuously with k = {fnum(kk)} per year. How long until it has {word}?",
                            f"For continuous growth at a rate constant of {fnum(kk)} per hour, how many hours until the amount has {word}?",
                            f"Something grows continuously at {fnum(kk * 100)}% per year. After how many years has it {word}?"])
                exp = w.result("doubling_time", {"k": kk, "unit": "year"}, "td", lambda x, m=mult: mpq(x) * m)
                return w.add("doubling_time", "result-relation", q, exp, True, word)
            rr = F(r.choice([2, 3, 4, 5, 6, 8, 10]))
            q = w.pick([f"At {fnum(rr)}% interest a year, compounded yearly, how long until money has {word}?",
                        f"An economy grows {fnum(rr)}% a year. How many years until it has {word}?",
                        f"How long does an investment take to have {word} at {fnum(rr)}% per year compound growth?"])
            exp = w.result("doubling_time_percent", {"r": rr, "unit": "year"}, "doubling_time", lambda x, m=mult: mpq(x) * m)
            return w.add("doubling_time_percent", "result-relation", q, exp, True, word)
        if c == 13:
            v = dict(a1=F(r.randint(-5, 15)), d=F(r.choice([2, 3, 4, 5, -2, -3])), n=F(r.randint(6, 30)))
            q = w.pick([f"An arithmetic sequence starts at {fnum(v['a1'])} with common difference {fnum(v['d'])}. How much larger is its {ordinal(v['n'])} term than its first?",
                        f"By how much does the {ordinal(v['n'])} term of the arithmetic sequence with first term {fnum(v['a1'])} and difference {fnum(v['d'])} exceed the first term?",
                        f"In the arithmetic sequence with a1 = {fnum(v['a1'])} and d = {fnum(v['d'])}, what is the difference between term {fnum(v['n'])} and term 1?"])
            return w.add("arithmetic_sequence", "result-relation", q, w.result("arithmetic_sequence", v, "an", lambda x, a1=v["a1"]: mpq(x) - mpq(a1)), True, "how-much-more")
        if c == 14:
            deg = F(r.choice([30, 45, 60, 120, 135, 150, 210, 240, 300, 330]))
            f = r.choice(["sin", "cos", "tan"])
            if f == "tan" and deg in (90, 270):
                return False
            q = w.pick([f"What is the reciprocal of {f}({fnum(deg)}°)?", f"Find the reciprocal of the {({'sin': 'sine', 'cos': 'cosine', 'tan': 'tangent'})[f]} of {fnum(deg)} degrees.",
                        f"What is 1 divided by {f} {fnum(deg)} degrees?"])
            return w.add("unit_circle_exact", "result-relation", q, w.result("unit_circle_exact", {"deg": deg}, f, lambda x: 1 / mpq(x)), True, "reciprocal")
        part_p = F(r.choice([10, 20, 25, 40]))
        price = F(r.choice([200, 400, 800, 1200]))
        part = price * part_p / 100
        q = w.pick([f"A deposit of {fnum(part)} is {fnum(part_p)}% of the price of a bike. How much is still to pay?",
                    f"{fnum(part)} is {fnum(part_p)}% of a bill. How much of the bill is left?",
                    f"I have paid {fnum(part)}, which is {fnum(part_p)}% of the cost. How much more do I owe?"])
        return w.add("percent_of_what", "result-relation", q, w.result("percent_of_what", {"part": part, "p": part_p}, "whole",
                                                                         lambda x, part=part: mpq(x) - mpq(part)), True, "rest")

    w.loop(n, one)


# ------------------------------------------------------------------ 7. signs written as words
def sign_words(w, n):
    r = w.r

    def one():
        c = r.randrange(17)
        if c == 0:
            m = r.choice([F(-5), F(-3), F(-7), F(-2), F(-1, 4), F(-2, 3), F(-4), F(-1, 2), F(-8)])
            s = neg_text(m, r)
            q = w.pick([f"A line has slope {s}. What is the slope of a line perpendicular to it?", f"What slope is perpendicular to a slope of {s}?",
                        f"Line L has a slope of {s}. Find the slope of a line at right angles to L.", f"A road has gradient {s}. What gradient is perpendicular to it?"])
            return w.add("perpendicular_lines_slope_product", "sign-words", q, w.plain("perpendicular_lines_slope_product", {"m": m}))
        if c == 1:
            deg = F(-r.choice([30, 45, 60, 90, 120, 150, 180, 210, 270, 15]))
            s = neg_text(deg, r)
            q = w.pick([f"Convert {s} degrees to radians.", f"What is an angle of {s} degrees in radians?", f"How many radians is {s} degrees?"])
            return w.add("deg_to_rad", "sign-words", q, w.plain("deg_to_rad", {"deg": deg}))
        if c == 2:
            rad_ = -r.choice([F(3, 2), F(1), F(2), F(1, 2), F(5, 2), F(3), F(3, 4)])
            s = neg_text(rad_, r)
            q = w.pick([f"How many degrees is an angle of {s} radians?", f"Convert {s} radians to degrees.", f"What is {s} rad in degrees?"])
            return w.add("rad_to_deg", "sign-words", q, w.plain("rad_to_deg", {"rad": rad_}))
        if c == 3:
            d = F(-r.randint(1, 9))
            a1, nn = F(r.randint(0, 40)), F(r.randint(5, 25))
            s = neg_text(d, r)
            q = w.pick([f"An arithmetic sequence has first term {fnum(a1)} and common difference {s}. What is the {ordinal(nn)} term?",
                        f"Find the {ordinal(nn)} term of an arithmetic sequence with first term {fnum(a1)} and a common difference of {s}.",
                        f"The first term of an arithmetic progression is {fnum(a1)} and the common difference is {s}. What is term {fnum(nn)}?"])
            return w.add("arithmetic_sequence", "sign-words", q, w.plain("arithmetic_sequence", {"a1": a1, "d": d, "n": nn}))
        if c == 4:
            qq = -r.choice([F(1, 2), F(2), F(3), F(1, 4)])
            g1, nn = F(r.randint(1, 12)), F(r.randint(3, 8))
            s = neg_text(qq, r)
            q = w.pick([f"A geometric sequence has first term {fnum(g1)} and ratio {s}. What is the {ordinal(nn)} term?",
                        f"Find term {fnum(nn)} of the geometric sequence with first term {fnum(g1)} and common ratio {s}.",
                        f"The first term of a geometric progression is {fnum(g1)} and the ratio is {s}. What is its {ordinal(nn)} term?"])
            return w.add("geometric_sequence", "sign-words", q, w.plain("geometric_sequence", {"g1": g1, "q": qq, "n": nn}))
        if c == 5:
            m = F(-r.randint(1, 8))
            x1, y1 = F(r.randint(-5, 8)), F(r.randint(-10, 15))
            if x1 == 0:
                return False
            s = neg_text(m, r)
            q = w.pick([f"A line with slope {s} passes through {pt(x1, y1)}. What is its y-intercept?",
                        f"Where does the line of slope {s} through {pt(x1, y1)} cross the y-axis?",
                        f"Find b in y = mx + b for the line through {pt(x1, y1)} with a slope of {s}."])
            return w.add("convert_to_slope_intercept", "sign-words", q, w.plain("convert_to_slope_intercept", {"m": m, "x1": x1, "y1": y1}))
        if c == 6:
            rr = -r.choice([F(1, 2), F(1, 3), F(1, 4), F(3, 4), F(2, 3)])
            a = F(r.randint(2, 40))
            s = neg_text(rr, r)
            q = w.pick([f"What is the sum of an infinite geometric series with first term {fnum(a)} and common ratio {s}?",
                        f"Find the sum to infinity of a geometric series whose first term is {fnum(a)} and whose ratio is {s}.",
                        f"An infinite geometric series starts at {fnum(a)} with ratio {s}. What does it add up to?"])
            return w.add("infinite_geometric_series", "sign-words", q, w.plain("infinite_geometric_series", {"a": a, "r": rr}))
        if c == 7:
            k = F(-r.randint(1, 12), 100)
            n0, t = F(r.choice([100, 500, 2000, 80])), F(r.randint(2, 20))
            s = neg_text(k, r, allow_words=False)
            q = w.pick([f"A quantity of {fnum(n0)} changes continuously with rate constant {s} per hour. How much is there after {fnum(t)} hours?",
                        f"Using N = N0 e^(kt) with N0 = {fnum(n0)}, k = {s} and t = {fnum(t)}, find N.",
                        f"Starting at {fnum(n0)}, an amount follows continuous change with k equal to {s} per year. What is it after {fnum(t)} years?"])
            return w.add("continuous_growth", "sign-words", q, w.plain("continuous_growth", {"n0": n0, "k": k, "t": t}))
        if c == 8:
            v = caps.s_eval(r)
            if v["x"] >= 0:
                v["x"] = F(-r.randint(1, 4))
            s = neg_text(v["x"], r)
            nm = v["name"]
            q = w.pick([f"If {nm}(x) = {v['expression']}, what is {nm} of {s}?", f"Evaluate {nm}(x) = {v['expression']} at x = {s}.",
                        f"Let {nm}(x) = {v['expression']}. Find the value when x is {s}."])
            return w.add("evaluate_function", "sign-words", q, w.plain("evaluate_function", v))
        if c == 9:
            x, y = F(r.randint(-12, 12)), F(r.randint(-12, 12))
            if x >= 0 and y >= 0:
                x = -x - 1
            q = w.pick([f"What are the polar coordinates of the point with x = {sgn_text(x, r)} and y = {sgn_text(y, r)}?",
                        f"A point has x-coordinate {sgn_text(x, r)} and y-coordinate {sgn_text(y, r)}. Convert it to polar form.",
                        f"Convert the point whose x is {sgn_text(x, r)} and whose y is {sgn_text(y, r)} to polar coordinates."])
            return w.add("rectangular_to_polar", "sign-words", q, w.plain("rectangular_to_polar", {"x": x, "y": y}))
        if c == 10:
            x = F(r.randrange(1, 10 ** 6), 10 ** r.randint(2, 5))
            nd = r.choice([0, 1, 2, 3])
            if not caps.no_tie(x, nd) or x.denominator <= 10 ** nd:
                return False
            x = -x
            q = w.pick([f"Round {neg_text(x, r, False)} to {caps.PLACE[nd][0]}.", f"What is {neg_text(x, r, False)} rounded to {caps.PLACE[nd][-1]}?",
                        f"Give {neg_text(x, r, False)} correct to {caps.PLACE[nd][0]}."])
            return w.add("round_decimal_places", "sign-words", q, w.plain("round_decimal_places", {"x": x, "n": F(nd)}))
        if c == 11:
            deg = F(-r.choice([30, 45, 60, 120, 135, 150]))
            f = r.choice(["sine", "cosine", "tangent"])
            key = {"sine": "sin", "cosine": "cos", "tangent": "tan"}[f]
            q = w.pick([f"What is the exact {f} of {neg_text(deg, r)} degrees?", f"Find {key} of {neg_text(deg, r)} degrees exactly.",
                        f"Give the exact value of the {f} of an angle of {neg_text(deg, r)} degrees."])
            return w.add("unit_circle_exact", "sign-words", q, w.plain("unit_circle_exact", {"deg": deg}))
        if c == 12:
            b, cc = F(r.choice([2, 3, 10, 5])), F(-r.randint(1, 3))
            q = w.pick([f"If log base {fnum(b)} of x equals {neg_text(cc, r)}, what is x?", f"Solve log_{fnum(b)}(x) = {neg_text(cc, r)}.",
                        f"For which x is the base {fnum(b)} logarithm of x equal to {neg_text(cc, r)}?"])
            return w.add("logarithmic_equation", "sign-words", q, w.plain("logarithmic_equation", {"b": b, "c": cc}))
        if c == 13:
            v = caps.s_msc(r)
            if v["s"] > 0:
                v["s"] = -v["s"]
            q = w.pick([f"Multiply the matrix {caps.mtx(v, ['a11', 'a12', 'a21', 'a22'])} by {neg_text(v['s'], r)}.",
                        f"What is {neg_text(v['s'], r)} times the matrix {caps.mtx(v, ['a11', 'a12', 'a21', 'a22'])}?",
                        f"Scale the matrix {caps.mtx(v, ['a11', 'a12', 'a21', 'a22'])} by a factor of {neg_text(v['s'], r)}."])
            return w.add("matrix_scalar_multiple_definition", "sign-words", q, w.plain("matrix_scalar_multiple_definition", v))
        if c == 14:
            v = caps.s_quad(r)
            if v["b"] >= 0 and v["c"] >= 0:
                return False
            key = r.choice(["quadratic_roots", "quadratic_discriminant"])
            body = f"a = {sgn_text(v['a'], r)}, b = {sgn_text(v['b'], r)} and c = {sgn_text(v['c'], r)}"
            if key == "quadratic_roots":
                q = w.pick([f"Solve the quadratic equation with {body}.", f"Find the roots of ax^2 + bx + c = 0 when {body}.",
                            f"What are the solutions of the quadratic whose coefficients are {body}?"])
            else:
                q = w.pick([f"Find the discriminant of the quadratic with {body}.", f"What is b^2 - 4ac when {body}?",
                            f"Compute the discriminant for {body}."])
            return w.add(key, "sign-words", q, w.plain(key, v))
        if c == 15:
            k = F(r.choice([F(-1, 2), F(-1), F(-3, 10), F(-7, 10)]))
            f = r.choice(["sin", "cos"])
            v = {"func": f, "k": k, "n": F(1), "unit": "degrees", "coef": F(1)}
            q = w.pick([f"Solve {f} x = {neg_text(k, r)} for 0 <= x < 360 degrees.", f"Find all angles x between 0 and 360 degrees with {f}(x) equal to {neg_text(k, r)}.",
                        f"For 0 <= x < 360°, when is {f} x = {neg_text(k, r)}?"])
            return w.add("trig_equation_interval", "sign-words", q, w.plain("trig_equation_interval", v))
        # "minus" as subtraction, and signs in expressions
        a, b, cc = r.randint(2, 30), r.randint(1, 12), r.randint(2, 6)
        forms = [(f"What is {a} minus {b}?", f"{a} - {b}"), (f"What is {a} minus {b} times {cc}?", f"{a} - {b} * {cc}"),
                 (f"Work out negative {b} plus {a}.", f"-{b} + {a}"), (f"Calculate {a} minus {b} minus {cc}.", f"{a} - {b} - {cc}"),
                 (f"What is minus {b} times {cc}, plus {a}?", f"-{b} * {cc} + {a}"), (f"What is {words(a)} minus {words(b)}?", f"{a} - {b}")]
        q, e = w.pick(forms)
        return w.add("order_of_operations", "sign-words", q, w.plain("order_of_operations", {"expression": e}))

    w.loop(n, one)


# ------------------------------------------------------------------ 8. an angle given for a slope
def angle_for_slope(w, n):
    r = w.r

    def one():
        deg = F(r.choice([30, 45, 60, 120, 135, 150, 20, 35, 70, 80, 110, 25]))
        m = mp.tan(caps.rad(deg))
        c = r.randrange(4)
        if c <= 1:
            q = w.pick([f"A line makes an angle of {fnum(deg)} degrees with the x-axis. What is the slope of a line perpendicular to it?",
                        f"A line has slope {fnum(deg)} degrees. What is the slope of a line perpendicular to it?",
                        f"Line L is inclined at {fnum(deg)}° to the horizontal. Find the slope of a line at right angles to L.",
                        f"What slope is perpendicular to a line with an inclination of {fnum(deg)} degrees?",
                        f"A ramp rises at {fnum(deg)} degrees. What is the gradient of a line perpendicular to it?",
                        f"A line at {fnum(deg)}° to the positive x-axis: what is the slope of its perpendicular?"])
            exp = [dict(cap="perpendicular_lines_slope_product", inputs={"m": m}, outputs={"m_perp": -1 / m})]
            return w.add("perpendicular_lines_slope_product", "angle-for-slope", q, exp, True, "perpendicular")
        if c == 2:
            x1, y1 = F(r.choice([-4, -2, 1, 2, 3, 5])), F(r.randint(-6, 10))
            q = w.pick([f"A line through {pt(x1, y1)} makes an angle of {fnum(deg)} degrees with the x-axis. What is its y-intercept?",
                        f"A line of slope {fnum(deg)}° passes through {pt(x1, y1)}. Where does it cross the y-axis?",
                        f"Find b in y = mx + b for the line through {pt(x1, y1)} inclined at {fnum(deg)} degrees to the horizontal.",
                        f"A line with an inclination of {fnum(deg)}° goes through {pt(x1, y1)}. What is its y-intercept?"])
            exp = [dict(cap="convert_to_slope_intercept", inputs={"m": m, "x1": x1, "y1": y1}, outputs={"b": mpq(y1) - m * mpq(x1)})]
            return w.add("convert_to_slope_intercept", "angle-for-slope", q, exp, True, "intercept")
        if int(deg) % 15:
            return False
        q = w.pick([f"What is the slope of a line that makes an angle of {fnum(deg)} degrees with the x-axis?",
                    f"A line is inclined at {fnum(deg)}° to the horizontal. What is its slope?",
                    f"Find the gradient of a line at {fnum(deg)} degrees to the positive x-axis."])
        exp = [dict(cap="unit_circle_exact", inputs={"deg": deg}, outputs={"tan": m}),
               dict(cap="perpendicular_lines_slope_product", inputs={}, outputs=None)]
        return w.add("unit_circle_exact", "angle-for-slope", q, exp, True, "slope")

    w.loop(n, one)


# ------------------------------------------------------------------ 9. counting without a total
def choose_no_total(w, n):
    r = w.r
    things = ["books", "people", "students", "cards", "songs", "toppings", "players", "flowers"]

    def one():
        c = r.randrange(7)
        k = r.randint(2, 6)
        th = r.choice(things)
        if c == 0:
            q = w.pick([f"How many ways are there to choose {k} {th}?", f"In how many ways can {words(k)} {th} be selected?",
                        f"How many different groups of {k} {th} can be picked?", f"How many ways can a committee of {k} be formed?",
                        f"Pick {k} {th}: how many combinations are there?", f"How many ways are there to select {k} {th}?"])
            exp = [dict(cap="counting_choices", inputs={"k": F(k)}, outputs=None)]
            return w.add("counting_choices", "choose-no-total", q, exp, True, "no-total")
        nn = r.randint(k + 2, 14)
        if c == 1:
            kind = r.choice([("doubled", 2 * nn), ("tripled", 3 * nn), ("halved", nn // 2 if nn % 2 == 0 else None)])
            if kind[1] is None or kind[1] <= k:
                return False
            q = w.pick([f"How many ways are there to choose {k} {th} from {nn} if the number of {th} is {kind[0]}?",
                        f"In how many ways can {k} {th} be chosen from {nn}, when the number to choose from is {kind[0]}?",
                        f"If the pool of {nn} {th} is {kind[0]}, how many ways are there to pick {k}?"])
            return w.add("counting_choices", "choose-no-total", q, w.plain("counting_choices", {"n": F(kind[1]), "k": F(k)}), True, "condition")
        if c == 2:
            q = w.pick([f"Pick {k} from {nn}. How many ways?", f"Select {k} out of {nn}: how many combinations?", f"There are {nn} people; choose {k}. How many ways?",
                        f"How many ways to pick {k} of {nn} {th}?", f"{nn} {th}, choose {k} of them: how many possible selections?",
                        f"Choosing {k} {th} out of {nn}, how many selections are possible?"])
            return w.add("counting_choices", "choose-no-total", q, w.plain("counting_choices", {"n": F(nn), "k": F(k)}), False, "plain")
        if c == 3:
            total, what = r.choice([(52, "a standard deck of 52 cards"), (26, "the 26 letters of the alphabet"), (7, "the days of the week"),
                                    (12, "the months of the year"), (10, "the digits 0 to 9")])
            if total <= k:
                return False
            q = w.pick([f"How many ways are there to choose {k} from {what}?", f"In how many ways can {k} be picked out of {what}?",
                        f"How many different sets of {k} can be chosen from {what}?"])
            return w.add("counting_choices", "choose-no-total", q, w.plain("counting_choices", {"n": F(total), "k": F(k)}), False, "known-total")
        if c == 4:
            m = r.randint(1, 4)
            kind = r.choice([("more", nn + m), ("fewer", nn - m)])
            if kind[1] <= k:
                return False
            verb = "join" if kind[0] == "more" else "leave"
            q = w.pick([f"There are {nn} {th}, and then {m} {th} {verb}{'s' if m == 1 else ''}. How many ways are there to choose {k}?",
                        f"A group of {nn} gets {m} {kind[0]} members. In how many ways can {k} of them be chosen?",
                        f"How many ways are there to pick {k} {th} from {nn} if {m} of them cannot be picked?" if kind[0] == "fewer" else
                        f"How many ways are there to pick {k} {th} from {nn} and {m} more?"])
            return w.add("counting_choices", "choose-no-total", q, w.plain("counting_choices", {"n": F(kind[1]), "k": F(k)}), True, "relative")
        if c == 5:
            q = w.pick([f"In how many orders can {k} {th} be arranged on a shelf?", f"How many ways are there to line up {k} {th}?",
                        f"In how many different orders can {k} runners finish a race?"])
            exp = [dict(cap="counting_choices", inputs={"n": F(k), "k": F(k)}, outputs={"permutations": F(math.factorial(k))})]
            return w.add("counting_choices", "choose-no-total", q, exp, False, "arrange-all")
        q = w.pick([f"How many ways can {k} {th} be chosen?", f"How many ways are there to choose {k} out of the {th}?",
                    f"Choose {k} {th}. How many ways?"])
        exp = [dict(cap="counting_choices", inputs={"k": F(k)}, outputs=None)]
        return w.add("counting_choices", "choose-no-total", q, exp, True, "no-total")

    w.loop(n, one)


# ------------------------------------------------------------------ 10. compounding
def compounding(w, n):
    r = w.r
    FREQN = {"monthly": 12, "quarterly": 4, "semiannually": 2, "twice a year": 2, "weekly": 52, "daily": 365, "every month": 12}

    def one():
        c = r.randrange(6)
        rr = F(r.choice([2, 3, 4, 5, 6, 8, 10, 12]))
        if c <= 1:
            fw = r.choice(list(FREQN))
            m = FREQN[fw]
            q = w.pick([f"What is the doubling time at a growth rate of {fnum(rr)}% per year compounded {fw}?",
                        f"How long does it take money to double at {fnum(rr)}% a year, compounded {fw}?",
                        f"At {fnum(rr)}% annual interest compounded {fw}, how many years until an investment doubles?",
                        f"An account pays {fnum(rr)}% per year compounded {fw}. When has the balance doubled?"])
            per = mp.log(2) / mp.log(1 + mpq(rr) / 100 / m)
            exp = [dict(cap="doubling_time_percent", inputs={"r": rr / m}, outputs={"doubling_time": per / m}),
                   dict(cap="doubling_time_percent", inputs={"r": rr / m}, outputs={"doubling_time": per})]
            return w.add("doubling_time_percent", "compounding", q, exp, True, "periodic")
        if c == 2:
            q = w.pick([f"What is the doubling time at {fnum(rr)}% per year compounded continuously?",
                        f"How long does money take to double at {fnum(rr)}% a year with continuous compounding?",
                        f"At {fnum(rr)}% interest compounded continuously, how many years until the money doubles?"])
            exp = [dict(cap="doubling_time", inputs={"k": rr / 100}, outputs={"td": mp.log(2) / (mpq(rr) / 100)})]
            return w.add("doubling_time_percent", "compounding", q, exp, True, "continuous")
        if c == 3:
            q = w.pick([f"What is the doubling time at a decay rate of {fnum(rr)}% per year?", f"An amount shrinks by {fnum(rr)}% a year. How long until it doubles?",
                        f"How many years does it take to double if the value decreases {fnum(rr)}% each year?",
                        f"A population declines at {fnum(rr)}% per year. What is its doubling time?"])
            exp = [dict(cap="doubling_time_percent", inputs={"r": -rr}, outputs=None), dict(cap="doubling_time", inputs={"k": -rr / 100}, outputs=None)]
            return w.add("doubling_time_percent", "compounding", q, exp, True, "decay")
        if c == 4:
            n0, t = F(r.choice([5000, 12000, 20000, 800, 250])), F(r.randint(3, 20))
            q = w.pick([f"A town of {fnum(n0)} people grows by {fnum(rr)}% each year. What is its population after {fnum(t)} years?",
                        f"A herd of {fnum(n0)} animals increases by {fnum(rr)}% every year. How many are there after {fnum(t)} years?",
                        f"{fnum(n0)} dollars grows by {fnum(rr)}% a year, compounded yearly. What is it after {fnum(t)} years?",
                        f"The value {fnum(n0)} rises {fnum(rr)} percent per year. What is it {fnum(t)} years later?"])
            amt = mpq(n0) * (1 + mpq(rr) / 100) ** int(t)
            exp = [dict(cap="compound_interest", inputs={"principal": n0, "r": rr / 100, "n": F(1), "t": t}, outputs={"amount": amt}),
                   dict(cap="geometric_sequence", inputs={"g1": n0, "q": 1 + rr / 100, "n": t + 1}, outputs={"gn": amt})]
            return w.add("compound_interest", "compounding", q, exp, True, "yearly-growth")
        q = w.pick([f"At {fnum(rr)}% per month compounded monthly, how many months until money doubles?",
                    f"What is the doubling time at {fnum(rr)}% per quarter, compounded quarterly?",
                    f"A debt grows {fnum(rr)}% each month. How many months until it doubles?"])
        return w.add("doubling_time_percent", "compounding", q, w.plain("doubling_time_percent", {"r": rr, "unit": "month"}), False, "per-period")

    w.loop(n, one)


# ------------------------------------------------------------------ 11. plain questions in fresh wordings
from plain_fresh import PLAIN  # noqa: E402


def plain_fresh(w, per_cap):
    r = w.r
    for key in sorted(REG):
        forms = PLAIN.get(key)
        if not forms:
            continue
        mine = w.part(forms)
        got = tries = 0
        while got < per_cap and tries < per_cap * 15:
            tries += 1
            t = mine[(got + tries) % len(mine)]
            fn, opts = (t, {}) if callable(t) else t
            try:
                v = w.sample(key, opts.get("fix"))
                q = fn(v, r)
                if w.add(key, "plain-fresh", q, w.plain(key, v, opts)):
                    got += 1
            except SKIP:
                continue


# ------------------------------------------------------------------ the sets
COUNTS = dict(inner=(190, 110), scale=240, powers=220, fractions=240, position=220, relation=280, sign=280, angle=160, choose=200,
              compounding=200, plain=6)
HELD = dict(inner=(70, 40), scale=80, powers=70, fractions=80, position=70, relation=90, sign=90, angle=50, choose=70, compounding=70, plain=2)


def rows(g, REG_=None, heldout=False, seed=4040):
    w = Writer(g, heldout, seed)
    c = HELD if heldout else COUNTS
    inner(w, *c["inner"])
    scale_words(w, c["scale"])
    powers_roots(w, c["powers"])
    fractions_mixed(w, c["fractions"])
    position(w, c["position"])
    result_relation(w, c["relation"])
    sign_words(w, c["sign"])
    angle_for_slope(w, c["angle"])
    choose_no_total(w, c["choose"])
    compounding(w, c["compounding"])
    plain_fresh(w, c["plain"])
    return []


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--out", default="questions-heldout.jsonl")
    ap.add_argument("--heldout", action="store_true", help="the held-out forms and seed (the default when run alone)")
    ap.add_argument("--seed", type=int, default=None)
    ap.add_argument("--package", default=None)
    a = ap.parse_args()
    here = os.path.dirname(os.path.abspath(__file__))
    sys.path.insert(0, here)
    import gen
    pkg = a.package or next(p for p in (os.path.join(here, "package.json"), os.path.join(here, "..", "..", "corvane", "data", "package.json"))
                            if os.path.exists(p))
    gen.PACKAGE = {p["key"]: p for p in json.load(open(pkg))["procedures"]}
    heldout = True if a.heldout or a.seed is None else False
    g = gen.Gen(35, 4)
    rows(g, REG, heldout=heldout, seed=a.seed if a.seed is not None else 9191)
    # the held-out share of the families of relations.py, after this module's own
    import relations
    relations.rows(g, heldout=heldout, seed=a.seed + 1 if a.seed is not None else 9393)
    write_rows(g.rows, a.out, id_prefix="ho-")


if __name__ == "__main__":
    main()
