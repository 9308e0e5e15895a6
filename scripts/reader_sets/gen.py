#!/usr/bin/env python3
"""Writes the question sets: one JSON line per question with its intended capability, the intended
inputs, and the expected answers worked by the oracles in caps.py (never by VELQOR's code).

  python3 gen.py [--out questions.jsonl] [--seed 35] [--per 3]

Families: plain, np (noun-phrase rewordings), words (numbers as words), paren (negatives in
parentheses), reorder (assignments shuffled), filler, pct-word (percent written as a word),
qualifier (a result-changing qualifier appended or put in front), units-same, units-mixed,
units-out, angle-units, special (hand-written cases), and from wordings.py: inner-qualifier, scale-words,
powers-roots, fractions-mixed, position, result-relation, sign-words, angle-for-slope, choose-no-total,
compounding, plain-fresh, and from relations.py: relative-value, number-words, asked-relation,
result-given, prefixed."""
import argparse
import json
import random
import sys
import zlib
from fractions import Fraction as F

import mpmath as mp

import caps
from caps import REG, Bad, mpq
from common import Q, Style, add_filler, fnum, LENGTH, convert, unit_word, write_rows

mp.mp.dps = 50
PACKAGE = None


def to_json(x):
    if x is None or isinstance(x, (bool, str)):
        return x
    if isinstance(x, (list, tuple)):
        return [to_json(t) for t in x]
    if isinstance(x, F):
        return float(x)
    if isinstance(x, int):
        return float(x)
    return float(mpq(x))


def proc_inputs(key):
    return [i["symbol"] for i in PACKAGE[key]["inputs"]]


def intended_inputs(cap, v, opts):
    if opts.get("inputs"):
        d = opts["inputs"](v)
    elif cap["inputs"]:
        d = cap["inputs"](v)
    else:
        d = {s: v[s] for s in proc_inputs(cap["key"]) if s in v}
    if "fix" in opts:
        d = {**d, **{k: val for k, val in opts["fix"].items() if k in d}}
    return {k: val for k, val in d.items() if val is not None}


def reading(key, v):
    """Outputs of capability `key` for the values v, by its own oracle."""
    return REG[key]["oracle"](v)


def expectations(cap, v, opts, asks=None, transform=None):
    """Each accepted reading: capability, its inputs, and the outputs a right answer shows (None:
    only a form with these values is right, no answer of this reading is)."""
    out = []
    prim = reading(cap["key"], v)
    for k in opts.get("drop", []):
        prim.pop(k, None)
    ins = intended_inputs(cap, v, opts)
    if transform is not None:
        outs = {asks: transform(prim[asks])} if asks else None
    else:
        outs = prim
    out.append(dict(cap=cap["key"], inputs=ins, outputs=outs))
    alts = list(cap["alts"](v) if cap["alts"] else []) + list(opts["alts"](v) if opts.get("alts") else [])
    for alt in alts:
        key, ai = alt[0], alt[1]
        a_asks = alt[2] if len(alt) > 2 else None
        try:
            ao = reading(key, ai)
        except (Bad, ZeroDivisionError, ValueError, TypeError):
            continue
        if transform is not None:
            av = ao.get(a_asks) if a_asks else None
            if isinstance(av, list):
                av = av[-1] if len(av) == 1 else None
            try:
                ao = {a_asks: transform(av)} if av is not None else None
            except (Bad, TypeError):
                ao = None
        out.append(dict(cap=key, inputs={k: val for k, val in ai.items() if k in proc_inputs(key) and val is not None}, outputs=ao))
    return out


def ser(expect):
    res = []
    for e in expect:
        res.append(dict(cap=e["cap"], inputs={k: to_json(x) for k, x in e["inputs"].items()},
                        outputs=None if e["outputs"] is None else {k: to_json(x) for k, x in e["outputs"].items()}))
    return res


# ------------------------------------------------------------------ qualifiers
def round_half_up(x, step):
    x = mpq(x)
    q = x / step
    fl = mp.floor(q)
    frac = q - fl
    if abs(frac - mp.mpf("0.5")) < mp.mpf("1e-6"):
        raise Bad()  # a tie: the right answer would depend on the rule
    return (fl + (1 if frac > 0.5 else 0)) * step


def q_round(step, minabs):
    def f(x):
        x = mpq(x)
        if abs(x) < minabs:
            raise Bad()
        y = round_half_up(x, step)
        if abs(y - x) < mpq(step) * mp.mpf("0.02"):
            raise Bad()  # rounding would hardly change it
        return y
    return f


def q_scale(k, minabs=0):
    def f(x):
        x = mpq(x)
        if abs(x) < mp.mpf("1e-9") or abs(x) < minabs:
            raise Bad()
        return x * k
    return f


def q_square(x):
    x = mpq(x)
    if abs(abs(x) - 1) < mp.mpf("1e-9") or abs(x) < mp.mpf("1e-9"):
        raise Bad()
    return x * x


# id, unit kinds it fits (None: any number), suffix forms, sentence forms, front forms, transform
QUALS = [
    ("doubled", None, [", doubled", ", then doubled", ", multiplied by 2"], [" Then double the result.", " Give twice that value."],
     ["twice", "double"], lambda: q_scale(2)),
    ("halved", None, [", halved", ", divided by two"], [" Then halve it.", " Give half of that."], ["half of", "one half of"], lambda: q_scale(F(1, 2))),
    ("tripled", None, [", tripled", ", times three"], [" Multiply the answer by 3."], ["three times"], lambda: q_scale(3)),
    ("squared", None, [", squared"], [" Square the result."], ["the square of"], lambda: q_square),
    ("thousands", None, [", in thousands"], [" Give the answer in thousands."], [], lambda: q_scale(F(1, 1000), minabs=200)),
    ("ten", None, [", rounded to the nearest ten"], [" Round your answer to the nearest ten."], [], lambda: q_round(10, 15)),
    ("whole", None, [", rounded to the nearest whole number", ", to the nearest integer"], [" Round to the nearest whole number."], [],
     lambda: q_round(1, 0.2)),
    ("tenth", None, [", rounded to one decimal place"], [" Give it to one decimal place."], [], lambda: q_round(F(1, 10), 0.02)),
    ("minutes", {"hour"}, [", in minutes"], [" Give the answer in minutes."], [], lambda: q_scale(60)),
    ("months", {"year"}, [", in months"], [" Answer in months."], [], lambda: q_scale(12)),
    ("hours", {"day"}, [", in hours"], [" Give the answer in hours."], [], lambda: q_scale(24)),
    ("radians", {"deg"}, [", in radians"], [" Give the angle in radians."], [], lambda: (lambda x: mpq(x) * mp.pi / 180)),
    ("degrees", {"rad"}, [", in degrees"], [" Give the angle in degrees."], [], lambda: (lambda x: mpq(x) * 180 / mp.pi)),
    ("decimal", {"percent"}, [", as a decimal"], [" Write it as a decimal, not a percentage."], [], lambda: q_scale(F(1, 100))),
    ("percentage", {"ratio"}, [", as a percentage"], [" Give it as a percentage."], [], lambda: q_scale(100)),
]


def with_suffix(q, suffix):
    end = q[-1] if q[-1] in ".?!" else ""
    body = q[:-1] if end else q
    return body + suffix + (end or ".")


# ------------------------------------------------------------------ the sets
class Gen:
    def __init__(self, seed, per):
        self.seed = seed
        self.per = per
        self.rows = []
        self.seen = set()

    def add(self, cap, family, q, expect, transformed=False, note=None):
        if q in self.seen:
            return
        try:
            expect = ser(expect)
        except TypeError:  # a complex value: no question of ours asks for one
            return
        self.seen.add(q)
        self.rows.append(dict(id=f"{cap}-{len(self.rows)}", cap=cap, family=family, q=q, transformed=transformed,
                              expect=expect, **({"note": note} if note else {})))

    def sample(self, cap, r, fix=None):
        for _ in range(200):
            v = cap["sample"](r)
            if fix:
                v.update(fix)
            try:
                cap["oracle"](v)
                return v
            except (Bad, ZeroDivisionError, ValueError, TypeError):
                continue
        raise RuntimeError(cap["key"])

    def text(self, fn, v, r, **style):
        S = Style(r, **style)
        return fn(v, S), S

    def cap_sets(self, cap):
        key = cap["key"]
        r = random.Random(self.seed * 1000003 + zlib.crc32(key.encode()))
        tmpls = [(t, {}) if callable(t) else t for t in cap["qs"]]
        for ti, (fn, opts) in enumerate(tmpls):
            for i in range(self.per):
                v = self.sample(cap, r, opts.get("fix"))
                q, S = self.text(fn, v, r)
                exp = expectations(cap, v, opts)
                self.add(key, "plain", q, exp)
                if i < 2:
                    self.perturb(cap, fn, opts, v, r, exp)
                if i < 2 and opts.get("asks") and cap["quals"]:
                    self.qualify(cap, v, r, opts, lambda S, fn=fn, v=v: fn(v, S), asks=opts["asks"], kind=None, front=False)
        for np_ in cap["nps"]:
            fn, asks, kind = np_[0], np_[1], np_[2]
            fix = np_[3] if len(np_) > 3 else None
            opts = {"fix": fix} if fix else {}
            for i in range(2):
                v = self.sample(cap, r, fix)
                S = Style(r)
                q = r.choice(["What is {}?", "Find {}.", "Compute {}.", "Work out {}."]).format(fn(v, S))
                self.add(key, "np", q, expectations(cap, v, opts))
                if cap["quals"]:
                    self.qualify(cap, v, r, opts, lambda S, fn=fn, v=v: "What is {}?".format(fn(v, S)), asks=asks,
                                 kind=kind if kind != "unit" else v.get("unit"), front=True, np_fn=lambda S, fn=fn, v=v: fn(v, S))
        if cap["units"].get("length"):
            self.length_units(cap, r, tmpls)
        if cap["units"].get("angle"):
            self.angle_units(cap, r, tmpls)

    def perturb(self, cap, fn, opts, v, r, exp):
        key = cap["key"]
        base, _ = self.text(fn, v, random.Random(1))
        for family, style in (("words", dict(words=True)), ("paren", dict(paren=True)), ("reorder", dict(reorder=True)),
                              ("pct-word", dict(pct=r.choice(["percent", "per cent"]))),
                              ("pct-word", dict(pct="percent", words=True))):
            q, S = self.text(fn, v, random.Random(1), **style)
            if q != base and (family in S.used or (family == "pct-word" and "pct-word" in S.used)):
                self.add(key, family, q, exp)
        self.add(key, "filler", add_filler(base, r), exp)
        # held-out mixes: parentheses and shuffled order together, with a filler
        q, S = self.text(fn, v, random.Random(2), paren=True, reorder=True)
        if q != base and S.used:
            self.add(key, "filler", add_filler(q, r), exp)

    def qualify(self, cap, v, r, opts, make, asks, kind, front, np_fn=None):
        key = cap["key"]
        fitting = [qq for qq in QUALS if qq[1] is None or kind in qq[1]]
        picked = [qq for qq in fitting if qq[1] is not None] + r.sample([qq for qq in fitting if qq[1] is None], 3)
        for qid, kinds, suffixes, sentences, fronts, tf in picked:
            if kinds is not None and kind not in kinds:
                continue
            if kinds is None and kind in ("deg", "rad") and qid in ("thousands",):
                continue
            if qid in ("radians", "degrees") and key in ("deg_to_rad", "rad_to_deg"):
                continue  # asking the conversion back is no question
            try:
                exp = expectations(cap, v, opts, asks=asks, transform=tf())
                plain = reading(key, v)[asks]
                new = exp[0]["outputs"][asks]
                if isinstance(plain, list) or abs(mpq(new) - mpq(plain)) < mp.mpf("1e-6") * max(1, abs(mpq(new))):
                    continue
            except (Bad, ZeroDivisionError, ValueError, KeyError):
                continue
            base = make(Style(r))
            forms = [with_suffix(base, r.choice(suffixes))]
            if sentences and r.random() < 0.5:
                forms.append(base + r.choice(sentences))
            if front and fronts and np_fn is not None and r.random() < 0.7:
                forms.append("What is {} {}?".format(r.choice(fronts), np_fn(Style(r))))
            for q in forms:
                self.add(key, "qualifier", q, exp, transformed=True, note=qid)

    # -------------------------------------------------------------- units written as words
    def length_units(self, cap, r, tmpls):
        key = cap["key"]
        syms = cap["units"]["length"]
        usable = [(fn, o) for fn, o in tmpls if "S.q(v, '" in (fn.__code__.co_consts.__repr__() if False else "") or True]
        units = list(LENGTH)
        for i in range(14):
            fn, opts = r.choice(tmpls)
            v = self.sample(cap, r, opts.get("fix"))
            # the same unit for every length: the numbers as written are right, and so is any one unit
            u = r.choice(units)
            S = Style(r, units={s: unit_word(LENGTH, u, v[s], r) for s in syms})
            q = fn(v, S)
            exp = self.unit_expect(cap, v, opts, {s: u for s in syms}, [u, "m"])
            self.add(key, "units-same", q, exp)
            # two units: the bare numbers give a wrong answer
            u1, u2 = r.sample([("ft", "in"), ("m", "cm"), ("km", "m"), ("yd", "ft"), ("cm", "mm"), ("m", "mm")][r.randrange(6)], 2)
            assign = {s: (u1 if j % 2 == 0 else u2) for j, s in enumerate(syms)}
            if len(set(assign.values())) < 2:
                continue
            S = Style(r, units={s: unit_word(LENGTH, assign[s], v[s], r) for s in syms})
            q = fn(v, S)
            try:
                exp = self.unit_expect(cap, v, opts, assign, [u1, u2, "m"])
            except (Bad, ZeroDivisionError, ValueError, TypeError):
                continue
            self.add(key, "units-mixed", q, exp, transformed=True)
            # one unit in the question, the answer asked in another
            if opts.get("asks"):
                u3 = r.choice([x for x in units if x != u])
                S = Style(r, units={s: unit_word(LENGTH, u, v[s], r) for s in syms})
                base = fn(v, S)
                target = unit_word(LENGTH, u3, 2, r, short_ok=False)
                q = with_suffix(base, f", in {target}") if r.random() < 0.6 else base + f" Give the answer in {target}."
                try:
                    exp = self.unit_expect(cap, v, opts, {s: u for s in syms}, [u3], form_units=[u, u3, "m"])
                except (Bad, ZeroDivisionError, ValueError, TypeError):
                    continue
                self.add(key, "units-out", q, exp, transformed=True)

    def unit_expect(self, cap, v, opts, written, answer_units, form_units=None):
        """Readings in each common unit: the answer is right in any of answer_units; a form is right
        with the values in any of form_units (default: the answer units)."""
        syms = cap["units"]["length"]
        out = []
        for U in dict.fromkeys(form_units or answer_units):
            w = dict(v)
            for s in syms:
                w[s] = convert(v[s], LENGTH, written[s], U)
            for e in expectations(cap, w, opts):
                if U not in answer_units:
                    e["outputs"] = None
                out.append(e)
        return out

    def angle_units(self, cap, r, tmpls):
        key = cap["key"]
        syms = cap["units"]["angle"]
        for i in range(8):
            fn, opts = r.choice(tmpls)
            v = self.sample(cap, r, opts.get("fix"))
            s = r.choice(syms)
            written = F(str(round(float(v[s]) * 3.141592653589793 / 180, 3)))
            true = dict(v)
            true[s] = mpq(written) * 180 / mp.pi
            try:
                exp = expectations(cap, true, opts)
            except (Bad, ZeroDivisionError, ValueError, TypeError):
                continue
            S = Style(r, units={s: r.choice(["radians", "rad"])})
            shown = dict(v)
            shown[s] = written
            self.add(key, "angle-units", fn(shown, S), exp, transformed=True)
            # the same angle with a degree sign or "deg": the number as written is right
            S = Style(r, units={s: r.choice(["°", "deg"])})
            self.add(key, "angle-units", fn(v, S), expectations(cap, v, opts))


def main():
    global PACKAGE
    ap = argparse.ArgumentParser()
    ap.add_argument("--out", default="questions.jsonl")
    ap.add_argument("--seed", type=int, default=35)
    ap.add_argument("--per", type=int, default=3)
    ap.add_argument("--package", default=None)
    a = ap.parse_args()
    import os
    here = os.path.dirname(os.path.abspath(__file__))
    pkg = a.package or next(p for p in (os.path.join(here, "package.json"), os.path.join(here, "..", "..", "corvane", "data", "package.json"))
                            if os.path.exists(p))
    PACKAGE = {p["key"]: p for p in json.load(open(pkg))["procedures"]}
    g = Gen(a.seed, a.per)
    for key in sorted(REG):
        g.cap_sets(REG[key])
    sys.modules["gen"] = sys.modules[__name__]
    import specials
    for row in specials.rows(g, REG):
        pass
    import wordings
    wordings.rows(g, REG)
    import relations
    relations.rows(g)
    write_rows(g.rows, a.out)


if __name__ == "__main__":
    main()
