// The float roads of the percentage, ratio, logarithm and growth capabilities on what the
// worked examples do not reach: an optional input given, the edges where a road stops
// reproducing the runtime (whole logarithms, exact fractions near the int64 bounds, exp and
// pow near overflow) and an int where a number is expected. Each answer must be the
// runtime road's, and the road must take the cases it is meant to take.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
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

// The dispatcher with and without the row's road agree; true when the road took the request.
bool agrees(const NativeRow& row, const ArgMap& args, const std::string& what) {
  // SCOPED_TRACE attaches `what` to every gtest failure raised inside same_as_runtime_road while
  // this call runs, so a mismatch in the answers names the row and the case's reason.
  SCOPED_TRACE(what);
  return same_as_runtime_road(row, args);
}

// Every value is built as a number, never an int, even for whole values such as the base 10. An
// int is produced only where a case builds one itself, as the last percent_of_what case does.
ArgMap numbers(std::initializer_list<std::pair<const char*, double>> xs) {
  ArgMap args;
  for (const auto& [symbol, x] : xs) args.emplace(symbol, ArgValue::number(x));
  return args;
}

// The outcome a case expects from the road: it answers the request itself, or leaves it to the
// runtime road.
enum class Road { Takes, Declines };

// One edge request. `key` picks the row through row_named, and `why` labels both the trace and the
// failure message.
struct EdgeCase {
  const char* key;
  ArgMap args;
  Road road;
  const char* why;
};

TEST(FloatRoadArithmetic, AgreeWithTheRuntimeRoadAndTakeWhatTheyReproduce) {
  // The bound the fraction cases press on is 2^30 = 1073741824. A numerator of 2^30 or -2^30 is
  // taken, and 2^30 + 1 is declined. In the second fraction case the cross numerator
  // (2^30-1)(2^30-1) + (2^30-3)·2^30 = 2^61 - 5·2^30 + 1 is odd and shares no factor with 2^30-1.
  // It stays near 2^61 after reducing, past 2^53, so that case expects a decline.
  const double k2p30 = 0x1p30;
  // Builds the four parts as ints plus the operator text. Every value passed is whole and below
  // 2^31 in size, so the cast to int64_t is exact.
  auto fraction = [](double a, double b, double c, double d, const char* op) {
    ArgMap args;
    const char* names[] = {"a", "b", "c", "d"};
    const double xs[] = {a, b, c, d};
    for (int i = 0; i < 4; ++i) args.emplace(names[i], ArgValue::integer(static_cast<int64_t>(xs[i])));
    args.emplace("op", ArgValue::text(op));
    return args;
  };
  // `position` names which of the four terms is the unknown. p, q and r are the three known terms.
  auto proportion = [](double p, double q, double r, const char* position) {
    ArgMap args = numbers({{"p", p}, {"q", q}, {"r", r}});
    args.emplace("position", ArgValue::text(position));
    return args;
  };
  // Most limits are bracketed by a taken case and a declined one. Base 2 with x = 2^52 is taken
  // and x = 2^53 is declined. For continuous_growth, k t = 7·100 = 700 is taken, while
  // 7.000000001·100 is declined. An amount of 1e308 with k t = 1 would grow to about 2.7e308, past
  // the largest double near 1.8e308, so that case is declined.
  const std::vector<EdgeCase> cases = {
      {"log_evaluate", numbers({{"b", 10}, {"x", 1000}}), Road::Takes, "a whole power of ten"},
      {"log_evaluate", numbers({{"b", 3}, {"x", 81}}), Road::Takes, "a whole power taken with the natural logarithm"},
      {"log_evaluate", numbers({{"b", 7}, {"x", 1}}), Road::Takes, "the zeroth power"},
      {"log_evaluate", numbers({{"b", 2}, {"x", 0x1p52}}), Road::Takes, "the largest power reproduced"},
      {"log_evaluate", numbers({{"b", 2}, {"x", 0x1p53}}), Road::Declines, "a power at 2^53"},
      {"log_evaluate", numbers({{"b", 10}, {"x", 1e22}}), Road::Declines, "a power beyond 2^53"},
      {"log_evaluate", numbers({{"b", 10}, {"x", 0.001}}), Road::Declines, "a negative power's decimal"},
      {"log_evaluate", numbers({{"b", 2}, {"x", 0.125}}), Road::Declines, "a negative power of two"},
      {"log_evaluate", numbers({{"b", 1e300}, {"x", 1e300}}), Road::Declines, "a whole base whose power is inexact"},
      {"log_evaluate", numbers({{"b", 2.5}, {"x", 6.25}}), Road::Takes, "a base that is not whole"},
      {"log_evaluate", numbers({{"b", 4}, {"x", 2}}), Road::Takes, "a logarithm that is not whole"},
      {"log_evaluate", numbers({{"b", 10}, {"x", 999.9999999999999}}), Road::Takes, "near a power, not on it"},
      {"fraction_arithmetic", fraction(k2p30, 3, -k2p30, 7, "+"), Road::Takes, "numerators at the bound"},
      {"fraction_arithmetic", fraction(k2p30 - 1, k2p30, k2p30 - 3, k2p30 - 1, "+"), Road::Declines,
       "a reduced numerator beyond 2^53"},
      {"fraction_arithmetic", fraction(k2p30 + 1, 3, 1, 7, "-"), Road::Declines, "an input beyond the bound"},
      {"fraction_arithmetic", fraction(3, -4, 5, 6, "/"), Road::Takes, "a negative denominator"},
      {"fraction_arithmetic", fraction(3, 4, 0, 6, "/"), Road::Declines, "division by the fraction 0"},
      {"fraction_arithmetic", fraction(3, 0, 5, 6, "+"), Road::Declines, "a zero denominator"},
      {"fraction_arithmetic", fraction(3, 4, -3, 4, "+"), Road::Takes, "a zero result"},
      {"continuous_growth", numbers({{"n0", 2}, {"k", 7}, {"t", 100}}), Road::Takes, "k t at 700"},
      {"continuous_growth", numbers({{"n0", 2}, {"k", 7.000000001}, {"t", 100}}), Road::Declines, "k t beyond 700"},
      {"continuous_growth", numbers({{"n0", 1e308}, {"k", 1}, {"t", 1}}), Road::Declines, "an amount beyond doubles"},
      {"log_equation_linear_argument", numbers({{"b", 2}, {"c", 3}, {"d", 1}, {"k", 1010}}), Road::Declines,
       "k ln b beyond 700"},
      {"log_equation_linear_argument", numbers({{"b", 0.5}, {"c", -3}, {"d", 1}, {"k", -4}}), Road::Takes,
       "a base below 1"},
      {"exponential_equation_general", numbers({{"a", -3}, {"b", 2}, {"c", 1}, {"d", 1}, {"k", 48}}),
       Road::Declines, "k/a negative"},
      {"exponential_equation_general", numbers({{"a", 1}, {"b", 2}, {"c", 1}, {"d", 1e10}, {"k", 48}}),
       Road::Takes, "a check scaled by the exponent's rounding"},
      {"exponential_equation_general", numbers({{"a", 3}, {"b", 2}, {"c", 1e-300}, {"d", 1}, {"k", 48}}),
       Road::Takes, "a huge x"},
      {"doubling_time_percent", numbers({{"r", 1e-320}}), Road::Declines, "a rate whose doubling time overflows"},
      {"doubling_time_percent", numbers({{"r", 1e308}}), Road::Takes, "the largest rates"},
      {"half_life_remaining", numbers({{"n0", 80}, {"half_life", 5}, {"t", 0}}), Road::Takes, "no time elapsed"},
      {"half_life_remaining", numbers({{"n0", 80}, {"half_life", 1e-300}, {"t", 1e300}}), Road::Takes,
       "everything decayed"},
      {"percent_change", numbers({{"old", 5}, {"new", 5}}), Road::Takes, "no change"},
      {"percent_change", numbers({{"old", 0}, {"new", 5}}), Road::Declines, "no original value"},
      {"proportion_solve", proportion(0, 2, 4, "first numerator"), Road::Declines, "a zero known denominator"},
      {"proportion_solve", proportion(0, 2, 4, "second denominator"), Road::Declines,
       "a nonzero numerator over the unknown against a zero ratio"},
      {"proportion_solve", proportion(2, 3, 0, "second denominator"), Road::Declines, "an unknown denominator of 0"},
      {"proportion_solve", proportion(2, 3, 0, "first denominator"), Road::Declines,
       "a zero numerator over the unknown"},
      {"proportion_solve", proportion(0, 3, 5, "second numerator"), Road::Takes, "a zero ratio"},
      {"percent_of_what", {{"part", ArgValue::integer(18)}, {"p", ArgValue::number(15)}}, Road::Declines,
       "an int where a number is expected"},
  };
  // The answers are compared inside agrees whatever the road does. Only afterwards is the road's
  // choice checked against the case.
  for (const EdgeCase& c : cases) {
    bool taken = agrees(row_named(c.key), c.args, std::string(c.key) + ": " + c.why);
    // This check runs after agrees has returned and its trace has ended, so it carries the key and
    // reason itself.
    EXPECT_EQ(taken, c.road == Road::Takes) << c.key << ": " << c.why;
  }
}

// ratio_split's worked example splits in two: three terms are drawn here.
TEST(FloatRoadArithmetic, RatioSplitInThreeAgreesWithTheRuntimeRoad) {
  // Looked up once and shared by all draws.
  const NativeRow& row = row_named("ratio_split");
  // A fixed seed gives the same 3000 draws on every run, so a failing draw number can be replayed.
  property::Rng rng(0x5eed3a11u);
  int taken = 0;
  for (int draw = 0; draw < 3000; ++draw) {
    // Only b and c are drawn through rng.positive(); total and a come from rng.number(). The draw
    // number in the trace identifies which draw failed.
    ArgMap args = numbers({{"total", rng.number()}, {"a", rng.number()}, {"b", rng.positive()}, {"c", rng.positive()}});
    taken += agrees(row, args, "ratio_split draw " + std::to_string(draw)) ? 1 : 0;
  }
  // The bar is 300 of 3000, a tenth. Without it, a road that declined nearly everything would
  // still pass, since a declined request always gives the runtime answer.
  EXPECT_GT(taken, 300);
}

}  // namespace
}  // namespace corvane
