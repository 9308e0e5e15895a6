// Multiprecision floats: the mpf kind of runtime value, the per-thread working
// precision, arithmetic, elementary kernels, the mpmath-like function table,
// special functions, polynomial roots and sums. Numbers are MPFR numbers.
//
// While the working precision is at most 53 bits every result handed back to
// the runtime is a plain float; mpf values exist only above that.
#pragma once

#include <gmpxx.h>
#include <mpfr.h>

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>

#include "qz/runtime/value.hpp"

namespace qz {

// Precisions are clamped to this many bits so that no request can exhaust memory
// or overflow the arithmetic on bit counts.
inline constexpr uint64_t kMpMaxBits = uint64_t{1} << 22;

// The precision at which the library works when asked for p bits: whole 64-bit words.
uint64_t mp_word_bits(uint64_t p);

// An owned MPFR number. A new number is NaN.
class MpNum {
 public:
  explicit MpNum(uint64_t bits);
  MpNum(const MpNum& o);
  MpNum(MpNum&& o) noexcept;
  MpNum& operator=(const MpNum& o);
  MpNum& operator=(MpNum&& o) noexcept;
  ~MpNum();

  mpfr_ptr get() { return v_; }
  mpfr_srcptr get() const { return v_; }
  uint64_t prec() const { return static_cast<uint64_t>(mpfr_get_prec(v_)); }

 private:
  mpfr_t v_;
  bool live_ = true;
};

// The payload of an mpf value: one immutable number.
struct MpfObj final : Obj {
  MpNum x;
  explicit MpfObj(MpNum v) : x(std::move(v)) {}
};
inline const MpNum& mpf_payload(const PyValue& v) { return v.payload<MpfObj>().x; }

// ---- working precision (per thread, 53 bits on every new thread) ----
uint64_t mp_prec();
// Sets the precision from a digit count; returns the previous precision.
Res<uint64_t> mp_set_dps(const PyValue& digits);
void mp_set_prec(uint64_t bits);

// Restores the working precision in force at construction on every path out of a scope.
class MpPrecGuard {
 public:
  MpPrecGuard() : saved_(mp_prec()) {}
  ~MpPrecGuard() { mp_set_prec(saved_); }
  MpPrecGuard(const MpPrecGuard&) = delete;
  MpPrecGuard& operator=(const MpPrecGuard&) = delete;

 private:
  uint64_t saved_;
};

// ---- values and conversions ----
// bool, int, big int, float and Fraction at max(mp_prec, 64) bits; an mpf copied as it is.
std::optional<MpNum> value_to_mpf(const PyValue& v);
// A float while mp_prec <= 53, else an mpf rounded to mp_prec bits.
PyValue value_from_mpf(MpNum x);
// x with its significand rounded to `bits` significant bits, nearest, ties to even.
MpNum mpf_round(MpNum x, uint64_t bits);
// mpf(x) while mp_prec > 53.
PyResult value_mpf(const PyValue& v);
// Reads a decimal number ("-1.5e3", "inf", "nan"); anything else gives NaN.
MpNum mpf_from_decimal(std::string_view text, uint64_t bits);
// The nearest double (ties to even at 53 bits, then scaled).
double mpf_to_f64(mpfr_srcptr x);
inline double mpf_to_f64(const MpNum& x) { return mpf_to_f64(x.get()); }

// ---- elementary kernels ----
MpNum mpf_exp(const MpNum& x, uint64_t p);
MpNum mpf_sin(const MpNum& x, uint64_t p);
MpNum mpf_cos(const MpNum& x, uint64_t p);
// Fixed-point sine (offset 0) or cosine (offset 1); nothing when the fast path does not apply.
std::optional<MpNum> mpf_sin_cos(const MpNum& x, uint64_t p, int offset);

enum class FixedConstKind : uint8_t { Ln2, HalfPi, HalfPiWide };
// ln 2 or π/2 as a fixed-point integer with bits + 32 (HalfPiWide: bits + 96) fraction bits,
// cached per thread.
std::optional<mpz_class> fixed_const(FixedConstKind kind, uint64_t bits);
size_t fixed_consts_count();
std::optional<mpz_class> to_fixed(const MpNum& x, uint64_t f);
std::optional<MpNum> from_fixed(const mpz_class& F, uint64_t f, int64_t n, uint64_t p);
std::optional<mpz_class> reduce_half_pi(const MpNum& x, int64_t q, uint64_t L, bool wide);

// A fixed-point number in four 64-bit words (least significant first) and a sign.
struct Fixed256 {
  std::array<uint64_t, 4> w{};
  bool neg = false;  // never set for zero
  bool operator==(const Fixed256&) const = default;
};
std::optional<Fixed256> fixed256_from_big(const mpz_class& z);
mpz_class fixed256_to_big(const Fixed256& x);
// (a × b) >> f, the shift rounding toward minus infinity; nothing beyond 256 bits.
std::optional<Fixed256> fixed256_mul_shift(const Fixed256& a, const Fixed256& b, unsigned f);
std::optional<Fixed256> fixed256_add(const Fixed256& a, const Fixed256& b);
// The magnitude divided by d, truncated.
Fixed256 fixed256_div_small(const Fixed256& a, uint64_t d);

// ---- the mpmath-like function table ----
using Keyword = std::pair<std::string, PyValue>;
PyResult mpmath_call(std::string_view name, const PyValue& x, std::span<const Keyword> keywords = {});
// complex(x) and complex(re, im).
PyResult value_complex(std::span<const PyValue> args);
const PyValue* kwarg_lookup(std::span<const Keyword> keywords, std::string_view name);

// ---- special functions ----
Res<double> zeta_f64(double s);
PyResult mp_e1(const PyValue& x);
Res<double> gammainc_f64(double z, bool regularized);
PyError gamma_error();
PyError factorial_error();

// ---- polynomial roots (coefficients highest degree first) ----
OptResult mp_polyroots(std::span<const PyValue> coeffs, uint64_t maxsteps, uint64_t extraprec, bool error);
PyResult polyroots_double(std::span<const PyValue> coeffs, int64_t maxsteps, bool error);

// ---- sums ----
OptResult mp_fsum(std::span<const PyValue> items);

}  // namespace qz
