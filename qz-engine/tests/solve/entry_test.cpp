/*
 * Exercises solve, which takes a capability key, named request inputs and an optional target, and
 * fills an Outcome. The shared JSON package holds closed-form procedures whose output formulas are
 * checked by equations, a procedure with an integer kind, procedures with unit kinds, and native
 * procedures answered through a hook. A request passes through key lookup, name checks, value
 * reading or coercion, conditions, computing and verifying. The tests check which message each
 * stage gives and the exact JSON an outcome serialises to. Separate tests cover value texts,
 * json_to_input, the request cache key and the per-thread answer slot.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <thread>
#include <variant>

#include "qz/solve/entry.hpp"
#include "qz/figures/entry.hpp"

namespace qz {
namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();

// A text that fails to parse records its error and yields a default Json, so the test continues
// instead of throwing.
Json parse(const std::string& text) {
  auto r = json_parse(text);
  if (auto* e = std::get_if<JsonError>(&r)) ADD_FAILURE() << text << ": " << e->message;
  return std::holds_alternative<Json>(r) ? std::get<Json>(r) : Json();
}

// Closed-form records, a record with an integer kind, native records and unit kinds.
const char* const kPackage = R"PKG({
 "kinds": {"number": {"unit": "1"}, "length": {"unit": "m", "dim": ["0", "1"]},
           "temperature": {"unit": "K", "dim": ["0", "0", "0", "0", "1"]},
           "temp_change": {"unit": "K", "dim": ["0", "0", "0", "0", "1"], "difference": true}},
 "relations": [],
 "procedures": [
  {"key": "hyp", "name": "Hypotenuse", "method": "c = sqrt(a^2 + b^2)", "primary": "c",
   "structured_example": "solve('hyp', a=3, b=4)", "assumptions": ["a right angle"],
   "inputs": [{"symbol": "a", "kind": "number", "meaning": "leg a", "type": "number"},
              {"symbol": "b", "kind": "number", "meaning": "leg b", "type": "number"}],
   "outputs": [{"symbol": "c", "kind": "number", "meaning": "the hypotenuse",
                "expr": {"^": [{"+": [{"^": [{"s": "a"}, {"n": 2}]}, {"^": [{"s": "b"}, {"n": 2}]}]}, {"q": [1, 2]}]}}],
   "conditions": [{"text": "a > 0", "diff": {"s": "a"}, "op": ">"}, {"text": "b > 0", "diff": {"s": "b"}, "op": ">"}],
   "equations": [{"lhs": {"^": [{"s": "c"}, {"n": 2}]},
                  "rhs": {"+": [{"^": [{"s": "a"}, {"n": 2}]}, {"^": [{"s": "b"}, {"n": 2}]}]}}]},
  {"key": "arithmetic_sequence", "name": "Term and partial sum of an arithmetic sequence", "method": "a_n = a + (n-1)d",
   "primary": "term", "structured_example": "solve('arithmetic_sequence', a=1, d=2, n=3)",
   "inputs": [{"symbol": "a", "kind": "number", "meaning": "first term", "type": "number"},
              {"symbol": "d", "kind": "number", "meaning": "common difference", "type": "number"},
              {"symbol": "n", "kind": "integer", "meaning": "term index", "type": "number"}],
   "outputs": [{"symbol": "term", "kind": "number", "meaning": "the n-th term",
                "expr": {"+": [{"s": "a"}, {"*": [{"+": [{"s": "n"}, {"n": -1}]}, {"s": "d"}]}]}}],
   "conditions": [{"text": "n >= 1", "diff": {"+": [{"s": "n"}, {"n": -1}]}, "op": ">="}]},
  {"key": "probe", "name": "Probe", "primary": "y",
   "inputs": [{"symbol": "x", "kind": "number", "meaning": "a number", "type": "number"},
              {"symbol": "t", "kind": "text", "meaning": "a text", "type": "text", "required": false}],
   "outputs": [{"symbol": "y", "kind": "number", "meaning": "y", "expr": {"s": "x"}}],
   "conditions": [{"text": "never", "diff": {"n": -1}, "op": ">"}]},
  {"key": "formula", "name": "Formula", "method": "y = f(x)", "primary": "y",
   "inputs": [{"symbol": "x", "kind": "number", "meaning": "x", "type": "number"},
              {"symbol": "which", "kind": "text", "meaning": "the formula", "type": "choice",
               "choices": ["Plain", "Other"]}],
   "outputs": [{"symbol": "y", "kind": "number", "meaning": "y", "expr": {"s": "x"}}]},
  {"key": "cond", "name": "Conditions", "primary": "y",
   "inputs": [{"symbol": "x", "kind": "number", "meaning": "x", "type": "number"}],
   "outputs": [{"symbol": "y", "kind": "number", "meaning": "y", "expr": {"s": "x"}}],
   "conditions": [{"text": "x >= 0", "diff": {"s": "x"}, "op": ">="},
                  {"text": "x != 1", "diff": {"+": [{"s": "x"}, {"n": -1}]}, "op": "!="},
                  {"text": "x <= 10", "diff": {"+": [{"s": "x"}, {"n": -10}]}, "op": "<="},
                  {"text": "x < 11", "diff": {"+": [{"s": "x"}, {"n": -11}]}, "op": "<"}]},
  {"key": "badop", "name": "Bad operator", "primary": "y",
   "inputs": [{"symbol": "x", "kind": "number", "meaning": "x"}],
   "outputs": [{"symbol": "y", "kind": "number", "expr": {"s": "x"}}],
   "conditions": [{"text": "x => 0", "diff": {"s": "x"}, "op": "=>"}]},
  {"key": "nothing", "name": "Nothing", "method": "none", "primary": "y", "inputs": []},
  {"key": "units", "name": "Units", "method": "echo", "primary": "L2",
   "inputs": [{"symbol": "L", "kind": "length", "meaning": "a length", "type": "number"},
              {"symbol": "T", "kind": "temperature", "meaning": "a temperature", "type": "number", "required": false},
              {"symbol": "dT", "kind": "temp_change", "meaning": "a change", "type": "number", "required": false}],
   "outputs": [{"symbol": "L2", "kind": "length", "meaning": "the length", "expr": {"s": "L"}}]},
  {"key": "nat", "name": "Native", "method": "native method", "primary": "main", "native": true,
   "structured_example": "solve('nat', x=1, k=2)", "assumptions": ["none"],
   "inputs": [{"symbol": "x", "kind": "number", "meaning": "x value", "type": "number"},
              {"symbol": "k", "kind": "number", "meaning": "k count", "type": "integer", "min": 0, "max": 60},
              {"symbol": "mode", "kind": "text", "meaning": "mode", "type": "choice", "choices": ["Fast", "slow"],
               "required": false},
              {"symbol": "v", "kind": "number", "meaning": "values", "type": "vector", "required": false}],
   "outputs": [{"symbol": "first", "kind": "number", "meaning": "the first output", "expr": null},
               {"symbol": "main", "kind": "length", "meaning": "the main output", "expr": null}]},
  {"key": "natnum", "name": "Native numbers", "method": "sum", "primary": "s", "native": true,
   "structured_example": "solve('natnum', L=1, b=2)",
   "inputs": [{"symbol": "L", "kind": "length", "meaning": "a length", "type": "number"},
              {"symbol": "b", "kind": "number", "meaning": "b", "type": "number"},
              {"symbol": "c", "kind": "number", "meaning": "c", "required": false},
              {"symbol": "how", "kind": "text", "meaning": "how", "type": "choice", "choices": ["Fast", "Slow"],
               "required": false}],
   "outputs": [{"symbol": "s", "kind": "length", "meaning": "the sum", "expr": null}]}
 ]})PKG";

// The package is loaded once, on first use. If it fails to load, the failure is recorded and every
// test sees an empty Pack.
const Pack& pack() {
  static const Pack p = [] {
    auto r = load_pack(kPackage);
    if (!r) ADD_FAILURE() << r.error().message;
    return r ? std::move(*r) : Pack();
  }();
  return p;
}

// The shared pack is const, so each call loads a fresh copy and attaches the given hook. The
// dereference relies on kPackage loading.
Pack with_hook(NativeHook hook) {
  Pack p = *load_pack(kPackage);
  p.native = std::move(hook);
  return p;
}

// The object's members are kept in their written order, duplicates included, which the
// repeated-name cases rely on.
InputPairs inputs_of(const std::string& json_object) {
  InputPairs out;
  Json obj = parse(json_object);
  for (const auto& [k, v] : obj.members()) out.emplace_back(k, json_to_input(v));
  return out;
}

Outcome run(const Pack& p, const std::string& key, const std::string& inputs,
            std::optional<std::string> target = std::nullopt) {
  Outcome o;
  solve(o, p, key, inputs_of(inputs), target);
  return o;
}

Outcome run(const std::string& key, const std::string& inputs) { return run(pack(), key, inputs); }

TEST(Solve, UnknownCapabilityHasOnlyTheFourMembers) {
  Outcome o = run("zzz", R"({"a": 1})");
  // An unknown key serialises only outcome, message, value and unit, with value and unit null.
  EXPECT_EQ(outcome_to_text(o),
            R"({"outcome":"INVALID_INPUT","message":"unknown capability 'zzz'","value":null,"unit":null})");
  // Keys are matched with case, so HYP is unknown.
  EXPECT_EQ(run("HYP", "{}").message, "unknown capability 'HYP'");
  // Ill-formed UTF-8 in the key is quoted as U+FFFD (CPython's "replace" decoding).
  EXPECT_EQ(run("perim\xFF\xFF" "eter", "{}").message, "unknown capability 'perim\uFFFD\uFFFDeter'");
}

TEST(Solve, ClosedFormAnswerAndItsObject) {
  // b given as the text "4" is read as 4. si lists each input in SI units, values lists each
  // output with its unit, and equation carries the procedure's method text.
  Outcome o = run("hyp", R"({"a": 3, "b": "4"})");
  EXPECT_EQ(outcome_to_text(o),
            R"({"outcome":"SOLVED","message":"","value":5.0,"unit":"","solved_for":"c","si":[["a",3.0],["b",4.0]],)"
            R"("values":[["c",5.0,""]],"target":"c","phrase":"the hypotenuse","assumptions":["a right angle"],)"
            R"X("name":"Hypotenuse","equation":"c = sqrt(a^2 + b^2)"})X");
  // The target is not consulted on the procedure road.
  EXPECT_EQ(outcome_to_text(run(pack(), "hyp", R"({"a": 3, "b": 4})", "nothing_like_this")), outcome_to_text(o));
}

// Squares that leave the double range on the way to a hypotenuse that fits (3e-160 squared
// keeps a few bits, 3e200 squared is infinite): the value to the last bits or so (mpmath at 50
// digits), and the equation judges at every scale, so a value off by 1e-7 is withheld.
TEST(Solve, ClosedFormStepsPastTheRange) {
  struct Case {
    const char* inputs;
    double c;
  };
  const Case cases[] = {
      {R"({"a": 3e-160, "b": 4e-160})", 5e-160},
      {R"({"a": 1e-300, "b": 1e-300})", 1.414213562373095e-300},
      {R"({"a": 3e200, "b": 4e200})", 4.9999999999999995e+200},
      {R"({"a": 1e308, "b": 1e308})", 1.4142135623730951e+308},
  };
  for (const Case& c : cases) {
    Outcome o = run("hyp", c.inputs);
    ASSERT_EQ(o.outcome, "SOLVED") << c.inputs << ": " << o.message;
    ASSERT_TRUE(o.value.has_value()) << c.inputs;
    // 2^-52 of c bounds the error to about one unit in the last place.
    EXPECT_LE(std::fabs(*o.value - c.c), 0x1p-52 * c.c) << c.inputs << ": " << *o.value;
    for (double step : {1e-7, -1e-7}) {
      Pack moved = pack();
      for (Procedure& proc : moved.procedures)
        if (proc.key == "hyp") proc.outputs[0].expr = ExprTree::num(c.c * (1 + step));
      EXPECT_EQ(run(moved, "hyp", c.inputs).outcome, "INTERNAL_ERROR") << c.inputs << " moved by " << step;
    }
  }
}

TEST(Solve, InputReadingOrder) {
  // Unknown names are reported before unreadable values, and only the first unknown name is given.
  // Unreadable values come before missing inputs, and conditions come last. A missing-input
  // message lists the symbols, then their meanings joined by "; ", then the structured example.
  const std::pair<const char*, const char*> cases[] = {
      {R"({"q": 1})", "'q' is not an input of hyp. It takes: a (leg a), b (leg b)."},
      {R"({"a": 1, "q": 1, "r": 2})", "'q' is not an input of hyp. It takes: a (leg a), b (leg b)."},
      {R"({"a": "x", "q": 1})", "a='x' is not a number."},
      {R"({"a": 3})", "hyp needs b (leg b). Example: solve('hyp', a=3, b=4)."},
      {"{}", "hyp needs a, b (leg a; leg b). Example: solve('hyp', a=3, b=4)."},
      {R"({"a": -1, "b": 1})", "Hypotenuse: the condition a > 0 does not hold for these inputs."},
  };
  for (const auto& [inputs, msg] : cases) {
    SCOPED_TRACE(inputs);
    EXPECT_EQ(run("hyp", inputs).message, msg);
  }
  // A procedure with no inputs lists nothing after "It takes:".
  EXPECT_EQ(run("nothing", R"({"x": 1})").message, "'x' is not an input of nothing. It takes: .");
  EXPECT_EQ(run("hyp", R"({"a": 3})").outcome, "NEEDS_INPUT");
  EXPECT_EQ(run("hyp", R"({"a": "3 apples", "b": 4})").outcome, "INVALID_INPUT");
}

TEST(Solve, PlainNumberTexts) {
  struct Case {
    const char* value;
    double si;
  };
  const Case read[] = {
      {R"("3/4")", 0.75}, {R"("3 / 4")", 0.75}, {R"("1e3")", 1000}, {R"(" 2.5 ")", 2.5},
      {"true", 1.0},      {"false", 0.0},       {R"("1e400")", kInf}, {R"("inf/2")", kInf},
      {R"("-.5")", -0.5}, {"7", 7.0},           {"0.1", 0.1},        {R"("1\u00a02")", 12},
  };
  for (const Case& c : read) {
    SCOPED_TRACE(c.value);
    Outcome o = run("probe", std::string(R"({"x": )") + c.value + "}");
    ASSERT_EQ(o.outcome, "INVALID_INPUT");
    ASSERT_EQ(o.si.size(), 1u) << o.message;
    EXPECT_EQ(o.si[0].second, c.si);
  }
  // Division by zero, a trailing slash, a bare inf or nan, underscores, empty text and non-numeric
  // JSON are refused. The value is quoted in Python form: None for null, and dicts and strings in
  // single quotes.
  const std::pair<const char*, const char*> refused[] = {
      {R"("1/0")", "x='1/0' is not a number."}, {R"("3/")", "x='3/' is not a number."},
      {R"("2x")", "x='2x' is not a number."},   {R"("inf")", "x='inf' is not a number."},
      {R"("nan")", "x='nan' is not a number."}, {R"("")", "x='' is not a number."},
      {"null", "x=None is not a number."},     {"[1]", "x=[1] is not a number."},
      {R"({"a": 1})", "x={'a': 1} is not a number."}, {R"("1_000")", "x='1_000' is not a number."},
      {R"("\u00e9")", "x='\u00e9' is not a number."},
  };
  for (const auto& [value, msg] : refused) {
    SCOPED_TRACE(value);
    EXPECT_EQ(run("probe", std::string(R"({"x": )") + value + "}").message, msg);
  }
  // A repeated name keeps its first position and its last value.
  Outcome twice;
  solve(twice, pack(), "hyp", {{"b", InputValue::integer(4)}, {"a", InputValue::integer(1)}, {"b", InputValue::integer(9)}},
        std::nullopt);
  // b is first given as 4 and last as 9, so si holds b = 9 ahead of a.
  ASSERT_EQ(twice.si.size(), 2u);
  EXPECT_EQ(twice.si[0], (std::pair<std::string, double>{"b", 9}));
  EXPECT_EQ(twice.si[1], (std::pair<std::string, double>{"a", 1}));
}

TEST(Solve, InfiniteSiValueIsWrittenAsNull) {
  // An infinite SI value cannot be a JSON number, so it is serialised as null inside si.
  Outcome o = run("probe", R"({"x": "1e400"})");
  EXPECT_NE(outcome_to_text(o).find(R"("si":[["x",null]])"), std::string::npos) << outcome_to_text(o);
}

TEST(Solve, WholeNumberKinds) {
  // n has the integer kind, so 2.5 is refused. By then all three inputs are in si and solved_for
  // already names term. 3.0 counts as whole and gives 1 + (3 - 1) * 2 = 5. 1e400 is refused as not
  // finite.
  Outcome frac = run("arithmetic_sequence", R"({"a": 1, "d": 2, "n": 2.5})");
  EXPECT_EQ(frac.outcome, "INVALID_INPUT");
  EXPECT_EQ(frac.message, "Term and partial sum of an arithmetic sequence: n must be a whole number.");
  EXPECT_EQ(frac.solved_for, "term");
  EXPECT_EQ(frac.si.size(), 3u);
  Outcome whole = run("arithmetic_sequence", R"({"a": 1, "d": 2, "n": 3.0})");
  EXPECT_EQ(whole.outcome, "SOLVED");
  EXPECT_EQ(whole.value, 5);
  EXPECT_EQ(run("arithmetic_sequence", R"({"a": 1, "d": 2, "n": 1e400})").message,
            "Term and partial sum of an arithmetic sequence: n must be a finite number.");
}

TEST(Solve, Conditions) {
  EXPECT_EQ(run("cond", R"({"x": 0})").outcome, "SOLVED");
  EXPECT_EQ(run("cond", R"({"x": 10})").outcome, "SOLVED");
  // != is judged with a tolerance: 1 + 1e-13 counts as equal and fails, while 1 + 2e-12 counts as
  // different and passes.
  EXPECT_EQ(run("cond", R"({"x": 1.0000000000001})").message,
            "Conditions: the condition x != 1 does not hold for these inputs.");
  // The boundary values 0 and 10 passed above because the operators are >= and <=.
  EXPECT_EQ(run("cond", R"({"x": 1.000000000002})").outcome, "SOLVED");
  EXPECT_EQ(run("cond", R"({"x": -1})").message, "Conditions: the condition x >= 0 does not hold for these inputs.");
  EXPECT_EQ(run("cond", R"({"x": 10.5})").message, "Conditions: the condition x <= 10 does not hold for these inputs.");
  // nan/1 reads as NaN and is refused as not finite before any condition is judged.
  EXPECT_EQ(run("cond", R"({"x": "nan/1"})").message, "Conditions: x must be a finite number.");
  // An unrecognised operator such as => still loads, and its condition is reported as not holding.
  EXPECT_EQ(run("badop", R"({"x": 1})").message, "Bad operator: the condition x => 0 does not hold for these inputs.");
}

// Builds a package with one procedure F, input x and output y, from the given expression and
// equations texts. A load failure is recorded and an empty Pack is returned.
Pack formula_pack(const std::string& expr, const std::string& equations) {
  std::string text = R"({"kinds": {}, "relations": [], "procedures": [{"key": "f", "name": "F", "primary": "y",
      "inputs": [{"symbol": "x", "kind": "number", "meaning": "x"}],
      "outputs": [{"symbol": "y", "kind": "number", "meaning": "y", "expr": )" + expr +
                     R"(}], "equations": )" + equations + "}]}";
  auto p = load_pack(text);
  if (!p) ADD_FAILURE() << p.error().message;
  return p ? std::move(*p) : Pack();
}

TEST(Solve, FormulaOutputs) {
  const std::string none = "[]";
  // 0.1^400 is about 1e-400, below the smallest double, and the message gives its rough size.
  Outcome tiny = run(formula_pack(R"({"^": [{"s": "x"}, {"n": 400}]})", none), "f", R"({"x": 0.1})");
  EXPECT_EQ(tiny.message,
            "F: with these inputs, y comes out at about 1e-400, smaller than the smallest number this program can "
            "represent (about 1e-308): it is effectively zero.");
  // 1e-310 times 1e-10 is about 1e-320: a subnormal result is still refused, and its size is
  // reported.
  Outcome sub = run(formula_pack(R"({"*": [{"s": "x"}, {"n": 1e-10}]})", none), "f", R"({"x": 1e-310})");
  EXPECT_EQ(sub.outcome, "INVALID_INPUT");
  EXPECT_NE(sub.message.find("about 1e-32"), std::string::npos) << sub.message;
  Outcome zero = run(formula_pack(R"({"*": [{"s": "x"}, {"n": 0}]})", none), "f", R"({"x": 5})");
  EXPECT_EQ(zero.outcome, "SOLVED");
  EXPECT_EQ(zero.value, 0);
  Outcome negzero = run(formula_pack(R"({"*": [{"s": "x"}, {"n": -1}]})", none), "f", R"({"x": 0})");
  ASSERT_EQ(negzero.values.size(), 1u);
  // -1 * 0 gives negative zero, but the answer reports 0.0 with the sign cleared.
  EXPECT_EQ(negzero.values[0].value.text(), "0.0");
  EXPECT_FALSE(std::signbit(*negzero.value));
  Outcome complex = run(formula_pack(R"({"f": "log", "a": [{"s": "x"}]})", none), "f", R"({"x": -1})");
  // log of -1 has no real value, and the outcome still names the output it was solving for.
  EXPECT_EQ(complex.message, "F: y has no real value for these inputs.");
  EXPECT_EQ(complex.solved_for, "y");
  const char* internal = "Internal error: this is a defect in the engine, not a property of your question. Please "
                         "report it with the question.";
  // A formula naming an unknown symbol, or an output with no formula, is treated as an engine
  // defect and gets the fixed internal message.
  EXPECT_EQ(run(formula_pack(R"({"s": "nope"})", none), "f", R"({"x": 1})").message, internal);
  // x^-1 at 0 is infinite and is refused as beyond the representable range.
  EXPECT_EQ(run(formula_pack(R"({"^": [{"s": "x"}, {"n": -1}]})", none), "f", R"({"x": 0})").message,
            "F: with these inputs, y cannot be computed within the range of numbers this program can represent "
            "(about 1.8e308).");
  EXPECT_EQ(run(formula_pack("null", none), "f", R"({"x": 1})").message, internal);
}

TEST(Solve, EquationsVerify) {
  const std::string y = R"({"s": "x"})";
  // An equation that holds exactly passes. One off by 1 is withheld with a fixed message, and one
  // naming the unknown symbol zz is withheld because it cannot be evaluated.
  Outcome exact = run(formula_pack(y, R"([{"lhs": {"s": "y"}, "rhs": {"s": "x"}}])"), "f", R"({"x": 2})");
  EXPECT_EQ(exact.outcome, "SOLVED");
  Outcome wrong = run(formula_pack(y, R"([{"lhs": {"s": "y"}, "rhs": {"+": [{"s": "x"}, {"n": 1}]}}])"), "f",
                      R"({"x": 2})");
  EXPECT_EQ(wrong.outcome, "INTERNAL_ERROR");
  EXPECT_EQ(wrong.message, "I computed a value but it did not pass the checks, so I am not showing it.");
  Outcome unevaluable = run(formula_pack(y, R"([{"lhs": {"s": "zz"}, "rhs": {"s": "x"}}])"), "f", R"({"x": 2})");
  EXPECT_EQ(unevaluable.outcome, "INTERNAL_ERROR");
  Outcome nan_term = run(formula_pack(y, R"([{"lhs": {"q": [0, 0]}, "rhs": {"s": "x"}}])"), "f", R"({"x": 2})");
  // An equation that evaluates to NaN cannot vouch for the answer: it is withheld.
  EXPECT_EQ(nan_term.outcome, "INTERNAL_ERROR");
  // Relative residual: 1e-10 off at the scale of 1e3 passes, 1e-6 off does not.
  Outcome close = run(formula_pack(y, R"([{"lhs": {"s": "y"}, "rhs": {"+": [{"s": "x"}, {"n": 1e-7}]}}])"), "f",
                      R"({"x": 1000})");
  // The formula gives y = x, so the rhs sits 1e-7 away from 1000, a relative 1e-10, and passes. At
  // 1e-2 away, a relative 1e-5, it fails.
  EXPECT_EQ(close.outcome, "SOLVED");
  Outcome far = run(formula_pack(y, R"([{"lhs": {"s": "y"}, "rhs": {"+": [{"s": "x"}, {"n": 1e-2}]}}])"), "f",
                    R"({"x": 1000})");
  EXPECT_EQ(far.outcome, "INTERNAL_ERROR");
}

// Formulas look their symbols up by place in the procedure's table; a place that no longer
// fits the procedure (a record changed after loading) must still find the symbol by name.
TEST(Solve, FormulaSymbolsByPlace) {
  Pack moved = *load_pack(kPackage);
  for (Procedure& p : moved.procedures)  // a and d trade places, the trees keep theirs
    if (p.key == "arithmetic_sequence") std::swap(p.inputs[0], p.inputs[1]);
  const std::string request = R"({"a": 1, "d": 2, "n": 3})";
  EXPECT_EQ(run(moved, "arithmetic_sequence", request).value, 5);  // 1 + (3 - 1) * 2
  EXPECT_EQ(outcome_to_text(run(moved, "arithmetic_sequence", request)),
            outcome_to_text(run("arithmetic_sequence", request)));

  // An output named like an input takes its place in the equations: x + 1 = 3 holds for x = 2
  // only when the equation sees the output.
  auto same_name = load_pack(R"({"kinds": {}, "relations": [], "procedures": [{"key": "f", "name": "F", "primary": "x",
      "inputs": [{"symbol": "x", "kind": "number", "meaning": "x"}],
      "outputs": [{"symbol": "x", "kind": "number", "meaning": "x", "expr": {"+": [{"s": "x"}, {"n": 1}]}}],
      "equations": [{"lhs": {"s": "x"}, "rhs": {"n": 3}}]}]})");
  ASSERT_TRUE(same_name) << same_name.error().message;
  EXPECT_EQ(run(*same_name, "f", R"({"x": 2})").outcome, "SOLVED");
  EXPECT_EQ(run(*same_name, "f", R"({"x": 5})").outcome, "INTERNAL_ERROR");

  // More symbols than the table keeps in place: 13 inputs summed, each counted once.
  std::string inputs, terms, request13;
  // Each input vi is 2^i, so the sum is 8191 only if every one of the 13 symbols is read once,
  // from its own value.
  for (int i = 0; i < 13; ++i) {
    std::string name = "v" + std::to_string(i);
    inputs += std::string(i ? "," : "") + R"({"symbol": ")" + name + R"(", "kind": "number", "meaning": "v"})";
    terms += std::string(i ? "," : "") + R"({"s": ")" + name + R"("})";
    request13 += std::string(i ? "," : "") + "\"" + name + "\": " + std::to_string(1 << i);
  }
  auto wide = load_pack(R"({"kinds": {}, "relations": [], "procedures": [{"key": "w", "name": "W", "primary": "s", "inputs": [)" +
                        inputs + R"(], "outputs": [{"symbol": "s", "kind": "number", "meaning": "s", "expr": {"+": [)" +
                        terms + R"(]}}], "equations": [{"lhs": {"s": "s"}, "rhs": {"+": [)" + terms + "]}}]}]}");
  ASSERT_TRUE(wide) << wide.error().message;
  Outcome sum = run(*wide, "w", "{" + request13 + "}");
  EXPECT_EQ(sum.outcome, "SOLVED");
  EXPECT_EQ(sum.value, 8191);  // 2^13 - 1
  // Twelve of the thirteen inputs are missing, so nothing is computed.
  EXPECT_EQ(run(*wide, "w", R"({"v0": 1})").outcome, "NEEDS_INPUT");
}

TEST(Solve, ChoiceInputsOfAFormulaProcedureAreCoerced) {
  Outcome o = run("formula", R"({"x": 2, "which": " plain "})");
  // " plain " is trimmed and folded to Plain. Choices are not put in si, which holds only x.
  EXPECT_EQ(o.outcome, "SOLVED");
  EXPECT_EQ(o.si.size(), 1u);
  EXPECT_EQ(run("formula", R"({"x": 2, "which": "third"})").message, "which: one of Plain, Other; got 'third'.");
  // null is quoted as None in the choice refusal.
  EXPECT_EQ(run("formula", R"({"x": 2, "which": null})").message, "which: one of Plain, Other; got None.");
}

TEST(Solve, UnsupportedTypeForAFormulaProcedure) {
  // The optional text input t is accepted by the package but refused once given to a formula
  // procedure.
  EXPECT_EQ(run("probe", R"({"x": 1, "t": "hello"})").message, "t: a text input is not supported by this build.");
}

TEST(Solve, Units) {
  // km becomes 3000 m. 20 °C becomes 293.15 K with the offset. dT has a difference kind, so 5 degC
  // becomes 5 K with no offset. The answer's unit is the output kind's unit, m.
  Outcome km = run("units", R"({"L": "3 km", "T": "20 \u00b0C", "dT": "5 degC"})");
  EXPECT_EQ(km.outcome, "SOLVED");
  ASSERT_EQ(km.si.size(), 3u);
  EXPECT_EQ(km.si[0].second, 3000);
  EXPECT_EQ(km.si[1].second, 293.15);
  EXPECT_EQ(km.si[2].second, 5);
  EXPECT_EQ(km.unit, "m");
  EXPECT_EQ(km.values.at(0).unit, "m");
  // A bare number, or a leading-dot text, is taken as already in the kind's SI unit.
  EXPECT_EQ(run("units", R"({"L": 2})").si.at(0).second, 2);
  EXPECT_EQ(run("units", R"({"L": ".5"})").si.at(0).second, 0.5);
  // A unit of the wrong dimension is refused, naming the kind's unit. An unreadable value gets an
  // example built from 3 and that unit. The kind name temp_change is written with a space.
  const std::pair<const char*, const char*> refused[] = {
      {R"({"L": "3 s"})", "L is a length: its unit must be like m, not 's'."},
      {R"({"L": "abc"})", "cannot read L='abc': give a number and a unit of length (e.g. '3 m')."},
      {R"({"L": "3 xyz"})", "cannot read L='3 xyz': give a number and a unit of length (e.g. '3 m')."},
      {R"({"L": true})", "cannot read L=True: give a number and a unit of length (e.g. '3 m')."},
      {R"({"L": 1, "dT": "5 m"})", "dT is a temp change: its unit must be like K, not 'm'."},
      {R"({"L": 1, "dT": [5]})", "cannot read dT=[5]: give a number and a unit of temp change (e.g. '3 K')."},
  };
  for (const auto& [inputs, msg] : refused) {
    SCOPED_TRACE(inputs);
    EXPECT_EQ(run("units", inputs).message, msg);
  }
}

TEST(ReadValueWithUnit, SplitsNumberAndUnit) {
  struct Case {
    InputValue in;
    std::optional<std::pair<double, std::string>> want;
  };
  // A leading number is split from the rest, which becomes the unit. With no unit the default is
  // returned. 2e reads as 2 with unit e, so an exponent needs digits. Blank text, a unit alone, a
  // lone . or -, and JSON values give nothing.
  const Case cases[] = {
      {InputValue::text("3 km"), std::pair{3.0, std::string("km")}},
      {InputValue::text("-2.5e3 m/s"), std::pair{-2500.0, std::string("m/s")}},
      {InputValue::text(".5"), std::pair{0.5, std::string("dflt")}},
      {InputValue::text("2 e"), std::pair{2.0, std::string("e")}},
      {InputValue::text("2e"), std::pair{2.0, std::string("e")}},
      {InputValue::text("  +4kg  "), std::pair{4.0, std::string("kg")}},
      {InputValue::text("5."), std::pair{5.0, std::string("dflt")}},
      {InputValue::integer(7), std::pair{7.0, std::string("dflt")}},
      {InputValue::flt(1.5), std::pair{1.5, std::string("dflt")}},
      {InputValue::text("   "), std::nullopt},
      {InputValue::text("km"), std::nullopt},
      {InputValue::text("."), std::nullopt},
      {InputValue::text("-"), std::nullopt},
      {InputValue::json(Json::boolean(true)), std::nullopt},
      {InputValue::json(Json()), std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(input_value_text(c.in));
    EXPECT_EQ(read_value_with_unit(c.in, "dflt"), c.want);
  }
}

TEST(Solve, NativeHookOutcomes) {
  ArgMap seen;
  // Each call builds a pack whose hook records the arguments it was given and returns three
  // entries, one of them not a declared output, with the given residual.
  auto checked = [&](double residual) {
    return with_hook([&seen, residual](const std::string& key, const ArgMap& args) {
      EXPECT_EQ(key, "nat");
      seen = args;
      NativeOutcome::Checked c;
      c.entries = {{"first", Json::number(1.5)}, {"main", Json::number(int64_t{42})}, {"extra", Json::string("x")}};
      c.residual = residual;
      return NativeOutcome{c};
    });
  };
  Pack ok = checked(0);
  // "2" becomes the number 2, and "1,0" for the integer k becomes 10 as the comma is dropped. FAST
  // becomes the choice Fast. v is absent, so the hook sees three arguments. The value is the
  // primary output main with its kind's unit m. The phrase shown is the first output's meaning.
  // The extra entry is kept with an empty unit.
  Outcome o = run(ok, "nat", R"({"x": "2", "k": "1,0", "mode": "FAST"})");
  EXPECT_EQ(o.outcome, "SOLVED");
  EXPECT_EQ(o.value, 42);
  EXPECT_EQ(o.unit, "m");
  EXPECT_EQ(o.phrase, "the first output");
  EXPECT_EQ(outcome_to_json(o).find("values")->dump(), R"([["first",1.5,""],["main",42,"m"],["extra","x",""]])");
  ASSERT_EQ(seen.size(), 3u);
  EXPECT_EQ(seen.at("x"), ArgValue::number(2));
  EXPECT_EQ(seen.at("k"), ArgValue::integer(10));
  EXPECT_EQ(seen.at("mode"), ArgValue::text("Fast"));
  EXPECT_EQ(o.si.size(), 1u);  // coerced inputs do not enter the SI list

  // A residual of 1e-9 is accepted. Anything above it, NaN or infinity withholds the value. The
  // withheld outcome still carries unit, solved_for, si and the procedure texts, with value null.
  EXPECT_EQ(run(checked(1e-9), "nat", R"({"x": 1, "k": 1})").outcome, "SOLVED");
  for (double r : {1.0000001e-9, std::numeric_limits<double>::quiet_NaN(), kInf}) {
    SCOPED_TRACE(r);
    Outcome bad = run(checked(r), "nat", R"({"x": 1, "k": 1})");
    EXPECT_EQ(bad.outcome, "INTERNAL_ERROR");
    EXPECT_EQ(outcome_to_text(bad),
              R"({"outcome":"INTERNAL_ERROR","message":"I computed a value but it did not pass the checks, so I am not )"
              R"(showing it.","value":null,"unit":"m","solved_for":"main","si":[["x",1.0]],"target":"main",)"
              R"("phrase":"the first output","assumptions":["none"],"name":"Native","equation":"native method"})");
  }

  // A refusal becomes INVALID_INPUT, prefixed with the procedure's name and given a full stop.
  Pack refusing = with_hook([](const std::string&, const ArgMap&) { return NativeOutcome{NativeOutcome::Refused{"k is too big"}}; });
  Outcome refused = run(refusing, "nat", R"({"x": 1, "k": 1})");
  EXPECT_EQ(refused.outcome, "INVALID_INPUT");
  EXPECT_EQ(refused.message, "Native: k is too big.");
  EXPECT_EQ(refused.solved_for, "main");

  Pack silent = with_hook([](const std::string&, const ArgMap&) { return NativeOutcome{NativeOutcome::NoAnswer{}}; });
  // NoAnswer from the hook and a pack with no hook both end as INTERNAL_ERROR.
  EXPECT_EQ(run(silent, "nat", R"({"x": 1, "k": 1})").outcome, "INTERNAL_ERROR");
  EXPECT_EQ(run(pack(), "nat", R"({"x": 1, "k": 1})").outcome, "INTERNAL_ERROR");  // no hook set
}

// The plain road of the native hook: what it was given and what the hook was given.
struct PlainRoadLog {
  // The SI numbers handed to the plain road, in the order it received them.
  SiList numbers;
  // The choices handed to the plain road, each as the package spells it.
  std::vector<std::pair<std::string, std::string>> choices;
  // The arguments the hook last received, in its map's iteration order.
  ArgMap args;
  // How often each road was entered since the log was last cleared.
  int number_calls = 0, hook_calls = 0;
};
// logged_plain_road is a free function and cannot capture, so it reports through these globals.
// Each test case clears them first.
PlainRoadLog number_log;
// Chooses whether the plain road answers or declines, so that the fall-through to the hook can be
// tested.
bool number_road_answers = true;

// Records what it was given. Then it either declines by returning false, or answers s as the sum
// of the SI numbers with residual 0.
bool logged_plain_road(const Procedure& proc, const PlainInputs& inputs, ValueList& values,
                       double& residual) {
  EXPECT_EQ(proc.key, "natnum");
  ++number_log.number_calls;
  number_log.numbers = inputs.numbers;
  number_log.choices.assign(inputs.choices.begin(), inputs.choices.end());
  if (!number_road_answers) return false;
  double sum = 0;
  for (const auto& [symbol, x] : inputs.numbers) sum += x;
  values.push_back({"s", Json::number(sum)});
  residual = 0;
  return true;
}

TEST(Solve, PlainRoadOfTheNativeHook) {
  Pack p = with_hook([](const std::string&, const ArgMap& args) {
    ++number_log.hook_calls;
    number_log.args = args;
    NativeOutcome::Checked c;
    c.entries = {{"s", Json::number(-1.0)}};
    return NativeOutcome{c};
  });
  p.native_plain = logged_plain_road;
  // natnum is given plain road 0. Every other procedure gets -1, so nat at the end goes only to
  // the hook.
  for (Procedure& proc : p.procedures) proc.plain_road = proc.key == "natnum" ? 0 : -1;

  // Every input a number or a choice: the plain road answers, numbers in SI units and
  // choices as the package spells them; the hook is not asked.
  number_log = {};
  number_road_answers = true;
  // b and how are each given twice. The last values, 4 and fast, win, and the first positions are
  // kept, so si lists b before L. The sum is 4 + 3000 = 3004 m.
  Outcome o = run(p, "natnum", R"({"b": 2, "how": "SLOW", "L": "3 km", "b": "4", "how": "fast"})");
  EXPECT_EQ(outcome_to_json(o).find("values")->dump(), R"([["s",3004.0,"m"]])");
  EXPECT_EQ(o.value, 3004);
  EXPECT_EQ(o.unit, "m");
  EXPECT_EQ(o.si, (SiList{{"b", 4}, {"L", 3000}}));
  EXPECT_EQ(number_log.numbers, o.si);
  EXPECT_EQ(number_log.choices, (std::vector<std::pair<std::string, std::string>>{{"how", "Fast"}}));
  EXPECT_EQ(number_log.hook_calls, 0);

  // Declined: the hook is given the same inputs as arguments, in the order first given.
  number_log = {};
  number_road_answers = false;
  Outcome declined = run(p, "natnum", R"({"b": 2, "how": "SLOW", "L": "3 km", "b": "4", "how": "fast"})");
  // The hook's answer of -1 is returned. Its arguments hold the SI numbers and the folded choice,
  // in the order first given.
  EXPECT_EQ(declined.value, -1);
  EXPECT_EQ(number_log.number_calls, 1);
  ASSERT_EQ(number_log.hook_calls, 1);
  std::vector<std::string> order;
  for (const auto& [symbol, v] : number_log.args) order.push_back(symbol);
  EXPECT_EQ(order, (std::vector<std::string>{"b", "how", "L"}));
  EXPECT_EQ(number_log.args.at("b"), ArgValue::number(4));
  EXPECT_EQ(number_log.args.at("how"), ArgValue::text("Fast"));
  EXPECT_EQ(number_log.args.at("L"), ArgValue::number(3000));

  // A request that stops before the procedure, or one with inputs of other types, never
  // reaches the number road.
  number_log = {};
  // None of these reach the plain road: the inputs are missing, a unit is wrong, a value is
  // infinite, or a choice is unknown. nat has no plain road, so its request is the only hook call
  // since the log was cleared.
  EXPECT_EQ(run(p, "natnum", R"({"b": 2})").outcome, "NEEDS_INPUT");
  EXPECT_EQ(run(p, "natnum", R"({"b": 2, "L": "3 kg"})").outcome, "INVALID_INPUT");
  EXPECT_EQ(run(p, "natnum", R"({"b": 2, "L": "1e999"})").outcome, "INVALID_INPUT");
  EXPECT_EQ(run(p, "natnum", R"({"b": 2, "L": 1, "how": "sideways"})").outcome, "INVALID_INPUT");
  EXPECT_EQ(run(p, "natnum", R"({"L": 1, "how": "slow"})").outcome, "NEEDS_INPUT");
  EXPECT_EQ(run(p, "nat", R"({"x": 1, "k": 1})").outcome, "SOLVED");
  EXPECT_EQ(number_log.number_calls, 0);
  EXPECT_EQ(number_log.hook_calls, 1);
}

// A pack that is never freed keeps its records' texts for the answers it made, and so does
// one that is: an answer outlives its package either way.
TEST(Solve, AnswersKeepTheirTextsAfterThePack) {
  // Records kept forever stay reachable for the rest of the run, as the built-in model's do
  // (from a pack that is never destroyed), so that the leak checker sees them held, not lost.
  static auto* kept_forever = new std::vector<Pack>;
  // The loop runs once with a pack that is freed at the end of the block and once with one whose
  // records are kept. The outcome's texts must stay readable after the block either way.
  for (bool forever : {false, true}) {
    SCOPED_TRACE(forever);
    Outcome o;
    {
      Pack p = *load_pack(kPackage);
      if (forever) {
        keep_records_forever(p);
        kept_forever->push_back(p);
      }
      Pack copy = p;
      solve(o, copy, "hyp", inputs_of(R"({"a": 3, "b": 4})"), std::nullopt);
    }
    EXPECT_EQ(o.name, "Hypotenuse");
    EXPECT_EQ(o.equation, "c = sqrt(a^2 + b^2)");
    EXPECT_EQ(o.phrase, "the hypotenuse");
    // The copy's assumptions are read after the original outcome is reset, so the copy must stand
    // on its own.
    Outcome copy = o;
    o = Outcome();
    EXPECT_EQ(copy.assumptions.get(), (std::vector<std::string>{"a right angle"}));
  }
}

TEST(Solve, NativeCoercionMessages) {
  Pack p = with_hook([](const std::string&, const ArgMap&) { return NativeOutcome{NativeOutcome::NoAnswer{}}; });
  // A bound, an unknown choice, a bad integer text and a non-vector each get a message ending in a
  // full stop. Missing k is reported with the example. When k is unreadable, the message names k
  // even when x is listed after it.
  const std::pair<const char*, const char*> cases[] = {
      {R"({"x": 1, "k": "abc"})", "k: 'abc' is not a number."},
      {R"({"x": 1, "k": 61})", "k: must be at most 60, got 61."},
      {R"({"x": 1, "k": 1, "v": 5})", "v: expected a vector, got 5."},
      {R"({"x": 1, "k": 1, "mode": "medium"})", "mode: one of Fast, slow; got 'medium'."},
      {R"({"x": 1, "k": "x"})", "k: 'x' is not a number."},
      {R"({"x": 1})", "nat needs k (k count). Example: solve('nat', x=1, k=2)."},
      {R"({"k": "bad", "x": 1})", "k: 'bad' is not a number."},
  };
  for (const auto& [inputs, msg] : cases) {
    SCOPED_TRACE(inputs);
    EXPECT_EQ(run(p, "nat", inputs).message, msg);
  }
}

// verify_answer is called directly with values, residual 0 and an empty si. A list as the primary
// output still solves, but without a numeric value, and an empty si is left out of the text. A
// primary of 1e400 gets no value either. A procedure with no outputs or assumptions serialises
// neither phrase nor assumptions, and its unit is empty.
TEST(VerifyAnswer, PrimaryValueAndShape) {
  const Procedure& nat = *find_capability(pack().procedures, "nat");
  Outcome list_primary = verify_answer(nat, {{"main", parse("[1, 2]"), "m"}}, 0, {}, pack());
  EXPECT_EQ(list_primary.outcome, "SOLVED");
  EXPECT_FALSE(list_primary.value.has_value());
  EXPECT_EQ(outcome_to_text(list_primary).find("\"si\""), std::string::npos);
  Outcome huge = verify_answer(nat, {{"main", Json::number_text("1e400"), "m"}}, 0, {}, pack());
  EXPECT_FALSE(huge.value.has_value());
  const Procedure& nothing = *find_capability(pack().procedures, "nothing");
  Outcome bare = verify_answer(nothing, {}, 0, {}, pack());
  std::string text = outcome_to_text(bare);
  EXPECT_EQ(text.find("phrase"), std::string::npos);
  EXPECT_EQ(text.find("assumptions"), std::string::npos);
  EXPECT_EQ(bare.unit, "");
}

TEST(ValueTexts, PythonLikeTexts) {
  // Python repr forms: True, False and None, single-quoted strings unless the text holds a quote,
  // 1e400 as nan, -0 as the integer 0, and 2^63 as a float because it passes the int64 range.
  EXPECT_EQ(json_value_text(parse(R"({"a": [1, 2.5, "x"], "b": null})")), "{'a': [1, 2.5, 'x'], 'b': None}");
  EXPECT_EQ(json_value_text(parse("true")), "True");
  EXPECT_EQ(json_value_text(parse("false")), "False");
  EXPECT_EQ(json_value_text(parse(R"("it's")")), "\"it's\"");
  EXPECT_EQ(json_value_text(parse("1e400")), "nan");
  EXPECT_EQ(json_value_text(parse("2.0")), "2.0");
  EXPECT_EQ(json_value_text(parse("-0")), "0");
  EXPECT_EQ(json_value_text(parse("9223372036854775808")), "9.223372036854776e+18");
  EXPECT_EQ(json_value_text(parse("[]")), "[]");
  EXPECT_EQ(json_value_text(parse("{}")), "{}");
  EXPECT_EQ(input_value_text(InputValue::flt(0.1)), "0.1");
  EXPECT_EQ(input_value_text(InputValue::integer(5)), "5");
  EXPECT_EQ(input_value_text(InputValue::text("3 kg")), "'3 kg'");
}

TEST(JsonToInput, ConvertsRequestValues) {
  auto in = [](const char* t) { return json_to_input(parse(t)); };
  // Integers that fit in int64, including -0 and INT64_MIN, stay integers. Any fraction or
  // exponent gives a float. 2^63 becomes a float, underflow becomes 0 and overflow NaN. Strings
  // become text, and other JSON stays JSON.
  EXPECT_EQ(in("-0").as_integer(), 0);
  EXPECT_EQ(in("-9223372036854775808").as_integer(), INT64_MIN);
  EXPECT_EQ(in("2").as_integer(), 2);
  EXPECT_EQ(in("2.0").as_float(), 2.0);
  EXPECT_EQ(in("2e0").as_float(), 2.0);
  EXPECT_EQ(in("0.1").as_float(), 0.1);
  EXPECT_EQ(in("1e-400").as_float(), 0.0);
  EXPECT_EQ(in("9223372036854775808").as_float(), 9.223372036854776e18);
  EXPECT_TRUE(std::isnan(in("1e400").as_float()));
  EXPECT_EQ(in(R"("12")").as_text(), "12");
  EXPECT_TRUE(in("null").is_json());
  EXPECT_TRUE(in("[1]").as_json().is_array());
}

TEST(RequestCacheKey, KeyInputsAndTarget) {
  // The key is an array of the key, the inputs as written (3.50 keeps its digits) and the target.
  // Other fields are ignored, and an absent target equals null.
  EXPECT_EQ(request_cache_key(parse(R"({"key": "hyp", "inputs": {"a": 3.50, "b": 4}, "budget": 9})")),
            R"(["hyp",{"a":3.50,"b":4},null])");
  EXPECT_EQ(request_cache_key(parse(R"({"key": "hyp", "inputs": {}})")),
            request_cache_key(parse(R"({"key": "hyp", "inputs": {}, "target": null, "ms": 5})")));
  // Input order counts, so the same inputs in another order give another key.
  EXPECT_NE(request_cache_key(parse(R"({"key": "k", "inputs": {"a": 1, "b": 2}})")),
            request_cache_key(parse(R"({"key": "k", "inputs": {"b": 2, "a": 1}})")));
  // A request that is not an object gives a key of three nulls.
  EXPECT_EQ(request_cache_key(parse("[1]")), "[null,null,null]");
}

TEST(AnswerCacheSlot, OnePerThread) {
  // The same thread gets the same slot each time. Another thread gets a different slot that starts
  // empty.
  auto* slot = answer_cache_slot();
  ASSERT_NE(slot, nullptr);
  EXPECT_EQ(slot, answer_cache_slot());
  *slot = CachedAnswer{run("hyp", R"({"a": 3, "b": 4})"), "key", 17};
  std::optional<CachedAnswer>* other = nullptr;
  bool other_empty = false;
  std::thread t([&] {
    other = answer_cache_slot();
    other_empty = other && !other->has_value();
  });
  t.join();
  EXPECT_NE(other, slot);
  EXPECT_TRUE(other_empty);
  EXPECT_EQ((*answer_cache_slot())->steps, 17u);
  // The slot is cleared so that later tests on this thread start with no cached answer.
  slot->reset();
}

TEST(Solve, MalformedRequestsNeverCrash) {
  // Deeply nested and odd values reach the messages as text, never as a failure.
  std::string nested(100, '[');
  nested += std::string(100, ']');
  // A 100-deep nested array is read as text for the message, not refused by a recursion failure.
  EXPECT_EQ(run("probe", R"({"x": )" + nested + "}").outcome, "INVALID_INPUT");
  // A default input under an empty name is reported as an unknown name, ''.
  InputPairs pairs{{"", InputValue()}};
  Outcome o;
  solve(o, pack(), "hyp", pairs, std::nullopt);
  EXPECT_EQ(o.message, "'' is not an input of hyp. It takes: a (leg a), b (leg b).");
  // Squares past the range with a hypotenuse that fits are answered; one that does not fit is refused.
  EXPECT_EQ(run("hyp", R"({"a": 1e308, "b": 1e308})").outcome, "SOLVED");
  // sqrt(2) * 1.5e308 is about 2.1e308, past the largest double of about 1.8e308, so this
  // hypotenuse cannot be represented.
  EXPECT_EQ(run("hyp", R"({"a": 1.5e308, "b": 1.5e308})").outcome, "INVALID_INPUT");
}

}  // namespace
}  // namespace qz
