// Shorthands for writing the algebra procedures and checks on runtime values.
#pragma once

#include <array>
#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <string_view>
#include <vector>

#include "corvane/check_math.hpp"
#include "corvane/native.hpp"

namespace corvane::algebra_ops {

inline PyValue I(int64_t n) { return PyValue::integer(n); }

// max() over one iterable or several values, except that a NaN among them makes
// the result NaN: a residual term that is undefined must never pass a check.
inline PyResult max_of_terms(std::span<const PyValue> args) {
  QZ_TRY(PyValue best, qz::value_min_max(args, true));
  qz::ValueVec items;
  if (args.size() == 1) {
    QZ_TRY(items, qz::value_to_vec(args[0]));
  } else {
    items.assign(args.begin(), args.end());
  }
  for (const PyValue& x : items)
    if (x.is(qz::ValueKind::Float) && std::isnan(x.as_float())) return x;
  return best;
}

inline PyResult max_of_terms(std::initializer_list<PyValue> values) {
  std::vector<PyValue> v(values);
  return max_of_terms(std::span<const PyValue>(v));
}

// x in (a, b) for two texts: membership by equality, which only a str with one of the two
// texts meets; without building the tuple and its strs.
inline bool text_is_one_of(const PyValue& x, std::string_view a, std::string_view b) {
  return x.is(qz::ValueKind::Str) && (x.text() == a || x.text() == b);
}

// The values stored under several keys of a dict, in the order of the keys.
template <size_t N>
qz::Res<std::array<PyValue, N>> items_of(const PyValue& dict, const char* const (&keys)[N]) {
  std::array<PyValue, N> out;
  for (size_t i = 0; i < N; ++i) {
    QZ_TRY(out[i], item(dict, keys[i]));
  }
  return out;
}

// len() as a native count.
inline qz::Res<size_t> length(const PyValue& v) {
  QZ_TRY(PyValue n, qz::value_len(v));
  return static_cast<size_t>(n.as_int());
}

// [f(x) for x in iterable]
template <class F>
PyResult map_list(const PyValue& iterable, F f) {
  QZ_TRY(qz::ValueVec items, qz::value_to_vec(iterable));
  qz::ValueVec out;
  out.reserve(items.size());
  for (const PyValue& x : items) {
    QZ_TRY(PyValue y, f(x));
    out.push_back(std::move(y));
  }
  return PyValue::list(std::move(out));
}

// [float(x) for x in iterable]
inline PyResult floats_of(const PyValue& iterable) { return map_list(iterable, qz::value_float); }

// max(abs(x) for x in iterable)
inline PyResult max_abs(const PyValue& iterable) {
  QZ_TRY(PyValue mags, map_list(iterable, qz::value_abs));
  return qz::value_min_max(std::span<const PyValue>(&mags, 1), true);
}

}  // namespace corvane::algebra_ops
