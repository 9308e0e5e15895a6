// Helpers shared by the question-understanding sources, not part of the engine's interface.
#pragma once

#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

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

// Token shapes that the procedure reader and the accounting of tokens share.
bool ends_segment(const Token& t);  // a comma or a sentence end
bool is_operator(const Token& t);
bool is_ordinal_ending(const std::string& lower);  // "st" of "1st"
// Whether a formula goes on after the number at k: an operator, or a variable written onto it.
bool formula_after(Tokens tokens, size_t k, bool unit);
// "b = (-7)": a number in parentheses of its own.
bool parenthesised_alone(Tokens tokens, size_t k);
bool is_operation_word(const std::string& word);  // "times", "half", "difference", ...
// "S_n" and "a_n" are a capability's outputs sn and an, written with the index's bar.
bool own_symbol_written(const Procedure& proc, const std::string& piece);

// What one reading has placed, as the accounting of the question's tokens sees it.
struct ReadingMarks {
  static constexpr uint32_t kNotIndexed = UINT32_MAX;
  const Procedure& proc;
  const ProcedureProfile& prof;
  uint32_t profile_at;  // its place among the index's profiles, or kNotIndexed
  const QuestionFacts& facts;
  const std::vector<bool>& used;                      // per token, read by the reading
  const std::vector<const std::string*>& placed_at;   // per token, the input its value went to
  const std::vector<const std::string*>& named;       // inputs given a value by name ("x = 3")
  const std::unordered_map<std::string, InputValue>& placed;
  std::pair<size_t, size_t> own_formula;  // the tokens that write the name's formula
};

// The note naming what the reading does not read, if anything, and the inputs whose values
// those words or signs may change, in the order found.
struct TokenAccount {
  std::optional<std::string> note;
  std::vector<std::string> unsure;
};

// Every token of the question is a reading's to account for; see accounting.cpp.
TokenAccount account_tokens(const ReadingMarks& reading);

}  // namespace qz
