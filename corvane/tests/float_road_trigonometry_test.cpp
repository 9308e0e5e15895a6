// The trigonometry roads on the edges that drawn inputs seldom reach: exact decimals of an
// angle, the branches near 45, 89, 90 and 180 degrees, needles, sides near the double range,
// two triangles from side-side-angle, the axes of the unit circle. On each the dispatcher
// must give the runtime road's answer bit for bit and charge its work steps, and the road
// must take the cases it is meant to stand in for.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "corvane/lib.hpp"
#include "road_compare.hpp"

namespace corvane {
namespace {

using qz::ArgMap;
using qz::ArgValue;

struct EdgeCase {
  const char* key;
  ArgMap args;
  bool taken;  // the road answers it (else it leaves it to the runtime road)
};

ArgValue n(double x) { return ArgValue::number(x); }
ArgValue t(const char* s) { return ArgValue::text(s); }
ArgValue i(int64_t k) { return ArgValue::integer(k); }

const std::vector<EdgeCase>& edge_cases() {
  static const std::vector<EdgeCase> cases = {
      // deg / 180 from the shortest decimal: halves, tenths, denominators beyond 360, 2^53.
      {"deg_to_rad", {{"deg", n(22.5)}}, true},
      {"deg_to_rad", {{"deg", n(-0.1)}}, true},
      {"deg_to_rad", {{"deg", n(0.3)}}, true},
      {"deg_to_rad", {{"deg", n(-0.0)}}, true},
      {"deg_to_rad", {{"deg", n(-720)}}, true},
      {"deg_to_rad", {{"deg", n(0x1p53)}}, true},
      {"deg_to_rad", {{"deg", n(1e22)}}, false},
      {"deg_to_rad", {{"deg", n(1e-300)}}, false},
      {"rad_to_deg", {{"rad", n(3.141592653589793)}}, true},
      {"rad_to_deg", {{"rad", n(-1e-300)}}, true},
      {"rad_to_deg", {{"rad", n(1e15)}}, true},
      {"rad_to_deg", {{"rad", n(1e307)}}, false},
      // Right triangles: 45 degrees either side, a leg 1e10 times the other, squares past the double range.
      {"right_triangle_legs", {{"a", n(1)}, {"b", n(1)}}, true},
      {"right_triangle_legs", {{"a", n(1e10)}, {"b", n(1)}}, true},
      {"right_triangle_legs", {{"a", n(1e-300)}, {"b", n(1)}}, true},
      {"right_triangle_legs", {{"a", n(1e200)}, {"b", n(1e200)}}, true},
      {"right_triangle_legs", {{"a", n(0)}, {"b", n(1)}}, false},
      {"right_triangle_leg_hypotenuse", {{"a", n(0.7071067811865476)}, {"c", n(1)}}, true},
      {"right_triangle_leg_hypotenuse", {{"a", n(1)}, {"c", n(1.0000000000000002)}}, true},
      {"right_triangle_leg_hypotenuse", {{"a", n(1e-10)}, {"c", n(1)}}, true},
      {"right_triangle_leg_hypotenuse", {{"a", n(1e200)}, {"c", n(2e200)}}, true},
      {"right_triangle_leg_hypotenuse", {{"a", n(2)}, {"c", n(2)}}, false},
      {"right_triangle_angle_side", {{"A", n(89.5)}, {"side", n(3)}, {"which", t("opposite")}}, true},
      {"right_triangle_angle_side", {{"A", n(89.99999999)}, {"side", n(3)}, {"which", t("adjacent")}}, true},
      {"right_triangle_angle_side", {{"A", n(45.0000001)}, {"side", n(3)}, {"which", t("hypotenuse")}}, true},
      {"right_triangle_angle_side", {{"A", n(1e-320)}, {"side", n(3)}, {"which", t("opposite")}}, false},
      {"right_triangle_angle_side", {{"A", n(90)}, {"side", n(3)}, {"which", t("opposite")}}, false},
      // Oblique triangles.
      // sin C near 180 degrees keeps few digits of c: the check fails it, the runtime road answers.
      {"law_of_sines_aas", {{"A", n(1e-10)}, {"B", n(1e-10)}, {"a", n(1)}}, false},
      {"law_of_sines_aas", {{"A", n(179)}, {"B", n(0.5)}, {"a", n(2)}}, true},
      {"law_of_sines_aas", {{"A", n(100)}, {"B", n(80)}, {"a", n(2)}}, false},
      {"law_of_sines_ssa", {{"a", n(8)}, {"b", n(10)}, {"A", n(40)}}, true},
      {"law_of_sines_ssa", {{"a", n(5)}, {"b", n(10)}, {"A", n(30)}}, true},
      {"law_of_sines_ssa", {{"a", n(10)}, {"b", n(8)}, {"A", n(120)}}, true},
      {"law_of_sines_ssa", {{"a", n(8e-10)}, {"b", n(1e-9)}, {"A", n(40)}}, true},
      {"law_of_sines_ssa", {{"a", n(1)}, {"b", n(10)}, {"A", n(40)}}, false},
      {"law_of_sines_ssa", {{"a", n(8)}, {"b", n(10)}, {"A", n(140)}}, false},
      {"law_of_cosines_sss", {{"a", n(1)}, {"b", n(1)}, {"c", n(1e-9)}}, true},
      {"law_of_cosines_sss", {{"a", n(1e300)}, {"b", n(1e300)}, {"c", n(1e300)}}, true},
      {"law_of_cosines_sss", {{"a", n(3e-300)}, {"b", n(4e-300)}, {"c", n(5e-300)}}, true},
      {"law_of_cosines_sss", {{"a", n(0.1)}, {"b", n(0.2)}, {"c", n(0.3)}}, false},
      {"law_of_cosines_sss", {{"a", n(41.5)}, {"b", n(0.00067)}, {"c", n(41.49933)}}, false},
      {"law_of_cosines_sas", {{"b", n(1)}, {"c", n(1)}, {"A", n(1e-9)}}, true},
      // Passed by the check's widened second scale only.
      {"law_of_cosines_sas", {{"b", n(2)}, {"c", n(1)}, {"A", n(1e-10)}}, false},
      {"law_of_cosines_sas", {{"b", n(1)}, {"c", n(1)}, {"A", n(179.9999)}}, true},
      {"law_of_cosines_sas", {{"b", n(2)}, {"c", n(1)}, {"A", n(0.5)}}, true},  // B past 179
      {"law_of_cosines_sas", {{"b", n(1e200)}, {"c", n(1e200)}, {"A", n(60)}}, false},
      {"heron_area", {{"a", n(1e300)}, {"b", n(1e300)}, {"c", n(1e300)}}, false},  // an infinite area
      {"heron_area", {{"a", n(1e-100)}, {"b", n(1e-100)}, {"c", n(1e-100)}}, true},
      // 1e300 + 1e-300 rounds to 1e300: only the exact decimals tell that it is a triangle.
      {"heron_area", {{"a", n(1e300)}, {"b", n(1e300)}, {"c", n(1e-300)}}, false},
      {"heron_area", {{"a", n(1e100)}, {"b", n(1e100)}, {"c", n(1e100)}}, true},
      {"heron_area", {{"a", n(1e6)}, {"b", n(1e6)}, {"c", n(1e-6)}}, true},
      {"heron_area", {{"a", n(0.1)}, {"b", n(0.2)}, {"c", n(0.3)}}, false},
      // The unit circle: every quadrant, the axes (no tangent on the vertical one), huge turns.
      {"unit_circle_exact", {{"deg", n(-45)}}, true},
      {"unit_circle_exact", {{"deg", n(210)}}, true},
      {"unit_circle_exact", {{"deg", n(-0.0)}}, true},
      {"unit_circle_exact", {{"deg", n(180)}}, true},
      {"unit_circle_exact", {{"deg", n(270)}}, false},
      {"unit_circle_exact", {{"deg", n(22.5)}}, false},
      {"unit_circle_exact", {{"deg", n(3.6e15)}}, false},
      {"trig_values_from_one", {{"func", t("sin")}, {"value", n(-0.6)}, {"quadrant", i(3)}}, true},
      {"trig_values_from_one", {{"func", t("cos")}, {"value", n(0.9999999999999999)}, {"quadrant", i(4)}}, true},
      {"trig_values_from_one", {{"func", t("tan")}, {"value", n(-2)}, {"quadrant", i(2)}}, true},
      {"trig_values_from_one", {{"func", t("tan")}, {"value", n(1e-300)}, {"quadrant", i(3)}}, true},
      {"trig_values_from_one", {{"func", t("tan")}, {"value", n(1e200)}, {"quadrant", i(1)}}, true},
      {"trig_values_from_one", {{"func", t("sin")}, {"value", n(0.6)}, {"quadrant", i(4)}}, false},
      {"trig_values_from_one", {{"func", t("cos")}, {"value", n(0.6)}, {"quadrant", i(5)}}, false},
  };
  return cases;
}

TEST(FloatRoadTrigonometry, GivesTheRuntimeRoadsAnswerOnTheEdges) {
  for (const EdgeCase& c : edge_cases()) {
    const NativeRow& row = row_named(c.key);
    ASSERT_NE(row.road, nullptr) << c.key;
    EXPECT_EQ(same_as_runtime_road(row, c.args), c.taken) << c.key << args_text(c.args);
  }
}

}  // namespace
}  // namespace corvane
