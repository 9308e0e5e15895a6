// Built-in functions: call, subscripts, len, iteration, sorted, sum, zip,
// enumerate, min/max, `in` and +=.
#include <algorithm>
#include <cmath>

#include "qz/runtime/value.hpp"
#include "qz/runtime/utf8.hpp"

namespace qz {

PyResult value_call(const PyValue& f, std::span<const PyValue> args) {
  if (!f.is(ValueKind::Function)) return PyError::type("object is not callable");
  // Hold a reference: the callee may drop the last other one.
  PyValue keep = f;
  return keep.fn()(args);
}

namespace {
Res<size_t> sequence_index(const PyValue& key, size_t len) {
  int64_t i;
  if (key.is_int_like()) {
    i = key.int_like();
  } else if (key.is(ValueKind::BigInt)) {
    return PyError::unsupported("an integer beyond 64 bits");
  } else {
    return PyError::type("an integer is required");
  }
  if (i < 0) i += static_cast<int64_t>(len);
  if (i < 0 || i >= static_cast<int64_t>(len)) return PyError::index();
  return static_cast<size_t>(i);
}
}  // namespace

PyResult value_getitem(const PyValue& container, const PyValue& key) {
  switch (container.kind()) {
    case ValueKind::Str: {
      QZ_TRY(size_t i, sequence_index(key, container.text_chars()));
      const std::string& s = container.text();
      size_t start = container.text_chars() == s.size() ? i : utf8_offset(s, i);
      size_t end = start;
      utf8_next(s, end);
      return PyValue::str(s.substr(start, end - start));
    }
    case ValueKind::List:
    case ValueKind::Tuple: {
      QZ_TRY(size_t i, sequence_index(key, container.items().size()));
      return container.items()[i];
    }
    case ValueKind::Dict:
      // Keys are found by equality, not hashing: an unhashable key such as a list is simply
      // not found (Key), where Python raises a TypeError.
      for (const auto& [k, v] : container.entries())
        if (value_eq(k, key)) return v;
      return PyError::key(value_repr(key));
    case ValueKind::Match: return re_match_getitem(container, key);
    default: return PyError::type("object is not subscriptable");
  }
}

PyResult value_len(const PyValue& v) {
  switch (v.kind()) {
    case ValueKind::Str: return PyValue::integer(static_cast<int64_t>(v.text_chars()));
    case ValueKind::List:
    case ValueKind::Tuple:
    case ValueKind::Set: return PyValue::integer(static_cast<int64_t>(v.items().size()));
    case ValueKind::Dict: return PyValue::integer(static_cast<int64_t>(v.entries().size()));
    default: return PyError::type("object has no len()");
  }
}

Res<ValueIter> value_iter(const PyValue& v) {
  ValueIter it;
  if (v.is(ValueKind::List)) {
    it.list = v;
    return it;
  }
  QZ_TRY(it.items, value_to_vec(v));
  return it;
}

std::optional<PyValue> value_iter_next(ValueIter& it) {
  if (it.list.is(ValueKind::List)) {
    const ValueVec& items = it.list.items();
    if (it.pos < items.size()) return items[it.pos++];
    ++it.pos;
    return std::nullopt;
  }
  if (it.pos < it.items.size()) return std::move(it.items[it.pos++]);
  return std::nullopt;
}

namespace {
// Insertion sort for short vectors, a stable merge sort above.
template <class T, class Less>
void stable_sort_items(std::vector<T>& v, Less lt) {
  if (v.size() <= 20) {
    for (size_t i = 1; i < v.size(); ++i) {
      for (size_t j = i; j > 0 && lt(v[j], v[j - 1]); --j) std::swap(v[j], v[j - 1]);
    }
  } else {
    std::stable_sort(v.begin(), v.end(), lt);
  }
}

// Stable sort by a "strictly less" test that may fail; a failure counts as
// "not less" and the last one is reported once the sort is done.
template <class T, class Less>
Status stable_sort_fallible(std::vector<T>& v, Less less) {
  std::optional<PyError> failure;
  stable_sort_items(v, [&](const T& x, const T& y) {
    auto r = less(x, y);
    if (!r) {
      failure = std::move(r).error();
      return false;
    }
    return *r;
  });
  if (failure) return *std::move(failure);
  return ok_status();
}

Res<bool> order_less(const PyValue& x, const PyValue& y) {
  QZ_TRY(Ordering o, value_order(x, y));
  return o == Ordering::Less;
}
}  // namespace

namespace {
// Plain numbers without a NaN never fail to compare: they sort without the error plumbing.
bool plain_numbers_without_nan(const ValueVec& items) {
  for (const PyValue& v : items) {
    if (v.is_int_like()) continue;
    if (!v.is(ValueKind::Float) || std::isnan(v.as_float())) return false;
  }
  return true;
}

bool plain_less(const PyValue& a, const PyValue& b) {
  if (a.is_int_like() && b.is_int_like()) return a.int_like() < b.int_like();
  double x = a.is(ValueKind::Float) ? a.as_float() : static_cast<double>(a.int_like());
  double y = b.is(ValueKind::Float) ? b.as_float() : static_cast<double>(b.int_like());
  return x < y;
}

// Floats alone, without a NaN: the doubles sort by (value, position), which keeps equal
// values (0.0 and -0.0) in their input order as a stable sort does, without moving values.
bool sort_floats(ValueVec& items) {
  std::vector<std::pair<double, uint32_t>> keys;
  keys.reserve(items.size());
  for (const PyValue& v : items) {
    if (!v.is(ValueKind::Float) || std::isnan(v.as_float())) return false;
    keys.emplace_back(v.as_float(), static_cast<uint32_t>(keys.size()));
  }
  std::sort(keys.begin(), keys.end(), [](const auto& x, const auto& y) {
    return x.first < y.first || (!(y.first < x.first) && x.second < y.second);
  });
  for (size_t i = 0; i < keys.size(); ++i) items[i] = PyValue::flt(keys[i].first);
  return true;
}
}  // namespace

PyResult value_sorted(const PyValue& iterable, bool reverse) {
  QZ_TRY(ValueVec items, value_to_vec(iterable));
  // Short lists go to the insertion sort, which needs no keys.
  bool done = items.size() > 20 && items.size() <= UINT32_MAX && sort_floats(items);
  if (!done && plain_numbers_without_nan(items)) {
    stable_sort_items(items, [](const PyValue& x, const PyValue& y) { return plain_less(x, y); });
    done = true;
  }
  if (!done) QZ_CHECK(stable_sort_fallible(items, order_less));
  // Reversed as a whole, kept on purpose: equal items end in the reverse of their input order,
  // so sorted([0.0, -0.0], reverse=True) is [-0.0, 0.0] where Python keeps [0.0, -0.0].
  if (reverse) std::reverse(items.begin(), items.end());
  return PyValue::list(std::move(items));
}

PyResult value_sorted_by_key(const PyValue& iterable, const PyValue& key, bool reverse) {
  QZ_TRY(ValueVec items, value_to_vec(iterable));
  std::vector<std::pair<PyValue, PyValue>> pairs;  // (key, item)
  pairs.reserve(items.size());
  for (auto& item : items) {
    if (!key.is(ValueKind::Function)) return PyError::type("object is not callable");
    QZ_TRY(PyValue k, value_call(key, std::span<const PyValue>(&item, 1)));
    pairs.emplace_back(std::move(k), std::move(item));
  }
  auto less = [reverse](const std::pair<PyValue, PyValue>& x, const std::pair<PyValue, PyValue>& y) {
    return reverse ? order_less(y.first, x.first) : order_less(x.first, y.first);
  };
  QZ_CHECK(stable_sort_fallible(pairs, less));
  ValueVec out;
  out.reserve(pairs.size());
  for (auto& p : pairs) out.push_back(std::move(p.second));
  return PyValue::list(std::move(out));
}

PyResult list_sort_by_key(const PyValue& list, const PyValue& key) {
  if (!list.is(ValueKind::List)) return PyError::type("sort of a non-list");
  QZ_TRY(PyValue sorted, value_sorted_by_key(list, key, false));
  list.items() = std::move(sorted.items());
  return PyValue::none();
}

PyResult value_sum(const PyValue& iterable, const std::optional<PyValue>& start) {
  PyValue acc = start ? *start : PyValue::integer(0);
  QZ_TRY(ValueVec items, value_to_vec(iterable));
  size_t i = 0;
  while (acc.is_integer() && !acc.is(ValueKind::Bool) && i < items.size() && items[i].is_integer()) {
    QZ_TRY(acc, value_add(acc, items[i]));
    ++i;
  }
  if (i == items.size()) return acc;
  auto numeric = [](const PyValue& v) { return v.is_real_plain() || v.is(ValueKind::Mpf); };
  bool float_phase = numeric(acc) && std::all_of(items.begin() + i, items.end(), numeric);
  // Compensated on purpose, as Python 3.12 does: sum([0.1] * 10) is 1.0 here, 0.9999999999999999
  // in Python 3.11's plain left-to-right sum.
  if (float_phase) {
    QZ_TRY(double s, value_to_f64(acc));
    double c = 0.0;
    for (; i < items.size(); ++i) {
      QZ_TRY(double x, value_to_f64(items[i]));
      double t = s + x;
      if (std::fabs(s) >= std::fabs(x))
        c += (s - t) + x;
      else
        c += (x - t) + s;
      s = t;
    }
    return PyValue::flt(std::isfinite(c) && c != 0.0 ? s + c : s);
  }
  // Any start is taken, a str too: sum(['a', 'b'], '') is 'ab' where Python refuses a str start.
  for (; i < items.size(); ++i) {
    QZ_TRY(acc, value_add(acc, items[i]));
  }
  return acc;
}

PyResult value_zip(const PyValue& a, const PyValue& b) {
  QZ_TRY(ValueVec x, value_to_vec(a));
  QZ_TRY(ValueVec y, value_to_vec(b));
  size_t n = std::min(x.size(), y.size());
  ValueVec out;
  out.reserve(n);
  for (size_t i = 0; i < n; ++i) out.push_back(PyValue::tuple({std::move(x[i]), std::move(y[i])}));
  return PyValue::list(std::move(out));
}

PyResult value_enumerate(const PyValue& iterable, int64_t start) {
  QZ_TRY(ValueVec items, value_to_vec(iterable));
  ValueVec out;
  out.reserve(items.size());
  for (size_t i = 0; i < items.size(); ++i)
    out.push_back(PyValue::tuple({PyValue::integer(start + static_cast<int64_t>(i)), std::move(items[i])}));
  return PyValue::list(std::move(out));
}

PyResult value_min_max(std::span<const PyValue> args, bool maximum) {
  ValueVec collected;
  std::span<const PyValue> candidates = args;
  if (args.size() == 1) {
    QZ_TRY(collected, value_to_vec(args[0]));
    candidates = collected;
  }
  if (candidates.empty()) return PyError::value(maximum ? "max() arg is an empty sequence" : "min() arg is an empty sequence");
  size_t best = 0;
  for (size_t i = 1; i < candidates.size(); ++i) {
    QZ_TRY(bool better, maximum ? value_lt(candidates[best], candidates[i]) : value_lt(candidates[i], candidates[best]));
    if (better) best = i;
  }
  return candidates[best];
}

Res<bool> value_contains(const PyValue& container, const PyValue& item) {
  if (container.is(ValueKind::Str)) {
    if (!item.is(ValueKind::Str)) return PyError::type("a str is required");
    return container.text().find(item.text()) != std::string::npos;
  }
  if (container.is(ValueKind::Dict)) {
    for (const auto& e : container.entries())
      if (value_eq(e.first, item)) return true;
    return false;
  }
  QZ_TRY(ValueVec items, value_to_vec(container));
  for (const auto& e : items)
    if (value_eq(e, item)) return true;
  return false;
}

PyResult value_iadd(const PyValue& a, const PyValue& b) {
  if (a.is(ValueKind::List) && (b.is(ValueKind::List) || b.is(ValueKind::Tuple))) {
    ValueVec extra = b.items();  // copied first: x += x doubles x
    ValueVec& dst = a.items();
    dst.insert(dst.end(), std::make_move_iterator(extra.begin()), std::make_move_iterator(extra.end()));
    return a;
  }
  return value_add(a, b);
}

}  // namespace qz
