// Fraction(...) and the reader of Fraction texts.
#include <algorithm>
#include <string>
#include <string_view>

#include "qz/num.hpp"
#include "qz/py.hpp"

namespace qz {

namespace {

// A decimal text may not scale by more than this power of ten.
constexpr __int128 kMaxDecimalScale = 100000;

// Empty text is rejected, so "1/" and "e" with nothing after fail.
bool all_digits(std::string_view s) {
  return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// An optional sign and at least one digit, whose value fits a signed 64-bit integer.
std::optional<int64_t> parse_exponent(std::string_view s) {
  bool negative = false;
  if (!s.empty() && (s[0] == '+' || s[0] == '-')) {
    negative = s[0] == '-';
    s.remove_prefix(1);
  }
  if (!all_digits(s)) return std::nullopt;
  // 2^63 is the magnitude of INT64_MIN; it is accepted only with a '-', for example
  // "-9223372036854775808".
  constexpr unsigned __int128 kLimit = static_cast<unsigned __int128>(INT64_MAX) + 1;  // |INT64_MIN|
  unsigned __int128 v = 0;
  for (char c : s) {
    v = v * 10 + static_cast<unsigned>(c - '0');
    // Bailing out as soon as v passes the limit keeps a digit run of any length from overflowing
    // the 128-bit value.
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

Res<mpq_class> fraction_from_str(std::string_view text) {
  auto invalid = [&] { return PyError::value("Invalid literal for Fraction: " + str_repr(text)); };
  std::string_view rest = trim_white_space(text);
  bool negative = false;
  // Only one sign is taken, so "--1" fails once the second '-' reaches the digit checks.
  if (!rest.empty() && (rest[0] == '+' || rest[0] == '-')) {
    negative = rest[0] == '-';
    rest.remove_prefix(1);
  }
  mpq_class out;
  if (size_t slash = rest.find('/'); slash != std::string_view::npos) {
    std::string_view num = rest.substr(0, slash), den = rest.substr(slash + 1);
    // Both sides must be bare digits: "3/-4", "1.5/2" and "1/2e3" are invalid.
    if (!all_digits(num) || !all_digits(den)) return invalid();
    mpz_class d = digits_value(std::string(den));
    // A zero denominator is a ZeroDivisionError, raised before any mpq_class is built.
    if (d == 0) return PyError::zero_division();
    out = mpq_class(digits_value(std::string(num)), d);
    // Canonicalizing reduces the fraction, for example 6/8 to 3/4.
    out.canonicalize();
  } else {
    std::string_view mantissa = rest, exponent_text;
    bool has_exponent = false;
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
    bool int_ok = int_digits.empty() || all_digits(int_digits);
    bool frac_ok = frac_digits.empty() || all_digits(frac_digits);
    // Either side of the point may be empty, but not both: ".5" and "5." are read, while "." and
    // "" are not.
    if (!int_ok || !frac_ok || (int_digits.empty() && frac_digits.empty())) return invalid();
    int64_t exponent = 0;
    if (has_exponent) {
      auto e = parse_exponent(exponent_text);
      if (!e) return invalid();
      exponent = *e;
    }
    // k is the power of ten the digit string is scaled by: "1.25e1" gives m = 125, k = 1 - 2 = -1,
    // so 125/10 = 25/2. 128 bits keep INT64_MIN minus the digit count from wrapping.
    __int128 k = static_cast<__int128>(exponent) - static_cast<__int128>(frac_digits.size());
    if (k < -kMaxDecimalScale || k > kMaxDecimalScale) {
      return PyError::unsupported("a decimal exponent beyond 100000");
    }
    mpz_class m = digits_value(std::string(int_digits) + std::string(frac_digits));
    if (k >= 0) {
      out = mpq_class(m * power_of_ten(static_cast<unsigned long>(k)));
    } else {
      out = mpq_class(m, power_of_ten(static_cast<unsigned long>(-k)));
      out.canonicalize();
    }
  }
  // The sign is applied last, so "-0" and "0" both give 0.
  if (negative) out = -out;
  return out;
}

PyResult value_fraction(std::span<const PyValue> args) {
  if (args.empty()) return PyError::type("Fraction() missing an argument");
  // Two arguments are divided as rationals, with a zero divisor raising ZeroDivisionError.
  if (args.size() == 2) {
    auto n = value_to_rational(args[0]);
    if (!n) return PyError::type("unsupported operand for Fraction");
    auto d = value_to_rational(args[1]);
    if (!d) return PyError::type("unsupported operand for Fraction");
    if (*d == 0) return PyError::zero_division();
    return value_new_fraction(*n / *d);
  }
  const PyValue& x = args[0];
  if (x.is(ValueKind::Float)) {
    QZ_TRY(mpq_class q, float_to_rational(x.as_float()));
    return value_new_fraction(std::move(q));
  }
  if (x.is(ValueKind::Str)) {
    QZ_TRY(mpq_class q, fraction_from_str(x.text()));
    return value_new_fraction(std::move(q));
  }
  // Integers and fractions convert directly; anything else, including a failed conversion, ends in
  // the TypeError below.
  if (x.is_integer() || x.is(ValueKind::Fraction)) {
    auto q = value_to_rational(x);
    if (q) return value_new_fraction(std::move(*q));
  }
  return PyError::type("argument should be a string or a Rational instance");
}

}  // namespace qz
