// Answers at the ends of the double range and where a formula loses digits: each case's
// values come from mpmath at 50 digits (or exact fractions), rounded to the nearest double.
// The answer shown must agree with them, and the capability's check must accept them and
// refuse each one moved by 1 part in 1e7. A native capability's check body is asked directly;
// a closed form is judged by the equations of its record, with the output's formula replaced
// by the number to judge.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstdlib>
#include <limits>
#include <string>
#include <vector>

#include "case_helpers.hpp"
#include "corvane/lib.hpp"
#include "property.hpp"
#include "qz/solve/formula.hpp"

namespace corvane {
namespace {

struct Want {
  const char* name;
  double value;
  double im = 0;  // a complex value's imaginary part
};

struct Case {
  const char* key;
  const char* inputs;  // a JSON object
  std::vector<Want> want;
};

std::string where(const Case& c) { return std::string(c.key) + " " + c.inputs; }

const qz::Procedure& record_of(const char* key) {
  const qz::Procedure* p = qz::find_capability(native_table().procedures, key);
  if (p == nullptr) ADD_FAILURE() << "no record " << key;
  return p ? *p : native_table().procedures.front();
}

const NativeRow* row_of(const char* key) {
  for (const NativeRow& r : native_rows())
    if (std::string(key) == r.key) return &r;
  return nullptr;
}

// The inputs as a native check sees them: vectors as lists of floats, integers as ints.
qz::PyValue check_inputs(const qz::Procedure& proc, const qz::Json& inputs) {
  qz::DictEntries d;
  for (const auto& [name, v] : inputs.members()) {
    const qz::InputSpec* spec = nullptr;
    for (const qz::InputSpec& s : proc.inputs)
      if (s.symbol == name) spec = &s;
    qz::PyValue value;
    if (spec && spec->type == "vector") {
      qz::ValueVec items;
      const std::string& t = v.text();
      for (const char* p = t.c_str(); *p;) {
        char* end = nullptr;
        items.push_back(qz::PyValue::flt(std::strtod(p, &end)));
        p = end;
        while (*p == ',' || *p == ' ') ++p;
      }
      value = qz::PyValue::list(std::move(items));
    } else if (v.is_number()) {
      double x = v.as_double();
      value = spec && spec->type == "integer" ? qz::PyValue::integer(static_cast<int64_t>(x)) : qz::PyValue::flt(x);
    } else {
      value = qz::PyValue::str(v.text());
    }
    d.emplace_back(qz::PyValue::str(name), std::move(value));
  }
  return qz::PyValue::dict(std::move(d));
}

// Whether the capability's check accepts these output values.
bool accepted(const Case& c, const qz::Json& inputs, const std::vector<Want>& values) {
  const qz::Procedure& proc = record_of(c.key);
  if (const NativeRow* row = row_of(c.key)) {
    // The procedure's own answer supplies the outputs that are not numbers (texts, regions).
    const qz::PyValue given = check_inputs(proc, inputs);
    qz::ValueVec args;
    for (const InputSlot& slot : row->inputs) {
      qz::PyValue v = slot.make_default ? slot.make_default() : qz::PyValue::none();
      for (const auto& [k, x] : given.entries())
        if (k.text() == slot.symbol) v = x;
      args.push_back(v);
    }
    qz::PyResult answer = row->proc(args);
    qz::DictEntries d;
    if (answer && answer->is(qz::ValueKind::Dict)) d = answer->entries();
    for (const Want& w : values) {
      qz::PyValue v = w.im != 0 ? qz::PyValue::complex(w.value, w.im) : qz::PyValue::flt(w.value);
      bool replaced = false;
      for (auto& [k, x] : d)
        if (k.text() == w.name) x = v, replaced = true;
      if (!replaced) d.emplace_back(qz::PyValue::str(w.name), v);
    }
    qz::PyResult r = row->check(given, qz::PyValue::dict(std::move(d)));
    if (!r) return false;
    qz::Res<double> x = qz::value_to_f64(*r);
    return x && *x <= 1e-9;
  }
  // A closed form: the same record answering these numbers.
  qz::Pack pack = native_table();
  for (qz::Procedure& p : pack.procedures) {
    if (p.key != c.key) continue;
    for (qz::OutputSpec& o : p.outputs)
      for (const Want& w : values)
        if (o.symbol == w.name) {
          qz::ExprTree number;
          number.a = w.value;
          o.expr = number;
        }
  }
  qz::InputPairs pairs;
  for (const auto& [name, v] : inputs.members()) pairs.emplace_back(name, qz::json_to_input(v));
  qz::Outcome out;
  qz::solve(out, pack, c.key, pairs, std::nullopt);
  return out.outcome == "SOLVED";
}

void expect_right_and_judged(const Case& c) {
  SCOPED_TRACE(where(c));
  const qz::Json inputs = parsed_json(c.inputs);
  qz::Outcome out = solve_json(c.key, inputs);
  EXPECT_EQ(out.outcome, "SOLVED") << out.message;
  if (out.outcome == "SOLVED") {
    for (const Want& w : c.want) {
      auto shown = property::shown_number(out, w.name);
      ASSERT_TRUE(shown) << w.name;
      EXPECT_LE(std::abs(*shown - std::complex<double>(w.value, w.im)), 1e-11 * std::hypot(w.value, w.im))
          << w.name << " = " << shown->real() << " + " << shown->imag() << "i, want " << w.value << " + " << w.im << "i";
    }
  }
  EXPECT_TRUE(accepted(c, inputs, c.want)) << "the right answer fails the check";
  for (size_t i = 0; i < c.want.size(); ++i) {
    if (c.want[i].value == 0 && c.want[i].im == 0) continue;
    for (double step : {1e-7, -1e-7}) {
      std::vector<Want> moved = c.want;
      moved[i].value *= 1 + step;
      moved[i].im *= 1 + step;
      EXPECT_FALSE(accepted(c, inputs, moved)) << c.want[i].name << " moved by " << step << " passes";
    }
  }
}

// Many periods a year: (1 + r/n)^(nt) loses the rate's digits in 1 + r/n; the amount is
// exp(nt log1p(r/n)), judged by the logarithm of its ratio to the principal. (The engine lets
// an equation's residual grow with its rounding bound, which the logarithms of the principal
// and of n and the size of nt log1p(r/n) raise: far beyond these sizes a change of 1e-7 in the
// amount is no longer seen.)
TEST(Extremes, CompoundInterestWithManyPeriods) {
  const Case cases[] = {
      {"compound_interest", R"({"principal": 1000, "r": 0.05, "n": 1000000000, "t": 10})", {{"amount", 1648.7212706795192}}},
      {"compound_interest", R"({"principal": 1000, "r": 0.05, "n": 1000000, "t": 10})", {{"amount", 1648.7212500911132}}},
      {"compound_interest", R"({"principal": 2500, "r": 0.07, "n": 365, "t": 30})", {{"amount", 20411.314669453128}}},
      {"compound_interest", R"({"principal": 1, "r": 0.12, "n": 1000000000000, "t": 10})", {{"amount", 3.3201169227363083}}},
      {"compound_interest", R"({"principal": 1000, "r": -0.3, "n": 100000000, "t": 5})", {{"amount", 223.13015964638697}}},
      {"compound_interest", R"({"principal": 0.01, "r": 0.05, "n": 1000000000000000, "t": 20})", {{"amount", 0.027182818284590453}}},
  };
  for (const Case& c : cases) expect_right_and_judged(c);
}

// The squares of tiny or huge components underflow or overflow: the vectors are scaled by
// powers of two first.
TEST(Extremes, VectorDotAngleAtEveryScale) {
  const Case cases[] = {
      {"vector_dot_angle", R"({"u": "1e-100, 0, 0", "v": "0, 1e-100, 0"})",
       {{"dot", 0.0}, {"mag_u", 1e-100}, {"mag_v", 1e-100}, {"angle_deg", 90.0}}},
      {"vector_dot_angle", R"({"u": "1e-80, 0, 0", "v": "1e-80, 3e-80, 0"})",
       {{"dot", 1e-160}, {"mag_u", 1e-80}, {"mag_v", 3.1622776601683795e-80}, {"angle_deg", 71.56505117707799}}},
      // The dot product (1e-340) is below the doubles: its nearest, 0, is shown.
      {"vector_dot_angle", R"({"u": "1e-170, 0", "v": "1e-170, 3e-170"})",
       {{"dot", 0.0}, {"mag_u", 1e-170}, {"mag_v", 3.1622776601683794e-170}, {"angle_deg", 71.56505117707799}}},
      {"vector_dot_angle", R"({"u": "1, 32.6, -3.5", "v": "-3.6, -0.1, -1e300"})",
       {{"dot", 3.5e300}, {"mag_u", 32.802591361049515}, {"mag_v", 1e300}, {"angle_deg", 83.87494442928602}}},
      {"vector_dot_angle", R"({"u": "3e200, -4e200", "v": "1e100, 2e100"})",
       {{"dot", -4.9999999999999997e300}, {"mag_u", 4.9999999999999995e200}, {"mag_v", 2.2360679774997897e100},
        {"angle_deg", 116.56505117707799}}},
      {"vector_dot_angle", R"({"u": "1e-160, 2e-160, -2e-160", "v": "5e150, 1e150, 0"})",
       {{"dot", 7e-10}, {"mag_u", 3e-160}, {"mag_v", 5.099019513592785e150}, {"angle_deg", 62.767373933282705}}},
  };
  for (const Case& c : cases) expect_right_and_judged(c);
}

// Sides whose squares leave the doubles, and tiny legs that a check judged absolutely.
TEST(Extremes, RightTrianglesAndMagnitudesAtEveryScale) {
  const Case cases[] = {
      {"right_triangle_legs", R"({"a": 3e155, "b": 4e155})", {{"c", 5e155}, {"A", 36.86989764584402}, {"B", 53.13010235415598}}},
      {"right_triangle_legs", R"({"a": 3e-170, "b": 4e-170})", {{"c", 5e-170}, {"A", 36.86989764584402}, {"B", 53.13010235415598}}},
      {"right_triangle_legs", R"({"a": 1e-300, "b": 2e-300})",
       {{"c", 2.2360679774997897e-300}, {"A", 26.56505117707799}, {"B", 63.43494882292201}}},
      {"right_triangle_legs", R"({"a": 5e-160, "b": 1e-170})", {{"c", 5e-160}, {"A", 89.99999999885408}, {"B", 1.1459155902616464e-09}}},
      {"right_triangle_leg_hypotenuse", R"({"a": 3e-170, "c": 5e-170})",
       {{"b", 4e-170}, {"A", 36.86989764584402}, {"B", 53.13010235415598}}},
      {"right_triangle_leg_hypotenuse", R"({"a": 3e155, "c": 5e155})",
       {{"b", 3.9999999999999996e155}, {"A", 36.86989764584403}, {"B", 53.13010235415597}}},
      {"right_triangle_leg_hypotenuse", R"({"a": 5e-300, "c": 1.3e-299})",
       {{"b", 1.1999999999999998e-299}, {"A", 22.619864948040426}, {"B", 67.38013505195957}}},
      {"vector_magnitude_direction", R"({"x": 3e-170, "y": 4e-170})", {{"magnitude", 5e-170}, {"direction_deg", 53.13010235415598}}},
      {"vector_magnitude_direction", R"({"x": -3e160, "y": 4e160})", {{"magnitude", 5e160}, {"direction_deg", 126.86989764584402}}},
      {"vector_magnitude_direction", R"({"x": 1e-300, "y": -1e-300})",
       {{"magnitude", 1.414213562373095e-300}, {"direction_deg", 315.0}}},
  };
  for (const Case& c : cases) expect_right_and_judged(c);
}

// A product past the double range whose hundredth is a double; a line whose coefficients
// squares underflow; small results judged relatively.
TEST(Extremes, PercentsAndLinesAtEveryScale) {
  const Case cases[] = {
      {"percent_of_number", R"({"p": 1.7976931348623157e308, "x": 4})", {{"result", 7.190772539449263e306}}},
      {"percent_of_number", R"({"p": 1e-100, "x": 5})", {{"result", 5e-102}}},
      {"percent_of_number", R"({"p": 12.5, "x": 1e300})", {{"result", 1.25e299}}},
      {"distance_point_to_line", R"({"x0": 1, "y0": 1, "a": 3e-200, "b": 4e-200, "c": 0})", {{"distance", 1.4}}},
      {"distance_point_to_line", R"({"x0": 1, "y0": 1, "a": 3e200, "b": 4e200, "c": -1e200})", {{"distance", 1.2}}},
      {"distance_point_to_line", R"({"x0": 2, "y0": -1, "a": 1e-300, "b": 0, "c": 0})", {{"distance", 2.0}}},
  };
  for (const Case& c : cases) expect_right_and_judged(c);
}

// Cross products past the double range, and bounds of a tiny c judged relatively. (The rational
// equation is solved on the decimals its inputs denote: exact fractions of the texts.)
TEST(Extremes, EquationsAndInequalitiesAtEveryScale) {
  const Case cases[] = {
      {"rational_equation", R"({"a": 3e160, "b": 1e160, "c": 2e160, "d": -4e160})", {{"x", 1.4e161}}},
      {"rational_equation", R"({"a": 3e-160, "b": 1e-160, "c": 2e-160, "d": -4e-160})", {{"x", 1.4e-159}}},
      {"rational_equation", R"({"a": 5e200, "b": -1e-200, "c": 4e200, "d": 3e-200})", {{"x", -1.9e-199}}},
      {"abs_linear_inequality", R"({"a": 1e-160, "b": 3e-160, "c": 7e-160, "rel": "<"})", {{"lower", -10.0}, {"upper", 4.000000000000001}}},
      {"abs_linear_inequality", R"({"a": 1e160, "b": 3e160, "c": 7e160, "rel": ">"})", {{"lower", -10.0}, {"upper", 4.000000000000001}}},
      {"abs_linear_inequality", R"({"a": -2e200, "b": 1e100, "c": 3e100, "rel": "<="})",
       {{"lower", -9.999999999999999e-101}, {"upper", 2e-100}}},
  };
  for (const Case& c : cases) expect_right_and_judged(c);
}

// Closed forms: the intercept as (x2 y1 - x1 y2) / (x2 - x1), which keeps a zero intercept, and
// the factors of a monic quadratic tied to their product.
TEST(Extremes, ClosedFormsKeepTheirSmallValues) {
  const Case cases[] = {
      {"line_through_two_points", R"({"x1": 1e-5, "y1": 7, "x2": 0, "y2": 0})", {{"m", 700000.0}, {"k", 0.0}}},
      {"line_through_two_points", R"({"x1": 0.001, "y1": 2.5, "x2": -0.002, "y2": 1})", {{"m", 500.0}, {"k", 2.0}}},
      {"factor_monic_quadratic", R"({"b": 1e100, "c": 3})", {{"p", 1e100}, {"q", 3e-100}}},
  };
  for (const Case& c : cases) expect_right_and_judged(c);
}

// b^2 of b = 1e160 is past the doubles, so the root of the discriminant is lost: the factor
// q = 0 must not be shown (c = 1 asks for q = 1e-160).
TEST(Extremes, AFactorLostToOverflowIsNotShown) {
  qz::Outcome out = solve_json("factor_monic_quadratic", parsed_json(R"({"b": 1e160, "c": 1})"));
  auto q = property::shown_number(out, "q");
  if (out.outcome == "SOLVED") {
    ASSERT_TRUE(q);
    EXPECT_LE(std::fabs(q->real() - 1e-160), 1e-171);
  }
}

// Closed forms whose squares or products leave the double range on the way although the
// answer fits: (3e-160)^2 keeps a few bits, (1e160)^2 is infinite. Before, some showed a wrong
// value as solved (4.999972e-160 for 5e-160, a modulus of 0) and the others were refused.
TEST(Extremes, ClosedFormsWhoseStepsLeaveTheRange) {
  const Case cases[] = {
      {"distance_between_points", R"({"x1": 0, "y1": 0, "x2": 3e-160, "y2": 4e-160})", {{"dist", 5e-160}}},
      {"distance_between_points", R"({"x1": 1e-200, "y1": 2e-200, "x2": 4e-200, "y2": 6e-200})", {{"dist", 5e-200}}},
      {"distance_between_points", R"({"x1": 0, "y1": 0, "x2": 3e200, "y2": 4e200})", {{"dist", 4.9999999999999995e+200}}},
      {"distance_between_points", R"({"x1": -1e300, "y1": 0, "x2": 1e300, "y2": 0})", {{"dist", 2e300}}},
      {"complex_product_modulus", R"({"a": 3e-200, "b": 4e-200, "c": 1, "d": 0})",
       {{"re", 3e-200}, {"im", 4e-200}, {"modulus", 5e-200}}},
      {"complex_product_modulus", R"({"a": 3e160, "b": 4e160, "c": 2, "d": 0})",
       {{"re", 6e160}, {"im", 8e160}, {"modulus", 1e161}}},
      {"circle_from_general_form", R"({"dd": 0, "ee": 1e160, "ff": 0})", {{"h", 0.0}, {"k", -5e159}, {"rad", 5e159}}},
      {"circle_from_general_form", R"({"dd": 3e200, "ee": -4e200, "ff": 1})",
       {{"h", -1.5e200}, {"k", 2e200}, {"rad", 2.4999999999999998e+200}}},
      {"linear_system_2x2", R"({"a": 1e160, "b": 2e160, "c": 5e160, "d": 3e160, "e": -1e160, "f": 1e160})",
       {{"x", 1.0}, {"y", 2.0}}},
      // The condition a e - b d != 0 too: 2e320 - 1e320, not inf - inf.
      {"linear_system_2x2", R"({"a": 2e160, "b": 1e160, "c": 4e160, "d": 1e160, "e": 1e160, "f": 3e160})",
       {{"x", 1.0000000000000002}, {"y", 1.9999999999999998}}},
      {"factor_monic_quadratic", R"({"b": 1e160, "c": 1})", {{"p", 1e160}, {"q", 1e-160}}},
      {"factor_monic_quadratic", R"({"b": -1e170, "c": 3e10})", {{"p", -3e-160}, {"q", -1e170}}},
  };
  for (const Case& c : cases) expect_right_and_judged(c);
}

// Ordinary inputs that stopped the solve with an error of the engine's own: now answered.
TEST(Extremes, OrdinaryFailuresAnswered) {
  const Case cases[] = {
      {"trig_values_from_one", R"({"func": "tan", "value": 1e300, "quadrant": 1})",
       {{"sin", 1.0}, {"cos", 1e-300}, {"tan", 1e300}, {"sin2", 2e-300}, {"cos2", -1.0}}},
      {"trig_values_from_one", R"({"func": "tan", "value": -1e300, "quadrant": 2})",
       {{"sin", 1.0}, {"cos", -1e-300}, {"tan", -1e300}, {"sin2", -2e-300}, {"cos2", -1.0}}},
      // x^3 + 1e90: the root search starts far from roots of size 1e30.
      {"cubic_roots", R"({"a": 1, "b": 0, "c": 0, "d": 1e90})",
       {{"x1", -1e30}, {"x2", 5e29, 8.660254037844387e29}, {"x3", 5e29, -8.660254037844387e29}}},
      {"cubic_roots", R"({"a": 2, "b": -3e40, "c": 1e80, "d": 5e119})",
       {{"x1", -2.6068985340228377e39},
        {"x2", 8.803449267011419e39, 4.2893681329758926e39},
        {"x3", 8.803449267011419e39, -4.2893681329758926e39}}},
  };
  for (const Case& c : cases) expect_right_and_judged(c);
}

}  // namespace
}  // namespace corvane
