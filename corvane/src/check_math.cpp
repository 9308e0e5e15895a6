// Arithmetic steps shared by the capability families.
#include "corvane/check_math.hpp"

#include <algorithm>
#include <span>

#include "qz/runtime/methods.hpp"

namespace corvane {

using namespace qz;

PyResult max_of(std::initializer_list<PyValue> values) {
  return value_min_max(std::span<const PyValue>(values.begin(), values.size()), true);
}

PyResult min_of(std::initializer_list<PyValue> values) {
  return value_min_max(std::span<const PyValue>(values.begin(), values.size()), false);
}

PyResult max_with_one(std::initializer_list<PyValue> scales) {
  // A few scales in practice: the candidates are kept on the stack.
  constexpr size_t kOnStack = 8;
  if (scales.size() >= kOnStack) {
    ValueVec all{num(1.0)};
    all.insert(all.end(), scales.begin(), scales.end());
    return value_min_max(all, true);
  }
  PyValue all[kOnStack];
  all[0] = num(1.0);
  std::copy(scales.begin(), scales.end(), all + 1);
  return value_min_max(std::span<const PyValue>(all, scales.size() + 1), true);
}

PyResult abs_diff(const PyValue& a, const PyValue& b) {
  QZ_TRY(PyValue d, value_sub(a, b));
  return value_abs(d);
}

PyResult mul_add(const PyValue& a, const PyValue& x, const PyValue& b) {
  QZ_TRY(PyValue ax, value_mul(a, x));
  return value_add(ax, b);
}

PyResult as_fraction(const PyValue& x) { return value_fraction(std::span<const PyValue>(&x, 1)); }

PyResult dict_get(const PyValue& dict, const char* key, const PyValue& fallback) {
  const PyValue args[] = {key_str(key), fallback};
  return call_method(dict, "get", args);
}

}  // namespace corvane
