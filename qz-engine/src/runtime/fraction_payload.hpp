// Fractions built in their payload: the value is computed straight into the new
// object's rational, without the copies and moves of a temporary.
#pragma once

#include <cstdint>
#include <numeric>
#include <optional>

#include "qz/runtime/value.hpp"

namespace qz {

// fill(mpq_ptr) writes the value, in lowest terms with a positive denominator.
template <class Fill>
PyValue make_fraction(Fill&& fill) {
  auto* o = new FractionObj();
  fill(o->q.get_mpq_t());
  return PyValue::from_obj(ValueKind::Fraction, o);
}

// The rational of an int, big int or Fraction: the Fraction's own, or n/1 made in `tmp`.
inline mpq_srcptr rational_view(const PyValue& v, std::optional<mpq_class>& tmp) {
  if (v.is(ValueKind::Fraction)) return v.frac().get_mpq_t();
  if (v.is(ValueKind::BigInt))
    tmp.emplace(v.bigint());
  else
    tmp.emplace(static_cast<long>(v.int_like()));
  return tmp->get_mpq_t();
}

// A rational whose parts fit in 64 bits: n/d with d > 0, in lowest terms.
struct SmallRational {
  int64_t n;
  int64_t d;
};

// The value of an int or a Fraction as a SmallRational, when both parts fit.
inline std::optional<SmallRational> small_rational(const PyValue& v) {
  if (v.is_int_like()) return SmallRational{v.int_like(), 1};
  if (!v.is(ValueKind::Fraction)) return std::nullopt;
  const mpq_class& q = v.frac();
  if (!mpz_fits_slong_p(q.get_num_mpz_t()) || !mpz_fits_slong_p(q.get_den_mpz_t())) return std::nullopt;
  return SmallRational{mpz_get_si(q.get_num_mpz_t()), mpz_get_si(q.get_den_mpz_t())};
}

// x op y for op in + - * / (y not 0 for /), exactly and in lowest terms, when every
// intermediate fits in 64 bits; nothing otherwise (GMP then computes it). The value is
// the same rational GMP gives, so its lowest terms are the same two integers.
inline std::optional<SmallRational> small_rational_op(SmallRational x, SmallRational y, char op) {
  using I = __int128;
  auto fits = [](I v) { return v >= INT64_MIN && v <= INT64_MAX; };
  auto mag = [](I v) { return static_cast<unsigned __int128>(v < 0 ? -v : v); };
  I n, d;
  switch (op) {
    case '+': n = I(x.n) * y.d + I(y.n) * x.d; d = I(x.d) * y.d; break;
    case '-': n = I(x.n) * y.d - I(y.n) * x.d; d = I(x.d) * y.d; break;
    case '*': n = I(x.n) * y.n; d = I(x.d) * y.d; break;
    default:
      n = I(x.n) * y.d;
      d = I(x.d) * y.n;
      if (d < 0) {
        n = -n;
        d = -d;
      }
  }
  if (mag(n) > UINT64_MAX || mag(d) > UINT64_MAX) return std::nullopt;
  uint64_t g = std::gcd(static_cast<uint64_t>(mag(n)), static_cast<uint64_t>(d));  // d > 0, so g > 0
  n /= g;
  d /= g;
  if (!fits(n) || !fits(d)) return std::nullopt;
  return SmallRational{static_cast<int64_t>(n), static_cast<int64_t>(d)};
}

inline void set_small_rational(mpq_ptr q, SmallRational r) {
  mpz_set_si(mpq_numref(q), r.n);
  mpz_set_si(mpq_denref(q), r.d);
}

}  // namespace qz
