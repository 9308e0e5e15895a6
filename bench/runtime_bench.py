"""The hot paths of runtime_bench timed in CPython on the same inputs, for the ratio.

First each benchmark's result is compared with the label of the built runtime_bench (the repr
of what it computed); the script stops with status 1 unless all agree. Then each benchmark is
timed in ours and in CPython one after the other, so that both see the same machine load, and
a table of CPU ns per operation and ratios is printed (above 1: ours is faster).

    python3 bench/runtime_bench.py [path to runtime_bench]

Ours is the best of three runs of the benchmark; CPython's the best of five timeit repeats.
CPython's time is that of the statement inside timeit's loop; "CPython op" takes away the time
of the same loop around `pass`, which is what a compiled caller of ours never pays.
"""
import json
import subprocess
import sys
import time
import timeit
from fractions import Fraction


def hundred_floats():
    """The LCG of runtime_bench.cpp: 100 doubles in [-1e6, 1e6)."""
    state, out = 7, []
    for _ in range(100):
        state = (state * 6364136223846793005 + 1442695040888963407) % 2 ** 64
        out.append((state >> 11) / 9007199254740992.0 * 2e6 - 1e6)
    return out


big_a, big_b = 3 ** (256 * 63 // 100), 3 ** (200 * 63 // 100)
CASES = {
    "IntAdd": ("a + b", {"a": 123456789, "b": 987654321}),
    "IntMul": ("a * b", {"a": 123456789, "b": 987}),
    "IntMulWide": ("a * b", {"a": 3292181070329218107, "b": -98765432109}),
    "BigIntAdd": ("a + b", {"a": big_a, "b": big_b}),
    "BigIntAddSmall": ("a + b", {"a": big_a, "b": 1}),
    "BigIntMul": ("a * b", {"a": big_a, "b": big_b}),
    "FloatAdd": ("a + b", {"a": 1.25, "b": 3.5}),
    "FloatMul": ("a * b", {"a": 1.25, "b": 3.5}),
    "FractionAdd": ("a + b", {"a": Fraction(1, 3), "b": Fraction(2, 7)}),
    "FractionMul": ("a * b", {"a": Fraction(1, 3), "b": Fraction(2, 7)}),
    "FloatRepr": ("repr(x)", {"x": 0.1}),
    "ValueEq": ("a == b", {"a": 3, "b": 3.0}),
    "SortedHundredFloats": ("sorted(xs)", {"xs": hundred_floats()}),
}


def expected_label(name, stmt, env):
    r = eval(stmt, dict(env))
    return r if name == "FloatRepr" else repr(r)


def ours(binary, name, runs):
    best = None
    for _ in range(runs):
        out = subprocess.run([binary, f"--benchmark_filter=^BM_{name}$", "--benchmark_format=json"],
                             capture_output=True, text=True, check=True)
        b = json.loads(out.stdout)["benchmarks"][0]
        if best is None or b["cpu_time"] < best[0]:
            best = (b["cpu_time"], b.get("label", ""))
    return best


def cpython(stmt, env):
    def per_op(s):
        t = timeit.Timer(s, globals=env, timer=time.process_time)
        n = max(1000, t.autorange()[0])
        return min(t.repeat(repeat=5, number=n)) / n * 1e9
    whole = per_op(stmt)
    return whole, max(whole - per_op("pass"), 0.0)


def main():
    binary = sys.argv[1] if len(sys.argv) > 1 else "build-rel/bench/runtime_bench"
    listed = subprocess.run([binary, "--benchmark_list_tests"], capture_output=True, text=True, check=True)
    names = [n[len("BM_"):] for n in listed.stdout.split()]
    missing = [n for n in names if n not in CASES]
    if missing:
        print("no CPython counterpart for " + ", ".join(missing))
        sys.exit(1)
    labels = {}
    for name in names:
        labels[name] = ours(binary, name, 1)[1]
    wrong = [n for n in names if labels[n] != expected_label(n, *CASES[n])]
    for n in wrong:
        print(f"{n}: ours {labels[n][:120]!r}, CPython {expected_label(n, *CASES[n])[:120]!r}")
    if wrong:
        sys.exit(1)
    print(f"all {len(names)} results agree\n")
    print(f"{'benchmark':<22} {'ours ns':>9} {'CPython ns':>11} {'CPython op':>11} {'ratio':>7} {'ratio op':>9}")
    for name in names:
        t, _ = ours(binary, name, 3)
        whole, op = cpython(*CASES[name])
        print(f"{name:<22} {t:>9.1f} {whole:>11.1f} {op:>11.1f} {whole / t:>7.2f} {op / t:>9.2f}")


if __name__ == "__main__":
    main()
