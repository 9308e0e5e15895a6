#!/usr/bin/env python3
"""Writes the seed corpus and dictionaries of the fuzz targets from the built-in model's
package (its documented questions and worked examples) and a few texts of each reader's
own forms. Run from anywhere: python3 fuzz/make_corpus.py"""
import hashlib
import json
import pathlib
import re
import shutil

HERE = pathlib.Path(__file__).resolve().parent
PACKAGE = json.loads((HERE.parent / "corvane/data/package.json").read_text(encoding="utf-8"))


def write_corpus(target, texts):
    folder = HERE / "corpus" / target
    shutil.rmtree(folder, ignore_errors=True)
    folder.mkdir(parents=True)
    for text in dict.fromkeys(texts):  # unique, in order
        data = text.encode("utf-8") if isinstance(text, str) else text
        (folder / hashlib.sha1(data).hexdigest()[:16]).write_bytes(data)


def write_dict(target, tokens):
    lines = []
    for tok in dict.fromkeys(tokens):
        raw = tok.encode("utf-8")
        lines.append('"' + "".join(chr(b) if 0x20 <= b < 0x7F and b not in (0x22, 0x5C) else "\\x%02X" % b
                                   for b in raw) + '"')
    (HERE / (target + ".dict")).write_text("\n".join(lines) + "\n", encoding="ascii")


forms = PACKAGE["forms"]
procedures = PACKAGE["procedures"]
first_form = {}
for f in forms:
    if "key" in f:
        first_form.setdefault(f["key"], f)
keys = [p["key"] for p in procedures]

# Questions: one documented question per capability, and the documented refusals.
questions = [f["q"] for f in first_form.values()] + [f["q"] for f in forms if "key" not in f]
write_corpus("question", questions)
words = sorted({w for q in questions for w in re.findall(r"[A-Za-z]+", q) if len(w) > 2})
write_dict("question", words + ["\u00b0", "\u221a", "\u03c0", "\u2264", "\u00b2", "%", "="])

# Solve: the worked inputs of each capability, "key\ninputs", and once with a target.
solve = [k + "\n" + json.dumps(f["inputs"], ensure_ascii=False) for k, f in first_form.items()]
for p in procedures[:10]:
    if p["key"] in first_form and p["outputs"]:
        solve.append(p["key"] + "\n" + json.dumps(first_form[p["key"]]["inputs"]) + "\n" + p["outputs"][0]["symbol"])
write_corpus("solve", solve)
inputs = sorted({i["symbol"] for p in procedures for i in p["inputs"]})
write_dict("solve", keys + ['"%s":' % s for s in inputs] + ["1e308", "-0.0", "NaN", "[", "]", "{", "}"])

# Figures: the same worked inputs as figure requests.
figures = [json.dumps({"key": k, "inputs": f["inputs"], "target": None}, ensure_ascii=False)
           for k, f in first_form.items()]
write_corpus("figures", figures)
write_dict("figures", ['"%s"' % k for k in keys] + ['"key":', '"inputs":', '"target":', '"budget":', '"ms":']
           + ['"%s":' % s for s in inputs])

# JSON: the worked forms and procedure records as documents of their own.
documents = [json.dumps(f, ensure_ascii=False) for f in forms[:40:4]]
documents += [json.dumps(p, ensure_ascii=False) for p in procedures[:20:4]]
documents += ['{"a": [1, 2.5e-3, -0, true, false, null], "b": "\\u00e9\\ud83d\\ude00\\n"}', "[]", '""', "-1.5E+300"]
write_corpus("json", documents)
write_dict("json", ["{", "}", "[", "]", ":", ",", "true", "false", "null", '"', "\\u", "\\ud800", "\\udc00", "e+", "E-", "-0."])

# The model's expression language and the symbolic reader: the typed formulas of the forms.
formulas = [v for f in forms if "key" in f for k, v in f["inputs"].items()
            if isinstance(v, str) and any(ch.isdigit() for ch in v) and k not in ("op", "rel")]
formulas += ["2x^2 - 3x + 1", "sin\u00b2(x)", "3(x\u22121)/2", "sqrt 2", "\u221a(x+1) \u00f7 2",
             "ln(x) + abs(-3/4)", "2 divided by 3", "(x+1)(x-1)", "x^(1/3)", "1e5 * x", "2\u03c0x"]
write_corpus("expression", formulas)
write_dict("expression", ["sqrt", "abs", "ln", "divided by", "^", "**", "(", ")", "[", "]", "\u00d7", "\u2212", "\u03c0", "x"])
write_corpus("sympify", formulas + ["sin**2(x)+1", "3cos^3(2x)", "xy + tx(", "theta", "1/(x-x)", "{1,2}",
                                    "'''a'''", "x # note\n", "log(x, 2)", "E**x", "0x1f + 1_000.5"])
write_dict("sympify", ["arcsin", "arccos", "arctan", "sinh", "cosh", "tanh", "asin", "acos", "atan", "sqrt",
                       "sin", "cos", "tan", "sec", "csc", "cot", "exp", "log", "ln", "pi", "e", "x", "y", "z", "t",
                       "**", "\u00b2", "\u00b3", "\u00b7", "\u03b8", "\\\n", "#", "'", '"""', "j", "e-5"])

# Units: the package's units and the forms a unit text takes.
units = sorted({k["unit"] for k in PACKAGE["kinds"].values()})
units += ["m", "km/h", "m/s^2", "m/s**2", "kg*m^2/s^2", "kg\u00b7m\u00b2/s\u00b2", "\u00b0C", "degC", "1/s",
          "m^(1/2)", "(m/s)^-2", "N m", "mm^3", "\u00b5s", "\u2126", "kWh", "L/min", "%"]
write_corpus("units", units)
write_dict("units", ["*", "/", "^", "**", "(", ")", "^(", "1/2", "\u00b7", "\u00b2", "\u00b3", "\u207b", "\u00b0",
                     "k", "m", "c", "M", "G", "s", "g", "N", "Pa", "J", "W", "h", "min", "rad", "deg"])

# Regular expressions: the flags byte, then a pattern in Python's syntax.
patterns = [r"\s*(?:(\d+(?:\.\d+)?)|([a-z_]+)|(\*\*|[-+*/()]))", r"^[\d\s.+\-*/^()\[\]]+$",
            r"(\d)\s*(?![eE][-+]?\d)([A-Za-z(])", r"\)\s*([A-Za-z0-9(])", r"[A-Za-z_]+",
            r"\b(sin|cos)\s*\*\*\s*(\d+)\s*\(", r"(?P<n>a)(?P=n)(?<=a)", r"a{,3}b{2,}c{1, 2}", r"[]a]", r"[^]a]$",
            r"(?x) a b  # two letters", r"(?m)^\w+$", r"\Aab\Z", r"(a|b)*?c+", r"\u00e9{2}\U0001F600", "é+ü"]
write_corpus("regex", [bytes([flags]) + p.encode("utf-8") for flags, p in zip([0, 1, 2, 4, 8, 0, 3] * 3, patterns)])
write_dict("regex", ["(?P<", ">", "(?P=", "(?=", "(?!", "(?<=", "(?<!", "(?:", "(?i)", "(?x)", "(?s)", "(?m)",
                     "\\d", "\\w", "\\s", "\\b", "\\A", "\\Z", "\\z", "\\1", "[^", "{2,3}", "{,", "*?", "+?", "$", "|"])
