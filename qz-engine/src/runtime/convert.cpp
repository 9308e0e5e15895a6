// Conversions between values and plain numbers or vectors; int() and float().
#include <cmath>
#include <cstring>

#include "qz/runtime/float_text.hpp"
#include "qz/runtime/value.hpp"
#include "qz/runtime/utf8.hpp"

namespace qz {

// Each numeric kind is turned into a double here. Bool gives 1.0 or 0.0. A Float is returned as it
// is, so NaN and infinities pass through. An expression succeeds only when sym_real_value yields a
// real number. Any kind not listed, Complex and Str included, gets the type error.
Res<double> value_to_f64(const PyValue& v) {
  switch (v.kind()) {
    case ValueKind::Bool: return v.as_bool() ? 1.0 : 0.0;
    case ValueKind::Int: return static_cast<double>(v.as_int());
    case ValueKind::BigInt: {
      double d = bigint_to_double(v.bigint());
      // A BigInt too large for a double comes back from bigint_to_double as infinity, and that is
      // reported as an overflow error rather than returned as a value.
      if (std::isinf(d)) return PyError::overflow();
      return d;
    }
    case ValueKind::Float: return v.as_float();
    case ValueKind::Fraction: return rational_to_double(v.frac());
    case ValueKind::Expr: {
      auto d = sym_real_value(v);
      if (!d) return PyError::type("Cannot convert expression to float");
      return *d;
    }
    case ValueKind::Mpf: return mpf_value_to_f64(v);
    default: return PyError::type("a number is required");
  }
}

// Complex values give their two parts. Every real kind goes through value_to_f64 with an imaginary
// part of 0.0. An error from that call, such as a BigInt overflow or an expression with no real
// value, becomes nullopt, so the caller cannot tell why it failed.
std::optional<std::pair<double, double>> value_to_complex(const PyValue& v) {
  switch (v.kind()) {
    case ValueKind::Complex: return std::make_pair(v.re(), v.im());
    case ValueKind::Bool:
    case ValueKind::Int:
    case ValueKind::BigInt:
    case ValueKind::Float:
    case ValueKind::Fraction:
    case ValueKind::Mpf:
    case ValueKind::Expr: {
      auto d = value_to_f64(v);
      if (!d) return std::nullopt;
      return std::make_pair(*d, 0.0);
    }
    default: return std::nullopt;
  }
}

// Only Bool and Int are accepted; Float is not truncated. BigInt gets an unsupported error instead
// of the type error, so a caller can tell a too large integer from a value of the wrong kind.
Res<int64_t> value_to_i64(const PyValue& v) {
  switch (v.kind()) {
    case ValueKind::Bool: return int64_t{v.as_bool() ? 1 : 0};
    case ValueKind::Int: return v.as_int();
    case ValueKind::BigInt: return PyError::unsupported("an integer beyond 64 bits");
    default: return PyError::type("an integer is required");
  }
}

// Only the integer kinds convert; Float and Fraction give nullopt instead of being truncated.
std::optional<mpz_class> value_to_bigint(const PyValue& v) {
  switch (v.kind()) {
    case ValueKind::Bool: return mpz_class(v.as_bool() ? 1 : 0);
    case ValueKind::Int: return mpz_class(static_cast<long>(v.as_int()));
    case ValueKind::BigInt: return v.bigint();
    default: return std::nullopt;
  }
}

// Integers become a rational with denominator 1. A Float gives nullopt here; float_to_rational is
// the separate route for floats.
std::optional<mpq_class> value_to_rational(const PyValue& v) {
  if (v.is(ValueKind::Fraction)) return v.frac();
  auto z = value_to_bigint(v);
  if (!z) return std::nullopt;
  return mpq_class(*z);
}

Res<mpq_class> float_to_rational(double x) {
  // NaN and infinity have no rational value, so they are rejected before mpq_set_d is reached.
  if (std::isnan(x)) return PyError::value("cannot convert NaN to integer ratio");
  if (std::isinf(x)) return PyError::overflow();
  mpq_class q;
  mpq_set_d(q.get_mpq_t(), x);  // exact: every finite double is a dyadic rational
  return q;
}

Res<ValueVec> value_to_vec(const PyValue& v) {
  switch (v.kind()) {
    case ValueKind::Str: {
      ValueVec out;
      const std::string& s = v.text();
      // One element is pushed per utf8_next step, so the reserve uses the character count rather
      // than the byte size.
      out.reserve(v.text_chars());
      size_t i = 0;
      while (i < s.size()) {
        size_t start = i;
        // utf8_next moves i past one encoded character, so a two-byte "é" becomes a single
        // one-character string of two bytes.
        utf8_next(s, i);
        out.push_back(PyValue::str(s.substr(start, i - start)));
      }
      return out;
    }
    case ValueKind::List:
    case ValueKind::Set:
    case ValueKind::Tuple: return ValueVec(v.items());
    case ValueKind::Dict: {
      ValueVec out;
      out.reserve(v.entries().size());
      // A Dict yields its keys only, in the order of entries().
      for (const auto& e : v.entries()) out.push_back(e.first);
      return out;
    }
    default: return PyError::type("object is not iterable");
  }
}

// The range is half-open because -2^63 is a double that fits int64 while 2^63 does not. A larger
// finite value, such as 1e19, goes through mpz_set_d instead. Callers reject NaN and infinity
// first.
PyValue float_to_int_value(double x) {
  if (x >= -9223372036854775808.0 && x < 9223372036854775808.0) return PyValue::integer(static_cast<int64_t>(x));
  mpz_class z;
  mpz_set_d(z.get_mpz_t(), x);
  return value_from_bigint(z);
}

namespace {
// The value is truncated toward zero, so -2.7 gives -2.
PyResult float_int(double x) {
  if (std::isnan(x)) return PyError::value("cannot convert float NaN to integer");
  if (std::isinf(x)) return PyError::overflow();
  return float_to_int_value(std::trunc(x));
}

// Parses base 10 only. Surrounding white space is trimmed, Unicode white space included, and one
// sign is allowed. An underscore may only sit between two digits. For example "-1_000" gives
// digits "1000" and the result -1000, while "_1", "1_" and "1__0" are rejected.
PyResult str_int(const PyValue& v) {
  std::string_view t = trim_white_space(v.text());
  bool neg = false;
  if (!t.empty() && (t[0] == '+' || t[0] == '-')) {
    neg = t[0] == '-';
    t.remove_prefix(1);
  }
  bool ok = !t.empty() && t.front() != '_' && t.back() != '_' && t.find("__") == std::string_view::npos;
  std::string digits;
  for (char c : t) {
    if (c == '_') continue;
    if (c < '0' || c > '9') {
      ok = false;
      break;
    }
    digits += c;
  }
  if (!ok) return PyError::value("invalid literal for int() with base 10: " + value_repr(v));
  // The limit counts digits after underscores are removed, with leading zeros included.
  if (digits.size() > 4300)
    return PyError::value("Exceeds the limit (4300 digits) for integer string conversion: value has " +
                          std::to_string(digits.size()) + " digits; use sys.set_int_max_str_digits() to increase the limit");
  // digits is non-empty and all ASCII digits by now, because the first character is not '_' and
  // every other character was checked, so the string constructor cannot reject it.
  mpz_class z(digits, 10);
  if (neg) z = -z;
  return value_from_bigint(z);
}
}  // namespace

PyResult value_int(const PyValue& v) {
  switch (v.kind()) {
    case ValueKind::Bool: return PyValue::integer(v.as_bool() ? 1 : 0);
    case ValueKind::Int:
    case ValueKind::BigInt: return v;
    case ValueKind::Float: return float_int(v.as_float());
    case ValueKind::Fraction: {
      mpz_class z;
      // mpz_tdiv_q truncates toward zero instead of flooring, so Fraction(-7, 2) gives -3, not -4.
      mpz_tdiv_q(z.get_mpz_t(), v.frac().get_num_mpz_t(), v.frac().get_den_mpz_t());
      return value_from_bigint(z);
    }
    case ValueKind::Str: return str_int(v);
    case ValueKind::Expr: {
      // An expression with an exact rational value is truncated exactly. Only other expressions go
      // through a double, where large values would lose digits.
      if (auto q = sym_rational(v)) {
        mpz_class z;
        mpz_tdiv_q(z.get_mpz_t(), q->get_num_mpz_t(), q->get_den_mpz_t());
        return value_from_bigint(z);
      }
      QZ_TRY(double d, value_to_f64(v));
      return float_int(d);
    }
    case ValueKind::Mpf: {
      QZ_TRY(double d, value_to_f64(v));
      return float_int(d);
    }
    default: return PyError::type("unsupported operand for int");
  }
}

// Strings are read by parse_float_text, which accepts inf, nan, underscores between digits and
// surrounding white space. Every other kind goes through value_to_f64, so a huge BigInt raises
// overflow.
PyResult value_float(const PyValue& v) {
  if (v.is(ValueKind::Str)) {
    auto d = parse_float_text(v.text());
    if (!d) return PyError::value("could not convert string to float: " + value_repr(v));
    return PyValue::flt(*d);
  }
  QZ_TRY(double d, value_to_f64(v));
  return PyValue::flt(d);
}

}  // namespace qz
