// Python's math and cmath modules on runtime values.
#pragma once

#include <span>
#include <string_view>
#include <vector>

#include "qz/runtime/value.hpp"

namespace qz {

// The one-argument functions of math by name ("sqrt", "gamma", "floor", ...).
PyResult math_call(std::string_view name, const PyValue& x);

// Failures: Value "math domain error" at a pole or outside the domain, Overflow beyond the range.
Res<double> math_gamma(double x);
Res<double> math_lgamma(double x);

PyResult math_fsum(const PyValue& iterable);  // correctly rounded sum of the items

// math.fsum's sum of doubles, one at a time (Shewchuk's partials). Infinities and NaNs are
// summed apart, as Python does (through the partials inf + 1.0 would come out NaN), and
// their sum is the total (inf + -inf stays NaN, no error); add fails with an overflow when
// finite items leave the double range.
class ExactSum {
 public:
  Status add(double x);
  double total() const;

 private:
  std::vector<double> partials_;
  double special_sum_ = 0.0;
  bool special_ = false;
};
PyResult math_comb(const PyValue& n, const PyValue& k);
PyResult math_perm(const PyValue& n, const PyValue& k);
PyResult math_gcd(const PyValue& a, const PyValue& b);
// "gcd" over any number of integers; any other name is lcm.
PyResult math_gcd_lcm(std::string_view name, std::span<const PyValue> args);
PyResult math_factorial(const PyValue& n);
PyResult math_isqrt(const PyValue& n);
PyResult math_hypot(const PyValue& x, const PyValue& y);
PyResult math_atan2(const PyValue& y, const PyValue& x);
PyResult math_copysign(const PyValue& x, const PyValue& y);

// Euclidean norm of magnitudes (non-negative doubles), accurate to about one ulp.
// `max` is the largest magnitude ignoring NaNs; `found_nan` tells that one was NaN.
double vector_norm(std::span<const double> magnitudes, double max, bool found_nan);
// The same for doubles of any sign: infinite when one is infinite, else NaN when one is NaN.
double vector_norm(std::span<const double> values);

// The functions of cmath by name on a number taken as complex.
PyResult cmath_call(std::string_view name, const PyValue& x);

}  // namespace qz
