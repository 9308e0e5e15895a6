// Test helper: one text for a result, so that tables can hold values and errors alike.
#pragma once

#include <string>

#include "qz/py.hpp"

namespace corvane {

// A value's repr; "!Kind:message" for a Value error, "!Kind" for the other kinds.
inline std::string outcome_text(const qz::PyResult& r) {
  if (r) return qz::value_repr(*r);
  std::string s = std::string("!") + qz::error_kind_name(r.error().kind);
  if (r.error().kind == qz::ErrorKind::Value) s += ":" + r.error().message;
  return s;
}

}  // namespace corvane
