// Helpers shared by the procedures and checks of every capability family.
#include <cmath>
#include <string>
#include <string_view>

#include "corvane/native.hpp"
#include "qz/solve/package.hpp"

namespace corvane {

using namespace qz;

namespace {

bool finite_number(const PyValue& v) {
  if (v.is(ValueKind::Int) || v.is(ValueKind::BigInt)) return true;
  return v.is(ValueKind::Float) && std::isfinite(v.as_float());  // never a bool
}

}  // namespace

PyResult require_finite_inputs(const PyValue& values) {
  for (const auto& [name, v] : DictEntries(values.entries()))
    if (!finite_number(v)) return PyError::value(value_str(name) + " must be a finite number");
  return PyValue::none();
}

PyResult require_finite_inputs(std::initializer_list<std::pair<const char*, PyValue>> values) {
  for (const auto& [name, v] : values)
    if (!finite_number(v)) return PyError::value(std::string(name) + " must be a finite number");
  return PyValue::none();
}

PyResult to_exact_fraction(const PyValue& x) {
  QZ_TRY(PyValue f, value_float(x));
  if (std::isfinite(f.as_float())) return fraction_of_float_repr(f.as_float());
  PyValue t = PyValue::str(value_repr(f));  // "inf" or "nan": refused by Fraction's reader
  return value_fraction(std::span<const PyValue>(&t, 1));
}

PyResult rel_diff(const PyValue& a, const PyValue& b) {
  if (a.is(ValueKind::Float) && b.is(ValueKind::Float)) {
    // Two reals: the complex difference's modulus is |a - b|, each modulus |x|; the same
    // operations (and work steps) on floats, without the complex values.
    QZ_TRY(PyValue diff, value_sub(a, b));
    PyValue cands[] = {PyValue::flt(1.0), PyValue::flt(std::fabs(a.as_float())),
                       PyValue::flt(std::fabs(b.as_float()))};
    QZ_TRY(PyValue m, value_min_max(cands, true));
    return value_truediv(PyValue::flt(std::fabs(diff.as_float())), m);
  }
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

PyValue key_str(std::string_view name) {
  // A str is never changed in place, so one value per name serves every dict of the
  // thread. The names are few and short: a small open table, hashed with FNV-1a.
  struct Slot {
    std::string text;
    PyValue value;  // None: free
  };
  constexpr size_t kSlots = 512;
  thread_local Slot slots[kSlots];
  uint64_t h = 14695981039346656037ull;
  for (char c : name) h = (h ^ static_cast<unsigned char>(c)) * 1099511628211ull;
  for (size_t probe = 0, i = h % kSlots; probe < 8; ++probe, i = (i + 1) % kSlots) {
    Slot& slot = slots[i];
    if (slot.value.is_none()) {
      slot.text = name;
      slot.value = value_new_str(name);
      return slot.value;
    }
    if (same_text(slot.text, name)) return slot.value;
  }
  return value_new_str(name);  // a crowded neighbourhood: not kept
}

PyValue dict_of(std::initializer_list<std::pair<const char*, PyValue>> entries) {
  DictEntries out;
  out.reserve(entries.size());
  for (const auto& [k, v] : entries) out.emplace_back(key_str(k), v);
  return PyValue::dict(std::move(out));
}

PyResult item(const PyValue& dict, const char* key) {
  // The same lookup as a subscript with a str key, without building the key.
  if (dict.is(ValueKind::Dict)) {
    std::string_view k(key);
    for (const auto& [name, v] : dict.entries())
      if (name.is(ValueKind::Str) && same_text(name.text(), k)) return v;
  }
  return value_getitem(dict, PyValue::str(key));
}

}  // namespace corvane
