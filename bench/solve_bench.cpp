// The solve entry on a closed-form record and on a native record answered by a trivial hook.
#include <benchmark/benchmark.h>

#include <cstdlib>

#include "qz/solve/entry.hpp"

using namespace qz;

namespace {

// Two procedures: "hyp" carries its output's expression, the conditions a > 0 and b > 0 and an
// equation, while "nat" is marked native with a null expr, so its answer can only come from the
// hook set in pack().
const char* const kPackage = R"PKG({"kinds": {"number": {"unit": "1"}}, "relations": [], "procedures": [
  {"key": "hyp", "name": "Hypotenuse", "method": "c = sqrt(a^2 + b^2)", "primary": "c",
   "inputs": [{"symbol": "a", "kind": "number", "meaning": "leg a", "type": "number"},
              {"symbol": "b", "kind": "number", "meaning": "leg b", "type": "number"}],
   "outputs": [{"symbol": "c", "kind": "number", "meaning": "the hypotenuse",
                "expr": {"^": [{"+": [{"^": [{"s": "a"}, {"n": 2}]}, {"^": [{"s": "b"}, {"n": 2}]}]}, {"q": [1, 2]}]}}],
   "conditions": [{"text": "a > 0", "diff": {"s": "a"}, "op": ">"}, {"text": "b > 0", "diff": {"s": "b"}, "op": ">"}],
   "equations": [{"lhs": {"^": [{"s": "c"}, {"n": 2}]},
                  "rhs": {"+": [{"^": [{"s": "a"}, {"n": 2}]}, {"^": [{"s": "b"}, {"n": 2}]}]}}]},
  {"key": "nat", "name": "Native", "primary": "y", "native": true,
   "inputs": [{"symbol": "x", "kind": "number", "meaning": "x", "type": "number"},
              {"symbol": "n", "kind": "number", "meaning": "n", "type": "integer"}],
   "outputs": [{"symbol": "y", "kind": "number", "meaning": "y", "expr": null}]}]})PKG";

const Pack& pack() {
  // Loaded once, on the first call, by a function-local static; a package that fails to load
  // aborts the process, since no benchmark can run without it.
  static const Pack p = [] {
    auto r = load_pack(kPackage);
    if (!r) std::abort();
    Pack loaded = std::move(*r);
    // The hook ignores the key and answers y = 2x as a checked entry, so x = 1.5 gives 3; args.at
    // throws when x is absent.
    loaded.native = [](const std::string&, const ArgMap& args) {
      NativeOutcome::Checked c;
      c.entries.push_back({"y", Json::number(args.at("x").as_number() * 2)});
      return NativeOutcome{c};
    };
    return loaded;
  }();
  return p;
}

void run(benchmark::State& state, const char* key, const InputPairs& inputs) {
  // Fetched before the loop so the one-time load is not timed; each iteration solves into a fresh
  // Outcome.
  const Pack& p = pack();
  for (auto _ : state) {
    Outcome o;
    solve(o, p, key, inputs, std::nullopt);
    benchmark::DoNotOptimize(o);
  }
}

void BM_SolveClosedForm(benchmark::State& s) {
  // a is an int and b is the text "4", so the timing includes reading a text input; 3 and 4 give c
  // = 5.
  run(s, "hyp", {{"a", InputValue::integer(3)}, {"b", InputValue::text("4")}});
}
void BM_SolveNative(benchmark::State& s) {
  // n is given as the text "1,000"; the hook reads only x.
  run(s, "nat", {{"x", InputValue::flt(1.5)}, {"n", InputValue::text("1,000")}});
}
// Both inputs are ints here, and the outcome is written to text inside the timed loop.
void BM_SolveAndWriteAnswer(benchmark::State& s) {
  const Pack& p = pack();
  InputPairs inputs{{"a", InputValue::integer(3)}, {"b", InputValue::integer(4)}};
  for (auto _ : s) {
    Outcome o;
    solve(o, p, "hyp", inputs, std::nullopt);
    std::string text = outcome_to_text(o);
    benchmark::DoNotOptimize(text);
  }
}

BENCHMARK(BM_SolveClosedForm);
BENCHMARK(BM_SolveNative);
BENCHMARK(BM_SolveAndWriteAnswer);

}  // namespace

BENCHMARK_MAIN();
