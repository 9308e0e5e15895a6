// Ratio, proportion, unit-rate, logarithm, exponential, growth and counting
// capabilities: each procedure run with its check, as the dispatcher runs them.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <set>
#include <string>
#include <thread>
#include <variant>
#include <vector>

#include "case_helpers.hpp"
#include "corvane/lib.hpp"
#include "corvane/native.hpp"
#include "corvane/package.hpp"
#include "qz/solve/entry.hpp"
#include "qz/solve/json.hpp"
#include "qz/runtime/float_text.hpp"

namespace corvane {
namespace {

using namespace qz;

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

struct Input {
  Input(double x) : value(PyValue::flt(x)) {}
  Input(const char* s) : value(PyValue::str(s)) {}
  Input(PyValue v) : value(std::move(v)) {}
  PyValue value;
};
using Inputs = std::vector<std::pair<std::string, Input>>;

struct Fixture {
  const char* key;
  Inputs inputs;
  std::vector<std::pair<const char*, const char*>> outputs;  // name, repr
  const char* residual;  // the check's residual at these outputs, to three digits
  const char* differs;   // the rule by which the answer differs from the mathematics
};

const std::vector<Fixture>& fixtures() {
  static const std::vector<Fixture> rows = {
#include "ratio_exponential_counting_cases.inc"
  };
  return rows;
}

const std::set<std::string> kKeys = {"ratio_split", "proportion_solve", "unit_rate_compare", "log_laws_combine",
                                     "log_evaluate", "log_equation_linear_argument", "exponential_equation_general",
                                     "continuous_growth", "doubling_time_percent", "half_life_remaining",
                                     "counting_choices"};

const NativeRow* row_of(std::string_view key) {
  if (!kKeys.count(std::string(key))) return nullptr;
  for (const NativeRow& r : native_rows())
    if (key == r.key) return &r;
  return nullptr;
}

std::string describe(std::string_view key, const Inputs& given) {
  std::string s(key);
  for (const auto& [name, in] : given) s += " " + name + "=" + value_repr(in.value);
  return s;
}

// The same inputs in any order.
bool same_inputs(const Inputs& a, const Inputs& b) {
  auto texts = [](const Inputs& in) {
    std::set<std::string> t;
    for (const auto& [name, v] : in) t.insert(name + "=" + value_repr(v.value));
    return t;
  };
  return a.size() == b.size() && texts(a) == texts(b);
}

struct Ran {
  PyResult result;
  double residual = kNaN;  // NaN also when the check body failed, as in the harness
};

// The procedure with its arguments in call order (defaults for absent optional
// inputs), then the check on the given inputs only.
Ran run(std::string_view key, const Inputs& given) {
  const NativeRow* row = row_of(key);
  if (!row) {
    ADD_FAILURE() << "no row " << key;
    return {PyError::other("no row")};
  }
  ValueVec args;
  for (const InputSlot& slot : row->inputs) {
    auto it = std::find_if(given.begin(), given.end(), [&](const auto& g) { return g.first == slot.symbol; });
    if (it != given.end())
      args.push_back(it->second.value);
    else if (slot.make_default)
      args.push_back(slot.make_default());
    else
      ADD_FAILURE() << "missing required input " << slot.symbol;
  }
  if (args.size() != row->inputs.size()) return {PyError::other("missing input")};
  Ran out{row->proc(args)};
  if (out.result.ok() && out.result->is(ValueKind::Dict)) {
    DictEntries in;
    for (const auto& [name, v] : given) in.emplace_back(PyValue::str(name), v.value);
    PyResult r = row->check(PyValue::dict(std::move(in)), *out.result);
    if (r.ok()) {
      Res<double> d = value_to_f64(*r);
      if (d.ok()) out.residual = *d;
    }
  }
  return out;
}

TEST(RatioExponentialCounting, RowsCoverTheElevenCapabilities) {
  std::vector<NativeRow> rows;
  add_ratio_rows(rows);
  add_exponential_rows(rows);
  add_counting_rows(rows);
  std::set<std::string> keys;
  for (const NativeRow& r : rows) keys.insert(r.key);
  EXPECT_EQ(keys, kKeys);
  EXPECT_EQ(rows.size(), keys.size());
}

// The outputs, as repr texts, back into runtime values: a quoted text is a str.
PyValue output_value(const std::string& repr) {
  if (repr.size() >= 2 && repr.front() == '\'') return PyValue::str(repr.substr(1, repr.size() - 1 - 1));
  return num(std::strtod(repr.c_str(), nullptr));
}

double residual_of(const PyResult& r) {
  if (!r.ok()) return kNaN;
  Res<double> d = value_to_f64(*r);
  return d.ok() ? *d : kNaN;
}

// Each output within 1e-14 of the mathematics; the check, given the mathematics' outputs,
// finds their residual to within 1e-15 + 1e-13 of it (the residuals of right answers are a
// few 1e-17, an answer wrong by a relative 1e-13 misses by more); and the procedure's own
// answer passes or fails the check as the mathematics' does.
TEST(RatioExponentialCounting, CasesAgreeWithTheMathematics) {
  for (const Fixture& f : fixtures()) {
    SCOPED_TRACE(describe(f.key, f.inputs) + (f.differs ? std::string("\n") + f.differs : ""));
    Ran o = run(f.key, f.inputs);
    ASSERT_TRUE(o.result.ok()) << o.result.error().debug();
    ASSERT_TRUE(o.result->is(ValueKind::Dict));
    const DictEntries& got = o.result->entries();
    ASSERT_EQ(got.size(), f.outputs.size());
    DictEntries expected_outputs;
    for (size_t i = 0; i < got.size(); ++i) {
      EXPECT_EQ(value_str(got[i].first), f.outputs[i].first);
      EXPECT_TRUE(reprs_agree(value_repr(got[i].second), f.outputs[i].second, 1e-14))
          << f.outputs[i].first << ": " << value_repr(got[i].second) << ", the mathematics " << f.outputs[i].second;
      expected_outputs.emplace_back(PyValue::str(f.outputs[i].first), output_value(f.outputs[i].second));
    }
    const double residual = std::strtod(f.residual, nullptr);
    DictEntries in;
    for (const auto& [name, v] : f.inputs) in.emplace_back(PyValue::str(name), v.value);
    const double at_expected =
        residual_of(row_of(f.key)->check(PyValue::dict(std::move(in)), PyValue::dict(std::move(expected_outputs))));
    if (std::isnan(residual) || std::isinf(residual)) {
      EXPECT_EQ(float_repr(at_expected), float_repr(residual));
    } else {
      EXPECT_LE(std::fabs(at_expected - residual), 1e-15 + 1e-13 * residual) << float_repr(at_expected);
    }
    EXPECT_EQ(o.residual <= 1e-9, residual <= 1e-9) << float_repr(o.residual);
  }
}

// Every documented question of these capabilities, and each of its variants, is among
// the cases above (the documented outcomes themselves are judged with every family's).
TEST(RatioExponentialCounting, DocumentedQuestionsAreAmongTheCases) {
  auto doc = json_parse(package_text());
  ASSERT_TRUE(std::holds_alternative<Json>(doc));
  std::set<std::string> seen;
  for (const Json& form : std::get<Json>(doc).find("forms")->items()) {
    const Json* key = form.find("key");
    if (!key || !row_of(key->text()) || form.find("outcome")->text() != "SOLVED") continue;
    std::vector<const Json*> input_sets{form.find("inputs")};
    if (const Json* checks = form.find("checks"))
      for (const Json& c : checks->items()) input_sets.push_back(c.find("inputs"));
    for (const Json* set : input_sets) {
      Inputs given;
      for (const auto& [name, v] : set->members())
        given.emplace_back(name, v.is_string() ? Input(PyValue::str(v.text())) : Input(v.as_double()));
      bool listed = std::any_of(fixtures().begin(), fixtures().end(), [&](const Fixture& f) {
        return key->text() == f.key && same_inputs(f.inputs, given);
      });
      EXPECT_TRUE(listed) << describe(key->text(), given) << " is not among the cases";
      seen.insert(key->text());
    }
  }
  EXPECT_EQ(seen, kKeys);
}

// A refusal reaches the user after the capability's name.
TEST(RatioExponentialCounting, RefusalsReachTheAnswerAfterTheName) {
  struct Case {
    const char* key;
    InputPairs inputs;
    const char* message;
  };
  const std::vector<Case> cases = {
      {"ratio_split", {{"total", InputValue::flt(50)}, {"a", InputValue::flt(0)}, {"b", InputValue::flt(5)}},
       "Divide a quantity in a given ratio: every term of the ratio must be positive."},
      {"counting_choices", {{"n", InputValue::flt(1000)}, {"k", InputValue::flt(3)}},
       "Combinations and permutations: n must be at most 170 (the result would not fit in a floating-point "
       "number)."},
  };
  for (const Case& c : cases) {
    qz::Outcome answer;
    solve(answer, native_table(), c.key, c.inputs, std::nullopt);
    EXPECT_EQ(answer.outcome, "INVALID_INPUT");
    EXPECT_EQ(answer.message, c.message);
  }
}

struct Refusal {
  const char* key;
  Inputs inputs;
  const char* message;
};

TEST(RatioExponentialCounting, RefusalsGiveTheirTexts) {
  const char* positive_terms = "every term of the ratio must be positive";
  const char* zero_denominator = "a denominator must not be 0";
  const char* nonzero_ratio = "no solution: the unknown denominator would have to make a nonzero ratio equal to 0";
  const char* zero_unknown = "no solution (the unknown denominator would be 0)";
  const char* offer_range = "quantities must be positive and amounts not negative";
  const char* offer_pair = "the second offer needs both its quantity and its amount";
  const char* base = "the base must be positive and not 1";
  const char* log_domain = "the logarithm is defined only for positive numbers";
  const char* too_large = "the solution is too large for a finite number";
  const char* no_real = "no real solution: b^(cx + d) is positive, so k/a must be positive";
  const char* decay_range = "the amount and the half-life must be positive and the time not negative";
  const char* bound = "n must be at most 170 (the result would not fit in a floating-point number)";
  const std::vector<Refusal> cases = {
      {"ratio_split", {{"total", 50.0}, {"a", 0.0}, {"b", 5.0}}, positive_terms},
      {"ratio_split", {{"total", 50.0}, {"a", -1.0}, {"b", 5.0}}, positive_terms},
      {"ratio_split", {{"total", 50.0}, {"a", 1.0}, {"b", -5.0}}, positive_terms},
      {"ratio_split", {{"total", 50.0}, {"a", 1.0}, {"b", 5.0}, {"c", 0.0}}, positive_terms},
      {"ratio_split", {{"total", 50.0}, {"a", 1.0}, {"b", 5.0}, {"c", -1.0}}, positive_terms},
      {"ratio_split", {{"total", 50.0}, {"a", 1.0}, {"b", 5.0}, {"c", kInf}}, positive_terms},
      {"ratio_split", {{"total", 50.0}, {"a", 1.0}, {"b", 5.0}, {"c", kNaN}}, positive_terms},
      {"ratio_split", {{"total", kNaN}, {"a", kInf}, {"b", 5.0}}, "total must be a finite number"},
      {"ratio_split", {{"total", 50.0}, {"a", kNaN}, {"b", 0.0}}, "a must be a finite number"},
      {"ratio_split", {{"total", 50.0}, {"a", 1.0}, {"b", -kInf}}, "b must be a finite number"},
      {"proportion_solve", {{"p", 3.0}, {"q", 0.0}, {"r", 5.0}, {"position", "second numerator"}}, zero_denominator},
      {"proportion_solve", {{"p", 3.0}, {"q", -0.0}, {"r", 5.0}, {"position", "second numerator"}}, zero_denominator},
      {"proportion_solve", {{"p", 3.0}, {"q", 4.0}, {"r", 0.0}, {"position", "first numerator"}}, zero_denominator},
      {"proportion_solve", {{"p", 5.0}, {"q", 0.0}, {"r", 7.0}, {"position", "first denominator"}}, nonzero_ratio},
      {"proportion_solve", {{"p", 0.0}, {"q", 0.0}, {"r", 7.0}, {"position", "first denominator"}}, nonzero_ratio},
      {"proportion_solve", {{"p", 0.0}, {"q", 4.0}, {"r", 6.0}, {"position", "second denominator"}}, nonzero_ratio},
      {"proportion_solve", {{"p", 0.0}, {"q", 2.0}, {"r", 7.0}, {"position", "first denominator"}}, zero_unknown},
      {"proportion_solve", {{"p", 1e-300}, {"q", 1e300}, {"r", 1e-300}, {"position", "first denominator"}},
       zero_unknown},
      {"proportion_solve", {{"p", 1.0}, {"q", kInf}, {"r", kNaN}, {"position", "first numerator"}},
       "q must be a finite number"},
      {"unit_rate_compare", {{"n1", 0.0}, {"c1", 5.0}}, offer_range},
      {"unit_rate_compare", {{"n1", -1.0}, {"c1", 5.0}}, offer_range},
      {"unit_rate_compare", {{"n1", 1.0}, {"c1", -5.0}}, offer_range},
      {"unit_rate_compare", {{"n1", 1.0}, {"c1", 5.0}, {"n2", 0.0}, {"c2", 5.0}}, offer_range},
      {"unit_rate_compare", {{"n1", 1.0}, {"c1", 5.0}, {"n2", 2.0}, {"c2", -0.5}}, offer_range},
      {"unit_rate_compare", {{"n1", 1.0}, {"c1", 5.0}, {"n2", 2.0}}, offer_pair},
      {"unit_rate_compare", {{"n1", 1.0}, {"c1", 5.0}, {"c2", 2.0}}, offer_pair},
      {"unit_rate_compare", {{"n1", 0.0}, {"c1", 5.0}, {"n2", 2.0}}, offer_range},
      {"unit_rate_compare", {{"n1", kInf}, {"c1", 5.0}}, "n1 must be a finite number"},
      {"unit_rate_compare", {{"n1", 1.0}, {"c1", kNaN}}, "c1 must be a finite number"},
      {"unit_rate_compare", {{"n1", 1.0}, {"c1", 5.0}, {"n2", kInf}, {"c2", 2.0}}, "n2 must be a finite number"},
      {"log_laws_combine", {{"u", 1.0}, {"v", kNaN}, {"p", kInf}, {"q", 1.0}}, "v must be a finite number"},
      {"log_evaluate", {{"b", 1.0}, {"x", 5.0}}, base},
      {"log_evaluate", {{"b", 0.0}, {"x", 5.0}}, base},
      {"log_evaluate", {{"b", -2.0}, {"x", 5.0}}, base},
      {"log_evaluate", {{"b", 1.0}, {"x", -8.0}}, base},
      {"log_evaluate", {{"b", 2.0}, {"x", -8.0}}, log_domain},
      {"log_evaluate", {{"b", 2.0}, {"x", 0.0}}, log_domain},
      {"log_evaluate", {{"b", kNaN}, {"x", 0.0}}, "b must be a finite number"},
      {"log_evaluate", {{"b", 2.0}, {"x", kInf}}, "x must be a finite number"},
      {"log_equation_linear_argument", {{"b", 1.0}, {"c", 2.0}, {"d", 0.0}, {"k", 3.0}}, base},
      {"log_equation_linear_argument", {{"b", 0.0}, {"c", 0.0}, {"d", 0.0}, {"k", 3.0}}, base},
      {"log_equation_linear_argument", {{"b", 2.0}, {"c", 0.0}, {"d", 0.0}, {"k", 3.0}},
       "c must not be 0 (no x inside the logarithm)"},
      {"log_equation_linear_argument", {{"b", 2.0}, {"c", -0.0}, {"d", 0.0}, {"k", 3.0}},
       "c must not be 0 (no x inside the logarithm)"},
      {"log_equation_linear_argument", {{"b", 10.0}, {"c", 1.0}, {"d", 0.0}, {"k", 305.0}}, too_large},
      {"log_equation_linear_argument", {{"b", 10.0}, {"c", 1.0}, {"d", 0.0}, {"k", -305.0}}, too_large},
      {"log_equation_linear_argument", {{"b", 2.0}, {"c", 1.0}, {"d", 0.0}, {"k", -kInf}},
       "k must be a finite number"},
      {"exponential_equation_general", {{"a", 0.0}, {"b", 1.0}, {"c", 1.0}, {"d", 0.0}, {"k", 5.0}},
       "a and c must not be 0"},
      {"exponential_equation_general", {{"a", 2.0}, {"b", 3.0}, {"c", -0.0}, {"d", 0.0}, {"k", 5.0}},
       "a and c must not be 0"},
      {"exponential_equation_general", {{"a", 2.0}, {"b", 1.0}, {"c", 1.0}, {"d", 0.0}, {"k", 5.0}}, base},
      {"exponential_equation_general", {{"a", 2.0}, {"b", 0.0}, {"c", 1.0}, {"d", 0.0}, {"k", 5.0}}, base},
      {"exponential_equation_general", {{"a", 2.0}, {"b", -2.0}, {"c", 1.0}, {"d", 0.0}, {"k", 5.0}}, base},
      {"exponential_equation_general", {{"a", 2.0}, {"b", 3.0}, {"c", 1.0}, {"d", -1.0}, {"k", -6.0}}, no_real},
      {"exponential_equation_general", {{"a", 2.0}, {"b", 3.0}, {"c", 1.0}, {"d", -1.0}, {"k", 0.0}}, no_real},
      {"exponential_equation_general", {{"a", 1e300}, {"b", 3.0}, {"c", 1.0}, {"d", -1.0}, {"k", 1e-300}}, no_real},
      {"exponential_equation_general", {{"a", 1.0}, {"b", 3.0}, {"c", 1.0}, {"d", kNaN}, {"k", 1.0}},
       "d must be a finite number"},
      {"continuous_growth", {{"n0", 1.0}, {"k", -700.5}, {"t", 1.0}}, "k*t is too large for a finite result"},
      {"continuous_growth", {{"n0", 1.0}, {"k", 7.01}, {"t", 100.0}}, "k*t is too large for a finite result"},
      {"continuous_growth", {{"n0", kNaN}, {"k", 0.0}, {"t", kInf}}, "n0 must be a finite number"},
      {"doubling_time_percent", {{"r", 0.0}}, "the growth rate must be positive"},
      {"doubling_time_percent", {{"r", -3.0}}, "the growth rate must be positive"},
      // Doubling times beyond the double range, including r / 100 underflowing to 0.
      {"doubling_time_percent", {{"r", 1e-310}},
       "the growth rate is too small: the doubling time is beyond the largest number this program can represent "
       "(about 1.8e308)"},
      {"doubling_time_percent", {{"r", 5e-324}},
       "the growth rate is too small: the doubling time is beyond the largest number this program can represent "
       "(about 1.8e308)"},
      {"doubling_time_percent", {{"r", kInf}}, "r must be a finite number"},
      {"half_life_remaining", {{"n0", 0.0}, {"half_life", 5.0}, {"t", 1.0}}, decay_range},
      {"half_life_remaining", {{"n0", 80.0}, {"half_life", 0.0}, {"t", 1.0}}, decay_range},
      {"half_life_remaining", {{"n0", 80.0}, {"half_life", 5.0}, {"t", -1.0}}, decay_range},
      {"half_life_remaining", {{"n0", 80.0}, {"half_life", kNaN}, {"t", -1.0}}, "half_life must be a finite number"},
      {"counting_choices", {{"n", 4.0}, {"k", 7.0}}, "k must not exceed n"},
      {"counting_choices", {{"n", 1000.0}, {"k", 2000.0}}, "k must not exceed n"},
      {"counting_choices", {{"n", 1000.0}, {"k", 3.0}}, bound},
      {"counting_choices", {{"n", 171.0}, {"k", 0.0}}, bound},
      {"counting_choices", {{"n", 1e20}, {"k", 3.0}}, bound},
      {"counting_choices", {{"n", 3.5}, {"k", 1.0}}, "n must be a whole number >= 0"},
      {"counting_choices", {{"n", -2.0}, {"k", 2.5}}, "n must be a whole number >= 0"},
      {"counting_choices", {{"n", 10.0}, {"k", 2.5}}, "k must be a whole number >= 0"},
      {"counting_choices", {{"n", 2.0}, {"k", -1.0}}, "k must be a whole number >= 0"},
      // int() of NaN is the runtime's own refusal
      {"counting_choices", {{"n", kNaN}, {"k", 1.0}}, "cannot convert float NaN to integer"},
  };
  for (const Refusal& c : cases) {
    SCOPED_TRACE(describe(c.key, c.inputs));
    Ran o = run(c.key, c.inputs);
    ASSERT_FALSE(o.result.ok()) << value_repr(*o.result);
    EXPECT_EQ(o.result.error(), PyError::value(c.message));
  }
}

// Failures of the runtime's operations pass through with their own kind (no answer).
TEST(RatioExponentialCounting, OtherFailuresKeepTheirKind) {
  struct Case {
    const char* key;
    Inputs inputs;
    ErrorKind kind;
  };
  const std::vector<Case> cases = {
      {"counting_choices", {{"n", kInf}, {"k", 1.0}}, ErrorKind::Overflow},
      {"counting_choices", {{"n", 5.0}, {"k", -kInf}}, ErrorKind::Overflow},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(describe(c.key, c.inputs));
    Ran o = run(c.key, c.inputs);
    ASSERT_FALSE(o.result.ok());
    EXPECT_EQ(o.result.error().kind, c.kind);
  }
}

struct WrongAnswer {
  const char* key;
  Inputs inputs;
  std::vector<std::pair<const char*, PyValue>> outputs;
  double residual;  // NaN: only "not solved" is asserted
};

TEST(RatioExponentialCounting, ChecksRejectWrongAnswers) {
  const std::vector<WrongAnswer> cases = {
      {"ratio_split", {{"total", 120.0}, {"a", 3.0}, {"b", 5.0}}, {{"part1", num(45.0)}}, 1.0},
      {"ratio_split", {{"total", 90.0}, {"a", 2.0}, {"b", 3.0}, {"c", 4.0}},
       {{"part1", num(20.0)}, {"part2", num(30.0)}}, 1.0},
      {"ratio_split", {{"total", 120.0}, {"a", 3.0}, {"b", 5.0}}, {{"part1", num(45.0)}, {"part2", num(76.0)}}, kNaN},
      {"ratio_split", {{"total", 120.0}, {"a", 3.0}, {"b", 5.0}}, {{"part1", num(75.0)}, {"part2", num(45.0)}}, kNaN},
      {"proportion_solve", {{"p", 3.0}, {"q", 4.0}, {"r", 20.0}, {"position", "second numerator"}},
       {{"x", num(16.0)}}, 0.0625},
      {"unit_rate_compare", {{"n1", 12.0}, {"c1", 30.0}, {"n2", 20.0}, {"c2", 45.0}},
       {{"unit_rate_1", num(2.5)}, {"unit_rate_2", num(2.25)}, {"better", text("first")}}, 1.0},
      {"unit_rate_compare", {{"n1", 12.0}, {"c1", 30.0}, {"n2", 20.0}, {"c2", 45.0}},
       {{"unit_rate_1", num(2.5)}, {"unit_rate_2", num(2.25)}}, 1.0},
      {"unit_rate_compare", {{"n1", 12.0}, {"c1", 30.0}, {"n2", 20.0}, {"c2", 45.0}}, {{"unit_rate_1", num(2.5)}},
       1.0},
      {"unit_rate_compare", {{"n1", 12.0}, {"c1", 30.0}}, {{"unit_rate_1", num(2.6)}}, kNaN},
      {"log_laws_combine", {{"u", 2.0}, {"v", 3.0}, {"p", 2.0}, {"q", 1.0}}, {{"value", num(7.5)}}, kNaN},
      {"log_laws_combine", {{"u", 2.0}, {"v", 3.0}, {"p", 2.0}, {"q", 1.0}}, {{"value", text("7")}}, kNaN},
      {"log_evaluate", {{"b", 2.0}, {"x", 32.0}}, {{"value", num(5.000001)}}, kNaN},
      {"log_equation_linear_argument", {{"b", 2.0}, {"c", 3.0}, {"d", 1.0}, {"k", 4.0}}, {{"x", num(-1.0)}}, 1.0},
      {"log_equation_linear_argument", {{"b", 2.0}, {"c", 3.0}, {"d", 1.0}, {"k", 4.0}}, {{"x", num(5.1)}}, kNaN},
      {"exponential_equation_general", {{"a", 3.0}, {"b", 2.0}, {"c", 1.0}, {"d", 1.0}, {"k", 48.0}},
       {{"x", num(3.01)}}, kNaN},
      {"continuous_growth", {{"n0", 500.0}, {"k", 0.03}, {"t", 10.0}}, {{"amount", num(675.0)}}, kNaN},
      {"doubling_time_percent", {{"r", 7.0}}, {{"doubling_time", num(10.0)}, {"rule_of_70_estimate", num(10.0)}},
       kNaN},
      {"doubling_time_percent", {{"r", 100.0}}, {{"doubling_time", num(1.0)}, {"rule_of_70_estimate", num(0.75)}},
       kNaN},
      {"half_life_remaining", {{"n0", 80.0}, {"half_life", 5.0}, {"t", 15.0}},
       {{"remaining", num(10.0)}, {"fraction", num(0.25)}}, kNaN},
      {"counting_choices", {{"n", 10.0}, {"k", 3.0}}, {{"combinations", num(121.0)}, {"permutations", num(720.0)}},
       kNaN},
      {"counting_choices", {{"n", 10.0}, {"k", 3.0}}, {{"combinations", num(120.0)}, {"permutations", num(721.0)}},
       kNaN},
  };
  for (const WrongAnswer& c : cases) {
    SCOPED_TRACE(describe(c.key, c.inputs));
    const NativeRow* row = row_of(c.key);
    ASSERT_NE(row, nullptr);
    DictEntries in, out;
    for (const auto& [name, v] : c.inputs) in.emplace_back(PyValue::str(name), v.value);
    for (const auto& [name, v] : c.outputs) out.emplace_back(PyValue::str(name), v);
    PyResult r = row->check(PyValue::dict(std::move(in)), PyValue::dict(std::move(out)));
    double residual = kNaN;
    if (r.ok()) {
      Res<double> d = value_to_f64(*r);
      if (d.ok()) residual = *d;
    }
    EXPECT_FALSE(residual <= 1e-9) << residual;
    if (!std::isnan(c.residual)) {
      EXPECT_EQ(residual, c.residual);
    }
  }
}

// Procedures count their work on the runtime's budget: with no steps left they stop.
TEST(RatioExponentialCounting, ProceduresSpendTheWorkBudget) {
  const std::vector<std::pair<const char*, Inputs>> cases = {
      {"ratio_split", {{"total", 120.0}, {"a", 3.0}, {"b", 5.0}}},
      {"proportion_solve", {{"p", 3.0}, {"q", 4.0}, {"r", 20.0}, {"position", "second numerator"}}},
      {"unit_rate_compare", {{"n1", 6.0}, {"c1", 4.5}}},
      {"log_laws_combine", {{"u", 2.0}, {"v", 3.0}, {"p", 2.0}, {"q", 1.0}}},
      {"log_evaluate", {{"b", 2.0}, {"x", 32.0}}},
      {"log_equation_linear_argument", {{"b", 2.0}, {"c", 3.0}, {"d", 1.0}, {"k", 4.0}}},
      {"exponential_equation_general", {{"a", 3.0}, {"b", 2.0}, {"c", 1.0}, {"d", 1.0}, {"k", 48.0}}},
      {"continuous_growth", {{"n0", 500.0}, {"k", 0.03}, {"t", 10.0}}},
      {"doubling_time_percent", {{"r", 7.0}}},
      {"half_life_remaining", {{"n0", 80.0}, {"half_life", 5.0}, {"t", 15.0}}},
      {"counting_choices", {{"n", 10.0}, {"k", 3.0}}},
  };
  for (const auto& [key, inputs] : cases) {
    SCOPED_TRACE(key);
    const NativeRow* row = row_of(key);
    ASSERT_NE(row, nullptr);
    ValueVec args;
    for (const InputSlot& slot : row->inputs) {
      auto it = std::find_if(inputs.begin(), inputs.end(), [&](const auto& g) { return g.first == slot.symbol; });
      args.push_back(it != inputs.end() ? it->second.value : slot.make_default());
    }
    PyResult r = [&] {
      WorkLimitGuard guard(work_steps());
      return row->proc(args);
    }();
    work_interrupted() = false;
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error(), PyError::unsupported("work limit"));
    EXPECT_TRUE(row->proc(args).ok());
  }
}

// The per-thread constants (position names, the counting bound) are built on each thread.
TEST(RatioExponentialCounting, ThreadsBuildTheirOwnConstants) {
  // Runtime values stay on the thread that made them: each thread builds its own inputs.
  auto answer = [] {
    const Inputs proportion = {{"p", 5.0}, {"q", 2.0}, {"r", 7.0}, {"position", "first denominator"}};
    const Inputs counting = {{"n", 171.0}, {"k", 3.0}};
    std::string s;
    Ran a = run("proportion_solve", proportion);
    s += a.result.ok() ? value_repr(*a.result) : a.result.error().debug();
    Ran b = run("counting_choices", counting);
    s += b.result.ok() ? value_repr(*b.result) : b.result.error().debug();
    return s;
  };
  std::string here = answer();
  std::vector<std::string> there(4);
  std::vector<std::thread> threads;
  for (auto& t : there) threads.emplace_back([&t, answer] { t = answer(); });
  for (auto& t : threads) t.join();
  for (const auto& t : there) EXPECT_EQ(t, here);
  EXPECT_NE(here.find("17.5"), std::string::npos);
  EXPECT_NE(here.find("n must be at most 170"), std::string::npos);
}

}  // namespace
}  // namespace corvane
