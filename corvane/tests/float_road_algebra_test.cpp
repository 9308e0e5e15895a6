// Float roads on requests that the drawn comparison never makes: an optional input given
// or left to its default, quadratics that do factor over the integers, and number inputs
// that arrive as ints. Each answer must be the runtime road's bit for bit.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <variant>

#include "corvane/lib.hpp"
#include "property.hpp"
#include "road_compare.hpp"
#include "qz/runtime/value.hpp"

namespace corvane {
namespace {

using qz::ArgMap;
using qz::ArgValue;
using qz::NativeOutcome;

// Compares the row with and without its road on every request; the count of answers the
// road gave itself.
template <class Draw>
int compare_roads(const char* key, int draws, Draw draw) {
  const NativeRow& row = row_named(key);
  EXPECT_NE(row.road, nullptr) << key;
  NativeRow runtime_only = row;
  runtime_only.road = nullptr;
  property::Rng rng(0x0b0ad000u + std::strlen(key));
  int taken = 0;
  for (int i = 0; i < draws; ++i) {
    ArgMap args = draw(rng);
    taken += same_as_runtime_road(row, args) ? 1 : 0;
    if (::testing::Test::HasFailure()) break;
  }
  return taken;
}

ArgValue n(double x) { return ArgValue::number(x); }

TEST(FloatRoadAlgebra, InverseLinearFunctionInvertsAGivenValue) {
  int taken = compare_roads("inverse_linear_function", 2000, [](property::Rng& rng) {
    return ArgMap{{"a", n(rng.number())}, {"b", n(rng.number())}, {"y", n(rng.number())}};
  });
  EXPECT_GT(taken, 1000);
}

TEST(FloatRoadAlgebra, GraphTransformationLeavesOptionalInputsToTheirDefaults) {
  int taken = compare_roads("graph_transformation_point", 2000, [](property::Rng& rng) {
    ArgMap args{{"x0", n(rng.number())}, {"y0", n(rng.number())}};
    for (const char* optional : {"A", "B", "h", "k"})
      if (rng.chance(0.5)) args.emplace(optional, n(rng.number()));
    return args;
  });
  EXPECT_GT(taken, 1000);
}

// a x^2 + b x + c = g (p x + q)(r x + s): small factors, and large ones up to where the
// road hands the coefficients to the runtime's exact ints.
TEST(FloatRoadAlgebra, FactorQuadraticIntegerFactorsWhatFactors) {
  for (int64_t size : {12, 40000}) {
    int taken = compare_roads("factor_quadratic_integer", 1500, [size](property::Rng& rng) {
      const int64_t g = rng.integer(1, 9) * (rng.chance(0.5) ? 1 : -1);
      const int64_t p = rng.integer(1, size), q = rng.integer(-size, size);
      const int64_t r = rng.integer(1, size), s = rng.integer(-size, size);
      return ArgMap{{"a", ArgValue::integer(g * p * r)},
                    {"b", ArgValue::integer(g * (p * s + q * r))},
                    {"c", ArgValue::integer(g * q * s)}};
    });
    EXPECT_GT(taken, 100) << size;
  }
}

// Number inputs given as ints are computed on as exact ints: the roads leave them to the
// runtime road, and integer inputs given as numbers too.
TEST(FloatRoadAlgebra, InputsOfTheOtherKindGoToTheRuntimeRoad) {
  const struct {
    const char* key;
    ArgMap args;
  } cases[] = {
      {"abs_linear_inequality", {{"a", ArgValue::integer(2)}, {"b", n(3)}, {"c", n(7)}, {"rel", ArgValue::text("<")}}},
      {"quadratic_inequality", {{"a", n(1)}, {"b", ArgValue::integer(-5)}, {"c", n(6)}, {"rel", ArgValue::text(">")}}},
      {"factor_quadratic_integer", {{"a", n(6)}, {"b", ArgValue::integer(5)}, {"c", ArgValue::integer(-6)}}},
      {"partial_fractions_linear", {{"p", n(5)}, {"q", n(1)}, {"r1", n(1)}, {"r2", ArgValue::integer(-2)}}},
      {"infinite_geometric_series", {{"a", ArgValue::integer(6)}, {"r", n(0.25)}}},
      {"line_intercepts", {{"a", n(2)}, {"b", n(3)}, {"c", ArgValue::integer(12)}}},
      {"inverse_linear_function", {{"a", n(3)}, {"b", n(-6)}, {"y", ArgValue::integer(9)}}},
      {"graph_transformation_point", {{"x0", n(2)}, {"y0", n(5)}, {"B", ArgValue::integer(2)}}},
      {"distance_point_to_line", {{"x0", n(1)}, {"y0", n(2)}, {"a", n(3)}, {"b", ArgValue::integer(4)}, {"c", n(-5)}}},
      {"quadratic_roots", {{"a", ArgValue::integer(1)}, {"b", n(-5)}, {"c", n(6)}}},
      {"quadratic_discriminant", {{"a", n(2)}, {"b", n(1)}, {"c", ArgValue::integer(-3)}}},
  };
  for (const auto& c : cases) {
    compare_roads(c.key, 1, [&c](property::Rng&) { return c.args; });
    EXPECT_FALSE(take_float_road(row_named(c.key), c.args).has_value()) << c.key;
  }
}

// With the work budget nearly spent the runtime road stops at the limit, in the procedure
// (no answer) or in the check (a NaN residual): the roads give way to it there.
TEST(FloatRoadAlgebra, ANearlySpentWorkBudgetGivesTheRuntimeRoadsOutcome) {
  const struct {
    const char* key;
    ArgMap args;
  } cases[] = {
      {"abs_linear_inequality", {{"a", n(2)}, {"b", n(3)}, {"c", n(7)}, {"rel", ArgValue::text(">=")}}},
      {"quadratic_inequality", {{"a", n(1)}, {"b", n(-5)}, {"c", n(6)}, {"rel", ArgValue::text("<")}}},
      {"factor_quadratic_integer",
       {{"a", ArgValue::integer(6)}, {"b", ArgValue::integer(5)}, {"c", ArgValue::integer(-6)}}},
      {"partial_fractions_linear", {{"p", n(5)}, {"q", n(1)}, {"r1", n(1)}, {"r2", n(-2)}}},
      {"infinite_geometric_series", {{"a", n(6)}, {"r", n(0.25)}}},
      {"line_intercepts", {{"a", n(2)}, {"b", n(3)}, {"c", n(12)}}},
      {"inverse_linear_function", {{"a", n(3)}, {"b", n(-6)}, {"y", n(9)}}},
      {"graph_transformation_point", {{"x0", n(2)}, {"y0", n(5)}, {"A", n(3)}, {"B", n(2)}, {"h", n(1)}, {"k", n(4)}}},
      {"distance_point_to_line", {{"x0", n(1)}, {"y0", n(2)}, {"a", n(3)}, {"b", n(4)}, {"c", n(-5)}}},
      {"quadratic_roots", {{"a", n(1)}, {"b", n(-5)}, {"c", n(6)}}},
      {"quadratic_discriminant", {{"a", n(2)}, {"b", n(1)}, {"c", n(-3)}}},
  };
  for (const auto& c : cases) {
    const NativeRow& row = row_named(c.key);
    NativeRow runtime_only = row;
    runtime_only.road = nullptr;
    for (uint64_t left = 0; left <= 300; ++left) {
      std::string fast, slow;
      {
        qz::WorkLimitGuard guard(qz::work_steps() + left);
        fast = answer_text(dispatch_row(row, c.args));
      }
      {
        qz::WorkLimitGuard guard(qz::work_steps() + left);
        slow = answer_text(dispatch_row(runtime_only, c.args));
      }
      qz::work_interrupted() = false;
      ASSERT_EQ(fast, slow) << c.key << " with " << left << " steps left";
    }
  }
}

}  // namespace
}  // namespace corvane
