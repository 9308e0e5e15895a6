// Multiprecision values: the working precision, conversions, the decimal reader,
// rounding, and the runtime's operator hooks for mpf operands.
#include "qz/multiprecision/mpf.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>

#include "internal.hpp"
#include "qz/runtime/float_text.hpp"

// mpf_to_f64 reads the top significand word as 64 bits and rounds off exactly 11 of them, and
// mp_word_bits rounds precisions to 64-bit words, so both rely on this limb width.
static_assert(GMP_NUMB_BITS == 64, "significand words are 64 bits");

namespace qz {

using mp::RangeGuard;

namespace {

// Each thread has its own working precision in bits; at 53 or below, value_from_mpf returns plain
// floats instead of mpf objects.
thread_local uint64_t t_mp_prec = 53;

// Keeps every precision handed to mpfr_init2 inside the range mpfr accepts and below the module
// cap, e.g. a request for 0 bits becomes MPFR_PREC_MIN.
mpfr_prec_t clamp_prec(uint64_t bits) {
  return static_cast<mpfr_prec_t>(std::clamp<uint64_t>(bits, MPFR_PREC_MIN, kMpMaxBits));
}

// The precision at which values of other kinds enter the module.
uint64_t entry_bits() { return std::max<uint64_t>(std::min(t_mp_prec, kMpMaxBits), 64); }

// Only `a` is folded to lower case, so `b` must already be lower case: "INF" matches "inf", but
// nothing matches "Inf" as `b`.
bool ascii_iequal(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char c = a[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != b[i]) return false;
  }
  return true;
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// ldexp in the steps of the classic scalbn: at most two pre-scalings keep the
// intermediate finite, so a subnormal result is rounded a second time.
double scale_by_two(double y, int64_t n) {
  // A factor above 2^1023 has no double encoding, so y is pre-multiplied by 2^1023 at most twice;
  // any excess left after that is capped at 1023 so the built factor stays a valid power of two.
  if (n > 1023) {
    y *= 0x1p1023;
    n -= 1023;
    if (n > 1023) {
      y *= 0x1p1023;
      n -= 1023;
      if (n > 1023) n = 1023;
    }
  } else if (n < -1022) {
    // Each pre-scale is by 2^-969, a normal double, adding 969 to n; e.g. n = -1100 becomes
    // y·2^-969 and then n = -131.
    y *= 0x1p-1022 * 0x1p53;
    n += 1022 - 53;
    if (n < -1022) {
      y *= 0x1p-1022 * 0x1p53;
      n += 1022 - 53;
      if (n < -1022) n = -1022;
    }
  }
  // Builds 2^n from the exponent field alone with a zero mantissa; n is now in [-1022, 1023], so
  // the biased field is 1..2046 and the factor is a normal double.
  uint64_t bits = static_cast<uint64_t>(0x3ff + n) << 52;
  double f;
  std::memcpy(&f, &bits, sizeof f);
  return y * f;
}

}  // namespace

// Rounds a precision up to whole 64-bit words after clamping: 53 gives 64, 65 gives 128, and 0 is
// first raised to 1, giving 64.
uint64_t mp_word_bits(uint64_t p) {
  p = std::clamp<uint64_t>(p, 1, kMpMaxBits);
  return (p + 63) / 64 * 64;
}

// ---- MpNum ----

MpNum::MpNum(uint64_t bits) { mpfr_init2(v_, clamp_prec(bits)); }
// The copy keeps the source's own precision, not the working precision, so mpfr_set reproduces it
// exactly.
MpNum::MpNum(const MpNum& o) {
  mpfr_init2(v_, mpfr_get_prec(o.v_));
  mpfr_set(v_, o.v_, MPFR_RNDN);
}
// The mpfr struct is taken bitwise, sharing the source's limbs; clearing the source's live_ stops
// its destructor from freeing them.
MpNum::MpNum(MpNum&& o) noexcept : live_(o.live_) {
  std::memcpy(v_, o.v_, sizeof(mpfr_t));
  o.live_ = false;
}
// Copy then move-assign: the swap leaves the old value in t, which releases it when t goes out of
// scope.
MpNum& MpNum::operator=(const MpNum& o) {
  if (this != &o) {
    MpNum t(o);
    *this = std::move(t);
  }
  return *this;
}
// Swapping the struct and the liveness flag hands the old value to `o`, whose destructor then
// frees it.
MpNum& MpNum::operator=(MpNum&& o) noexcept {
  std::swap(v_[0], o.v_[0]);
  std::swap(live_, o.live_);
  return *this;
}
MpNum::~MpNum() {
  if (live_) mpfr_clear(v_);
}

namespace mp {

// Gives a fresh number at `bits` precision (clamped) holding x rounded to nearest.
MpNum reround(mpfr_srcptr x, uint64_t bits) {
  MpNum r(bits);
  mpfr_set(r.get(), x, MPFR_RNDN);
  return r;
}

// An mpf operand is borrowed through `ref` with no copy; any other kind is converted into `own`,
// which stays empty when value_to_mpf rejects the kind, and callers test the MpArg for that.
MpArg mp_arg(const PyValue& v) {
  MpArg a;
  if (v.is(ValueKind::Mpf)) {
    a.ref = &mpf_payload(v);
  } else {
    a.own = value_to_mpf(v);
  }
  return a;
}

}  // namespace mp

// ---- working precision ----

uint64_t mp_prec() { return t_mp_prec; }

// Stored without clamping; the clamping happens where numbers are built (clamp_prec, entry_bits
// and the operator width).
void mp_set_prec(uint64_t bits) { t_mp_prec = bits; }

Res<uint64_t> mp_set_dps(const PyValue& digits) {
  QZ_TRY(double d, value_to_f64(digits));
  // Digits to bits is (trunc(d) + 1)·log2(10), rounded: 15 digits give 16·3.3219 = 53.15, so 53
  // bits; 50 digits give 169 bits.
  double b = std::round((std::trunc(d) + 1.0) * 3.3219280948873626);
  uint64_t bits = std::max<uint64_t>(mp::trunc_to_u64(b), 1);
  // The previous precision is returned so the caller can restore it.
  uint64_t previous = t_mp_prec;
  t_mp_prec = bits;
  return previous;
}

// ---- conversions ----

double mpf_to_f64(mpfr_srcptr x) {
  // Special values are settled before the significand is read, as it carries no meaning for them.
  if (mpfr_nan_p(x)) return std::numeric_limits<double>::quiet_NaN();
  if (mpfr_inf_p(x)) return mpfr_signbit(x) ? -HUGE_VAL : HUGE_VAL;
  if (mpfr_zero_p(x)) return 0.0;
  // The leading bits sit in the highest limb, d[words - 1]; the lower limbs only feed the sticky
  // bit.
  size_t words = (static_cast<size_t>(mpfr_get_prec(x)) + 63) / 64;
  const auto* d = static_cast<const mp_limb_t*>(mpfr_custom_get_significand(x));
  uint64_t h = d[words - 1];
  bool sticky = false;
  for (size_t i = 0; i + 1 < words; ++i) sticky = sticky || d[i] != 0;
  // c keeps the top 53 of the 64 bits and r the 11 dropped ones; rounding is to nearest with ties
  // to even, so r = 0x400 rounds up only when a lower limb is nonzero or c is odd.
  uint64_t c = h >> 11;
  uint64_t r = h & 0x7ff;
  // If the increment carries c to 2^53, that value still converts exactly, so the carry just
  // raises the result by one binade.
  if (r > 0x400 || (r == 0x400 && (sticky || (c & 1) != 0))) ++c;
  // mpfr's value is 0.d·2^exp, so c counts units of 2^(exp - 53); e.g. 1.0 has exp 1 and c = 2^52,
  // giving 2^52·2^-52 = 1.
  double y = scale_by_two(static_cast<double>(c), static_cast<int64_t>(mpfr_get_exp(x)) - 53);
  return mpfr_signbit(x) ? -y : y;
}

// r starts as NaN, and every rejected text returns it unchanged, which is how value_mpf detects a
// parse failure.
MpNum mpf_from_decimal(std::string_view t, uint64_t bits) {
  RangeGuard range;
  MpNum r(mp_word_bits(bits));
  size_t i = 0;
  bool neg = false;
  if (i < t.size() && (t[i] == '+' || t[i] == '-')) neg = t[i++] == '-';
  std::string_view rest = t.substr(i);
  // The whole remainder after the sign must match, with any letter case.
  if (ascii_iequal(rest, "inf") || ascii_iequal(rest, "infinity")) {
    mpfr_set_inf(r.get(), neg ? -1 : 1);
    return r;
  }
  if (ascii_iequal(rest, "nan")) return r;  // a new number is NaN

  // digits [. digits] [e [sign] digits], nothing after
  std::string digits;
  int64_t point_shift = 0;  // decimal exponent contributed by the point position
  size_t n_digits = 0;
  while (i < t.size() && is_digit(t[i])) digits += t[i++], ++n_digits;
  // Each fractional digit lowers point_shift by one: "12.34" gives digits "1234" and point_shift
  // -2.
  if (i < t.size() && t[i] == '.') {
    ++i;
    while (i < t.size() && is_digit(t[i])) digits += t[i++], ++n_digits, --point_shift;
  }
  // Text with no mantissa digits on either side of the point, such as "." or "e5", stays NaN.
  if (n_digits == 0) return r;
  int64_t exp10 = 0;
  if (i < t.size() && (t[i] == 'e' || t[i] == 'E')) {
    ++i;
    bool eneg = false;
    if (i < t.size() && (t[i] == '+' || t[i] == '-')) eneg = t[i++] == '-';
    // An 'e' must be followed by at least one digit, after an optional sign.
    if (i >= t.size() || !is_digit(t[i])) return r;
    for (; i < t.size() && is_digit(t[i]); ++i) {
      // Further digits are dropped once exp10 reaches 2^40, which keeps it far inside int64; such
      // an exponent already puts mag past kFar.
      if (exp10 < int64_t{1} << 40) exp10 = exp10 * 10 + (t[i] - '0');
    }
    if (eneg) exp10 = -exp10;
  }
  // Any character left over, including inner spaces, makes the text invalid.
  if (i != t.size()) return r;

  // All-zero mantissas give a signed zero whatever the exponent, so "0e999999999999" is zero.
  size_t first = digits.find_first_not_of('0');
  if (first == std::string::npos) {
    mpfr_set_zero(r.get(), neg ? -1 : 1);
    return r;
  }
  // Stripping leading zeros makes digits.size() count significant digits, which the magnitude
  // below relies on.
  digits.erase(0, first);
  // value = 0.digits × 10^mag; far outside the exponent range the result is decided here
  int64_t mag = exp10 + point_shift + static_cast<int64_t>(digits.size());
  constexpr int64_t kFar = 700000000;  // 10^kFar > 2^(2^31)
  // Example "12.34e5": digits "1234", point_shift -2, exp10 5, so mag = 5 - 2 + 4 = 7 and the
  // value is 0.1234e7 = 1234000.
  if (mag > kFar) {
    mpfr_set_inf(r.get(), neg ? -1 : 1);
    return r;
  }
  if (mag < -kFar) {
    mpfr_set_zero(r.get(), neg ? -1 : 1);
    return r;
  }
  // The number is re-spelled in one canonical form whose exponent is within ±kFar, so mpfr_strtofr
  // parses it fully.
  std::string text = (neg ? "-0." : "0.") + digits + "e" + std::to_string(mag);
  // A single correctly rounded conversion at r's word-rounded precision.
  mpfr_strtofr(r.get(), text.c_str(), nullptr, 10, MPFR_RNDN);
  return r;
}

std::optional<MpNum> value_to_mpf(const PyValue& v) {
  RangeGuard range;
  // entry_bits is at least 64, so machine integers and doubles enter exactly; BigInt and Fraction
  // inputs are rounded to the word-rounded working precision.
  uint64_t bits = entry_bits();
  switch (v.kind()) {
    case ValueKind::Bool:
    case ValueKind::Int: {
      MpNum r(bits);
      mpfr_set_si(r.get(), v.int_like(), MPFR_RNDN);
      return r;
    }
    case ValueKind::BigInt: {
      MpNum r(mp_word_bits(bits));
      mpfr_set_z(r.get(), v.bigint().get_mpz_t(), MPFR_RNDN);
      return r;
    }
    case ValueKind::Float: {
      MpNum r(bits);
      mpfr_set_d(r.get(), v.as_float(), MPFR_RNDN);
      return r;
    }
    // The numerator and denominator are each converted at w bits, and the quotient is rounded once
    // more.
    case ValueKind::Fraction: {
      uint64_t w = mp_word_bits(bits);
      MpNum n(w), d(w), r(w);
      mpfr_set_z(n.get(), v.frac().get_num_mpz_t(), MPFR_RNDN);
      mpfr_set_z(d.get(), v.frac().get_den_mpz_t(), MPFR_RNDN);
      mpfr_div(r.get(), n.get(), d.get(), MPFR_RNDN);
      return r;
    }
    case ValueKind::Mpf:
      // An mpf comes back as a copy at its own precision.
      return mpf_payload(v);
    default:
      // Other kinds give nullopt, which callers turn into a type error or a decline.
      return std::nullopt;
  }
}

MpNum mpf_round(MpNum x, uint64_t bits) {
  // Bits beyond the number's own precision are already exact.
  if (!mpfr_regular_p(x.get()) || bits < 1 || bits >= x.prec()) return x;
  RangeGuard range;
  mpfr_prec_round(x.get(), static_cast<mpfr_prec_t>(bits), MPFR_RNDN);
  return x;
}

PyValue value_from_mpf(MpNum x) {
  // At 53 bits or fewer, results leave as Python floats through the word-level rounding in
  // mpf_to_f64.
  if (t_mp_prec <= 53) return PyValue::flt(mpf_to_f64(x));
  return PyValue::from_obj(ValueKind::Mpf, new MpfObj(mpf_round(std::move(x), t_mp_prec)));
}

PyResult value_mpf(const PyValue& v) {
  if (v.is(ValueKind::Str)) {
    MpNum x = mpf_from_decimal(trim_white_space(v.text()), t_mp_prec);
    // Both malformed text and the literal "nan" leave NaN here, so either raises ValueError.
    if (mpfr_nan_p(x.get())) return PyError::value("cannot create mpf from " + value_repr(v));
    return value_from_mpf(std::move(x));
  }
  std::optional<MpNum> x = value_to_mpf(v);
  if (!x) return PyError::type("cannot create mpf from this value");
  return value_from_mpf(std::move(*x));
}

// ---- operators ----

namespace {

PyResult mpf_power(mpfr_srcptr a, mpfr_srcptr b, uint64_t w) {
  MpNum r(w);
  // bd decides the integer-exponent route; mpfr_integer_p is false for NaN and infinities, so
  // those take the general route.
  double bd = mpf_to_f64(b);
  if (mpfr_integer_p(b) && std::fabs(bd) < 1000000000.0) {
    auto n = static_cast<int64_t>(bd);
    // Zero to a negative integer is a ZeroDivisionError; for b = -3, say, the steps below compute
    // 1/(a^3).
    if (mp::is_finite_zero(a) && n < 0) return PyError::zero_division();
    if (n >= 0) {
      mpfr_pow_si(r.get(), a, n, MPFR_RNDN);
    } else {
      MpNum t(w);
      mpfr_pow_si(t.get(), a, -n, MPFR_RNDN);
      mpfr_ui_div(r.get(), 1, t.get(), MPFR_RNDN);
    }
    return value_from_mpf(std::move(r));
  }
  // A base with its sign bit set, -0.0 and -inf included, has no real power for a non-integer
  // exponent.
  if (!mpfr_nan_p(a) && mpfr_signbit(a)) {
    return PyError::unsupported("a complex power (mpc) of a negative mpf");
  }
  // For a zero base, any negative exponent (including -inf) raises ZeroDivisionError, while a NaN
  // or positive exponent yields 0.
  if (mpfr_zero_p(a)) {
    if (mpfr_inf_p(b)) {
      if (mpfr_signbit(b)) return PyError::zero_division();
    } else if (!mpfr_nan_p(b) && mpfr_signbit(b)) {
      return PyError::zero_division();
    }
    mpfr_set_ui(r.get(), 0, MPFR_RNDN);
    return value_from_mpf(std::move(r));
  }
  mpfr_pow(r.get(), a, b, MPFR_RNDN);
  return value_from_mpf(std::move(r));
}

}  // namespace

// nullopt declines the pair: neither operand is mpf, or one is complex, so other handlers deal
// with it.
OptResult mpf_binary_op(const PyValue& a, const PyValue& b, std::string_view op) {
  if (!a.is(ValueKind::Mpf) && !b.is(ValueKind::Mpf)) return std::nullopt;
  if (a.is(ValueKind::Complex) || b.is(ValueKind::Complex)) return std::nullopt;
  RangeGuard range;
  mp::MpArg x = mp::mp_arg(a);
  mp::MpArg y = mp::mp_arg(b);
  // A non-mpf operand whose kind value_to_mpf rejects gives a TypeError naming the operator.
  if (!x || !y) return PyResult(PyError::type("unsupported operand type(s) for " + std::string(op)));
  // Working precision, held within [53, kMpMaxBits], plus 64 guard bits, in whole words: 53 gives
  // 128 and 100 gives 192; value_from_mpf then rounds to the working precision.
  uint64_t w = mp_word_bits(std::max<uint64_t>(std::min(t_mp_prec, kMpMaxBits), 53) + 64);
  // Every operator other than the four single-character ones below reaches mpf_power.
  if (op.size() != 1) return mpf_power(x.get(), y.get(), w);
  MpNum r(w);
  switch (op[0]) {
    case '*': mpfr_mul(r.get(), x.get(), y.get(), MPFR_RNDN); break;
    case '+': mpfr_add(r.get(), x.get(), y.get(), MPFR_RNDN); break;
    case '-': mpfr_sub(r.get(), x.get(), y.get(), MPFR_RNDN); break;
    case '/':
      // Division by zero raises instead of producing an infinity.
      if (mp::is_finite_zero(y.get())) return PyResult(PyError::zero_division());
      mpfr_div(r.get(), x.get(), y.get(), MPFR_RNDN);
      break;
    default:
      return mpf_power(x.get(), y.get(), w);
  }
  return PyResult(value_from_mpf(std::move(r)));
}

POrdering mpf_compare(const PyValue& a, const PyValue& b) {
  RangeGuard range;
  mp::MpArg x = mp::mp_arg(a);
  mp::MpArg y = mp::mp_arg(b);
  // nullopt when an operand cannot be converted or either is NaN, since NaN has no order.
  if (!x || !y || mpfr_unordered_p(x.get(), y.get())) return std::nullopt;
  int c = mpfr_cmp(x.get(), y.get());
  return c < 0 ? Ordering::Less : c > 0 ? Ordering::Greater : Ordering::Equal;
}

// Negation and absolute value work on a copy at the operand's own precision and then round like
// any result.
PyResult mpf_neg(const PyValue& x) {
  RangeGuard range;
  MpNum r = mpf_payload(x);
  mpfr_neg(r.get(), r.get(), MPFR_RNDN);
  return value_from_mpf(std::move(r));
}

PyResult mpf_abs(const PyValue& x) {
  RangeGuard range;
  MpNum r = mpf_payload(x);
  mpfr_abs(r.get(), r.get(), MPFR_RNDN);
  return value_from_mpf(std::move(r));
}

// Only zero is false; NaN and infinities count as true.
bool mpf_truth(const PyValue& x) { return !mpfr_zero_p(mpf_payload(x).get()); }

double mpf_value_to_f64(const PyValue& x) { return mpf_to_f64(mpf_payload(x)); }

}  // namespace qz
