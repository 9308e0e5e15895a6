// Explanation texts of an answer: templates such as "x is {out:x}." filled with the answer's values.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "qz/solve/json.hpp"

namespace qz {

// One placeholder "{kind:NAME}" as read from the text after its opening brace.
struct ExplainPlaceholder {
  std::string kind;   // "in", "out", "val" or "unit"
  std::string name;   // an ASCII identifier: an input or output symbol
  size_t length = 0;  // bytes after the "{": kind, colon, NAME and the closing "}"
};

// `rest` is the template from the character after a "{" to its end; none when no placeholder starts there.
std::optional<ExplainPlaceholder> parse_explain_placeholder(std::string_view rest);

// The template with every placeholder filled from `values` = {"inputs": {...}, "outputs": {...}}, each
// mapping a symbol to {"value", "unit"}; none when any placeholder cannot be filled, so that a partly
// filled explanation is never shown.
std::optional<std::string> fill_explanation(std::string_view text, const Json& values);

// The words for one answer value; none for null or a container holding a value without words.
std::optional<std::string> explain_value_text(const Json& value);

}  // namespace qz
