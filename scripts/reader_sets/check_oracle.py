#!/usr/bin/env python3
"""Checks the oracles' conventions (output names, orders, units) against a build: every documented
question of the package that the build answers is asked through the driver, and the answer's values
are compared with the oracle worked from the documented inputs. A difference is either a fault of the
oracle's convention or of the build; both are worth a look.

  python3 check_oracle.py DRIVER [PACKAGE_JSON]"""
import json
import os
import subprocess
import sys
from fractions import Fraction as F

here = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, here)
import gen  # noqa: E402
import score  # noqa: E402

E = 2.718281828459045


def exact(x):
    if isinstance(x, bool) or isinstance(x, str):
        return x
    if isinstance(x, list):
        return [exact(t) for t in x]
    if isinstance(x, float) and abs(x - E) < 1e-12:
        return x
    return F(repr(float(x)))


def main():
    drv = sys.argv[1]
    pkg = sys.argv[2] if len(sys.argv) > 2 else os.path.join(here, "..", "..", "corvane", "data", "package.json")
    p = json.load(open(pkg))
    gen.PACKAGE = {x["key"]: x for x in p["procedures"]}
    asked = []
    for f in p["forms"]:
        if f.get("outcome") == "SOLVED":
            asked += [(f["q"], f["key"], f["inputs"])] + [(c["q"], f["key"], c["inputs"]) for c in f.get("checks", [])]
    out = subprocess.run([drv], input="".join(q + "\n" for q, _, _ in asked), capture_output=True, text=True).stdout.splitlines()
    same = differ = unworked = unanswered = 0
    for (q, key, ins), line in zip(asked, out):
        res = json.loads(line)
        if res.get("outcome") != "SOLVED" or res.get("capability") != key:
            unanswered += 1
            continue
        v = {k: exact(x) for k, x in ins.items()}
        if key == "linear_system_3x3":
            v = {"matrix": v["augmented"]}
        if v.get("b") == E:
            v["b"] = None if key in ("log_evaluate", "log_equation_linear_argument") else v["b"]
            v["e"] = key == "exponential_equation_general"
        if key == "ratio_split":
            v.setdefault("c", None)
        try:
            want = {k: gen.to_json(x) for k, x in gen.reading(key, v).items()}
        except Exception as e:  # complex roots, no solution, an optional input left out
            unworked += 1
            continue
        values = {x[0]: x[1] for x in res.get("values", [])}
        if score.outputs_match(values, want)[0]:
            same += 1
        else:
            differ += 1
            print(f"DIFF {key}: {q}\n   build  {json.dumps({k: values.get(k) for k in want})}\n   oracle {json.dumps(want)}")
    print(f"{same} agree, {differ} differ, {unworked} the oracles do not work (complex or missing values), "
          f"{unanswered} not answered by the build")


if __name__ == "__main__":
    main()
