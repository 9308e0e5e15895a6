/*
 * Turns a parsed JSON value into an input value: integer text that fits int64 becomes an integer,
 * other numbers a double, strings text, and anything else stays JSON.
 */
#include "qz/solve/inputs.hpp"

#include <cmath>
#include <limits>

namespace qz {

InputValue json_to_input(const Json& j) {
  if (j.is_number()) {
    if (j.is_integer_text())
      if (auto i = j.as_int64()) return InputValue::integer(*i);
    double d = j.as_double();
    // Infinities and NaN from the text all become a quiet NaN.
    if (!std::isfinite(d)) d = std::numeric_limits<double>::quiet_NaN();
    return InputValue::flt(d);
  }
  if (j.is_string()) return InputValue::text(j.text());
  return InputValue::json(j);
}

}  // namespace qz
