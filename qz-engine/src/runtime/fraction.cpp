// Fraction(...) and the reader of Fraction texts.
#include <algorithm>
#include <numeric>
#include <cmath>
#include <optional>
#include <string>
#include <string_view>

#include "fraction_payload.hpp"
#include "qz/runtime/float_text.hpp"
#include "qz/runtime/value.hpp"

namespace qz {

namespace {

// A decimal text may not scale by more than this power of ten.
constexpr __int128 kMaxDecimalScale = 100000;

// An empty view counts as not all digits, so callers reject an empty numerator, denominator,
// exponent or mantissa part through this one test.
bool all_digits(std::string_view s) {
  return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// An optional sign and at least one digit, whose value fits a signed 64-bit integer.
std::optional<int64_t> parse_exponent(std::string_view s) {
  // Only one sign is taken: in "--5" the rest is "-5", which then fails the digit check.
  bool negative = false;
  if (!s.empty() && (s[0] == '+' || s[0] == '-')) {
    negative = s[0] == '-';
    s.remove_prefix(1);
  }
  if (!all_digits(s)) return std::nullopt;
  constexpr unsigned __int128 kLimit = static_cast<unsigned __int128>(INT64_MAX) + 1;  // |INT64_MIN|
  unsigned __int128 v = 0;
  for (char c : s) {
    v = v * 10 + static_cast<unsigned>(c - '0');
    // Testing after each digit keeps v at most 10·2^63 + 9, well inside 128 bits.
    // "-9223372036854775808" passes, and its positive twin is refused on the next line.
    if (v > kLimit) return std::nullopt;
  }
  if (!negative && v == kLimit) return std::nullopt;
  return negative ? static_cast<int64_t>(-static_cast<__int128>(v)) : static_cast<int64_t>(v);
}

mpz_class digits_value(const std::string& digits) {
  mpz_class m;
  mpz_set_str(m.get_mpz_t(), digits.c_str(), 10);  // the digits were checked: this cannot fail
  return m;
}

mpz_class power_of_ten(unsigned long k) {
  mpz_class p;
  mpz_ui_pow_ui(p.get_mpz_t(), 10, k);
  return p;
}

}  // namespace

namespace {

// 10^k for k <= 19, the largest power of ten below 2^64.
uint64_t small_power_of_ten(size_t k) {
  uint64_t p = 1;
  while (k-- > 0) p *= 10;
  return p;
}

// The digits, at most 19 of them, as a machine integer.
uint64_t small_digits_value(std::string_view a, std::string_view b) {
  uint64_t v = 0;
  for (char c : a) v = v * 10 + static_cast<unsigned>(c - '0');
  for (char c : b) v = v * 10 + static_cast<unsigned>(c - '0');
  return v;
}

// Reads a Fraction text into `out` (in lowest terms).
Status read_fraction_text(std::string_view text, mpq_ptr out) {
  // The message quotes the text exactly as given, before white space is trimmed.
  auto invalid = [&] { return PyError::value("Invalid literal for Fraction: " + str_repr(text)); };
  std::string_view rest = trim_white_space(text);
  bool negative = false;
  // A single sign stands before the whole text. In "a/b" neither part may carry its own sign, and
  // the sign is applied to the reduced value at the end.
  if (!rest.empty() && (rest[0] == '+' || rest[0] == '-')) {
    negative = rest[0] == '-';
    rest.remove_prefix(1);
  }
  if (size_t slash = rest.find('/'); slash != std::string_view::npos) {
    std::string_view num = rest.substr(0, slash), den = rest.substr(slash + 1);
    // A point or exponent in either part makes it invalid, so "1.5/2" and "1e3/2" are rejected.
    // The zero test comes only after both parts pass, so "x/0" is invalid rather than a division
    // by zero.
    if (!all_digits(num) || !all_digits(den)) return invalid();
    mpz_class d = digits_value(std::string(den));
    if (d == 0) return PyError::zero_division();
    mpz_set(mpq_denref(out), d.get_mpz_t());
    mpz_set(mpq_numref(out), digits_value(std::string(num)).get_mpz_t());
    mpq_canonicalize(out);
  } else {
    std::string_view mantissa = rest, exponent_text;
    bool has_exponent = false;
    // "1e" leaves an empty exponent text, which parse_exponent refuses.
    if (size_t e = rest.find_first_of("eE"); e != std::string_view::npos) {
      mantissa = rest.substr(0, e);
      exponent_text = rest.substr(e + 1);
      has_exponent = true;
    }
    std::string_view int_digits = mantissa, frac_digits;
    if (size_t point = mantissa.find('.'); point != std::string_view::npos) {
      int_digits = mantissa.substr(0, point);
      frac_digits = mantissa.substr(point + 1);
    }
    // Either side of the point may be empty, as in ".5" or "5.", but not both: "." and "e5" are
    // invalid.
    bool int_ok = int_digits.empty() || all_digits(int_digits);
    bool frac_ok = frac_digits.empty() || all_digits(frac_digits);
    if (!int_ok || !frac_ok || (int_digits.empty() && frac_digits.empty())) return invalid();
    int64_t exponent = 0;
    if (has_exponent) {
      auto e = parse_exponent(exponent_text);
      if (!e) return invalid();
      exponent = *e;
    }
    // k is the power of ten applied to all the digits read as one integer. "12.5e3" gives digits
    // 125 and k = 3 - 1 = 2, so 12500. The 128-bit subtraction cannot overflow at the int64
    // extremes.
    __int128 k = static_cast<__int128>(exponent) - static_cast<__int128>(frac_digits.size());
    if (k < -kMaxDecimalScale || k > kMaxDecimalScale) {
      return PyError::unsupported("a decimal exponent beyond 100000");
    }
    // At most 19 digits keep m below 10^19, and k ≥ -19 keeps p at most 10^19, so both fit in 64
    // bits. For "1.50": m = 150, p = 100, g = 50, giving 3/2. A zero m makes g equal p, giving
    // 0/1.
    if (int_digits.size() + frac_digits.size() <= 19 && k >= -19 && k <= 0) {
      // m / 10^-k in machine words, reduced by their gcd.
      uint64_t m = small_digits_value(int_digits, frac_digits);
      uint64_t p = small_power_of_ten(static_cast<size_t>(-k));
      uint64_t g = std::gcd(m, p);
      mpz_set_ui(mpq_numref(out), m / g);
      mpz_set_ui(mpq_denref(out), p / g);
    } else {
      mpz_class m = digits_value(std::string(int_digits) + std::string(frac_digits));
      // A k ≥ 0 gives an integer, whose denominator mpq_set_z makes 1, so no reduction is needed.
      if (k >= 0) {
        mpz_class scaled = m * power_of_ten(static_cast<unsigned long>(k));
        mpq_set_z(out, scaled.get_mpz_t());
      } else {
        mpz_set(mpq_numref(out), m.get_mpz_t());
        mpz_set(mpq_denref(out), power_of_ten(static_cast<unsigned long>(-k)).get_mpz_t());
        mpq_canonicalize(out);
      }
    }
  }
  // Negating after reduction keeps the denominator positive; "-0" stays 0.
  if (negative) mpq_neg(out, out);
  return ok_status();
}

}  // namespace

PyValue fraction_of_float_repr(double x) {
  // Both 0.0 and -0.0 take this branch before shortest_digits is consulted, so the result carries
  // no sign.
  if (x == 0) return make_fraction([](mpq_ptr) {});
  // |x| = D × 10^m with D the integer of the shortest digits (at most 17 of them).
  DecimalDigits digits = shortest_digits(x);
  uint64_t d = 0;
  for (char c : digits.digits) d = d * 10 + static_cast<unsigned>(c - '0');
  // For 1.5, digits "15" with exp 0 give m = 0 - 2 + 1 = -1, so the value is 15/10, reduced to 3/2
  // below.
  int64_t m = static_cast<int64_t>(digits.exp) - static_cast<int64_t>(digits.digits.size()) + 1;
  int64_t sign = x < 0 ? -1 : 1;
  // Up to 10^19 the power fits a uint64, so the reduction is a machine gcd. For 0.1: d = 1, p =
  // 10, g = 1.
  if (m < 0 && m >= -19) {
    uint64_t p = small_power_of_ten(static_cast<size_t>(-m));
    uint64_t g = std::gcd(d, p);
    return make_fraction([&](mpq_ptr q) {
      mpz_set_ui(mpq_numref(q), d / g);
      mpz_set_ui(mpq_denref(q), p / g);
      if (sign < 0) mpq_neg(q, q);
    });
  }
  // For m ≥ 0 the result is the integer D·10^m over a denominator of 1. For m below -19, 10^-m
  // goes below and GMP reduces.
  return make_fraction([&](mpq_ptr q) {
    mpz_set_ui(mpq_numref(q), d);
    mpz_class p = power_of_ten(static_cast<unsigned long>(m < 0 ? -m : m));
    if (m >= 0) {
      mpz_mul(mpq_numref(q), mpq_numref(q), p.get_mpz_t());
    } else {
      mpz_set(mpq_denref(q), p.get_mpz_t());
      mpq_canonicalize(q);
    }
    if (sign < 0) mpq_neg(q, q);
  });
}

Res<mpq_class> fraction_from_str(std::string_view text) {
  mpq_class out;
  // QZ_CHECK returns the reader's error early; out is returned only after a successful read.
  QZ_CHECK(read_fraction_text(text, out.get_mpq_t()));
  return out;
}

namespace {

// Floats are not accepted here, so Fraction(1.5, 2) is a type error even though Fraction(1.5) is
// accepted.
bool rational_kind(const PyValue& v) { return v.is_integer() || v.is(ValueKind::Fraction); }

}  // namespace

PyResult value_fraction(std::span<const PyValue> args) {
  if (args.empty()) return PyError::type("Fraction() missing an argument");
  if (args.size() == 2) {
    if (!rational_kind(args[0]) || !rational_kind(args[1])) return PyError::type("unsupported operand for Fraction");
    // The 64-bit path is used only when both values fit and small_rational_op can do the division
    // within 64 bits. Otherwise the GMP path below computes the same reduced value.
    if (auto sn = small_rational(args[0])) {
      if (auto sd = small_rational(args[1])) {
        // Zero is tested before the division, which small_rational_op needs.
        if (sd->n == 0) return PyError::zero_division();
        if (auto r = small_rational_op(*sn, *sd, '/'))
          return make_fraction([&](mpq_ptr q) { set_small_rational(q, *r); });
      }
    }
    std::optional<mpq_class> tn, td;
    // tn and td hold the n/1 rationals made for integer arguments, so both views stay valid until
    // mpq_div has run.
    mpq_srcptr n = rational_view(args[0], tn);
    mpq_srcptr d = rational_view(args[1], td);
    if (mpq_sgn(d) == 0) return PyError::zero_division();
    return make_fraction([&](mpq_ptr r) { mpq_div(r, n, d); });
  }
  const PyValue& x = args[0];
  if (x.is(ValueKind::Float)) {
    double f = x.as_float();
    // Infinity and NaN return the error that float_to_rational gives for them.
    if (!std::isfinite(f)) return std::move(float_to_rational(f)).error();
    return make_fraction([&](mpq_ptr r) { mpq_set_d(r, f); });  // exact: a dyadic rational
  }
  if (x.is(ValueKind::Str)) {
    // The text is read straight into a new Fraction's payload; on failure that object goes away
    // with v.
    PyValue v = make_fraction([](mpq_ptr) {});
    QZ_CHECK(read_fraction_text(x.text(), v.payload<FractionObj>().q.get_mpq_t()));
    return v;
  }
  if (x.is(ValueKind::Fraction)) return make_fraction([&](mpq_ptr r) { mpq_set(r, x.frac().get_mpq_t()); });
  if (x.is(ValueKind::BigInt)) return make_fraction([&](mpq_ptr r) { mpq_set_z(r, x.bigint().get_mpz_t()); });
  // Checked after BigInt, so only machine-sized integers reach the cast to long.
  if (x.is_int_like()) return make_fraction([&](mpq_ptr r) { mpq_set_si(r, static_cast<long>(x.int_like()), 1); });
  return PyError::type("argument should be a string or a Rational instance");
}

}  // namespace qz
