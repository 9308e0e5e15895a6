// Small arithmetic steps that the procedures and checks of several capability
// families share. Each goes through the runtime's operators in the order
// written, so the floats (and the work count) stay those of the reference
// arithmetic wherever it is used.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>
#include <initializer_list>

#include "corvane/native.hpp"

namespace corvane {

// An int of the runtime (made where it is used: no static values outlive the program's threads).
inline PyValue pyint(int64_t v) { return PyValue::integer(v); }

// max(values...) and min(values...) of the runtime: the first of equal values wins.
PyResult max_of(std::initializer_list<PyValue> values);
PyResult min_of(std::initializer_list<PyValue> values);
// max(1.0, scales...), the float 1.0 first.
PyResult max_with_one(std::initializer_list<PyValue> scales);
// |a - b|
PyResult abs_diff(const PyValue& a, const PyValue& b);
// |a - b| / max(|a|, |b|, smallest normal double): relative at every magnitude, where
// rel_diff is absolute below 1.
PyResult rel_gap(const PyValue& a, const PyValue& b);
// |(h^2 - x^2) - y^2| / h^2, the squares taken after scaling all three by one power of two
// (exactly), so that none overflows or underflows; NaN for a non-finite or zero h.
double hypotenuse_gap(double h, double x, double y);
// The exponent e of 2 with 2^e <= |x| < 2^(e+1); 0 for 0 and non-finite x. Scaling by 2^-e is
// exact and leaves the roundings of products and quotients as they were. Read from the bits
// for a normal x: the library's ilogb is a call.
inline int binary_exponent(double x) {
  uint64_t bits;
  std::memcpy(&bits, &x, sizeof bits);
  const int field = static_cast<int>((bits >> 52) & 0x7ff);
  if (field == 0x7ff) return 0;
  if (field != 0) return field - 1023;
  return x == 0 ? 0 : std::ilogb(x);
}
// x * 2^e, rounded once as ldexp rounds it; a product with the power of two where that is a
// normal double.
inline double times_pow2(double x, int e) {
  if (e < -1022 || e > 1023) return std::ldexp(x, e);
  const uint64_t bits = static_cast<uint64_t>(e + 1023) << 52;
  double p;
  std::memcpy(&p, &bits, sizeof p);
  return x * p;
}
// a*x + b
PyResult mul_add(const PyValue& a, const PyValue& x, const PyValue& b);
// Fraction(x)
PyResult as_fraction(const PyValue& x);
// dict.get(key, fallback)
PyResult dict_get(const PyValue& dict, const char* key, const PyValue& fallback);

// The scale at which a residual of 1e-9 equals the rounding that doubles leave in terms whose
// sizes add up to `terms` (a few units in their last place). A check that divides by it besides
// its own floor passes a correct answer of any magnitude and still fails a wrong one.
inline double rounding_scale(double terms) { return terms * (4 * 0x1p-52 / 1e-9); }

}  // namespace corvane
