// Raw request inputs of a solve, converted from their JSON values.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "qz/solve/json.hpp"

namespace qz {

// One raw input: a text, a 64-bit integer, a float, or any other JSON value
// (null, boolean, array, object; never a number or a string).
class InputValue {
 public:
  enum class Type : uint8_t { Text, Integer, Float, Json };

  InputValue() : v_(qz::Json()) {}
  static InputValue text(std::string s) { return InputValue(V(std::in_place_index<0>, std::move(s))); }
  static InputValue integer(int64_t i) { return InputValue(V(std::in_place_index<1>, i)); }
  static InputValue flt(double d) { return InputValue(V(std::in_place_index<2>, d)); }
  static InputValue json(qz::Json j) { return InputValue(V(std::in_place_index<3>, std::move(j))); }

  Type type() const { return static_cast<Type>(v_.index()); }
  bool is_text() const { return v_.index() == 0; }
  bool is_integer() const { return v_.index() == 1; }
  bool is_float() const { return v_.index() == 2; }
  bool is_json() const { return v_.index() == 3; }
  const std::string& as_text() const { return std::get<0>(v_); }
  int64_t as_integer() const { return std::get<1>(v_); }
  double as_float() const { return std::get<2>(v_); }
  const qz::Json& as_json() const { return std::get<3>(v_); }

 private:
  using V = std::variant<std::string, int64_t, double, qz::Json>;
  explicit InputValue(V v) : v_(std::move(v)) {}
  V v_;
};

using InputPairs = std::vector<std::pair<std::string, InputValue>>;

// A request value as a raw input: integer texts within 64 bits as integers, other
// numbers as floats (NaN when not finite), strings as texts, the rest kept as JSON.
InputValue json_to_input(const Json& j);

}  // namespace qz
