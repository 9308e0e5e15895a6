// Capability family: functions, lines, domains, and quadratic to quartic roots.
#include <cmath>

#include "procedures/functions.hpp"
#include "qz/runtime/methods.hpp"

namespace corvane {

namespace fn {

using namespace qz;

PyResult over_floor(const PyValue& err, std::initializer_list<PyValue> scales) {
  // The scale is never below 1. For err 0.5 with scales 0.2 and 3 the result is 0.5 / 3, and with
  // only 0.2 it is 0.5.
  QZ_TRY(PyValue scale, max_with_one(scales));
  return value_truediv(err, scale);
}

PyResult abs_mul_add(const PyValue& a, const PyValue& x, const PyValue& b) {
  QZ_TRY(PyValue v, mul_add(a, x, b));
  return value_abs(v);
}

PyResult line_value(const PyValue& a, const PyValue& x, const PyValue& b, const PyValue& y, const PyValue& c) {
  QZ_TRY(PyValue ax, value_mul(a, x));
  QZ_TRY(PyValue by, value_mul(b, y));
  QZ_TRY(PyValue sum, value_add(ax, by));
  return value_add(sum, c);
}

PyResult worst_of(const PyValue& worst, const PyValue& ratio) {
  PyValue pair[] = {worst, ratio};
  QZ_TRY(PyValue larger, value_min_max(pair, true));
  // A NaN ratio is returned as it stands, whatever value_min_max picked from the pair, so one
  // undefined root turns the worst into NaN.
  if (ratio.is(ValueKind::Float) && std::isnan(ratio.as_float())) return ratio;
  return larger;
}

}  // namespace fn

void add_functions_rows(std::vector<NativeRow>& rows) {
  // Each family file registers its own rows. Calling them in turn appends the quadratic rows first
  // and the domain rows last.
  fn::add_quadratic_rows(rows);
  fn::add_polynomial_rows(rows);
  fn::add_formula_rows(rows);
  fn::add_line_rows(rows);
  fn::add_domain_rows(rows);
}

}  // namespace corvane
