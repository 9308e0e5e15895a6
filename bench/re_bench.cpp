// Regular expressions: a search through the thread's pattern cache.
#include <benchmark/benchmark.h>

#include "qz/regex/re.hpp"

using namespace qz;

namespace {

const char* const kPattern = "(\\d+)\\s*(mm|cm|m)\\b";
const char* const kSubject = "the width of the frame is 420 mm and its height 1.5 m";

// re.search(text, subject): a cache lookup, then the search.
void BM_ReSearchCached(benchmark::State& state) {
  PyValue pattern = PyValue::str(kPattern);
  ValueVec args{PyValue::str(kSubject)};
  for (auto _ : state) {
    PyResult r = re_call("search", pattern, args);
    benchmark::DoNotOptimize(r);
  }
}
BENCHMARK(BM_ReSearchCached);

// The same search on a compiled pattern: the cost of the search alone.
void BM_ReSearchCompiled(benchmark::State& state) {
  PyValue pattern = *re_compile(kPattern);
  ValueVec args{PyValue::str(kSubject)};
  for (auto _ : state) {
    PyResult r = re_call("search", pattern, args);
    benchmark::DoNotOptimize(r);
  }
}
BENCHMARK(BM_ReSearchCompiled);

}  // namespace

BENCHMARK_MAIN();
