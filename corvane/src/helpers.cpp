// Helpers shared by the procedures and checks of every capability family.
#include <cmath>

#include "corvane/native.hpp"

namespace corvane {

using namespace qz;

PyResult require_finite_inputs(const PyValue& values) {
  for (const auto& [name, v] : DictEntries(values.entries())) {
    bool ok;
    if (v.is(ValueKind::Bool))
      ok = false;
    else if (v.is(ValueKind::Int) || v.is(ValueKind::BigInt))
      ok = true;
    else if (v.is(ValueKind::Float))
      ok = std::isfinite(v.as_float());
    else
      ok = false;
    if (!ok) return PyError::value(value_str(name) + " must be a finite number");
  }
  return PyValue::none();
}

PyResult to_exact_fraction(const PyValue& x) {
  QZ_TRY(PyValue f, value_float(x));
  PyValue t = PyValue::str(value_repr(f));
  return value_fraction(std::span<const PyValue>(&t, 1));
}

PyResult rel_diff(const PyValue& a, const PyValue& b) {
  auto ca = value_to_complex(a);
  if (!ca) return PyError::type("unsupported operand for complex");
  auto cb = value_to_complex(b);
  if (!cb) return PyError::type("unsupported operand for complex");
  PyValue za = PyValue::complex(ca->first, ca->second), zb = PyValue::complex(cb->first, cb->second);
  QZ_TRY(PyValue diff, value_sub(za, zb));
  QZ_TRY(PyValue d, value_abs(diff));
  QZ_TRY(PyValue ma, value_abs(za));
  QZ_TRY(PyValue mb, value_abs(zb));
  PyValue cands[] = {PyValue::flt(1.0), ma, mb};
  QZ_TRY(PyValue m, value_min_max(cands, true));
  return value_truediv(d, m);
}

PyValue dict_of(std::initializer_list<std::pair<const char*, PyValue>> entries) {
  DictEntries out;
  out.reserve(entries.size());
  for (const auto& [k, v] : entries) out.emplace_back(PyValue::str(k), v);
  return PyValue::dict(std::move(out));
}

PyResult item(const PyValue& dict, const char* key) {
  // The same lookup as a subscript with a str key, without building the key.
  if (dict.is(ValueKind::Dict)) {
    std::string_view k(key);
    for (const auto& [name, v] : dict.entries())
      if (name.is(ValueKind::Str) && name.text() == k) return v;
  }
  return value_getitem(dict, PyValue::str(key));
}

}  // namespace corvane
