// Placeholders for modules not built yet. No value of these kinds can be made
// until their module exists, so these answer only for completeness.
#include "qz/py.hpp"
#include "qz/pymethods.hpp"

namespace qz {

namespace {
PyError not_built(const char* what) { return PyError::unsupported(std::string(what) + " is not available"); }
PyError no_method(std::string_view name) { return PyError::unsupported("method ." + std::string(name)); }
bool is_sym(const PyValue& v) { return v.is(ValueKind::Expr) || v.is(ValueKind::Poly); }
}  // namespace

OptResult sym_binary_op(const PyValue& a, const PyValue& b, std::string_view) {
  if (!is_sym(a) && !is_sym(b)) return std::nullopt;
  return PyResult(not_built("symbolic algebra"));
}
std::optional<mpq_class> sym_rational(const PyValue&) { return std::nullopt; }
std::string sym_text(const PyValue&) { return "?"; }
bool sym_values_eq(const PyValue&, const PyValue&) { return false; }
std::optional<double> sym_real_value(const PyValue&) { return std::nullopt; }
bool sym_has_free_symbols(const PyValue&) { return true; }
PyResult sym_negate(const PyValue&) { return not_built("symbolic algebra"); }
bool poly_truth(const PyValue&) { return true; }
std::string poly_generator(const PyValue&) { return "x"; }

PyResult sym_method(const PyValue&, std::string_view name, std::span<const PyValue>) {
  return no_method(name);
}
PyResult poly_method(const PyValue&, std::string_view name, std::span<const PyValue>) {
  return no_method(name);
}

}  // namespace qz
