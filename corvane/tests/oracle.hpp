// Independent high-precision arithmetic for the property tests: the mathematics of a
// capability evaluated with MPFR at 256 bits from the exact double inputs, rounded to a
// double only at the end.
#pragma once

#include <mpfr.h>

#include <cmath>
#include <utility>

namespace corvane::oracle {

// Every Big carries 256 bits, and each operation rounds to nearest at that precision, far beyond a
// double's 53 bits.
constexpr mpfr_prec_t kBits = 256;

// Owns one initialised mpfr_t per object: the constructors initialise it at kBits and the
// destructor clears it. Because a copy constructor, copy assignment and destructor are declared,
// no move operations are generated, so moves copy.
class Big {
 public:
  // A double converts exactly into 256 bits, so nothing is lost; the default value is zero.
  Big(double x = 0.0) {  // NOLINT: doubles convert implicitly, as in the formulas
    mpfr_init2(v_, kBits);
    mpfr_set_d(v_, x, MPFR_RNDN);
  }
  Big(const Big& o) {
    mpfr_init2(v_, kBits);
    mpfr_set(v_, o.v_, MPFR_RNDN);
  }
  // Assignment writes into the already initialised target, so no second init is needed.
  Big& operator=(const Big& o) {
    mpfr_set(v_, o.v_, MPFR_RNDN);
    return *this;
  }
  ~Big() { mpfr_clear(v_); }

  mpfr_ptr get() { return v_; }
  mpfr_srcptr get() const { return v_; }
  // The single rounding to a double, to nearest.
  double d() const { return mpfr_get_d(v_, MPFR_RNDN); }
  // The sign as a negative, zero or positive int, not necessarily -1 or 1.
  int sign() const { return mpfr_sgn(v_); }

 private:
  mpfr_t v_;
};

using Unary = int (*)(mpfr_ptr, mpfr_srcptr, mpfr_rnd_t);
using Binary = int (*)(mpfr_ptr, mpfr_srcptr, mpfr_srcptr, mpfr_rnd_t);

// Builds a fresh result at kBits and lets the MPFR function write the rounded value into it. The
// ternary rounding indicator it returns is discarded.
inline Big apply(Unary f, const Big& x) {
  Big r;
  f(r.get(), x.get(), MPFR_RNDN);
  return r;
}
inline Big apply(Binary f, const Big& x, const Big& y) {
  Big r;
  f(r.get(), x.get(), y.get(), MPFR_RNDN);
  return r;
}

inline Big operator+(const Big& x, const Big& y) { return apply(mpfr_add, x, y); }
inline Big operator-(const Big& x, const Big& y) { return apply(mpfr_sub, x, y); }
inline Big operator*(const Big& x, const Big& y) { return apply(mpfr_mul, x, y); }
inline Big operator/(const Big& x, const Big& y) { return apply(mpfr_div, x, y); }
inline Big operator-(const Big& x) { return apply(mpfr_neg, x); }
// MPFR's comparison predicates are false when either operand is NaN, so no ordering holds for a
// NaN.
inline bool operator<(const Big& x, const Big& y) { return mpfr_less_p(x.get(), y.get()); }
inline bool operator>(const Big& x, const Big& y) { return mpfr_greater_p(x.get(), y.get()); }
inline bool operator<=(const Big& x, const Big& y) { return mpfr_lessequal_p(x.get(), y.get()); }
inline bool operator==(const Big& x, const Big& y) { return mpfr_equal_p(x.get(), y.get()); }

inline Big sqrt(const Big& x) { return apply(mpfr_sqrt, x); }
inline Big abs(const Big& x) { return apply(mpfr_abs, x); }
inline Big log(const Big& x) { return apply(mpfr_log, x); }
inline Big log1p(const Big& x) { return apply(mpfr_log1p, x); }
inline Big exp(const Big& x) { return apply(mpfr_exp, x); }
inline Big sin(const Big& x) { return apply(mpfr_sin, x); }
inline Big cos(const Big& x) { return apply(mpfr_cos, x); }
inline Big acos(const Big& x) { return apply(mpfr_acos, x); }
inline Big asin(const Big& x) { return apply(mpfr_asin, x); }
inline Big atan2(const Big& y, const Big& x) { return apply(mpfr_atan2, y, x); }
inline Big pow(const Big& x, const Big& y) { return apply(mpfr_pow, x, y); }
inline Big hypot(const Big& x, const Big& y) { return apply(mpfr_hypot, x, y); }
// The remainder takes the sign of x, as C fmod does.
inline Big fmod(const Big& x, const Big& y) { return apply(mpfr_fmod, x, y); }

// Pi rounded to nearest at 256 bits, computed afresh on each call.
inline Big pi() {
  Big r;
  mpfr_const_pi(r.get(), MPFR_RNDN);
  return r;
}

// Degrees to radians after an exact reduction to (-360, 360).
inline Big radians(const Big& degrees) { return fmod(degrees, Big(360.0)) * pi() / Big(180.0); }
// Multiplies by 180 before dividing by pi and does not reduce the angle; pi/2 radians gives 90, up
// to the final rounding to a double.
inline Big degrees(const Big& radians) { return radians * Big(180.0) / pi(); }

}  // namespace corvane::oracle
