// Values: construction, truthiness, integer normalisation, work budget, error texts.
#include <mpfr.h>

#include <cmath>
#include <cstdio>

#include "qz/runtime/value.hpp"
#include "qz/runtime/utf8.hpp"

namespace qz {

// Indexed by the numeric value of ValueKind, so the entries must follow the enum's order. Int and
// BigInt both read as int in messages.
const char* type_name(ValueKind k) {
  static const char* const names[] = {"NoneType", "bool",  "int",      "int",        "float",    "complex",
                                      "Fraction", "str",   "list",     "tuple",      "dict",     "set",
                                      "function", "re.Pattern", "re.Match", "Expr", "Poly", "mpf"};
  return names[static_cast<int>(k)];
}

const char* error_kind_name(ErrorKind k) {
  static const char* const names[] = {"Value", "ZeroDivision", "Overflow", "Type",
                                      "Key",   "Index",        "Unsupported", "Other"};
  return names[static_cast<int>(k)];
}

// ZeroDivision, Overflow and Index come out as the bare kind name. The rest come out as
// Kind("text") with quotes, backslashes, tab, CR and LF escaped, so a Value error with text a"b
// gives Value("a\"b").
std::string PyError::debug() const {
  std::string out = error_kind_name(kind);
  if (kind == ErrorKind::ZeroDivision || kind == ErrorKind::Overflow || kind == ErrorKind::Index) return out;
  out += "(\"";
  size_t i = 0;
  while (i < message.size()) {
    char32_t c = utf8_next(message, i);
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\t': out += "\\t"; break;
      case '\r': out += "\\r"; break;
      case '\n': out += "\\n"; break;
      default:
        if (c < 0x20 || c == 0x7F || (c >= 0x80 && c < 0xA0)) {
          char buf[16];
          std::snprintf(buf, sizeof buf, "\\u{%x}", static_cast<unsigned>(c));
          out += buf;
        } else {
          utf8_append(out, c);
        }
    }
  }
  out += "\")";
  return out;
}

// Drops one reference and deletes the object at the last one, so each holder must call this
// exactly once.
void PyValue::unref(Obj* p) noexcept {
  if (--p->refs == 0) delete p;
}

PyValue PyValue::fraction(mpq_class q) { return from_obj(ValueKind::Fraction, new FractionObj(std::move(q))); }
// The code point count is computed once here and stored with the text.
PyValue PyValue::str(std::string s) {
  size_t n = utf8_count(s);
  return from_obj(ValueKind::Str, new StrObj(std::move(s), n));
}
namespace {
PyValue seq(ValueKind k, ValueVec items) {
  auto* o = new SeqObj();
  o->items = std::move(items);
  return PyValue::from_obj(k, o);
}
}  // namespace
PyValue PyValue::list(ValueVec items) { return seq(ValueKind::List, std::move(items)); }
PyValue PyValue::tuple(ValueVec items) { return seq(ValueKind::Tuple, std::move(items)); }
PyValue PyValue::set(ValueVec items) { return seq(ValueKind::Set, std::move(items)); }
PyValue PyValue::dict(DictEntries entries) {
  auto* o = new DictObj();
  o->entries = std::move(entries);
  return from_obj(ValueKind::Dict, o);
}
PyValue PyValue::function(NativeFn f) { return from_obj(ValueKind::Function, new FunctionObj(std::move(f))); }

PyValue value_new_str(std::string_view utf8) { return PyValue::str(std::string(utf8)); }
PyValue value_new_list(ValueVec items) { return PyValue::list(std::move(items)); }
PyValue value_new_tuple(ValueVec items) { return PyValue::tuple(std::move(items)); }
PyValue value_new_dict(DictEntries entries) { return PyValue::dict(std::move(entries)); }
PyValue value_new_float_list(std::span<const double> xs) {
  ValueVec v;
  v.reserve(xs.size());
  for (double x : xs) v.push_back(PyValue::flt(x));
  return PyValue::list(std::move(v));
}
PyValue value_new_fraction(mpq_class q) { return PyValue::fraction(std::move(q)); }
size_t utf8_char_count(std::string_view s) { return utf8_count(s); }

// A value that fits a long, zero included, becomes an inline Int. A value with at most
// kInlineLimbs limbs has its limbs copied into the object and sealed with their count and sign. A
// longer value is kept as a copied mpz_class.
PyValue value_from_bigint(const mpz_class& z) {
  mpz_srcptr p = z.get_mpz_t();
  if (mpz_fits_slong_p(p)) return PyValue::integer(mpz_get_si(p));
  size_t n = mpz_size(p);
  if (n > BigIntObj::kInlineLimbs) return PyValue::from_obj(ValueKind::BigInt, new BigIntObj(z));
  auto* obj = new BigIntObj();
  mpn_copyi(obj->limbs, mpz_limbs_read(p), static_cast<mp_size_t>(n));
  obj->seal(static_cast<mp_size_t>(n), mpz_sgn(p) < 0);
  return PyValue::from_obj(ValueKind::BigInt, obj);
}

// Same normalisation, but a value too big for a long always moves its storage into the object.
PyValue value_from_bigint(mpz_class&& z) {
  if (mpz_fits_slong_p(z.get_mpz_t())) return PyValue::integer(mpz_get_si(z.get_mpz_t()));
  return PyValue::from_obj(ValueKind::BigInt, new BigIntObj(std::move(z)));
}

PyError int_size_limit_error() {
  return PyError::unsupported("an integer beyond the limit of " + std::to_string(kMaxIntBits) + " bits");
}

PyResult value_from_bigint_checked(const mpz_class& z) {
  // The bit length is checked before any object is built, so a value over kMaxIntBits bits is
  // refused with the Unsupported error.
  if (mpz_sizeinbase(z.get_mpz_t(), 2) > kMaxIntBits && z != 0) return int_size_limit_error();
  return value_from_bigint(z);
}

bool value_truth(const PyValue& v) {
  switch (v.kind()) {
    case ValueKind::None: return false;
    case ValueKind::Bool: return v.as_bool();
    case ValueKind::Int: return v.as_int() != 0;
    // value_from_bigint stores every value that fits a long as Int, so a BigInt made there is
    // never zero.
    case ValueKind::BigInt: return true;
    case ValueKind::Float: return v.as_float() != 0.0;
    case ValueKind::Complex: return v.re() != 0.0 || v.im() != 0.0;
    case ValueKind::Fraction: return sgn(v.frac()) != 0;
    case ValueKind::Str: return !v.text().empty();
    case ValueKind::List:
    case ValueKind::Tuple:
    case ValueKind::Set: return !v.items().empty();
    case ValueKind::Dict: return !v.entries().empty();
    case ValueKind::Function:
    case ValueKind::Pattern:
    case ValueKind::Match: return true;
    // An expression is false only when it reduces to a known rational equal to zero. One with no
    // rational value counts as true.
    case ValueKind::Expr: {
      auto q = sym_rational(v);
      return !(q && sgn(*q) == 0);
    }
    case ValueKind::Poly: return poly_truth(v);
    case ValueKind::Mpf: return mpf_truth(v);
  }
  return true;
}

// Each thread keeps its own budget, so work counted on one thread never limits another.
WorkBudget& work_budget() {
  thread_local WorkBudget budget;
  return budget;
}

Status work_step() {
  if (!take_work_step()) return PyError::unsupported("work limit");
  return ok_status();
}

namespace {
// Correct rounding through MPFR with a widened exponent range, so subnormals
// and overflow come out as a double would.
struct DoubleRange {
  // Narrows MPFR's exponent range to a double's. With MPFR's mantissa in [0.5, 1), emin -1073
  // reaches the smallest subnormal 2^-1074, and emax 1024 stops below 2^1024. The destructor
  // restores the previous range.
  DoubleRange() {
    saved_min = mpfr_get_emin();
    saved_max = mpfr_get_emax();
    mpfr_set_emin(-1073);
    mpfr_set_emax(1024);
  }
  ~DoubleRange() {
    mpfr_set_emin(saved_min);
    mpfr_set_emax(saved_max);
  }
  mpfr_exp_t saved_min, saved_max;
};
}  // namespace

double bigint_to_double(const mpz_class& z) {
  if (mpz_fits_slong_p(z.get_mpz_t())) return static_cast<double>(mpz_get_si(z.get_mpz_t()));
  // More than 1100 bits means a magnitude of at least 2^1100, far past the largest double, so the
  // result is a signed infinity without MPFR.
  if (mpz_sizeinbase(z.get_mpz_t(), 2) > 1100) return sgn(z) < 0 ? -HUGE_VAL : HUGE_VAL;
  DoubleRange range;
  mpfr_t f;
  mpfr_init2(f, 53);
  // An integer never falls in the subnormal range, so after rounding to 53 bits only the range
  // check is needed. That check turns a value past the double range into infinity.
  int t = mpfr_set_z(f, z.get_mpz_t(), MPFR_RNDN);
  t = mpfr_check_range(f, t, MPFR_RNDN);
  double d = mpfr_get_d(f, MPFR_RNDN);
  mpfr_clear(f);
  return d;
}

double rational_to_double(const mpq_class& q) {
  if (mpz_cmp_ui(q.get_den_mpz_t(), 1) == 0) return bigint_to_double(q.get_num());
  if (sgn(q) == 0) return 0.0;
  long nb = static_cast<long>(mpz_sizeinbase(q.get_num_mpz_t(), 2));
  long db = static_cast<long>(mpz_sizeinbase(q.get_den_mpz_t(), 2));
  // Both exact as doubles: one correctly rounded division, far from overflow and subnormals.
  if (nb <= 53 && db <= 53)
    return static_cast<double>(mpz_get_si(q.get_num_mpz_t())) / static_cast<double>(mpz_get_si(q.get_den_mpz_t()));
  // Far outside the double range: decide by magnitudes alone.
  if (nb - db > 1100) return sgn(q) < 0 ? -HUGE_VAL : HUGE_VAL;
  // |num| is below 2^nb and |den| is at least 2^(db-1), so the quotient is below 2^(nb-db+1). A
  // gap over 1100 bits either way puts it far above the largest double, or below 2^-1099, which is
  // under half the smallest subnormal.
  if (db - nb > 1100) return sgn(q) < 0 ? -0.0 : 0.0;
  DoubleRange range;
  mpfr_t f;
  mpfr_init2(f, 53);
  int t = mpfr_set_q(f, q.get_mpq_t(), MPFR_RNDN);
  t = mpfr_check_range(f, t, MPFR_RNDN);
  // A quotient in the subnormal range is rounded again to the fewer bits a subnormal double keeps.
  // The ternary value t keeps this second rounding correct.
  mpfr_subnormalize(f, t, MPFR_RNDN);
  double d = mpfr_get_d(f, MPFR_RNDN);
  mpfr_clear(f);
  return d;
}

}  // namespace qz
