// The expression reader on texts of growing length: normalising, tokenising and evaluating
// n terms should cost time in n. The label is the exact value, for expression_bench.py.
#include <benchmark/benchmark.h>

#include <string>

#include "corvane/expression.hpp"
#include "qz/runtime/value.hpp"

using namespace qz;

namespace {

// The same text as expression_bench.py builds.
std::string terms(int64_t n) {
  std::string t;
  for (int64_t i = 0; i < n; ++i) {
    if (i > 0) t += i % 3 == 0 ? " - " : " + ";
    t += std::to_string(i % 9 + 1) + "." + std::to_string(i % 7) + " * " + std::to_string(i % 5 + 2);
  }
  return t;
}

void BM_EvalExpression(benchmark::State& state) {
  const PyValue text = PyValue::str(terms(state.range(0)));
  std::string label;
  for (auto _ : state) {
    PyResult r = corvane::eval_expression_text(text, PyValue::none(), PyValue::none());
    if (!r) {
      state.SkipWithError("the expression was not read");
      return;
    }
    if (label.empty()) label = value_repr(*r);
    benchmark::DoNotOptimize(r);
  }
  state.SetLabel(label);
  state.SetComplexityN(state.range(0));
}

}  // namespace

BENCHMARK(BM_EvalExpression)->Arg(10)->Arg(100)->Arg(1000)->Arg(3000)->Complexity();
BENCHMARK_MAIN();
