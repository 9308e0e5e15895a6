// Special functions of the mpmath-like module (zeta, E1, the complete upper
// incomplete gamma) and the extended-precision sum.
#include <cmath>
#include <string>

#include "internal.hpp"
#include "qz/runtime/math.hpp"

namespace qz {

using mp::RangeGuard;

namespace {

// B_2k / (2k)! for k = 1 .. 10, the Euler-Maclaurin tail of zeta.
constexpr double kZetaTail[10] = {
    0.08333333333333333,    -0.001388888888888889,   3.3068783068783064e-05, -8.267195767195768e-07,
    2.08767569878681e-08,   -5.284190138687493e-10,  1.338253653068468e-11,  -3.3896802963225827e-13,
    8.586062056277845e-15,  -2.174868698558062e-16};

// Kept as decimal text so that mpf_from_decimal can read it at whatever working precision the
// series uses.
constexpr const char* kEulerGamma =
    "0.5772156649015328606065120900824024310421593359399235988057672348848677267776646709369470632917467495";

// E1 by its power series: -γ - ln x - Σ (-x)^j / (j · j!).
Res<MpNum> e1_series(const MpNum& x, double d, uint64_t Ps) {
  uint64_t w = mp_word_bits(Ps);
  MpNum gamma = mpf_from_decimal(kEulerGamma, Ps);
  // negx holds -x, so that multiplying term, which starts at 1, by negx and dividing by j leaves
  // term = (-x)^j / j! after step j.
  MpNum term(w), S(w), t(w), negx = x;
  mpfr_neg(negx.get(), negx.get(), MPFR_RNDN);
  mpfr_set_ui(term.get(), 1, MPFR_RNDN);
  mpfr_set_ui(S.get(), 0, MPFR_RNDN);
  // The stopping ratio is 2^(-Ps-4); for example, Ps = 128 gives 2^-132 relative to the running
  // sum.
  double stop_scale = std::ldexp(1.0, -static_cast<int>(Ps) - 4);
  for (unsigned long j = 1;; ++j) {
    mpfr_mul(term.get(), term.get(), negx.get(), MPFR_RNDN);
    mpfr_div_ui(term.get(), term.get(), j, MPFR_RNDN);
    // t = (-x)^j / (j · j!) is the series term; term itself is kept without the extra 1/j so that
    // the next step can reuse it.
    mpfr_div_ui(t.get(), term.get(), j, MPFR_RNDN);
    mpfr_add(S.get(), S.get(), t.get(), MPFR_RNDN);
    // The terms grow while j < x (for x = 10 they peak near j = 10), so a small term is trusted
    // only once j has passed d.
    if (static_cast<double>(j) > d) {
      if (mpfr_zero_p(t.get()) || std::fabs(mpf_to_f64(t)) <= std::fabs(mpf_to_f64(S)) * stop_scale) break;
    }
    // The iteration count is capped: after 100000 terms the call fails rather than looping on.
    if (j >= 100000) return PyError::unsupported("mpmath.e1 series did not converge");
  }
  MpNum r(w), lnx(w);
  mpfr_neg(r.get(), gamma.get(), MPFR_RNDN);
  mpfr_log(lnx.get(), x.get(), MPFR_RNDN);
  mpfr_sub(r.get(), r.get(), lnx.get(), MPFR_RNDN);
  // r = -γ - ln x - S, assembled in that order.
  mpfr_sub(r.get(), r.get(), S.get(), MPFR_RNDN);
  return r;
}

// E1 by its continued fraction (modified Lentz), for x >= 20.
Res<MpNum> e1_fraction(const MpNum& x, uint64_t P0) {
  // 32 guard bits absorb the rounding of the fraction's recurrences and of the final product with
  // e^-x.
  uint64_t Pc = P0 + 32;
  uint64_t w = mp_word_bits(Pc);
  // a needs only 64 bits, because -j·j with j up to 99999 is below 10^10 and is exact.
  MpNum b(w), C(w), D(w), h(w), a(64), tmp(w), delta(w);
  mpfr_add_ui(b.get(), x.get(), 1, MPFR_RNDN);
  // C starts at 1e300, so a/C is negligible on the first step and C then equals about b.
  mpfr_set_d(C.get(), 1e300, MPFR_RNDN);
  mpfr_ui_div(D.get(), 1, b.get(), MPFR_RNDN);
  // h starts at the first convergent 1/(x+1); b then steps x+3, x+5, ... with partial numerators
  // -1, -4, -9, ...
  mpfr_set(h.get(), D.get(), MPFR_RNDN);
  double bound = std::ldexp(1.0, -static_cast<int>(P0) - 32);
  bool stopped = false;
  for (long j = 1; j <= 99999; ++j) {
    mpfr_set_si(a.get(), -j * j, MPFR_RNDN);
    mpfr_add_ui(b.get(), b.get(), 2, MPFR_RNDN);
    // Lentz updates: D = 1/(b + a·D) and C = b + a/C; their product delta multiplies h.
    mpfr_mul(tmp.get(), a.get(), D.get(), MPFR_RNDN);
    mpfr_add(tmp.get(), tmp.get(), b.get(), MPFR_RNDN);
    mpfr_ui_div(D.get(), 1, tmp.get(), MPFR_RNDN);
    mpfr_div(tmp.get(), a.get(), C.get(), MPFR_RNDN);
    mpfr_add(C.get(), b.get(), tmp.get(), MPFR_RNDN);
    mpfr_mul(delta.get(), C.get(), D.get(), MPFR_RNDN);
    mpfr_mul(h.get(), h.get(), delta.get(), MPFR_RNDN);
    mpfr_sub_ui(tmp.get(), delta.get(), 1, MPFR_RNDN);
    // The loop stops once delta is within 2^(-P0-32) of 1, meaning further factors no longer
    // change h at the target precision.
    if (std::fabs(mpf_to_f64(tmp)) < bound) {
      stopped = true;
      break;
    }
  }
  if (!stopped) return PyError::unsupported("mpmath.e1 continued fraction did not converge");
  MpNum negx = x;
  mpfr_neg(negx.get(), negx.get(), MPFR_RNDN);
  MpNum e = mpf_exp(negx, Pc);
  MpNum r(w);
  // The fraction gives e^x·E1(x), so multiplying by e^-x yields E1(x).
  mpfr_mul(r.get(), h.get(), e.get(), MPFR_RNDN);
  return r;
}

// Rounds to `bits`; an exponent overflow on the way is an error.
Res<MpNum> round_checked(const MpNum& x, uint64_t bits) {
  MpNum r = mp::reround(x.get(), bits);
  // Only a finite input that turns non-finite counts as overflow; NaN and infinite inputs pass
  // through unchanged.
  if (mpfr_number_p(x.get()) && !mpfr_number_p(r.get())) return PyError::overflow();
  return r;
}

}  // namespace

Res<double> zeta_f64(double s) {
  if (s == 1) return PyError::value("zeta(1) is a pole");
  if (s < 1) return PyError::unsupported("mpmath.zeta for s <= 1");
  // Above 60, 4^-s ≤ 2^-120 lies far below the double rounding of 1, so only the first three terms
  // are kept.
  if (s > 60) return (std::pow(2.0, -s) + 1.0) + std::pow(3.0, -s);
  double S = 0;
  // Summing k = 11 down to 1 adds the small terms first, which limits rounding.
  for (int k = 11; k >= 1; --k) S += std::pow(static_cast<double>(k), -s);
  // Euler-Maclaurin with N = 12: 12^-s/2 plus the integral 12^(1-s)/(s-1) replace the terms from
  // 12 onward.
  double result = (std::pow(12.0, -s) * 0.5 + std::pow(12.0, 1.0 - s) / (s - 1.0)) + S;
  double rising = s;
  double power = std::pow(12.0, -1.0 - s);
  // After step k, rising = s(s+1)…(s+2k-2) and power = 12^(-s-2k+1); for k = 2, rising is
  // s(s+1)(s+2) and power is 12^(-3-s).
  for (int k = 1; k <= 10; ++k) {
    if (k > 1) {
      double top = s + static_cast<double>(2 * k - 2);
      rising *= (top - 1.0) * top;
      power /= 144.0;
    }
    result += kZetaTail[k - 1] * rising * power;
  }
  return result;
}

PyResult mp_e1(const PyValue& v) {
  RangeGuard range;
  // P0 is mp_prec clamped to [64, kMpMaxBits]; for example, a precision of 53 is computed at 64
  // bits.
  uint64_t P0 = std::max<uint64_t>(std::min(mp_prec(), kMpMaxBits), 64);
  std::optional<MpNum> x = value_to_mpf(v);
  if (!x) return PyError::type("e1 of a non-number");
  MpNum result(P0);
  mpfr_srcptr xp = x->get();
  if (mpfr_nan_p(xp)) {
    // result stays NaN
  } else if (mpfr_zero_p(xp)) {
    mpfr_set_inf(result.get(), 1);
  } else if (mpfr_signbit(xp)) {
    return PyError::unsupported("mpmath.e1 of a negative argument (complex)");
  } else if (mpfr_inf_p(xp)) {
    mpfr_set_zero(result.get(), 1);
  } else {
    if (mp_prec() > 300) return PyError::unsupported("mpmath.e1 above 300 bits");
    double d = mpf_to_f64(*x);
    if (d < 20) {
      // 3 extra bits per unit of x cover the digits that cancel among the series' large
      // alternating terms; d = 10 with P0 = 64 gives Ps = 158.
      uint64_t Ps = P0 + static_cast<uint64_t>(3 * std::min(d, 20.0)) + 64;
      QZ_TRY(result, e1_series(*x, d, Ps));
    } else {
      QZ_TRY(result, e1_fraction(*x, P0));
    }
  }
  // Rounding first to P0 and then to mp_prec makes a 53-bit-or-less result go to a double, while a
  // wider result keeps mp_prec bits.
  QZ_TRY(MpNum rounded, round_checked(result, P0));
  if (mp_prec() <= 53) return PyValue::flt(mpf_to_f64(rounded));
  QZ_TRY(MpNum out, round_checked(rounded, mp_prec()));
  return value_from_mpf(std::move(out));
}

Res<double> gammainc_f64(double z, bool regularized) {
  // The negated test also rejects NaN.
  if (!(z > 0)) return PyError::unsupported("mpmath.gammainc of an order <= 0");
  // Regularized, the complete upper gamma divided by Γ(z) is exactly 1.
  if (regularized) return 1.0;
  Res<double> g = math_gamma(z);
  // Any failure of math_gamma is reported as overflow.
  if (!g) return PyError::overflow();
  return *g;
}

PyError gamma_error() { return PyError::value("gamma"); }
PyError factorial_error() { return PyError::value("factorial"); }

OptResult mp_fsum(std::span<const PyValue> items) {
  // At 53 bits or fewer no result is given, and nullopt is returned.
  if (mp_prec() <= 53) return std::nullopt;
  RangeGuard range;
  uint64_t p = std::min(mp_prec(), kMpMaxBits);
  // Accumulating with 64 extra bits means the sum is rounded to p only once, at the end.
  MpNum acc(mp_word_bits(p + 64));
  mpfr_set_ui(acc.get(), 0, MPFR_RNDN);
  for (const PyValue& item : items) {
    mp::MpArg x = mp::mp_arg(item);
    if (!x) return PyResult(PyError::type("fsum of a non-number"));
    mpfr_add(acc.get(), acc.get(), x.get(), MPFR_RNDN);
  }
  MpNum out(mp_word_bits(p));
  mpfr_set(out.get(), acc.get(), MPFR_RNDN);
  return PyResult(value_from_mpf(std::move(out)));
}

}  // namespace qz
