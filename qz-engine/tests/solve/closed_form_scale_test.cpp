// The closed-form road judges an answer against the size of the terms its equations
// compare: right answers of any magnitude pass, wrong ones fail, and inputs or results
// outside the double range are refused by name.
#include <gtest/gtest.h>

#include <cmath>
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
   "equations": [{"lhs": {"s": "y"}, "rhs": {"*": [{"s": "x"}, {"s": "x"}]}}]},
  {"key": "cube", "name": "Root of a cube", "method": "y = (x^3)^(1/3)", "primary": "y",
   "inputs": [{"symbol": "x", "kind": "number", "meaning": "x", "type": "number"}],
   "outputs": [{"symbol": "y", "kind": "number", "meaning": "y",
                "expr": {"^": [{"*": [{"s": "x"}, {"s": "x"}, {"s": "x"}]}, {"q": [1, 3]}]}}],
   "equations": [{"lhs": {"*": [{"s": "y"}, {"s": "y"}, {"s": "y"}]}, "rhs": {"*": [{"s": "x"}, {"s": "x"}, {"s": "x"}]}}]},
  {"key": "lg", "name": "Logarithm of a square", "method": "y = log(x^2)", "primary": "y",
   "inputs": [{"symbol": "x", "kind": "number", "meaning": "x", "type": "number"}],
   "outputs": [{"symbol": "y", "kind": "number", "meaning": "y", "expr": {"f": "log", "a": [{"*": [{"s": "x"}, {"s": "x"}]}]}}],
   "equations": [{"lhs": {"f": "exp", "a": [{"s": "y"}]}, "rhs": {"*": [{"s": "x"}, {"s": "x"}]}}]}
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

// Steps that leave the double range on the way to a result that fits (x^3 of 1e-150 is 0 in
// doubles, log(x^2) of 1e-200 is log 0): the right value (mpmath, 50 digits), and the value
// moved by 1e-7 withheld by the equations, which are then judged at the terms' own scale.
TEST(ClosedFormScale, StepsPastTheRangeGiveTheRightValue) {
  struct Case {
    const char* key;
    const char* inputs;
    double y;
  };
  const Case cases[] = {
      {"cube", R"({"x": 1e-150})", 1e-150},
      {"cube", R"({"x": 2e120})", 2e120},
      {"lg", R"({"x": 1e-200})", -921.0340371976183},
      {"lg", R"({"x": 3e-170})", -780.6817070406394},
      {"lg", R"({"x": 1e200})", 921.0340371976183},
  };
  for (const Case& c : cases) {
    Outcome o = run(c.key, c.inputs);
    ASSERT_EQ(o.outcome, "SOLVED") << c.key << " " << c.inputs << ": " << o.message;
    EXPECT_LE(std::fabs(*o.value - c.y), 0x1p-51 * std::fabs(c.y)) << c.key << " " << c.inputs << ": " << *o.value;
    for (double step : {1e-7, -1e-7}) {
      Pack moved = pack();
      for (Procedure& proc : moved.procedures)
        if (proc.key == c.key) proc.outputs[0].expr = ExprTree::num(c.y * (1 + step));
      Outcome m;
      solve(m, moved, c.key, InputPairs{{"x", json_to_input(std::get<Json>(json_parse(c.inputs)).members()[0].second)}},
            std::nullopt);
      EXPECT_EQ(m.outcome, "INTERNAL_ERROR") << c.key << " " << c.inputs << " moved by " << step;
    }
  }
}

}  // namespace
}  // namespace qz
