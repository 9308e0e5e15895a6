// Speed of the float texts and of reading and writing a JSON document of about 50 KB.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <variant>
#include <vector>

#include "qz/solve/json.hpp"
#include "qz/runtime/float_text.hpp"

namespace {

// The seed is fixed, so each run on a given standard library times the same 1024 doubles: a
// mantissa in [-1, 1) times 10^k for k in [-30, 30]; 0.5 with k = -3 gives 0.0005.
std::vector<double> sample_doubles() {
  std::mt19937_64 rng(42);
  std::uniform_real_distribution<double> mantissa(-1.0, 1.0);
  std::uniform_int_distribution<int> exponent(-30, 30);
  std::vector<double> xs(1024);
  for (double& x : xs) x = mantissa(rng) * std::pow(10.0, exponent(rng));
  return xs;
}

// A document shaped like the engine's data: records with texts, numbers and small arrays.
std::string sample_document() {
  std::mt19937_64 rng(7);
  std::uniform_real_distribution<double> value(0.0, 1000.0);
  qz::Json records = qz::Json::array();
  // The whole array is dumped before each record to measure it, outside the timed loops; records
  // are added while the text is under 50,000 bytes, so the document ends just past that size.
  for (int64_t k = 0; records.dump().size() < 50'000; ++k) {
    qz::Json r = qz::Json::object();
    r.set("key", qz::Json::string("capability_" + std::to_string(k)));
    // An escaped quote, a newline and multi-byte UTF-8 characters, so that parsing and dumping
    // pass through string escapes and non-ASCII text.
    r.set("name", qz::Json::string("Solve \"case\" " + std::to_string(k) + " \xE2\x88\x9A x \xC2\xB1 \xCF\x80\n"));
    r.set("index", qz::Json::number(k));
    r.set("native", qz::Json::boolean(k % 3 == 0));
    qz::Json values = qz::Json::array();
    for (int j = 0; j < 6; ++j) values.push(qz::Json::number(value(rng)));
    r.set("values", std::move(values));
    // The unit is null on every fourth record (k divisible by 4) and "m/s" otherwise, as native is
    // true on every third.
    r.set("unit", k % 4 ? qz::Json::string("m/s") : qz::Json());
    records.push(std::move(r));
  }
  return records.dump();
}

void BM_FloatRepr(benchmark::State& state) {
  std::vector<double> xs = sample_doubles();
  for (auto _ : state) {
    for (double x : xs) benchmark::DoNotOptimize(qz::float_repr(x));
  }
  // Counted per double, so the reported rate covers 1024 items per iteration.
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(xs.size()));
}
BENCHMARK(BM_FloatRepr);

void BM_FormatSig(benchmark::State& state) {
  std::vector<double> xs = sample_doubles();
  for (auto _ : state) {
    for (double x : xs) benchmark::DoNotOptimize(qz::format_sig(x, 6));
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(xs.size()));
}
BENCHMARK(BM_FormatSig);

void BM_JsonParse(benchmark::State& state) {
  std::string text = sample_document();
  for (auto _ : state) {
    auto r = qz::json_parse(text);
    // On success the variant holds a Json; a failed parse marks the benchmark as errored instead
    // of timing failures.
    if (!std::holds_alternative<qz::Json>(r)) state.SkipWithError("document did not parse");
    benchmark::DoNotOptimize(r);
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_JsonParse);

void BM_JsonDump(benchmark::State& state) {
  std::string text = sample_document();
  // Parsed once outside the loop, and std::get throws if that parse failed; the buffer is reserved
  // to the input's size so its growth is mostly not timed.
  qz::Json doc = std::get<qz::Json>(qz::json_parse(text));
  for (auto _ : state) {
    std::string out;
    out.reserve(text.size());
    doc.dump_to(out);
    benchmark::DoNotOptimize(out);
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_JsonDump);

}  // namespace

BENCHMARK_MAIN();
