// Readers of truth assignments ("p = 1, q = false") and logic formulas ("(p and not q) -> r")
// typed into text inputs. They check vocabulary and counts only: what a formula means is
// left to the capability that receives it.
#include <algorithm>
#include <string>

#include "qz/figures/core.hpp"
#include "qz/runtime/float_text.hpp"
#include "qz/runtime/utf8.hpp"

namespace qz {

namespace {

// The longest text either reader accepts, and the most names in an assignment or distinct
// variables in a formula.
constexpr size_t kMaxLogicText = 400;
constexpr size_t kMaxVariables = 6;

bool ascii_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool ascii_digit(char c) { return c >= '0' && c <= '9'; }
bool word_char(char c) { return ascii_letter(c) || ascii_digit(c) || c == '_'; }
bool ascii_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\f' || c == '\r'; }

// Folds case for ASCII only; all other bytes must match exactly.
bool equals_ignoring_case(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
    if (x != y) return false;
  }
  return true;
}

bool is_one_of(std::string_view word, std::initializer_list<std::string_view> words) {
  for (std::string_view w : words)
    if (equals_ignoring_case(word, w)) return true;
  return false;
}

}  // namespace

// Reads pairs of the form name = value or name: value, separated by spaces, commas or semicolons,
// as in "p = 1, q: false". A value must be true, false, t, f, 1 or 0 in any case. A repeated name,
// a seventh name, an empty text or any other character makes the whole reading fail. Each binding
// keeps the byte range of its value.
std::optional<std::vector<TruthBinding>> read_truth_assignment(std::string_view text) {
  if (text.empty() || text.size() > kMaxLogicText) return std::nullopt;
  std::vector<TruthBinding> out;
  size_t i = 0;
  const size_t n = text.size();
  for (;;) {
    while (i < n && (ascii_space(text[i]) || text[i] == ',' || text[i] == ';')) ++i;
    if (i == n) break;
    if (!ascii_letter(text[i]) && text[i] != '_') return std::nullopt;
    size_t name_start = i;
    while (i < n && word_char(text[i])) ++i;
    std::string_view name = text.substr(name_start, i - name_start);
    while (i < n && ascii_space(text[i])) ++i;
    if (i == n || (text[i] != ':' && text[i] != '=')) return std::nullopt;
    ++i;
    while (i < n && ascii_space(text[i])) ++i;
    size_t value_start = i;
    while (i < n && (ascii_letter(text[i]) || ascii_digit(text[i]))) ++i;
    std::string_view value = text.substr(value_start, i - value_start);
    if (value.empty() || !is_one_of(value, {"true", "false", "t", "f", "1", "0"})) return std::nullopt;
    for (const TruthBinding& b : out)
      if (b.name == name) return std::nullopt;
    if (out.size() == kMaxVariables) return std::nullopt;
    out.push_back({std::string(name), value_start, i});
  }
  if (out.empty()) return std::nullopt;
  return out;
}

// Walks the text one UTF-8 character at a time, skipping white space and parentheses. It counts
// operators written as symbols, arrows or words, and records every other word as a variable
// occurrence with its byte range. Any other character fails. A formula needs at least one operator
// and one to six distinct variables; true and false are constants.
std::optional<LogicFormulaScan> parse_logic_formula(std::string_view text) {
  if (text.size() > kMaxLogicText) return std::nullopt;
  LogicFormulaScan scan;
  size_t operators = 0;
  const size_t n = text.size();
  size_t i = 0;
  while (i < n) {
    size_t next = i;
    char32_t c = utf8_next(text, next);
    if (is_white_space(c) || c == '(' || c == ')') {
      i = next;
      continue;
    }
    switch (c) {
      case '!': case '&': case '^': case '|': case '~':
      // Logic symbols by code point: negation, single and double arrows, and, or, and exclusive
      // or.
      case 0x00AC: case 0x2192: case 0x2194: case 0x21D2: case 0x21D4: case 0x2227: case 0x2228: case 0x2295:
        ++operators;
        i = next;
        continue;
      default: break;
    }
    std::string_view rest = text.substr(i);
    // A lone '-' or '=' is not an operator; only -> and => are. Both are ASCII, so advancing two
    // bytes is exact.
    if (c == '-' || c == '=') {
      if (rest.size() < 2 || rest[1] != '>') return std::nullopt;
      ++operators;
      i += 2;
      continue;
    }
    if (c == '<') {
      if (rest.size() < 3 || (rest.substr(0, 3) != "<->" && rest.substr(0, 3) != "<=>")) return std::nullopt;
      ++operators;
      i += 3;
      continue;
    }
    // 0 and 1 are constants only when they stand alone, so "10", "1.5" and "1a" fail.
    if (c == '0' || c == '1') {
      if (next < n && (text[next] == '.' || ascii_letter(text[next]) || ascii_digit(text[next]))) return std::nullopt;
      i = next;
      continue;
    }
    // Words start with a letter or an underscore. Any other digit or symbol reaches the failure
    // below.
    if (c < 0x80 && (ascii_letter(static_cast<char>(c)) || c == '_')) {
      size_t end = i;
      while (end < n && word_char(text[end])) ++end;
      std::string_view word = text.substr(i, end - i);
      if (is_one_of(word, {"and", "or", "not", "xor", "iff", "nor", "nand", "xnor", "implies"})) {
        ++operators;
      } else if (!is_one_of(word, {"true", "false"})) {
        scan.occurrences.push_back({i, end, std::string(word)});
      }
      i = end;
      continue;
    }
    return std::nullopt;
  }
  // Variables are the distinct occurrence names in sorted order. This comparison is
  // case-sensitive, while keywords match in any case.
  for (const VariableOccurrence& o : scan.occurrences) scan.variables.push_back(o.name);
  std::sort(scan.variables.begin(), scan.variables.end());
  scan.variables.erase(std::unique(scan.variables.begin(), scan.variables.end()), scan.variables.end());
  if (operators == 0 || scan.variables.empty() || scan.variables.size() > kMaxVariables) return std::nullopt;
  return scan;
}

// Rebuilds the formula, replacing each occurrence with one or zero according to the bit at that
// variable's index in variables. A name that is not found, or whose index is beyond bits, gets 0.
// An occurrence that starts before the previous one ended, or runs past the formula, is skipped
// and left as written.
std::string substitute_variables(std::string_view formula, const std::vector<VariableOccurrence>& occurrences,
                                 const std::vector<std::string>& variables, const std::vector<int>& bits,
                                 std::string_view one, std::string_view zero) {
  std::string out;
  size_t at = 0;
  for (const VariableOccurrence& o : occurrences) {
    if (o.start < at || o.end > formula.size()) continue;
    out.append(formula.substr(at, o.start - at));
    int bit = 0;
    for (size_t v = 0; v < variables.size() && v < bits.size(); ++v)
      if (variables[v] == o.name) {
        bit = bits[v];
        break;
      }
    out.append(bit ? one : zero);
    at = o.end;
  }
  out.append(formula.substr(at));
  return out;
}

}  // namespace qz
