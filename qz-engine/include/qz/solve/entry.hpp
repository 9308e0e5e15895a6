// The solve entry: a capability key with raw inputs in, one outcome with its answer object out.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include "qz/solve/json.hpp"
#include "qz/solve/inputs.hpp"
#include "qz/solve/package.hpp"
#include "qz/solve/shared.hpp"

namespace qz {

struct Outcome {
  std::string outcome;  // "SOLVED", "INVALID_INPUT", "NEEDS_INPUT", "INTERNAL_ERROR", "OUT_OF_SCOPE", "AMBIGUOUS"
  std::string message;
  std::optional<double> value;
  std::optional<std::string> unit;
  std::optional<std::string> solved_for;
  SiList si;
  ValueList values;
  std::optional<std::string> target;
  // Shared with the package's record: an answer does not copy them.
  SharedText phrase;
  SharedTexts assumptions;
  SharedText name;
  SharedText equation;
};

// ---- builders ----
Outcome make_outcome(std::string code, std::string message);
Outcome internal_error_outcome();
Outcome invalid_input_outcome(const Procedure& proc, const SiList& si, std::string reason);
Outcome unit_error_outcome(std::string_view input_name, const InputValue& value, const QuantityKind& kind);
// "SOLVED" only for a residual of at most 1e-9 (never NaN).
Outcome verify_answer(const Procedure& proc, ValueList values, double residual, const SiList& si,
                      const Pack& pack);

// The unit of a kind, empty for a plain number or a kind the package does not have; it lives
// in the package.
const std::string& kind_unit(const Pack& pack, std::string_view kind);
ValueList native_values(const std::vector<std::pair<std::string, Json>>& entries,
                                      const Procedure& proc, const Pack& pack);

// ---- texts of raw values in messages (Python-like) ----
std::string input_value_text(const InputValue& v);
std::string json_value_text(const Json& j);

// ---- the answer object ----
Json outcome_to_json(const Outcome& o);
std::string outcome_to_text(const Outcome& o);  // compact, members in their fixed order

// ---- number reading ----
// Exactly: an optional sign, then a decimal number with optional point and exponent, or
// inf, infinity or nan in any letter case; nothing before or after.
std::optional<double> read_float_literal(std::string_view text);
// A number with an optional unit text after it ('3 km', '-2.5e3 m/s', '.5').
std::optional<std::pair<double, std::string>> read_value_with_unit(const InputValue& v, std::string_view default_unit);

// ---- solve ----
void solve(Outcome& out, const Pack& pack, std::string_view key, const InputPairs& inputs,
           const std::optional<std::string>& target);

// The relation road, entered by `solve` for a key among the package's relations.
void solve_relation(Outcome& out, const Pack& pack, const Relation& rel, std::string_view key,
                    const InputPairs& inputs, const std::optional<std::string>& target);

}  // namespace qz
