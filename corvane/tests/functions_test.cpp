// Functions and polynomial equations: quadratic to quartic roots, the discriminant,
// formulas in x, lines, transformations and domains.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "corvane/lib.hpp"
#include "corvane/native.hpp"
#include "qz/engine.hpp"
#include "qz/pympf.hpp"

namespace corvane {
namespace {

using namespace qz;

PyValue F(double x) { return PyValue::flt(x); }
PyValue S(const char* s) { return PyValue::str(s); }
PyValue B(bool b) { return PyValue::boolean(b); }
PyValue N() { return PyValue::none(); }

using Named = std::vector<std::pair<const char*, PyValue>>;

const char* const kFamily[] = {
    "quadratic_roots", "quadratic_discriminant", "cubic_roots", "quartic_roots",
    "evaluate_function", "composite_function_value", "piecewise_evaluate", "line_intercepts",
    "inverse_linear_function", "graph_transformation_point", "distance_point_to_line", "domain_sqrt_over_linear",
};

bool in_family(const std::string& key) {
  for (const char* k : kFamily)
    if (key == k) return true;
  return false;
}

const NativeRow* find_row(const std::string& key) {
  for (const NativeRow& r : native_rows())
    if (key == r.key) return &r;
  return nullptr;
}

PyValue dict_from(const Named& entries) {
  DictEntries d;
  for (const auto& [k, v] : entries) d.emplace_back(S(k), v);
  return PyValue::dict(std::move(d));
}

// The procedure's arguments in call order: the given inputs, the row's defaults for the rest.
ValueVec call_args(const NativeRow& row, const Named& given) {
  ValueVec args;
  for (const InputSlot& slot : row.inputs) {
    PyValue v = slot.make_default ? slot.make_default() : PyValue::none();
    for (const auto& [k, x] : given)
      if (std::string(k) == slot.symbol) v = x;
    args.push_back(v);
  }
  return args;
}

// A value's repr; "!Kind:message" for a Value error, "!Kind" for the other kinds.
std::string result_text(const PyResult& r) {
  if (r) return value_repr(*r);
  std::string s = std::string("!") + error_kind_name(r.error().kind);
  if (r.error().kind == ErrorKind::Value) s += ":" + r.error().message;
  return s;
}

// The residual as the harness takes it: "nan" when the check failed or gave NaN.
std::string residual_text_of(const PyResult& r) {
  if (!r) return "nan";
  Res<double> d = value_to_f64(*r);
  if (!d || std::isnan(*d)) return "nan";
  return value_repr(*r);
}

std::string describe(const char* key, const Named& inputs) {
  std::string s = key;
  for (const auto& [k, v] : inputs) s += std::string(" ") + k + "=" + value_repr(v);
  return s;
}

struct ProcCase {
  const char* key;
  Named inputs;          // as the request gives them (the check sees only these)
  const char* result;    // repr of the result dict, or "!Kind:message"
  const char* residual;  // repr of the check's residual; null for a refusal
};

// Float-only capabilities and the root finders, from reference arithmetic.
const ProcCase kCases[] = {
#include "functions_cases.inc"
};

struct JudgedAnswer {
  const char* key;
  Named inputs;
  Named outputs;
  const char* residual;
};

// Answers that are wrong, incomplete or undefined: the checks measure them.
const JudgedAnswer kJudged[] = {
#include "functions_judged.inc"
};

void expect_case(const ProcCase& c) {
  const NativeRow* r = find_row(c.key);
  ASSERT_NE(r, nullptr) << c.key;
  PyResult out = r->proc(call_args(*r, c.inputs));
  EXPECT_EQ(result_text(out), c.result) << describe(c.key, c.inputs);
  if (!c.residual || !out) return;
  EXPECT_EQ(residual_text_of(r->check(dict_from(c.inputs), *out)), c.residual) << describe(c.key, c.inputs);
}

TEST(FunctionRows, OneRowPerCapabilityWithItsInputsAndDefaults) {
  struct Slot {
    const char* symbol;
    const char* absent;  // repr of the default; null when required
  };
  const std::map<std::string, std::vector<Slot>> expected = {
      {"quadratic_roots", {{"a", nullptr}, {"b", nullptr}, {"c", nullptr}}},
      {"quadratic_discriminant", {{"a", nullptr}, {"b", nullptr}, {"c", nullptr}}},
      {"cubic_roots", {{"a", nullptr}, {"b", nullptr}, {"c", nullptr}, {"d", nullptr}}},
      {"quartic_roots", {{"a", nullptr}, {"b", nullptr}, {"c", nullptr}, {"d", nullptr}, {"e", nullptr}}},
      {"evaluate_function", {{"expression", nullptr}, {"x", nullptr}}},
      {"composite_function_value", {{"f", nullptr}, {"g", nullptr}, {"x", nullptr}, {"order", nullptr}}},
      {"piecewise_evaluate", {{"e1", nullptr}, {"left_rel", nullptr}, {"c", nullptr}, {"e2", nullptr}, {"x", nullptr}}},
      {"line_intercepts", {{"a", nullptr}, {"b", nullptr}, {"c", nullptr}}},
      {"inverse_linear_function", {{"a", nullptr}, {"b", nullptr}, {"y", "None"}}},
      {"graph_transformation_point",
       {{"x0", nullptr}, {"y0", nullptr}, {"A", "1.0"}, {"B", "1.0"}, {"h", "0.0"}, {"k", "0.0"}}},
      {"distance_point_to_line", {{"x0", nullptr}, {"y0", nullptr}, {"a", nullptr}, {"b", nullptr}, {"c", nullptr}}},
      {"domain_sqrt_over_linear",
       {{"a", nullptr}, {"b", nullptr}, {"c", nullptr}, {"d", nullptr}, {"root_in_denominator", "False"}}},
  };
  for (const auto& [key, slots] : expected) {
    const NativeRow* r = find_row(key);
    ASSERT_NE(r, nullptr) << key;
    ASSERT_EQ(r->inputs.size(), slots.size()) << key;
    for (size_t i = 0; i < slots.size(); ++i) {
      EXPECT_STREQ(r->inputs[i].symbol, slots[i].symbol) << key;
      if (!slots[i].absent) {
        EXPECT_EQ(r->inputs[i].make_default, nullptr) << key << " " << slots[i].symbol;
        continue;
      }
      ASSERT_NE(r->inputs[i].make_default, nullptr) << key << " " << slots[i].symbol;
      EXPECT_EQ(value_repr(r->inputs[i].make_default()), slots[i].absent) << key << " " << slots[i].symbol;
    }
  }
}

TEST(FunctionCapabilities, ProceduresAndChecksAgreeWithTheReferenceTable) {
  for (const ProcCase& c : kCases) expect_case(c);
}

TEST(FunctionCapabilities, ChecksJudgeOtherAnswers) {
  for (const JudgedAnswer& c : kJudged) {
    const NativeRow* r = find_row(c.key);
    ASSERT_NE(r, nullptr) << c.key;
    EXPECT_EQ(residual_text_of(r->check(dict_from(c.inputs), dict_from(c.outputs))), c.residual)
        << describe(c.key, c.inputs) << " judging" << describe("", c.outputs);
  }
}

// The root search raises the thread's working precision and gives it back on every way out.
TEST(FunctionCapabilities, RootSearchRestoresTheWorkingPrecision) {
  const NativeRow* cubic = find_row("cubic_roots");
  ASSERT_NE(cubic, nullptr);
  const uint64_t before = mp_prec();
  const std::vector<ValueVec> calls = {
      {F(1.0), F(-6.0), F(11.0), F(-6.0)},  // answers
      {F(0.0), F(1.0), F(1.0), F(1.0)},     // refused
      {F(1.0), F(-3.0), F(3.0), F(-1.0)},   // no convergence
  };
  for (const ValueVec& args : calls) {
    PyResult r = cubic->proc(args);
    EXPECT_EQ(mp_prec(), before) << result_text(r);
  }
  mp_set_prec(200);
  PyResult r = cubic->proc(calls[0]);
  EXPECT_EQ(mp_prec(), 200u);
  EXPECT_EQ(result_text(r), "{'x1': 1.0, 'x2': 2.0, 'x3': 3.0}");
  mp_set_prec(before);
}

// ---- through the dispatcher and the solve entry ----

ArgMap arg_map(const Named& given) {
  ArgMap m;
  for (const auto& [k, v] : given) {
    if (v.is(ValueKind::Bool))
      m.emplace(k, ArgValue::boolean(v.as_bool()));
    else if (v.is(ValueKind::Str))
      m.emplace(k, ArgValue::text(v.text()));
    else
      m.emplace(k, ArgValue::number(v.as_float()));
  }
  return m;
}

TEST(FunctionDispatch, DefaultsReachTheProcedureButNotTheCheck) {
  struct Case {
    const char* key;
    Named given;
    std::vector<std::pair<const char*, const char*>> entries;  // name, JSON text
  } cases[] = {
      {"graph_transformation_point", {{"x0", F(2.5)}, {"y0", F(-1.5)}}, {{"x_new", "2.5"}, {"y_new", "-1.5"}}},
      {"graph_transformation_point", {{"x0", F(2.0)}, {"y0", F(5.0)}, {"k", F(1.0)}}, {{"x_new", "2.0"}, {"y_new", "6.0"}}},
      {"inverse_linear_function", {{"a", F(4.0)}, {"b", F(-6.0)}}, {{"inv_slope", "0.25"}, {"inv_intercept", "1.5"}}},
      {"inverse_linear_function",
       {{"a", F(4.0)}, {"b", F(-6.0)}, {"y", F(0.0)}},
       {{"inv_slope", "0.25"}, {"inv_intercept", "1.5"}, {"value", "1.5"}}},
      {"domain_sqrt_over_linear",
       {{"a", F(-1.0)}, {"b", F(5.0)}, {"c", F(1.0)}, {"d", F(-5.0)}},
       {{"boundary", "5.0"}, {"side", "\"<=\""}, {"excluded", "5.0"}, {"domain", "\"(-inf, 5)\""}}},
      {"domain_sqrt_over_linear",
       {{"a", F(2.0)}, {"b", F(-4.0)}, {"c", F(0.0)}, {"d", F(1.0)}},
       {{"boundary", "2.0"}, {"side", "\">=\""}, {"excluded", "null"}, {"domain", "\"[2, inf)\""}}},
  };
  for (const Case& c : cases) {
    NativeOutcome o = dispatch_native(c.key, arg_map(c.given));
    ASSERT_TRUE(std::holds_alternative<NativeOutcome::Checked>(o.v)) << describe(c.key, c.given);
    const auto& checked = std::get<NativeOutcome::Checked>(o.v);
    ASSERT_EQ(checked.entries.size(), c.entries.size()) << describe(c.key, c.given);
    for (size_t i = 0; i < c.entries.size(); ++i) {
      EXPECT_EQ(checked.entries[i].first, c.entries[i].first) << describe(c.key, c.given);
      EXPECT_EQ(checked.entries[i].second.dump(), c.entries[i].second) << describe(c.key, c.given);
    }
    EXPECT_EQ(checked.residual, 0.0) << describe(c.key, c.given);
  }
}

Outcome solve_with(const char* key, const Named& given) {
  InputPairs pairs;
  for (const auto& [k, v] : given) {
    if (v.is(ValueKind::Str))
      pairs.emplace_back(k, InputValue::text(v.text()));
    else if (v.is(ValueKind::Bool))
      pairs.emplace_back(k, InputValue::json(Json::boolean(v.as_bool())));
    else
      pairs.emplace_back(k, InputValue::flt(v.as_float()));
  }
  Outcome out;
  solve(out, native_table(), key, pairs, std::nullopt);
  return out;
}

InputPairs form_inputs(const Json& inputs) {
  InputPairs pairs;
  for (const auto& [k, v] : inputs.members()) pairs.emplace_back(k, json_to_input(v));
  return pairs;
}

// Every documented question of the family that carries inputs, and each of its variants, is solved.
TEST(FunctionPackage, DocumentedQuestionsAreSolved) {
  const Pack& pack = native_table();
  std::set<std::string> seen;
  size_t solved = 0;
  for (const Json& form : pack.forms) {
    const Json* key = form.find("key");
    if (!key || !in_family(key->text())) continue;
    seen.insert(key->text());
    std::vector<std::pair<std::string, const Json*>> asked = {{form.find("q")->text(), form.find("inputs")}};
    for (const Json& check : form.find("checks")->items()) asked.emplace_back(check.find("q")->text(), check.find("inputs"));
    for (const auto& [q, inputs] : asked) {
      Outcome out;
      solve(out, pack, key->text(), form_inputs(*inputs), std::nullopt);
      EXPECT_EQ(out.outcome, "SOLVED") << q << ": " << out.message;
      ++solved;
    }
  }
  EXPECT_EQ(seen.size(), std::size(kFamily));
  EXPECT_GE(solved, 60u);
}

// The documented questions that are not answered, with the inputs their questions state.
TEST(FunctionPackage, DocumentedRefusalsGiveTheirOutcome) {
  struct Case {
    const char* question;
    const char* key;
    Named given;
    const char* outcome;
    const char* message;  // null: not compared
  } cases[] = {
      {"If f(x) = 1/x and g(x) = x - 2, find f(g(2)).", "composite_function_value",
       {{"f", S("1/x")}, {"g", S("x - 2")}, {"x", F(2.0)}, {"order", S("f(g(x))")}}, "INVALID_INPUT",
       "Value of a composite function: the composition is not defined at x = 2: division by zero."},
      {"Solve the cubic with a = 0, b = 1, c = 2, d = 1.", "cubic_roots",
       {{"a", F(0.0)}, {"b", F(1.0)}, {"c", F(2.0)}, {"d", F(1.0)}}, "INVALID_INPUT",
       "Roots of a cubic equation: a must not be 0: with a = 0 the equation has a lower degree."},
      {"Solve the cubic with a = 1, b = 2.", "cubic_roots", {{"a", F(1.0)}, {"b", F(2.0)}}, "NEEDS_INPUT", nullptr},
      {"Find f(3) when f(x) = (x + 1)/(x - 3).", "evaluate_function",
       {{"expression", S("(x + 1)/(x - 3)")}, {"x", F(3.0)}}, "INVALID_INPUT",
       "Evaluate a function at a number: f(3) is not defined: division by zero."},
      {"Find the intercepts of the line y = 5.", "line_intercepts", {{"a", F(0.0)}, {"b", F(1.0)}, {"c", F(5.0)}},
       "INVALID_INPUT",
       "Intercepts and slope of a line: a and b must both be nonzero (otherwise the line is parallel to an axis and "
       "misses one of them)."},
      {"Solve the quadratic with a = 0, b = 2, c = 1.", "quadratic_roots", {{"a", F(0.0)}, {"b", F(2.0)}, {"c", F(1.0)}},
       "INVALID_INPUT",
       "Roots of a quadratic equation: a must not be 0: with a = 0 the equation is linear, not quadratic."},
      {"Solve the quadratic with a = 1, b = 2.", "quadratic_roots", {{"a", F(1.0)}, {"b", F(2.0)}}, "NEEDS_INPUT",
       nullptr},
      {"Solve the quartic with a = 1, b = 2.", "quartic_roots", {{"a", F(1.0)}, {"b", F(2.0)}}, "NEEDS_INPUT", nullptr},
  };
  const Pack& pack = native_table();
  for (const Case& c : cases) {
    const Json* form = nullptr;
    for (const Json& f : pack.forms)
      if (f.find("q")->text() == c.question) form = &f;
    ASSERT_NE(form, nullptr) << c.question;
    EXPECT_EQ(form->find("outcome")->text(), c.outcome) << c.question;
    Outcome out = solve_with(c.key, c.given);
    EXPECT_EQ(out.outcome, c.outcome) << c.question << ": " << out.message;
    if (c.message) {
      EXPECT_EQ(out.message, c.message) << c.question;
    }
    EXPECT_TRUE(out.values.empty()) << c.question;
  }
}

// An undefined root is withheld, not shown as solved.
TEST(FunctionPackage, UndefinedRootsAreWithheld) {
  Outcome out = solve_with("quadratic_roots", {{"a", F(1e200)}, {"b", F(1e200)}, {"c", F(1e200)}});
  EXPECT_EQ(out.outcome, "INTERNAL_ERROR");
  EXPECT_EQ(out.message, "I computed a value but it did not pass the checks, so I am not showing it.");
}

}  // namespace
}  // namespace corvane
