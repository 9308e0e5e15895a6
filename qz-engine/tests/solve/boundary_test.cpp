/*
 * Checks the text forms at the edges of the engine. value_from_input turns each request argument
 * kind into an engine value whose value_repr follows Python's repr: True, floats with .0, and
 * tuples for edges. value_to_json writes floats in a shortest form and big integers as digits.
 * Non-finite or oversized numbers become null, fractions become doubles, and dict keys are written
 * as their text.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "qz/solve/boundary.hpp"

namespace qz {
namespace {

TEST(ValueFromInput, EveryArgumentType) {
  EXPECT_EQ(value_repr(value_from_input(ArgValue::number(2.5))), "2.5");
  EXPECT_EQ(value_repr(value_from_input(ArgValue::integer(7))), "7");
  EXPECT_EQ(value_repr(value_from_input(ArgValue::text("a'b"))), "\"a'b\"");
  EXPECT_EQ(value_repr(value_from_input(ArgValue::boolean(true))), "True");
  EXPECT_EQ(value_repr(value_from_input(ArgValue::vector({1, 2.5}))), "[1.0, 2.5]");
  EXPECT_EQ(value_repr(value_from_input(ArgValue::matrix({{1, 2}, {3, 4}}))), "[[1.0, 2.0], [3.0, 4.0]]");
  // An edge without a weight becomes a pair and one with a weight becomes a triple, each a Tuple
  // rather than a list.
  PyValue edges = value_from_input(ArgValue::edges({{"A", "B", {}}, {"B", "C", 2.5}}));
  EXPECT_EQ(value_repr(edges), "[('A', 'B'), ('B', 'C', 2.5)]");
  EXPECT_TRUE(edges.items()[0].is(ValueKind::Tuple));
}

TEST(ValueToJson, NumbersAndTheirTexts) {
  const std::pair<double, const char*> floats[] = {
      {0.1, "0.1"}, {1e16, "1e+16"}, {1e-5, "0.00001"}, {1e-6, "1e-6"}, {100.0, "100.0"}, {-0.0, "0.0"},
      {1.5e-7, "1.5e-7"}, {1.7976931348623157e308, "1.7976931348623157e+308"}, {123.45, "123.45"},
  };
  for (const auto& [x, text] : floats) {
    SCOPED_TRACE(text);
    // The text is the shortest one that reads back to the same double. It uses an exponent from
    // 1e16 up and below 1e-5 (1e-5 stays 0.00001, 1e-6 does not), keeps .0 on whole values, and
    // writes negative zero as 0.0.
    EXPECT_EQ(value_to_json(PyValue::flt(x)).dump(), text);
  }
  EXPECT_TRUE(value_to_json(PyValue::flt(std::numeric_limits<double>::quiet_NaN())).is_null());
  EXPECT_EQ(value_to_json(PyValue::integer(7)).dump(), "7");
  // A complex value becomes an object with re and im, and an infinite part is null like any
  // non-finite float.
  EXPECT_EQ(value_to_json(PyValue::complex(1.0, -INFINITY)).dump(), R"({"re":1.0,"im":null})");
  EXPECT_EQ(value_to_json(value_from_bigint(mpz_class("1000000000000000000000000000000"))).dump(),
            "1000000000000000000000000000000");
  mpz_class big;
  mpz_ui_pow_ui(big.get_mpz_t(), 2, 20000);
  // 2^20000 is far past the double range, so it is written as null. The 31-digit value above keeps
  // its exact digits.
  EXPECT_TRUE(value_to_json(value_from_bigint(big)).is_null());
  EXPECT_EQ(value_to_json(value_new_fraction(mpq_class(1, 3))).dump(), "0.3333333333333333");
  EXPECT_TRUE(value_to_json(PyValue::none()).is_null());
  EXPECT_EQ(value_to_json(PyValue::boolean(false)).dump(), "false");
}

TEST(ValueToJson, Containers) {
  EXPECT_EQ(value_to_json(value_new_tuple({PyValue::integer(1), value_new_str("s")})).dump(), R"([1,"s"])");
  EXPECT_EQ(value_to_json(PyValue::set({})).dump(), "[]");
  PyValue d = value_new_dict({{PyValue::integer(1), value_new_str("first")},
                              {value_new_str("2"), PyValue::integer(2)},
                              {value_new_str("1"), value_new_str("second")}});
  // Keys are written as text, so the integer 1 and the string "1" become the same key, and the
  // later entry's value wins.
  EXPECT_EQ(value_to_json(d).dump(), R"({"1":"second","2":2})");
}

}  // namespace
}  // namespace qz
