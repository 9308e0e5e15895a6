// The dynamic value runtime: values, operators, comparisons, conversions,
// text forms and built-ins of a small Python-like language.
#pragma once

#include <gmpxx.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "qz/runtime/result.hpp"

namespace qz {

enum class ValueKind : uint8_t {
  None, Bool, Int, BigInt, Float, Complex, Fraction, Str, List, Tuple, Dict, Set,
  Function, Pattern, Match, Expr, Poly, Mpf
};

// The visible type name ("NoneType", "int", "re.Pattern", ...).
const char* type_name(ValueKind k);

class PyValue;
using PyResult = Res<PyValue>;
using OptResult = std::optional<PyResult>;  // an operator step: nothing = not applicable
using ValueVec = std::vector<PyValue>;
using DictEntries = std::vector<std::pair<PyValue, PyValue>>;
using NativeFn = std::function<PyResult(std::span<const PyValue>)>;

// Shared payload. Reference counts are plain: values never cross threads.
struct Obj {
  uint32_t refs = 1;
  Obj() = default;
  Obj(const Obj&) = delete;
  Obj& operator=(const Obj&) = delete;
  virtual ~Obj() = default;
  // Payloads come from a per-thread cache of small blocks (small_blocks.cpp).
  static void* operator new(size_t n);
  static void operator delete(void* p, size_t n) noexcept;
};

// A big int of up to kInlineLimbs limbs keeps them in its payload: `z` is then a read-only
// view of `limbs` (as mpz_roinit_n makes one), and making or dropping the value takes one
// small block and no GMP allocation. Larger ones own GMP's heap limbs. `z` is never written
// once the value exists. The view is set through the mpz fields that gmp.h exposes (part of
// libgmp's ABI): the documented calls (mpz_roinit_n, mpz_limbs_read) took about 50 of an
// addition's 330 instructions.
struct BigIntObj final : Obj {
  static constexpr int kInlineLimbs = 12;  // the payload fills a 128-byte block
  mpz_class z;
  mp_limb_t limbs[kInlineLimbs];
  explicit BigIntObj(mpz_class v) : z(std::move(v)) {}
  BigIntObj() {}  // limbs left unset (not zeroed): the caller writes them, then seal()
  // n limbs of magnitude written, the highest nonzero, and the sign. z held no limbs yet.
  void seal(mp_size_t n, bool negative) {
    __mpz_struct* p = z.get_mpz_t();
    p->_mp_alloc = 0;  // read-only: nothing to free or grow
    p->_mp_size = static_cast<int>(negative ? -n : n);
    p->_mp_d = limbs;
  }
  // z's clear frees nothing for a view: its alloc is 0, as after mpz_init.
};
static_assert(GMP_NUMB_BITS == 64 && sizeof(mp_limb_t) == 8, "limbs are 64-bit words");
// From 6.2 on, mpz_init takes no memory and mpz_clear frees only what was allocated
// (an alloc of 0 means none).
static_assert(__GNU_MP_RELEASE >= 60200, "BigIntObj needs GMP 6.2");
struct FractionObj final : Obj {
  mpq_class q;
  FractionObj() = default;  // 0, to be set in place
  explicit FractionObj(mpq_class v) : q(std::move(v)) {}
};
struct StrObj final : Obj {
  std::string s;
  size_t chars;  // length in Unicode scalar values
  StrObj(std::string v, size_t n) : s(std::move(v)), chars(n) {}
};
// Their destructors are defined once PyValue is complete (clang instantiates them early).
struct SeqObj final : Obj {  // list, tuple, set
  ValueVec items;
  ~SeqObj() override;
};
struct DictObj final : Obj {
  DictEntries entries;
  ~DictObj() override;
};
struct FunctionObj final : Obj {
  NativeFn fn;
  explicit FunctionObj(NativeFn f) : fn(std::move(f)) {}
};
// Payloads of the pattern, match, Expr, Poly and mpf kinds derive from Obj
// and are defined by their modules (pyre, sym, pympf).
struct RePattern;
struct ReMatch;
struct SymExprObj;
struct PolyObj;
struct MpfObj;

class PyValue {
 public:
  PyValue() noexcept : kind_(ValueKind::None) { u_.i = 0; }
  PyValue(const PyValue& o) noexcept : kind_(o.kind_), u_(o.u_) {
    if (o.is_shared()) ++u_.p->refs;
  }
  PyValue(PyValue&& o) noexcept : kind_(o.kind_), u_(o.u_) { o.kind_ = ValueKind::None; }
  PyValue& operator=(const PyValue& o) noexcept {
    if (this != &o) { PyValue t(o); swap(t); }
    return *this;
  }
  PyValue& operator=(PyValue&& o) noexcept {
    if (this != &o) { PyValue t(std::move(o)); swap(t); }
    return *this;
  }
  ~PyValue() {
    if (is_shared()) unref(u_.p);
  }
  void swap(PyValue& o) noexcept { std::swap(kind_, o.kind_); std::swap(u_, o.u_); }

  // Constructors of each kind.
  static PyValue none() { return PyValue(); }
  static PyValue boolean(bool b) { PyValue v(ValueKind::Bool); v.u_.b = b; return v; }
  static PyValue integer(int64_t i) { PyValue v(ValueKind::Int); v.u_.i = i; return v; }
  static PyValue flt(double d) { PyValue v(ValueKind::Float); v.u_.f = d; return v; }
  static PyValue complex(double re, double im) {
    PyValue v(ValueKind::Complex); v.u_.c[0] = re; v.u_.c[1] = im; return v;
  }
  static PyValue fraction(mpq_class q);  // q must be canonical
  static PyValue str(std::string s);     // s must be valid UTF-8
  static PyValue list(ValueVec items = {});
  static PyValue tuple(ValueVec items = {});
  static PyValue set(ValueVec items);  // caller guarantees uniqueness
  static PyValue dict(DictEntries entries = {});
  static PyValue function(NativeFn f);
  // Wraps a payload of a module-defined kind (pattern, match, Expr, Poly, mpf); takes the reference.
  static PyValue from_obj(ValueKind k, Obj* o) { PyValue v(k); v.u_.p = o; return v; }

  ValueKind kind() const { return kind_; }
  bool is(ValueKind k) const { return kind_ == k; }
  bool is_none() const { return kind_ == ValueKind::None; }
  bool is_shared() const { return kind_ == ValueKind::BigInt || kind_ >= ValueKind::Fraction; }
  bool is_int_like() const { return kind_ == ValueKind::Bool || kind_ == ValueKind::Int; }
  bool is_integer() const { return is_int_like() || kind_ == ValueKind::BigInt; }
  // bool, int, big int, float (the plain real numbers)
  bool is_real_plain() const { return is_integer() || kind_ == ValueKind::Float; }

  bool as_bool() const { return u_.b; }
  int64_t as_int() const { return u_.i; }
  // bool or int as a 64-bit integer
  int64_t int_like() const { return kind_ == ValueKind::Bool ? (u_.b ? 1 : 0) : u_.i; }
  double as_float() const { return u_.f; }
  double re() const { return u_.c[0]; }
  double im() const { return u_.c[1]; }
  const mpz_class& bigint() const { return static_cast<BigIntObj*>(u_.p)->z; }
  const mpq_class& frac() const { return static_cast<FractionObj*>(u_.p)->q; }
  const std::string& text() const { return static_cast<StrObj*>(u_.p)->s; }
  size_t text_chars() const { return static_cast<StrObj*>(u_.p)->chars; }
  ValueVec& items() const { return static_cast<SeqObj*>(u_.p)->items; }  // list, tuple, set
  DictEntries& entries() const { return static_cast<DictObj*>(u_.p)->entries; }
  const NativeFn& fn() const { return static_cast<FunctionObj*>(u_.p)->fn; }
  Obj* obj() const { return u_.p; }
  template <class T>
  T& payload() const { return *static_cast<T*>(u_.p); }

  // Same shared payload (identity of containers and texts).
  bool same_object(const PyValue& o) const { return is_shared() && o.kind_ == kind_ && o.u_.p == u_.p; }

 private:
  explicit PyValue(ValueKind k) : kind_(k) { u_.i = 0; }
  static void unref(Obj* p) noexcept;  // out of line: shared payloads are rare on hot paths
  ValueKind kind_;
  union U {
    bool b;
    int64_t i;
    double f;
    double c[2];
    Obj* p;
  } u_;
};

inline SeqObj::~SeqObj() = default;
inline DictObj::~DictObj() = default;

// ---- values (construction, truth) ----
inline PyValue value_clone(const PyValue& v) { return v; }
PyValue value_new_str(std::string_view utf8);
PyValue value_new_list(ValueVec items);
PyValue value_new_tuple(ValueVec items);
PyValue value_new_dict(DictEntries entries);
PyValue value_new_float_list(std::span<const double> xs);
PyValue value_new_fraction(mpq_class q);
PyValue value_from_bigint(const mpz_class& z);
PyValue value_from_bigint(mpz_class&& z);
PyResult value_from_bigint_checked(const mpz_class& z);
bool value_truth(const PyValue& v);
size_t utf8_char_count(std::string_view s);

inline constexpr size_t kMaxIntBits = 4194304;  // 2^22
// The error of an integer result over kMaxIntBits, naming that limit.
PyError int_size_limit_error();

// ---- work budget (per thread) ----
struct WorkBudget {
  uint64_t steps = 0;
  uint64_t limit = UINT64_MAX;
  bool interrupted = false;
};
WorkBudget& work_budget();
inline uint64_t& work_steps() { return work_budget().steps; }
inline uint64_t& work_limit() { return work_budget().limit; }
inline bool& work_interrupted() { return work_budget().interrupted; }
Status work_step();
// work_step() for the operators' hot paths: the step is charged, and past the limit the
// budget is marked interrupted and false comes back (the caller fails with "work limit").
inline bool take_work_step() {
  WorkBudget& b = work_budget();
  if (++b.steps > b.limit) {
    b.interrupted = true;
    return false;
  }
  return true;
}
// Restores the limit on every path out of a scope that lowered it.
class WorkLimitGuard {
 public:
  explicit WorkLimitGuard(uint64_t new_limit) : saved_(work_limit()) { work_limit() = new_limit; }
  ~WorkLimitGuard() { work_limit() = saved_; }
  WorkLimitGuard(const WorkLimitGuard&) = delete;
  WorkLimitGuard& operator=(const WorkLimitGuard&) = delete;

 private:
  uint64_t saved_;
};

// ---- text forms ----
std::string value_repr(const PyValue& v);
std::string value_str(const PyValue& v);
Res<std::string> int_to_text(const mpz_class& z);
std::string complex_part_text(double x);

// ---- equality and ordering ----
enum class Ordering : int8_t { Less = -1, Equal = 0, Greater = 1 };
using POrdering = std::optional<Ordering>;  // nothing = unordered
bool value_eq(const PyValue& a, const PyValue& b);
Res<Ordering> value_order(const PyValue& a, const PyValue& b);
Res<bool> value_lt(const PyValue& a, const PyValue& b);
Res<bool> value_le(const PyValue& a, const PyValue& b);
bool value_is(const PyValue& a, const PyValue& b);
Res<POrdering> rational_compare(const PyValue& a, const PyValue& b);
bool set_is_subset(const PyValue& a, const PyValue& b);

// ---- conversions ----
Res<double> value_to_f64(const PyValue& v);
std::optional<std::pair<double, double>> value_to_complex(const PyValue& v);
Res<int64_t> value_to_i64(const PyValue& v);
std::optional<mpq_class> value_to_rational(const PyValue& v);
Res<mpq_class> float_to_rational(double x);
Res<ValueVec> value_to_vec(const PyValue& v);
PyResult value_int(const PyValue& v);
PyValue float_to_int_value(double x);
PyResult value_float(const PyValue& v);
std::optional<mpz_class> value_to_bigint(const PyValue& v);
// Nearest double, ties to even; ±inf beyond the range.
double bigint_to_double(const mpz_class& z);
double rational_to_double(const mpq_class& q);

// ---- built-ins ----
PyResult value_call(const PyValue& f, std::span<const PyValue> args);
PyResult value_getitem(const PyValue& container, const PyValue& key);
PyResult value_len(const PyValue& v);
struct ValueIter {
  PyValue list;       // live-list form when a list
  ValueVec items;     // collected form otherwise
  size_t pos = 0;
};
Res<ValueIter> value_iter(const PyValue& v);
std::optional<PyValue> value_iter_next(ValueIter& it);
PyResult value_sorted(const PyValue& iterable, bool reverse);
PyResult value_sorted_by_key(const PyValue& iterable, const PyValue& key, bool reverse);
PyResult list_sort_by_key(const PyValue& list, const PyValue& key);
PyResult value_sum(const PyValue& iterable, const std::optional<PyValue>& start);
PyResult value_zip(const PyValue& a, const PyValue& b);
PyResult value_enumerate(const PyValue& iterable, int64_t start);
PyResult value_min_max(std::span<const PyValue> args, bool maximum);
Res<bool> value_contains(const PyValue& container, const PyValue& item);
PyResult value_iadd(const PyValue& a, const PyValue& b);

// ---- arithmetic operators ----
PyResult value_add(const PyValue& a, const PyValue& b);
PyResult value_sub(const PyValue& a, const PyValue& b);
PyResult value_mul(const PyValue& a, const PyValue& b);
PyResult value_truediv(const PyValue& a, const PyValue& b);
OptResult value_set_op(const PyValue& a, const PyValue& b);
PyResult value_to_set(const PyValue& v);
ValueVec unique_values(ValueVec items);
PyResult int_sub_wide(int64_t x, int64_t y);
PyResult value_floordiv(const PyValue& a, const PyValue& b);
PyResult value_mod(const PyValue& a, const PyValue& b);
PyResult value_pow(const PyValue& a, const PyValue& b);
Res<std::pair<double, double>> float_divmod(double x, double y);
PyResult float_pow(double x, double y);
PyResult complex_pow(double ar, double ai, double br, double bi);
PyResult bigint_pow(const mpz_class& x, uint64_t n);
PyResult fraction_pow_int(const mpq_class& r, int64_t e);
Res<int64_t> fraction_exponent_i64(const mpq_class& r);
std::pair<double, double> complex_div_raw(double ar, double ai, double br, double bi, bool* zero);
PyResult value_neg(const PyValue& x);
PyResult value_abs(const PyValue& x);
PyResult value_rshift_one(const PyValue& x);
PyResult value_and_one(const PyValue& x);
PyResult value_slice(const PyValue& seq, std::optional<int64_t> start, std::optional<int64_t> stop);
PyResult value_real(const PyValue& x);
PyResult value_imag(const PyValue& x);
PyResult value_numerator(const PyValue& x);
PyResult value_denominator(const PyValue& x);
Status value_setitem(const PyValue& container, const PyValue& key, PyValue value);

// ---- fractions ----
PyResult value_fraction(std::span<const PyValue> args);
Res<mpq_class> fraction_from_str(std::string_view text);
// Fraction(repr(x)) for a finite x, without the text: the decimal value of its shortest digits.
PyValue fraction_of_float_repr(double x);

// ---- services of other modules that the core calls ----
// multiprecision floats (pympf)
OptResult mpf_binary_op(const PyValue& a, const PyValue& b, std::string_view op);
POrdering mpf_compare(const PyValue& a, const PyValue& b);
PyResult mpf_neg(const PyValue& x);
PyResult mpf_abs(const PyValue& x);
bool mpf_truth(const PyValue& x);
double mpf_value_to_f64(const PyValue& x);  // mpf_to_f64 of the payload
// symbolic algebra (sym)
OptResult sym_binary_op(const PyValue& a, const PyValue& b, std::string_view op);
std::optional<mpq_class> sym_rational(const PyValue& x);  // an Expr that is an exact rational
std::string sym_text(const PyValue& x);                   // Expr, or a Poly as an expression
bool sym_values_eq(const PyValue& a, const PyValue& b);   // two Exprs, or two Polys
std::optional<double> sym_real_value(const PyValue& x);   // an Expr evaluated in doubles
bool sym_has_free_symbols(const PyValue& x);
PyResult sym_negate(const PyValue& x);                    // Expr or Poly
bool poly_truth(const PyValue& x);
std::string poly_generator(const PyValue& x);
// regular expressions (pyre)
std::string re_pattern_repr(const PyValue& p);
std::string re_match_repr(const PyValue& m);
PyResult re_match_getitem(const PyValue& m, const PyValue& key);

}  // namespace qz
