// Capability family: functions, lines, domains, and quadratic to quartic roots.
#include <cmath>

#include "procedures/functions.hpp"
#include "qz/pymethods.hpp"

namespace corvane {

namespace fn {

using namespace qz;

PyResult max_with_one(std::initializer_list<PyValue> scales) {
  ValueVec all{num(1.0)};
  all.insert(all.end(), scales.begin(), scales.end());
  return value_min_max(all, true);
}

PyResult abs_diff(const PyValue& a, const PyValue& b) {
  QZ_TRY(PyValue d, value_sub(a, b));
  return value_abs(d);
}

PyResult get_or(const PyValue& dict, const char* key, const PyValue& fallback) {
  PyValue args[] = {text(key), fallback};
  return call_method(dict, "get", args);
}

PyResult worst_of(const PyValue& worst, const PyValue& ratio) {
  PyValue pair[] = {worst, ratio};
  QZ_TRY(PyValue larger, value_min_max(pair, true));
  if (ratio.is(ValueKind::Float) && std::isnan(ratio.as_float())) return ratio;
  return larger;
}

}  // namespace fn

void add_functions_rows(std::vector<NativeRow>& rows) {
  fn::add_quadratic_rows(rows);
  fn::add_polynomial_rows(rows);
  fn::add_line_rows(rows);
  fn::add_domain_rows(rows);
}

}  // namespace corvane
