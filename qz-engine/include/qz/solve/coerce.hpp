// Coercion of raw inputs to their declared types, with the input's messages.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "qz/solve/inputs.hpp"
#include "qz/runtime/result.hpp"

namespace qz {

struct InputSpec;  // qz/pack.hpp

struct Edge {
  std::string u;
  std::string v;
  std::optional<double> weight;
  bool operator==(const Edge&) const = default;
};

using Matrix = std::vector<std::vector<double>>;

// An input coerced to its declared type for a native procedure.
class ArgValue {
 public:
  enum class Type : uint8_t { Number, Integer, Text, Boolean, Vector, Matrix, Edges };

  static ArgValue number(double x) { return ArgValue(V(std::in_place_index<0>, x)); }
  static ArgValue integer(int64_t i) { return ArgValue(V(std::in_place_index<1>, i)); }
  static ArgValue text(std::string s) { return ArgValue(V(std::in_place_index<2>, std::move(s))); }
  static ArgValue boolean(bool b) { return ArgValue(V(std::in_place_index<3>, b)); }
  static ArgValue vector(std::vector<double> xs) { return ArgValue(V(std::in_place_index<4>, std::move(xs))); }
  static ArgValue matrix(Matrix rows) { return ArgValue(V(std::in_place_index<5>, std::move(rows))); }
  static ArgValue edges(std::vector<Edge> es) { return ArgValue(V(std::in_place_index<6>, std::move(es))); }

  Type type() const { return static_cast<Type>(v_.index()); }
  double as_number() const { return std::get<0>(v_); }
  int64_t as_integer() const { return std::get<1>(v_); }
  const std::string& as_text() const { return std::get<2>(v_); }
  bool as_boolean() const { return std::get<3>(v_); }
  const std::vector<double>& as_vector() const { return std::get<4>(v_); }
  const Matrix& as_matrix() const { return std::get<5>(v_); }
  const std::vector<Edge>& as_edges() const { return std::get<6>(v_); }
  bool operator==(const ArgValue&) const = default;

 private:
  using V = std::variant<double, int64_t, std::string, bool, std::vector<double>, Matrix, std::vector<Edge>>;
  explicit ArgValue(V v) : v_(std::move(v)) {}
  V v_;
};

// The input as its declared type. A failure of kind Value carries the message
// ("x: needs at least 2 entries, got 1"); a failure of kind Type has no message:
// the value's shape cannot be this type at all.
Res<ArgValue> coerce_input(const InputSpec& spec, const InputValue& value);

// The choice of spec that the value names (trimmed, any letter case), or nothing; the
// choice lives in spec.
const std::string* find_choice(const InputSpec& spec, const InputValue& value);

}  // namespace qz
