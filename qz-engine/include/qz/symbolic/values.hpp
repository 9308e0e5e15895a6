// The symbolic algebra as runtime values: the Expr and Poly kinds, conversions
// between runtime values and expressions, and the symbolic module's functions.
// The operators, text forms, equality and methods of the runtime reach the
// symbolic algebra through the services declared in qz/py.hpp and
// qz/pymethods.hpp, which are defined with these.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "qz/runtime/value.hpp"
#include "qz/symbolic/algebra.hpp"

namespace qz {

// ---- runtime values ----
struct SymExprObj final : Obj {
  SymExpr e;
  explicit SymExprObj(SymExpr x) : e(std::move(x)) {}
};
struct PolyObj final : Obj {
  Poly p;
  explicit PolyObj(Poly x) : p(std::move(x)) {}
};
inline const SymExpr& expr_payload(const PyValue& v) { return v.payload<SymExprObj>().e; }
inline const Poly& poly_payload(const PyValue& v) { return v.payload<PolyObj>().p; }

PyValue sym_to_value(SymExpr e);
PyValue poly_to_value(Poly p);
// A number or an Expr as an expression; nothing for every other kind (a Poly too).
std::optional<SymExpr> value_as_sym(const PyValue& v);
// value_as_sym, plus a Poly as its expression; other kinds fail with a Type error.
Res<SymExpr> sym_from_value(const PyValue& v);
std::optional<Poly> poly_from_value(std::string_view gen, const PyValue& v);
Res<std::string> sym_variable_name(const PyValue& v);
Res<SubstitutionList> sym_subs_pairs(std::span<const std::pair<PyValue, PyValue>> entries);
PyError sym_type_error(std::string_view message);
PyResult sym_integrate(const SymExpr& e, std::span<const PyValue> args);
ValueVec sym_list_to_values(SymList exprs);
ValueVec sqf_list_to_value(std::vector<std::pair<Poly, uint32_t>> factors);
PyError poly_eval_point_error();
PyError sym_sign_error();
PyError poly_generator_error();

// The symbolic module's functions by name ("sqrt", "sin", "N", "S", "diff", "Poly", ...).
PyResult sympy_call(std::string_view name, std::span<const PyValue> args);

}  // namespace qz
