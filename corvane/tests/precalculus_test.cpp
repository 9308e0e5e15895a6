// Vectors, polar coordinates, conic sections, binomial terms and complex numbers: each
// procedure with its check, through the dispatcher and through the solve entry.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "case_helpers.hpp"
#include "corvane/lib.hpp"
#include "corvane/precalculus.hpp"
#include "qz/solve/boundary.hpp"
#include "qz/solve/entry.hpp"
#include "qz/solve/inputs.hpp"

namespace corvane {
namespace {

using namespace qz;

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// One named input in a case table; symbol points at a string literal and is not owned.
struct In {
  const char* symbol;
  ArgValue value;
};

// GCC 12 with the sanitizers reports the inactive alternatives of the input's variant as possibly
// uninitialised when an input is moved into place; they are never read. Kept out of line so
// that the table of cases, built at start-up, does not inline them.
#pragma GCC diagnostic push
#if !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
// Builders for the ArgValue inputs of the case tables; each forwards to the factory of the same
// kind.
[[gnu::noinline]] ArgValue Num(double x) { return ArgValue::number(x); }
[[gnu::noinline]] ArgValue Int(int64_t i) { return ArgValue::integer(i); }
[[gnu::noinline]] ArgValue Txt(const char* s) { return ArgValue::text(s); }
[[gnu::noinline]] ArgValue Vec(std::vector<double> xs) { return ArgValue::vector(std::move(xs)); }
#pragma GCC diagnostic pop

// The expected JSON for one output, where kind chooses the member that is read: x for a number,
// text for a string, roots as (re, im) pairs for a list of complex roots, and none for null.
struct Expect {
  enum class Kind { Number, Text, Roots, Null } kind;
  double x = 0.0;
  std::string text;
  std::vector<std::pair<double, double>> roots;
};

// Short builders that keep the case tables compact; the unused members stay empty.
Expect N(double x) { return {Expect::Kind::Number, x, {}, {}}; }
Expect T(const char* s) { return {Expect::Kind::Text, 0.0, s, {}}; }
Expect Z(std::initializer_list<std::pair<double, double>> roots) { return {Expect::Kind::Roots, 0.0, {}, roots}; }
Expect Null() { return {Expect::Kind::Null, 0.0, {}, {}}; }

// An output name with the value it should have.
struct Want {
  const char* name;
  Expect value;
};

// kSolvedCases holds rows of this type, and the first test dispatches them one by one.
struct SolvedCase {
  const char* label;
  const char* key;
  std::vector<In> inputs;
  std::vector<Want> outputs;  // every output, in the answer's order
};

#include "precalculus_cases.inc"

// Turns a case's inputs into dispatcher arguments keyed by symbol.
ArgMap args_of(const std::vector<In>& inputs) {
  ArgMap m;
  for (const In& in : inputs) m.emplace(in.symbol, in.value);
  return m;
}

// Builds the dict a check receives as its inputs: string keys in the case's order, values as
// value_from_input converts them. No defaults are added, matching the dispatcher, which also
// passes only the given inputs to the check.
PyValue dict_from(const std::vector<In>& inputs) {
  DictEntries e;
  for (const In& in : inputs) e.emplace_back(PyValue::str(in.symbol), value_from_input(in.value));
  return PyValue::dict(std::move(e));
}

// Finds the built row with exactly this key by linear search. An unknown key records a failure and
// returns the first row, so the caller still runs but its result means nothing.
const NativeRow& row(const std::string& key) {
  for (const NativeRow& r : native_rows())
    if (key == r.key) return r;
  ADD_FAILURE() << "no row " << key;
  return native_rows().front();
}

// The procedure's answer, the inputs given to it in the row's order with the row's defaults.
PyValue answer(const char* key, const std::vector<In>& inputs) {
  const NativeRow& r = row(key);
  ArgMap given = args_of(inputs);
  ValueVec values;
  // Arguments follow the row's slot order, not the case's, and a slot absent from the case takes
  // its default.
  for (const InputSlot& slot : r.inputs) {
    auto it = given.find(slot.symbol);
    values.push_back(it != given.end() ? value_from_input(it->second) : slot.make_default());
  }
  // Calls the procedure directly, without its check, so a test gets the raw outputs even where the
  // dispatcher would withhold them.
  PyResult result = r.proc(values);
  EXPECT_TRUE(result.ok()) << key << ": " << (result ? "" : result.error().debug());
  // A failing procedure yields an empty dict after the recorded failure, so later lookups fail as
  // well.
  return result ? *result : PyValue::dict();
}

// Replaces the value of each entry whose key equals key, keeping its position. An absent key is
// not added, so the dict comes back unchanged.
PyValue with(PyValue dict, const char* key, PyValue v) {
  DictEntries e = dict.entries();
  for (auto& [k, old] : e)
    if (value_eq(k, PyValue::str(key))) old = v;
  return PyValue::dict(std::move(e));
}

// Copies every entry except those whose key equals key, keeping the others in order.
PyValue without(PyValue dict, const char* key) {
  DictEntries e;
  for (const auto& [k, v] : dict.entries())
    if (!value_eq(k, PyValue::str(key))) e.emplace_back(k, v);
  return PyValue::dict(std::move(e));
}

// Runs only the row's check on a case's inputs and the given outputs. A check error is recorded
// and gives NaN, as does a residual that is not a number.
double residual_of(const char* key, const std::vector<In>& inputs, const PyValue& outputs) {
  PyResult r = row(key).check(dict_from(inputs), outputs);
  EXPECT_TRUE(r.ok()) << key << ": " << (r ? "" : r.error().debug());
  if (!r) return kNaN;
  auto d = value_to_f64(*r);
  return d ? *d : kNaN;
}

// Compares bit patterns, so +0.0 and -0.0 differ and a NaN equals an identical NaN, unlike ==.
bool same_bits(double a, double b) { return std::bit_cast<uint64_t>(a) == std::bit_cast<uint64_t>(b); }

// The procedures follow their own order of operations in doubles; the mathematics they
// approximate lies within a few units in the last place. A zero is exactly +0.0.
constexpr double kRel = 1e-14;

// A zero expectation demands +0.0 exactly, so -0.0 fails. Otherwise the bound is kRel relative,
// with an absolute floor for small values: want 0.5 allows a difference of 1e-14, and want 1e6
// allows 1e-8.
void expect_number(const Json& got, double want, const std::string& where) {
  ASSERT_TRUE(got.is_number()) << where << ": " << got.dump();
  const double x = got.as_double();
  const bool agrees = want == 0 ? same_bits(x, 0.0) : std::fabs(x - want) <= kRel * std::fmax(1.0, std::fabs(want));
  EXPECT_TRUE(agrees) << where << ": got " << got.dump() << ", the mathematics gives " << Json::number(want).dump();
}

// Roots must come as an array of the expected length, in the expected order, each an object
// holding numeric re and im.
void expect_json(const Json& got, const Expect& want, const std::string& where) {
  switch (want.kind) {
    case Expect::Kind::Number: expect_number(got, want.x, where); break;
    case Expect::Kind::Text:
      ASSERT_TRUE(got.is_string()) << where;
      EXPECT_EQ(got.text(), want.text) << where;
      break;
    case Expect::Kind::Null: EXPECT_TRUE(got.is_null()) << where << ": " << got.dump(); break;
    case Expect::Kind::Roots:
      ASSERT_TRUE(got.is_array()) << where;
      ASSERT_EQ(got.items().size(), want.roots.size()) << where;
      for (size_t i = 0; i < want.roots.size(); ++i) {
        const Json& root = got.items()[i];
        ASSERT_TRUE(root.is_object()) << where;
        ASSERT_NE(root.find("re"), nullptr) << where;
        ASSERT_NE(root.find("im"), nullptr) << where;
        expect_number(*root.find("re"), want.roots[i].first, where + " root " + std::to_string(i) + " re");
        expect_number(*root.find("im"), want.roots[i].second, where + " root " + std::to_string(i) + " im");
      }
      break;
  }
}

// Null when the outcome is a refusal or NoAnswer.
const NativeOutcome::Checked* checked(const NativeOutcome& o) { return std::get_if<NativeOutcome::Checked>(&o.v); }

// Outputs are compared by position as well as by name, so a reordered answer fails.
void expect_outputs(const NativeOutcome::Checked& c, const std::vector<Want>& outputs, const std::string& where) {
  ASSERT_EQ(c.entries.size(), outputs.size()) << where;
  for (size_t i = 0; i < outputs.size(); ++i) {
    EXPECT_EQ(c.entries[i].symbol, outputs[i].name) << where;
    expect_json(c.entries[i].value, outputs[i].value, where + " " + outputs[i].name);
  }
}

// Every solved case must give a Checked outcome whose outputs match and whose residual is at most
// 1e-9. Together the cases must cover 12 distinct keys.
TEST(Precalculus, AnswersAgreeWithTheMathematicsAndPassTheirChecks) {
  std::set<std::string> keys;
  for (const SolvedCase& c : kSolvedCases) {
    const std::string where = std::string(c.key) + " / " + c.label;
    NativeOutcome o = dispatch_native(c.key, args_of(c.inputs));
    const auto* got = checked(o);
    ASSERT_NE(got, nullptr) << where;
    expect_outputs(*got, c.outputs, where);
    EXPECT_LE(got->residual, 1e-9) << where;
    keys.insert(c.key);
  }
  EXPECT_EQ(keys.size(), 12u);
}

// Residuals the worked examples give exactly: rounding that cancels, or the one term that remains.
TEST(Precalculus, ExactResidualsOfWorkedExamples) {
  struct Case { const char* key; std::vector<In> inputs; double residual; } cases[] = {
      {"polar_to_rectangular", {{"r", Num(4.0)}, {"theta", Num(60.0)}, {"unit", Txt("degrees")}}, 0.0},
      {"polar_to_rectangular", {{"r", Num(2.0)}, {"theta", Num(90.0)}, {"unit", Txt("degrees")}}, 6.123233995736766e-17},
      {"polar_to_rectangular", {{"r", Num(2.0)}, {"theta", Num(2.356194490192345)}, {"unit", Txt("radians")}}, 0.0},
      {"vector_dot_angle", {{"u", Vec({3.0, 4.0})}, {"v", Vec({4.0, -3.0})}}, 6.123233995736766e-17},
      {"vector_magnitude_direction", {{"x", Num(1.0)}, {"y", Num(-1e-300)}}, 1e-300},
      {"parabola_focus_directrix", {{"orientation", Txt("horizontal")}, {"m", Num(-8.0)}, {"h", Num(3.0)}, {"k", Num(1.0)}}, 0.0},
      {"binomial_coefficient_term", {{"a", Num(2.0)}, {"b", Num(-1.0)}, {"n", Int(5)}, {"k", Int(3)}}, 0.0},
      {"binomial_coefficient_term", {{"a", Num(1.0)}, {"b", Num(1.0)}, {"n", Int(60)}, {"k", Int(30)}}, 0.0},
      {"binomial_coefficient_term", {{"a", Num(1.0)}, {"b", Num(1.0)}, {"n", Int(3)}, {"k", Int(5)}}, 0.0},
      {"complex_arithmetic", {{"a", Num(3.0)}, {"b", Num(2.0)}, {"c", Num(1.0)}, {"d", Num(-1.0)}, {"op", Txt("/")}}, 0.0},
      {"complex_arithmetic", {{"a", Num(2.0)}, {"b", Num(-3.0)}, {"c", Num(4.0)}, {"d", Num(1.0)}, {"op", Txt("+")}}, 0.0},
      {"complex_arithmetic", {{"a", Num(5.0)}, {"b", Num(1.0)}, {"c", Num(2.0)}, {"d", Num(-4.0)}, {"op", Txt("-")}}, 0.0},
      {"complex_arithmetic", {{"a", Num(1.0)}, {"b", Num(1.0)}, {"c", Num(0.0)}, {"d", Num(0.0)}, {"op", Txt("*")}}, 0.0},
      {"de_moivre_power", {{"a", Num(1.0)}, {"b", Num(1.0)}, {"n", Int(8)}}, 0.0},
      {"de_moivre_power", {{"a", Num(0.0)}, {"b", Num(0.0)}, {"n", Int(5)}}, 0.0},
  };
  // Compared by bit pattern, so a residual of -0.0, or one a single rounding unit away, would
  // fail.
  for (const Case& c : cases) {
    NativeOutcome o = dispatch_native(c.key, args_of(c.inputs));
    const auto* got = checked(o);
    ASSERT_NE(got, nullptr) << c.key;
    EXPECT_TRUE(same_bits(got->residual, c.residual)) << c.key << ": residual " << got->residual;
  }
}

// An argument just below the positive axis keeps its digits, which acos(a / r) would round to -0.
TEST(Precalculus, ArgumentJustBelowThePositiveAxisKeepsItsDigits) {
  // With b = -1e-20, atan2 returns the ratio -1e-20 itself, and the degrees are that value times
  // 180/pi.
  const std::vector<In> inputs = {{"a", Num(1.0)}, {"b", Num(-1e-20)}};
  PyValue out = answer("complex_modulus_argument", inputs);
  EXPECT_EQ(item(out, "argument_deg")->as_float(), -5.729577951308232e-19);
  EXPECT_EQ(item(out, "argument_rad")->as_float(), -1e-20);
  EXPECT_LE(residual_of("complex_modulus_argument", inputs, out), 1e-9);
}

// Answers that the checks withhold: a result beyond the float range. The outputs are still those
// of the procedure.
TEST(Precalculus, ChecksWithholdWhatTheyCannotConfirm) {
  struct Case {
    const char* label;
    const char* key;
    std::vector<In> inputs;
    std::vector<Want> outputs;  // the ones worth pinning, by name
    bool nan;                   // NaN residual, else above the threshold
  } cases[] = {
      {"exact sum beyond the float range", "complex_arithmetic",
       {{"a", Num(1e308)}, {"b", Num(0.0)}, {"c", Num(1e308)}, {"d", Num(0.0)}, {"op", Txt("+")}}, {{"re", Null()}}, true},
      {"coefficient beyond the float range", "binomial_coefficient_term",
       {{"a", Num(1e10)}, {"b", Num(1.0)}, {"n", Int(60)}, {"k", Int(60)}}, {{"coefficient", Null()}}, true},
      {"power beyond the float range", "de_moivre_power", {{"a", Num(1e300)}, {"b", Num(0.0)}, {"n", Int(2)}},
       {{"re", Null()}}, true},
      // Points of so flat a parabola leave the float range; their undefined error must not be skipped.
      {"parabola points beyond the float range", "parabola_focus_directrix",
       {{"orientation", Txt("vertical")}, {"m", Num(1e-308)}}, {}, true},
  };
  // Outputs are looked up by name, in any order, and each pinned name must be present. The
  // residual must be NaN or above 1e-9, so the answer is withheld.
  for (const Case& c : cases) {
    const std::string where = std::string(c.key) + " / " + c.label;
    NativeOutcome o = dispatch_native(c.key, args_of(c.inputs));
    const auto* got = checked(o);
    ASSERT_NE(got, nullptr) << where;
    for (const Want& w : c.outputs) {
      bool found = false;
      // Every entry is scanned, so a repeated name would be checked each time it appears.
      for (const qz::ValueEntry& e : got->entries) {
        if (e.symbol != w.name) continue;
        found = true;
        expect_json(e.value, w.value, where + " " + e.symbol);
      }
      EXPECT_TRUE(found) << where << " " << w.name;
    }
    if (c.nan) EXPECT_TRUE(std::isnan(got->residual)) << where << ": " << got->residual;
    else EXPECT_GT(got->residual, 1e-9) << where;
  }
}

TEST(Precalculus, RefusalsNameTheFirstFault) {
  // The fault reported follows the order of the tests: finiteness first, input by input (x before
  // y, r before theta, m before h, a before b), then the other rules. So "grads" with an infinite
  // theta reports theta, and a "diagonal" parabola with m = 0 reports m. A = B = 0 reports
  // positivity rather than a circle, and n = -50 with a zero base reports the limit of 40. The
  // zero tests also catch -0.0.
  struct Case { const char* key; std::vector<In> inputs; const char* message; } cases[] = {
      {"vector_magnitude_direction", {{"x", Num(kInf)}, {"y", Num(kNaN)}}, "x must be a finite number"},
      {"vector_magnitude_direction", {{"x", Num(1.0)}, {"y", Num(kNaN)}}, "y must be a finite number"},
      {"vector_magnitude_direction", {{"x", Num(0.0)}, {"y", Num(-0.0)}}, "the zero vector has no direction"},
      {"vector_dot_angle", {{"u", Vec({1.0, 2.0})}, {"v", Vec({1.0, 2.0, 3.0})}}, "two vectors of the same dimension (2 or 3)"},
      {"vector_dot_angle", {{"u", Vec({1, 2, 3, 4})}, {"v", Vec({1, 2, 3, 4})}}, "two vectors of the same dimension (2 or 3)"},
      {"vector_dot_angle", {{"u", Vec({0.0, 0.0, 0.0})}, {"v", Vec({1.0, 2.0})}}, "two vectors of the same dimension (2 or 3)"},
      {"vector_dot_angle", {{"u", Vec({1.0, 2.0})}, {"v", Vec({0.0, -0.0})}},
       "the zero vector has no direction, so the angle is not defined"},
      {"vector_dot_angle", {{"u", Vec({0.0, 0.0})}, {"v", Vec({1.0, 2.0})}},
       "the zero vector has no direction, so the angle is not defined"},
      {"rectangular_to_polar", {{"x", Num(0.0)}, {"y", Num(0.0)}}, "the origin has r = 0 and no defined angle"},
      {"rectangular_to_polar", {{"x", Num(-0.0)}, {"y", Num(-0.0)}}, "the origin has r = 0 and no defined angle"},
      {"rectangular_to_polar", {{"x", Num(kNaN)}, {"y", Num(1.0)}}, "x must be a finite number"},
      {"rectangular_to_polar", {{"x", Num(1.0)}, {"y", Num(-kInf)}}, "y must be a finite number"},
      {"polar_to_rectangular", {{"r", Num(1.0)}, {"theta", Num(1.0)}, {"unit", Txt("grads")}}, "the angle unit is degrees or radians"},
      {"polar_to_rectangular", {{"r", Num(1.0)}, {"theta", Num(1.0)}, {"unit", Txt("Degrees")}}, "the angle unit is degrees or radians"},
      {"polar_to_rectangular", {{"r", Num(1.0)}, {"theta", Num(kInf)}, {"unit", Txt("grads")}}, "theta must be a finite number"},
      {"polar_to_rectangular", {{"r", Num(kNaN)}, {"theta", Num(kInf)}, {"unit", Txt("degrees")}}, "r must be a finite number"},
      {"parabola_focus_directrix", {{"orientation", Txt("diagonal")}, {"m", Num(0.0)}}, "m must not be 0 (no parabola)"},
      {"parabola_focus_directrix", {{"orientation", Txt("vertical")}, {"m", Num(-0.0)}}, "m must not be 0 (no parabola)"},
      {"parabola_focus_directrix", {{"orientation", Txt("Vertical")}, {"m", Num(1.0)}}, "orientation is vertical or horizontal"},
      {"parabola_focus_directrix", {{"orientation", Txt("diagonal")}, {"m", Num(kInf)}, {"h", Num(kNaN)}}, "m must be a finite number"},
      {"parabola_focus_directrix", {{"orientation", Txt("vertical")}, {"m", Num(1.0)}, {"h", Num(kNaN)}}, "h must be a finite number"},
      {"parabola_focus_directrix", {{"orientation", Txt("vertical")}, {"m", Num(1.0)}, {"k", Num(kInf)}}, "k must be a finite number"},
      {"ellipse_parameters", {{"h", Num(0.0)}, {"k", Num(0.0)}, {"A", Num(4.0)}, {"B", Num(4.0)}},
       "equal denominators give a circle (no distinct foci)"},
      {"ellipse_parameters", {{"h", Num(0.0)}, {"k", Num(0.0)}, {"A", Num(0.0)}, {"B", Num(0.0)}}, "both denominators must be positive"},
      {"ellipse_parameters", {{"h", Num(0.0)}, {"k", Num(0.0)}, {"A", Num(-1.0)}, {"B", Num(4.0)}}, "both denominators must be positive"},
      {"ellipse_parameters", {{"h", Num(0.0)}, {"k", Num(0.0)}, {"A", Num(4.0)}, {"B", Num(-1.0)}}, "both denominators must be positive"},
      {"ellipse_parameters", {{"h", Num(0.0)}, {"k", Num(kNaN)}, {"A", Num(kInf)}, {"B", Num(-1.0)}}, "k must be a finite number"},
      {"hyperbola_parameters",
       {{"h", Num(0.0)}, {"k", Num(0.0)}, {"A", Num(-1.0)}, {"B", Num(4.0)}, {"orientation", Txt("diagonal")}},
       "both denominators must be positive"},
      {"hyperbola_parameters",
       {{"h", Num(0.0)}, {"k", Num(0.0)}, {"A", Num(1.0)}, {"B", Num(4.0)}, {"orientation", Txt("Horizontal")}},
       "orientation is horizontal or vertical"},
      {"hyperbola_parameters",
       {{"h", Num(kInf)}, {"k", Num(0.0)}, {"A", Num(-1.0)}, {"B", Num(4.0)}, {"orientation", Txt("diagonal")}},
       "h must be a finite number"},
      {"binomial_coefficient_term", {{"a", Num(1.0)}, {"b", Num(1.0)}, {"n", Int(61)}, {"k", Int(1)}},
       "n must be a whole number from 0 to 60 and k a whole number >= 0"},
      {"binomial_coefficient_term", {{"a", Num(1.0)}, {"b", Num(1.0)}, {"n", Int(-1)}, {"k", Int(0)}},
       "n must be a whole number from 0 to 60 and k a whole number >= 0"},
      {"binomial_coefficient_term", {{"a", Num(1.0)}, {"b", Num(1.0)}, {"n", Int(3)}, {"k", Int(-1)}},
       "n must be a whole number from 0 to 60 and k a whole number >= 0"},
      {"binomial_coefficient_term", {{"a", Num(kNaN)}, {"b", Num(kInf)}, {"n", Int(61)}, {"k", Int(-1)}}, "a must be a finite number"},
      {"binomial_coefficient_term", {{"a", Num(1.0)}, {"b", Num(kInf)}, {"n", Int(3)}, {"k", Int(1)}}, "b must be a finite number"},
      {"complex_arithmetic", {{"a", Num(1.0)}, {"b", Num(1.0)}, {"c", Num(0.0)}, {"d", Num(0.0)}, {"op", Txt("/")}}, "division by 0"},
      {"complex_arithmetic", {{"a", Num(1.0)}, {"b", Num(1.0)}, {"c", Num(-0.0)}, {"d", Num(0.0)}, {"op", Txt("/")}}, "division by 0"},
      {"complex_arithmetic", {{"a", Num(kInf)}, {"b", Num(1.0)}, {"c", Num(1.0)}, {"d", Num(kNaN)}, {"op", Txt("+")}},
       "a must be a finite number"},
      {"complex_arithmetic", {{"a", Num(1.0)}, {"b", Num(1.0)}, {"c", Num(1.0)}, {"d", Num(kNaN)}, {"op", Txt("+")}},
       "d must be a finite number"},
      {"complex_modulus_argument", {{"a", Num(0.0)}, {"b", Num(0.0)}}, "0 has modulus 0 and no argument"},
      {"complex_modulus_argument", {{"a", Num(0.0)}, {"b", Num(-0.0)}}, "0 has modulus 0 and no argument"},
      {"complex_modulus_argument", {{"a", Num(0.0)}, {"b", Num(kNaN)}}, "b must be a finite number"},
      {"de_moivre_power", {{"a", Num(1.0)}, {"b", Num(1.0)}, {"n", Int(41)}}, "the power is limited to 40 in size"},
      {"de_moivre_power", {{"a", Num(1.0)}, {"b", Num(1.0)}, {"n", Int(-41)}}, "the power is limited to 40 in size"},
      {"de_moivre_power", {{"a", Num(0.0)}, {"b", Num(0.0)}, {"n", Int(0)}}, "0 to a power that is not positive is undefined"},
      {"de_moivre_power", {{"a", Num(-0.0)}, {"b", Num(0.0)}, {"n", Int(-2)}}, "0 to a power that is not positive is undefined"},
      {"de_moivre_power", {{"a", Num(0.0)}, {"b", Num(0.0)}, {"n", Int(-50)}}, "the power is limited to 40 in size"},
      {"de_moivre_power", {{"a", Num(1.0)}, {"b", Num(kNaN)}, {"n", Int(99)}}, "b must be a finite number"},
      {"complex_nth_roots", {{"a", Num(1.0)}, {"b", Num(0.0)}, {"n", Int(1)}}, "n must be a whole number from 2 to 12"},
      {"complex_nth_roots", {{"a", Num(1.0)}, {"b", Num(0.0)}, {"n", Int(13)}}, "n must be a whole number from 2 to 12"},
      {"complex_nth_roots", {{"a", Num(0.0)}, {"b", Num(0.0)}, {"n", Int(3)}}, "0 has only the root 0"},
      {"complex_nth_roots", {{"a", Num(0.0)}, {"b", Num(0.0)}, {"n", Int(13)}}, "n must be a whole number from 2 to 12"},
      {"complex_nth_roots", {{"a", Num(0.0)}, {"b", Num(-kInf)}, {"n", Int(13)}}, "b must be a finite number"},
  };
  // The refusal text must match exactly; the wording the solve entry adds is tested separately
  // below.
  for (const Case& c : cases) {
    NativeOutcome o = dispatch_native(c.key, args_of(c.inputs));
    const auto* refused = std::get_if<NativeOutcome::Refused>(&o.v);
    ASSERT_NE(refused, nullptr) << c.key << ": " << c.message;
    EXPECT_EQ(refused->message, c.message) << c.key;
  }
}

// An operation outside the four is taken as division, without the zero test: dividing by an
// exact zero is then an internal failure, not a refusal.
TEST(Precalculus, UnknownOperationDividesWithoutTheZeroTest) {
  std::vector<In> by_zero = {{"a", Num(1.0)}, {"b", Num(1.0)}, {"c", Num(0.0)}, {"d", Num(0.0)}, {"op", Txt("^")}};
  // With op "^" and a zero divisor the outcome is NoAnswer, not a refusal.
  EXPECT_TRUE(std::holds_alternative<NativeOutcome::NoAnswer>(dispatch_native("complex_arithmetic", args_of(by_zero)).v));
  std::vector<In> by_two = {{"a", Num(1.0)}, {"b", Num(1.0)}, {"c", Num(2.0)}, {"d", Num(0.0)}, {"op", Txt("^")}};
  NativeOutcome o = dispatch_native("complex_arithmetic", args_of(by_two));
  const auto* got = checked(o);
  ASSERT_NE(got, nullptr);
  // (1 + i) / 2 = 0.5 + 0.5i, the same as op "/" gives.
  expect_outputs(*got, {{"re", N(0.5)}, {"im", N(0.5)}}, "op ^");
  EXPECT_LE(got->residual, 1e-9);
}

// The checks must catch a wrong answer; each faulty answer is the procedure's with one thing changed.
TEST(Precalculus, ChecksCatchFaultyAnswers) {
  const std::vector<In> vec34 = {{"x", Num(-3.0)}, {"y", Num(4.0)}};
  const std::vector<In> dot = {{"u", Vec({3.0, 4.0})}, {"v", Vec({4.0, -3.0})}};
  const std::vector<In> para = {{"orientation", Txt("vertical")}, {"m", Num(12.0)}};
  const std::vector<In> ell = {{"h", Num(1.0)}, {"k", Num(-2.0)}, {"A", Num(25.0)}, {"B", Num(9.0)}};
  const std::vector<In> hyp = {{"h", Num(0.0)}, {"k", Num(0.0)}, {"A", Num(16.0)}, {"B", Num(9.0)}, {"orientation", Txt("horizontal")}};
  std::vector<In> hyp_vertical = hyp;
  // Index 4 is the orientation in hyp, so this copy differs only in orientation.
  hyp_vertical[4] = {"orientation", Txt("vertical")};
  const std::vector<In> times_zero = {{"a", Num(1.0)}, {"b", Num(1.0)}, {"c", Num(0.0)}, {"d", Num(0.0)}, {"op", Txt("*")}};
  const std::vector<In> minus_one = {{"a", Num(-1.0)}, {"b", Num(0.0)}};
  const std::vector<In> cube = {{"a", Num(0.0)}, {"b", Num(8.0)}, {"n", Int(3)}};
  const std::vector<In> eighth = {{"a", Num(1.0)}, {"b", Num(1.0)}, {"n", Int(8)}};
  const std::vector<In> binom = {{"a", Num(2.0)}, {"b", Num(-1.0)}, {"n", Int(5)}, {"k", Int(3)}};
  const std::vector<In> polar = {{"r", Num(4.0)}, {"theta", Num(60.0)}, {"unit", Txt("degrees")}};
  std::vector<In> polar_radians = polar;
  // Index 2 is the unit, so this copy asks the same question in radians.
  polar_radians[2] = {"unit", Txt("radians")};
  const std::vector<In> rect = {{"x", Num(3.0)}, {"y", Num(-3.0)}};

  // The cube roots of 8i are computed once; r holds them in the procedure's order, and several
  // faulty answers are built from them.
  PyValue roots = answer("complex_nth_roots", cube);
  PyValue root_list = *item(roots, "roots");
  const ValueVec& r = root_list.items();
  // Reads one float output from an answer dict.
  auto m = [](const PyValue& d, const char* k) { return item(d, k)->as_float(); };
  // The horizontal hyperbola's answer, later reused unchanged as a wrong answer to the vertical
  // question.
  PyValue hyperbola = answer("hyperbola_parameters", hyp);

  struct Case {
    const char* label;
    const char* key;
    std::vector<In> inputs;
    PyValue outputs;
    double residual;
    double tolerance;  // relative; 0 for the exact value
  } cases[] = {
      {"direction 360", "vector_magnitude_direction", vec34, with(answer("vector_magnitude_direction", vec34), "direction_deg", num(360.0)), 1.0, 0},
      {"direction -45", "vector_magnitude_direction", vec34, with(answer("vector_magnitude_direction", vec34), "direction_deg", num(-45.0)), 1.0, 0},
      {"wrong direction 120", "vector_magnitude_direction", vec34,
       with(answer("vector_magnitude_direction", vec34), "direction_deg", num(120.0)), 0.1 + (5 * std::sqrt(3.0) / 2 - 4) / 5, 1e-12},
      {"angle 0 for perpendicular vectors", "vector_dot_angle", dot, with(answer("vector_dot_angle", dot), "angle_deg", num(0.0)), 2.0, 0},
      {"dot product off", "vector_dot_angle", dot, with(answer("vector_dot_angle", dot), "dot", num(0.5)), 0.03125, 1e-12},
      {"p alone wrong", "parabola_focus_directrix", para, with(answer("parabola_focus_directrix", para), "p", num(3.5)), 2.0 / 12.0, 0},
      {"focus moved along the axis", "parabola_focus_directrix", para,
       with(answer("parabola_focus_directrix", para), "focus_y", num(3.5)), 0.16355680870630507, 1e-12},
      {"c too large", "ellipse_parameters", ell, with(answer("ellipse_parameters", ell), "c", num(4.1)), 0.05679, 1e-3},
      {"axes exchanged", "ellipse_parameters", ell,
       with(with(answer("ellipse_parameters", ell), "a", num(3.0)), "b", num(5.0)), 9.2356, 1e-4},
      {"foci on the minor axis", "ellipse_parameters", ell,
       with(with(with(with(answer("ellipse_parameters", ell), "f1x", num(1.0)), "f1y", num(-6.0)), "f2x", num(1.0)), "f2y", num(2.0)),
       1.0177, 1e-4},
      {"slope a/b for a horizontal axis", "hyperbola_parameters", hyp,
       with(hyperbola, "asymptote_slope", num(4.0 / 3.0)), 0.4375, 1e-12},
      {"horizontal answer to a vertical question", "hyperbola_parameters", hyp_vertical, hyperbola, 3.429, 1e-3},
      {"a small product of zero", "complex_arithmetic", times_zero, with(answer("complex_arithmetic", times_zero), "re", num(1e-6)), 1e-6, 0},
      {"argument -180 and -pi", "complex_modulus_argument", minus_one,
       with(with(answer("complex_modulus_argument", minus_one), "argument_deg", num(-180.0)), "argument_rad", num(-M_PI)), 1.0, 1e-12},
      {"radians disagree by 1e-6", "complex_modulus_argument", minus_one,
       with(answer("complex_modulus_argument", minus_one), "argument_rad", num(M_PI + 1e-6)), 1e-6 / M_PI, 1e-6},
      {"a root missing", "complex_nth_roots", cube, with(roots, "roots", PyValue::list({r[0], r[1]})), 1.0, 0},
      {"count differs", "complex_nth_roots", cube, with(roots, "count", num(4.0)), 1.0, 0},
      {"roots in descending order", "complex_nth_roots", cube, with(roots, "roots", PyValue::list({r[2], r[1], r[0]})), 1.0, 0},
      {"modulus a part in a million too large", "complex_nth_roots", cube,
       with(roots, "modulus", num(m(roots, "modulus") * (1 + 1e-6))), 3e-6, 1e-3},
      {"argument off by one degree", "de_moivre_power", eighth, with(answer("de_moivre_power", eighth), "argument_deg", num(1.0)),
       2 * 16 * std::sin(M_PI / 360) / 16, 1e-9},
      {"coefficient off by one", "binomial_coefficient_term", binom,
       with(answer("binomial_coefficient_term", binom), "coefficient", num(81.0)), 1.0 / 81.0, 1e-12},
      {"x off by 1e-6", "polar_to_rectangular", polar,
       with(answer("polar_to_rectangular", polar), "x", num(m(answer("polar_to_rectangular", polar), "x") + 1e-6)), 2.5e-7, 1e-6},
      {"degrees read as radians", "polar_to_rectangular", polar_radians, answer("polar_to_rectangular", polar), 2.623249005301812, 1e-12},
      {"theta_rad off by 1e-6", "rectangular_to_polar", rect,
       with(answer("rectangular_to_polar", rect), "theta_rad", num(m(answer("rectangular_to_polar", rect), "theta_rad") + 1e-6)), 1e-6,
       1e-6},
  };
  // A tolerance of 0 demands the exact residual. Otherwise EXPECT_NEAR allows tolerance times the
  // residual, e.g. 1e-3 of 0.05679, about 5.7e-5. Every faulty answer must in any case exceed the
  // 1e-9 threshold.
  for (const Case& c : cases) {
    const std::string where = std::string(c.key) + " / " + c.label;
    double got = residual_of(c.key, c.inputs, c.outputs);
    if (c.tolerance == 0) EXPECT_EQ(got, c.residual) << where;
    else EXPECT_NEAR(got, c.residual, c.tolerance * c.residual) << where;
    EXPECT_GT(got, 1e-9) << where;
  }
}

// What the checks do not test, or test only up to a symmetry, passes.
TEST(Precalculus, ChecksAcceptEquivalentAnswers) {
  const std::vector<In> ell = {{"h", Num(1.0)}, {"k", Num(-2.0)}, {"A", Num(25.0)}, {"B", Num(9.0)}};
  const std::vector<In> hyp = {{"h", Num(0.0)}, {"k", Num(0.0)}, {"A", Num(16.0)}, {"B", Num(9.0)}, {"orientation", Txt("vertical")}};
  const std::vector<In> cubed = {{"a", Num(0.0)}, {"b", Num(2.0)}, {"n", Int(3)}};
  PyValue e = answer("ellipse_parameters", ell);
  PyValue h = answer("hyperbola_parameters", hyp);
  // Exchanges the two foci. f1 is copied first because d is overwritten before f2 receives the old
  // f1.
  auto swap_foci = [](PyValue d) {
    PyValue f1x = *item(d, "f1x"), f1y = *item(d, "f1y");
    d = with(with(d, "f1x", *item(d, "f2x")), "f1y", *item(d, "f2y"));
    return with(with(d, "f2x", f1x), "f2y", f1y);
  };
  struct Case { const char* label; const char* key; std::vector<In> inputs; PyValue outputs; } cases[] = {
      {"ellipse foci exchanged", "ellipse_parameters", ell, swap_foci(e)},
      {"ellipse orientation text is not read", "ellipse_parameters", ell, with(e, "orientation", text("vertical"))},
      {"hyperbola foci exchanged", "hyperbola_parameters", hyp, swap_foci(h)},
      {"argument 270 for -90", "de_moivre_power", cubed, with(answer("de_moivre_power", cubed), "argument_deg", num(270.0))},
      {"parabola inputs without h and k", "parabola_focus_directrix", {{"orientation", Txt("vertical")}, {"m", Num(12.0)}},
       answer("parabola_focus_directrix", {{"orientation", Txt("vertical")}, {"m", Num(12.0)}, {"h", Num(0.0)}, {"k", Num(0.0)}})},
  };
  for (const Case& c : cases) EXPECT_LE(residual_of(c.key, c.inputs, c.outputs), 1e-9) << c.key << " / " << c.label;
}

// A running maximum must not skip an undefined term: a root that is not a number is no answer.
TEST(Precalculus, AnUndefinedRootIsNeverConfirmed) {
  const std::vector<In> cube = {{"a", Num(0.0)}, {"b", Num(8.0)}, {"n", Int(3)}};
  PyValue roots = answer("complex_nth_roots", cube);
  PyValue list = *item(roots, "roots");
  // Only the middle root is replaced, by NaN + 1i. The residual must become NaN rather than the
  // maximum over the other roots, while the unchanged answer still passes.
  PyValue broken = with(roots, "roots", PyValue::list({list.items()[0], PyValue::complex(kNaN, 1.0), list.items()[2]}));
  EXPECT_TRUE(std::isnan(residual_of("complex_nth_roots", cube, broken)));
  EXPECT_LE(residual_of("complex_nth_roots", cube, roots), 1e-9);
}

// Removing any one output makes the check fail with a Key error instead of returning a residual.
TEST(Precalculus, MissingOutputsMakeTheResidualUndefined) {
  struct Case { const char* key; std::vector<In> inputs; const char* drop; } cases[] = {
      {"complex_arithmetic", {{"a", Num(1.0)}, {"b", Num(1.0)}, {"c", Num(1.0)}, {"d", Num(1.0)}, {"op", Txt("*")}}, "im"},
      {"complex_modulus_argument", {{"a", Num(1.0)}, {"b", Num(1.0)}}, "argument_rad"},
      {"de_moivre_power", {{"a", Num(1.0)}, {"b", Num(1.0)}, {"n", Int(2)}}, "argument_deg"},
      {"complex_nth_roots", {{"a", Num(1.0)}, {"b", Num(1.0)}, {"n", Int(2)}}, "modulus"},
      {"vector_dot_angle", {{"u", Vec({1.0, 2.0})}, {"v", Vec({3.0, 1.0})}}, "mag_v"},
      {"rectangular_to_polar", {{"x", Num(1.0)}, {"y", Num(1.0)}}, "theta_rad"},
      {"polar_to_rectangular", {{"r", Num(1.0)}, {"theta", Num(1.0)}, {"unit", Txt("radians")}}, "y"},
      {"parabola_focus_directrix", {{"orientation", Txt("horizontal")}, {"m", Num(2.0)}}, "focus_y"},
      {"hyperbola_parameters", {{"h", Num(0.0)}, {"k", Num(0.0)}, {"A", Num(1.0)}, {"B", Num(2.0)}, {"orientation", Txt("vertical")}}, "f2y"},
      {"ellipse_parameters", {{"h", Num(0.0)}, {"k", Num(0.0)}, {"A", Num(1.0)}, {"B", Num(2.0)}}, "eccentricity"},
      {"binomial_coefficient_term", {{"a", Num(1.0)}, {"b", Num(1.0)}, {"n", Int(2)}, {"k", Int(1)}}, "binomial"},
  };
  for (const Case& c : cases) {
    PyResult r = row(c.key).check(dict_from(c.inputs), without(answer(c.key, c.inputs), c.drop));
    ASSERT_FALSE(r.ok()) << c.key;
    EXPECT_EQ(r.error().kind, ErrorKind::Key) << c.key;
  }
}

// ---- shared routines ----

TEST(PrecalculusRoutines, ArgumentDegreesFoldsJustBelowAFullTurn) {
  struct Case { PyValue z; double degrees; } cases[] = {
      {PyValue::integer(-1), 180.0}, {PyValue::integer(0), 0.0},         {PyValue::complex(0, 1), 90.0},
      {PyValue::complex(0, -1), 270.0}, {PyValue::complex(1, -1e-17), 0.0}, {PyValue::boolean(true), 0.0},
      {num(-2.5), 180.0},
  };
  for (const Case& c : cases) {
    PyResult d = argument_degrees(c.z);
    ASSERT_TRUE(d.ok()) << value_repr(c.z);
    EXPECT_TRUE(same_bits(d->as_float(), c.degrees)) << value_repr(c.z) << ": " << d->as_float();
  }
  PyResult bad = argument_degrees(text("1"));
  ASSERT_FALSE(bad.ok());
  EXPECT_EQ(bad.error(), PyError::type("object has no attribute 'imag'"));
}

TEST(PrecalculusRoutines, RootPartsKeepTwelveDigits) {
  // round_root_part(num(1.0)) yields a callable value, and each case calls it with one argument.
  PyValue round = round_root_part(num(1.0));
  // Besides the twelve-digit rounding described below, -1e-13 and -0.0 come out as +0.0 (compared
  // bitwise), while 1e-12 and -2.5e-12 keep their value.
  struct Case { double x; double rounded; } cases[] = {
      {1.23456789012345, 1.23456789012}, {0.30000000000000004, 0.3}, {-1e-13, 0.0}, {-0.0, 0.0}, {-2.5e-12, -2.5e-12},
      {123456789012345.0, 123456789012000.0},
      // float(format(x, ".12g")) by CPython: carries, near-ties, the far exponents, infinity.
      {9.9999999999995, 10.0}, {2.0000000000005, 2.0}, {1.2345678901234567e300, 1.23456789012e300},
      {1.7320508075688772, 1.73205080757}, {-0.8660254037844386, -0.866025403784}, {1e-12, 1e-12},
      {0.1234567890125, 0.123456789012}, {4503599627370497.0, 4503599627370000.0},
      {std::numeric_limits<double>::infinity(), std::numeric_limits<double>::infinity()},
  };
  for (const Case& c : cases) {
    PyValue x = num(c.x);
    PyResult got = value_call(round, std::span<const PyValue>(&x, 1));
    ASSERT_TRUE(got.ok());
    EXPECT_TRUE(same_bits(got->as_float(), c.rounded)) << c.x << ": " << got->as_float();
  }
}

TEST(PrecalculusRoutines, ExactComplexPowerByBinaryDigits) {
  auto frac = [](long n, long d) { return PyValue::fraction(mpq_class(n, d)); };
  // Each case gives (x + iy)^n as exact rationals. For example, (1 + i)^-2 = 1/(2i) = -i/2 and i^7
  // = -i. n = 0 gives 1, even for the base 3/7 - 2i.
  struct Case { PyValue x, y; int64_t n; mpq_class re, im; } cases[] = {
      {frac(1, 10), frac(1, 5), 3, mpq_class(-11, 1000), mpq_class(-1, 500)},
      {frac(1, 1), frac(1, 1), -2, mpq_class(0), mpq_class(-1, 2)},
      {frac(1, 1), frac(1, 1), 8, mpq_class(16), mpq_class(0)},
      {frac(3, 7), frac(-2, 1), 0, mpq_class(1), mpq_class(0)},
      {frac(0, 1), frac(1, 1), 7, mpq_class(0), mpq_class(-1)},
      {frac(1, 2), frac(-1, 3), -3, mpq_class(-1944, 2197), mpq_class(9936, 2197)},
  };
  for (const Case& c : cases) {
    PyResult p = exact_complex_power(c.x, c.y, PyValue::integer(c.n));
    ASSERT_TRUE(p.ok());
    // The result is a tuple of the real and imaginary parts.
    ASSERT_TRUE(p->is(ValueKind::Tuple));
    EXPECT_EQ(value_to_rational(p->items()[0]), c.re) << value_repr(*p);
    EXPECT_EQ(value_to_rational(p->items()[1]), c.im) << value_repr(*p);
  }
}

TEST(PrecalculusRoutines, DirectionAndCrossProduct) {
  // (-1, 1) gives 135 and (3, -3) gives 315, both measured from the positive x-axis into the range
  // up to 360.
  EXPECT_EQ(direction_angle_deg(num(-1.0), num(1.0))->as_float(), 135.0);
  EXPECT_EQ(direction_angle_deg(num(3.0), num(-3.0))->as_float(), 315.0);
  EXPECT_EQ(direction_angle_deg(num(0.0), num(0.0))->as_float(), 0.0);  // refused before it is asked
  PyValue u = PyValue::list({num(1.0), num(2.0), num(3.0)}), v = PyValue::list({num(4.0), num(-5.0), num(6.0)});
  // (1, 2, 3) × (4, -5, 6) = (27, 6, -13), whose squared length is 729 + 36 + 169 = 934.
  EXPECT_EQ(cross_magnitude(u, v)->as_float(), std::sqrt(934.0));
  // The plane determinant comes out with either sign; the magnitude never does.
  PyValue p = PyValue::list({num(1.0), num(0.0)}), q = PyValue::list({num(0.0), num(-1.0)});
  // For (1, 0) and (0, -1) the determinant is -1 one way round and 1 the other, and both
  // magnitudes are 1.
  EXPECT_EQ(cross_magnitude(p, q)->as_float(), 1.0);
  EXPECT_EQ(cross_magnitude(q, p)->as_float(), 1.0);
}

// Each word list is cached per thread: a second call on the same thread returns the same object,
// while another thread builds its own with equal contents.
TEST(PrecalculusRoutines, WordListsAreBuiltOncePerThread) {
  for (PyValue (*words)() : {angle_unit_words, orientation_words}) {
    PyValue mine = words();
    EXPECT_TRUE(mine.same_object(words()));
    PyValue theirs;
    std::thread([&] { theirs = words(); }).join();
    EXPECT_FALSE(mine.same_object(theirs));
    EXPECT_TRUE(value_eq(mine, theirs));
  }
  EXPECT_EQ(value_repr(angle_unit_words()), "['degrees', 'radians']");
  EXPECT_EQ(value_repr(orientation_words()), "['vertical', 'horizontal']");
}

// Each runtime operation and comparison counts against the work budget; the binomial check's
// expansion and Pascal row cost 3.5·n·(n − 1) + 14·n + 11 steps, the procedure 7 (4 for k > n).
TEST(PrecalculusRoutines, BinomialWorkSteps) {
  // The check counts follow the formula above: n = 5 gives 3.5·5·4 + 14·5 + 11 = 151, and n = 60
  // gives 12390 + 840 + 11 = 13241. With k = 5 > n = 3 the procedure costs 4.
  struct Case { int64_t n, k; uint64_t proc_steps, check_steps; } cases[] = {
      {5, 3, 7, 151}, {60, 30, 7, 13241}, {3, 5, 4, 74}, {0, 0, 7, 11},
  };
  const NativeRow& r = row("binomial_coefficient_term");
  for (const Case& c : cases) {
    std::vector<In> inputs = {{"a", Num(2.0)}, {"b", Num(-1.0)}, {"n", Int(c.n)}, {"k", Int(c.k)}};
    ValueVec values;
    for (const In& in : inputs) values.push_back(value_from_input(in.value));
    // The arguments and the inputs dict are built before the counter is read, so their conversion
    // is not counted.
    PyValue given = dict_from(inputs);
    uint64_t start = work_steps();
    PyResult result = r.proc(values);
    uint64_t after_proc = work_steps();
    ASSERT_TRUE(result.ok());
    PyResult residual = r.check(given, *result);
    ASSERT_TRUE(residual.ok());
    EXPECT_EQ(after_proc - start, c.proc_steps) << c.n << " " << c.k;
    EXPECT_EQ(work_steps() - after_proc, c.check_steps) << c.n << " " << c.k;
  }
}

// ---- through the solve entry ----

TEST(PrecalculusSolve, RefusalsCarryTheCapabilityName) {
  // Through the solve entry, a refusal becomes INVALID_INPUT whose message is the capability's
  // title, a colon, the procedure's message and a final period.
  struct Case { const char* key; const char* inputs; const char* message; } cases[] = {
      {"vector_magnitude_direction", R"({"x": 0, "y": -0.0})",
       "Magnitude and direction of a vector: the zero vector has no direction."},
      {"complex_arithmetic", R"({"a": 1, "b": 1, "c": 0, "d": 0, "op": "/"})", "Arithmetic with complex numbers: division by 0."},
      {"complex_nth_roots", R"({"a": 0, "b": 0, "n": 3})", "The n-th roots of a complex number: 0 has only the root 0."},
      {"de_moivre_power", R"({"a": 0, "b": 0, "n": -2})",
       "Power of a complex number (De Moivre): 0 to a power that is not positive is undefined."},
  };
  for (const Case& c : cases) {
    Outcome out = solve_json(c.key, parsed_json(c.inputs));
    EXPECT_EQ(out.outcome, "INVALID_INPUT") << c.key;
    EXPECT_EQ(out.message, c.message) << c.key;
  }
}

// A check that rejects the answer gives INTERNAL_ERROR with a fixed message and no value.
TEST(PrecalculusSolve, WithheldAnswersAreNotShown) {
  // The area, about 4.3e399, is beyond the double range.
  Outcome out = solve_json("heron_area", parsed_json(R"({"a": 1e200, "b": 1e200, "c": 1e200})"));
  EXPECT_EQ(out.outcome, "INTERNAL_ERROR");
  EXPECT_EQ(out.message, "I computed a value but it did not pass the checks, so I am not showing it.");
}

}  // namespace
}  // namespace corvane
