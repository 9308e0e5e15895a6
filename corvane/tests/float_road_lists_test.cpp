// The float roads of the capabilities with vector inputs or list outputs, on what the drawn
// requests of FloatRoad leave out: vectors drawn anew (lengths, components near the
// example's, zeros, huge, tiny), ints and optional inputs, and each procedure's edges.
// Whatever the road does, the dispatcher's answer must be the runtime road's.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>
#include <string>
#include <vector>

#include "corvane/lib.hpp"
#include "property.hpp"
#include "road_compare.hpp"

namespace corvane {
namespace {

using qz::ArgMap;
using qz::ArgValue;

// Short builders keep the case tables readable. i() makes an int rather than a number, so cases
// can put an int where a number is expected.
ArgValue n(double x) { return ArgValue::number(x); }
ArgValue i(int64_t k) { return ArgValue::integer(k); }
ArgValue t(const char* s) { return ArgValue::text(s); }
ArgValue vec(std::vector<double> xs) { return ArgValue::vector(std::move(xs)); }

// kTiny is the smallest positive subnormal. kHuge squared is 1e600 and overflows to infinity. kMax
// is the largest finite double, so even kMax + kMax overflows.
constexpr double kTiny = std::numeric_limits<double>::denorm_min();
constexpr double kHuge = 1e300;
constexpr double kMax = std::numeric_limits<double>::max();

// A component near the example's one, or an edge value.
double drawn_component(property::Rng& rng, double example) {
  // Draws past the listed cases fall to the default and come from rng.number().
  switch (rng.integer(0, 9)) {
    case 0: return example;
    case 1: return example * rng.uniform(-3, 3);
    case 2: return -example;
    // Gives a whole number near a scaled example, for instance round(2.5 · 1.7) = round(4.25) = 4.
    case 3: return std::round(example * rng.uniform(0, 4));
    case 4: return static_cast<double>(rng.integer(-9, 9));
    case 5: return 0.0;
    // The scale 10^k, with k from -300 to 300, can push a product past the double range. With an
    // example of 1e10 and k = 300 the result is infinity, while large negative k lands in
    // subnormals or zero. An example of 0 stays 0 whatever k is.
    case 6: return example * std::pow(10.0, static_cast<double>(rng.integer(-300, 300)));
    // 1e160 and 1e-160 are chosen for their squares. 1e320 overflows, and 1e-320 is subnormal.
    // -0.0 checks signed zero.
    case 7: return rng.pick(std::vector<double>{kTiny, -kTiny, kHuge, -kMax, 1e-160, 1e160, -0.0});
    default: return rng.number();
  }
}

// A vector like the example: mostly its length, sometimes one entry more or less; mostly
// one scale for all its components, so that their sums keep digits of each; half of them
// in quarters, as people write them.
std::vector<double> drawn_vector(property::Rng& rng, const std::vector<double>& example) {
  size_t length = example.size();
  // One time in seven or so the length moves by one. An extra component copies the example's last
  // entry as its model.
  if (rng.chance(0.15)) length = rng.chance(0.5) ? length + 1 : length - 1;
  // Seven draws in ten keep scale 1. The rest scale the whole vector by 10^k, with k from -20 to
  // 20.
  const double scale = rng.chance(0.7) ? 1.0 : std::pow(10.0, static_cast<double>(rng.integer(-20, 20)));
  const bool quarters = rng.chance(0.5);
  std::vector<double> xs(length);
  for (size_t k = 0; k < length; ++k) {
    const double near = k < example.size() ? example[k] : example.back();
    // A component is either drawn on its own (40%) or kept near its model, scaled by the vector's
    // shared scale and by a factor in [0.5, 2].
    xs[k] = rng.chance(0.4) ? drawn_component(rng, near) : near * scale * rng.uniform(0.5, 2.0);
    // Rounding to quarters maps 2.37 to round(9.48)/4 = 9/4 = 2.25. It also turns tiny components
    // into zero or -0.0, so zero vectors appear among the draws.
    if (quarters) xs[k] = std::round(xs[k] * 4) / 4;
  }
  return xs;
}

// Each input of the example kept or drawn anew: vectors as above, numbers near the
// example's, ints nearby, texts among the given choices.
ArgMap drawn_args(property::Rng& rng, const ArgMap& example,
                  const std::map<std::string, std::vector<std::string>>& choices) {
  ArgMap args;
  for (const auto& [symbol, v] : example) {
    // One input in five is kept exactly as the example gives it.
    if (rng.chance(0.2)) {
      args.emplace(symbol, v);
      continue;
    }
    switch (v.type()) {
      case ArgValue::Type::Vector: args.emplace(symbol, vec(drawn_vector(rng, v.as_vector()))); break;
      case ArgValue::Type::Number: args.emplace(symbol, n(drawn_component(rng, v.as_number()))); break;
      // An int moves by at most 3. For complex_nth_roots with n = 3 this reaches 0 through 6, so n
      // = 1 and n = 0 are drawn too.
      case ArgValue::Type::Integer: args.emplace(symbol, i(v.as_integer() + rng.integer(-3, 3))); break;
      // choices.at throws std::out_of_range when a text input has no entry, so each drawing with a
      // text input must list choices for it.
      case ArgValue::Type::Text: args.emplace(symbol, t(rng.pick(choices.at(symbol)).c_str())); break;
      // Inputs the example leaves out never appear in a draw. The third trig drawing therefore
      // always goes without n and unit.
      default: args.emplace(symbol, v);
    }
  }
  return args;
}

// `choices` may hold texts beyond those the edge cases show taken, such as "cot" and "turns".
// Draws carrying them still have to agree with the runtime road.
struct Drawing {
  const char* key;
  ArgMap example;
  std::map<std::string, std::vector<std::string>> choices;  // of its text inputs
};

TEST(FloatRoadLists, DrawnVectorsGiveTheRuntimeRoadsAnswer) {
  // Several examples per key vary the length (two and three components), the type of r (int or
  // number), and which optional inputs are present.
  const std::vector<Drawing> drawings = {
      {"vector_dot_angle", {{"u", vec({3.0, 4.0})}, {"v", vec({4.0, -3.0})}}, {}},
      {"vector_dot_angle", {{"u", vec({1.0, 2.0, 3.0})}, {"v", vec({4.0, -5.0, 6.0})}}, {}},
      {"synthetic_division", {{"coefficients", vec({1.0, -6.0, 11.0, -6.0})}, {"r", n(1.0)}}, {}},
      {"synthetic_division", {{"coefficients", vec({2.0, 0.0, -5.0, 1.0})}, {"r", i(2)}}, {}},
      {"synthetic_division", {{"coefficients", vec({0.5, 0.0, -0.25, 0.0, 0.0, 1.5})}, {"r", n(-0.5)}}, {}},
      {"trig_equation_interval",
       {{"func", t("sin")}, {"k", n(0.5)}, {"n", i(1)}, {"unit", t("degrees")}},
       {{"func", {"sin", "cos", "tan", "cot"}}, {"unit", {"degrees", "radians"}}}},
      {"trig_equation_interval",
       {{"func", t("tan")}, {"k", n(-1.75)}, {"n", i(7)}, {"unit", t("radians")}},
       {{"func", {"sin", "cos", "tan"}}, {"unit", {"degrees", "radians", "turns"}}}},
      {"trig_equation_interval", {{"func", t("cos")}, {"k", n(-0.3)}}, {{"func", {"sin", "cos", "tan"}}}},
      {"complex_nth_roots", {{"a", n(0.0)}, {"b", n(8.0)}, {"n", i(3)}}, {}},
      {"complex_nth_roots", {{"a", n(-16.0)}, {"b", n(0.0)}, {"n", i(9)}}, {}},
      {"complex_nth_roots", {{"a", i(9)}, {"b", i(-2)}, {"n", i(2)}}, {}},
  };
  // The seed is bumped before each drawing, so the first drawing uses 0x11570001 and each drawing
  // gets its own stream.
  uint64_t seed = 0x11570000u;
  for (const Drawing& d : drawings) {
    const NativeRow& row = row_named(d.key);
    // A missing road ends the whole test here, skipping the drawings after it.
    ASSERT_NE(row.road, nullptr) << d.key;
    property::Rng rng(++seed);
    int taken = 0;
    const int draws = 3000;
    for (int draw = 0; draw < draws; ++draw) {
      taken += same_as_runtime_road(row, drawn_args(rng, d.example, d.choices)) ? 1 : 0;
      // HasFailure counts every failure of the test so far. A failed EXPECT_GT for one drawing
      // therefore also stops the test at the next drawing's first draw.
      ASSERT_FALSE(::testing::Test::HasFailure());
    }
    // Most draws are ordinary requests: a road that declines nearly all of them is broken.
    EXPECT_GT(taken, draws / 4) << d.key;
  }
}

// One fixed edge request and whether the road is expected to answer it.
struct Case {
  const char* key;
  ArgMap args;
  bool taken;  // the road answers it (else it leaves it to the runtime road)
};

TEST(FloatRoadLists, EdgesGiveTheRuntimeRoadsAnswer) {
  // The table marks where each road stops. vector_dot_angle declines a zero vector, unequal
  // lengths, one and four components, and kMax components. complex_nth_roots is taken for n from 2
  // to 12 and declined at 1, at 13, and for a number n. trig_equation_interval takes n from 1 to
  // 12 but not 0 or 13. An int a of 2^53 is taken for complex_nth_roots, while an int k is
  // declined for trig.
  const std::vector<Case> cases = {
      {"vector_dot_angle", {{"u", vec({0.0, -0.0})}, {"v", vec({1.0, 2.0})}}, false},
      {"vector_dot_angle", {{"u", vec({1.0, 2.0})}, {"v", vec({0.0, 0.0, 0.0})}}, false},
      {"vector_dot_angle", {{"u", vec({1.0})}, {"v", vec({2.0})}}, false},
      {"vector_dot_angle", {{"u", vec({1.0, 2.0, 3.0, 4.0})}, {"v", vec({1.0, 2.0, 3.0, 4.0})}}, false},
      {"vector_dot_angle", {{"u", vec({1.0, 2.0})}, {"v", vec({-2.0, -4.0})}}, true},
      {"vector_dot_angle", {{"u", vec({1.0, 2.0, 3.0})}, {"v", vec({2.0, 4.0, 6.0})}}, true},
      {"vector_dot_angle", {{"u", vec({kMax, kMax})}, {"v", vec({1.0, 1.0})}}, false},
      {"vector_dot_angle", {{"u", vec({1e200, 1.0, 1.0})}, {"v", vec({1.0, 1e200, 1.0})}}, true},
      {"vector_dot_angle", {{"u", vec({kTiny, kTiny})}, {"v", vec({kTiny, -kTiny})}}, true},
      {"vector_dot_angle", {{"u", vec({1e-160, 0.0, 0.0})}, {"v", vec({0.0, 1e-160, 0.0})}}, true},
      {"vector_dot_angle", {{"u", vec({1.0, 1e16, -1e16})}, {"v", vec({1.0, 1.0, 1.0})}}, true},
      {"vector_dot_angle", {{"u", n(3.0)}, {"v", vec({1.0, 2.0})}}, false},
      {"synthetic_division", {{"coefficients", vec({0.0, -0.0, 2.0, 3.0})}, {"r", n(1.0)}}, true},
      {"synthetic_division", {{"coefficients", vec({0.0, 0.0, 5.0})}, {"r", n(1.0)}}, false},
      {"synthetic_division", {{"coefficients", vec({-0.0, 0.0})}, {"r", n(-0.0)}}, false},
      {"synthetic_division", {{"coefficients", vec({1.0, -0.0, -0.0})}, {"r", n(-0.0)}}, true},
      {"synthetic_division", {{"coefficients", vec({0.1, 0.2, 0.3})}, {"r", n(0.1)}}, false},
      {"synthetic_division", {{"coefficients", vec({1.0, 2.0, 3.0})}, {"r", n(0.1)}}, false},
      {"synthetic_division", {{"coefficients", vec({1e22, 1.0, 1.0})}, {"r", n(1e22)}}, false},
      {"synthetic_division", {{"coefficients", vec({9007199254740991.0, 1.0, 1.0})}, {"r", n(3.0)}}, false},
      {"synthetic_division", {{"coefficients", vec({1.0, 0.0, 0.0, 0.0, 0.0, 1.0})}, {"r", n(1e300)}}, false},
      {"synthetic_division", {{"coefficients", vec({1e-300, 1.0})}, {"r", n(1e-300)}}, false},
      {"synthetic_division", {{"coefficients", vec({0.0009765625, 3.0})}, {"r", n(0.125)}}, true},
      {"synthetic_division", {{"coefficients", vec({1.0, 1.0})}, {"r", i(9007199254740992)}}, false},
      {"synthetic_division", {{"coefficients", vec({1.0, 1.0})}, {"r", t("two")}}, false},
      {"synthetic_division", {{"coefficients", n(1.0)}, {"r", n(2.0)}}, false},
      {"trig_equation_interval", {{"func", t("sin")}, {"k", n(1.0)}, {"n", i(12)}, {"unit", t("radians")}}, true},
      {"trig_equation_interval", {{"func", t("sin")}, {"k", n(-1.0)}, {"n", i(3)}}, true},
      {"trig_equation_interval", {{"func", t("cos")}, {"k", n(1.0)}, {"n", i(5)}}, true},
      {"trig_equation_interval", {{"func", t("cos")}, {"k", n(-1.0)}, {"n", i(2)}, {"unit", t("radians")}}, true},
      {"trig_equation_interval", {{"func", t("sin")}, {"k", n(-0.0)}}, true},
      {"trig_equation_interval", {{"func", t("sin")}, {"k", n(-1e-300)}, {"n", i(4)}}, true},
      {"trig_equation_interval", {{"func", t("sin")}, {"k", n(-1e-12)}}, true},
      {"trig_equation_interval", {{"func", t("sin")}, {"k", n(0.9999999999999999)}}, true},
      {"trig_equation_interval", {{"func", t("cos")}, {"k", n(-0.9999999999999999)}, {"unit", t("radians")}}, true},
      {"trig_equation_interval", {{"func", t("cos")}, {"k", n(1.0000000000000002)}}, true},
      {"trig_equation_interval", {{"func", t("tan")}, {"k", n(kHuge)}, {"n", i(12)}}, false},
      {"trig_equation_interval", {{"func", t("tan")}, {"k", n(-kMax)}, {"unit", t("radians")}}, false},
      {"trig_equation_interval", {{"func", t("tan")}, {"k", n(-0.0)}, {"n", i(6)}, {"unit", t("radians")}}, true},
      {"trig_equation_interval", {{"func", t("tan")}, {"k", n(kTiny)}}, true},
      {"trig_equation_interval", {{"func", t("sin")}, {"k", i(1)}}, false},
      {"trig_equation_interval", {{"func", t("sin")}, {"k", n(0.5)}, {"n", i(0)}}, false},
      {"trig_equation_interval", {{"func", t("sin")}, {"k", n(0.5)}, {"n", i(13)}}, false},
      {"trig_equation_interval", {{"func", t("sin")}, {"k", n(0.5)}, {"n", n(2.0)}}, false},
      {"trig_equation_interval", {{"func", t("sec")}, {"k", n(0.5)}}, false},
      {"trig_equation_interval", {{"func", t("sin")}, {"k", n(0.5)}, {"unit", t("gradians")}}, false},
      {"trig_equation_interval", {{"func", t("sin")}, {"k", n(0.5)}, {"unit", n(1.0)}}, false},
      {"complex_nth_roots", {{"a", n(-1.0)}, {"b", n(-0.0)}, {"n", i(2)}}, true},
      {"complex_nth_roots", {{"a", n(-1.0)}, {"b", n(0.0)}, {"n", i(12)}}, true},
      {"complex_nth_roots", {{"a", n(-0.0)}, {"b", n(-1.0)}, {"n", i(4)}}, true},
      {"complex_nth_roots", {{"a", n(1.0)}, {"b", n(-1e-300)}, {"n", i(5)}}, true},
      {"complex_nth_roots", {{"a", n(1.0)}, {"b", n(-1e-15)}, {"n", i(3)}}, true},
      {"complex_nth_roots", {{"a", n(kTiny)}, {"b", n(kTiny)}, {"n", i(2)}}, false},
      {"complex_nth_roots", {{"a", n(kMax)}, {"b", n(kMax)}, {"n", i(2)}}, false},
      {"complex_nth_roots", {{"a", n(kHuge)}, {"b", n(-kHuge)}, {"n", i(12)}}, true},
      {"complex_nth_roots", {{"a", n(0.0)}, {"b", n(-0.0)}, {"n", i(3)}}, false},
      {"complex_nth_roots", {{"a", n(8.0)}, {"b", n(0.0)}, {"n", i(1)}}, false},
      {"complex_nth_roots", {{"a", n(8.0)}, {"b", n(0.0)}, {"n", i(13)}}, false},
      {"complex_nth_roots", {{"a", n(8.0)}, {"b", n(0.0)}, {"n", n(3.0)}}, false},
      {"complex_nth_roots", {{"a", i(9007199254740992)}, {"b", n(1.0)}, {"n", i(2)}}, true},
      {"complex_nth_roots", {{"a", t("eight")}, {"b", n(1.0)}, {"n", i(2)}}, false},
  };
  // args_text puts the inputs in the message, so a failing case shows exactly what was sent.
  for (const Case& c : cases)
    EXPECT_EQ(same_as_runtime_road(row_named(c.key), c.args), c.taken) << c.key << args_text(c.args);
}

}  // namespace
}  // namespace corvane
