"""The expression reader in plain CPython (normalising, the implicit products, tokenising
with pattern.match at each position, precedence climbing over Fractions), timed on the
texts of expression_bench at 10, 100, 1,000 and 3,000 terms.

First its values are compared with the labels of the built expression_bench (stops with
status 1 unless they agree), then each length is timed in both, one after the other.

    python3 bench/expression_bench.py [path to expression_bench]
"""
import json
import re
import subprocess
import sys
import timeit
from fractions import Fraction

TOKEN = re.compile(r"\s*(?:(\d+(?:\.\d+)?)|([a-z_]+)|(\*\*|[-+*/()]))")
SUBS = [(re.compile(r"\bsqrt\s*(\d+(?:\.\d+)?)"), r"sqrt(\1)"),
        (re.compile(r"(\d)\s*(?=[a-z(])"), r"\1*"),
        (re.compile(r"\)\s*(?=[a-z0-9(])"), ")*")]
PREC = {"+": 10, "-": 10, "*": 20, "/": 20, "**": 30}


def terms(n):
    return "".join(("" if i == 0 else " - " if i % 3 == 0 else " + ") + f"{i % 9 + 1}.{i % 7} * {i % 5 + 2}"
                   for i in range(n))


def prepare(text):
    t = text.strip()
    for a, b in (("\u2212", "-"), ("\u2013", "-"), ("\u00d7", "*"), ("\u00b7", "*"), ("\u00f7", " divided by ")):
        t = t.replace(a, b)
    t = re.sub(r"\s+", " ", t).strip().lower()
    for a, b in (("^", "**"), ("[", "("), ("]", ")"), (" divided by ", "/")):
        t = t.replace(a, b)
    for pattern, repl in SUBS:
        t = pattern.sub(repl, t)
    return t.strip()


def tokenize(s):
    tokens, p = [], 0
    while p < len(s):
        m = TOKEN.match(s, p)
        if not m or m.end() == p:
            raise ValueError("cannot read the expression at " + repr(s[p:p + 10]))
        tokens.append(next((g, m.group(g)) for g in (1, 2, 3) if m.group(g) is not None))
        p = m.end()
        while p < len(s) and s[p] == " ":
            p += 1
    return tokens


def evaluate(text):
    tokens, pos = tokenize(prepare(text)), 0

    def climb(min_prec):
        nonlocal pos
        kind, t = tokens[pos]
        pos += 1
        if kind == 1:
            left = Fraction(t)
        elif t == "(":
            left = climb(0)
            pos += 1
        else:
            left = -climb(25) if t == "-" else climb(25)
        while pos < len(tokens) and tokens[pos][0] == 3 and PREC.get(tokens[pos][1], 0) > min_prec:
            op = tokens[pos][1]
            pos += 1
            if op == "**":
                left = left ** climb(29)
                continue
            right = climb(PREC[op])
            left = left + right if op == "+" else left - right if op == "-" else left * right if op == "*" else left / right
        return left

    return climb(0)


def main():
    binary = sys.argv[1] if len(sys.argv) > 1 else "build-rel/bench/expression_bench"
    ours = {}
    for _ in range(3):  # the best of three runs
        out = subprocess.run([binary, "--benchmark_format=json"], capture_output=True, text=True, check=True)
        for b in json.loads(out.stdout)["benchmarks"]:
            if "/" not in b["name"] or b["name"].endswith(("BigO", "RMS")):
                continue
            n = int(b["name"].split("/")[1])
            if n not in ours or b["cpu_time"] < ours[n][0]:
                ours[n] = (b["cpu_time"], b.get("label", ""))
    failed = False
    print(f"{'terms':>6} {'ours ns':>12} {'CPython ns':>12} {'ratio':>7}")
    for n in (10, 100, 1000, 3000):
        value = evaluate(terms(n))
        expected = f"Fraction({value.numerator}, {value.denominator})"
        if ours[n][1] != expected:
            print(f"{n}: ours {ours[n][1]} CPython {expected}")
            failed = True
            continue
        reps = max(1, 20000 // n)
        t = min(timeit.repeat(lambda: evaluate(terms_text[n]), number=reps, repeat=5,
                              timer=__import__("time").process_time)) / reps * 1e9
        print(f"{n:>6} {ours[n][0]:>12.0f} {t:>12.0f} {t / ours[n][0]:>7.2f}")
    sys.exit(1 if failed else 0)


terms_text = {n: terms(n) for n in (10, 100, 1000, 3000)}

if __name__ == "__main__":
    main()
