// Elementary kernels: exp, sin and cos in exact fixed-point arithmetic for
// precisions up to 1024 bits, with per-thread caches of ln 2 and π/2. Below 251
// fraction bits the series run on fixed-size 256-bit numbers, so nothing is
// allocated per step; both representations give the same results.
#include <cmath>
#include <vector>

#include "internal.hpp"

namespace qz {

using mp::RangeGuard;

namespace {

// A cached fixed-point constant, keyed by its kind and the fraction bits that were requested.
struct FixedConstEntry {
  uint64_t bits;
  FixedConstKind kind;
  mpz_class value;
};
// The cache is per thread, so it needs no locking. When it reaches kFixedConstsMax entries it is
// cleared entirely before the next insert.
thread_local std::vector<FixedConstEntry> t_fixed_consts;
constexpr size_t kFixedConstsMax = 64;

// The bit length of |z|, taken as 0 for zero, whereas mpz_sizeinbase alone would give 1.
size_t bit_length(const mpz_class& z) { return z == 0 ? 0 : mpz_sizeinbase(z.get_mpz_t(), 2); }

// ---- 256-bit magnitude helpers ----
using U128 = unsigned __int128;
using Words = std::array<uint64_t, 4>;

// Words hold a 256-bit magnitude with w[0] as the least significant word, so words_cmp compares
// from w[3] downwards.
bool words_zero(const Words& w) { return (w[0] | w[1] | w[2] | w[3]) == 0; }

int words_cmp(const Words& a, const Words& b) {
  for (int i = 3; i >= 0; --i) {
    if (a[i] != b[i]) return a[i] < b[i] ? -1 : 1;
  }
  return 0;
}

// a + b; false on a carry out of 256 bits
bool words_add(const Words& a, const Words& b, Words& out) {
  U128 carry = 0;
  for (int i = 0; i < 4; ++i) {
    U128 s = U128{a[i]} + b[i] + carry;
    out[i] = static_cast<uint64_t>(s);
    carry = s >> 64;
  }
  return carry == 0;
}

// a - b for a >= b
Words words_sub(const Words& a, const Words& b) {
  Words out{};
  uint64_t borrow = 0;
  for (int i = 0; i < 4; ++i) {
    // When the subtraction wraps, the upper half of d is all ones, and its low bit is the borrow
    // for the next word.
    U128 d = U128{a[i]} - b[i] - borrow;
    out[i] = static_cast<uint64_t>(d);
    borrow = static_cast<uint64_t>(d >> 64) & 1;
  }
  return out;
}

// Zero is never marked negative. This keeps zero unique in the sign-magnitude form, which
// words_zero-based tests and fixed256_add rely on.
Fixed256 make_fixed(const Words& w, bool neg) { return Fixed256{w, neg && !words_zero(w)}; }

// ---- the series on either representation ----

// Big integers: every operation succeeds.
struct BigOps {
  using T = mpz_class;
  static std::optional<T> mul_shift(const T& a, const T& b, uint64_t f) {
    T r = a * b;
    // The floor shift rounds toward -infinity. Fixed256 mul_shift reproduces the same rounding, so
    // both representations give identical sums.
    mpz_fdiv_q_2exp(r.get_mpz_t(), r.get_mpz_t(), f);
    return r;
  }
  static std::optional<T> add(const T& a, const T& b) { return T(a + b); }
  // Truncating division, toward zero, matches fixed256_div_small, which divides the magnitude and
  // keeps the sign.
  static void div_small(T& a, uint64_t d) { mpz_tdiv_q_ui(a.get_mpz_t(), a.get_mpz_t(), d); }
  static void negate(T& a) { mpz_neg(a.get_mpz_t(), a.get_mpz_t()); }
  static bool is_zero(const T& a) { return a == 0; }
  static std::optional<T> from_big(const mpz_class& z) { return z; }
  static mpz_class to_big(const T& a) { return a; }
};

struct Fixed256Ops {
  using T = Fixed256;
  static std::optional<T> mul_shift(const T& a, const T& b, uint64_t f) {
    return fixed256_mul_shift(a, b, static_cast<unsigned>(f));
  }
  static std::optional<T> add(const T& a, const T& b) { return fixed256_add(a, b); }
  static void div_small(T& a, uint64_t d) { a = fixed256_div_small(a, d); }
  // Negating zero leaves it positive.
  static void negate(T& a) { a.neg = !a.neg && !words_zero(a.w); }
  static bool is_zero(const T& a) { return words_zero(a.w); }
  static std::optional<T> from_big(const mpz_class& z) { return fixed256_from_big(z); }
  static mpz_class to_big(const T& a) { return fixed256_to_big(a); }
};

// A series that has not reached a zero term after this many terms is abandoned, and the caller
// falls back to MPFR.
constexpr int kSeriesTerms = 400;

// e^(s / 2^h), s already divided by 1024, then squared ten times.
template <class Ops>
std::optional<mpz_class> exp_series(const mpz_class& s_big, uint64_t h) {
  using T = typename Ops::T;
  auto s = Ops::from_big(s_big);
  auto one = Ops::from_big(mpz_class(1) << static_cast<mp_bitcnt_t>(h));
  if (!s || !one) return std::nullopt;
  // With s scaled by 2^h, each step computes term_i = term_(i-1)·s/i, and the sum stops once a
  // term truncates to zero. The ten squarings then raise e^(s/2^h) to the 1024th power, undoing
  // the division by 1024.
  T term = *one, sum = *one;
  int i = 1;
  for (; i < kSeriesTerms; ++i) {
    auto t = Ops::mul_shift(term, *s, h);
    if (!t) return std::nullopt;
    term = std::move(*t);
    Ops::div_small(term, static_cast<uint64_t>(i));
    if (Ops::is_zero(term)) break;
    auto next = Ops::add(sum, term);
    if (!next) return std::nullopt;
    sum = std::move(*next);
  }
  if (i == kSeriesTerms) return std::nullopt;
  for (int k = 0; k < 10; ++k) {
    auto sq = Ops::mul_shift(sum, sum, h);
    if (!sq) return std::nullopt;
    sum = std::move(*sq);
  }
  return Ops::to_big(sum);
}

// The sine (cosine = false) or cosine series of r / 2^L.
template <class Ops>
std::optional<mpz_class> sin_cos_series(const mpz_class& r_big, uint64_t L, bool cosine) {
  using T = typename Ops::T;
  auto r = Ops::from_big(r_big);
  if (!r) return std::nullopt;
  auto r2 = Ops::mul_shift(*r, *r, L);
  if (!r2) return std::nullopt;
  T term, sum;
  if (cosine) {
    auto one = Ops::from_big(mpz_class(1) << static_cast<mp_bitcnt_t>(L));
    if (!one) return std::nullopt;
    term = sum = *one;
  } else {
    term = sum = *r;
  }
  // Each step multiplies by -r² and divides by (2t-1)(2t) for cosine or by 2t(2t+1) for sine. For
  // sine, t = 1 turns r into -r³/6.
  int t = 1;
  for (; t < kSeriesTerms; ++t) {
    auto next = Ops::mul_shift(term, *r2, L);
    if (!next) return std::nullopt;
    term = std::move(*next);
    uint64_t two_t = 2 * static_cast<uint64_t>(t);
    Ops::div_small(term, cosine ? (two_t - 1) * two_t : two_t * (two_t + 1));
    Ops::negate(term);
    if (Ops::is_zero(term)) break;
    auto s = Ops::add(sum, term);
    if (!s) return std::nullopt;
    sum = std::move(*s);
  }
  if (t == kSeriesTerms) return std::nullopt;
  return Ops::to_big(sum);
}

std::optional<MpNum> exp_fast(const MpNum& x, uint64_t p) {
  // The fast path needs at most 1024 bits, a nonzero finite argument and |x| < 10^6; anything else
  // returns empty so mpf_exp uses mpfr_exp.
  if (p > 1024 || !mpfr_regular_p(x.get())) return std::nullopt;
  double d = mpf_to_f64(x);
  if (!(std::fabs(d) < 1000000.0)) return std::nullopt;
  uint64_t h = p + 48;
  auto X = to_fixed(x, h);
  if (!X) return std::nullopt;
  // e^x = 2^n · e^s with n = round(x / ln 2) and s = x - n·ln 2. For x = 10 this gives n = 14 and
  // s ≈ 0.296.
  int64_t n = mp::round_to_i64(d / 0.6931471805599453);
  // The constant carries 32 fraction bits beyond h, which absorb the error of multiplying by n
  // before the shift drops them.
  auto l2 = fixed_const(FixedConstKind::Ln2, h);
  if (!l2) return std::nullopt;
  mpz_class ln = *l2 * n;
  mpz_fdiv_q_2exp(ln.get_mpz_t(), ln.get_mpz_t(), 32);
  mpz_class s = *X - ln;
  // Dividing by 1024 makes |s| at most about 0.00034, so the series converges in few terms.
  mpz_fdiv_q_2exp(s.get_mpz_t(), s.get_mpz_t(), 10);
  std::optional<mpz_class> sum;
  // p < 203 keeps h = p + 48 below 251, leaving Fixed256 headroom for the series; s must also fit
  // in 256 bits.
  if (p < 203 && fixed256_from_big(s)) {
    sum = exp_series<Fixed256Ops>(s, h);
  } else {
    sum = exp_series<BigOps>(s, h);
  }
  if (!sum) return std::nullopt;
  // from_fixed multiplies by 2^n and rounds to p bits.
  return from_fixed(*sum, h, n, p);
}

}  // namespace

// ---- fixed-point conversions and constants ----

std::optional<mpz_class> to_fixed(const MpNum& x, uint64_t f) {
  // Returns x·2^f truncated toward zero. Non-finite values are refused, and so is a product that
  // overflows the exponent range.
  if (mpfr_nan_p(x.get()) || mpfr_inf_p(x.get())) return std::nullopt;
  RangeGuard range;
  mpz_class z;
  if (mpfr_zero_p(x.get())) return z;
  MpNum t = x;
  mpfr_mul_2ui(t.get(), t.get(), static_cast<unsigned long>(f), MPFR_RNDN);
  if (!mpfr_number_p(t.get())) return std::nullopt;
  mpfr_get_z(z.get_mpz_t(), t.get(), MPFR_RNDZ);
  return z;
}

std::optional<MpNum> from_fixed(const mpz_class& F, uint64_t f, int64_t n, uint64_t p) {
  RangeGuard range;
  MpNum r(p);
  if (F == 0) {
    mpfr_set_zero(r.get(), 1);
    return r;
  }
  // 64·words bounds the bit length of F, so e bounds the exponent of the result. Exponents beyond
  // ±2^28 are refused.
  auto words = static_cast<int64_t>(mpz_size(F.get_mpz_t()));
  int64_t e = n + 64 * words - static_cast<int64_t>(f);
  constexpr int64_t kLimit = int64_t{1} << 28;
  if (e > kLimit || e < -kLimit) return std::nullopt;
  // exact holds F without rounding, so the scaling is exact and the only rounding is the final
  // mpfr_set to p bits.
  MpNum exact(std::max<uint64_t>(bit_length(F), 1));
  mpfr_set_z(exact.get(), F.get_mpz_t(), MPFR_RNDN);
  mpfr_mul_2si(exact.get(), exact.get(), static_cast<long>(n - static_cast<int64_t>(f)), MPFR_RNDN);
  mpfr_set(r.get(), exact.get(), MPFR_RNDN);
  return r;
}

std::optional<mpz_class> fixed_const(FixedConstKind kind, uint64_t bits) {
  for (const FixedConstEntry& e : t_fixed_consts) {
    if (e.kind == kind && e.bits == bits) return e.value;
  }
  RangeGuard range;
  // The value is computed with 32 guard bits, or 96 for the wide π/2, so the stored integer has
  // that many fraction bits more than `bits`. Callers shift them off after multiplying.
  uint64_t frac = kind == FixedConstKind::HalfPiWide ? bits + 96 : bits + 32;
  MpNum c(mp_word_bits(frac));
  if (kind == FixedConstKind::Ln2) {
    mpfr_const_log2(c.get(), MPFR_RNDN);
  } else {
    mpfr_const_pi(c.get(), MPFR_RNDN);
  }
  auto v = to_fixed(c, frac);
  if (!v) return std::nullopt;
  // Every kind other than Ln2 is computed as π; one right shift turns it into π/2.
  if (kind != FixedConstKind::Ln2) mpz_fdiv_q_2exp(v->get_mpz_t(), v->get_mpz_t(), 1);
  if (t_fixed_consts.size() >= kFixedConstsMax) t_fixed_consts.clear();
  t_fixed_consts.push_back({bits, kind, *v});
  return v;
}

// The number of constants cached for the calling thread.
size_t fixed_consts_count() { return t_fixed_consts.size(); }

// Computes x - q·π/2 in fixed point with L fraction bits. The constant's 32 or 96 extra bits
// absorb the multiplication by q before they are shifted off.
std::optional<mpz_class> reduce_half_pi(const MpNum& x, int64_t q, uint64_t L, bool wide) {
  auto X = to_fixed(x, L);
  if (!X) return std::nullopt;
  auto C = fixed_const(wide ? FixedConstKind::HalfPiWide : FixedConstKind::HalfPi, L);
  if (!C) return std::nullopt;
  mpz_class cq = *C;
  mpz_mul_si(cq.get_mpz_t(), cq.get_mpz_t(), q);
  mpz_fdiv_q_2exp(cq.get_mpz_t(), cq.get_mpz_t(), wide ? 96 : 32);
  return mpz_class(*X - cq);
}

// ---- Fixed256 ----

std::optional<Fixed256> fixed256_from_big(const mpz_class& z) {
  if (mpz_size(z.get_mpz_t()) > 4) return std::nullopt;
  Words w{};
  size_t count = 0;
  // The magnitude is exported with the least significant word first; the sign is carried
  // separately.
  mpz_export(w.data(), &count, -1, sizeof(uint64_t), 0, 0, z.get_mpz_t());
  return make_fixed(w, z < 0);
}

mpz_class fixed256_to_big(const Fixed256& x) {
  mpz_class z;
  mpz_import(z.get_mpz_t(), 4, -1, sizeof(uint64_t), 0, 0, x.w.data());
  if (x.neg) z = -z;
  return z;
}

std::optional<Fixed256> fixed256_mul_shift(const Fixed256& a, const Fixed256& b, unsigned f) {
  // A schoolbook 4×4-word product gives the full 512-bit magnitude.
  std::array<uint64_t, 8> p{};
  for (int i = 0; i < 4; ++i) {
    uint64_t carry = 0;
    for (int j = 0; j < 4; ++j) {
      U128 t = U128{a.w[i]} * b.w[j] + p[i + j] + carry;
      p[i + j] = static_cast<uint64_t>(t);
      carry = static_cast<uint64_t>(t >> 64);
    }
    p[i + 4] = carry;
  }
  bool neg = a.neg != b.neg;
  // Bits shifted out decide the floor of a negative product.
  unsigned word_shift = f / 64, bit_shift = f % 64;
  bool lost = false;
  for (unsigned i = 0; i < word_shift && i < 8; ++i) lost = lost || p[i] != 0;
  if (bit_shift != 0 && word_shift < 8) lost = lost || (p[word_shift] << (64 - bit_shift)) != 0;
  std::array<uint64_t, 8> q{};
  for (unsigned i = 0; i + word_shift < 8; ++i) {
    uint64_t lo = p[i + word_shift] >> bit_shift;
    uint64_t hi = (bit_shift != 0 && i + word_shift + 1 < 8) ? p[i + word_shift + 1] << (64 - bit_shift) : 0;
    q[i] = lo | hi;
  }
  // For a negative result, adding one to the magnitude when nonzero bits were shifted out gives
  // the floor. For example, -3 shifted by 1 gives magnitude 1, then 2, so -2 = floor(-1.5).
  if (neg && lost) {
    for (int i = 0; i < 8 && ++q[i] == 0; ++i) {
    }
  }
  // A result wider than 256 bits is refused, which abandons the Fixed256 series.
  if ((q[4] | q[5] | q[6] | q[7]) != 0) return std::nullopt;
  return make_fixed(Words{q[0], q[1], q[2], q[3]}, neg);
}

std::optional<Fixed256> fixed256_add(const Fixed256& a, const Fixed256& b) {
  if (a.neg == b.neg) {
    Words s{};
    if (!words_add(a.w, b.w, s)) return std::nullopt;
    return make_fixed(s, a.neg);
  }
  // With opposite signs the smaller magnitude is subtracted from the larger one, and the result
  // takes the larger operand's sign. Equal magnitudes give positive zero.
  int c = words_cmp(a.w, b.w);
  if (c == 0) return Fixed256{};
  return c > 0 ? make_fixed(words_sub(a.w, b.w), a.neg) : make_fixed(words_sub(b.w, a.w), b.neg);
}

Fixed256 fixed256_div_small(const Fixed256& a, uint64_t d) {
  Words q{};
  U128 rem = 0;
  // Long division runs from the most significant word, carrying the remainder down. It truncates
  // the magnitude, so negative values round toward zero; d must be nonzero.
  for (int i = 3; i >= 0; --i) {
    U128 cur = (rem << 64) | a.w[i];
    q[i] = static_cast<uint64_t>(cur / d);
    rem = cur % d;
  }
  return make_fixed(q, a.neg);
}

// ---- kernels ----

MpNum mpf_exp(const MpNum& x, uint64_t p) {
  RangeGuard range;
  // When exp_fast declines, mpfr_exp computes at whole-word precision.
  if (auto r = exp_fast(x, p)) return std::move(*r);
  MpNum r(mp_word_bits(p));
  mpfr_exp(r.get(), x.get(), MPFR_RNDN);
  return r;
}

std::optional<MpNum> mpf_sin_cos(const MpNum& x, uint64_t p, int offset) {
  if (p > 1024 || !mpfr_regular_p(x.get())) return std::nullopt;
  RangeGuard range;
  double d = mpf_to_f64(x);
  if (!(std::fabs(d) < 1000000000000000.0)) return std::nullopt;
  // q = round(x / (π/2)) selects the quadrant. With offset 1 for cosine, j picks sin r, cos r,
  // -sin r or -cos r. For x = 3: q = 2, r = 3 - π ≈ -0.1416, j = 2, and -sin r ≈ 0.1411 = sin 3.
  int64_t q = mp::round_to_i64(d / 1.5707963267948966);
  // For |q| ≥ 2^20 the π/2 constant with 96 guard bits is used.
  bool wide = q >= (int64_t{1} << 20) || q <= -(int64_t{1} << 20);
  uint64_t L = p + 64;
  auto r = reduce_half_pi(x, q, L, wide);
  if (!r) return std::nullopt;
  // Near a multiple of π/2 the reduced argument lost leading bits: redo it wider.
  uint64_t k = bit_length(*r);
  if (k + 24 < L) {
    // k < L - 24 = p + 40 keeps this subtraction positive. For p = 100 and k = 100: extra = 72,
    // and m = 64·((100 + 72 + 127)/64) = 256.
    uint64_t extra = p + 72 - k;
    if (extra > 2048) return std::nullopt;
    uint64_t m = 64 * ((p + extra + 127) / 64);
    r = reduce_half_pi(x, q, m, wide);
    if (!r || bit_length(*r) + 24 < L) return std::nullopt;
    L = m;
  }
  int64_t j = ((q % 4 + 4) % 4 + offset) % 4;
  bool cosine = (j & 1) != 0;
  std::optional<mpz_class> sum;
  // L < 251 leaves Fixed256 headroom for the products in the series.
  if (L < 251 && fixed256_from_big(*r)) {
    sum = sin_cos_series<Fixed256Ops>(*r, L, cosine);
  } else {
    sum = sin_cos_series<BigOps>(*r, L, cosine);
  }
  if (!sum) return std::nullopt;
  if (j >= 2) mpz_neg(sum->get_mpz_t(), sum->get_mpz_t());
  // The reduced argument carries no binary exponent offset, so n is 0.
  return from_fixed(*sum, L, 0, p);
}

MpNum mpf_sin(const MpNum& x, uint64_t p) {
  // If the fast path declines, mpfr_sin computes at whole-word precision.
  if (auto r = mpf_sin_cos(x, p, 0)) return std::move(*r);
  RangeGuard range;
  MpNum r(mp_word_bits(p));
  mpfr_sin(r.get(), x.get(), MPFR_RNDN);
  return r;
}

MpNum mpf_cos(const MpNum& x, uint64_t p) {
  // If the fast path declines, mpfr_cos computes at whole-word precision.
  if (auto r = mpf_sin_cos(x, p, 1)) return std::move(*r);
  RangeGuard range;
  MpNum r(mp_word_bits(p));
  mpfr_cos(r.get(), x.get(), MPFR_RNDN);
  return r;
}

}  // namespace qz
