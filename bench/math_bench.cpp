// format() of a float with a precision, and the math module by name.
#include <benchmark/benchmark.h>

#include "qz/runtime/format.hpp"
#include "qz/runtime/math.hpp"

using namespace qz;

namespace {

void BM_FormatFloatPrecision(benchmark::State& state) {
  PyValue x = PyValue::flt(12345.678901234);
  for (auto _ : state) {
    // ".10g" asks for ten significant digits in general format, so the call measures rounding a
    // value that has more digits than that.
    PyResult r = value_format(x, ".10g");
    benchmark::DoNotOptimize(r);
  }
}

void BM_FormatFloatFixed(benchmark::State& state) {
  PyValue x = PyValue::flt(-1234.5678);
  for (auto _ : state) {
    // "12.3f" asks for fixed notation with three decimals, right-aligned in a field twelve
    // characters wide, which adds padding work to the conversion.
    PyResult r = value_format(x, "12.3f");
    benchmark::DoNotOptimize(r);
  }
}

void BM_MathSqrt(benchmark::State& state) {
  PyValue x = PyValue::flt(2.0);
  for (auto _ : state) {
    // The function is named by a string on every iteration, so the time covers resolving the name
    // as well as computing the square root.
    PyResult r = math_call("sqrt", x);
    benchmark::DoNotOptimize(r);
  }
}

void BM_MathGamma(benchmark::State& state) {
  PyValue x = PyValue::flt(7.25);
  for (auto _ : state) {
    // gamma is called at a non-integer argument, so the result is not a plain factorial.
    PyResult r = math_call("gamma", x);
    benchmark::DoNotOptimize(r);
  }
}

}  // namespace

BENCHMARK(BM_FormatFloatPrecision);
BENCHMARK(BM_FormatFloatFixed);
BENCHMARK(BM_MathSqrt);
BENCHMARK(BM_MathGamma);
BENCHMARK_MAIN();
