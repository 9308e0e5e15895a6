// The symbolic module's functions and the methods of Expr and Poly values.
#include <cmath>
#include <limits>

#include "qz/runtime/methods.hpp"
#include "qz/symbolic/values.hpp"
#include "qz/symbolic/parse.hpp"

namespace qz {

namespace {

// The error message names the function, as in "sympy.diff() missing an argument".
Res<PyValue> sympy_first_arg(std::span<const PyValue> args, std::string_view name) {
  if (args.empty()) return PyError::type("sympy." + std::string(name) + "() missing an argument");
  return args[0];
}

bool is_small_int_or_float(const PyValue& v) { return v.is(ValueKind::Int) || v.is(ValueKind::Float); }

// Plain ints and floats convert directly. Any other value is evaluated as a real number with no
// symbol values. A NotReal result gives a complex NaN, and any other failure gives a float NaN.
PyResult numeric_value(const PyValue& a) {
  if (is_small_int_or_float(a)) {
    QZ_TRY(double d, value_to_f64(a));
    return PyValue::flt(d);
  }
  QZ_TRY(SymExpr x, sym_from_value(a));
  auto [d, err] = sym_eval_real(x, no_symbol_values());
  const double nan = std::numeric_limits<double>::quiet_NaN();
  if (!err) return PyValue::flt(d);
  if (*err == RealEvalError::NotReal) return PyValue::complex(nan, nan);
  return PyValue::flt(nan);
}

// Text goes through sympify_text, and its error message becomes a ValueError. A Poly is returned
// unchanged, and any other value is rebuilt through a symbolic expression.
PyResult sympify_value(const PyValue& a) {
  if (a.is(ValueKind::Str)) {
    auto r = sympify_text(a.text());
    if (auto* msg = std::get_if<std::string>(&r)) return PyError::value(*msg);
    return sym_to_value(std::get<SymExpr>(std::move(r)));
  }
  if (a.is(ValueKind::Poly)) return a;
  QZ_TRY(SymExpr x, sym_from_value(a));
  return sym_to_value(std::move(x));
}

// An exact rational takes its sign directly. Anything else is evaluated as a real number, and the
// sign error is raised when that evaluation fails.
PyResult sign_value(const PyValue& a) {
  auto x = value_as_sym(a);
  if (!x) return sym_type_error("sign() of this value");
  int s;
  if (x->is(SymKind::Rational)) {
    s = sgn(x->rational());
  } else {
    auto [d, err] = sym_eval_real(*x, no_symbol_values());
    if (err) return sym_sign_error();
    s = d > 0 ? 1 : d < 0 ? -1 : 0;
  }
  return sym_to_value(SymExpr::integer(s));
}

PyResult product(std::span<const PyValue> args) {
  QZ_TRY(PyValue items, sympy_first_arg(args, "prod"));
  // The product starts at a symbolic 1, so an empty iterable yields 1 as an expression.
  PyValue acc = sym_to_value(SymExpr::integer(1));
  QZ_TRY(ValueVec v, value_to_vec(items));
  for (const auto& x : v) {
    QZ_TRY(acc, value_mul(acc, x));
  }
  return acc;
}

// The order argument of diff: truncated toward zero, negative and NaN as 0, saturating.
Res<uint64_t> diff_order(const PyValue& v) {
  QZ_TRY(double d, value_to_f64(v));
  // Every comparison with NaN is false, so NaN takes this branch too. For example, 2.7 gives 2 and
  // -1 gives 0.
  if (!(d > 0)) return uint64_t{0};
  // Values at or above 2^64 cannot be converted to uint64_t, so they are pinned to the maximum.
  if (d >= 18446744073709551616.0) return std::numeric_limits<uint64_t>::max();
  return static_cast<uint64_t>(d);
}

// After the expression come variables, each optionally followed by an int or float count. diff(f,
// x, 2, y) differentiates twice in x and then once in y. A count of 0 leaves the expression
// unchanged, and the loop stops early once sym_too_large reports the work limit.
PyResult derivative(std::span<const PyValue> args) {
  QZ_TRY(PyValue first, sympy_first_arg(args, "diff"));
  QZ_TRY(SymExpr e, sym_from_value(first));
  if (args.size() < 2) return sym_type_error("diff() needs a variable");
  for (size_t i = 1; i < args.size(); ++i) {
    QZ_TRY(std::string name, sym_variable_name(args[i]));
    uint64_t n = 1;
    if (i + 1 < args.size() && is_small_int_or_float(args[i + 1])) {
      QZ_TRY(n, diff_order(args[i + 1]));
      ++i;
    }
    for (uint64_t k = 0; k < n && !sym_too_large(); ++k) {
      SymExpr d = differentiate(e, name);
      // Zero and a fixed point stay as they are under every further derivative.
      bool settled = d.is_zero() || sym_eq(d, e);
      e = std::move(d);
      if (settled) break;
    }
  }
  return sym_to_value(std::move(e));
}

PyResult make_poly(std::span<const PyValue> args) {
  QZ_TRY(PyValue a, sympy_first_arg(args, "Poly"));
  if (args.size() < 2) return poly_generator_error();
  QZ_TRY(std::string gen, sym_variable_name(args[1]));
  if (a.is(ValueKind::Poly)) {
    // The coefficients under the new generator; symbolic ones too, which an
    // exact list alone would lose.
    Poly p = poly_new(gen, poly_payload(a).coeffs);
    p.sym_coeffs = poly_payload(a).sym_coeffs;
    return poly_to_value(std::move(p));
  }
  // NotPolynomial raises PolynomialError. Any other failure falls back to symbolic coefficients,
  // and the resulting Poly has an empty exact list with sym_coeffs set, which poly_method
  // dispatches on.
  QZ_TRY(SymExpr e, sym_from_value(a));
  auto p = poly_from_expr(e, gen);
  if (auto* poly = std::get_if<Poly>(&p)) return poly_to_value(std::move(*poly));
  if (std::get<PolyExprError>(p) == PolyExprError::NotPolynomial) return PyError::other("PolynomialError");
  auto coeffs = sym_poly_coeffs(e, gen);
  if (!coeffs) return PyError::other("PolynomialError");  // only when refused by the work limit
  SymList c = std::move(*coeffs);
  while (!c.empty() && c.back().is_zero()) c.pop_back();
  Poly out = poly_new(gen, {});
  out.sym_coeffs = std::make_shared<const SymList>(std::move(c));
  return poly_to_value(std::move(out));
}

PyResult call(std::string_view name, std::span<const PyValue> args) {
  // The single-argument functions share the first-argument fetch; sym_func_from_name is looked up
  // again below to build the function.
  if (name == "N" || name == "S" || name == "sign" || name == "sqrt" || sym_func_from_name(name)) {
    QZ_TRY(PyValue a, sympy_first_arg(args, name));
    if (name == "N") return numeric_value(a);
    if (name == "S") return sympify_value(a);
    if (name == "sign") return sign_value(a);
    QZ_TRY(SymExpr x, sym_from_value(a));
    if (name == "sqrt") return sym_to_value(sym_sqrt(std::move(x)));
    return sym_to_value(sym_build(*sym_func_from_name(name), std::move(x)));
  }
  if (name == "prod") return product(args);
  if (name == "diff") return derivative(args);
  if (name == "Poly") return make_poly(args);
  return PyError::unsupported("sympy." + std::string(name));
}

PyResult substitute(const SymExpr& r, std::span<const PyValue> args) {
  if (args.empty()) return sym_type_error(".subs() missing an argument");
  SubstitutionList pairs;
  // The two call forms are one dict of pairs, or a variable followed by its replacement value.
  if (args.size() == 1) {
    if (!args[0].is(ValueKind::Dict)) return sym_type_error("subs() arguments");
    QZ_TRY(pairs, sym_subs_pairs(args[0].entries()));
  } else {
    QZ_TRY(std::string name, sym_variable_name(args[0]));
    QZ_TRY(SymExpr e, sym_from_value(args[1]));
    pairs.emplace_back(std::move(name), std::move(e));
  }
  return sym_to_value(sym_subs(r, pairs));
}

PyResult expr_method(const PyValue& receiver, std::string_view name, std::span<const PyValue> args) {
  const SymExpr& r = expr_payload(receiver);
  if (name == "has") {
    for (const auto& a : args)
      if (a.is(ValueKind::Expr) && sym_has(r, expr_payload(a))) return PyValue::boolean(true);
    return PyValue::boolean(false);
  }
  if (name == "subs") return substitute(r, args);
  if (name == "diff") {
    // The receiver is prepended, so x.diff(y) runs the same path as diff(x, y).
    ValueVec all{receiver};
    all.insert(all.end(), args.begin(), args.end());
    return call("diff", all);
  }
  if (name == "evalf") return call("N", std::span<const PyValue>(&receiver, 1));
  if (name == "expand") return sym_to_value(sym_expand(r));
  if (name == "as_expr") return sym_to_value(r);
  if (name == "integrate") return sym_integrate(r, args);
  return PyError::unsupported("expression method ." + std::string(name));
}

SymExpr generator_power(const Poly& p, size_t i) {
  return sym_pow(SymExpr::symbol(p.gen), SymExpr::integer(static_cast<long>(i)));
}

PyResult irrational_poly_method(const Poly& p, std::string_view name) {
  const SymList& c = *p.sym_coeffs;
  // An empty symbolic coefficient list gives -1 here, where the exact path gives negative
  // infinity.
  if (name == "degree") return PyValue::integer(static_cast<int64_t>(c.size()) - 1);
  if (name == "as_expr") {
    SymList terms;
    for (size_t i = 0; i < c.size(); ++i) {
      if (i == 0) {
        terms.push_back(sym_mul2(c[0], generator_power(p, 0)));
      } else {
        SymList f{c[i], generator_power(p, i)};
        terms.push_back(sym_mul(std::move(f)));
      }
    }
    return sym_to_value(sym_add(std::move(terms)));
  }
  // Coefficients are stored lowest first, so they are reversed to list the highest first.
  if (name == "all_coeffs") return PyValue::list(sym_list_to_values(SymList(c.rbegin(), c.rend())));
  return PyError::unsupported("method ." + std::string(name) + " of a polynomial with irrational coefficients");
}

PyResult poly_eval(const Poly& p, std::span<const PyValue> args) {
  if (args.empty()) return poly_eval_point_error();
  const PyValue& point = args[0];
  auto x = value_as_sym(point);
  // An exact rational point that was not given as a float keeps exact arithmetic through Horner's
  // scheme.
  if (x && x->is(SymKind::Rational) && !point.is(ValueKind::Float))
    return sym_to_value(SymExpr::rational(poly_horner(p.coeffs, x->rational())));
  QZ_TRY(double t, value_to_f64(point));
  double acc = 0.0;
  // Horner's scheme runs from the highest coefficient down. For coefficients [1, 2], meaning 1 +
  // 2x, at t = 3, acc is 2 and then 2·3 + 1 = 7.
  for (size_t k = p.coeffs.size(); k-- > 0;) {
    double c = rational_to_double(p.coeffs[k]);
    if (std::isinf(c)) c = std::numeric_limits<double>::quiet_NaN();  // no double value
    acc = acc * t + c;
  }
  return PyValue::flt(acc);
}

PyResult rational_poly_method(const Poly& p, std::string_view name, std::span<const PyValue> args) {
  if (name == "diff") return poly_to_value(poly_diff(p));
  if (name == "eval") return poly_eval(p, args);
  if (name == "monic") return poly_to_value(poly_monic(p));
  if (name == "degree") {
    // The zero polynomial has no coefficients, and its degree is reported as a float negative
    // infinity.
    if (p.coeffs.empty()) return PyValue::flt(-std::numeric_limits<double>::infinity());
    return PyValue::integer(static_cast<int64_t>(p.coeffs.size()) - 1);
  }
  if (name == "as_expr") return sym_to_value(poly_as_expr(p));
  if (name == "sqf_part") return poly_to_value(poly_sqf_part(p));
  if (name == "sqf_list") {
    auto [lc, factors] = poly_sqf_list(p);
    return PyValue::tuple({sym_to_value(SymExpr::rational(lc)), PyValue::list(sqf_list_to_value(std::move(factors)))});
  }
  if (name == "integrate") return poly_to_value(poly_integrate(p));
  if (name == "all_coeffs") {
    SymList c;
    for (auto& q : poly_all_coeffs(p.coeffs)) c.push_back(SymExpr::rational(std::move(q)));
    return PyValue::list(sym_list_to_values(std::move(c)));
  }
  return PyError::unsupported("polynomial method ." + std::string(name));
}

}  // namespace

// Each of the three public entry points opens a SymScope for the whole call and passes its result
// through finish.
PyResult sympy_call(std::string_view name, std::span<const PyValue> args) {
  SymScope scope;
  return scope.finish(call(name, args));
}

PyResult sym_method(const PyValue& receiver, std::string_view name, std::span<const PyValue> args) {
  SymScope scope;
  return scope.finish(expr_method(receiver, name, args));
}

PyResult poly_method(const PyValue& receiver, std::string_view name, std::span<const PyValue> args) {
  SymScope scope;
  const Poly& p = poly_payload(receiver);
  // A set sym_coeffs marks a polynomial built from symbolic coefficients; such a polynomial
  // supports only degree, as_expr and all_coeffs.
  if (p.sym_coeffs) return scope.finish(irrational_poly_method(p, name));
  return scope.finish(rational_poly_method(p, name, args));
}

}  // namespace qz
