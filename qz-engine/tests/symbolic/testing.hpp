// Builders and a structural dump for the symbolic algebra tests.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "qz/runtime/methods.hpp"
#include "qz/symbolic/values.hpp"
#include "qz/symbolic/algebra.hpp"
#include "qz/symbolic/parse.hpp"

namespace qz::symtest {

inline SymExpr n(long v) { return SymExpr::integer(v); }
inline SymExpr q(long a, unsigned long b) { return rational_from_ints(a, b); }
inline SymExpr s(const char* name) { return SymExpr::symbol(name); }
inline SymExpr x() { return s("x"); }
inline SymExpr y() { return s("y"); }
inline SymExpr z() { return s("z"); }
inline SymExpr pi() { return SymExpr::pi(); }
inline SymExpr E() { return SymExpr::e(); }
inline SymExpr zoo() { return SymExpr::zoo(); }
inline SymExpr nan() { return SymExpr::nan(); }
inline SymExpr operator+(SymExpr a, SymExpr b) { return sym_add2(std::move(a), std::move(b)); }
inline SymExpr operator-(SymExpr a, SymExpr b) { return sym_sub2(std::move(a), std::move(b)); }
inline SymExpr operator-(SymExpr a) { return sym_neg(std::move(a)); }
inline SymExpr operator*(SymExpr a, SymExpr b) { return sym_mul2(std::move(a), std::move(b)); }
inline SymExpr operator/(SymExpr a, SymExpr b) { return sym_div(std::move(a), std::move(b)); }
inline SymExpr pw(SymExpr a, SymExpr b) { return sym_pow(std::move(a), std::move(b)); }
inline SymExpr f(SymFunc k, SymExpr a) { return sym_build(k, std::move(a)); }
inline SymExpr sin(SymExpr a) { return f(SymFunc::Sin, std::move(a)); }
inline SymExpr cos(SymExpr a) { return f(SymFunc::Cos, std::move(a)); }
inline SymExpr exp(SymExpr a) { return f(SymFunc::Exp, std::move(a)); }
inline SymExpr log(SymExpr a) { return f(SymFunc::Log, std::move(a)); }
inline SymExpr Abs(SymExpr a) { return f(SymFunc::Abs, std::move(a)); }

// Nodes built as given, bypassing the normal form.
inline SymExpr add_node(SymList v) { return SymExpr::add_node(std::move(v)); }
inline SymExpr mul_node(SymList v) { return SymExpr::mul_node(std::move(v)); }
inline SymExpr pow_node(SymExpr b, SymExpr e) { return SymExpr::pow_node(std::move(b), std::move(e)); }

// The stored structure: Add(...), Mul(...), Pow(b, e), f(a); rationals as n or n/d.
inline std::string tree(const SymExpr& e) {
  auto list = [](const char* head, const SymList& items) {
    std::string out = std::string(head) + "(";
    for (size_t i = 0; i < items.size(); ++i) out += (i ? ", " : "") + tree(items[i]);
    return out + ")";
  };
  switch (e.kind()) {
    case SymKind::Rational: {
      const mpq_class& v = e.rational();
      return v.get_den() == 1 ? v.get_num().get_str() : v.get_str();
    }
    case SymKind::Pi: return "pi";
    case SymKind::E: return "E";
    case SymKind::Symbol: return e.name();
    case SymKind::Add: return list("Add", e.items());
    case SymKind::Mul: return list("Mul", e.items());
    case SymKind::Pow: return list("Pow", e.items());
    case SymKind::Func: return list(sym_func_name(e.func()), e.items());
    case SymKind::ComplexInfinity: return "zoo";
    case SymKind::Nan: return "nan";
  }
  return "?";
}

// The expression the reader makes of text; a reader message fails the test.
inline SymExpr read(std::string_view text) {
  SymOrMessage r = sympify_text(text);
  if (auto* m = std::get_if<std::string>(&r)) {
    ADD_FAILURE() << "reading '" << text << "': " << *m;
    return SymExpr::nan();
  }
  return std::get<SymExpr>(r);
}

// The reader's message for text, or "" when it reads.
inline std::string refusal(std::string_view text) {
  SymOrMessage r = sympify_text(text);
  if (auto* m = std::get_if<std::string>(&r)) return *m;
  return "";
}

inline PyValue ev(SymExpr e) { return sym_to_value(std::move(e)); }

// Runtime values: a str, and the Expr the reader makes of a text.
inline PyValue Str(const char* s) { return PyValue::str(s); }
inline PyValue S(std::string_view text) { return ev(read(text)); }

inline PyResult call(const char* name, ValueVec args) { return sympy_call(name, args); }
inline PyResult method(const PyValue& r, const char* name, ValueVec args = {}) { return call_method(r, name, args); }

// The kind and repr of a result, or its error.
inline std::string shown(const PyResult& r) {
  if (!r) return "error " + r.error().debug();
  return std::string(type_name(r->kind())) + " " + value_repr(*r);
}

}  // namespace qz::symtest
