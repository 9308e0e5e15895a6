// Hot paths of the runtime: arithmetic by kind, float texts, equality, sorting.
// Each benchmark's label is the repr of what it computes, for runtime_bench.py to compare
// with CPython's result on the same inputs.
#include <benchmark/benchmark.h>

#include "qz/runtime/float_text.hpp"
#include "qz/runtime/value.hpp"

using namespace qz;

namespace {

PyValue big(unsigned bits) {
  mpz_class z;
  mpz_ui_pow_ui(z.get_mpz_t(), 3, bits * 63 / 100);
  return value_from_bigint(z);
}

std::string label_of(const PyResult& r) { return r ? value_repr(*r) : "error " + r.error().debug(); }

template <PyResult (*Op)(const PyValue&, const PyValue&)>
void run_op(benchmark::State& state, const PyValue& a, const PyValue& b) {
  state.SetLabel(label_of(Op(a, b)));
  for (auto _ : state) {
    PyResult r = Op(a, b);
    benchmark::DoNotOptimize(r);
  }
}

void BM_IntAdd(benchmark::State& s) { run_op<value_add>(s, PyValue::integer(123456789), PyValue::integer(987654321)); }
void BM_IntMul(benchmark::State& s) { run_op<value_mul>(s, PyValue::integer(123456789), PyValue::integer(987)); }
// An int product past 64 bits, and a big int meeting a small int: where ints turn big.
void BM_IntMulWide(benchmark::State& s) {
  run_op<value_mul>(s, PyValue::integer(3292181070329218107), PyValue::integer(-98765432109));
}
void BM_BigIntAdd(benchmark::State& s) { run_op<value_add>(s, big(256), big(200)); }
void BM_BigIntAddSmall(benchmark::State& s) { run_op<value_add>(s, big(256), PyValue::integer(1)); }
void BM_BigIntMul(benchmark::State& s) { run_op<value_mul>(s, big(256), big(200)); }
void BM_FloatAdd(benchmark::State& s) { run_op<value_add>(s, PyValue::flt(1.25), PyValue::flt(3.5)); }
void BM_FloatMul(benchmark::State& s) { run_op<value_mul>(s, PyValue::flt(1.25), PyValue::flt(3.5)); }
PyValue frac(long n, long d) { return PyValue::fraction(mpq_class(n, d)); }
void BM_FractionAdd(benchmark::State& s) { run_op<value_add>(s, frac(1, 3), frac(2, 7)); }
void BM_FractionMul(benchmark::State& s) { run_op<value_mul>(s, frac(1, 3), frac(2, 7)); }

void BM_FloatRepr(benchmark::State& state) {
  double x = 0.1;
  state.SetLabel(float_repr(x));
  for (auto _ : state) {
    benchmark::DoNotOptimize(x);
    std::string t = float_repr(x);
    benchmark::DoNotOptimize(t);
  }
}

void BM_ValueEq(benchmark::State& state) {
  PyValue a = PyValue::integer(3), b = PyValue::flt(3.0);
  state.SetLabel(value_eq(a, b) ? "True" : "False");
  for (auto _ : state) benchmark::DoNotOptimize(value_eq(a, b));
}

// 100 doubles in [-1e6, 1e6) from a 64-bit LCG that runtime_bench.py repeats exactly.
PyValue hundred_floats() {
  uint64_t state = 7;
  ValueVec items;
  for (int i = 0; i < 100; ++i) {
    state = state * 6364136223846793005ULL + 1442695040888963407ULL;
    double unit = static_cast<double>(state >> 11) / 9007199254740992.0;  // 2^53
    items.push_back(PyValue::flt(unit * 2e6 - 1e6));
  }
  return PyValue::list(std::move(items));
}

void BM_SortedHundredFloats(benchmark::State& state) {
  PyValue list = hundred_floats();
  state.SetLabel(label_of(value_sorted(list, false)));
  for (auto _ : state) {
    PyResult r = value_sorted(list, false);
    benchmark::DoNotOptimize(r);
  }
}

}  // namespace

BENCHMARK(BM_IntAdd);
BENCHMARK(BM_IntMul);
BENCHMARK(BM_IntMulWide);
BENCHMARK(BM_BigIntAdd);
BENCHMARK(BM_BigIntAddSmall);
BENCHMARK(BM_BigIntMul);
BENCHMARK(BM_FloatAdd);
BENCHMARK(BM_FloatMul);
BENCHMARK(BM_FractionAdd);
BENCHMARK(BM_FractionMul);
BENCHMARK(BM_FloatRepr);
BENCHMARK(BM_ValueEq);
BENCHMARK(BM_SortedHundredFloats);
BENCHMARK_MAIN();
