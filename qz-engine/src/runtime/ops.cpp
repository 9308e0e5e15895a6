// Operators of the runtime: + - * / // % **, unary minus, abs, the two bit
// operations, slicing, the number attributes and item assignment.
#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <utility>

#include "fraction_payload.hpp"
#include "qz/runtime/value.hpp"
#include "qz/runtime/math.hpp"
#include "qz/runtime/utf8.hpp"

namespace qz {

namespace {

using BigPair = std::pair<mpz_class, mpz_class>;
using RatPair = std::pair<mpq_class, mpq_class>;
using FloatPair = std::pair<double, double>;
using ComplexPair = std::pair<std::pair<double, double>, std::pair<double, double>>;

// A repeated str or list longer than this is refused instead of exhausting memory.
constexpr uint64_t kMaxRepeatItems = 50'000'000;
// Exact Fraction powers are bounded so that one operation cannot run away.
constexpr int64_t kMaxExactPower = 100000;

// This wording is the final fallback of each operator chain when no step accepts the operand
// kinds.
PyError type_error(std::string_view op) { return PyError::type("unsupported operand for " + std::string(op)); }
PyError beyond_64_bits() { return PyError::unsupported("an integer beyond 64 bits"); }

// Only integer kinds are expected here; a bool or int is widened through its 64-bit value.
mpz_class to_mpz(const PyValue& v) {
  if (v.is(ValueKind::BigInt)) return v.bigint();
  return mpz_class(static_cast<long>(v.int_like()));
}

// Kinds that the "numbers as floats" steps take.
bool float_operand(const PyValue& v) { return v.is_real_plain() || v.is(ValueKind::Mpf); }

// Applies only when both operands are integers and at least one is a BigInt. Two small ints give
// nullopt, so they stay on the int64 paths.
std::optional<BigPair> bigint_operands(const PyValue& a, const PyValue& b) {
  if (!a.is_integer() || !b.is_integer()) return std::nullopt;
  if (!a.is(ValueKind::BigInt) && !b.is(ValueKind::BigInt)) return std::nullopt;
  return BigPair(to_mpz(a), to_mpz(b));
}

// An integer operand as sign and magnitude limbs, read in place (a big int) or from one
// word kept by the caller (a bool or int; n = 0 for zero).
struct Limbs {
  // d points into GMP storage or at the caller's word. It stays valid only while that value or
  // word lives.
  const mp_limb_t* d;
  // The count of magnitude limbs, never negative. Zero means the value is zero.
  mp_size_t n;
  bool negative;
};

// word must outlive the returned Limbs, because for a small int d points at it. integer_arith
// keeps wa and wb on its own stack for this reason.
Limbs limbs_of(const PyValue& v, mp_limb_t& word) {
  if (v.is(ValueKind::BigInt)) {
    mpz_srcptr z = v.bigint().get_mpz_t();
    mp_size_t size = z->_mp_size;
    return {z->_mp_d, size < 0 ? -size : size, size < 0};
  }
  int64_t i = v.int_like();
  // Subtracting in unsigned arithmetic takes the magnitude of INT64_MIN without signed overflow,
  // giving 2^63.
  word = i < 0 ? 0 - static_cast<uint64_t>(i) : static_cast<uint64_t>(i);
  return {&word, i != 0 ? 1 : 0, i < 0};
}

// The value of n limbs written into obj (which it takes over), normalised: an int when the
// result fits 64 bits, else the big int holding its limbs in place. Made as the result itself:
// a value copied into it from a just-written temporary stalls on the copy's wide load.
PyResult seal_limbs(BigIntObj* obj, mp_size_t n, bool negative) {
  while (n > 0 && obj->limbs[n - 1] == 0) --n;
  // A negative result may use one extra magnitude value, because INT64_MIN has magnitude 2^63. For
  // example, magnitude 2^63 with negative set becomes INT64_MIN, while positive 2^63 stays a
  // BigInt.
  if (n <= 1) {
    uint64_t m = n == 0 ? 0 : obj->limbs[0];
    if (m <= (negative ? uint64_t{1} << 63 : uint64_t{INT64_MAX})) {
      delete obj;
      return PyValue::integer(static_cast<int64_t>(negative ? 0 - m : m));
    }
  }
  // Ownership of obj passes to the returned value here. The delete above covers the branch that
  // returns a plain int instead.
  obj->seal(n, negative);
  return PyValue::from_obj(ValueKind::BigInt, obj);
}

// x + y (y's sign flipped for x - y) in a payload's own limbs; max(x.n, y.n) < kInlineLimbs.
PyResult inline_sum(Limbs x, Limbs y, bool subtract) {
  // Subtraction is turned into addition with the second sign flipped, so only the sign cases below
  // need handling.
  if (subtract) y.negative = !y.negative;
  // The mpn routines require the first operand to have at least as many limbs as the second.
  if (x.n < y.n) std::swap(x, y);
  auto* obj = new BigIntObj();
  mp_limb_t* r = obj->limbs;
  // Adding zero copies x's limbs, and seal_limbs then trims and normalises them.
  if (y.n == 0) {
    std::copy(x.d, x.d + x.n, r);
    return seal_limbs(obj, x.n, x.negative);
  }
  if (x.negative == y.negative) {
    // With equal signs the magnitudes add. The carry goes into limb x.n, which exists because
    // max(x.n, y.n) < kInlineLimbs.
    r[x.n] = mpn_add(r, x.d, x.n, y.d, y.n);
    return seal_limbs(obj, x.n + 1, x.negative);
  }
  // Opposite signs: the smaller magnitude from the larger, which gives the sign.
  if (x.n == y.n && mpn_cmp(x.d, y.d, x.n) < 0) std::swap(x, y);
  // mpn_sub needs x's magnitude to be at least y's. More limbs already guarantees that, given the
  // top limb is nonzero; with equal counts, the mpn_cmp swap above ensures it. If the magnitudes
  // are equal, the result trims to zero.
  mpn_sub(r, x.d, x.n, y.d, y.n);
  return seal_limbs(obj, x.n, x.negative);
}

// x * y in a payload's own limbs; x.n + y.n <= kInlineLimbs.
PyResult inline_product(Limbs x, Limbs y) {
  // mpn_mul and mpn_mul_1 both expect the longer operand first.
  if (x.n < y.n) std::swap(x, y);
  // A zero operand gives 0 directly, so no object is allocated.
  if (y.n == 0) return PyValue::integer(0);
  auto* obj = new BigIntObj();
  // mpn_mul_1 writes x.n limbs and returns the carry, which becomes the top limb. Together they
  // fill the x.n + y.n limbs that seal_limbs trims.
  if (y.n == 1)
    obj->limbs[x.n] = mpn_mul_1(obj->limbs, x.d, x.n, y.d[0]);
  else
    mpn_mul(obj->limbs, x.d, x.n, y.d, y.n);
  return seal_limbs(obj, x.n + y.n, x.negative != y.negative);
}

// + - * of integers too large for the payload's own limbs, in GMP's.
[[gnu::noinline]] PyResult wide_integer_arith(const PyValue& a, const PyValue& b, char op) {
  mpz_class ta, tb;
  // The temporaries ta and tb are assigned only for small operands. The references bind either to
  // the operand's own big int or to a temporary that outlives the switch.
  const mpz_class& u = a.is(ValueKind::BigInt) ? a.bigint() : (ta = static_cast<long>(a.int_like()));
  const mpz_class& v = b.is(ValueKind::BigInt) ? b.bigint() : (tb = static_cast<long>(b.int_like()));
  mpz_class r;
  switch (op) {
    case '+': mpz_add(r.get_mpz_t(), u.get_mpz_t(), v.get_mpz_t()); return value_from_bigint(std::move(r));
    case '-': mpz_sub(r.get_mpz_t(), u.get_mpz_t(), v.get_mpz_t()); return value_from_bigint(std::move(r));
    // Multiplication is the only case given a size check here.
    default:
      // A product of m-bit and n-bit numbers has at least m + n - 1 bits: refuse before computing.
      if (u != 0 && v != 0 && mpz_sizeinbase(u.get_mpz_t(), 2) + mpz_sizeinbase(v.get_mpz_t(), 2) - 1 > kMaxIntBits)
        return int_size_limit_error();
      mpz_mul(r.get_mpz_t(), u.get_mpz_t(), v.get_mpz_t());
      // The pre-check gives a lower bound on the size, so the actual product is measured again
      // after it is computed.
      if (mpz_sizeinbase(r.get_mpz_t(), 2) > kMaxIntBits && r != 0) return int_size_limit_error();
      return value_from_bigint(std::move(r));
  }
}

// + - * of two integers (bool, int or big int).
PyResult integer_arith(const PyValue& a, const PyValue& b, char op) {
  // The int64 fast path is tried first. It is abandoned only when the builtin reports overflow,
  // and then the limb paths below take over.
  if (a.is_int_like() && b.is_int_like()) {
    int64_t r = 0;
    bool wide = op == '+'   ? __builtin_add_overflow(a.int_like(), b.int_like(), &r)
                : op == '-' ? __builtin_sub_overflow(a.int_like(), b.int_like(), &r)
                            : __builtin_mul_overflow(a.int_like(), b.int_like(), &r);
    if (!wide) return PyValue::integer(r);
  }
  mp_limb_t wa, wb;
  Limbs x = limbs_of(a, wa), y = limbs_of(b, wb);
  if (op == '*') {
    // A product needs up to x.n + y.n limbs, and a sum needs max + 1. The inline paths apply only
    // when those fit the payload's own limbs.
    if (x.n + y.n <= BigIntObj::kInlineLimbs) return inline_product(x, y);
  } else if (std::max(x.n, y.n) < BigIntObj::kInlineLimbs) {
    return inline_sum(x, y, op == '-');
  }
  // Operands too wide for the inline limbs reach this non-inlined GMP path, so the common small
  // cases stay compact.
  return wide_integer_arith(a, b, op);
}

// Applies when either side is complex. The other side is converted by value_to_complex, and a
// conversion that fails yields nullopt so the chain goes on.
std::optional<ComplexPair> complex_operands(const PyValue& a, const PyValue& b) {
  if (!a.is(ValueKind::Complex) && !b.is(ValueKind::Complex)) return std::nullopt;
  auto x = value_to_complex(a);
  auto y = value_to_complex(b);
  if (!x || !y) return std::nullopt;
  return ComplexPair(*x, *y);
}

// Bool, int and big int count as rational, as does Fraction. A float never does.
bool rational_kind(const PyValue& v) { return v.is_integer() || v.is(ValueKind::Fraction); }

// Mixing a Fraction with a float or complex gives nullopt here, leaving those cases to later
// steps.
std::optional<RatPair> fraction_operands(const PyValue& a, const PyValue& b) {
  if (!a.is(ValueKind::Fraction) && !b.is(ValueKind::Fraction)) return std::nullopt;
  if (!rational_kind(a) || !rational_kind(b)) return std::nullopt;
  auto x = value_to_rational(a);
  auto y = value_to_rational(b);
  if (!x || !y) return std::nullopt;
  return RatPair(std::move(*x), std::move(*y));
}

// The Fraction step of + - * / without copying the operands: each is read in place
// (a Fraction) or as n/1 in a scratch value (an integer). Not applicable otherwise.
OptResult fraction_arith(const PyValue& a, const PyValue& b, char op) {
  if (!a.is(ValueKind::Fraction) && !b.is(ValueKind::Fraction)) return std::nullopt;
  if (!rational_kind(a) || !rational_kind(b)) return std::nullopt;
  // The word-sized rational path is tried first. If small_rational_op produces no result, control
  // falls through to the GMP path below.
  if (auto sx = small_rational(a)) {
    if (auto sy = small_rational(b)) {
      if (op == '/' && sy->n == 0) return PyResult(PyError::zero_division());
      if (auto r = small_rational_op(*sx, *sy, op))
        return PyResult(make_fraction([&](mpq_ptr q) { set_small_rational(q, *r); }));
    }
  }
  std::optional<mpq_class> ta, tb;  // made only for an integer operand
  // Integer operands are materialised in ta or tb as n/1. Fractions are referenced in place, which
  // is why the optionals must outlive the make_fraction call.
  mpq_srcptr x = rational_view(a, ta);
  mpq_srcptr y = rational_view(b, tb);
  // Division by zero is checked before calling mpq_div.
  if (op == '/' && mpq_sgn(y) == 0) return PyResult(PyError::zero_division());
  return PyResult(make_fraction([&](mpq_ptr r) {
    switch (op) {
      case '+': mpq_add(r, x, y); break;
      case '-': mpq_sub(r, x, y); break;
      case '*': mpq_mul(r, x, y); break;
      default: mpq_div(r, x, y);
    }
  }));
}

// Applies only to a Fraction paired with a Float, in either order. Pairs with int or complex are
// handled by other steps.
std::optional<FloatPair> fraction_float_operands(const PyValue& a, const PyValue& b) {
  bool fa = a.is(ValueKind::Fraction), fb = b.is(ValueKind::Fraction);
  bool xa = a.is(ValueKind::Float), xb = b.is(ValueKind::Float);
  if (!((fa && xb) || (xa && fb))) return std::nullopt;
  auto x = value_to_f64(a);
  auto y = value_to_f64(b);
  if (!x || !y) return std::nullopt;  // a Fraction converts to ±inf rather than failing
  return FloatPair(*x, *y);
}

// Both operands converted to doubles, the left one first.
Res<FloatPair> floats_left_first(const PyValue& a, const PyValue& b) {
  // Conversion runs in order, so when both operands fail, the left operand's error is the one
  // reported.
  QZ_TRY(double x, value_to_f64(a));
  QZ_TRY(double y, value_to_f64(b));
  return FloatPair(x, y);
}

// The schoolbook product (a + bi)(c + di) = (ac - bd) + (ad + bc)i, with no rescaling for
// overflow.
std::pair<double, double> complex_mul(double ar, double ai, double br, double bi) {
  return {ar * br - ai * bi, ar * bi + ai * br};
}

// Characters (for a str) or elements (for a list) of a repetition, or the refusal.
Res<uint64_t> repeat_count(uint64_t unit, int64_t n) {
  // A non-positive count or an empty unit gives zero repetitions, so "ab" * -3 and [] * 10 are
  // both empty.
  if (n <= 0 || unit == 0) return uint64_t{0};
  uint64_t count = static_cast<uint64_t>(n);
  // Dividing the limit instead of multiplying avoids unsigned overflow. With unit 3, counts up to
  // 16,666,666 pass.
  if (count > kMaxRepeatItems / unit) {
    return PyError::unsupported("a repetition beyond " + std::to_string(kMaxRepeatItems) + " items");
  }
  return count;
}

OptResult repetition(const PyValue& a, const PyValue& b) {
  const PyValue* seq = nullptr;
  int64_t n = 0;
  // Only an Int count is accepted; a bool or a big int count leaves repetition to the later steps.
  // The sequence may be on either side.
  if (b.is(ValueKind::Int) && (a.is(ValueKind::Str) || a.is(ValueKind::List))) {
    seq = &a;
    n = b.as_int();
  } else if (a.is(ValueKind::Int) && (b.is(ValueKind::Str) || b.is(ValueKind::List))) {
    seq = &b;
    n = a.as_int();
  } else {
    return std::nullopt;
  }
  // For a str, the limit counts characters, not bytes.
  if (seq->is(ValueKind::Str)) {
    auto times = repeat_count(seq->text_chars(), n);
    if (!times) return PyResult(std::move(times).error());
    std::string out;
    // The reservation uses the byte size while the limit checks the character count.
    out.reserve(seq->text().size() * *times);
    for (uint64_t i = 0; i < *times; ++i) out += seq->text();
    return PyResult(PyValue::str(std::move(out)));
  }
  ValueVec src = seq->items();  // copied first: the result never aliases a changing list
  auto times = repeat_count(src.size(), n);
  if (!times) return PyResult(std::move(times).error());
  ValueVec out;
  // The list was measured before copying, so src.size() times count is the number of elements the
  // loop will insert.
  out.reserve(src.size() * *times);
  for (uint64_t i = 0; i < *times; ++i) out.insert(out.end(), src.begin(), src.end());
  return PyResult(PyValue::list(std::move(out)));
}

// Only like kinds concatenate, so a list plus a tuple gives nullopt and ends in the type error.
OptResult concatenation(const PyValue& a, const PyValue& b) {
  if (a.is(ValueKind::Str) && b.is(ValueKind::Str)) return PyResult(PyValue::str(a.text() + b.text()));
  bool lists = a.is(ValueKind::List) && b.is(ValueKind::List);
  bool tuples = a.is(ValueKind::Tuple) && b.is(ValueKind::Tuple);
  if (!lists && !tuples) return std::nullopt;
  ValueVec out = a.items();
  const ValueVec& right = b.items();
  out.insert(out.end(), right.begin(), right.end());
  return PyResult(lists ? PyValue::list(std::move(out)) : PyValue::tuple(std::move(out)));
}

// The part of the chain that + - * share after the symbolic step.
enum class Arith { Add, Sub, Mul };

// The order of steps decides which kind wins. mpf and symbolic values first, then set difference
// (for - only), integers, complex, Fraction, Fraction with float, sequence concatenation or
// repetition, and plain floats last.
PyResult arith(const PyValue& a, const PyValue& b, Arith op) {
  const char* text = op == Arith::Add ? "+" : op == Arith::Sub ? "-" : "*";
  if (auto r = mpf_binary_op(a, b, text)) return std::move(*r);
  if (auto r = sym_binary_op(a, b, text)) return std::move(*r);
  // - between two lists or sets means set difference, not arithmetic.
  if (op == Arith::Sub) {
    if (auto r = value_set_op(a, b)) return std::move(*r);
  }
  // Integers skip the complex and fraction steps, so int op int never turns into a Fraction.
  if (a.is_integer() && b.is_integer())
    return integer_arith(a, b, op == Arith::Add ? '+' : op == Arith::Sub ? '-' : '*');
  if (auto c = complex_operands(a, b)) {
    auto [x, y] = *c;
    switch (op) {
      case Arith::Add: return PyValue::complex(x.first + y.first, x.second + y.second);
      case Arith::Sub: return PyValue::complex(x.first - y.first, x.second - y.second);
      case Arith::Mul: {
        auto [re, im] = complex_mul(x.first, x.second, y.first, y.second);
        return PyValue::complex(re, im);
      }
    }
  }
  // An integer paired with a Fraction stays exact here. For example, 1 + Fraction(1, 2) gives
  // Fraction(3, 2).
  if (auto r = fraction_arith(a, b, op == Arith::Add ? '+' : op == Arith::Sub ? '-' : '*')) return std::move(*r);
  if (auto f = fraction_float_operands(a, b)) {
    // The operator runs again on the floats, charging its own step.
    PyValue x = PyValue::flt(f->first), y = PyValue::flt(f->second);
    switch (op) {
      case Arith::Add: return value_add(x, y);
      case Arith::Sub: return value_sub(x, y);
      case Arith::Mul: return value_mul(x, y);
    }
  }
  // + between strs, lists or tuples is tried only after every numeric step has passed.
  if (op == Arith::Add) {
    if (auto r = concatenation(a, b)) return std::move(*r);
  }
  if (op == Arith::Mul) {
    if (auto r = repetition(a, b)) return std::move(*r);
  }
  // Mixed int and float pairs, including Mpf kinds that no earlier step claimed, are computed in
  // doubles.
  if (float_operand(a) && float_operand(b)) {
    QZ_TRY(auto f, floats_left_first(a, b));
    switch (op) {
      case Arith::Add: return PyValue::flt(f.first + f.second);
      case Arith::Sub: return PyValue::flt(f.first - f.second);
      case Arith::Mul: return PyValue::flt(f.first * f.second);
    }
  }
  return type_error(text);
}

// Floor division and modulo share one chain; `mod` picks the result.
PyResult floordiv_or_mod(const PyValue& a, const PyValue& b, bool mod) {
  // Both results use floor semantics: the quotient rounds toward negative infinity, and the
  // remainder takes the divisor's sign.
  const char* text = mod ? "%" : "//";
  if (a.is_int_like() && b.is_int_like()) {
    int64_t x = a.int_like(), y = b.int_like();
    if (y == 0) return PyError::zero_division();
    // INT64_MIN // -1 would overflow int64, so its quotient goes through GMP. The modulo of the
    // same pair is 0.
    if (x == std::numeric_limits<int64_t>::min() && y == -1) {
      return mod ? PyValue::integer(0) : value_from_bigint(-to_mpz(a));
    }
    int64_t q = x / y, r = x % y;
    // C++ truncates toward zero. When the remainder's sign differs from the divisor's, one step
    // corrects both. For example, -7 // 2 gives q = -3 and r = -1, which become q = -4 and r = 1.
    if (r != 0 && ((r < 0) != (y < 0))) {
      q -= 1;
      r += y;
    }
    return PyValue::integer(mod ? r : q);
  }
  // GMP's fdiv routines already floor, so no correction step is needed.
  if (auto z = bigint_operands(a, b)) {
    if (z->second == 0) return PyError::zero_division();
    mpz_class out;
    if (mod) {
      mpz_fdiv_r(out.get_mpz_t(), z->first.get_mpz_t(), z->second.get_mpz_t());
    } else {
      mpz_fdiv_q(out.get_mpz_t(), z->first.get_mpz_t(), z->second.get_mpz_t());
    }
    return value_from_bigint(out);
  }
  if (auto q = fraction_operands(a, b)) {
    if (q->second == 0) return PyError::zero_division();
    // The floor of the ratio is the quotient. The modulo is a - b * floor(a / b). For example,
    // Fraction(7, 2) % 1 gives floor 3, then 7/2 - 3 = 1/2.
    mpq_class ratio = q->first / q->second;
    mpz_class fl;
    mpz_fdiv_q(fl.get_mpz_t(), ratio.get_num_mpz_t(), ratio.get_den_mpz_t());
    if (!mod) return value_from_bigint(fl);
    return value_new_fraction(q->first - q->second * mpq_class(fl));
  }
  // A Fraction paired with a float is converted to doubles and reruns this chain through the float
  // branch.
  if (auto f = fraction_float_operands(a, b)) {
    PyValue x = PyValue::flt(f->first), y = PyValue::flt(f->second);
    return floordiv_or_mod(x, y, mod);
  }
  // float_divmod supplies both parts, and mod picks which one is returned.
  if (float_operand(a) && float_operand(b)) {
    QZ_TRY(auto f, floats_left_first(a, b));
    QZ_TRY(auto qr, float_divmod(f.first, f.second));
    return PyValue::flt(mod ? qr.second : qr.first);
  }
  return type_error(text);
}

// The float step of **: both converted to doubles, base first.
PyResult pow_as_floats(const PyValue& a, const PyValue& b, bool fractions_too) {
  // fractions_too lets a Fraction base or exponent take the float route as well. When it is off, a
  // Fraction yields the type error.
  auto ok = [&](const PyValue& v) { return float_operand(v) || (fractions_too && v.is(ValueKind::Fraction)); };
  if (!ok(a) || !ok(b)) return type_error("**");
  QZ_TRY(auto f, floats_left_first(a, b));
  return float_pow(f.first, f.second);
}

PyResult fraction_pow_step(const PyValue& a, const PyValue& b) {
  std::optional<int64_t> e;
  // The exponent must be an int or a Fraction with denominator 1 for the exact path. Any other
  // exponent leads to floats or a type error.
  if (b.is_int_like()) {
    e = b.int_like();
  } else if (b.is(ValueKind::Fraction) && b.frac().get_den() == 1) {
    QZ_TRY(int64_t v, fraction_exponent_i64(b.frac()));
    e = v;
  }
  if (!e) {
    bool numeric_base = a.is_real_plain() || a.is(ValueKind::Fraction) || a.is(ValueKind::Mpf);
    return numeric_base ? pow_as_floats(a, b, true) : type_error("**");
  }
  // A non-negative integer power goes back through value_pow, which uses the integer paths. A
  // negative one becomes an exact Fraction: 2 ** Fraction(-2) gives 1/4.
  if (a.is_integer()) {
    if (*e >= 0) return value_pow(a, PyValue::integer(*e));
    return fraction_pow_int(mpq_class(to_mpz(a)), *e);
  }
  // A float base with an integral Fraction exponent is still computed in doubles.
  if (a.is(ValueKind::Float)) return pow_as_floats(a, b, true);
  if (a.is(ValueKind::Fraction)) return fraction_pow_int(a.frac(), *e);
  return type_error("**");
}

// Powers of two int64 values. A negative exponent gives a float, as Python's int ** negative int
// does, and 0 to a negative power is a ZeroDivisionError.
PyResult int_pow(int64_t x, int64_t n) {
  if (n < 0) {
    if (x == 0) return PyError::zero_division();
    return float_pow(static_cast<double>(x), static_cast<double>(n));
  }
  // The bases -1, 0 and 1 never grow, so they are answered for any exponent before the size guard.
  if (x == -1) return PyValue::integer(n % 2 == 0 ? 1 : -1);
  if (x == 0) return PyValue::integer(n == 0 ? 1 : 0);
  if (x == 1) return PyValue::integer(1);
  // For |x| >= 2, x ** n has at least n + 1 bits, so an exponent of 2^32 or more is over any
  // limit.
  if (n >= (int64_t{1} << 32)) return int_size_limit_error();  // at least 2^32 bits
  // |x| >= 2 here, so a square that overflows while bits remain means the power does too.
  int64_t r = 1, p = x;
  // Square-and-multiply over the exponent's bits. For 3 ** 5, m = 5 gives r = 3 and p = 9; m = 2
  // gives p = 81; m = 1 gives r = 243.
  for (uint64_t m = static_cast<uint64_t>(n);;) {
    // Any int64 overflow abandons the partial result and recomputes the whole power exactly
    // through bigint_pow.
    if ((m & 1) && __builtin_mul_overflow(r, p, &r)) return bigint_pow(mpz_class(static_cast<long>(x)), n);
    m >>= 1;
    if (m == 0) break;
    if (__builtin_mul_overflow(p, p, &p)) return bigint_pow(mpz_class(static_cast<long>(x)), n);
  }
  return PyValue::integer(r);
}

// The modulus sqrt(x^2 + y^2) is taken through the shared vector_norm routine rather than squaring
// directly.
double modulus2(double x, double y) {
  const double parts[] = {x, y};
  return vector_norm(parts);
}

// Attribute lookups that fail report a TypeError with this wording, not an AttributeError.
PyError no_attribute(const char* name) { return PyError::type(std::string("object has no attribute '") + name + "'"); }

}  // namespace

// ---- + - * / ----

// Operands that no step before the plain-number steps can claim (no big int,
// Fraction, complex, mpf, symbolic or sequence): the common case, answered directly.
inline bool small_number(const PyValue& v) { return v.is_int_like() || v.is(ValueKind::Float); }
// Call this only after small_number holds. An int-like value is widened to double, which can round
// integers beyond 2^53.
inline double small_to_double(const PyValue& v) {
  return v.is(ValueKind::Float) ? v.as_float() : static_cast<double>(v.int_like());
}

// Every operator call first takes a work step. Once the budget is spent, the call fails before
// looking at the operands.
PyResult value_add(const PyValue& a, const PyValue& b) {
  if (!take_work_step()) return PyError::unsupported("work limit");
  // The int + int fast path returns directly without overflow. On overflow it falls to
  // integer_arith, which widens to a big int.
  if (a.is(ValueKind::Int) && b.is(ValueKind::Int)) {
    int64_t r;
    if (!__builtin_add_overflow(a.as_int(), b.as_int(), &r)) return PyValue::integer(r);
  }
  if (a.is_integer() && b.is_integer()) return integer_arith(a, b, '+');
  // Exactly one side is a float here, since two int-like values were handled above. The mixed pair
  // is added in doubles.
  if (small_number(a) && small_number(b) && !(a.is_int_like() && b.is_int_like()))
    return PyValue::flt(small_to_double(a) + small_to_double(b));
  return arith(a, b, Arith::Add);
}

PyResult value_sub(const PyValue& a, const PyValue& b) {
  if (!take_work_step()) return PyError::unsupported("work limit");
  if (a.is(ValueKind::Int) && b.is(ValueKind::Int)) {
    int64_t r;
    if (!__builtin_sub_overflow(a.as_int(), b.as_int(), &r)) return PyValue::integer(r);
  }
  if (a.is_integer() && b.is_integer()) return integer_arith(a, b, '-');
  if (small_number(a) && small_number(b) && !(a.is_int_like() && b.is_int_like()))
    return PyValue::flt(small_to_double(a) - small_to_double(b));
  return arith(a, b, Arith::Sub);
}

PyResult value_mul(const PyValue& a, const PyValue& b) {
  if (!take_work_step()) return PyError::unsupported("work limit");
  if (a.is(ValueKind::Int) && b.is(ValueKind::Int)) {
    int64_t r;
    if (!__builtin_mul_overflow(a.as_int(), b.as_int(), &r)) return PyValue::integer(r);
  }
  if (a.is_integer() && b.is_integer()) return integer_arith(a, b, '*');
  if (small_number(a) && small_number(b) && !(a.is_int_like() && b.is_int_like()))
    return PyValue::flt(small_to_double(a) * small_to_double(b));
  return arith(a, b, Arith::Mul);
}

// True division always produces a float or complex for numbers. The exceptions are Fraction
// operands, which stay exact, and mpf or symbolic values, which go to their own steps.
PyResult value_truediv(const PyValue& a, const PyValue& b) {
  if (!take_work_step()) return PyError::unsupported("work limit");
  // Any pair of ints, bools and floats is divided in doubles. Only the divisor is checked for
  // zero, so 1 / 0.0 is an error, not inf.
  if (small_number(a) && small_number(b)) {
    double y = small_to_double(b);
    if (y == 0.0) return PyError::zero_division();
    return PyValue::flt(small_to_double(a) / y);
  }
  if (auto r = mpf_binary_op(a, b, "/")) return std::move(*r);
  if (auto r = sym_binary_op(a, b, "/")) return std::move(*r);
  if (auto c = complex_operands(a, b)) {
    bool zero = false;
    auto [re, im] = complex_div_raw(c->first.first, c->first.second, c->second.first, c->second.second, &zero);
    if (zero) return PyError::zero_division();
    return PyValue::complex(re, im);
  }
  if (auto r = fraction_arith(a, b, '/')) return std::move(*r);
  if (auto f = fraction_float_operands(a, b)) return value_truediv(PyValue::flt(f->first), PyValue::flt(f->second));
  // Big integer quotients are formed exactly as a rational before a single rounding to double,
  // avoiding the large error of converting each operand separately.
  if (auto z = bigint_operands(a, b)) {
    if (z->second == 0) return PyError::zero_division();
    // canonicalize reduces the fraction and moves the sign to the numerator, which mpq requires
    // before rational_to_double reads it.
    mpq_class q(z->first, z->second);
    q.canonicalize();
    double d = rational_to_double(q);
    if (std::isinf(d)) return PyError::overflow();
    // A zero quotient keeps the sign the operands give it, as 0 / -3 does: 0 / -10**25 is -0.0.
    if (d == 0.0 && (sgn(z->first) < 0) != (sgn(z->second) < 0)) d = -0.0;
    // A quotient too small for a double rounds to zero; its sign is set by the adjusted line
    // above.
    return PyValue::flt(d);
  }
  if (float_operand(a) && float_operand(b)) {
    // The divisor is looked at first: a zero divisor wins over a dividend that cannot convert.
    QZ_TRY(double y, value_to_f64(b));
    // Dividing by zero fails before the dividend is converted, so that error wins.
    if (y == 0.0) return PyError::zero_division();
    QZ_TRY(double x, value_to_f64(a));
    return PyValue::flt(x / y);
  }
  return type_error("/");
}

// Complex division scaled by the larger part of the divisor. This avoids squaring br and bi, which
// could overflow for large divisors.
std::pair<double, double> complex_div_raw(double ar, double ai, double br, double bi, bool* zero) {
  if (zero) *zero = false;
  double abs_br = std::fabs(br), abs_bi = std::fabs(bi);
  // When |br| >= |bi| and br is 0, both parts are 0, so the divisor is zero and zero is set.
  if (abs_br >= abs_bi) {
    if (br == 0.0) {
      if (zero) *zero = true;
      return {0.0, 0.0};
    }
    // For example, (1 + 2i) / (2 + 0i) gives ratio 0 and denom 2, producing (0.5, 1).
    double ratio = bi / br;
    double denom = br + bi * ratio;
    return {(ar + ai * ratio) / denom, (ai - ar * ratio) / denom};
  }
  // Here |bi| > |br| >= 0, so bi is nonzero and the ratio is finite.
  if (abs_bi >= abs_br) {
    double ratio = br / bi;
    double denom = br * ratio + bi;
    return {(ar * ratio + ai) / denom, (ai * ratio - ar) / denom};
  }
  // Both comparisons fail only when a NaN is among the divisor's parts. The result is then NaN in
  // both parts.
  double nan = std::numeric_limits<double>::quiet_NaN();
  return {nan, nan};
}

// Exact x - y for int64 inputs whose difference may not fit, returned normalised through
// value_from_bigint.
PyResult int_sub_wide(int64_t x, int64_t y) {
  return value_from_bigint(mpz_class(static_cast<long>(x)) - mpz_class(static_cast<long>(y)));
}

// ---- sets ----

OptResult value_set_op(const PyValue& a, const PyValue& b) {
  // Applies only when both sides are lists or sets. The result is always a set, even for two
  // lists.
  auto list_or_set = [](const PyValue& v) { return v.is(ValueKind::List) || v.is(ValueKind::Set); };
  if (!list_or_set(a) || !list_or_set(b)) return std::nullopt;
  // Both sides are copied first, so a receiver used on both sides is read safely.
  ValueVec left = a.items();
  ValueVec right = b.items();
  ValueVec kept;
  for (auto& x : left) {
    bool found = std::any_of(right.begin(), right.end(), [&](const PyValue& y) { return value_eq(x, y); });
    if (!found) kept.push_back(std::move(x));
  }
  // Only left's survivors are deduplicated. For example, [1, 1, 2] - [2] gives {1}.
  return PyResult(PyValue::set(unique_values(std::move(kept))));
}

// Builds a set from any iterable value_to_vec accepts, keeping the first occurrence of each value
// in order.
PyResult value_to_set(const PyValue& v) {
  QZ_TRY(ValueVec items, value_to_vec(v));
  return PyValue::set(unique_values(std::move(items)));
}

// Each value is kept only if no equal value was kept before it, so the order is first occurrence.
// The cost is quadratic in the length.
ValueVec unique_values(ValueVec items) {
  ValueVec kept;
  kept.reserve(items.size());
  for (auto& x : items) {
    bool seen = std::any_of(kept.begin(), kept.end(), [&](const PyValue& y) { return value_eq(x, y); });
    if (!seen) kept.push_back(std::move(x));
  }
  return kept;
}

// ---- // % ----

PyResult value_floordiv(const PyValue& a, const PyValue& b) { return floordiv_or_mod(a, b, false); }

// Floor division and modulo share one chain, so both raise the same errors for the same operand
// kinds.
PyResult value_mod(const PyValue& a, const PyValue& b) { return floordiv_or_mod(a, b, true); }

// Returns (floor quotient, modulo) with Python's float rules: the modulo takes the divisor's sign,
// and a zero modulo keeps the divisor's sign as well.
Res<std::pair<double, double>> float_divmod(double x, double y) {
  if (y == 0.0) return PyError::zero_division();
  double mod = std::fmod(x, y);
  // (x - mod) / y is nearly an integer. It is rounded to the nearest integer below.
  double div = (x - mod) / y;
  if (mod != 0.0) {
    // fmod follows the dividend's sign. For 7 and -2, fmod gives 1, so mod becomes -1 and div
    // becomes -4.
    if ((y < 0.0 && mod > 0.0) || (y > 0.0 && mod < 0.0)) {
      mod += y;
      div -= 1.0;
    }
  } else {
    // A zero remainder takes the divisor's sign, so 6 % -3 gives -0.0.
    mod = std::copysign(0.0, y);
  }
  double q;
  if (div != 0.0) {  // also NaN
    q = std::floor(div);
    // Rounds div to the nearest integer, correcting rounding error in the division. A fractional
    // part above one half goes up.
    if (div - q > 0.5) q += 1.0;
  } else {
    // A zero quotient takes the sign of the true quotient x / y, so 0.5 // 2 gives 0.0 and -0.5 //
    // 2 gives -0.0.
    q = std::copysign(0.0, x / y);
  }
  return std::pair<double, double>(q, mod);
}

// ---- ** ----

PyResult value_pow(const PyValue& a, const PyValue& b) {
  // The order decides the kind of the result: mpf and symbolic first, then complex, then any
  // Fraction, int64 pairs, big ints, and floats last.
  if (auto r = mpf_binary_op(a, b, "**")) return std::move(*r);
  if (auto r = sym_binary_op(a, b, "**")) return std::move(*r);
  if (auto c = complex_operands(a, b)) return complex_pow(c->first.first, c->first.second, c->second.first, c->second.second);
  // Any Fraction operand goes to the exact-or-float step, even when the other side is a float.
  if (a.is(ValueKind::Fraction) || b.is(ValueKind::Fraction)) return fraction_pow_step(a, b);
  if (a.is_int_like() && b.is_int_like()) return int_pow(a.int_like(), b.int_like());
  if (auto z = bigint_operands(a, b)) {
    const mpz_class& x = z->first;
    const mpz_class& n = z->second;
    // A negative big exponent gives a float, as an int64 negative exponent does in int_pow.
    if (n < 0) return pow_as_floats(a, b, false);
    if (x == 0) return PyValue::integer(0);
    if (x == 1) return PyValue::integer(1);
    if (x == -1) return PyValue::integer(mpz_even_p(n.get_mpz_t()) ? 1 : -1);
    // Bases 0, 1 and -1 were answered above, so only larger bases reach this check on the
    // exponent's size.
    if (!mpz_fits_ulong_p(n.get_mpz_t())) return beyond_64_bits();
    return bigint_pow(x, mpz_get_ui(n.get_mpz_t()));
  }
  // Anything not claimed above, including int ** float, is computed in doubles or rejected as a
  // type error.
  return pow_as_floats(a, b, false);
}

// Float power following Python's rules. The order of the checks decides the NaN and zero cases.
PyResult float_pow(double x, double y) {
  // x ** 0 is 1.0 for any x, including NaN and infinities.
  if (y == 0.0) return PyValue::flt(1.0);
  if (std::isnan(x)) return PyValue::flt(x);
  // A NaN exponent gives NaN except with base 1.0, which stays 1.0.
  if (std::isnan(y)) return PyValue::flt(x == 1.0 ? 1.0 : y);
  // 0.0 to a finite negative power is a ZeroDivisionError, not inf.
  if (std::isfinite(y) && y < 0.0 && x == 0.0) return PyError::zero_division();
  // An infinite base stays real, as in Python: (-inf) ** 0.5 is inf and (-inf) ** -0.5 is 0.0
  // (the C library's pow gives both); the complex road would give (inf+infj).
  if (x < 0.0 && std::isfinite(x) && std::isfinite(y) && y != std::floor(y)) {
    // A finite negative base with a non-integral exponent has a complex result. For example,
    // (-8.0) ** 0.5 goes to complex_pow.
    return complex_pow(x, 0.0, y, 0.0);
  }
  double r = std::pow(x, y);
  // An infinite result from finite inputs is reported as an overflow. Infinite inputs may yield
  // inf silently.
  if (std::isfinite(x) && std::isfinite(y) && std::isinf(r)) return PyError::overflow();
  return PyValue::flt(r);
}

// Complex power. Integral real exponents up to 100 in magnitude use repeated multiplication; other
// exponents use the polar form.
PyResult complex_pow(double ar, double ai, double br, double bi) {
  double rr = 0.0, ri = 0.0;
  // The exact path keeps results like (1 + 1j) ** 2 = 2j free of the rounding that trigonometric
  // functions introduce.
  if (bi == 0.0 && br == std::floor(br) && std::fabs(br) <= 100.0) {
    int n = static_cast<int>(br);
    // powu walks the bits of k, multiplying into r on set bits and squaring p each time. For k = 0
    // the loop never runs, leaving (1, 0).
    auto powu = [&](unsigned k) {
      std::pair<double, double> r{1.0, 0.0}, p{ar, ai};
      for (unsigned mask = 1; mask <= k; mask <<= 1) {
        if (k & mask) r = complex_mul(r.first, r.second, p.first, p.second);
        p = complex_mul(p.first, p.second, p.first, p.second);
      }
      return r;
    };
    // Exponents of zero or below take the reciprocal path, and zero gives 1 / 1 = (1, 0).
    if (n >= 1) {
      std::tie(rr, ri) = powu(static_cast<unsigned>(n));
    } else {
      // z ** -n is computed as 1 / z ** n. A zero base makes the division report zero.
      auto p = powu(static_cast<unsigned>(-n));
      bool zero = false;
      std::tie(rr, ri) = complex_div_raw(1.0, 0.0, p.first, p.second, &zero);
      if (zero) return PyError::zero_division();
    }
  } else if (ar == 0.0 && ai == 0.0) {
    // A zero base with a positive real exponent leaves the result at 0.
    if (br < 0.0 || bi != 0.0) return PyError::zero_division();  // a NaN bi counts as non-zero
  } else {
    // Polar form: the magnitude is |a| ** br divided by e ** (arg * bi), and the phase is arg * br
    // plus bi * ln|a|.
    double vabs = std::hypot(ar, ai);
    double len = std::pow(vabs, br);
    double at = std::atan2(ai, ar);
    double phase = at * br;
    if (bi != 0.0) {
      len /= std::exp(at * bi);
      phase += bi * std::log(vabs);
    }
    rr = len * std::cos(phase);
    ri = len * std::sin(phase);
  }
  // Python reports only an infinite part as an overflow and lets a NaN part through, so
  // (1e308+1e308j) ** 3 is (nan+nanj) there; a NaN from finite inputs is an overflow here too.
  bool inputs_finite = std::isfinite(ar) && std::isfinite(ai) && std::isfinite(br) && std::isfinite(bi);
  // Overflow is checked once, after all three paths, and only for finite inputs.
  if (inputs_finite && (!std::isfinite(rr) || !std::isfinite(ri))) return PyError::overflow();
  return PyValue::complex(rr, ri);
}

// Exact big integer power with the size checked before any allocation.
PyResult bigint_pow(const mpz_class& x, uint64_t n) {
  if (x == 0) return PyValue::integer(n == 0 ? 1 : 0);
  if (x == 1) return PyValue::integer(1);
  if (x == -1) return PyValue::integer(n % 2 == 0 ? 1 : -1);
  // For |x| >= 2, grow is at least 1, and x ** n has at least n * grow + 1 bits. Refusing n >
  // kMaxIntBits / grow keeps results within the limit.
  uint64_t grow = mpz_sizeinbase(x.get_mpz_t(), 2) - 1;  // >= 1 for |x| >= 2
  if (n > kMaxIntBits / grow) return int_size_limit_error();
  mpz_class r;
  mpz_pow_ui(r.get_mpz_t(), x.get_mpz_t(), n);
  return value_from_bigint(r);
}

PyResult fraction_pow_int(const mpq_class& r, int64_t e) {
  // The exponent is bounded in both directions before any powering.
  if (e < -kMaxExactPower || e > kMaxExactPower) return PyError::unsupported("an exact power beyond 100000");
  // Zero to a negative power would need 1 / 0.
  if (e < 0 && sgn(r) == 0) return PyError::zero_division();
  // The magnitude of the exponent, used by both paths. A negative e swaps the numerator's and
  // denominator's roles instead.
  unsigned long k = static_cast<unsigned long>(e < 0 ? -e : e);
  // Powers of coprime numerator and denominator stay coprime: already in lowest terms.
  if (mpz_fits_slong_p(r.get_num_mpz_t()) && mpz_fits_slong_p(r.get_den_mpz_t())) {
    // Both powers in machine words when they fit.
    auto power = [k](int64_t base) -> std::optional<int64_t> {
      // Repeated multiplication with an overflow check on each step. Any overflow gives nullopt,
      // which sends the work to GMP.
      int64_t p = 1;
      for (unsigned long i = 0; i < k; ++i)
        if (__builtin_mul_overflow(p, base, &p)) return std::nullopt;
      return p;
    };
    int64_t num = mpz_get_si(r.get_num_mpz_t()), den = mpz_get_si(r.get_den_mpz_t());
    // At most 64 multiplications per power on the word path. Larger exponents go straight to GMP.
    if (k <= 64) {
      auto pn = power(e >= 0 ? num : den), pd = power(e >= 0 ? den : num);
      // INT64_MIN is rejected because negating it below would overflow.
      if (pn && pd && *pd != INT64_MIN) {
        int64_t n = *pn, d = *pd;
        // For example, (-2/3) ** -3 gives pn = 3^3 = 27 and pd = (-2)^3 = -8. The sign then moves
        // up, giving -27/8.
        if (d < 0) {  // the inverse of a negative number: its sign moves to the numerator (n > 0 here)
          n = -n;
          d = -d;
        }
        return make_fraction([&](mpq_ptr out) { set_small_rational(out, SmallRational{n, d}); });
      }
    }
  }
  // The GMP path for large parts or large exponents writes the numerator and denominator directly
  // into the new fraction.
  return make_fraction([&](mpq_ptr out) {
    mpz_srcptr num = r.get_num_mpz_t(), den = r.get_den_mpz_t();
    if (e >= 0) {
      mpz_pow_ui(mpq_numref(out), num, k);
      mpz_pow_ui(mpq_denref(out), den, k);
      return;
    }
    // The inverse, its sign moved to the numerator.
    mpz_pow_ui(mpq_numref(out), den, k);
    mpz_pow_ui(mpq_denref(out), num, k);
    // A negative numerator raised to an odd power lands in the denominator. Both parts are negated
    // to keep the denominator positive.
    if (mpz_sgn(mpq_denref(out)) < 0) {
      mpz_neg(mpq_denref(out), mpq_denref(out));
      mpz_neg(mpq_numref(out), mpq_numref(out));
    }
  });
}

// Reads an integral Fraction as an int64 exponent. A non-integral value is a type error, and one
// beyond a long is refused.
Res<int64_t> fraction_exponent_i64(const mpq_class& r) {
  if (r.get_den() != 1) return PyError::type("an integer is required");
  if (!mpz_fits_slong_p(r.get_num_mpz_t())) return beyond_64_bits();
  return static_cast<int64_t>(mpz_get_si(r.get_num_mpz_t()));
}

// ---- unary ----

PyResult value_neg(const PyValue& x) {
  // Negation keeps the kind, except for bool, which becomes int, and INT64_MIN, which becomes a
  // big int.
  switch (x.kind()) {
    case ValueKind::Bool: return PyValue::integer(-x.int_like());
    case ValueKind::Int:
      // -INT64_MIN is 2^63, which has no int64 form, so it is computed as a big int.
      if (x.as_int() == std::numeric_limits<int64_t>::min()) return value_from_bigint(-to_mpz(x));
      return PyValue::integer(-x.as_int());
    case ValueKind::BigInt: return value_from_bigint(-x.bigint());
    case ValueKind::Float: return PyValue::flt(-x.as_float());
    case ValueKind::Complex: return PyValue::complex(-x.re(), -x.im());
    case ValueKind::Fraction: return make_fraction([&](mpq_ptr r) { mpq_neg(r, x.frac().get_mpq_t()); });
    case ValueKind::Expr:
    case ValueKind::Poly: return sym_negate(x);
    case ValueKind::Mpf: return mpf_neg(x);
    default: return type_error("unary -");
  }
}

// abs keeps the kind for real numbers and gives a float for a complex value.
PyResult value_abs(const PyValue& x) {
  switch (x.kind()) {
    case ValueKind::Bool: return PyValue::integer(x.int_like());
    case ValueKind::Int:
      if (x.as_int() == std::numeric_limits<int64_t>::min()) return value_from_bigint(-to_mpz(x));
      return PyValue::integer(x.as_int() < 0 ? -x.as_int() : x.as_int());
    case ValueKind::BigInt: return value_from_bigint(abs(x.bigint()));
    case ValueKind::Float: return PyValue::flt(std::fabs(x.as_float()));
    case ValueKind::Complex: {
      double re = x.re(), im = x.im();
      // An infinite part wins over NaN, so abs(complex(inf, nan)) is inf, following Python.
      if (std::isinf(re) || std::isinf(im)) return PyValue::flt(std::numeric_limits<double>::infinity());
      if (std::isnan(re) || std::isnan(im)) return PyValue::flt(std::numeric_limits<double>::quiet_NaN());
      // The modulus comes from the shared norm routine. Only an infinite result from finite parts
      // is an overflow.
      double m = modulus2(re, im);
      if (std::isinf(m)) return PyError::overflow();
      return PyValue::flt(m);
    }
    case ValueKind::Fraction: return make_fraction([&](mpq_ptr r) { mpq_abs(r, x.frac().get_mpq_t()); });
    case ValueKind::Mpf: return mpf_abs(x);
    default: return type_error("abs");
  }
}

// Floors like Python's >>, so -3 >> 1 is -2, for both int64 and GMP values.
PyResult value_rshift_one(const PyValue& x) {
  if (x.is_int_like()) return PyValue::integer(x.int_like() >> 1);  // arithmetic: floors
  if (x.is(ValueKind::BigInt)) {
    mpz_class out;
    mpz_fdiv_q_2exp(out.get_mpz_t(), x.bigint().get_mpz_t(), 1);
    return value_from_bigint(out);
  }
  return type_error(">>");
}

PyResult value_and_one(const PyValue& x) {
  if (x.is_int_like()) return PyValue::integer(x.int_like() & 1);
  // Only the lowest bit is needed, so a big int answers through mpz_odd_p without computing a big
  // result.
  if (x.is(ValueKind::BigInt)) return PyValue::integer(mpz_odd_p(x.bigint().get_mpz_t()) ? 1 : 0);
  return type_error("&");
}

// ---- slices, attributes, item assignment ----

PyResult value_slice(const PyValue& seq, std::optional<int64_t> start, std::optional<int64_t> stop) {
  // Python slice bounds without a step. Negatives count from the end and everything is clamped
  // into [0, n]. For n = 5, start -2 gives [3, 5). A stop before the start gives an empty slice,
  // because e is raised to s.
  auto bounds = [&](int64_t n) {
    int64_t s = 0, e = n;
    if (start) {
      s = *start < 0 ? *start + n : *start;
      s = std::clamp<int64_t>(s, 0, n);
    }
    if (stop) {
      e = *stop < 0 ? *stop + n : *stop;
      e = std::clamp<int64_t>(e, 0, n);
    }
    return std::pair<int64_t, int64_t>(s, std::max(s, e));
  };
  // Strings are sliced by character. utf8_offset turns character counts into byte offsets, so
  // multibyte characters are never split.
  if (seq.is(ValueKind::Str)) {
    auto [s, e] = bounds(static_cast<int64_t>(seq.text_chars()));
    std::string_view t = seq.text();
    size_t from = utf8_offset(t, static_cast<size_t>(s));
    size_t to = from + utf8_offset(t.substr(from), static_cast<size_t>(e - s));
    return PyValue::str(std::string(t.substr(from, to - from)));
  }
  // The kind is preserved, so a tuple gives a tuple and a list gives a list.
  if (seq.is(ValueKind::List) || seq.is(ValueKind::Tuple)) {
    const ValueVec& items = seq.items();
    auto [s, e] = bounds(static_cast<int64_t>(items.size()));
    ValueVec out(items.begin() + s, items.begin() + e);
    if (seq.is(ValueKind::Tuple)) return PyValue::tuple(std::move(out));
    return PyValue::list(std::move(out));
  }
  // Any other iterable is collected first and sliced into a new list.
  QZ_TRY(ValueVec items, value_to_vec(seq));
  auto [s, e] = bounds(static_cast<int64_t>(items.size()));
  ValueVec out(std::make_move_iterator(items.begin() + s), std::make_move_iterator(items.begin() + e));
  return PyValue::list(std::move(out));
}

// These attributes exist only for numbers. Bool becomes int, and integers and floats return
// themselves.
PyResult value_real(const PyValue& x) {
  if (x.is(ValueKind::Bool)) return PyValue::integer(x.int_like());
  if (x.is_integer() || x.is(ValueKind::Float)) return x;
  if (x.is(ValueKind::Complex)) return PyValue::flt(x.re());
  return no_attribute("real");
}

PyResult value_imag(const PyValue& x) {
  if (x.is_integer()) return PyValue::integer(0);
  if (x.is(ValueKind::Float)) return PyValue::flt(0.0);
  if (x.is(ValueKind::Complex)) return PyValue::flt(x.im());
  return no_attribute("imag");
}

// A Fraction's numerator and denominator come from its stored reduced form.
PyResult value_numerator(const PyValue& x) {
  if (x.is(ValueKind::Bool)) return PyValue::integer(x.int_like());
  if (x.is_integer()) return x;
  if (x.is(ValueKind::Fraction)) return value_from_bigint(x.frac().get_num());
  return no_attribute("numerator");
}

PyResult value_denominator(const PyValue& x) {
  if (x.is_integer()) return PyValue::integer(1);
  if (x.is(ValueKind::Fraction)) return value_from_bigint(x.frac().get_den());
  return no_attribute("denominator");
}

// Item assignment for lists, by integer index, and for dicts, by key. Any other container is a
// type error.
Status value_setitem(const PyValue& container, const PyValue& key, PyValue value) {
  if (container.is(ValueKind::List)) {
    // A big int index is refused as too wide before the generic type check.
    if (key.is(ValueKind::BigInt)) return beyond_64_bits();
    if (!key.is_int_like()) return PyError::type("an integer is required");
    ValueVec& items = container.items();
    int64_t n = static_cast<int64_t>(items.size());
    int64_t i = key.int_like();
    // A negative index counts from the end once. Anything still outside [0, n) is an IndexError,
    // with no growth.
    if (i < 0) i += n;
    if (i < 0 || i >= n) return PyError::index();
    items[static_cast<size_t>(i)] = std::move(value);
    return ok_status();
  }
  if (container.is(ValueKind::Dict)) {
    DictEntries& entries = container.entries();
    // An existing equal key has its value replaced in place, keeping the dict's order.
    for (auto& entry : entries) {
      if (value_eq(entry.first, key)) {
        entry.second = std::move(value);
        return ok_status();
      }
    }
    // A new key is appended, so insertion order is kept in the entries vector.
    entries.emplace_back(key, std::move(value));
    return ok_status();
  }
  return PyError::type("object does not support item assignment");
}

}  // namespace qz
