// Helpers shared by the question-understanding sources, not part of the engine's interface.
#pragma once

#include <string>
#include <string_view>

#include "qz/question/ask.hpp"

namespace qz {

bool is_letter(char32_t c);        // Unicode Alphabetic
bool is_upper_letter(char32_t c);  // Unicode Uppercase

// The JSON text of a float for a read value: shortest round trip, whole values with ".0".
inline Json float_json(double x) { return Json::number(x); }

// A JSON number read as a float; NaN when it is no number or does not read.
double json_float(const Json& j);

// Whether a JSON number's text is an integer literal within the signed or unsigned 64-bit range.
bool is_integer_literal_64(const Json& j);

// The topic forms of the asked words, and the one that names the asked output.
void asked_topic(QuestionFacts& f, const std::vector<std::string>& asked);

// The dimensions of a kind name; all zero when the package lacks it.
const Dims& kind_dims(const Pack& pack, std::string_view kind);
bool dims_dimensionless(const Dims& d);

// The number of array levels met along first elements: [1, 2] is 1, [[1], [2]] and [[]] are 2, [] is 1.
size_t list_depth(const Json& j);

// The tokens with each number written out in words ("five", "two hundred", "twenty-five") as one
// number token, where it stands as a value and not before a noun it counts; nothing when the
// question writes none.
std::optional<std::vector<Token>> read_number_words(Tokens tokens);
// The same of numbers written in digits only: "negative 5", "minus 0.5", "2 point 5".
std::optional<std::vector<Token>> read_number_signs(Tokens tokens);

// A word of a number written out: "seven", "twenty-five", "hundred", "million".
bool is_number_word(std::string_view lower);

// The first two units of one dimension and different sizes that the question writes; the
// numbers whose own units so clash are marked.
std::optional<std::pair<std::string, std::string>> clashing_units(Tokens tokens,
                                                                  std::vector<std::optional<QuestionFacts::Number>>& numbers);

}  // namespace qz
