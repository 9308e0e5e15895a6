// Textbook inputs that used to be answered wrongly, withheld or answered though bad, one
// table per kind of fault. Expected values are the mathematics at 60 digits (mpmath),
// rounded to the nearest double.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <string>
#include <vector>

#include "case_helpers.hpp"

namespace corvane {
namespace {

// One expected result, looked up by its symbol name and compared as a complex number, so a real
// expectation is a complex one with zero imaginary part.
struct Shown {
  const char* name;
  double re;
  double im = 0;  // a complex root
};

// One request given as JSON text, the outcome word it must give, and either values it must show or
// a piece of the refusal message.
struct Case {
  const char* key;
  const char* inputs;            // JSON object
  const char* outcome;           // "SOLVED" or "INVALID_INPUT"
  std::vector<Shown> values;     // for "SOLVED": each within 1e-9 of max(1, |value|)
  const char* message_part = "";  // for a refusal
};

// Reads the first entry whose symbol is name as a complex number. A number is taken as real, an
// object by its "re" and "im" members, and a non-empty array by its first item. found is set once
// the symbol matches, even when the value is of none of these kinds; the loop then goes on to
// later entries.
std::complex<double> shown(const qz::Outcome& out, const std::string& name, bool& found) {
  // Reset first, so a caller's earlier true cannot survive a lookup that matches nothing.
  found = false;
  for (const qz::ValueEntry& e : out.values) {
    if (e.symbol != name) continue;
    found = true;
    if (e.value.is_number()) return {e.value.as_double(), 0};
    if (e.value.is_object()) return {e.value.find("re")->as_double(), e.value.find("im")->as_double()};
    if (e.value.is_array() && !e.value.items().empty()) return {e.value.items()[0].as_double(), 0};
  }
  // Reached when no entry matches, or when matching entries hold no readable kind; found tells
  // these apart.
  return {};
}

// Runs each case through solve_json on its parsed inputs. It requires the outcome word, then that
// the message contains message_part, then that each expected value is shown within tolerance.
void expect_cases(const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    qz::Outcome out = solve_json(c.key, parsed_json(c.inputs));
    // Every failure message carries the key and the raw JSON, so the failing row of a table can be
    // found.
    std::string where = std::string(c.key) + " " + c.inputs;
    // An assertion returns from expect_cases, so an outcome mismatch skips the rest of the table;
    // comparing values of a refused answer would mean nothing.
    ASSERT_EQ(out.outcome, c.outcome) << where << ": " << out.message;
    EXPECT_NE(out.message.find(c.message_part), std::string::npos) << where << ": " << out.message;
    for (const Shown& s : c.values) {
      bool found = false;
      std::complex<double> v = shown(out, s.name, found);
      // A missing symbol stops this case, since the zero returned by shown would otherwise be
      // compared as if it were the answer.
      ASSERT_TRUE(found) << where << " " << s.name;
      std::complex<double> want(s.re, s.im);
      // The bound is absolute below magnitude 1 and relative above it. For want 246913578.926 it
      // allows about 0.247, while for 5.73e-8 it still allows 1e-9, about 1.7% of the value.
      EXPECT_LE(std::abs(v - want), 1e-9 * std::fmax(1.0, std::abs(want)))
          << where << " " << s.name << " = " << v << ", want " << want;
    }
  }
}

// Searches native_rows linearly by key and returns a pointer into that table, or null when no key
// matches.
const NativeRow* row(const char* key) {
  for (const NativeRow& r : native_rows())
    if (std::string(r.key) == key) return &r;
  return nullptr;
}

// Shorthand for the float values that make up judged inputs and outputs.
qz::PyValue f(double x) { return qz::PyValue::flt(x); }

// 1. Repeated roots are found, each listed as often as it repeats.
TEST(CapabilityFaults, RepeatedRootsAreListedWithTheirMultiplicity) {
  // Roots are listed in ascending order, with a repeated root listed once per multiplicity. For
  // example, 2x^3 - 6x^2 + 8 = 2(x + 1)(x - 2)^2 gives -1, 2, 2.
  expect_cases({
      {"cubic_roots", R"({"a": 1, "b": -3, "c": 3, "d": -1})", "SOLVED", {{"x1", 1}, {"x2", 1}, {"x3", 1}}},
      {"cubic_roots", R"({"a": 2, "b": -6, "c": 0, "d": 8})", "SOLVED", {{"x1", -1}, {"x2", 2}, {"x3", 2}}},
      {"cubic_roots", R"({"a": 1, "b": -3.2, "c": 0.61, "d": -0.03})", "SOLVED", {{"x1", 0.1}, {"x2", 0.1}, {"x3", 3}}},
      {"cubic_roots", R"({"a": -4, "b": 0, "c": 0, "d": 0})", "SOLVED", {{"x1", 0}, {"x2", 0}, {"x3", 0}}},
      {"quartic_roots", R"({"a": 1, "b": -4, "c": 6, "d": -4, "e": 1})", "SOLVED",
       {{"x1", 1}, {"x2", 1}, {"x3", 1}, {"x4", 1}}},
      {"quartic_roots", R"({"a": 1, "b": 0, "c": 0, "d": 0, "e": 0})", "SOLVED",
       {{"x1", 0}, {"x2", 0}, {"x3", 0}, {"x4", 0}}},
      // (x^2 + 1)^2: the pair i, -i twice, the root above the axis first.
      {"quartic_roots", R"({"a": 1, "b": 0, "c": 2, "d": 0, "e": 1})", "SOLVED",
       {{"x1", 0, 1}, {"x2", 0, 1}, {"x3", 0, -1}, {"x4", 0, -1}}},
      // (x + 3)^3 (x - 0.5)
      {"quartic_roots", R"({"a": 2, "b": 17, "c": 45, "d": 27, "e": -27})", "SOLVED",
       {{"x1", -3}, {"x2", -3}, {"x3", -3}, {"x4", 0.5}}},
      // Simple roots as before.
      {"cubic_roots", R"({"a": 1, "b": -6, "c": 11, "d": -6})", "SOLVED", {{"x1", 1}, {"x2", 2}, {"x3", 3}}},
  });
}

TEST(CapabilityFaults, RootCheckIsSoundAtMultipleRoots) {
  // 1 + 1e-5 makes (x - 1)^3 only 1e-15: substituting alone would pass it.
  const NativeRow* cubic = row("cubic_roots");
  // The same cubic (x - 1)^3 is judged twice: once with one root off by 1e-5, where the cube of
  // the error is 1e-15, and once with exact roots.
  const JudgedAnswer judged[] = {
      {"cubic_roots", {{"a", f(1)}, {"b", f(-3)}, {"c", f(3)}, {"d", f(-1)}},
       {{"x1", f(1)}, {"x2", f(1)}, {"x3", f(1.00001)}}, "nan"},
      {"cubic_roots", {{"a", f(1)}, {"b", f(-3)}, {"c", f(3)}, {"d", f(-1)}},
       {{"x1", f(1)}, {"x2", f(1)}, {"x3", f(1)}}, "0.0"},
  };
  // cubic is dereferenced without a null test, so "cubic_roots" must be in native_rows.
  for (const JudgedAnswer& j : judged) {
    // The check receives inputs and outputs as dicts and must give a residual; a missing result
    // fails the case before any value is read.
    qz::PyResult r = cubic->check(dict_from(j.inputs), dict_from(j.outputs));
    ASSERT_TRUE(r) << describe(j.key, j.outputs);
    double residual = qz::value_to_f64(*r).value();
    // The "nan" label only asks for a residual above 1e-9, not for an actual NaN; any other label
    // asks for exactly zero.
    if (std::string(j.residual) == "nan") {
      EXPECT_GT(residual, 1e-9) << describe(j.key, j.outputs);
    } else {
      EXPECT_EQ(residual, 0.0) << describe(j.key, j.outputs);
    }
  }
}

// 2. Closed forms answer at ordinary magnitudes.
TEST(CapabilityFaults, ClosedFormsAnswerAtLargeMagnitudes) {
  // Worked example: the perimeter 2(w + h) = 2 × 123456789.46303714 = 246913578.92607427, and the
  // vertex h = -b / 2a = -123456789.5 / 3 = -41152263.1666.
  expect_cases({
      {"perimeter_of_rectangle", R"({"w": 0.3400371355989997, "h": 123456789.123})", "SOLVED",
       {{"p", 246913578.92607427}}},
      {"vertex_form", R"({"a": 1.5, "b": 123456789.5, "c": -7.25})", "SOLVED",
       {{"h", -41152263.166666664}, {"k", -2540263145607892.5}}},
      {"midpoint_of_segment", R"({"x1": 1e9, "y1": 0.25, "x2": 3, "y2": 2e12})", "SOLVED",
       {{"mx", 500000001.5}, {"my", 1000000000000.125}}},
      {"arithmetic_sequence", R"({"a1": 0.1, "d": 123456789.5, "n": 1000})", "SOLVED",
       {{"an", 123333332710.6}, {"sn", 61666666355350.0}}},
      {"convert_to_slope_intercept", R"({"m": 4e8, "x1": 3.1, "y1": 10})", "SOLVED", {{"b", -1239999990}}},
      // A native check with the same fault: the foot of the perpendicular judged against its terms.
      {"distance_point_to_line", R"({"x0": 1e-9, "y0": -1.6, "a": 883.4970606588038, "b": 1e9, "c": 0})", "SOLVED",
       {{"distance", 1.5999999999993748}}},
      {"distance_point_to_line", R"({"x0": -21.2, "y0": 1, "a": 451.46554681005586, "b": 1e15, "c": 13.4})", "SOLVED",
       {{"distance", 0.9999999999904423}}},
  });
}

// 3. Small results of large terms keep their digits.
TEST(CapabilityFaults, CancellationIsAvoided) {
  // Worked example: for a = b = 1 and c = 1e-9, (a² + b² - c²) / 2ab = 1 - 5e-19 rounds to 1 in
  // doubles, so arccos would give 0. The expected C is 1e-9 radians, which is 5.7296e-8 degrees.
  expect_cases({
      {"law_of_cosines_sss", R"({"a": 1, "b": 1, "c": 1e-9})", "SOLVED",
       {{"A", 89.99999997135211}, {"B", 89.99999997135211}, {"C", 5.7295779513082324e-08}}},
      {"complex_modulus_argument", R"({"a": 10108601.91522697, "b": 0.6666666666666666})", "SOLVED",
       {{"modulus", 10108601.915226992}, {"argument_deg", 3.7786814301705714e-06},
        {"argument_rad", 6.595043234044467e-08}}},
      {"polar_to_rectangular", R"({"r": 1, "theta": 1e22, "unit": "degrees"})", "SOLVED",
       {{"x", 0.17364817766693036}, {"y", -0.984807753012208}}},
      {"radical_equation", R"({"a": 986, "b": 1.6, "c": -8.336941042923281e-06, "d": -2})", "SOLVED",
       {{"count", 0}, {"extraneous", 0.0024340771614310666}}},
      {"right_triangle_leg_hypotenuse", R"({"a": 0.9999999999999, "c": 1})", "SOLVED",
       {{"b", 4.472831195534247e-07}, {"A", 89.999974372565}, {"B", 2.5627434997857515e-05}}},
      {"vector_dot_angle", R"({"u": "3, 4", "v": "3.000000003, 4"})", "SOLVED", {{"angle_deg", 2.750197236079236e-08}}},
      {"vector_magnitude_direction", R"({"x": 1, "y": 1e-8})", "SOLVED", {{"direction_deg", 5.729577951308232e-07}}},
      {"rectangular_to_polar", R"({"x": 1, "y": 1e-8})", "SOLVED",
       {{"theta_deg", 5.729577951308232e-07}, {"theta_rad", 1e-08}}},
      {"complex_modulus_argument", R"({"a": 1, "b": 1e-8})", "SOLVED", {{"argument_deg", 5.729577951308232e-07}}},
      {"right_triangle_angle_side", R"({"A": 89.99999999, "side": 83.1, "which": "adjacent"})", "SOLVED",
       {{"opposite", 476128226668.1407}, {"hypotenuse", 476128226668.1407}}},
      // -180 + 6e-19 degrees: its nearest double is -180 itself.
      {"complex_modulus_argument", R"({"a": -1, "b": -1e-20})", "SOLVED", {{"argument_deg", -180.0}}},
  });
}

// The stable factoring: each constant to the last digits wherever it lies, from one formula
// for both signs of b (relative to the constant itself, zero exactly).
TEST(CapabilityFaults, MonicFactorsKeepTheirDigits) {
  // b and c of x^2 + b x + c, and the expected p and q, whose sum is b and whose product is c. For
  // -17.4 and 1e-10, the small constant is 1e-10 / -17.39999999999425 = -5.747e-12.
  struct Row {
    double b, c, p, q;
  } rows[] = {
      {5, 6, 3, 2},
      {0, 0, 0, 0},  // x^2: the guard against 0 / 0 leaves both zero
      {3, 0, 3, 0},
      {-3, 0, 0, -3},
      {0, -4, 2, -2},
      {4, 4, 2, 2},
      {-4, 4, -2, -2},
      {-17.4, 1e-10, -5.7471264367835084e-12, -17.39999999999425},
      {17.4, 1e-10, 17.39999999999425, 5.7471264367835084e-12},
      {1e-250, 0, 1e-250, 0},
      {1e150, 1e-150, 1e150, 1e-300},
  };
  // The JSON text is assembled from value_repr of each double, so these rows can reach magnitudes
  // such as 1e-250 and 1e150.
  for (const Row& r : rows) {
    std::string inputs = "{\"b\": " + qz::value_repr(f(r.b)) + ", \"c\": " + qz::value_repr(f(r.c)) + "}";
    qz::Outcome out = solve_json("factor_monic_quadratic", parsed_json(inputs.c_str()));
    ASSERT_EQ(out.outcome, "SOLVED") << inputs << ": " << out.message;
    for (auto [name, want] : {std::pair{"p", r.p}, std::pair{"q", r.q}}) {
      bool found = false;
      double got = shown(out, name, found).real();
      ASSERT_TRUE(found) << inputs << " " << name;
      // The bound is purely relative, so a zero p or q must come back exactly zero, as the x^2 and
      // x(x ± 3) rows require.
      EXPECT_LE(std::fabs(got - want), 1e-12 * std::fabs(want)) << inputs << " " << name << " = " << got << ", want " << want;
    }
  }
}

// 4. Inputs and results outside the double range are refused by name.
TEST(CapabilityFaults, OutOfRangeIsRefusedByName) {
  // "1e999" is sent as a string, since it overflows a double; each refusal must name the offending
  // input or result. In doubles 0.1 + 0.2 = 0.30000000000000004 exceeds 0.3, yet the decimals as
  // written give a flat triangle.
  expect_cases({
      {"geometric_sequence", R"({"g1": 2, "q": 0.5, "n": "1e999"})", "INVALID_INPUT", {}, "n must be a finite number"},
      {"rational_function_asymptotes", R"({"a": "1e999", "b": 1, "c": 1, "d": 1})", "INVALID_INPUT", {},
       "a must be a finite number"},
      {"rational_function_asymptotes", R"({"a": 1e300, "b": 1, "c": 1e-10, "d": 1})", "INVALID_INPUT", {},
       "ha cannot be computed within the range"},
      {"cubic_roots", R"({"a": 1, "b": "-1e999", "c": 0, "d": 0})", "INVALID_INPUT", {}, "b must be a finite number"},
      {"law_of_cosines_sss", R"({"a": 3, "b": 4, "c": "-1e999"})", "INVALID_INPUT", {}, "c must be a finite number"},
      {"doubling_time_percent", R"({"r": 1e-320})", "INVALID_INPUT", {}, "the growth rate is too small"},
      // The decimals written form no triangle, whatever their doubles' sum rounds to.
      {"law_of_cosines_sss", R"({"a": 0.1, "b": 0.2, "c": 0.3})", "INVALID_INPUT", {}, "do not form a triangle"},
      {"fraction_arithmetic", R"({"a": "1e999", "b": 2, "c": 1, "d": 3, "op": "+"})", "INVALID_INPUT", {},
       "a: '1e999' is not a finite number"},
  });
}

// 5. Correct answers that other checks withheld.
TEST(CapabilityFaults, CorrectAnswersAreShown) {
  // Worked example: with r = 1e-7 percent, ln(1 + 1e-9) ≈ 1e-9 - 5e-19, so ln 2 divided by it is
  // 693147180.56 × (1 + 5e-10) ≈ 693147180.91. The rule of 70 gives 70 / 1e-7 = 7e8.
  expect_cases({
      {"doubling_time_percent", R"({"r": 1e-7})", "SOLVED",
       {{"doubling_time", 693147180.9065189}, {"rule_of_70_estimate", 700000000.0}}},
      {"doubling_time_percent", R"({"r": 1e-300})", "SOLVED",
       {{"doubling_time", 6.931471805599453e+301}, {"rule_of_70_estimate", 7e+301}}},
      {"fraction_arithmetic", R"({"a": 694, "b": -2147483648, "c": -2147483648, "d": -695, "op": "-"})", "SOLVED",
       {{"numerator", -2305843009213935117.0}, {"denominator", 746250567680}, {"value", -3089904.529496726}}},
      {"law_of_cosines_sas", R"({"b": 0.001, "c": 1000, "A": 1})", "SOLVED",
       {{"a", 999.999000152305}, {"B", 9.999502310012284e-07}, {"C", 178.99999900004977}}},
      {"law_of_cosines_sss", R"({"a": 41.5, "b": 0.0006721965429303293, "c": 41.49932780345707})", "SOLVED", {}},
      {"right_triangle_legs", R"({"a": 1e10, "b": 1})", "SOLVED",
       {{"c", 10000000000.0}, {"A", 89.99999999427042}, {"B", 5.729577951308232e-09}}},
      // Checks that squared their terms: s - c of a needle kept nothing, 1e200 squared overflowed.
      {"heron_area", R"({"a": 1e6, "b": 1e6, "c": 1e-6})", "SOLVED", {{"area", 0.5}, {"s", 1000000.0000005}}},
      {"heron_area", R"({"a": 1e300, "b": 1e300, "c": 1e-300})", "SOLVED", {{"area", 0.5}, {"s", 1e300}}},
      {"heron_area", R"({"a": 3e100, "b": 4e100, "c": 5e100})", "SOLVED", {{"area", 6e200}}},
      {"complex_modulus_argument", R"({"a": 1e200, "b": 1e200})", "SOLVED",
       {{"modulus", 1.4142135623730951e200}, {"argument_deg", 45}, {"argument_rad", 0.7853981633974483}}},
      {"complex_modulus_argument", R"({"a": -3e-300, "b": 4e-300})", "SOLVED",
       {{"modulus", 5e-300}, {"argument_deg", 126.86989764584402}}},
  });
  // The numerator beyond 2^53 is shown exactly.
  qz::Outcome out = solve_json(
      "fraction_arithmetic", parsed_json(R"({"a": 694, "b": -2147483648, "c": -2147483648, "d": -695, "op": "-"})"));
  // The numerator is read as the first value shown, so this depends on the order in which the
  // outcome lists its values.
  ASSERT_FALSE(out.values.empty());
  // The text must carry every digit. Near 2.3e18, just above 2^61, doubles are 512 apart, so the
  // double compared in the table above cannot hold the last ones.
  EXPECT_EQ(out.values[0].value.text(), "-2305843009213935117");
}

}  // namespace
}  // namespace corvane
