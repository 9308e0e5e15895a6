"""Shared pieces of the question-set generator: number text, word numbers, units, styles."""
import math
import random
from decimal import Decimal, getcontext
from fractions import Fraction as F

getcontext().prec = 60

ONES = ("zero one two three four five six seven eight nine ten eleven twelve thirteen fourteen fifteen "
        "sixteen seventeen eighteen nineteen").split()
TENS = ["", "", "twenty", "thirty", "forty", "fifty", "sixty", "seventy", "eighty", "ninety"]


def words(n):
    """English words for a whole number 0..999999 ("two hundred", "forty-five")."""
    n = int(n)
    if n < 0:
        return "minus " + words(-n)
    if n < 20:
        return ONES[n]
    if n < 100:
        return TENS[n // 10] + ("-" + ONES[n % 10] if n % 10 else "")
    if n < 1000:
        rest = n % 100
        return ONES[n // 100] + " hundred" + (" " + words(rest) if rest else "")
    rest = n % 1000
    return words(n // 1000) + " thousand" + (" " + words(rest) if rest else "")


ORD = {1: "first", 2: "second", 3: "third", 4: "fourth", 5: "fifth", 6: "sixth", 7: "seventh", 8: "eighth",
       9: "ninth", 10: "tenth", 11: "eleventh", 12: "twelfth", 15: "fifteenth", 20: "twentieth"}


def ordinal(n, as_word=False):
    n = int(n)
    if as_word and n in ORD:
        return ORD[n]
    suf = "th" if 10 <= n % 100 <= 20 else {1: "st", 2: "nd", 3: "rd"}.get(n % 10, "th")
    return f"{n}{suf}"


def Q(x):
    """An exact value: ints, Fractions and decimal texts stay exact; floats go through their repr."""
    if isinstance(x, F):
        return x
    if isinstance(x, int):
        return F(x)
    if isinstance(x, str):
        return F(x)
    return F(repr(float(x)))


def fnum(x):
    """The text of a terminating decimal as a person types it (no exponent, no trailing zeros)."""
    x = Q(x)
    if x.denominator == 1:
        return str(x.numerator)
    d = Decimal(x.numerator) / Decimal(x.denominator)
    t = format(d.normalize(), "f")
    return t


def ffrac(x):
    x = Q(x)
    return str(x.numerator) if x.denominator == 1 else f"{x.numerator}/{x.denominator}"


def terminating(x):
    d = Q(x).denominator
    while d % 2 == 0:
        d //= 2
    while d % 5 == 0:
        d //= 5
    return d == 1


# ------------------------------------------------------------------ units
LENGTH = {  # name -> (metres per unit, singular, plural, short)
    "m": (F(1), ["metre", "meter"], ["metres", "meters"], "m"),
    "cm": (F(1, 100), ["centimetre", "centimeter"], ["centimetres", "centimeters"], "cm"),
    "mm": (F(1, 1000), ["millimetre", "millimeter"], ["millimetres", "millimeters"], "mm"),
    "km": (F(1000), ["kilometre", "kilometer"], ["kilometres", "kilometers"], "km"),
    "ft": (F(3048, 10000), ["foot"], ["feet"], "ft"),
    "in": (F(254, 10000), ["inch"], ["inches"], "in"),
    "yd": (F(9144, 10000), ["yard"], ["yards"], "yd"),
}
TIME = {
    "s": (F(1), ["second"], ["seconds"], "s"),
    "min": (F(60), ["minute"], ["minutes"], "min"),
    "h": (F(3600), ["hour"], ["hours"], "h"),
    "day": (F(86400), ["day"], ["days"], None),
    "week": (F(604800), ["week"], ["weeks"], None),
    "month": (F(86400 * 365, 12), ["month"], ["months"], None),  # a twelfth of a (365-day) year
    "year": (F(86400 * 365), ["year"], ["years"], None),
}
MASS = {
    "g": (F(1), ["gram"], ["grams"], "g"),
    "kg": (F(1000), ["kilogram"], ["kilograms"], "kg"),
    "mg": (F(1, 1000), ["milligram"], ["milligrams"], "mg"),
}
TABLES = {"length": LENGTH, "time": TIME, "mass": MASS}


def unit_word(table, u, value, rng, short_ok=True):
    factor, sing, plur, short = table[u]
    forms = list(sing if Q(value) == 1 else plur)
    if short and short_ok:
        forms.append(short)
    return rng.choice(forms)


def convert(value, table, frm, to):
    return Q(value) * table[frm][0] / table[to][0]


# ------------------------------------------------------------------ formula text
def term(coef, power, var="x", first=False):
    """One term of a polynomial with its sign: "+ 3x^2", "- x", "5"."""
    c = Q(coef)
    if c == 0:
        return ""
    sign = "-" if c < 0 else "+"
    a = abs(c)
    body = fnum(a)
    if power >= 1 and a == 1:
        body = ""
    if power == 1:
        body += var
    elif power > 1:
        body += f"{var}^{power}"
    if first:
        return ("-" if c < 0 else "") + body
    return f" {sign} {body}"


def poly(coeffs, var="x"):
    """Highest power first: [2, 0, -5, 1] -> "2x^3 - 5x + 1"."""
    deg = len(coeffs) - 1
    out = ""
    for i, c in enumerate(coeffs):
        if Q(c) == 0:
            continue
        out += term(c, deg - i, var, first=(out == ""))
    return out or "0"


def lin(a, b, var="x"):
    return poly([a, b], var)


def cx(a, b):
    """a + bi as typed: "3 - 2i", "-i", "4", "5i"."""
    a, b = Q(a), Q(b)
    if b == 0:
        return fnum(a)
    bt = "" if abs(b) == 1 else fnum(abs(b))
    if a == 0:
        return ("-" if b < 0 else "") + bt + "i"
    return f"{fnum(a)} {'-' if b < 0 else '+'} {bt}i"


def pt(x, y):
    return f"({fnum(x)}, {fnum(y)})"


def shift(var, h):
    """(x - h) written as "x - 3", "x + 2" or "x"."""
    h = Q(h)
    if h == 0:
        return var
    return f"{var} - {fnum(h)}" if h > 0 else f"{var} + {fnum(-h)}"


# ------------------------------------------------------------------ style of prose numbers
class Style:
    """How a question writes its numbers: digits or words, negatives bare or in parentheses,
    assignments in order or shuffled, percentages with '%' or a word, units attached to inputs."""

    def __init__(self, rng, words=False, paren=False, reorder=False, pct="%", units=None):
        self.rng = rng
        self.words = words
        self.paren = paren
        self.reorder = reorder
        self.pct_style = pct
        self.units = units or {}  # symbol -> unit text written after its number
        self.used = set()  # which style features changed the text

    def n(self, x):
        x = Q(x)
        if self.words and x.denominator == 1 and 0 <= x <= 9999:
            self.used.add("words")
            return words(int(x))
        t = fnum(x)
        if x < 0 and self.paren:
            self.used.add("paren")
            return f"({t})"
        return t

    def q(self, v, sym, default_unit=None):
        """The value of input `sym` with its unit, when the question gives it one."""
        t = self.n(v[sym])
        u = self.units.get(sym, default_unit)
        if u:
            if u in ("°",):
                return t + "°"
            return f"{t} {u}"
        return t

    def pct(self, x):
        t = self.n(x)
        style = self.pct_style
        if style == "%" and "words" in self.used and t[:1].isalpha():
            style = "percent"
        if style == "%":
            return t + "%"
        self.used.add("pct-word")
        return f"{t} {style}"

    def assigns(self, pairs, last=" and "):
        """"a = 1, b = 2 and c = 3" (shuffled when reordering)."""
        pairs = list(pairs)
        if self.reorder and len(pairs) > 1:
            orig = list(pairs)
            while pairs == orig:
                self.rng.shuffle(pairs)
            self.used.add("reorder")
        items = [f"{s} = {t}" for s, t in pairs]
        if len(items) == 1:
            return items[0]
        return ", ".join(items[:-1]) + last + items[-1]

    def eqs(self, v, syms, last=" and "):
        return self.assigns([(s, self.n(v[s])) for s in syms], last)


PREFIXES = ["Quick question: ", "Hi! ", "Homework help: ", "Can you help? ", "I'm stuck on this one. ",
            "Okay, so ", "Here's one: ", "Please answer: "]
SUFFIXES = [" Thanks!", " Thank you.", ", please", " Show your working.", " Cheers.", " Thanks in advance.",
            " Explain briefly."]


def add_filler(q, rng):
    kind = rng.randrange(3)
    if kind == 0:
        return rng.choice(PREFIXES) + q
    if kind == 1:
        s = rng.choice(SUFFIXES)
        if s.startswith(","):
            return q.rstrip(".?!") + s + ("?" if q.endswith("?") else ".")
        return q + s
    return rng.choice(PREFIXES) + q + rng.choice([s for s in SUFFIXES if not s.startswith(",")])


def write_rows(rows, path, id_prefix=None):
    """Writes the questions one JSON line each and prints how many there are per family."""
    import json
    import sys
    from collections import Counter
    with open(path, "w") as f:
        for i, row in enumerate(rows):
            if id_prefix is not None:
                row["id"] = f"{id_prefix}{row['cap']}-{i}"
            f.write(json.dumps(row) + "\n")
    fam = Counter(r["family"] for r in rows)
    print(f"{len(rows)} questions over {len(set(r['cap'] for r in rows))} capabilities:",
          ", ".join(f"{k} {n}" for k, n in sorted(fam.items())), file=sys.stderr)
