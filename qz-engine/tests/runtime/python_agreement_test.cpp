// Corners where the runtime answers as CPython 3.11 does, and the few where it keeps an answer
// of its own on purpose. The expected values were taken once from CPython 3.11; each kept
// difference shows Python's answer beside ours.
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "op_testing.hpp"
#include "qz/runtime/value.hpp"
#include "qz/runtime/format.hpp"
#include "qz/runtime/math.hpp"
#include "qz/runtime/methods.hpp"

namespace qz {
namespace {

using namespace testing;

// A result as one text: the value's repr, or the error's kind and message.
std::string show(const PyResult& r) {
  if (r) return value_repr(*r);
  return std::string(error_kind_name(r.error().kind)) + ": " + r.error().message;
}

std::string show(const Res<bool>& r) {
  if (r) return *r ? "True" : "False";
  return std::string(error_kind_name(r.error().kind)) + ": " + r.error().message;
}

TEST(PythonAgreement, PowersOfAnInfiniteFloatStayReal) {
  struct Case {
    double x, y, expected;
  } cases[] = {
      {-kInf, 0.5, kInf},   {-kInf, -0.5, 0.0},  {-kInf, 1.5, kInf},   {-kInf, -1.5, 0.0},
      {-kInf, 3.0, -kInf},  {-kInf, -3.0, -0.0}, {-kInf, 2.0, kInf},   {-kInf, -2.0, 0.0},
      {-kInf, kInf, kInf},  {-kInf, -kInf, 0.0}, {-kInf, 1e300, kInf}, {-kInf, -1e300, 0.0},
      {-kInf, 0.0, 1.0},    {kInf, 0.5, kInf},   {kInf, -0.5, 0.0},    {kInf, -3.0, 0.0},
      {-0.5, kInf, 0.0},    {-2.0, kInf, kInf},  {-2.0, -kInf, 0.0},
  };
  for (const auto& c : cases) {
    PyResult r = value_pow(F(c.x), F(c.y));
    ASSERT_TRUE(r && r->is(ValueKind::Float)) << c.x << " ** " << c.y << " gave " << show(r);
    EXPECT_TRUE(same_double(r->as_float(), c.expected)) << c.x << " ** " << c.y << " gave " << show(r);
  }
  // A finite negative base still goes the complex road.
  PyResult r = value_pow(F(-2.0), F(0.5));
  ASSERT_TRUE(r && r->is(ValueKind::Complex)) << show(r);
  EXPECT_DOUBLE_EQ(r->im(), 1.4142135623730951);
}

TEST(PythonAgreement, RoundingFloatsToTensOverflows) {
  // Python: OverflowError "rounded value too large to represent"; the old road gave inf.
  const std::pair<double, int64_t> cases[] = {
      {1.7976931348623157e308, -307}, {-1.7976931348623157e308, -308},
      {1.7976931348623157e308, -305}, {1.7976931348623157e308, -306},
  };
  for (const auto& [x, n] : cases) {
    EXPECT_EQ(show(value_round(F(x), n)), "Overflow: ") << x << " " << n;
  }
}

TEST(PythonAgreement, FsumOfInfinitiesAndOverflow) {
  struct Case {
    std::vector<double> items;
    const char* expected;
  } cases[] = {
      {{kInf, 1.0}, "inf"},
      {{1.0, kInf}, "inf"},
      {{kInf, kInf}, "inf"},
      {{1e308, kInf, 1e308}, "inf"},
      {{kNaN, 1.0}, "nan"},
      {{kInf, kNaN}, "nan"},
      {{1.7976931348623157e308, 9.979201547673598e291}, "1.7976931348623157e+308"},
      // Python: OverflowError "intermediate overflow in fsum".
      {{1e308, 1e308}, "Overflow: "},
      {{-1e308, -1e308}, "Overflow: "},
      {{1e308, 1e308, -1e308}, "Overflow: "},
      {{-kInf, 1e308, 1e308}, "Overflow: "},
      {{1.7976931348623157e308, 1e292}, "Overflow: "},
      // Kept: Python raises ValueError for inf + -inf; the sum of the two is NaN here.
      {{kInf, -kInf}, "nan"},
      // Kept: Python 3.11 drops zeros and gives 0.0; -0.0 + -0.0 is -0.0 here.
      {{-0.0, -0.0}, "-0.0"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(show(math_fsum(value_new_float_list(c.items))), c.expected) << c.items.size() << " items";
  }
}

PyValue tenths() {
  ValueVec v(10, F(0.1));
  return L(std::move(v));
}

// Long lists of floats sort by value and keep equal values (0.0 and -0.0) in input order;
// with an int among them they take the general road, with the same order. Expected: CPython.
TEST(PythonAgreement, SortedLongListsOfFloatsAreStable) {
  const double inf = std::numeric_limits<double>::infinity();
  ValueVec floats;
  for (double x : {0.0, -0.0, 3.5, -1e308, inf, -0.0, 0.0, 5e-324, -inf, 2.5, 3.5, -2.5, 1e-300, 0.0, -0.0, 7.0, -7.0,
                   inf, 1.0, -1.0, 0.1, 0.30000000000000004, -5e-324, 2.0, -0.0})
    floats.push_back(F(x));
  ValueVec mixed = floats;
  for (int64_t i : {0, 3, -1}) mixed.push_back(I(i));
  const std::string zeros = "0.0, -0.0, -0.0, 0.0, 0.0, -0.0, -0.0";
  EXPECT_EQ(show(value_sorted(L(floats), false)),
            "[-inf, -1e+308, -7.0, -2.5, -1.0, -5e-324, " + zeros +
                ", 5e-324, 1e-300, 0.1, 0.30000000000000004, 1.0, 2.0, 2.5, 3.5, 3.5, 7.0, inf, inf]");
  EXPECT_EQ(show(value_sorted(L(mixed), false)),
            "[-inf, -1e+308, -7.0, -2.5, -1.0, -1, -5e-324, " + zeros +
                ", 0, 5e-324, 1e-300, 0.1, 0.30000000000000004, 1.0, 2.0, 2.5, 3, 3.5, 3.5, 7.0, inf, inf]");
  // reverse=True reverses the whole sorted list (a kept difference, below).
  EXPECT_EQ(show(value_sorted(L(floats), true)),
            "[inf, inf, 7.0, 3.5, 3.5, 2.5, 2.0, 1.0, 0.30000000000000004, 0.1, 1e-300, 5e-324, "
            "-0.0, -0.0, 0.0, 0.0, -0.0, -0.0, 0.0, -5e-324, -1.0, -2.5, -7.0, -1e+308, -inf]");
}

// What the runtime gives where it keeps its own answer, with Python's answer for the record.
TEST(PythonAgreement, KeptDifferences) {
  struct Case {
    const char* what;
    std::string got;
    const char* ours;
    const char* python;
  } cases[] = {
      {"nan < Fraction(1, 3)", show(value_lt(F(kNaN), Q("1/3"))), "Unsupported: nan", "False"},
      {"nan < 2**64", show(value_lt(F(kNaN), Pow2(64))), "Unsupported: nan", "False"},
      {"[1, nan] < [1, 2]", show(value_lt(L({I(1), F(kNaN)}), L({I(1), I(2)}))), "Unsupported: nan", "False"},
      {"(1e308+1e308j) ** 3", show(value_pow(C(1e308, 1e308), I(3))), "Overflow: ", "(nan+nanj)"},
      {"round(255, -1)", show(value_round(I(255), -1)), "255", "260"},
      {"round(2**70, -3)", show(value_round(Pow2(70), -3)), "1180591620717411303424", "1180591620717411303000"},
      {"round(True, 0)", show(value_round(B(true), 0)), "1.0", "1"},
      {"math.asin(nan)", show(math_call("asin", F(kNaN))), "Value: math domain error", "nan"},
      {"math.acos(nan)", show(math_call("acos", F(kNaN))), "Value: math domain error", "nan"},
      {"math.factorial(True)", show(math_factorial(B(true))), "Type: factorial() only accepts integral values", "1"},
      {"sorted([0.0, -0.0], reverse=True)", show(value_sorted(L({F(0.0), F(-0.0)}), true)), "[-0.0, 0.0]",
       "[0.0, -0.0]"},
      {"sum([0.1] * 10)", show(value_sum(tenths(), std::nullopt)), "1.0", "0.9999999999999999"},
      {"sum(['a', 'b'], '')", show(value_sum(L({S("a"), S("b")}), S(""))), "'ab'", "TypeError"},
      {"{'a': 1}[[1]]", show(value_getitem(PyValue::dict({{S("a"), I(1)}}), L({I(1)}))), "Key: [1]", "TypeError"},
      {"'aaa'.replace('a', 'b', 0)", show(call_method(S("aaa"), "replace", ValueVec{S("a"), S("b"), I(0)})), "'bbb'",
       "'aaa'"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.got, c.ours) << c.what << " (Python: " << c.python << ")";
}

}  // namespace
}  // namespace qz
