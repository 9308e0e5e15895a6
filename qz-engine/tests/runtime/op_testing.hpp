// Small value builders and an exact comparison for the operator tests.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>

#include "qz/runtime/value.hpp"

namespace qz::testing {

// Builders that turn plain C++ values into PyValue of each kind, so that the case tables stay
// short.
inline PyValue I(int64_t i) { return PyValue::integer(i); }
inline PyValue F(double d) { return PyValue::flt(d); }
inline PyValue C(double re, double im) { return PyValue::complex(re, im); }
inline PyValue S(const char* s) { return PyValue::str(s); }
inline PyValue B(bool b) { return PyValue::boolean(b); }
// Big, Pow2 and Pow10 go through value_from_bigint, which the tests show gives an Int when the
// value fits in 64 bits, so these builders do not always make a BigInt.
inline PyValue Big(const char* digits) { return value_from_bigint(mpz_class(digits)); }
// Computes 2^n exactly with GMP; it is used both to build operands and to check big results.
inline mpz_class pow2z(unsigned long n) {
  mpz_class z;
  mpz_ui_pow_ui(z.get_mpz_t(), 2, n);
  return z;
}
inline PyValue Pow2(unsigned long n) { return value_from_bigint(pow2z(n)); }
inline PyValue Pow10(unsigned long n) {
  mpz_class z;
  mpz_ui_pow_ui(z.get_mpz_t(), 10, n);
  return value_from_bigint(z);
}
// canonicalize reduces the fraction and fixes its sign, so a text such as 2/4 compares equal to
// 1/2.
inline PyValue Q(const char* text) {  // "n/d" or "n"
  mpq_class q(text);
  q.canonicalize();
  return PyValue::fraction(q);
}
inline PyValue L(ValueVec v) { return PyValue::list(std::move(v)); }
inline PyValue T(ValueVec v) { return PyValue::tuple(std::move(v)); }
inline PyValue Set(ValueVec v) { return PyValue::set(std::move(v)); }

// For float case tables. Compare them with same_double, since NaN is never equal to itself under
// ==.
inline const double kNaN = std::numeric_limits<double>::quiet_NaN();
inline const double kInf = std::numeric_limits<double>::infinity();

// Same double, bit for bit (the sign of a zero counts); any NaN matches any NaN.
inline bool same_double(double a, double b) {
  // NaNs match only as NaNs, since their bits may differ. memcmp on the other values tells 0.0
  // from -0.0, which == would equate.
  if (std::isnan(a) || std::isnan(b)) return std::isnan(a) && std::isnan(b);
  return std::memcmp(&a, &b, sizeof a) == 0;
}

// Same kind and same value: stricter than value_eq, which equates 1, True and 1.0.
inline bool same_value(const PyValue& a, const PyValue& b) {
  // Kinds are checked first, so an Int never matches a Bool or a Float of the same value.
  if (a.kind() != b.kind()) return false;
  switch (a.kind()) {
    case ValueKind::Float: return same_double(a.as_float(), b.as_float());
    case ValueKind::Complex: return same_double(a.re(), b.re()) && same_double(a.im(), b.im());
    // Containers compare item by item, in order and recursively, so the order of a Set's elements
    // counts too.
    case ValueKind::List:
    case ValueKind::Tuple:
    case ValueKind::Set: {
      if (a.items().size() != b.items().size()) return false;
      for (size_t i = 0; i < a.items().size(); ++i) {
        if (!same_value(a.items()[i], b.items()[i])) return false;
      }
      return true;
    }
    // Once the kinds are equal, value_eq is enough for every other kind.
    default: return value_eq(a, b);
  }
}

// Gives the error's debug text, or the kind name followed by the repr, for failure messages.
inline std::string describe(const PyResult& r) {
  if (!r) return r.error().debug();
  return std::string(type_name(r->kind())) + " " + value_repr(*r);
}

inline ::testing::AssertionResult gives(const PyResult& got, const PyValue& want) {
  // Any error result fails here, as does a value of a different kind or value.
  if (got && same_value(*got, want)) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "got " << describe(got) << ", want " << describe(want);
}

inline ::testing::AssertionResult fails(const PyResult& got, const PyError& want) {
  // Success only for an error equal to want; any value result fails.
  if (!got && got.error() == want) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "got " << describe(got) << ", want " << want.debug();
}

// The expected value, or the expected error.
inline ::testing::AssertionResult matches(const PyResult& got, const PyResult& want) {
  // Chooses by whether want holds a value, so one table field can hold either a value or an error.
  return want ? gives(got, *want) : fails(got, want.error());
}

}  // namespace qz::testing
