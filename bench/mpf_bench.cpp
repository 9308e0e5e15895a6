// Polynomial roots at 30 digits, the way the cubic and quartic root procedures
// call them (maxsteps 200, extraprec 60). mpf_bench.py times mpmath on the same.
#include <benchmark/benchmark.h>

#include <vector>

#include "qz/multiprecision/mpf.hpp"

using namespace qz;

namespace {

void run_polyroots(benchmark::State& state, std::vector<const char*> coeffs) {
  MpPrecGuard guard;
  (void)mp_set_dps(PyValue::integer(30));
  ValueVec cs;
  for (const char* c : coeffs) cs.push_back(*mpmath_call("mpf", PyValue::str(c)));
  PyValue list = value_new_list(cs);
  const std::vector<Keyword> kw{{"maxsteps", PyValue::integer(200)}, {"extraprec", PyValue::integer(60)}};
  for (auto _ : state) {
    PyResult r = mpmath_call("polyroots", list, kw);
    if (!r) state.SkipWithError("polyroots failed");
    benchmark::DoNotOptimize(r);
  }
}

void BM_PolyrootsCubic(benchmark::State& s) { run_polyroots(s, {"2", "-3", "-11", "6"}); }
void BM_PolyrootsQuartic(benchmark::State& s) { run_polyroots(s, {"2.5", "-1", "0", "3", "-4.75"}); }

}  // namespace

BENCHMARK(BM_PolyrootsCubic);
BENCHMARK(BM_PolyrootsQuartic);
BENCHMARK_MAIN();
