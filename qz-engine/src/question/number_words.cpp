// Numbers written out in words ("five percent", "from ten", "two hundred"), read for the
// readers as the numbers they are.
#include <array>
#include <cmath>
#include <string>
#include <string_view>

#include "internal.hpp"
#include "qz/runtime/float_text.hpp"

namespace qz {

namespace {

using namespace std::string_view_literals;

constexpr std::array<std::string_view, 20> kOnes = {
    "zero",    "one",     "two",       "three",    "four",     "five",    "six",
    "seven",   "eight",   "nine",      "ten",      "eleven",   "twelve",  "thirteen",
    "fourteen", "fifteen", "sixteen",  "seventeen", "eighteen", "nineteen"};
constexpr std::array<std::string_view, 8> kTens = {"twenty", "thirty", "forty", "fifty",
                                                   "sixty",  "seventy", "eighty", "ninety"};

int word_value(std::string_view w) {
  for (size_t i = 0; i < kOnes.size(); ++i)
    if (w == kOnes[i]) return static_cast<int>(i);
  for (size_t i = 0; i < kTens.size(); ++i)
    if (w == kTens[i]) return static_cast<int>(20 + 10 * i);
  return -1;
}

// "seven", "twenty", "twenty-five"; -1 for any other word.
int small_number(std::string_view w) {
  if (w.size() < 3 || w.size() > 15 || std::string_view("zotfsen").find(w[0]) == std::string_view::npos) return -1;
  const size_t dash = w.find('-');
  if (dash == std::string_view::npos) return word_value(w);
  const int tens = word_value(w.substr(0, dash)), ones = word_value(w.substr(dash + 1));
  return tens >= 20 && tens % 10 == 0 && ones >= 1 && ones <= 9 ? tens + ones : -1;
}

double scale_of(std::string_view w) {
  if (w == "thousand") return 1e3;
  if (w == "million") return 1e6;
  if (w == "billion") return 1e9;
  return 0;
}

struct Spelt {
  size_t end = 0;  // one past its last word
  double value = 0;
  bool single_one = false;  // the word "one" alone
};

// The longest run of number words from `i`: "two hundred and five", "twenty five", "3 thousand" not.
std::optional<Spelt> spelt_number(Tokens tokens, size_t i) {
  enum class Last { None, Small, Hundred, Scale } last = Last::None;
  double total = 0, current = 0;
  int last_small = -1;
  size_t j = i, words = 0;
  while (j < tokens.size() && tokens[j].kind == TokenKind::Word) {
    const std::string& w = tokens[j].lower;
    if (const int s = small_number(w); s >= 0) {
      // "twenty five" is one number, "two three" two
      const bool joins = last == Last::Small && last_small >= 20 && last_small % 10 == 0 && s >= 1 && s <= 9;
      if (last == Last::Small && !joins) break;
      current += s;
      last_small = s;
      last = Last::Small;
    } else if (w == "hundred") {
      if (last != Last::Small || current == 0 || current >= 100) break;
      current *= 100;
      last = Last::Hundred;
    } else if (const double scale = scale_of(w); scale > 0) {
      if (last != Last::Small && last != Last::Hundred) break;
      total += current * scale;
      current = 0;
      last = Last::Scale;
    } else if (w == "and" && (last == Last::Hundred || last == Last::Scale) && j + 1 < tokens.size() &&
               small_number(tokens[j + 1].lower) >= 0) {
      last = Last::None;  // the number goes on after it
    } else {
      break;
    }
    ++j;
    ++words;
  }
  if (words == 0) return std::nullopt;
  return Spelt{j, total + current, words == 1 && tokens[i].lower == "one"};
}

// "seven point two", "2 point 5": a whole number, "point", and the digits after it one by one.
std::optional<Spelt> decimal_point(Tokens tokens, const Spelt& whole) {
  size_t j = whole.end;
  if (j + 1 >= tokens.size() || tokens[j].lower != "point"sv) return std::nullopt;
  std::string digits;
  for (++j; j < tokens.size(); ++j) {
    const Token& t = tokens[j];
    if (t.kind == TokenKind::Number && digits.empty() && !t.text.empty() &&
        t.text.find_first_not_of("0123456789") == std::string::npos) {
      digits = t.text;
      ++j;
      break;
    }
    const int d = t.kind == TokenKind::Word ? small_number(t.lower) : -1;
    if (d < 0 || d > 9) break;
    digits += static_cast<char>('0' + d);
  }
  if (digits.empty() || whole.value != std::trunc(whole.value)) return std::nullopt;
  const auto value = read_decimal(std::to_string(static_cast<long long>(whole.value)) + "." + digits);
  if (!value) return std::nullopt;
  return Spelt{j, *value, false};
}

// The value of a fraction word: "half" 2, "thirds" 3, "quarter" 4; 0 for any other word.
int fraction_denominator(std::string_view w) {
  static constexpr std::array<std::pair<std::string_view, int>, 16> kParts = {{
      {"half", 2}, {"halves", 2}, {"third", 3}, {"thirds", 3}, {"quarter", 4}, {"quarters", 4}, {"fourth", 4},
      {"fourths", 4}, {"fifth", 5}, {"fifths", 5}, {"sixth", 6}, {"sixths", 6}, {"eighth", 8}, {"eighths", 8},
      {"tenth", 10}, {"tenths", 10}}};
  for (const auto& [word, parts] : kParts)
    if (w == word) return parts;
  return 0;
}

// "4 and a half", "one and three quarters": a whole number and a fraction of one after "and".
std::optional<Spelt> and_fraction(Tokens tokens, const Spelt& whole) {
  const size_t j = whole.end;
  if (j + 2 >= tokens.size() || tokens[j].lower != "and"sv || whole.value != std::trunc(whole.value)) return std::nullopt;
  const std::string& count = tokens[j + 1].lower;
  const int parts = count == "a"sv || count == "one"sv ? 1 : small_number(count);
  const int of = fraction_denominator(tokens[j + 2].lower);
  if (parts < 1 || of == 0 || parts >= of) return std::nullopt;
  // "2 and a third side" counts sides: an ordinal before its noun is no fraction
  const std::string& part = tokens[j + 2].lower;
  if (part != "half"sv && part != "quarter"sv && j + 3 < tokens.size()) {
    const Token& next = tokens[j + 3];
    if (next.kind == TokenKind::Word && !is_stop_word(next.lower) && !unit_word_at(tokens, j + 3, true)) return std::nullopt;
  }
  const double sign = whole.value < 0 ? -1.0 : 1.0;
  return Spelt{j + 3, whole.value + sign * parts / of, false};
}

bool percent_word(const Token& t) { return t.kind == TokenKind::Word && (t.lower == "percent" || t.lower == "percentage"); }

// "two numbers", "one leg", "four books": a number word before the noun it counts is no stated
// value; before a unit, "percent", a word that names nothing, or nothing at all, it is one. "One"
// alone is a pronoun as often ("this one.", "one of"): a value only before a unit or "percent",
// or after "=". Whatever follows, a number given to a symbol ("A = forty degrees") is its value.
bool counts_next(Tokens tokens, size_t first, const Spelt& spelt, const Token& number) {
  // so is one given a sign ("negative one")
  const bool assigned = first > 0 && (tokens[first - 1].text == "="sv || tokens[first - 1].text == ":"sv ||
                                      tokens[first - 1].lower == "negative"sv || tokens[first - 1].lower == "minus"sv);
  if (assigned) return false;
  const bool next_word = spelt.end < tokens.size() && tokens[spelt.end].kind == TokenKind::Word;
  if (next_word && percent_word(tokens[spelt.end])) return false;
  if (next_word) {
    const Token probe[] = {number, tokens[spelt.end]};
    if (read_unit_after(probe, 0)) return false;
  }
  if (spelt.single_one) {
    // "this one", "the one", "which one", "one of them", "one another": it points at a thing.
    static const WordSet kPointing = {"this", "that", "the",  "which", "each", "every", "any",  "no",   "some",
                                      "another", "other", "a", "an",  "its",  "his",   "her",  "their", "our",
                                      "my",   "your",  "only", "same", "last", "next",  "new",  "old",  "such",
                                      "what", "one",   "first", "second", "here's", "heres"};
    if (first == 0 || kPointing.count(tokens[first - 1].lower)) return true;
    // "Here is one: ..." introduces the question
    static const WordSet kPointingAfter = {"of", "another", "by", "at", "or", ":"};
    if (spelt.end < tokens.size() && kPointingAfter.count(tokens[spelt.end].lower)) return true;
  }
  return next_word && !is_stop_word(tokens[spelt.end].lower);
}

Token number_token(const Spelt& spelt, const Token& first) {
  Token number;
  number.value = spelt.value;
  number.text = number.lower =
      spelt.value == std::trunc(spelt.value) ? std::to_string(static_cast<long long>(spelt.value)) : float_repr(spelt.value);
  number.kind = TokenKind::Number;
  number.space_before = first.space_before;
  number.spelt = first.kind == TokenKind::Word;
  return number;
}

// Whether the token before a "minus" ends a quantity ("10 minus 3", "x minus 2", "5 cm minus 2"):
// the word is then a subtraction, not a sign.
bool ends_quantity(Tokens tokens, size_t k) {
  const Token& t = tokens[k];
  if (t.kind == TokenKind::Number || t.kind == TokenKind::Group || t.text == ")"sv) return true;
  if (t.kind != TokenKind::Word) return false;
  return char_count(t.text) == 1 || (k > 0 && tokens[k - 1].kind == TokenKind::Number);
}

bool sign_word(Tokens tokens, size_t k) {
  const std::string& w = tokens[k].lower;
  if (w == "negative"sv) return true;
  return w == "minus"sv && (k == 0 || !ends_quantity(tokens, k - 1));
}

// "negative 5", "minus three", "a slope of negative 0.25": the word is the number's sign.
std::optional<std::vector<Token>> read_sign_words(Tokens tokens) {
  std::optional<std::vector<Token>> out;
  for (size_t k = 0; k < tokens.size(); ++k) {
    const bool sign = k + 1 < tokens.size() && tokens[k].kind == TokenKind::Word &&
                      tokens[k + 1].kind == TokenKind::Number && !tokens[k + 1].altered &&
                      tokens[k + 1].text[0] != '-' && tokens[k + 1].text[0] != '+' && sign_word(tokens, k);
    if (!sign) {
      if (out) out->push_back(tokens[k]);
      continue;
    }
    if (!out) out.emplace(tokens.begin(), tokens.begin() + static_cast<std::ptrdiff_t>(k));
    Token number = tokens[k + 1];
    number.value = -number.value;
    number.text = number.lower = "-" + number.text;
    number.space_before = tokens[k].space_before;
    out->push_back(std::move(number));
    ++k;
  }
  return out;
}

// Numbers written with words: spelt out (with `words`), "2 point 5", "negative 5".
std::optional<std::vector<Token>> written_numbers(Tokens tokens, bool words) {
  std::optional<std::vector<Token>> out;
  size_t copied = 0;  // tokens before this are in `out`
  for (size_t i = 0; i < tokens.size();) {
    std::optional<Spelt> spelt;
    if (tokens[i].kind == TokenKind::Word && words) {
      spelt = spelt_number(tokens, i);
      if (spelt)
        if (auto decimal = decimal_point(tokens, *spelt)) spelt = decimal;
    } else if (tokens[i].kind == TokenKind::Number && !tokens[i].altered) {
      spelt = decimal_point(tokens, Spelt{i + 1, tokens[i].value, false});
      if (!spelt) spelt = and_fraction(tokens, Spelt{i + 1, tokens[i].value, false});
    }
    if (spelt && tokens[i].kind == TokenKind::Word)
      if (auto mixed = and_fraction(tokens, *spelt)) spelt = mixed;
    if (!spelt) {
      ++i;
      continue;
    }
    Token number = number_token(*spelt, tokens[i]);
    const bool counts = tokens[i].kind == TokenKind::Word && number.value == std::trunc(number.value) &&
                        counts_next(tokens, i, *spelt, number);
    if (counts && spelt->single_one) {
      i = spelt->end;
      continue;
    }
    if (!out) out.emplace();
    out->insert(out->end(), tokens.begin() + static_cast<std::ptrdiff_t>(copied), tokens.begin() + static_cast<std::ptrdiff_t>(i));
    if (counts) {
      // Kept as words; its last word marks the noun it counts.
      out->insert(out->end(), tokens.begin() + static_cast<std::ptrdiff_t>(i), tokens.begin() + static_cast<std::ptrdiff_t>(spelt->end));
      out->back().spelt = true;
    } else {
      out->push_back(std::move(number));
    }
    i = copied = spelt->end;
  }
  if (out) out->insert(out->end(), tokens.begin() + static_cast<std::ptrdiff_t>(copied), tokens.end());
  if (auto signed_numbers = read_sign_words(out ? Tokens(*out) : tokens)) return signed_numbers;
  return out;
}

}  // namespace

bool is_number_word(std::string_view lower) {
  return small_number(lower) >= 0 || lower == "hundred" || scale_of(lower) > 0;
}

std::optional<std::vector<Token>> read_number_words(Tokens tokens) { return written_numbers(tokens, true); }

std::optional<std::vector<Token>> read_number_signs(Tokens tokens) { return written_numbers(tokens, false); }

}  // namespace qz
