// The solve entry on every native capability of the built-in model, each with the
// inputs of its record's worked example.
// capabilities_bench.py times the same procedures and checks in CPython for the ratio.
//
// solve/<key> is the whole solve entry; dispatch/<key> is the native dispatcher alone
// (procedure and check on inputs coerced beforehand), the part CPython is timed on;
// example/<key> is the whole solve entry for every capability of the model, closed/<key>
// the same for each closed-form capability (answered from its formulas, not natively).
// hardest/... are the costliest valid inputs known, solved and with their figures drawn.
#include <benchmark/benchmark.h>

#include <cctype>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "corvane/lib.hpp"
#include "qz/figures/entry.hpp"
#include "qz/solve/coerce.hpp"
#include "qz/solve/entry.hpp"

namespace {


// Reads "solve('key', name=value, ...)": a quoted value is a text, a number with a
// point or an exponent a float, any other number an integer.
class ExampleReader {
 public:
  explicit ExampleReader(std::string_view s) : s_(s) {}

  std::optional<qz::InputPairs> read(std::string_view key) {
    if (!literal("solve(")) return std::nullopt;
    auto k = quoted();
    if (!k || *k != key) return std::nullopt;
    qz::InputPairs inputs;
    while (literal(",")) {
      skip_space();
      size_t start = pos_;
      while (pos_ < s_.size() && (std::isalnum(static_cast<unsigned char>(s_[pos_])) || s_[pos_] == '_')) ++pos_;
      std::string name(s_.substr(start, pos_ - start));
      if (name.empty() || !literal("=")) return std::nullopt;
      auto value = input_value();
      if (!value) return std::nullopt;
      inputs.emplace_back(std::move(name), std::move(*value));
    }
    if (!literal(")")) return std::nullopt;
    skip_space();
    if (pos_ != s_.size()) return std::nullopt;
    return inputs;
  }

 private:
  void skip_space() {
    while (pos_ < s_.size() && s_[pos_] == ' ') ++pos_;
  }
  bool literal(std::string_view t) {
    skip_space();
    if (s_.substr(pos_, t.size()) != t) return false;
    pos_ += t.size();
    return true;
  }
  std::optional<std::string> quoted() {
    if (!literal("'")) return std::nullopt;
    size_t end = s_.find('\'', pos_);
    if (end == std::string_view::npos) return std::nullopt;
    std::string text(s_.substr(pos_, end - pos_));
    pos_ = end + 1;
    return text;
  }
  std::optional<qz::InputValue> input_value() {
    skip_space();
    if (pos_ < s_.size() && s_[pos_] == '\'') {
      auto text = quoted();
      if (!text) return std::nullopt;
      return qz::InputValue::text(std::move(*text));
    }
    size_t start = pos_;
    while (pos_ < s_.size() && s_[pos_] != ',' && s_[pos_] != ')' && s_[pos_] != ' ') ++pos_;
    std::string number(s_.substr(start, pos_ - start));
    if (number.empty()) return std::nullopt;
    char* end = nullptr;
    if (number.find_first_of(".eE") != std::string::npos) {
      double x = std::strtod(number.c_str(), &end);
      if (*end != '\0') return std::nullopt;
      return qz::InputValue::flt(x);
    }
    long long i = std::strtoll(number.c_str(), &end, 10);
    if (*end != '\0') return std::nullopt;
    return qz::InputValue::integer(i);
  }

  std::string_view s_;
  size_t pos_ = 0;
};

// "SOLVED percent=15.0 ...": the outcome and its values, for the benchmark's label.
std::string answer_label(const qz::Outcome& o) {
  std::string label = o.outcome;
  for (const qz::ValueEntry& v : o.values) label += " " + v.symbol + "=" + v.value.dump();
  if (o.outcome != "SOLVED") label += " " + o.message;
  return label;
}

// The record of key and the inputs of its worked example, or an error text.
struct Example {
  const qz::Procedure* record = nullptr;
  qz::InputPairs inputs;
  std::string error;
};

Example worked_example(const qz::Pack& pack, const char* key) {
  Example ex;
  ex.record = qz::find_capability(pack.procedures, key);
  if (ex.record == nullptr) {
    ex.error = "no such capability in the package";
    return ex;
  }
  std::optional<qz::InputPairs> inputs = ExampleReader(ex.record->structured_example).read(key);
  if (!inputs) {
    ex.error = "cannot read the worked example: " + ex.record->structured_example;
    return ex;
  }
  ex.inputs = std::move(*inputs);
  return ex;
}

void BM_Solve(benchmark::State& state, const char* key) {
  const qz::Pack& pack = corvane::native_table();
  Example ex = worked_example(pack, key);
  if (!ex.error.empty()) {
    state.SkipWithError(ex.error.c_str());
    return;
  }
  {
    // Only a solved answer is worth timing: a refusal takes a shorter road.
    qz::Outcome first;
    qz::solve(first, pack, key, ex.inputs, std::nullopt);
    state.SetLabel(answer_label(first));
    if (first.outcome != "SOLVED") {
      state.SkipWithError(answer_label(first).c_str());
      return;
    }
  }
  for (auto _ : state) {
    qz::Outcome o;
    qz::solve(o, pack, key, ex.inputs, std::nullopt);
    benchmark::DoNotOptimize(o);
  }
}

void BM_Dispatch(benchmark::State& state, const char* key) {
  const qz::Pack& pack = corvane::native_table();
  Example ex = worked_example(pack, key);
  if (!ex.error.empty()) {
    state.SkipWithError(ex.error.c_str());
    return;
  }
  qz::ArgMap args;
  for (const auto& [symbol, value] : ex.inputs) {
    const qz::InputSpec* spec = nullptr;
    for (const qz::InputSpec& s : ex.record->inputs)
      if (s.symbol == symbol) spec = &s;
    if (spec == nullptr) {
      state.SkipWithError(("the worked example's input " + symbol + " is not the record's").c_str());
      return;
    }
    // Number inputs reach the dispatcher as plain numbers, the others coerced to their type.
    if (spec->type.empty() || spec->type == "number") {
      double x = value.is_integer() ? static_cast<double>(value.as_integer()) : value.as_float();
      args.emplace(symbol, qz::ArgValue::number(x));
      continue;
    }
    qz::Res<qz::ArgValue> arg = qz::coerce_input(*spec, value);
    if (!arg) {
      state.SkipWithError(("the worked example's input " + symbol + " does not coerce").c_str());
      return;
    }
    args.emplace(symbol, std::move(*arg));
  }
  const std::string k = key;
  qz::NativeOutcome first = corvane::dispatch_native(k, args);
  const auto* checked = std::get_if<qz::NativeOutcome::Checked>(&first.v);
  if (checked == nullptr || !(checked->residual <= 1e-9)) {
    state.SkipWithError("the worked example is not answered with a passing check");
    return;
  }
  for (auto _ : state) {
    qz::NativeOutcome o = corvane::dispatch_native(k, args);
    benchmark::DoNotOptimize(o);
  }
}

// A constant and a leading coefficient of 8,648,640, the number with the most divisors (448)
// within the 10^7 limit: 401,408 candidates for the procedure and as many for the check.
constexpr const char* kMostCandidates = "8648640, 1, 1, 1, 1, 1, 1, 1, 8648640";

void BM_HardestSolve(benchmark::State& state) {
  const qz::Pack& pack = corvane::native_table();
  const qz::InputPairs inputs{{"coefficients", qz::InputValue::text(kMostCandidates)}};
  for (auto _ : state) {
    qz::Outcome o;
    qz::solve(o, pack, "rational_roots", inputs, std::nullopt);
    if (o.outcome != "SOLVED") state.SkipWithError(o.message.c_str());
    benchmark::DoNotOptimize(o);
  }
}

void BM_HardestFigures(benchmark::State& state) {
  const qz::Pack& pack = corvane::native_table();
  const std::string request = std::string(R"({"key": "rational_roots", "inputs": {"coefficients": ")") +
                              kMostCandidates + R"("}, "target": null})";
  for (auto _ : state) benchmark::DoNotOptimize(qz::render_figures(pack, request));
}

const bool registered = [] {
  benchmark::RegisterBenchmark("hardest/rational_roots_most_candidates", BM_HardestSolve)->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("hardest/rational_roots_most_candidates_figures", BM_HardestFigures)
      ->Unit(benchmark::kMillisecond);
  // The package outlives the benchmarks, so its keys can be handed to them.
  const std::vector<qz::Procedure>& records = corvane::native_table().procedures;
  for (const qz::Procedure& p : records)
    if (p.native) benchmark::RegisterBenchmark(("solve/" + p.key).c_str(), BM_Solve, p.key.c_str());
  for (const qz::Procedure& p : records)
    if (p.native) benchmark::RegisterBenchmark(("dispatch/" + p.key).c_str(), BM_Dispatch, p.key.c_str());
  // Every capability of the model at its worked example, for comparing builds.
  for (const qz::Procedure& p : corvane::native_table().procedures)
    benchmark::RegisterBenchmark((std::string("example/") + p.key).c_str(), BM_Solve, p.key.c_str());
  // The closed forms again under a name of their own, to time them as a group.
  for (const qz::Procedure& p : corvane::native_table().procedures)
    if (!p.native) benchmark::RegisterBenchmark((std::string("closed/") + p.key).c_str(), BM_Solve, p.key.c_str());
  return true;
}();

}  // namespace

BENCHMARK_MAIN();
