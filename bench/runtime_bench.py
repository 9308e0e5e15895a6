"""The same hot paths as runtime_bench, timed in CPython, for the ratio."""
import random
import timeit
from fractions import Fraction

big_a, big_b = 3 ** (256 * 63 // 100), 3 ** (200 * 63 // 100)
random.seed(7)
floats = [random.uniform(-1e6, 1e6) for _ in range(100)]
cases = {
    "IntAdd": ("a + b", {"a": 123456789, "b": 987654321}),
    "IntMul": ("a * b", {"a": 123456789, "b": 987}),
    "BigIntAdd": ("a + b", {"a": big_a, "b": big_b}),
    "BigIntMul": ("a * b", {"a": big_a, "b": big_b}),
    "FloatAdd": ("a + b", {"a": 1.25, "b": 3.5}),
    "FloatMul": ("a * b", {"a": 1.25, "b": 3.5}),
    "FractionAdd": ("a + b", {"a": Fraction(1, 3), "b": Fraction(2, 7)}),
    "FractionMul": ("a * b", {"a": Fraction(1, 3), "b": Fraction(2, 7)}),
    "FloatRepr": ("repr(x)", {"x": 0.1}),
    "ValueEq": ("a == b", {"a": 3, "b": 3.0}),
    "SortedHundredFloats": ("sorted(xs)", {"xs": floats}),
}
for name, (stmt, env) in cases.items():
    n = 20000
    t = min(timeit.repeat(stmt, globals=env, number=n, repeat=5)) / n
    print(f"BM_{name:<22} {t * 1e9:10.1f} ns (CPython)")
