// The closed-form road judges an answer against the size of the terms its equations
// compare: right answers of any magnitude pass, wrong ones fail, and inputs or results
// outside the double range are refused by name.
#include <gtest/gtest.h>

#include <string>
#include <variant>

#include "qz/solve/entry.hpp"

namespace qz {
namespace {

// p = 2w + 2h, checked by p - 2h = 2w (the terms cancel); "skewed" adds h/1e7 to p.
const char* const kPackage = R"PKG({
 "kinds": {"number": {"unit": "1"}}, "relations": [],
 "procedures": [
  {"key": "perimeter", "name": "Perimeter", "method": "p = 2w + 2h", "primary": "p",
   "inputs": [{"symbol": "w", "kind": "number", "meaning": "width", "type": "number"},
              {"symbol": "h", "kind": "number", "meaning": "height", "type": "number"}],
   "outputs": [{"symbol": "p", "kind": "number", "meaning": "perimeter",
                "expr": {"+": [{"*": [{"n": 2}, {"s": "h"}]}, {"*": [{"n": 2}, {"s": "w"}]}]}}],
   "equations": [{"lhs": {"+": [{"s": "p"}, {"*": [{"n": -2}, {"s": "h"}]}]}, "rhs": {"*": [{"n": 2}, {"s": "w"}]}}]},
  {"key": "skewed", "name": "Skewed perimeter", "method": "a wrong formula", "primary": "p",
   "inputs": [{"symbol": "w", "kind": "number", "meaning": "width", "type": "number"},
              {"symbol": "h", "kind": "number", "meaning": "height", "type": "number"}],
   "outputs": [{"symbol": "p", "kind": "number", "meaning": "perimeter",
                "expr": {"+": [{"*": [{"n": 2.0000001}, {"s": "h"}]}, {"*": [{"n": 2}, {"s": "w"}]}]}}],
   "equations": [{"lhs": {"+": [{"s": "p"}, {"*": [{"n": -2}, {"s": "h"}]}]}, "rhs": {"*": [{"n": 2}, {"s": "w"}]}}]},
  {"key": "square", "name": "Square", "method": "y = x^2", "primary": "y",
   "inputs": [{"symbol": "x", "kind": "number", "meaning": "x", "type": "number"}],
   "outputs": [{"symbol": "y", "kind": "number", "meaning": "the square", "expr": {"^": [{"s": "x"}, {"n": 2}]}}],
   "equations": [{"lhs": {"s": "y"}, "rhs": {"*": [{"s": "x"}, {"s": "x"}]}}]}
 ]})PKG";

const Pack& pack() {
  static const Pack p = [] {
    auto r = load_pack(kPackage);
    if (!r) ADD_FAILURE() << r.error().message;
    return r ? std::move(*r) : Pack();
  }();
  return p;
}

Outcome run(const std::string& key, const std::string& inputs) {
  auto parsed = json_parse(inputs);
  InputPairs pairs;
  for (const auto& [k, v] : std::get<Json>(parsed).members()) pairs.emplace_back(k, json_to_input(v));
  Outcome o;
  solve(o, pack(), key, pairs, std::nullopt);
  return o;
}

struct ScaleCase {
  const char* key;
  const char* inputs;
  const char* outcome;
  const char* message_part;  // "" when the message is not looked at
};

TEST(ClosedFormScale, RightAnswersOfAnyMagnitudePassAndWrongOnesFail) {
  const ScaleCase cases[] = {
      {"perimeter", R"({"w": 0.3400371355989997, "h": 123456789.123})", "SOLVED", ""},
      {"perimeter", R"({"w": 1e-5, "h": 4.5e300})", "SOLVED", ""},
      {"perimeter", R"({"w": 3, "h": 2e15})", "SOLVED", ""},
      {"perimeter", R"({"w": 6, "h": 2})", "SOLVED", ""},
      // A formula off by one part in 2e7 of the large term is not shown, at any magnitude.
      {"skewed", R"({"w": 0.34, "h": 123456789.123})", "INTERNAL_ERROR", "did not pass the checks"},
      {"skewed", R"({"w": 3, "h": 2e15})", "INTERNAL_ERROR", "did not pass the checks"},
      {"skewed", R"({"w": 6, "h": 2e3})", "INTERNAL_ERROR", "did not pass the checks"},
      // Inputs beyond the double range, and results beyond it, are refused by name.
      {"perimeter", R"({"w": "1e999", "h": 2})", "INVALID_INPUT", "w must be a finite number"},
      {"perimeter", R"({"w": 1, "h": "-1e999"})", "INVALID_INPUT", "h must be a finite number"},
      {"perimeter", R"({"w": "nan/1", "h": 1})", "INVALID_INPUT", "w must be a finite number"},
      {"square", R"({"x": 1e200})", "INVALID_INPUT", "y cannot be computed within the range"},
      {"square", R"({"x": -1e154})", "SOLVED", ""},
  };
  for (const ScaleCase& c : cases) {
    Outcome o = run(c.key, c.inputs);
    EXPECT_EQ(o.outcome, c.outcome) << c.key << " " << c.inputs << ": " << o.message;
    EXPECT_NE(o.message.find(c.message_part), std::string::npos) << c.key << " " << c.inputs << ": " << o.message;
  }
}

}  // namespace
}  // namespace qz
