// Hot paths of the runtime: arithmetic by kind, float texts, equality, sorting.
#include <benchmark/benchmark.h>

#include <random>

#include "qz/runtime/float_text.hpp"
#include "qz/runtime/value.hpp"

using namespace qz;

namespace {

PyValue big(unsigned bits) {
  mpz_class z;
  mpz_ui_pow_ui(z.get_mpz_t(), 3, bits * 63 / 100);
  return value_from_bigint(z);
}

template <PyResult (*Op)(const PyValue&, const PyValue&)>
void run_op(benchmark::State& state, const PyValue& a, const PyValue& b) {
  for (auto _ : state) {
    PyResult r = Op(a, b);
    benchmark::DoNotOptimize(r);
  }
}

void BM_IntAdd(benchmark::State& s) { run_op<value_add>(s, PyValue::integer(123456789), PyValue::integer(987654321)); }
void BM_IntMul(benchmark::State& s) { run_op<value_mul>(s, PyValue::integer(123456789), PyValue::integer(987)); }
void BM_BigIntAdd(benchmark::State& s) { run_op<value_add>(s, big(256), big(200)); }
void BM_BigIntMul(benchmark::State& s) { run_op<value_mul>(s, big(256), big(200)); }
void BM_FloatAdd(benchmark::State& s) { run_op<value_add>(s, PyValue::flt(1.25), PyValue::flt(3.5)); }
void BM_FloatMul(benchmark::State& s) { run_op<value_mul>(s, PyValue::flt(1.25), PyValue::flt(3.5)); }
PyValue frac(long n, long d) { return PyValue::fraction(mpq_class(n, d)); }
void BM_FractionAdd(benchmark::State& s) { run_op<value_add>(s, frac(1, 3), frac(2, 7)); }
void BM_FractionMul(benchmark::State& s) { run_op<value_mul>(s, frac(1, 3), frac(2, 7)); }

void BM_FloatRepr(benchmark::State& state) {
  double x = 0.1;
  for (auto _ : state) {
    std::string t = float_repr(x);
    benchmark::DoNotOptimize(t);
    x += 1e-3;
  }
}

void BM_ValueEq(benchmark::State& state) {
  PyValue a = PyValue::integer(3), b = PyValue::flt(3.0);
  for (auto _ : state) benchmark::DoNotOptimize(value_eq(a, b));
}

void BM_SortedHundredFloats(benchmark::State& state) {
  std::mt19937_64 rng(7);
  std::uniform_real_distribution<double> dist(-1e6, 1e6);
  ValueVec items;
  for (int i = 0; i < 100; ++i) items.push_back(PyValue::flt(dist(rng)));
  PyValue list = PyValue::list(items);
  for (auto _ : state) {
    PyResult r = value_sorted(list, false);
    benchmark::DoNotOptimize(r);
  }
}

}  // namespace

BENCHMARK(BM_IntAdd);
BENCHMARK(BM_IntMul);
BENCHMARK(BM_BigIntAdd);
BENCHMARK(BM_BigIntMul);
BENCHMARK(BM_FloatAdd);
BENCHMARK(BM_FloatMul);
BENCHMARK(BM_FractionAdd);
BENCHMARK(BM_FractionMul);
BENCHMARK(BM_FloatRepr);
BENCHMARK(BM_ValueEq);
BENCHMARK(BM_SortedHundredFloats);
BENCHMARK_MAIN();
