// The inputs of one figure evaluation: the request's inputs with one of them written anew
// in the form of the value it replaces.
#include <cmath>
#include <string>

#include "qz/figures/core.hpp"
#include "qz/runtime/float_text.hpp"

namespace qz {

// Rounds halfway cases away from zero and saturates. Values at or above 2^63 give INT64_MAX,
// values below -2^63 give INT64_MIN, and NaN gives 0, so the cast never overflows. 2^63 itself is
// not an int64_t, which is why the test uses >=.
int64_t round_to_i64(double x) {
  if (std::isnan(x)) return 0;
  double r = std::round(x);
  if (r >= 9223372036854775808.0) return INT64_MAX;
  if (r < -9223372036854775808.0) return INT64_MIN;
  return static_cast<int64_t>(r);
}

namespace {

// Writes x back in one of three forms: an integer spliced into the span of a longer text, the
// whole list or matrix rewritten with one entry replaced, or a plain number followed by the unit
// as written. A matrix puts "; " between rows of `columns` entries, so 4 values in 2 columns give
// "a b; c d". A column count of 0 is treated as 1.
std::string varied_text(const SweepCandidate& cand, double x) {
  if (cand.text_span) {
    const TextSpan& span = *cand.text_span;
    return span.text.substr(0, span.start) + std::to_string(round_to_i64(x)) + span.text.substr(span.end);
  }
  if (cand.entry) {
    std::vector<double> values = cand.all_values;
    if (cand.entry_index < values.size()) values[cand.entry_index] = x;
    std::string out;
    if (cand.matrix) {
      uint64_t columns = cand.columns == 0 ? 1 : cand.columns;
      for (size_t i = 0; i < values.size(); ++i) {
        if (i > 0) out += i % columns == 0 ? "; " : " ";
        out += float_repr(values[i]);
      }
    } else {
      for (size_t i = 0; i < values.size(); ++i) {
        if (i > 0) out += ", ";
        out += float_repr(values[i]);
      }
    }
    return out;
  }
  if (cand.integer) return std::to_string(round_to_i64(x));
  std::string out = float_repr(x);
  if (!cand.written_unit.empty()) out += " " + cand.written_unit;
  return out;
}

}  // namespace

// Copies every pair and replaces the value of each pair called name, not only the first. A name
// that is not present gives an unchanged copy.
InputPairs set_input_text(const InputPairs& inputs, std::string_view name, std::string text) {
  InputPairs out;
  out.reserve(inputs.size());
  for (const auto& [n, v] : inputs) out.emplace_back(n, n == name ? InputValue::text(text) : v);
  return out;
}

InputPairs vary_input(const InputPairs& inputs, const SweepCandidate& cand, double x) {
  return set_input_text(inputs, cand.symbol, varied_text(cand, x));
}

// A whole value that equals a node's name (3 when a node is named "3") may not be varied for
// number or vector inputs. Varying is allowed otherwise, and for symbols that are not listed
// inputs.
bool may_vary_input(const std::vector<std::string>& node_names, const std::vector<FigureInput>& inputs,
                    const SweepCandidate& cand) {
  double v = cand.value;
  bool names_node = false;
  if (std::isfinite(v) && v == std::trunc(v)) {
    std::string text = std::to_string(round_to_i64(v));
    for (const std::string& name : node_names)
      if (name == text) {
        names_node = true;
        break;
      }
  }
  for (const FigureInput& in : inputs)
    if (in.symbol == cand.symbol) return !(names_node && (in.type == "number" || in.type == "vector"));
  return true;
}

}  // namespace qz
