#!/usr/bin/env python3
"""Classifies each reading of the question sets and prints the totals.

  python3 score.py QUESTIONS RESULTS NAME [--outdir DIR] [--baseline CLASSES]

Classes:
  right         SOLVED, and every expected value the answer shows matches the oracle
  wrong-answer  SOLVED but wrong (a confident wrong answer)
  wrong-form    an incomplete reading (NEEDS_INPUT, AMBIGUOUS) whose form holds a value that differs
                from the intended one (or any value, when the capability is not one that reads it)
  right-form    an incomplete reading with no wrong value in the form
  other         refused or not read (OUT_OF_SCOPE, UNRECOGNIZED_FORMAT, INVALID_INPUT, ...)
Writes NAME's totals to results-NAME.txt, the failures of each class to failures-NAME-CLASS.txt and
each question's class to classes-NAME.jsonl (for --baseline comparisons)."""
import argparse
import json
import math
import os
import sys
from collections import Counter, defaultdict

REL, ABS = 1e-6, 1e-9
CLASSES = ["right", "wrong-answer", "wrong-form", "right-form", "other"]


def num_eq(a, b):
    if isinstance(a, bool) or isinstance(b, bool):
        return a == b
    try:
        a, b = float(a), float(b)
    except (TypeError, ValueError):
        return False
    if math.isnan(a) or math.isnan(b):
        return False
    return abs(a - b) <= max(ABS, REL * max(abs(a), abs(b)))


_sympy = None


def expr_eq(a, b):
    global _sympy
    if _sympy is None:
        import sympy
        from sympy.parsing.sympy_parser import parse_expr
        _sympy = (sympy, parse_expr)
    sympy, parse_expr = _sympy

    def parse(t):
        t = t.replace("^", "**").replace("√", "sqrt").replace("−", "-")
        return parse_expr(t, transformations="all")
    try:
        ea, eb = parse(a), parse(b)
        if not ea.free_symbols and not eb.free_symbols:
            return num_eq(float(ea), float(eb))
        x = sympy.Symbol("x")
        for t in (0.37, 1.91, -2.3, 4.7):
            va, vb = complex(ea.subs(x, t).evalf()), complex(eb.subs(x, t).evalf())
            if abs(va - vb) > 1e-9 * max(1, abs(vb)):
                return False
        return True
    except Exception:
        return False


def value_eq(got, want):
    if isinstance(want, list):
        if not isinstance(got, list) or len(got) != len(want):
            return False
        return all(value_eq(g, w) for g, w in zip(got, want))
    if isinstance(want, str):
        if not isinstance(got, str):
            return False
        g, w = got.strip().lower(), want.strip().lower()
        if g == w:
            return True
        if any(c.isdigit() for c in w) or "x" in w:
            return expr_eq(got, want)
        return False
    if isinstance(want, bool):
        return got is want or got == want
    if isinstance(got, list) and len(got) == 1:
        got = got[0]
    return num_eq(got, want)


def strip_zeros(xs):
    i = 0
    while i < len(xs) - 1 and isinstance(xs[i], (int, float)) and num_eq(xs[i], 0):
        i += 1
    return xs[i:]


def outputs_match(values, want):
    """(matched, compared): every expected output that the answer shows must match."""
    compared = 0
    for key, w in want.items():
        if "|" in key:
            groups = [g.split(",") for g in key.split("|")]
            if not all(all(s in values for s in g) for g in groups):
                continue
            got = [[values[s] for s in g] if len(g) > 1 else values[g[0]] for g in groups]
            wants = list(w)
            ok = True
            for gv in got:
                hit = next((i for i, wv in enumerate(wants) if value_eq(gv, wv)), None)
                if hit is None:
                    ok = False
                    break
                wants.pop(hit)
            compared += 1
            if not ok:
                return False, compared
            continue
        if key not in values:
            continue
        g = values[key]
        if isinstance(w, list) and isinstance(g, list):
            g, w = strip_zeros(g), strip_zeros(w)
        compared += 1
        if not value_eq(g, w):
            return False, compared
    return compared > 0, compared


def inputs_match(placed, want):
    wrong = []
    for sym, val in placed.items():
        if sym not in want or not value_eq(val, want[sym]):
            wrong.append(sym)
    return wrong


def classify(row, res):
    out = res.get("outcome")
    cap = res.get("capability")
    placed = res.get("inputs") or {}
    expect = row["expect"]
    if out == "SOLVED":
        values = {v[0]: v[1] for v in (res.get("values") or []) if isinstance(v, list) and len(v) >= 2}
        if not values and res.get("value") is not None and res.get("answer_target"):
            values = {res["answer_target"]: res["value"]}
        tried = False
        for e in expect:
            if e["cap"] != cap or e["outputs"] is None:
                continue
            tried = True
            ok, compared = outputs_match(values, e["outputs"])
            if ok:
                return "right", ""
        return "wrong-answer", "" if tried else "capability"
    if out in ("NEEDS_INPUT", "AMBIGUOUS"):
        known = any(e["cap"] == cap for e in expect)
        if not placed:
            return "right-form", "empty" + ("" if known else " (other capability)")
        mine = [e for e in expect if e["cap"] == cap]
        if not mine:
            return "wrong-form", "capability"
        best = None
        for e in mine:
            w = inputs_match(placed, e["inputs"])
            if not w:
                return "right-form", "with values"
            if best is None or len(w) < len(best):
                best = w
        return "wrong-form", "value:" + ",".join(best)
    detail = ""
    if cap and placed:
        mine = [e for e in expect if e["cap"] == cap]
        if not mine or all(inputs_match(placed, e["inputs"]) for e in mine):
            detail = "refused-with-wrong-values"
    return "other", detail


def short(x, n=220):
    t = json.dumps(x, ensure_ascii=False)
    return t if len(t) <= n else t[:n] + "…"


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("questions")
    ap.add_argument("results")
    ap.add_argument("name")
    ap.add_argument("--outdir", default=".")
    ap.add_argument("--baseline", help="classes-*.jsonl of an earlier run, to list the questions whose class changed")
    a = ap.parse_args()
    rows = [json.loads(l) for l in open(a.questions)]
    results = [json.loads(l) for l in open(a.results)]
    if len(rows) != len(results):
        sys.exit(f"{len(rows)} questions but {len(results)} results")
    total = Counter()
    per_cap = defaultdict(Counter)
    per_family = defaultdict(Counter)
    transformed = Counter()
    details = Counter()
    fails = defaultdict(list)
    classes = []
    placed_right = 0
    for row, res in zip(rows, results):
        if res.get("q") != row["q"]:
            sys.exit(f"results out of step at {row['id']}: {res.get('q')!r} != {row['q']!r}")
        c, d = classify(row, res)
        total[c] += 1
        per_cap[row["cap"]][c] += 1
        per_family[row["family"]][c] += 1
        if row["transformed"]:
            transformed[c] += 1
        if d:
            details[(c, d.split(":")[0])] += 1
        elif c == "right":
            details[(c, "same capability" if res.get("capability") == row["cap"] else "another capability that reads it")] += 1
        classes.append({"id": row["id"], "class": c, "detail": d,
                        "placed": len(res.get("inputs") or {}) if c == "right-form" else 0})
        if c == "right-form":
            placed_right += len(res.get("inputs") or {})
        if c != "right":
            e0 = row["expect"][0]
            line = (f"{row['id']}\t{row['family']}{'/' + row['note'] if row.get('note') else ''}\t{row['q']}\n"
                    f"    got: {res.get('outcome')} {res.get('capability')} inputs={short(res.get('inputs'))}"
                    f"{' needs=' + short(res.get('needs')) if res.get('needs') else ''}"
                    f"{' values=' + short(res.get('values')) if res.get('values') else ''}"
                    f"{' [' + d + ']' if d else ''}\n"
                    f"    want: {e0['cap']} inputs={short(e0['inputs'])} outputs={short(e0['outputs'])}"
                    f"{' (+' + str(len(row['expect']) - 1) + ' other readings)' if len(row['expect']) > 1 else ''}\n")
            fails[c].append(line)
    n = len(rows)
    lines = [f"Question reader measured on {a.name}: {n} questions over {len(per_cap)} capabilities", ""]
    for c in CLASSES:
        lines.append(f"  {c:13s} {total[c]:6d}  {100.0 * total[c] / n:5.1f} %")
    lines.append(f"  (right values kept in the right forms: {placed_right})")
    lines.append("")
    lines.append(f"Questions with a result-changing qualifier or a unit conflict ({sum(transformed.values())}):")
    lines.append("  " + "  ".join(f"{c} {transformed[c]}" for c in CLASSES))
    if details:
        lines.append("")
        lines.append("Details:")
        for c in CLASSES:
            parts = [f"{d} {k}" for (cc, d), k in sorted(details.items()) if cc == c]
            if parts:
                lines.append(f"  {c}: " + ", ".join(parts))
    lines.append("")
    lines.append("Per family:")
    lines.append(f"  {'family':14s} " + " ".join(f"{c:>12s}" for c in CLASSES))
    for fam in sorted(per_family):
        lines.append(f"  {fam:14s} " + " ".join(f"{per_family[fam][c]:12d}" for c in CLASSES))
    lines.append("")
    lines.append("Per capability:")
    lines.append(f"  {'capability':36s} " + " ".join(f"{c:>12s}" for c in CLASSES))
    for cap in sorted(per_cap):
        lines.append(f"  {cap:36s} " + " ".join(f"{per_cap[cap][c]:12d}" for c in CLASSES))
    if a.baseline:
        base_rows = {json.loads(l)["id"]: json.loads(l) for l in open(a.baseline)}
        base = {i: b["class"] for i, b in base_rows.items()}
        moves = Counter((base.get(x["id"]), x["class"]) for x in classes if base.get(x["id"]) != x["class"])
        lines.append("")
        lines.append(f"Changes against {a.baseline}:")
        for (b, c), k in sorted(moves.items(), key=lambda t: -t[1]):
            lines.append(f"  {b} -> {c}: {k}")
        lost = [x["id"] for x in classes if base.get(x["id"]) == "right" and x["class"] != "right"]
        with open(os.path.join(a.outdir, f"lost-right-{a.name}.txt"), "w") as f:
            byid = {r["id"]: r for r in rows}
            for i in lost:
                f.write(f"{i}\t{byid[i]['q']}\n")
        lines.append(f"  right answers lost: {len(lost)} (listed in lost-right-{a.name}.txt)")
        fewer = [x["id"] for x in classes if base.get(x["id"]) == "right-form" and x["class"] == "right-form"
                 and x["placed"] < base_rows[x["id"]].get("placed", 0)]
        lines.append(f"  right forms that keep fewer right values: {len(fewer)}"
                     + (f" (e.g. {', '.join(fewer[:5])})" if fewer else ""))
    text = "\n".join(lines) + "\n"
    with open(os.path.join(a.outdir, f"results-{a.name}.txt"), "w") as f:
        f.write(text)
    for c in CLASSES[1:]:
        with open(os.path.join(a.outdir, f"failures-{a.name}-{c}.txt"), "w") as f:
            f.writelines(fails[c])
    with open(os.path.join(a.outdir, f"classes-{a.name}.jsonl"), "w") as f:
        for x in classes:
            f.write(json.dumps(x) + "\n")
    print("\n".join(lines[:lines.index("Per family:")]))


if __name__ == "__main__":
    main()
