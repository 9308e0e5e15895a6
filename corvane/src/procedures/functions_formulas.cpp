// Formulas in x: the value at a number, a composition of two, a function of two pieces.
#include <string>

#include "corvane/expression.hpp"
#include "procedures/functions.hpp"
#include "qz/runtime/format.hpp"

namespace corvane::fn {

using namespace qz;

namespace {

// A refusal of the expression language prefixed with where it happened; other errors unchanged.
PyResult refuse_at(PyResult r, const PyValue& x, const char* before, const char* after) {
  if (r || r.error().kind != ErrorKind::Value) return r;
  QZ_TRY(PyValue where, value_format(x, "g"));
  return refuse(before + value_str(where) + after + r.error().message);
}

// eval_expression_text(text, {"x": x}, "x"): the evaluator itself, without the character
// and finiteness tests of eval_function_text.
PyResult eval_at(const PyValue& text, const PyValue& x) {
  return eval_expression_text(text, dict_of({{"x", x}}), PyValue::str("x"));
}

// ---- the value of a formula at x0 ----

PyResult proc_evaluate_function(std::span<const PyValue> args) {
  const PyValue &expression = args[0], &x = args[1];
  QZ_TRY(PyValue v, refuse_at(eval_function_text(expression, x), x, "f(", ") is not defined: "));
  return fraction_result_dict(v);
}

// The value against a fresh evaluation, plus, for an exact value, the stored numerator over
// denominator against it in exact arithmetic.
PyResult check_evaluate_function(const PyValue& in, const PyValue& out) {
  QZ_TRY(PyValue e, item(in, "expression"));
  QZ_TRY(PyValue x, item(in, "x"));
  QZ_TRY(PyValue v, eval_at(e, x));
  QZ_TRY(PyValue value, item(out, "value"));
  QZ_TRY(PyValue fv, value_float(v));
  QZ_TRY(PyValue r, rel_diff(value, fv));
  bool exact = v.is(ValueKind::Fraction);
  if (exact) {
    QZ_TRY(PyValue denominator, dict_get(out, "denominator", PyValue::none()));
    exact = value_truth(denominator);
  }
  if (exact) {
    QZ_TRY(PyValue n, item(out, "numerator"));
    QZ_TRY(PyValue p, value_int(n));
    QZ_TRY(PyValue d, item(out, "denominator"));
    QZ_TRY(PyValue q, value_int(d));
    PyValue pq[] = {p, q};
    QZ_TRY(PyValue rebuilt, value_fraction(pq));
    QZ_TRY(PyValue gap, abs_diff(rebuilt, v));
    QZ_TRY(PyValue size, value_abs(v));
    PyValue scale_args[] = {PyValue::integer(1), size};
    QZ_TRY(PyValue scale, value_min_max(scale_args, true));
    QZ_TRY(PyValue ratio, value_truediv(gap, scale));
    QZ_TRY(PyValue term, value_float(ratio));
    QZ_TRY(r, value_iadd(r, term));
  }
  return r;
}

// ---- f(g(x0)) or g(f(x0)) ----

struct Composition {
  PyValue inner, outer;
};

// "f(g(x))" evaluates g first; any other order text, f first.
Composition select_composition(const PyValue& f, const PyValue& g, const PyValue& order) {
  if (value_eq(order, text("f(g(x))"))) return Composition{g, f};
  return Composition{f, g};
}

// An exact inner value goes on exactly; a float goes on as a float.
PyResult inner_argument(const PyValue& u) {
  if (u.is(ValueKind::Fraction)) return u;
  return value_float(u);
}

PyResult composite_values(const Composition& c, const PyValue& x, PyValue& u) {
  QZ_TRY(u, eval_function_text(c.inner, x));
  QZ_TRY(PyValue arg, inner_argument(u));
  return eval_function_text(c.outer, arg);
}

PyResult proc_composite_function_value(std::span<const PyValue> args) {
  const PyValue &f = args[0], &g = args[1], &x = args[2], &order = args[3];
  Composition c = select_composition(f, g, order);
  PyValue u;
  QZ_TRY(PyValue w, refuse_at(composite_values(c, x, u), x, "the composition is not defined at x = ", ": "));
  QZ_TRY(PyValue inner, value_float(u));
  QZ_TRY(PyValue value, value_float(w));
  return dict_of({{"inner", inner}, {"value", value}});
}

PyResult check_composite_function_value(const PyValue& in, const PyValue& out) {
  QZ_TRY(PyValue order, item(in, "order"));
  QZ_TRY(PyValue f, item(in, "f"));
  QZ_TRY(PyValue g, item(in, "g"));
  QZ_TRY(PyValue x, item(in, "x"));
  Composition c = select_composition(f, g, order);
  QZ_TRY(PyValue u, eval_at(c.inner, x));
  QZ_TRY(PyValue arg, inner_argument(u));
  QZ_TRY(PyValue w, eval_at(c.outer, arg));
  QZ_TRY(PyValue inner, item(out, "inner"));
  QZ_TRY(PyValue fu, value_float(u));
  QZ_TRY(PyValue e_inner, rel_diff(inner, fu));
  QZ_TRY(PyValue value, item(out, "value"));
  QZ_TRY(PyValue fw, value_float(w));
  QZ_TRY(PyValue e_value, rel_diff(value, fw));
  return value_add(e_inner, e_value);
}

// ---- a function of two pieces split at c ----

// x < c for "<", x <= c otherwise: whether the left piece applies.
Res<bool> left_piece(const PyValue& left_rel, const PyValue& x, const PyValue& c) {
  if (value_eq(left_rel, text("<"))) return value_lt(x, c);
  return value_le(x, c);
}

PyResult proc_piecewise_evaluate(std::span<const PyValue> args) {
  const PyValue &e1 = args[0], &left_rel = args[1], &c = args[2], &e2 = args[3], &x = args[4];
  QZ_CHECK(require_finite_inputs({{"c", c}, {"x", x}}));
  QZ_TRY(bool known, value_contains(PyValue::tuple({text("<"), text("<=")}), left_rel));
  if (!known) return refuse("the first piece must be for x < c or x <= c");
  QZ_TRY(bool left, left_piece(left_rel, x, c));
  QZ_TRY(PyValue v, refuse_at(eval_function_text(left ? e1 : e2, x), x, "f(", ") is not defined: "));
  QZ_TRY(PyValue value, value_float(v));
  return dict_of({{"value", value}, {"piece", num(left ? 1.0 : 2.0)}});
}

// 1 at once for the wrong piece; else the value against a fresh evaluation of that piece.
PyResult check_piecewise_evaluate(const PyValue& in, const PyValue& out) {
  QZ_TRY(PyValue left_rel, item(in, "left_rel"));
  QZ_TRY(PyValue x, item(in, "x"));
  QZ_TRY(PyValue c, item(in, "c"));
  QZ_TRY(bool left, left_piece(left_rel, x, c));
  QZ_TRY(PyValue piece, item(out, "piece"));
  if (!value_eq(piece, num(left ? 1.0 : 2.0))) return num(1.0);
  QZ_TRY(PyValue formula, item(in, left ? "e1" : "e2"));
  QZ_TRY(PyValue v, eval_at(formula, x));
  QZ_TRY(PyValue value, item(out, "value"));
  QZ_TRY(PyValue fv, value_float(v));
  return rel_diff(value, fv);
}

}  // namespace

void add_formula_rows(std::vector<NativeRow>& rows) {
  rows.push_back({"evaluate_function", {{"expression"}, {"x"}}, proc_evaluate_function, check_evaluate_function});
  rows.push_back({"composite_function_value",
                  {{"f"}, {"g"}, {"x"}, {"order"}},
                  proc_composite_function_value,
                  check_composite_function_value});
  rows.push_back({"piecewise_evaluate",
                  {{"e1"}, {"left_rel"}, {"c"}, {"e2"}, {"x"}},
                  proc_piecewise_evaluate,
                  check_piecewise_evaluate});
}

}  // namespace corvane::fn
