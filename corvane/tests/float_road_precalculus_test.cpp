// The precalculus float roads on inputs the drawn requests of FloatRoad do not give: a
// parabola's vertex given, ints where numbers are expected, texts outside the choices, and
// the edges of each procedure (signed zeros, the half turn, overflowing squares, subnormal
// parts). Whatever the road does, the dispatcher's answer must be the runtime road's.
#include <gtest/gtest.h>

#include <bit>
#include <cstring>
#include <limits>
#include <string>
#include <variant>
#include <vector>

#include "corvane/lib.hpp"
#include "property.hpp"
#include "road_compare.hpp"

namespace corvane {
namespace {

using qz::ArgMap;
using qz::ArgValue;

ArgValue n(double x) { return ArgValue::number(x); }
ArgValue t(const char* s) { return ArgValue::text(s); }

constexpr double kTiny = std::numeric_limits<double>::denorm_min();
constexpr double kHuge = 1e300;

struct Case {
  const char* key;
  ArgMap args;
  bool taken;  // the road answers it (else it leaves it to the runtime road)
};

TEST(FloatRoadPrecalculus, EdgesGiveTheRuntimeRoadsAnswer) {
  const std::vector<Case> cases = {
      {"vector_magnitude_direction", {{"x", n(-0.0)}, {"y", n(-0.0)}}, false},
      {"vector_magnitude_direction", {{"x", n(-3.0)}, {"y", n(-0.0)}}, true},
      {"vector_magnitude_direction", {{"x", n(3.0)}, {"y", n(-kTiny)}}, true},
      {"vector_magnitude_direction", {{"x", n(kHuge)}, {"y", n(1.0)}}, true},
      {"vector_magnitude_direction", {{"x", n(kTiny)}, {"y", n(kTiny)}}, false},
      {"vector_magnitude_direction", {{"x", ArgValue::integer(3)}, {"y", n(4.0)}}, false},
      {"rectangular_to_polar", {{"x", n(-1.0)}, {"y", n(-1e-300)}}, true},
      {"rectangular_to_polar", {{"x", n(1e-200)}, {"y", n(-1e-200)}}, true},
      {"rectangular_to_polar", {{"x", n(-kHuge)}, {"y", n(kHuge)}}, true},
      {"polar_to_rectangular", {{"r", n(0.0)}, {"theta", n(90.0)}, {"unit", t("degrees")}}, true},
      {"polar_to_rectangular", {{"r", n(-2.0)}, {"theta", n(1e22)}, {"unit", t("degrees")}}, true},
      {"polar_to_rectangular", {{"r", n(2.0)}, {"theta", n(-270.0)}, {"unit", t("degrees")}}, true},
      {"polar_to_rectangular", {{"r", n(kHuge)}, {"theta", n(1e300)}, {"unit", t("radians")}}, true},
      {"polar_to_rectangular", {{"r", n(2.0)}, {"theta", n(1.0)}, {"unit", t("gradians")}}, false},
      {"polar_to_rectangular", {{"r", n(2.0)}, {"theta", n(1.0)}, {"unit", n(1.0)}}, false},
      {"parabola_focus_directrix", {{"orientation", t("vertical")}, {"m", n(-0.0)}}, false},
      {"parabola_focus_directrix", {{"orientation", t("sideways")}, {"m", n(4.0)}}, false},
      {"parabola_focus_directrix", {{"orientation", t("horizontal")}, {"m", n(kTiny)}, {"k", n(-0.0)}}, false},
      {"parabola_focus_directrix", {{"orientation", t("vertical")}, {"m", n(kHuge)}, {"h", n(1e9)}}, true},
      {"parabola_focus_directrix", {{"orientation", t("vertical")}, {"m", ArgValue::integer(12)}}, false},
      {"ellipse_parameters", {{"h", n(0.0)}, {"k", n(0.0)}, {"A", n(4.0)}, {"B", n(4.0)}}, false},
      {"ellipse_parameters", {{"h", n(0.0)}, {"k", n(0.0)}, {"A", n(4.0)}, {"B", n(-0.0)}}, false},
      {"ellipse_parameters", {{"h", n(1e12)}, {"k", n(-1e12)}, {"A", n(9.0)}, {"B", n(9.000000000000002)}}, true},
      {"ellipse_parameters", {{"h", n(0.0)}, {"k", n(0.0)}, {"A", n(1e308)}, {"B", n(kTiny)}}, true},
      {"ellipse_parameters", {{"h", n(0.0)}, {"k", n(0.0)}, {"A", n(kTiny)}, {"B", n(2 * kTiny)}}, true},
      {"hyperbola_parameters",
       {{"h", n(0.0)}, {"k", n(0.0)}, {"A", n(1e308)}, {"B", n(1e308)}, {"orientation", t("horizontal")}}, false},
      {"hyperbola_parameters",
       {{"h", n(-5.0)}, {"k", n(2.0)}, {"A", n(1e-300)}, {"B", n(4.0)}, {"orientation", t("vertical")}}, true},
      {"hyperbola_parameters",
       {{"h", n(0.0)}, {"k", n(0.0)}, {"A", n(4.0)}, {"B", n(9.0)}, {"orientation", t("diagonal")}}, false},
      {"complex_modulus_argument", {{"a", n(-1.0)}, {"b", n(-0.0)}}, true},
      {"complex_modulus_argument", {{"a", n(-1.0)}, {"b", n(-1e-300)}}, true},
      {"complex_modulus_argument", {{"a", n(1.0)}, {"b", n(-kTiny)}}, true},
      {"complex_modulus_argument", {{"a", n(-0.0)}, {"b", n(-2.5)}}, true},
      {"complex_modulus_argument", {{"a", n(1e200)}, {"b", n(1e200)}}, true},
      {"complex_modulus_argument", {{"a", n(123456.789)}, {"b", n(-0.000123)}}, true},
  };
  for (const Case& c : cases)
    EXPECT_EQ(same_as_runtime_road(row_named(c.key), c.args), c.taken) << c.key << args_text(c.args);
}

// A parabola with its vertex given (the worked example leaves it out), and every row with
// ints in place of some of its numbers.
TEST(FloatRoadPrecalculus, DrawnInputsTheWorkedExamplesLeaveOut) {
  property::Rng rng(0x0add0001u);
  int vertex_taken = 0;
  for (int draw = 0; draw < 2000; ++draw) {
    ArgMap args{{"orientation", t(rng.chance(0.5) ? "vertical" : "horizontal")}, {"m", n(rng.number())}};
    if (rng.chance(0.8)) args.emplace("h", n(rng.number()));
    if (rng.chance(0.8)) args.emplace("k", n(rng.number()));
    vertex_taken += same_as_runtime_road(row_named("parabola_focus_directrix"), args) ? 1 : 0;
  }
  EXPECT_GT(vertex_taken, 500);

  // The numbers of each row (0 placed here, drawn below) and its texts.
  struct Row {
    const char* key;
    ArgMap args;
  };
  const std::vector<Row> rows = {
      {"vector_magnitude_direction", {{"x", n(0)}, {"y", n(0)}}},
      {"rectangular_to_polar", {{"x", n(0)}, {"y", n(0)}}},
      {"polar_to_rectangular", {{"r", n(0)}, {"theta", n(0)}, {"unit", t("degrees")}}},
      {"ellipse_parameters", {{"h", n(0)}, {"k", n(0)}, {"A", n(0)}, {"B", n(0)}}},
      {"hyperbola_parameters", {{"h", n(0)}, {"k", n(0)}, {"A", n(0)}, {"B", n(0)}, {"orientation", t("vertical")}}},
      {"complex_modulus_argument", {{"a", n(0)}, {"b", n(0)}}},
  };
  for (const Row& c : rows) {
    int taken = 0;
    const int draws = 1200;
    for (int draw = 0; draw < draws; ++draw) {
      ArgMap args = c.args;
      for (auto& [symbol, v] : args) {
        if (v.type() == ArgValue::Type::Text) continue;
        v = rng.chance(0.5) ? ArgValue::integer(rng.integer(-50, 50)) : n(rng.number());
      }
      taken += same_as_runtime_road(row_named(c.key), args) ? 1 : 0;
    }
    // Only the draws without an int reach the road (a quarter for two numbers, a sixteenth
    // for four), and the conics' road declines the refused shapes besides.
    EXPECT_GE(taken, draws / 100) << c.key;
  }
}

}  // namespace
}  // namespace corvane
