// Trigonometry capabilities: procedures, checks, and the answers they give.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <set>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "case_helpers.hpp"
#include "corvane/lib.hpp"
#include "qz/solve/boundary.hpp"
#include "qz/solve/entry.hpp"

namespace corvane {
namespace {

using namespace qz;

using Inputs = std::vector<std::pair<std::string, ArgValue>>;

// One reference row: the key picks the native row, the inputs are the request in the order given,
// and outcome and verdict state what both the direct procedure call and the dispatcher must report
// for it. A refusal's expected message is the outcome text after the "refused: " prefix.
struct Case {
  const char* key;
  Inputs inputs;
  const char* outcome;  // result repr, "refused: <text>" or "no answer"
  const char* verdict;  // "solved", "withheld" or "check error"; empty without a result
};

// The procedures follow their own order of operations in doubles; the mathematics they
// approximate lies within a few units in the last place of every well-conditioned case.
constexpr double kRel = 1e-14;

// Built once, on the first call, from the included case table; every test that walks the reference
// cases shares this one vector.
const std::vector<Case>& reference_cases() {
  static const std::vector<Case> cases = {
#include "trigonometry_cases.inc"
  };
  return cases;
}

// Linear search over the registered rows by key. An unknown key throws, which ends the running
// test rather than skipping the case.
const NativeRow& row_of(const std::string& key) {
  for (const NativeRow& r : native_rows())
    if (key == r.key) return r;
  throw std::runtime_error("no row " + key);
}

// The procedure's arguments as the dispatcher makes them: given inputs converted, defaults for the rest.
ValueVec call_args(const NativeRow& row, const Inputs& inputs) {
  // Arguments are laid out in the row's slot order, not the request's order, so each position
  // matches the procedure's parameter list whatever order the case lists its inputs in.
  ValueVec args;
  for (const InputSlot& slot : row.inputs) {
    bool found = false;
    for (const auto& [symbol, value] : inputs) {
      if (symbol == slot.symbol) {
        args.push_back(value_from_input(value));
        found = true;
      }
    }
    // A slot the request leaves out gets the slot's own default. Request symbols that name no slot
    // are never read here.
    if (!found) args.push_back(slot.make_default());
  }
  return args;
}

// The check's inputs dict: only what the request gave.
PyValue inputs_dict(const Inputs& inputs) {
  // Unlike call_args, no defaults are added, so a check sees only the keys the request gave. For
  // example, trig_equation_interval called without n or unit passes a dict holding just func and
  // k.
  DictEntries entries;
  for (const auto& [symbol, value] : inputs) entries.emplace_back(PyValue::str(symbol), value_from_input(value));
  return PyValue::dict(std::move(entries));
}

// The dispatcher's form of the same inputs, so the direct and dispatched tests read one table.
ArgMap arg_map(const Inputs& inputs) {
  ArgMap m;
  for (const auto& [symbol, value] : inputs) m.emplace(symbol, value);
  return m;
}

// Trace text for a failing case: the key, then each given input as symbol=repr in request order.
std::string describe(const Case& c) {
  std::string s = c.key;
  for (const auto& [symbol, value] : c.inputs) s += " " + symbol + "=" + value_repr(value_from_input(value));
  return s;
}

const std::string kRefused = "refused: ";

// rfind anchored at position 0 only tests the prefix. "refused: bad side" matches, "no answer"
// does not.
bool is_refusal(const std::string& outcome) { return outcome.rfind(kRefused, 0) == 0; }

// Every output against the mathematics, and what the check makes of the answer.
TEST(Trigonometry, ProceduresAndChecksAgreeWithTheMathematics) {
  for (const Case& c : reference_cases()) {
    SCOPED_TRACE(describe(c));
    const NativeRow& row = row_of(c.key);
    ValueVec args = call_args(row, c.inputs);
    // Calls the procedure directly, bypassing the dispatcher, so this test sees the raw result and
    // error kinds.
    PyResult r = row.proc(args);
    const std::string expected = c.outcome;
    // An expected refusal must be a Value-kind error whose message equals the outcome text after
    // the prefix.
    if (is_refusal(expected)) {
      ASSERT_FALSE(r.ok()) << value_repr(*r);
      EXPECT_EQ(r.error().kind, ErrorKind::Value);
      EXPECT_EQ(r.error().message, expected.substr(kRefused.size()));
      continue;
    }
    // "no answer" means the procedure failed with any kind other than Value, so it is told apart
    // from a refusal.
    if (expected == "no answer") {
      ASSERT_FALSE(r.ok()) << value_repr(*r);
      EXPECT_NE(r.error().kind, ErrorKind::Value) << r.error().debug();
      continue;
    }
    ASSERT_TRUE(r.ok()) << r.error().debug();
    // A successful result only has to agree with the expected repr within the relative tolerance
    // kRel, not character for character.
    EXPECT_TRUE(reprs_agree(value_repr(*r), expected, kRel)) << value_repr(*r) << "\nthe mathematics: " << expected;
    // The check is fed only the given inputs plus the procedure's own output dict.
    PyResult residual = row.check(inputs_dict(c.inputs), *r);
    if (std::string(c.verdict) == "check error") {
      EXPECT_FALSE(residual.ok()) << value_repr(*residual);
    } else {
      ASSERT_TRUE(residual.ok()) << residual.error().debug();
      // The 1e-9 cut-off separates the verdicts. A residual of 1e-10 counts as solved, 1e-8 as
      // withheld.
      const double x = value_to_f64(*residual).value();
      EXPECT_EQ(x <= 1e-9, std::string(c.verdict) == "solved") << value_repr(*residual);
    }
  }
}

// The same cases through the dispatcher and the harness: the outcome each gives.
TEST(Trigonometry, DispatchedCasesGiveTheirOutcomes) {
  // Same table as above, but through dispatch_native. The dispatcher must map each procedure
  // outcome onto the matching NativeOutcome alternative.
  for (const Case& c : reference_cases()) {
    SCOPED_TRACE(describe(c));
    NativeOutcome o = dispatch_native(c.key, arg_map(c.inputs));
    const std::string expected = c.outcome;
    if (is_refusal(expected)) {
      ASSERT_TRUE(std::holds_alternative<NativeOutcome::Refused>(o.v));
      EXPECT_EQ(std::get<NativeOutcome::Refused>(o.v).message, expected.substr(kRefused.size()));
    } else if (expected == "no answer") {
      EXPECT_TRUE(std::holds_alternative<NativeOutcome::NoAnswer>(o.v));
    } else {
      ASSERT_TRUE(std::holds_alternative<NativeOutcome::Checked>(o.v));
      double residual = std::get<NativeOutcome::Checked>(o.v).residual;
      if (std::string(c.verdict) == "check error") {
        // A check that fails outright surfaces from the dispatcher as a NaN residual, not as a
        // refusal or no answer.
        EXPECT_TRUE(std::isnan(residual)) << residual;
      } else {
        // Uses the same 1e-9 cut-off as the direct test, so both tests classify a case
        // identically.
        EXPECT_EQ(residual <= 1e-9, std::string(c.verdict) == "solved") << residual;
      }
    }
  }
}

// Runs a row's procedure and returns one named item of its result. Either failure records a
// non-fatal failure and returns None, so the calling loop carries on to the next case.
PyValue output(const char* key, const Inputs& inputs, const char* name) {
  const NativeRow& row = row_of(key);
  ValueVec args = call_args(row, inputs);
  PyResult r = row.proc(args);
  if (!r) {
    ADD_FAILURE() << key << ": " << r.error().debug();
    return PyValue::none();
  }
  PyResult v = item(*r, name);
  if (!v) {
    ADD_FAILURE() << key << " has no " << name;
    return PyValue::none();
  }
  return *v;
}

// One-letter builders for request values: number, text and integer.
ArgValue n(double x) { return ArgValue::number(x); }
ArgValue t(const char* s) { return ArgValue::text(s); }
ArgValue i(int64_t v) { return ArgValue::integer(v); }

// Values that follow from the arithmetic as stated, independent of any reference run.
TEST(Trigonometry, StatedValues) {
  // The double nearest pi, so rad_to_deg of it is expected to print exactly 180.0.
  const double pi = 3.141592653589793;
  struct Stated {
    const char* key;
    Inputs inputs;
    const char* name;
    const char* repr;
  } cases[] = {
      {"deg_to_rad", {{"deg", n(135)}}, "pi_multiple", "0.75"},
      {"deg_to_rad", {{"deg", n(135)}}, "exact", "'3pi/4'"},
      {"deg_to_rad", {{"deg", n(0.5)}}, "exact", "'pi/360'"},
      {"deg_to_rad", {{"deg", n(0.25)}}, "exact", "''"},
      {"deg_to_rad", {{"deg", n(1.0 / 3.0)}}, "exact", "''"},
      {"rad_to_deg", {{"rad", n(2.356194490192345)}}, "degrees", "135.0"},
      {"rad_to_deg", {{"rad", n(pi)}}, "degrees", "180.0"},
      {"rad_to_deg", {{"rad", n(-0.0)}}, "degrees", "0.0"},
      {"right_triangle_legs", {{"a", n(3)}, {"b", n(4)}}, "c", "5.0"},
      {"right_triangle_legs", {{"a", n(5)}, {"b", n(12)}}, "c", "13.0"},
      {"right_triangle_leg_hypotenuse", {{"a", n(5)}, {"c", n(13)}}, "b", "12.0"},
      {"right_triangle_angle_side", {{"A", n(30)}, {"side", n(10)}, {"which", t("hypotenuse")}}, "hypotenuse", "10.0"},
      {"right_triangle_angle_side", {{"A", n(30)}, {"side", n(10)}, {"which", t("hypotenuse")}}, "B", "60.0"},
      {"right_triangle_angle_side", {{"A", n(45)}, {"side", n(7)}, {"which", t("opposite")}}, "opposite", "7.0"},
      {"right_triangle_angle_side", {{"A", n(40)}, {"side", n(8)}, {"which", t("adjacent")}}, "adjacent", "8.0"},
      {"law_of_sines_aas", {{"A", n(40)}, {"B", n(60)}, {"a", n(10)}}, "C", "80.0"},
      {"law_of_sines_aas", {{"A", n(30)}, {"B", n(90)}, {"a", n(5)}}, "C", "60.0"},
      {"law_of_sines_ssa", {{"a", n(8)}, {"b", n(10)}, {"A", n(40)}}, "count", "2.0"},
      {"law_of_sines_ssa", {{"a", n(12)}, {"b", n(10)}, {"A", n(40)}}, "count", "1.0"},
      {"law_of_sines_ssa", {{"a", n(5)}, {"b", n(10)}, {"A", n(30)}}, "B1", "90.0"},
      {"law_of_sines_ssa", {{"a", n(10)}, {"b", n(10)}, {"A", n(40)}}, "count", "1.0"},
      {"heron_area", {{"a", n(13)}, {"b", n(14)}, {"c", n(15)}}, "area", "84.0"},
      {"heron_area", {{"a", n(13)}, {"b", n(14)}, {"c", n(15)}}, "s", "21.0"},
      {"heron_area", {{"a", n(1e-200)}, {"b", n(1e-200)}, {"c", n(1e-200)}}, "area", "0.0"},
      {"unit_circle_exact", {{"deg", n(150)}}, "cos_exact", "'-sqrt(3)/2'"},
      {"unit_circle_exact", {{"deg", n(150)}}, "tan", "-0.5773502691896257"},
      {"unit_circle_exact", {{"deg", n(90)}}, "tan", "None"},
      {"unit_circle_exact", {{"deg", n(180)}}, "tan_exact", "'0'"},
      {"unit_circle_exact", {{"deg", n(180)}}, "tan", "0.0"},
      {"unit_circle_exact", {{"deg", n(225)}}, "tan_exact", "'1'"},
      {"unit_circle_exact", {{"deg", n(-30)}}, "tan_exact", "'-sqrt(3)/3'"},
      {"unit_circle_exact", {{"deg", n(765)}}, "reference_angle", "45.0"},
      {"trig_values_from_one", {{"func", t("tan")}, {"value", n(1)}, {"quadrant", i(3)}}, "tan", "1.0"},
      {"trig_equation_interval", {{"func", t("tan")}, {"k", n(1)}, {"n", i(2)}}, "solutions", "[22.5, 112.5, 202.5, 292.5]"},
      {"trig_equation_interval", {{"func", t("tan")}, {"k", n(-1)}}, "solutions", "[135.0, 315.0]"},
      {"trig_equation_interval", {{"func", t("cos")}, {"k", n(1)}, {"n", i(3)}}, "solutions", "[0.0, 120.0, 240.0]"},
      {"trig_equation_interval", {{"func", t("sin")}, {"k", n(-1)}}, "solutions", "[270.0]"},
      {"trig_equation_interval", {{"func", t("sin")}, {"k", n(0)}, {"unit", t("radians")}}, "solutions", "[0.0, 3.141592653589793]"},
      {"trig_equation_interval", {{"func", t("sin")}, {"k", n(-1e-17)}}, "solutions", "[0.0, 180.0]"},
      {"trig_equation_interval", {{"func", t("sin")}, {"k", n(4.0 / 3.0)}}, "count", "0.0"},
  };
  // Stated values are compared by exact repr text, with no tolerance. For example, a quarter
  // degree must give an empty exact text and 1e-200 sides must give an area of exactly 0.0.
  for (const Stated& c : cases) {
    EXPECT_EQ(value_repr(output(c.key, c.inputs, c.name)), c.repr) << c.key << " " << c.name;
  }
  // A negative zero would print as -0.0; the result is a positive zero.
  EXPECT_FALSE(std::signbit(output("rad_to_deg", {{"rad", n(-0.0)}}, "degrees").as_float()));
  // With one triangle the second triangle's keys are absent, not empty.
  const NativeRow& ssa = row_of("law_of_sines_ssa");
  ValueVec one = call_args(ssa, {{"a", n(12)}, {"b", n(10)}, {"A", n(40)}});
  // Four entries: the count and the first triangle's three values.
  EXPECT_EQ(value_len(*ssa.proc(one))->as_int(), 4);
  // n = 12 spaces each turn angle's solutions 30 degrees apart.
  PyValue twelve = output("trig_equation_interval", {{"func", t("cos")}, {"k", n(0.5)}, {"n", i(12)}}, "solutions");
  // cos x = 0.5 has two solutions in each period, and n = 12 fits twelve periods into one turn,
  // giving 12 × 2 = 24. Items 0 and 2 are the same branch one period apart, 360 / 12 = 30 degrees.
  ASSERT_EQ(twelve.items().size(), 24u);
  EXPECT_NEAR(twelve.items()[2].as_float() - twelve.items()[0].as_float(), 30.0, 1e-9);
}

// Answers that are right in themselves but that the check withholds: its scale or
// its recomputation is too coarse for them. They must not be shown as solved.
TEST(Trigonometry, PoorlyConditionedAnswersAreWithheld) {
  // Each case must still come back Checked. The residual test is written as not ≤ 1e-9, so a NaN
  // residual also passes as withheld.
  struct Withheld {
    const char* key;
    Inputs inputs;
  } cases[] = {
      {"heron_area", {{"a", n(1e200)}, {"b", n(1e200)}, {"c", n(1e200)}}},
      {"unit_circle_exact", {{"deg", n(3600090)}}},
      {"unit_circle_exact", {{"deg", n(1080000030)}}},
      {"trig_equation_interval", {{"func", t("tan")}, {"k", n(1e5)}, {"n", i(12)}}},
  };
  for (const Withheld& c : cases) {
    NativeOutcome o = dispatch_native(c.key, arg_map(c.inputs));
    ASSERT_TRUE(std::holds_alternative<NativeOutcome::Checked>(o.v)) << c.key;
    EXPECT_FALSE(std::get<NativeOutcome::Checked>(o.v).residual <= 1e-9) << c.key;
  }
}

// Runs a row's check on hand-written outputs without calling its procedure. The outputs are
// wrapped as a dict in the order given.
PyResult check_with(const char* key, const Inputs& inputs, const DictEntries& outputs) {
  return row_of(key).check(inputs_dict(inputs), PyValue::dict(outputs));
}

// Shorthands for building output dicts: a text value and a float value.
PyValue s(const char* x) { return PyValue::str(x); }
PyValue f(double x) { return PyValue::flt(x); }

// Outputs that are malformed give a residual of at least 1.0, or a failing check.
TEST(Trigonometry, ChecksRejectMalformedAnswers) {
  const Inputs ssa_in = {{"a", n(8)}, {"b", n(10)}, {"A", n(40)}};
  const Inputs deg_in = {{"deg", n(135)}};
  const Inputs circle_in = {{"deg", n(60)}};
  const Inputs ratio_in = {{"func", t("sin")}, {"value", n(0.6)}, {"quadrant", i(2)}};
  const Inputs equation_in = {{"func", t("sin")}, {"k", n(0.5)}};
  // A well-formed answer for 60 degrees. Several cases below reuse it and change exactly one field
  // through the lambda.
  const DictEntries circle_ok = {{s("sin"), f(0.8660254037844386)}, {s("cos"), f(0.5)}, {s("tan"), f(1.7320508075688772)},
                                 {s("sin_exact"), s("sqrt(3)/2")}, {s("cos_exact"), s("1/2")}, {s("tan_exact"), s("sqrt(3)")},
                                 {s("reference_angle"), f(60)}};
  // Takes the dict by value, so circle_ok itself stays intact. Every entry whose key matches is
  // replaced; a name not present leaves the copy unchanged.
  auto with = [](DictEntries d, const char* name, PyValue v) {
    for (auto& [k, old] : d)
      if (k.text() == name) old = v;
    return d;
  };
  struct Malformed {
    const char* what;
    const char* key;
    Inputs inputs;
    DictEntries outputs;
  } cases[] = {
      {"two triangles counted, one given", "law_of_sines_ssa", ssa_in,
       {{s("count"), f(2)}, {s("B1"), f(49.4)}, {s("C1"), f(90.6)}, {s("c1"), f(12.4)}}},
      {"one triangle counted, two given", "law_of_sines_ssa", ssa_in,
       {{s("count"), f(1)}, {s("B1"), f(49.4)}, {s("C1"), f(90.6)}, {s("c1"), f(12.4)}, {s("B2"), f(130.6)}}},
      {"a fractional count", "law_of_sines_ssa", ssa_in, {{s("count"), f(1.5)}, {s("B1"), f(49.4)}}},
      {"three triangles", "law_of_sines_ssa", ssa_in, {{s("count"), f(3)}, {s("B1"), f(1)}, {s("B2"), f(2)}, {s("B3"), f(3)}}},
      {"a wrong exact multiple", "deg_to_rad", deg_in,
       {{s("radians"), f(2.356194490192345)}, {s("pi_multiple"), f(0.75)}, {s("exact"), s("3pi/5")}}},
      {"an exact text of another form", "deg_to_rad", deg_in,
       {{s("radians"), f(2.356194490192345)}, {s("pi_multiple"), f(0.75)}, {s("exact"), s("0.75pi")}}},
      {"a zero pi denominator", "deg_to_rad", deg_in,
       {{s("radians"), f(2.356194490192345)}, {s("pi_multiple"), f(0.75)}, {s("exact"), s("3pi/0")}}},
      {"a slash without a denominator", "deg_to_rad", deg_in,
       {{s("radians"), f(2.356194490192345)}, {s("pi_multiple"), f(0.75)}, {s("exact"), s("3pi/")}}},
      {"a sign written twice", "deg_to_rad", deg_in,
       {{s("radians"), f(2.356194490192345)}, {s("pi_multiple"), f(0.75)}, {s("exact"), s("--3pi/4")}}},
      {"a tangent where it is undefined", "unit_circle_exact", {{"deg", n(90)}},
       {{s("sin"), f(1)}, {s("cos"), f(0)}, {s("tan"), f(1e16)}, {s("sin_exact"), s("1")}, {s("cos_exact"), s("0")},
        {s("tan_exact"), s("undefined")}, {s("reference_angle"), f(90)}}},
      {"no tangent where it is defined", "unit_circle_exact", circle_in, with(circle_ok, "tan", PyValue::none())},
      {"an exact text for another value", "unit_circle_exact", circle_in, with(circle_ok, "cos_exact", s("-1/2"))},
      {"an exact text beside no value", "unit_circle_exact", circle_in, with(circle_ok, "tan_exact", s("undefined"))},
      {"an unreadable exact text", "unit_circle_exact", circle_in, with(circle_ok, "sin_exact", s("sqrt(3)/2.0"))},
      {"a denominator of two digits", "unit_circle_exact", circle_in, with(circle_ok, "cos_exact", s("1/20"))},
      {"a root of another number", "unit_circle_exact", circle_in, with(circle_ok, "sin_exact", s("sqrt(2)/2"))},
      {"a root without its parenthesis", "unit_circle_exact", circle_in, with(circle_ok, "tan_exact", s("sqrt(3"))},
      {"a sine of the wrong sign", "trig_values_from_one", ratio_in,
       {{s("sin"), f(-0.6)}, {s("cos"), f(-0.8)}, {s("tan"), f(0.75)}, {s("sin2"), f(0.96)}, {s("cos2"), f(0.28)}}},
      {"a cosine of the wrong sign", "trig_values_from_one", ratio_in,
       {{s("sin"), f(0.6)}, {s("cos"), f(0.8)}, {s("tan"), f(0.75)}, {s("sin2"), f(0.96)}, {s("cos2"), f(0.28)}}},
      {"a count that is not the list's length", "trig_equation_interval", equation_in,
       {{s("count"), f(3)}, {s("solutions"), PyValue::list({f(30), f(150)})}}},
      {"a solution missing", "trig_equation_interval", equation_in,
       {{s("count"), f(1)}, {s("solutions"), PyValue::list({f(30)})}}},
      {"solutions out of order", "trig_equation_interval", equation_in,
       {{s("count"), f(2)}, {s("solutions"), PyValue::list({f(150), f(30)})}}},
      {"a repeated solution", "trig_equation_interval", {{"func", t("tan")}, {"k", n(1)}},
       {{s("count"), f(2)}, {s("solutions"), PyValue::list({f(45), f(45)})}}},
      {"a solution at the turn's end", "trig_equation_interval", {{"func", t("cos")}, {"k", n(1)}, {"n", i(1)}},
       {{s("count"), f(1)}, {s("solutions"), PyValue::list({f(360)})}}},
      {"a solution below zero", "trig_equation_interval", {{"func", t("cos")}, {"k", n(1)}},
       {{s("count"), f(1)}, {s("solutions"), PyValue::list({f(-0.5)})}}},
      {"a radian solution past 2pi", "trig_equation_interval", {{"func", t("cos")}, {"k", n(1)}, {"unit", t("radians")}},
       {{s("count"), f(1)}, {s("solutions"), PyValue::list({f(6.3)})}}},
      {"an unknown side name", "right_triangle_angle_side", {{"A", n(30)}, {"side", n(10)}, {"which", t("leg")}},
       {{s("opposite"), f(5)}, {s("adjacent"), f(8.66)}, {s("hypotenuse"), f(10)}, {s("B"), f(60)}}},
  };
  // Each malformed answer must either make the check fail or give a residual of at least 1.0. A
  // NaN residual would also fail EXPECT_GE.
  for (const Malformed& c : cases) {
    // A failing check is withheld as well (its residual is NaN).
    PyResult r = check_with(c.key, c.inputs, c.outputs);
    if (r) {
      EXPECT_GE(value_to_f64(*r).value(), 1.0) << c.what;
    }
  }
  // The shape tests of the two-triangle check answer exactly 1.0.
  EXPECT_EQ(value_repr(*check_with("law_of_sines_ssa", ssa_in, cases[0].outputs)), "1.0");
  EXPECT_EQ(value_repr(*check_with("law_of_sines_ssa", ssa_in, cases[1].outputs)), "1.0");
  // A count that disagrees with the law of cosines adds 1.0 to an otherwise tiny residual.
  const NativeRow& ssa = row_of("law_of_sines_ssa");
  // The real answer for a=8, b=10, A=40, which the stated values show has two triangles.
  ValueVec two = call_args(ssa, ssa_in);
  PyValue out = *ssa.proc(two);
  // Keeps the first four entries, the count and the first triangle, on the assumption that the
  // procedure puts them first. The count is then forced to 1, so only the count disagrees with the
  // law of cosines.
  PyValue lonely = PyValue::dict({out.entries()[0], out.entries()[1], out.entries()[2], out.entries()[3]});
  lonely.entries()[0].second = f(1.0);
  double r = value_to_f64(*ssa.check(inputs_dict(ssa_in), lonely)).value();
  EXPECT_GE(r, 1.0);
  // The bound shows the penalty is exactly 1.0 added to a residual otherwise below 1e-9.
  EXPECT_LT(r, 1.0 + 1e-9);
}

// Every check reads every output it verifies: an answer with one of them missing is
// never solved. The unit circle's reference angle is the one output no check verifies.
TEST(Trigonometry, AMissingOutputIsNeverSolved) {
  // Only the first case of each key is used; the set skips later cases of a key already seen.
  std::set<std::string> seen;
  for (const Case& c : reference_cases()) {
    if (!seen.insert(c.key).second) continue;
    const NativeRow& row = row_of(c.key);
    ValueVec args = call_args(row, c.inputs);
    PyResult r = row.proc(args);
    ASSERT_TRUE(r.ok()) << "the first case of each key is answered: " << c.key;
    // Drops each output in turn and re-checks. The reference angle is skipped because no check
    // reads it.
    for (size_t drop = 0; drop < r->entries().size(); ++drop) {
      if (value_str(r->entries()[drop].first) == "reference_angle") continue;
      DictEntries kept;
      for (size_t k = 0; k < r->entries().size(); ++k)
        if (k != drop) kept.push_back(r->entries()[k]);
      PyResult residual = row.check(inputs_dict(c.inputs), PyValue::dict(kept));
      // A check that fails on the shortened dict is accepted, since the dispatcher would turn that
      // into a NaN residual.
      if (residual) {
        EXPECT_GE(value_to_f64(*residual).value(), 1.0) << c.key << " without " << drop;
      }
    }
  }
}

// Compares a bare request with one that spells out n = 1 and degrees. Both must give identical
// solutions and an identical residual.
TEST(Trigonometry, OptionalInputsOfEquationsDefaultToOneTurnInDegrees) {
  // Without n and unit the procedure solves f(x) = k over [0, 360); the check sees neither.
  NativeOutcome bare = dispatch_native("trig_equation_interval", {{"func", t("cos")}, {"k", n(0.5)}});
  NativeOutcome full = dispatch_native("trig_equation_interval",
                                       {{"func", t("cos")}, {"k", n(0.5)}, {"n", i(1)}, {"unit", t("degrees")}});
  const auto& a = std::get<NativeOutcome::Checked>(bare.v);
  const auto& b = std::get<NativeOutcome::Checked>(full.v);
  // Two entries: the count, then the solutions list read at index 1.
  ASSERT_EQ(a.entries.size(), 2u);
  EXPECT_EQ(a.entries[1].value.dump(), b.entries[1].value.dump());
  // The exact JSON text pins the procedure's own rounding: 60 degrees comes out one unit in the
  // last place high, and the check still accepts it.
  EXPECT_EQ(a.entries[1].value.dump(), "[60.00000000000001,300.0]");
  EXPECT_EQ(a.residual, b.residual);
  // A radian answer is checked as radians only when the request says so.
  NativeOutcome radians = dispatch_native("trig_equation_interval",
                                          {{"func", t("cos")}, {"k", n(0.5)}, {"n", i(2)}, {"unit", t("radians")}});
  // With n = 2 in radians, the solutions lie in [0, 2π). The check is only solved if it reads the
  // unit from the request.
  EXPECT_LE(std::get<NativeOutcome::Checked>(radians.v).residual, 1e-9);
}

}  // namespace
}  // namespace corvane
