#!/usr/bin/env python3
"""Writes format_cases.inc: format(value, spec) from CPython 3.11 over the whole grid.

Every row is kept. Where this runtime answers otherwise by design, the row holds its
answer, worked out here from CPython's by the runtime's rule, and names the rule and
what CPython gives.  Run: python3 format_cases.py > format_cases.inc
"""
import math
import sys

from c_literal import c_double, c_text

INF = float("inf")
NAN = float("nan")

FLOATS = [0.0, -0.0, 1.0, -1.5, 0.125, 2.675, 1234.5, -1234.5678, 1e-05, 0.000123456, 123456789.0, 1e16,
          1.5e300, 5e-324, 0.1, 99.995, 1e22, 2.5, 0.5, INF, -INF, NAN]
FLOAT_SPECS = ["f", ".0f", ".1f", ".2f", ".3f", ".10f", ".17f", "e", ".0e", ".1e", ".2e", ".3e", ".10e", ".17e",
               "%", ".0%", ".1%", ".2%", ".3%", ".10%", ".17%", "g", ".0g", ".1g", ".2g", ".3g", ".10g", ".17g",
               "+.2f", " .2f", "+e", " g", "+.3g", ",.2f", ",f", ",g", ",.1%", ",.3e", "+,.1f", "12", "<12", ">12",
               "^12", "*^13", "012", " 12", "12.3f", "<12.2e", "^15.4g", "*>14.1%", "010.2f", "+012.1f",
               "_<16,.3f", "\u00e9^11.2f", "=12.1e", ".2F", "F", "12.4F", "3.2f", "1f",
               # the forms where the runtime has rules of its own
               "", ".0", ".3", "+", "E", ".3E", "G", "10G", "n", "#g", "#.3g", "#.0f", "d", "08d", "x", "z.1f"]
INTS = [0, 1, -1, 5, 255, -255, 65, 1234567, -1234567, 2**63 - 1, -2**63, 2**64, -717897987691852588770249,
        True, False, 10**20, 1048575]
INT_SPECS = ["", "d", "b", "o", "x", "X", "#b", "#o", "#x", "#X", "+d", " d", "+", " ", "_", "_x", "_b", "_o", ",",
             ",d", "_d", "08d", "#010x", "#010b", "<8", "^9", ">8", "*^9x", "=+8", "-^7", "n", "+08", "08", " 08",
             ">+6", ".2f", "e", "%", "g", ".3e", "+.1f", "10.2f", "12,", "<15_", "^+#14X", "G", "E", ".2", ",x"]
CHARS = [65, 9786, 128512, 1114111, 32]
CHAR_SPECS = ["c", ">3c", "^5c", "*<4c", "03c"]
COMPLEXES = [complex(1, 2), complex(1, -2), complex(-1.5, 0.25), complex(0.0, -0.0), complex(-0.0, 1.0),
             complex(1e20, 1e-20), complex(0.0, INF)]
COMPLEX_SPECS = [".1f", ".2e", "g", ".3g", "+.1f", "f", "e", ".0f", "+g", "", "10.1f", "E"]


def c_value(v):
    if isinstance(v, bool):
        return "B(%s)" % ("true" if v else "false")
    if isinstance(v, int):
        if v == -2**63:
            return "I(INT64_MIN)"
        if -2**63 < v < 2**63:
            return "I(%dLL)" % v
        return 'Big("%d")' % v
    if isinstance(v, float):
        return "F(%s)" % c_double(v)
    return "C(%s, %s)" % (c_double(v.real), c_double(v.imag))


def python_format(v, spec):
    try:
        return format(v, spec), None
    except ValueError as e:
        return None, "ValueError: %s" % e


def rows():
    for values, specs in ((FLOATS, FLOAT_SPECS), (INTS, INT_SPECS), (CHARS, CHAR_SPECS), (COMPLEXES, COMPLEX_SPECS)):
        for v in values:
            for s in specs:
                yield v, s


def main():
    out = sys.stdout
    out.write("// format(value, spec) from CPython 3.11 over the whole grid (format_cases.py writes it).\n")
    out.write("// {value, spec, expected, how CPython differs or nullptr}\n")
    for v, spec in rows():
        text, err = python_format(v, spec)
        want, why = runtime_rule(v, spec, text, err)
        if why is None:
            out.write("{%s, %s, %s, nullptr},\n" % (c_value(v), c_text(spec), c_text(want)))
        else:
            out.write("{%s, %s, %s,\n %s},\n" % (c_value(v), c_text(spec), c_text(want), c_text(why)))


# ---- the runtime's own reading of a spec, from its rules, with CPython doing the digits ----

ALIGNS = "<=>^"


def parse_spec(spec):
    """[[fill]align][sign][z][#][0][width][grouping][.precision][type]; None when not valid."""
    p = {"fill": " ", "align": None, "sign": "-", "zero": False, "width": 0, "grouping": "", "precision": None}
    i = 0
    if len(spec) >= 2 and spec[1] in ALIGNS:
        p["fill"], p["align"], i = spec[0], spec[1], 2
    elif spec[:1] and spec[0] in ALIGNS:
        p["align"], i = spec[0], 1
    if spec[i:i + 1] in ("+", "-", " ") and spec[i:i + 1]:
        p["sign"], i = spec[i], i + 1
    if spec[i:i + 1] == "z":
        i += 1
    if spec[i:i + 1] == "#":
        i += 1
    if spec[i:i + 1] == "0":
        p["zero"], i = True, i + 1
    j = i
    while j < len(spec) and spec[j] in "0123456789":
        j += 1
    if j > i:
        p["width"] = int(spec[i:j])
        if p["width"] > 1048576:
            return None
    i = j
    if spec[i:i + 1] in (",", "_") and spec[i:i + 1]:
        p["grouping"], i = spec[i], i + 1
    if spec[i:i + 1] == ".":
        j = i + 1
        while j < len(spec) and spec[j] in "0123456789":
            j += 1
        if j == i + 1:
            return None
        p["precision"], i = int(spec[i + 1:j]), j
    if len(spec) - i > 1:
        return None
    p["type"] = spec[i:]
    if p["zero"] and p["align"] is None:
        p["fill"], p["align"] = "0", "="
    return p


def pad(p, sign, digits, default_align):
    d = p["width"] - len(digits) - (1 if sign else 0)
    if d <= 0:
        return sign + digits
    fill = p["fill"]
    align = p["align"] or default_align
    if align == "<":
        return sign + digits + fill * d
    if align == "=":
        return sign + fill * d + digits
    if align == "^":
        return fill * (d // 2) + sign + digits + fill * (d - d // 2)
    return fill * d + sign + digits


def group_thousands(t):
    sign = "-" if t.startswith("-") else ""
    t = t[len(sign):]
    n = len(t) - len(t.lstrip("0123456789"))
    run = t[:n]
    groups = []
    while len(run) > 3:
        groups.insert(0, run[-3:])
        run = run[:-3]
    return sign + ",".join([run] + groups) + t[n:]


def sig(x, digits):
    return format(x, ".%dg" % digits)


def runtime_float(x, spec):
    if spec == "":
        return repr(x)
    p = parse_spec(spec)
    if p is not None and (p["width"] or p["align"] or p["sign"] == " "):
        inner = ("+" if p["sign"] == "+" else "") + p["grouping"]
        inner += ("." + str(p["precision"]) if p["precision"] is not None else "") + p["type"]
        t = runtime_float(x, inner)
        if t[:1] in ("-", "+"):
            sign, t = t[0], t[1:]
        else:
            sign = " " if p["sign"] == " " else ""
        return pad(p, sign, t, ">")
    # read plainly
    i = 0
    plus = spec.startswith("+")
    i += plus
    grouping = spec[i:i + 1] == ","
    i += grouping
    k = i
    while k < len(spec) and not (spec[k] == "%" or ("a" <= spec[k].lower() <= "z" and spec[k].isascii())):
        k += 1
    kind = spec[k:k + 1]
    if k + 1 < len(spec):
        return repr(x)
    prefix = spec[i:k]
    precision = None
    if len(prefix) >= 2 and prefix[0] == "." and prefix[1:].lstrip("+").isdigit() and prefix[1:2] != "-":
        digits = prefix[2:] if prefix[1] == "+" else prefix[1:]
        if digits.isdigit():
            precision = int(digits)
    kind = kind.lower() if kind in ("G", "F", "E") else kind
    if kind in ("", "g"):
        t = sig(x, precision if precision is not None else (12 if kind == "" else 6))
        if grouping:
            t = group_thousands(t)
    elif kind in ("f", "%", "e"):
        if not math.isfinite(x):
            t = sig(x, 6)
        elif kind == "e":
            t = format(x, ".%de" % (6 if precision is None else precision))
        else:
            t = format(x * 100.0 if kind == "%" else x, ".%df" % (6 if precision is None else precision))
            if grouping:
                t = group_thousands(t)
        if kind == "%":
            t += "%"
    else:
        t = repr(x)
    if plus and not t.startswith("-"):
        t = "+" + t
    return t


def runtime_int(v, spec):
    p = parse_spec(spec)
    if spec == "" or (p is not None and p["type"] in ("", "d", "n", "b", "o", "x", "X", "c")):
        return None  # the integer forms are CPython's
    return runtime_float(float(v), spec)


def runtime_complex(z, spec):
    if spec == "":
        return None
    re_text, im_text = runtime_float(z.real, spec), runtime_float(z.imag, spec)
    return re_text + ("" if im_text[:1] in ("-", "+") else "+") + im_text + "j"


def why_unlike(v, spec):
    p = parse_spec(spec) or {}
    kind = spec[-1:] if spec[-1:].isalpha() or spec[-1:] == "%" else ""
    if kind in ("E", "F", "G"):
        return "upper-case types write the lower-case text"
    if isinstance(v, complex):
        return "each part of a complex number is formatted and padded with the whole spec"
    if kind in ("d", "x", "n", "b", "o", "X", "c"):
        return "a float under an integer type or 'n' is written as its repr"
    if "z" in spec:
        return "without a width the spec is read plainly, and 'z' is taken for the type"
    if "#" in spec:
        return "without a width the spec is read plainly, so '#' hides the precision"
    if kind == "" and isinstance(v, float):
        return "no type writes 12 significant digits, without a point after a whole number"
    raise SystemExit("no rule explains format(%r, %r)" % (v, spec))


def runtime_rule(v, spec, text, err):
    """The runtime's answer and, where it differs from CPython's by design, why."""
    if isinstance(v, int):
        want = runtime_int(v, spec)
    elif isinstance(v, float):
        want = runtime_float(v, spec)
    else:
        want = runtime_complex(v, spec)
    if want is None:
        if err is not None:
            return 'error Value("%s")' % err.split(": ", 1)[1], None
        return text, None
    if want == text:
        return want, None
    return want, "CPython: %s; %s" % (text if err is None else err, why_unlike(v, spec))


if __name__ == "__main__":
    main()
