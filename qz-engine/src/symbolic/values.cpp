// Symbolic values in the runtime: conversions, the operator step and the
// services that the runtime's text forms, equality and conversions call.
#include <cmath>

#include "qz/symbolic/values.hpp"

namespace qz {

// Each allocates a new payload object and hands it to PyValue::from_obj with the matching kind.
PyValue sym_to_value(SymExpr e) { return PyValue::from_obj(ValueKind::Expr, new SymExprObj(std::move(e))); }
PyValue poly_to_value(Poly p) { return PyValue::from_obj(ValueKind::Poly, new PolyObj(std::move(p))); }

// Converts numeric and expression values to an exact SymExpr. Bool becomes 0 or 1. Poly and all
// other kinds give nullopt.
std::optional<SymExpr> value_as_sym(const PyValue& v) {
  switch (v.kind()) {
    case ValueKind::Bool: return SymExpr::integer(v.as_bool() ? 1 : 0);
    case ValueKind::Int: return SymExpr::integer(v.as_int());
    case ValueKind::BigInt: return SymExpr::rational(mpq_class(v.bigint()));
    case ValueKind::Float: {
      auto q = float_to_rational(v.as_float());
      // A float that float_to_rational cannot convert makes the whole conversion fail.
      if (!q) return std::nullopt;
      return SymExpr::rational(std::move(*q));
    }
    case ValueKind::Fraction: return SymExpr::rational(v.frac());
    case ValueKind::Expr: return expr_payload(v);
    default: return std::nullopt;
  }
}

PyError sym_type_error(std::string_view message) { return PyError::type(std::string(message)); }

// Unlike value_as_sym, this accepts a Poly through its expression form. For other kinds it reports
// a type error that names the kind.
Res<SymExpr> sym_from_value(const PyValue& v) {
  if (v.is(ValueKind::Poly)) return poly_as_expr(poly_payload(v));
  if (auto e = value_as_sym(v)) return std::move(*e);
  return PyError::type(std::string("cannot use ") + type_name(v.kind()) + " as an expression");
}

std::optional<Poly> poly_from_value(std::string_view gen, const PyValue& v) {
  if (v.is(ValueKind::Poly)) {
    const Poly& p = poly_payload(v);
    // A Poly operand is used only with the same generator and no symbolic coefficients. Otherwise
    // the caller falls back to expressions.
    if (p.gen == gen && !p.sym_coeffs) return p;
    return std::nullopt;
  }
  auto e = value_as_sym(v);
  if (!e) return std::nullopt;
  auto p = poly_from_expr(*e, gen);
  // poly_from_expr returns a variant. Anything other than a Poly in it means the value is not a
  // polynomial in gen.
  if (auto* poly = std::get_if<Poly>(&p)) return std::move(*poly);
  return std::nullopt;
}

namespace {

bool rational_poly(const PyValue& v) { return v.is(ValueKind::Poly) && !poly_payload(v).sym_coeffs; }

SymExpr expr_op(SymExpr a, SymExpr b, std::string_view op) {
  if (op == "+") return sym_add2(std::move(a), std::move(b));
  if (op == "-") return sym_sub2(std::move(a), std::move(b));
  if (op == "*") return sym_mul2(std::move(a), std::move(b));
  // Any op other than +, -, * and / is taken as a power. Dividing by a zero expression gives
  // complex infinity instead of calling sym_div.
  if (op == "/") return b.is_zero() ? SymExpr::zoo() : sym_div(std::move(a), std::move(b));
  return sym_pow(std::move(a), std::move(b));
}

PyResult poly_step(const PyValue& a, const PyValue& b, std::string_view op) {
  // The generator comes from the first Poly operand, so Poly(x) + y keeps x as the generator and y
  // cannot convert, which leads to the expression path.
  const std::string& g = poly_payload(a.is(ValueKind::Poly) ? a : b).gen;
  if (op == "+" || op == "-" || op == "*") {
    auto pa = poly_from_value(g, a);
    auto pb = poly_from_value(g, b);
    if (pa && pb) {
      if (op == "+") return poly_to_value(poly_add(*pa, pb->coeffs));
      // Subtraction adds the negated coefficient list of the right operand.
      if (op == "-") return poly_to_value(poly_add(*pa, poly_neg(*pb).coeffs));
      return poly_to_value(poly_mul(*pa, pb->coeffs));
    }
  }
  // A polynomial with symbolic coefficients has no exact list to raise.
  if (op == "**" && rational_poly(a)) {
    auto n = value_as_sym(b);
    // Only whole exponents from 0 to 512 stay polynomial. Poly(x)**1000, like every op whose
    // operands fail to convert, falls through and yields an Expr.
    if (n && n->is_integer() && n->rational() >= 0 && n->rational() <= 512)
      return poly_to_value(poly_pow(poly_payload(a), static_cast<uint32_t>(n->rational().get_num().get_ui())));
  }
  // An operand that cannot become an expression ends the step with sym_from_value's type error.
  QZ_TRY(SymExpr A, sym_from_value(a));
  QZ_TRY(SymExpr B, sym_from_value(b));
  return sym_to_value(expr_op(std::move(A), std::move(B), op));
}

}  // namespace

OptResult sym_binary_op(const PyValue& a, const PyValue& b, std::string_view op) {
  bool poly = a.is(ValueKind::Poly) || b.is(ValueKind::Poly);
  // Returns no result when neither operand is a Poly or an Expr, so this handler leaves all other
  // operand pairs alone.
  if (!poly && !a.is(ValueKind::Expr) && !b.is(ValueKind::Expr)) return std::nullopt;
  SymScope scope;
  if (poly) return scope.finish(poly_step(a, b, op));
  auto A = value_as_sym(a);
  auto B = value_as_sym(b);
  // Reached when the other operand is of a kind value_as_sym rejects, e.g. a string added to an
  // expression.
  if (!A || !B) return PyResult(PyError::type("unsupported operand for " + std::string(op)));
  return scope.finish(sym_to_value(expr_op(std::move(*A), std::move(*B), op)));
}

// ---- services of the runtime core ----

std::optional<mpq_class> sym_rational(const PyValue& x) {
  // Expects an Expr payload. Only an expression that is itself a rational gives a number.
  const SymExpr& e = expr_payload(x);
  if (e.is(SymKind::Rational)) return e.rational();
  return std::nullopt;
}

std::string sym_text(const PyValue& x) {
  if (x.is(ValueKind::Poly)) return sym_print(poly_as_expr(poly_payload(x)));
  return sym_print(expr_payload(x));
}

bool sym_values_eq(const PyValue& a, const PyValue& b) {
  // When a is a Poly, b is read as a Poly too, so both operands must already share a kind.
  if (a.is(ValueKind::Poly)) return poly_eq(poly_payload(a), poly_payload(b));
  return sym_eq(expr_payload(a), expr_payload(b));
}

std::optional<double> sym_real_value(const PyValue& x) {
  // No symbol has a value, so an expression with any free symbol, or with any non-finite
  // intermediate result, gives nullopt.
  auto [d, err] = sym_evalf(expr_payload(x), no_symbol_values());
  if (err) return std::nullopt;
  return d;
}

bool sym_has_free_symbols(const PyValue& x) { return !sym_is_symbol_free(expr_payload(x)); }

PyResult sym_negate(const PyValue& x) {
  SymScope scope;
  if (x.is(ValueKind::Expr)) return scope.finish(sym_to_value(sym_neg(expr_payload(x))));
  const Poly& p = poly_payload(x);
  Poly n = poly_neg(p);
  if (p.sym_coeffs) {
    // Negating only the (empty) exact list would lose the polynomial.
    auto neg = std::make_shared<SymList>();
    for (const auto& c : *p.sym_coeffs) neg->push_back(sym_neg(c));
    n.sym_coeffs = std::move(neg);
  }
  return scope.finish(poly_to_value(std::move(n)));
}

bool poly_truth(const PyValue& x) {
  const Poly& p = poly_payload(x);
  // A polynomial is true when either its exact or its symbolic coefficient list is non-empty.
  return !p.coeffs.empty() || (p.sym_coeffs && !p.sym_coeffs->empty());
}

std::string poly_generator(const PyValue& x) { return poly_payload(x).gen; }

// ---- readers of method arguments ----

Res<std::string> sym_variable_name(const PyValue& v) {
  // A variable can be given as a string or as an expression that is a single Symbol.
  if (v.is(ValueKind::Str)) return v.text();
  if (v.is(ValueKind::Expr) && expr_payload(v).is(SymKind::Symbol)) return expr_payload(v).name();
  return PyError::type("a variable is expected");
}

Res<SubstitutionList> sym_subs_pairs(std::span<const std::pair<PyValue, PyValue>> entries) {
  SubstitutionList out;
  // Pairs are converted in order, and the first key or value that fails ends the whole list with
  // its error.
  for (const auto& [k, v] : entries) {
    QZ_TRY(std::string name, sym_variable_name(k));
    QZ_TRY(SymExpr e, sym_from_value(v));
    out.emplace_back(std::move(name), std::move(e));
  }
  return out;
}

PyResult sym_integrate(const SymExpr& e, std::span<const PyValue> args) {
  if (args.empty()) return PyError::unsupported("integrate without a variable");
  SymExpr cur = e;
  // Each argument integrates the running result in turn. A 3-tuple (x, a, b) takes the
  // antiderivative F and replaces the result by F(b) - F(a), e.g. (x, 0, 1) on x gives 1/2.
  for (const auto& a : args) {
    if (sym_too_large()) break;  // refused: the result is not used
    if (a.is(ValueKind::Tuple) && a.items().size() == 3) {
      QZ_TRY(std::string name, sym_variable_name(a.items()[0]));
      QZ_TRY(SymExpr lower, sym_from_value(a.items()[1]));
      QZ_TRY(SymExpr upper, sym_from_value(a.items()[2]));
      QZ_TRY(SymExpr F, sym_integrate_term(cur, name));
      SymExpr hi = sym_subs(F, {{name, upper}});
      cur = sym_add2(std::move(hi), sym_neg(sym_subs(F, {{name, lower}})));
    } else {
      QZ_TRY(std::string name, sym_variable_name(a));
      QZ_TRY(cur, sym_integrate_term(cur, name));
    }
  }
  // The result is expanded once, after all arguments, including when the loop stopped early.
  return sym_to_value(sym_expand(cur));
}

ValueVec sym_list_to_values(SymList exprs) {
  ValueVec out;
  out.reserve(exprs.size());
  for (auto& e : exprs) out.push_back(sym_to_value(std::move(e)));
  return out;
}

ValueVec sqf_list_to_value(std::vector<std::pair<Poly, uint32_t>> factors) {
  ValueVec out;
  out.reserve(factors.size());
  // Each square-free factor becomes a (Poly, multiplicity) tuple.
  for (auto& [p, m] : factors) out.push_back(PyValue::tuple({poly_to_value(std::move(p)), PyValue::integer(m)}));
  return out;
}

PyError poly_eval_point_error() { return PyError::type("eval() needs a point"); }
PyError sym_sign_error() { return PyError::unsupported("sign"); }
PyError poly_generator_error() { return PyError::unsupported("Poly without a generator"); }

}  // namespace qz
