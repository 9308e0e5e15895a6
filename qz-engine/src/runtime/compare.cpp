// ==, <, <=, the three-way order and identity.
#include <cmath>
#include <optional>

#include "qz/runtime/value.hpp"

namespace qz {

namespace {
// The kinds compared directly as int64 or double.
bool is_plain_num(const PyValue& v) {
  return v.is(ValueKind::Bool) || v.is(ValueKind::Int) || v.is(ValueKind::Float);
}
// Kinds that need exact rational comparison.
bool is_exact_big(const PyValue& v) { return v.is(ValueKind::BigInt) || v.is(ValueKind::Fraction); }
// The double of a bool, int or float, as value_to_f64 gives it.
double plain_double(const PyValue& v) {
  return v.is(ValueKind::Float) ? v.as_float() : static_cast<double>(v.int_like());
}

// Maps any sign to an Ordering: -3 gives Less, 0 Equal, 7 Greater.
Ordering order_of(int c) { return c < 0 ? Ordering::Less : c > 0 ? Ordering::Greater : Ordering::Equal; }

bool seq_eq(const ValueVec& a, const ValueVec& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (!value_eq(a[i], b[i])) return false;
  return true;
}

// A linear scan by value_eq, so 1.0 is found among [1]. Set code built on it costs quadratic time.
bool contains_eq(const ValueVec& v, const PyValue& x) {
  for (const auto& e : v)
    if (value_eq(e, x)) return true;
  return false;
}

// Both operands converted to doubles, left first; a NaN is an error.
Res<Ordering> float_rule(const PyValue& a, const PyValue& b) {
  // A failed conversion of either side is returned as it is.
  QZ_TRY(double x, value_to_f64(a));
  QZ_TRY(double y, value_to_f64(b));
  if (std::isnan(x) || std::isnan(y)) return PyError::unsupported("nan");
  return x < y ? Ordering::Less : x > y ? Ordering::Greater : Ordering::Equal;
}

// No NaN check here: a NaN on either side makes the result false.
Res<bool> double_rule(const PyValue& a, const PyValue& b, bool or_equal) {
  QZ_TRY(double x, value_to_f64(a));
  QZ_TRY(double y, value_to_f64(b));
  return or_equal ? x <= y : x < y;
}
}  // namespace

bool set_is_subset(const PyValue& a, const PyValue& b) {
  for (const auto& e : a.items())
    if (!contains_eq(b.items(), e)) return false;
  return true;
}

Res<POrdering> rational_compare(const PyValue& a, const PyValue& b) {
  // Infinities are settled before any rational is built, since mpq_set_d cannot hold an infinite
  // double. For example, Fraction(10**100) against inf is Less.
  if (b.is(ValueKind::Float) && std::isinf(b.as_float())) return POrdering(b.as_float() > 0 ? Ordering::Less : Ordering::Greater);
  if (a.is(ValueKind::Float) && std::isinf(a.as_float())) return POrdering(a.as_float() > 0 ? Ordering::Greater : Ordering::Less);
  // Each side is read in place where it can be: a Fraction as it is, an int as n/1, a
  // finite float as its exact dyadic value; a NaN makes the pair unordered, another
  // kind is refused (the left side is looked at first).
  enum class Side { Frac, Small, Big, Dyadic, NaN };
  auto side = [](const PyValue& v) -> std::optional<Side> {
    switch (v.kind()) {
      case ValueKind::Fraction: return Side::Frac;
      case ValueKind::Bool:
      case ValueKind::Int: return Side::Small;
      case ValueKind::BigInt: return Side::Big;
      case ValueKind::Float: return std::isnan(v.as_float()) ? Side::NaN : Side::Dyadic;
      default: return std::nullopt;
    }
  };
  auto sa = side(a);
  if (!sa) return PyError::type("unsupported operand for <");
  auto sb = side(b);
  if (!sb) return PyError::type("unsupported operand for <");
  // A NaN makes the pair unordered, given as an empty result rather than an error. value_eq reads
  // that as unequal, and value_order turns it into a "nan" error.
  if (*sa == Side::NaN || *sb == Side::NaN) return POrdering();
  // The temporaries live out here so the pointers returned by view stay valid through mpq_cmp.
  std::optional<mpq_class> ta, tb;
  auto view = [](const PyValue& v, Side s, std::optional<mpq_class>& tmp) -> mpq_srcptr {
    switch (s) {
      case Side::Frac: return v.frac().get_mpq_t();
      case Side::Big: tmp.emplace(v.bigint()); break;
      // Exact for a finite double: 0.1 becomes 3602879701896397/36028797018963968, so Fraction(1,
      // 10) != 0.1.
      case Side::Dyadic: tmp.emplace(); mpq_set_d(tmp->get_mpq_t(), v.as_float()); break;
      default: tmp.emplace(static_cast<long>(v.int_like()));
    }
    return tmp->get_mpq_t();
  };
  // A Fraction against an int needs no second rational.
  if (*sa == Side::Frac && *sb == Side::Small)
    return POrdering(order_of(mpq_cmp_si(a.frac().get_mpq_t(), static_cast<long>(b.int_like()), 1)));
  if (*sa == Side::Small && *sb == Side::Frac) {
    // The operands of mpq_cmp_si are swapped, so the sign is inverted. For 1 against Fraction(1,
    // 2), c < 0, which gives Greater.
    int c = mpq_cmp_si(b.frac().get_mpq_t(), static_cast<long>(a.int_like()), 1);
    return POrdering(c > 0 ? Ordering::Less : c < 0 ? Ordering::Greater : Ordering::Equal);
  }
  return POrdering(order_of(mpq_cmp(view(a, *sa, ta), view(b, *sb, tb))));
}

// Never fails: kinds that cannot be compared are simply unequal.
bool value_eq(const PyValue& a, const PyValue& b) {
  // Two plain numbers: the last rule below, reached without passing the others.
  if (is_plain_num(a) && is_plain_num(b)) {
    if (a.is_int_like() && b.is_int_like()) return a.int_like() == b.int_like();
    // An int is rounded to a double first, so 9007199254740993 == 9007199254740992.0 is true.
    return plain_double(a) == plain_double(b);
  }
  ValueKind ka = a.kind(), kb = b.kind();
  // None equals only None. A None on the right alone reaches the final plain-number check and is
  // false.
  if (ka == ValueKind::None) return kb == ValueKind::None;
  if (ka == ValueKind::Str && kb == ValueKind::Str) return a.same_object(b) || a.text() == b.text();
  // A list never equals a tuple, even with the same items.
  if ((ka == ValueKind::List && kb == ValueKind::List) || (ka == ValueKind::Tuple && kb == ValueKind::Tuple))
    return a.same_object(b) || seq_eq(a.items(), b.items());
  if (ka == ValueKind::Set && kb == ValueKind::Set)
    return a.items().size() == b.items().size() && set_is_subset(a, b);
  if (ka == ValueKind::Poly && kb == ValueKind::Poly) return sym_values_eq(a, b);
  // An empty (unordered) result from mpf_compare counts as unequal.
  if (ka == ValueKind::Mpf || kb == ValueKind::Mpf) return mpf_compare(a, b) == Ordering::Equal;
  if (ka == ValueKind::Poly || kb == ValueKind::Poly) return false;
  if (ka == ValueKind::Expr || kb == ValueKind::Expr) {
    if (ka == ValueKind::Expr && kb == ValueKind::Expr) return sym_values_eq(a, b);
    // An Expr equals a number only when it is that exact rational.
    const PyValue& e = ka == ValueKind::Expr ? a : b;
    const PyValue& o = ka == ValueKind::Expr ? b : a;
    // The exact rational of the Expr, if it reduces to one.
    auto q = sym_rational(e);
    if (!q) return false;
    std::optional<mpq_class> r;
    if (o.is(ValueKind::Float)) {
      if (!std::isfinite(o.as_float())) return false;
      r = *float_to_rational(o.as_float());
    } else {
      r = value_to_rational(o);
    }
    return r && *r == *q;
  }
  // Order is ignored. Each entry of a needs a matching key and value somewhere in b, so the check
  // is quadratic.
  if (ka == ValueKind::Dict && kb == ValueKind::Dict) {
    const auto& ea = a.entries();
    const auto& eb = b.entries();
    if (ea.size() != eb.size()) return false;
    for (const auto& [k, v] : ea) {
      bool found = false;
      for (const auto& [k2, v2] : eb)
        if (value_eq(k, k2) && value_eq(v, v2)) {
          found = true;
          break;
        }
      if (!found) return false;
    }
    return true;
  }
  if (ka == ValueKind::Complex || kb == ValueKind::Complex) {
    auto ca = value_to_complex(a), cb = value_to_complex(b);
    // If either side does not convert, the later rules decide.
    if (ca && cb) return ca->first == cb->first && ca->second == cb->second;
  }
  if (is_exact_big(a) || is_exact_big(b)) {
    auto r = rational_compare(a, b);
    // A type error or a NaN from rational_compare becomes false.
    return r && *r == Ordering::Equal;
  }
  if (!is_plain_num(a) || !is_plain_num(b)) return false;
  if (a.is_int_like() && b.is_int_like()) return a.int_like() == b.int_like();
  auto x = value_to_f64(a), y = value_to_f64(b);
  return x && y && *x == *y;
}

Res<Ordering> value_order(const PyValue& a, const PyValue& b) {
  // Subtracting the two bools gives -1, 0 or 1 and cannot overflow, unlike a.int_like() -
  // b.int_like().
  if (a.is_int_like() && b.is_int_like()) return order_of((a.int_like() > b.int_like()) - (a.int_like() < b.int_like()));
  if (is_plain_num(a) && is_plain_num(b)) {
    double x = a.is(ValueKind::Float) ? a.as_float() : static_cast<double>(a.int_like());
    double y = b.is(ValueKind::Float) ? b.as_float() : static_cast<double>(b.int_like());
    if (std::isnan(x) || std::isnan(y)) return PyError::unsupported("nan");
    return x < y ? Ordering::Less : x > y ? Ordering::Greater : Ordering::Equal;
  }
  if (a.is(ValueKind::Mpf) || b.is(ValueKind::Mpf)) {
    auto o = mpf_compare(a, b);
    if (!o) return PyError::unsupported("nan or not a number");
    return *o;
  }
  // An Expr is compared through its double value, not exactly.
  if (a.is(ValueKind::Expr) || b.is(ValueKind::Expr)) return float_rule(a, b);
  if (is_exact_big(a) || is_exact_big(b)) {
    QZ_TRY(POrdering o, rational_compare(a, b));
    if (!o) return PyError::unsupported("nan");
    return *o;
  }
  if (is_plain_num(a) && is_plain_num(b)) return float_rule(a, b);
  // A byte-wise comparison of UTF-8, which orders strings the same way as code points do.
  if (a.is(ValueKind::Str) && b.is(ValueKind::Str)) return order_of(a.text().compare(b.text()));
  if ((a.is(ValueKind::List) && b.is(ValueKind::List)) || (a.is(ValueKind::Tuple) && b.is(ValueKind::Tuple))) {
    ValueVec x = a.items(), y = b.items();
    size_t n = std::min(x.size(), y.size());
    for (size_t i = 0; i < n; ++i)
      if (!value_eq(x[i], y[i])) return value_order(x[i], y[i]);
    return order_of((x.size() > y.size()) - (x.size() < y.size()));
  }
  return PyError::type("'<' not supported");
}

Res<bool> value_lt(const PyValue& a, const PyValue& b) {
  // Each comparison uses one work step. A long sort or min/max can hit the limit and fail partway.
  if (!take_work_step()) return PyError::unsupported("work limit");
  bool sa = a.is(ValueKind::Set), sb = b.is(ValueKind::Set);
  if (sa || sb) {
    if (!(sa && sb)) return PyError::type("unsupported operand for <");
    // A proper subset: {1} < {1, 2} is true and {1} < {1} is false.
    return set_is_subset(a, b) && !set_is_subset(b, a);
  }
  // An unordered Mpf pair answers false instead of failing.
  if (a.is(ValueKind::Mpf) || b.is(ValueKind::Mpf)) return mpf_compare(a, b) == Ordering::Less;
  bool ai = a.is_int_like(), bi = b.is_int_like();
  bool af = a.is(ValueKind::Float), bf = b.is(ValueKind::Float);
  // A NaN here follows IEEE rules and answers false. Two ints are not taken here; they go to
  // value_order's exact path.
  if ((ai && bf) || (af && (bi || bf))) return plain_double(a) < plain_double(b);
  // Kept apart from Python on purpose: a NaN that reaches the three-way order (beside a big
  // int or a Fraction, or inside a list or tuple) fails with "nan" where Python answers False.
  QZ_TRY(Ordering o, value_order(a, b));
  return o == Ordering::Less;
}

Res<bool> value_le(const PyValue& a, const PyValue& b) {
  if (!take_work_step()) return PyError::unsupported("work limit");
  bool sa = a.is(ValueKind::Set), sb = b.is(ValueKind::Set);
  if (sa || sb) {
    if (!(sa && sb)) return PyError::type("unsupported operand for <=");
    return set_is_subset(a, b);
  }
  auto numeric = [](const PyValue& v) { return v.is_real_plain() || v.is(ValueKind::Mpf); };
  if (numeric(a) && numeric(b)) {
    bool a_small = a.is_int_like(), b_small = b.is_int_like();
    bool a_fm = a.is(ValueKind::Float) || a.is(ValueKind::Mpf);
    bool b_fm = b.is(ValueKind::Float) || b.is(ValueKind::Mpf);
    // Mixed int/float and float/float pairs compare as doubles. Two ints are left to value_order
    // so that large values keep full precision.
    if ((a_small || a.is(ValueKind::Float)) && (b_small || b.is(ValueKind::Float)) && !(a_small && b_small))
      return plain_double(a) <= plain_double(b);
    // value_to_f64 rounds an Mpf to a double, so closely spaced Mpf values can compare as equal.
    if ((a_small && b_fm) || (a_fm && (b_small || b_fm))) return double_rule(a, b, true);
  }
  QZ_TRY(Ordering o, value_order(a, b));
  return o != Ordering::Greater;
}

bool value_is(const PyValue& a, const PyValue& b) {
  if (a.is_none() && b.is_none()) return true;
  if (a.is(ValueKind::Bool) && b.is(ValueKind::Bool)) return a.as_bool() == b.as_bool();
  // Mirrors CPython's small-int cache: 256 is 256 is true, while 257 is 257 is false.
  if (a.is(ValueKind::Int) && b.is(ValueKind::Int)) return a.as_int() == b.as_int() && a.as_int() >= -5 && a.as_int() <= 256;
  switch (a.kind()) {
    case ValueKind::Str:
    case ValueKind::List:
    case ValueKind::Tuple:
    case ValueKind::Dict:
    // Reference kinds compare by object identity. Floats, Mpf and other kinds are never identical.
    case ValueKind::Set: return a.same_object(b);
    default: return false;
  }
}

}  // namespace qz
