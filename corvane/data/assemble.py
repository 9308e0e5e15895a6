#!/usr/bin/env python3
"""Build corvane/data/package.json from package-head.json and capabilities/*.json.

The package is one JSON line: members sorted by name, ", " and ": " separators, non-ASCII
written as itself, floats in shortest round-trip form. Every record and documented question
is checked against the rules the reader and the question reader rely on, and the totals are
compared with the package's known counts.

    python3 assemble.py            build and report the counts reached so far
    python3 assemble.py --strict   also fail unless every total is reached
"""
import collections
import json
import os
import re
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
CAPS = os.path.join(HERE, "capabilities")
HEAD = os.path.join(HERE, "package-head.json")
OUT = os.path.join(HERE, "package.json")

OUTCOMES = ("SOLVED", "INVALID_INPUT", "NEEDS_INPUT", "UNRECOGNIZED_FORMAT", "OUT_OF_SCOPE")

TARGETS = {
    "records": 100,
    "native records": 68,
    "forms": 337,
    "forms SOLVED": 265,
    "forms INVALID_INPUT": 61,
    "forms UNRECOGNIZED_FORMAT": 4,
    "forms NEEDS_INPUT": 4,
    "forms OUT_OF_SCOPE": 3,
    "checks": 593,
    "questions": 306,
    "templates": 198,
    "inputs": 309,
    "inputs type number": 266,
    "inputs type integer": 15,
    "inputs type choice": 14,
    "inputs type text": 6,
    "inputs type vector": 6,
    "inputs type boolean": 1,
    "inputs type matrix": 1,
    "inputs kind number": 285,
    "inputs kind text": 21,
    "inputs kind integer": 3,
    "optional inputs": 13,
    "outputs": 253,
    "outputs kind number": 228,
    "outputs kind text": 16,
    "outputs kind list": 9,
    "native outputs": 193,
    "conditions": 36,
    "equations": 64,
    "output formulas": 60,
    "records with no assumptions": 8,
    "closed-form records with no conditions": 8,
    "topics": 70,
    # The stable forms of factor_monic_quadratic's p and q and geometric_sequence's sn
    # (no cancellation of large terms) have more nodes than the first written forms:
    # 505, 249, 225, 162, 72, 24, 10 and 1, without Abs and expm1.
    "nodes s": 527,
    "nodes *": 259,
    "nodes n": 241,
    "nodes +": 176,
    "nodes ^": 85,
    "nodes q": 24,
    "nodes log": 10,
    "nodes log1p": 2,
    "nodes exp": 1,
    "nodes Abs": 8,
    "nodes expm1": 1,
    "SOLVED entries with 0 checks": 8,
    "SOLVED entries with 1 checks": 80,
    "SOLVED entries with 2 checks": 80,
    "SOLVED entries with 3 checks": 45,
    "SOLVED entries with 4 checks": 45,
    "SOLVED entries with 5 checks": 5,
    "SOLVED entries with 6 checks": 1,
    "SOLVED entries with 7 checks": 1,
    "capabilities with 1 non-SOLVED entry": 57,
    "capabilities with 2 non-SOLVED entries": 6,
    "capabilities with 3 non-SOLVED entries": 1,
}

# Entries per capability where the count is fixed by name; every other capability has 3
# or 4 (49 and 25 of them).
ENTRIES = {
    "quadratic_roots": 8, "linear_equation_root": 7,
    "cubic_roots": 6, "log_equation_linear_argument": 6, "log_evaluate": 6,
    "complex_arithmetic": 5, "counting_choices": 5, "exponential_equation_general": 5,
    "fraction_arithmetic": 5, "radical_equation": 5, "trig_equation_interval": 5,
    "absolute_value_equation": 2, "arithmetic_sequence": 2, "circle_from_general_form": 2,
    "distance_point_to_line": 2, "doubling_time": 2, "doubling_time_percent": 2,
    "geometric_sequence": 2, "hyperbola_parameters": 2, "linear_inequality": 2,
    "matrix_2x2_inverse": 2, "quadratic_discriminant": 2, "rational_function_asymptotes": 2,
    "complex_product_modulus": 1, "compose_linear_functions": 1, "compound_interest": 1,
}
NOT_SOLVED_TWO = {"counting_choices", "cubic_roots", "fraction_arithmetic",
                  "linear_equation_root", "log_evaluate", "rational_equation"}

PRIMARY_NOT_FIRST = {
    "composite_function_value": "value", "ellipse_parameters": "c",
    "factor_quadratic_integer": "q", "fraction_arithmetic": "value",
    "hyperbola_parameters": "c", "law_of_sines_aas": "b",
    "right_triangle_angle_side": "hypotenuse", "synthetic_division": "remainder",
    "trig_values_from_one": "cos",
}

RECORD_MEMBERS = {"assumptions", "conditions", "equations", "inputs", "key", "keywords",
                  "method", "name", "outputs", "primary", "questions", "structured_example",
                  "templates", "topic"}
INPUT_TYPES = ("number", "integer", "choice", "text", "vector", "boolean", "matrix")
INPUT_KIND = {"number": "number", "integer": "number", "vector": "number",
              "matrix": "number", "choice": "text", "text": "text", "boolean": "text"}


class Problems:
    def __init__(self):
        self.items = []

    def __call__(self, where, text):
        self.items.append("%s: %s" % (where, text))


def is_float(v):
    return isinstance(v, float)


def is_int(v):
    return isinstance(v, int) and not isinstance(v, bool)


def walk_numbers(v, where, bad):
    """Every float must print without an exponent and be finite."""
    if isinstance(v, float):
        text = repr(v)
        if "e" in text or "inf" in text or "nan" in text:
            bad(where, "number %s needs an exponent or is not finite" % text)
    elif isinstance(v, dict):
        for k, x in v.items():
            walk_numbers(x, where, bad)
    elif isinstance(v, list):
        for x in v:
            walk_numbers(x, where, bad)


def tree_symbols(node, where, bad, counts):
    """Validate one formula tree of the package's node subset; return its symbols."""
    if not isinstance(node, dict) or len(node) == 0:
        bad(where, "formula node is not an object: %r" % (node,))
        return set()
    keys = set(node)
    if keys == {"n"}:
        if not is_float(node["n"]):
            bad(where, "number node must hold a float: %r" % (node,))
        counts["nodes n"] += 1
        return set()
    if keys == {"q"}:
        q = node["q"]
        if not (isinstance(q, list) and len(q) == 2 and all(is_int(x) for x in q)):
            bad(where, "rational node must hold two integers: %r" % (node,))
        counts["nodes q"] += 1
        return set()
    if keys == {"s"}:
        if not isinstance(node["s"], str):
            bad(where, "symbol node must hold a text")
        counts["nodes s"] += 1
        return {node["s"]}
    if keys in ({"+"}, {"*"}, {"^"}):
        op = next(iter(keys))
        args = node[op]
        if not isinstance(args, list) or (op == "^" and len(args) != 2) or \
                (op != "^" and len(args) < 2):
            bad(where, "bad %s node: %r" % (op, node))
            return set()
        counts["nodes " + op] += 1
        out = set()
        for a in args:
            out |= tree_symbols(a, where, bad, counts)
        return out
    if keys == {"a", "f"}:
        if node["f"] not in ("log", "log1p", "exp", "Abs", "expm1") or not isinstance(node["a"], list) or \
                len(node["a"]) != 1:
            bad(where, "bad function node: %r" % (node,))
            return set()
        counts["nodes " + node["f"]] += 1
        return tree_symbols(node["a"][0], where, bad, counts)
    bad(where, "unknown formula node: %r" % (node,))
    return set()


def check_value(decl, value, where, bad):
    t = decl["type"]
    if t == "number":
        ok = is_float(value)
    elif t == "integer":
        ok = is_int(value)
    elif t == "choice":
        ok = isinstance(value, str) and value in decl.get("choices", [])
    elif t == "text":
        ok = isinstance(value, str) and 1 <= len(value) <= 200
    elif t == "boolean":
        ok = isinstance(value, bool)
    elif t == "vector":
        ok = isinstance(value, list) and all(is_float(x) for x in value)
        if ok and "min_length" in decl:
            ok = decl["min_length"] <= len(value) <= decl["max_length"]
    elif t == "matrix":
        ok = isinstance(value, list) and len(value) > 0 and all(
            isinstance(r, list) and len(r) == len(value[0]) and all(is_float(x) for x in r)
            for r in value) and len(value[0]) > 0
    else:
        ok = False
    if ok and decl.get("min") is not None and value < decl["min"]:
        ok = False
    if ok and decl.get("max") is not None and value > decl["max"]:
        ok = False
    if not ok:
        bad(where, "value %r does not suit input %s of type %s" % (value, decl["symbol"], t))


def check_record(key, rec, counts, bad):
    where = key
    native = rec.get("native") is True
    members = set(rec)
    want = RECORD_MEMBERS | ({"native"} if native else set())
    if members != want:
        bad(where, "record members differ: extra %s, missing %s"
            % (sorted(members - want), sorted(want - members)))
        return
    if "native" in rec and rec["native"] is not True:
        bad(where, '"native" must be absent or true')
    if rec["key"] != key:
        bad(where, "record key %r differs from the file name" % rec["key"])
    for m in ("method", "name", "primary", "structured_example", "topic", "key"):
        if not isinstance(rec[m], str) or not rec[m]:
            bad(where, "%s must be a non-empty text" % m)
    for m in ("assumptions", "keywords", "questions", "templates"):
        if not isinstance(rec[m], list) or not all(isinstance(x, str) for x in rec[m]):
            bad(where, "%s must be a list of texts" % m)
    if not rec["structured_example"].startswith("solve('%s'" % key) or \
            not rec["structured_example"].endswith(")"):
        bad(where, "structured_example must read solve('%s', ...)" % key)
    if len(rec["questions"]) != len(set(rec["questions"])) or \
            len(rec["templates"]) != len(set(rec["templates"])):
        bad(where, "a question or template is repeated")
    if not 1 <= len(rec["templates"]) <= 4:
        bad(where, "1 to 4 templates expected, found %d" % len(rec["templates"]))
    topic = rec["topic"]
    # native topics name an area and a subject, except the one plain counting topic
    if native and " / " not in topic and topic != "counting and probability":
        bad(where, "a native topic names an area and a subject")
    if not native and " / " in topic:
        bad(where, "a closed-form topic is a plain subject")

    counts["records"] += 1
    counts["native records"] += native
    counts["questions"] += len(rec["questions"])
    counts["templates"] += len(rec["templates"])
    counts["records with no assumptions"] += not rec["assumptions"]
    counts["_topics"].add(topic)

    symbols = set()
    inputs = rec["inputs"]
    if not inputs:
        bad(where, "no inputs")
    for decl in inputs:
        w = "%s input %s" % (key, decl.get("symbol"))
        allowed = {"choices", "kind", "max", "min", "max_length", "min_length", "meaning",
                   "required", "symbol", "type"}
        if set(decl) - allowed:
            bad(w, "unknown members %s" % sorted(set(decl) - allowed))
        for m in ("kind", "meaning", "symbol", "type"):
            if not isinstance(decl.get(m), str) or not decl.get(m):
                bad(w, "%s must be a non-empty text" % m)
        if not isinstance(decl.get("required"), bool):
            bad(w, '"required" must be a boolean')
        t = decl.get("type")
        if t not in INPUT_TYPES:
            bad(w, "unknown type %r" % t)
            continue
        if decl["symbol"] in symbols:
            bad(w, "symbol repeated")
        symbols.add(decl["symbol"])
        counts["inputs"] += 1
        counts["inputs type " + t] += 1
        counts["inputs kind " + decl["kind"]] += 1
        counts["optional inputs"] += decl["required"] is False
        if native:
            if "choices" not in decl or not isinstance(decl["choices"], list):
                bad(w, "native inputs carry a choices list")
            elif (t == "choice") != bool(decl["choices"]):
                bad(w, "choices are given exactly for choice inputs")
            if decl["kind"] != INPUT_KIND[t]:
                bad(w, "kind %r does not go with type %r" % (decl["kind"], t))
        else:
            if "choices" in decl or t != "number" or decl["kind"] not in ("number", "integer"):
                bad(w, "closed-form inputs are numbers without choices")
            if not decl["required"]:
                bad(w, "closed-form inputs are required")
        for m in ("min", "max"):
            if m in decl and (not is_int(decl[m]) or t != "integer"):
                bad(w, "%s is an integer bound of an integer input" % m)
        for m in ("min_length", "max_length"):
            if m in decl and (not is_int(decl[m]) or t not in ("text", "vector")):
                bad(w, "%s is a length bound of a text or vector input" % m)
        if t == "text" and (decl.get("min_length"), decl.get("max_length")) != (1, 200):
            bad(w, "texts are 1 to 200 characters")
        if ("min_length" in decl) != ("max_length" in decl):
            bad(w, "length bounds come in pairs")

    outputs = rec["outputs"]
    out_symbols = []
    for o in outputs:
        w = "%s output %s" % (key, o.get("symbol"))
        if set(o) != {"expr", "kind", "meaning", "symbol"}:
            bad(w, "output members must be expr, kind, meaning, symbol")
            continue
        out_symbols.append(o["symbol"])
        counts["outputs"] += 1
        counts["outputs kind " + o["kind"]] += 1
        if native:
            counts["native outputs"] += 1
            if o["expr"] is not None:
                bad(w, "native outputs have a null expr")
            if o["kind"] not in ("number", "text", "list"):
                bad(w, "bad kind %r" % o["kind"])
        else:
            counts["output formulas"] += 1
            if o["kind"] != "number":
                bad(w, "closed-form outputs are numbers")
            used = tree_symbols(o["expr"], w, bad, counts)
            if not used <= symbols:
                bad(w, "formula refers to %s, not inputs" % sorted(used - symbols))
    if len(set(out_symbols)) != len(out_symbols) or set(out_symbols) & symbols:
        bad(where, "output symbols must be unique and differ from the inputs")
    if rec["primary"] not in out_symbols:
        bad(where, "primary %r is not an output" % rec["primary"])
    elif key in PRIMARY_NOT_FIRST:
        if rec["primary"] != PRIMARY_NOT_FIRST[key]:
            bad(where, "primary must be %r" % PRIMARY_NOT_FIRST[key])
    elif out_symbols and rec["primary"] != out_symbols[0]:
        bad(where, "primary must be the first output")

    if native:
        for m in ("conditions", "equations", "keywords"):
            if rec[m]:
                bad(where, "native records have no %s" % m)
    else:
        if len(rec["keywords"]) != 1:
            bad(where, "closed-form records have exactly one keyword")
        if not rec["equations"]:
            bad(where, "closed-form records have equations")
        counts["closed-form records with no conditions"] += not rec["conditions"]
        for c in rec["conditions"]:
            if set(c) != {"diff", "op", "text"} or c["op"] not in (">", ">=", "!="):
                bad(where, "bad condition %r" % (c,))
                continue
            counts["conditions"] += 1
            used = tree_symbols(c["diff"], where + " condition", bad, counts)
            if not used <= symbols:
                bad(where, "condition refers to %s" % sorted(used - symbols))
        for e in rec["equations"]:
            if set(e) != {"lhs", "rhs"}:
                bad(where, "bad equation %r" % (e,))
                continue
            counts["equations"] += 1
            used = tree_symbols(e["lhs"], where + " equation", bad, counts) | \
                tree_symbols(e["rhs"], where + " equation", bad, counts)
            if not used <= symbols | set(out_symbols):
                bad(where, "equation refers to %s" % sorted(used - symbols - set(out_symbols)))
            if not used & set(out_symbols):
                bad(where, "an equation refers to no output")
    return {s["symbol"]: s for s in inputs}


def check_forms(key, rec, forms, decls, counts, bad):
    where = key + " forms"
    if not isinstance(forms, list) or not forms:
        bad(where, "no documented questions")
        return
    templates, questions = rec["templates"], rec["questions"]
    expected = list(templates) + [q for q in questions if q not in templates]
    got = [f.get("q") for f in forms]
    if got != expected:
        bad(where, "entries must be the templates in order, then the other questions in "
            "order:\n    expected %r\n    found    %r" % (expected, got))
    n = len(forms)
    if key in ENTRIES and ENTRIES[key] != n:
        bad(where, "%d entries expected, found %d" % (ENTRIES[key], n))
    elif key not in ENTRIES and n not in (3, 4):
        bad(where, "3 or 4 entries expected, found %d" % n)
    counts["_entries %d" % n] += 1
    not_solved = 0
    for f in forms:
        q = f.get("q")
        w = "%s %r" % (key, q)
        outcome = f.get("outcome")
        if outcome not in OUTCOMES:
            bad(w, "unknown outcome %r" % outcome)
            continue
        counts["forms"] += 1
        counts["forms " + outcome] += 1
        if outcome != "SOLVED":
            not_solved += 1
            if set(f) != {"outcome", "q"}:
                bad(w, "an entry that is not SOLVED has only q and outcome")
            if q in templates:
                bad(w, "an entry that is not SOLVED is never a template")
            continue
        if set(f) != {"checks", "inputs", "key", "outcome", "q"}:
            bad(w, "a SOLVED entry has checks, inputs, key, outcome, q")
            continue
        if f["key"] != key:
            bad(w, "key %r differs from the capability" % f["key"])
        ins = f["inputs"]
        for s, v in ins.items():
            if s not in decls:
                bad(w, "input %r is not declared" % s)
            else:
                check_value(decls[s], v, w, bad)
        missing = [s for s, sp in decls.items() if sp["required"] and s not in ins]
        if missing:
            bad(w, "required inputs %s are not stated" % missing)
        checks = f["checks"]
        counts["checks"] += len(checks)
        counts["SOLVED entries with %d checks" % len(checks)] += 1
        seen = set()
        for c in checks:
            cw = "%s check %r" % (w, c.get("q"))
            if set(c) != {"inputs", "q"}:
                bad(cw, "a check has inputs and q")
                continue
            if c["q"] == q or c["q"] in seen:
                bad(cw, "a check's text must differ from the question and the other checks")
            seen.add(c["q"])
            if set(c["inputs"]) != set(ins):
                bad(cw, "a check states the same inputs as its entry")
                continue
            changed = [s for s in ins if c["inputs"][s] != ins[s]]
            if not changed:
                bad(cw, "a check changes an input")
            for s, v in c["inputs"].items():
                if s in decls:
                    check_value(decls[s], v, cw, bad)
            if len(_number_diff(q, c["q"])) != 1:
                bad(cw, "a check changes exactly one stated value of the text")
    if not_solved:
        counts["capabilities with %d non-SOLVED %s" % (
            not_solved, "entry" if not_solved == 1 else "entries")] += 1
    if not_solved == 2 and key not in NOT_SOLVED_TWO:
        bad(where, "only %s have two entries that are not SOLVED" % sorted(NOT_SOLVED_TWO))
    if not_solved == 3 and key != "quadratic_roots":
        bad(where, "only quadratic_roots has three entries that are not SOLVED")
    for t in templates:
        if t not in got:
            bad(where, "template %r has no entry" % t)
    for t in questions:
        if t not in got:
            bad(where, "question %r has no entry" % t)


def _number_diff(a, b):
    """The places where two texts differ, as runs of differing tokens."""
    ta = re.findall(r"\d+(?:\.\d+)?|\D", a)
    tb = re.findall(r"\d+(?:\.\d+)?|\D", b)
    if len(ta) != len(tb):
        # a value whose text changes length (9 -> 10, 0.5 -> 0.79) keeps the token count;
        # anything else counts as more than one change
        return [None, None]
    runs, inside = [], False
    for x, y in zip(ta, tb):
        if x != y:
            if not inside:
                runs.append(x)
            inside = True
        else:
            inside = False
    return runs


def main(argv):
    strict = "--strict" in argv
    bad = Problems()
    counts = collections.Counter()
    counts["_topics"] = set()
    with open(HEAD, encoding="utf-8") as f:
        package = json.load(f)
    if "forms" in package or "procedures" in package:
        bad("package-head.json", "forms and procedures come from the capability files")
    procedures, forms = [], []
    names = sorted(n for n in os.listdir(CAPS) if n.endswith(".json"))
    names.sort(key=lambda n: n[:-5].encode("utf-8"))
    for name in names:
        key = name[:-5]
        with open(os.path.join(CAPS, name), encoding="utf-8") as f:
            frag = json.load(f)
        if set(frag) != {"record", "forms"}:
            bad(name, "a capability file holds exactly record and forms")
            continue
        walk_numbers(frag, name, bad)
        decls = check_record(key, frag["record"], counts, bad)
        if decls is not None:
            check_forms(key, frag["record"], frag["forms"], decls, counts, bad)
        procedures.append(frag["record"])
        forms.extend(frag["forms"])
    package["procedures"] = procedures
    package["forms"] = forms
    counts["topics"] = len(counts.pop("_topics"))

    text = json.dumps(package, sort_keys=True, ensure_ascii=False)
    data = text.encode("utf-8")
    with open(OUT, "wb") as f:
        f.write(data)

    complete = True
    print("%-45s %8s %8s" % ("count", "reached", "target"))
    for name, target in TARGETS.items():
        got = counts[name]
        mark = "" if got == target else ("  <" if got < target else "  OVER")
        complete &= got == target
        print("%-45s %8d %8d%s" % (name, got, target, mark))
    entry_sizes = {k: v for k, v in counts.items() if k.startswith("_entries")}
    print("capabilities by number of entries:",
          ", ".join("%s: %d" % (k.split()[1], v) for k, v in sorted(entry_sizes.items())))
    print("package.json: %d bytes (the shipped package has 268039)" % len(data))
    for p in bad.items:
        print("PROBLEM", p)
    if bad.items:
        return 1
    if strict and not complete:
        print("incomplete")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
