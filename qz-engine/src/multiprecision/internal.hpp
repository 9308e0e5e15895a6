// Shared helpers of the multiprecision module's sources.
#pragma once

#include <mpfr.h>

#include <cmath>
#include <cstdint>
#include <limits>

#include "qz/multiprecision/mpf.hpp"

namespace qz::mp {

// Numbers carry a signed 32-bit binary exponent. MPFR's range is per thread and
// may be set differently by other code, so every entry point sets ours and puts
// the previous one back.
// MPFR keeps per-thread caches of π, ln 2 and γ; they are freed when the thread ends.
struct ThreadCacheRelease {
  ~ThreadCacheRelease() { mpfr_free_cache2(MPFR_FREE_LOCAL_CACHE); }
};
inline void release_caches_at_thread_exit() {
  static thread_local ThreadCacheRelease release;
  (void)release;
}

class RangeGuard {
 public:
  RangeGuard() : emin_(mpfr_get_emin()), emax_(mpfr_get_emax()) {
    release_caches_at_thread_exit();
    mpfr_set_emin(std::numeric_limits<int32_t>::min());
    mpfr_set_emax(std::numeric_limits<int32_t>::max());
  }
  ~RangeGuard() {
    mpfr_set_emin(emin_);
    mpfr_set_emax(emax_);
  }
  RangeGuard(const RangeGuard&) = delete;
  RangeGuard& operator=(const RangeGuard&) = delete;

 private:
  mpfr_exp_t emin_, emax_;
};

inline bool is_finite_zero(mpfr_srcptr x) { return mpfr_zero_p(x) != 0; }
// Negative sign on a number that is not NaN (negative zero and -inf included).
inline bool has_negative_sign(mpfr_srcptr x) { return !mpfr_nan_p(x) && mpfr_signbit(x); }

// round() of the C library converted to int64, saturating; NaN gives 0.
inline int64_t round_to_i64(double d) {
  double r = std::round(d);
  if (std::isnan(r)) return 0;
  if (r >= 9223372036854775808.0) return std::numeric_limits<int64_t>::max();
  if (r < -9223372036854775808.0) return std::numeric_limits<int64_t>::min();
  return static_cast<int64_t>(r);
}

// Truncation to uint64, saturating; negative values and NaN give 0.
inline uint64_t trunc_to_u64(double d) {
  if (!(d > 0)) return 0;
  if (d >= 18446744073709551616.0) return std::numeric_limits<uint64_t>::max();
  return static_cast<uint64_t>(d);
}

// Copy of x re-rounded to exactly `bits` bits (nearest, ties to even).
MpNum reround(mpfr_srcptr x, uint64_t bits);

// The numeric value of an mpf payload or of a converted operand.
struct MpArg {
  std::optional<MpNum> own;       // a converted operand
  const MpNum* ref = nullptr;     // or the payload of an mpf operand
  explicit operator bool() const { return ref != nullptr || own.has_value(); }
  const MpNum& num() const { return ref != nullptr ? *ref : *own; }
  mpfr_srcptr get() const { return num().get(); }
};
MpArg mp_arg(const PyValue& v);

}  // namespace qz::mp
