/*
 * Converts between solver arguments and runtime values. value_from_input turns each typed input
 * into a PyValue: a matrix becomes a list of float lists, and each edge becomes a tuple of two
 * names plus an optional weight. value_to_json renders a PyValue as an answer and walks containers
 * recursively. Non-finite floats become null, and a negative zero becomes zero.
 */
#include <cmath>

#include "qz/solve/boundary.hpp"

namespace qz {

namespace {

Json float_json(double x) {
  if (!std::isfinite(x)) return Json::null();
  // Under round-to-nearest, -0.0 + 0.0 is +0.0, while every other finite value is unchanged.
  return Json::number(x + 0.0);  // no negative zero in an answer
}

}  // namespace

PyValue value_from_input(const ArgValue& a) {
  switch (a.type()) {
    case ArgValue::Type::Number: return PyValue::flt(a.as_number());
    case ArgValue::Type::Integer: return PyValue::integer(a.as_integer());
    case ArgValue::Type::Text: return value_new_str(a.as_text());
    case ArgValue::Type::Boolean: return PyValue::boolean(a.as_boolean());
    case ArgValue::Type::Vector: return value_new_float_list(a.as_vector());
    case ArgValue::Type::Matrix: {
      ValueVec rows;
      for (const auto& row : a.as_matrix()) rows.push_back(value_new_float_list(row));
      return value_new_list(std::move(rows));
    }
    case ArgValue::Type::Edges: {
      ValueVec edges;
      for (const Edge& e : a.as_edges()) {
        ValueVec t{value_new_str(e.u), value_new_str(e.v)};
        if (e.weight) t.push_back(PyValue::flt(*e.weight));
        edges.push_back(value_new_tuple(std::move(t)));
      }
      return value_new_list(std::move(edges));
    }
  }
  return PyValue::none();
}

Json value_to_json(const PyValue& v) {
  switch (v.kind()) {
    case ValueKind::None:
    case ValueKind::Function:
    case ValueKind::Pattern:
    case ValueKind::Match: return Json::null();
    case ValueKind::Bool: return Json::boolean(v.as_bool());
    case ValueKind::Int: return Json::number(v.as_int());
    case ValueKind::BigInt: {
      auto text = int_to_text(v.bigint());
      if (!text) return Json::null();
      // Digits are counted without a leading minus, so "-12345" counts 5. Beyond 4300 digits the
      // answer is null rather than the number text.
      size_t digits = text->size() - (text->front() == '-' ? 1 : 0);
      if (digits > 4300) return Json::null();
      return Json::number_text(std::move(*text));
    }
    case ValueKind::Float: return float_json(v.as_float());
    case ValueKind::Complex: {
      Json obj = Json::object();
      obj.members().emplace_back("re", float_json(v.re()));
      obj.members().emplace_back("im", float_json(v.im()));
      return obj;
    }
    case ValueKind::Fraction: {
      // A fraction is answered as its nearest double, and a failed conversion becomes NaN, which
      // float_json turns into null.
      auto x = value_to_f64(v);
      return float_json(x ? *x : NAN);
    }
    case ValueKind::Str: return Json::string(v.text());
    case ValueKind::List:
    case ValueKind::Tuple:
    case ValueKind::Set: {
      Json arr = Json::array();
      for (const PyValue& item : v.items()) arr.push(value_to_json(item));
      return arr;
    }
    case ValueKind::Dict: {
      Json obj = Json::object();
      // JSON keys must be text, so each key is written as its str text.
      for (const auto& [k, val] : v.entries()) obj.set(value_str(k), value_to_json(val));
      return obj;
    }
    case ValueKind::Expr: {
      // An expression is answered as a number only when it has no free symbols and a real value.
      // Otherwise it is answered as its text.
      if (!sym_has_free_symbols(v))
        if (auto x = sym_real_value(v)) return float_json(*x);
      return Json::string(sym_text(v));
    }
    case ValueKind::Poly: return Json::string(sym_text(v));
    case ValueKind::Mpf: return float_json(mpf_value_to_f64(v));
  }
  return Json::null();
}

}  // namespace qz
