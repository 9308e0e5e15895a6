// Question tokens: the tokenizer, word forms and stop words every reader shares.
#include <unicode/uchar.h>

#include <cmath>
#include <limits>

#include "internal.hpp"
#include "qz/question/ask.hpp"
#include "qz/runtime/float_text.hpp"
#include "qz/runtime/methods.hpp"
#include "qz/runtime/utf8.hpp"

namespace qz {

namespace {

// Code points beyond the first 2000 of the text are ignored.
constexpr size_t kMaxChars = 2000;
// Tokenizing stops after 400 tokens, and the rest of the text is dropped.
constexpr size_t kMaxTokens = 400;
constexpr size_t kMaxTuplePieces = 2000;
// How far past "(" a ")" is searched for. The bracket limit counts from "[" itself, so it is one
// more and covers the same 4000 characters.
constexpr size_t kParenLookAhead = 4000;
constexpr size_t kBracketLookAhead = 4001;

bool is_digit(char32_t c) { return c >= '0' && c <= '9'; }

// True for Unicode decimal, letter and other numbers, so a subscript digit as in x₁ stays inside
// the word.
bool is_numeric_char(char32_t c) {
  int8_t t = u_charType(static_cast<UChar32>(c));
  return t == U_DECIMAL_DIGIT_NUMBER || t == U_LETTER_NUMBER || t == U_OTHER_NUMBER;
}

bool is_superscript_power(char32_t c) { return c == 0x00B2 || c == 0x00B3; }

// Reads at most kMaxChars code points and rewrites typographic characters into the plain forms the
// tokenizer reads.
std::u32string map_characters(std::string_view text) {
  std::u32string out;
  out.reserve(std::min(text.size(), size_t{4000}));
  size_t i = 0, read = 0;
  char32_t prev = 0;
  while (i < text.size() && read < kMaxChars) {
    char32_t c = utf8_next(text, i);
    ++read;
    const char32_t before = prev;
    prev = c;
    // Characters typed for what the readers know spelt out: x² is x^2, 30° is 30 degrees
    // (°C and °F stay units), π is pi.
    if (is_superscript_power(c)) {
      // Consecutive superscripts share one caret: x²³ becomes x^23.
      if (!is_superscript_power(before)) out += U'^';
      out += c == 0x00B2 ? U'2' : U'3';
      continue;
    }
    // A degree sign followed by a letter is kept as it is. π gets a space after it when a letter
    // follows, so πr becomes two words, "pi" and "r".
    if (c == 0x00B0 || c == 0x03C0) {
      size_t j = i;
      const char32_t next = j < text.size() ? utf8_next(text, j) : 0;
      if (c == 0x00B0) {
        if (next != 0 && is_letter(next)) {
          out += c;
        } else {
          out += U" degrees";
        }
      } else {
        out += U"pi";
        if (next != 0 && is_letter(next)) out += U' ';
      }
      continue;
    }
    // No-break space becomes a space. Dot and multiplication signs become "*", minus and dashes
    // become "-", ≤ and ≥ become two-character forms, and curly quotes become straight ones.
    switch (c) {
      case 0x00A0: out += U' '; break;
      case 0x00B7:
      case 0x00D7:
      case 0x22C5: out += U'*'; break;
      case 0x2212:
      case 0x2013:
      case 0x2014: out += U'-'; break;
      case 0x2264: out += U"<="; break;
      case 0x2265: out += U">="; break;
      case 0x2018:
      case 0x2019: out += U'\''; break;
      case 0x201C:
      case 0x201D: out += U'"'; break;
      default: out += c;
    }
  }
  return out;
}

std::string encode(const std::u32string& s, size_t from, size_t to) {
  std::string out;
  for (size_t k = from; k < to; ++k) utf8_append(out, s[k]);
  return out;
}

// The canonical text of a number tuple "(a, b, ...)", or nothing.
std::optional<std::string> number_tuple(const std::u32string& inner) {
  std::vector<std::string> pieces;
  size_t start = 0;
  while (true) {
    size_t comma = inner.find(U',', start);
    size_t stop = comma == std::u32string::npos ? inner.size() : comma;
    size_t a = start, b = stop;
    while (a < b && is_white_space(inner[a])) ++a;
    while (b > a && is_white_space(inner[b - 1])) --b;
    bool digit = false;
    for (size_t k = a; k < b; ++k) {
      char32_t c = inner[k];
      if (is_digit(c)) {
        digit = true;
      } else if (c != '+' && c != '-' && c != '.' && c != 'e' && c != 'E') {
        return std::nullopt;
      }
    }
    if (!digit) return std::nullopt;
    std::string piece = encode(inner, a, b);
    if (!read_decimal(piece)) return std::nullopt;
    pieces.push_back(std::move(piece));
    if (pieces.size() > kMaxTuplePieces) return std::nullopt;
    if (comma == std::u32string::npos) break;
    start = comma + 1;
  }
  if (pieces.size() < 2) return std::nullopt;
  std::string text = "(";
  for (size_t k = 0; k < pieces.size(); ++k) {
    if (k) text += ", ";
    text += pieces[k];
  }
  return text + ")";
}

// The end of a thousands-grouped integer part "12,345,678" that begins at `from` and whose
// first digits end at `to`; `to` itself when the digits are not grouped exactly so.
size_t thousands_end(const std::u32string& s, size_t from, size_t to) {
  // The first digits must number one to three and must not start with 0, so "0,123" is never
  // grouped.
  if (to - from < 1 || to - from > 3 || s[from] == '0') return to;
  size_t k = to;
  auto group_at = [&](size_t p) {
    if (p + 4 > s.size() || s[p] != ',') return false;
    for (size_t d = 1; d <= 3; ++d)
      if (!is_digit(s[p + d])) return false;
    // A group is a comma and exactly three digits with no digit after them, so ",1234" does not
    // count.
    return p + 4 == s.size() || !is_digit(s[p + 4]);
  };
  while (group_at(k)) k += 4;
  // "1,000,2" could as well be a list written without spaces: leave it to the list readers.
  if (k == to || (k + 1 < s.size() && s[k] == ',' && is_digit(s[k + 1]))) return to;
  return k;
}

// A "+" or "-" is a sign only at the start of the text or after white space or one of these marks.
// So "5-3" keeps "-" as a symbol, while "(-3" and "= -3" read -3.
bool sign_context(char32_t prev) {
  return is_white_space(prev) || std::u32string_view(U"([{,=:;<>").find(prev) != std::u32string_view::npos;
}

// Lowercase words that is_stop_word looks up, shared by symbol detection and term extraction.
const std::vector<std::string> kStopWords = {
    "a",        "an",      "the",      "of",    "in",    "on",      "at",       "to",      "for",     "and",
    "or",       "is",      "are",      "was",   "were",  "be",      "been",     "by",      "with",    "from",
    "as",       "that",    "this",     "these", "those", "it",      "its",      "what",    "which",   "who",
    "whom",     "find",    "compute",  "calculate", "determine", "given", "give", "using", "use",   "how",
    "does",     "do",      "if",       "when",  "where", "there",   "then",     "than",    "into",    "per",
    "has",      "have",    "had",      "will",  "would", "can",     "could",    "should",  "must",    "we",
    "you",      "your",    "our",      "i",     "me",    "my",      "they",     "their",   "he",      "she",
    "his",      "her",     "them",     "so",    "such",  "each",    "any",      "all",     "some",    "about",
    "after",    "before",  "over",     "under", "between", "through", "during", "out",     "up",      "down",
    "off",      "not",     "no",       "only",  "also",  "very",    "just",     "please",  "evaluate", "obtain",
    "get",      "whats",   "what's",   "let",   "suppose", "assume", "consider", "value",  "result",  "answer"};

}  // namespace

std::string lower_text(std::string_view text) { return str_lower(text); }

size_t char_count(std::string_view text) { return utf8_count(text); }

// Compares bytes, so c should be an ASCII character.
std::string remove_char(std::string_view text, char c) {
  std::string out;
  out.reserve(text.size());
  for (char x : text)
    if (x != c) out += x;
  return out;
}

// Always gives at least one piece and keeps empty ones: "a--b" gives "a", "", "b".
std::vector<std::string> split_on(std::string_view text, char sep) {
  std::vector<std::string> out;
  size_t start = 0;
  while (true) {
    size_t k = text.find(sep, start);
    if (k == std::string_view::npos) {
      out.emplace_back(text.substr(start));
      return out;
    }
    out.emplace_back(text.substr(start, k - start));
    start = k + 1;
  }
}

bool is_letter(char32_t c) { return u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_ALPHABETIC) != 0; }
bool is_upper_letter(char32_t c) { return u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_UPPERCASE) != 0; }

// Accepts an optional sign, digits with an optional fraction and at least one digit in all, and an
// optional exponent with at least one digit, with nothing after. ".5" and "5." pass, while "e5",
// "1e" and "1,000" are refused.
std::optional<double> read_decimal(std::string_view s) {
  size_t i = 0, n = s.size();
  if (i < n && (s[i] == '+' || s[i] == '-')) ++i;
  size_t int_digits = 0, frac_digits = 0;
  while (i < n && s[i] >= '0' && s[i] <= '9') ++i, ++int_digits;
  if (i < n && s[i] == '.') {
    ++i;
    while (i < n && s[i] >= '0' && s[i] <= '9') ++i, ++frac_digits;
  }
  if (int_digits + frac_digits == 0) return std::nullopt;
  if (i < n && (s[i] == 'e' || s[i] == 'E')) {
    ++i;
    if (i < n && (s[i] == '+' || s[i] == '-')) ++i;
    size_t exp_digits = 0;
    while (i < n && s[i] >= '0' && s[i] <= '9') ++i, ++exp_digits;
    if (exp_digits == 0) return std::nullopt;
  }
  if (i != n) return std::nullopt;
  return parse_float_text(s);  // correctly rounded whatever the process locale
}

namespace {

bool symbol_is(const Token& t, std::string_view text) { return t.kind == TokenKind::Symbol && t.text == text; }

bool is_pi(const Token& t) { return t.kind == TokenKind::Word && (t.lower == "pi" || t.lower == "\u03C0"); }

// A minus standing apart from its number is a sign where nothing stands before it but an
// opening or separating mark; after a term it may as well be a subtraction, so the number is
// marked instead. Fractions and multiples of pi are marked too: read bare, they are wrong values.
void mark_altered_numbers(std::vector<Token>& tokens) {
  std::vector<Token> out;
  out.reserve(tokens.size());
  for (size_t k = 0; k < tokens.size(); ++k) {
    Token t = std::move(tokens[k]);
    if (t.kind == TokenKind::Number && !out.empty() && symbol_is(out.back(), "-") && t.text[0] != '-' && t.text[0] != '+') {
      const Token* before = out.size() >= 2 ? &out[out.size() - 2] : nullptr;
      const bool opening = !before || (before->kind == TokenKind::Symbol && before->text.size() == 1 &&
                                       std::string_view("=:,;([").find(before->text[0]) != std::string_view::npos);
      if (opening) {
        t.space_before = out.back().space_before;
        t.text = "-" + t.text;
        t.lower = t.text;
        t.value = -t.value;
        out.pop_back();
      } else {
        t.altered = true;
      }
    }
    out.push_back(std::move(t));
  }
  // Second pass: a number is marked when it follows "/", when it precedes a "/" that is followed
  // by a number, pi or "(", or when pi follows it directly. Both numbers in "3/4" and the 2 in "2
  // pi" are marked.
  for (size_t k = 0; k < out.size(); ++k) {
    Token& t = out[k];
    if (t.kind != TokenKind::Number) continue;
    const bool after_bar = k > 0 && symbol_is(out[k - 1], "/");
    const bool before_bar = k + 2 < out.size() && symbol_is(out[k + 1], "/") &&
                            (out[k + 2].kind == TokenKind::Number || is_pi(out[k + 2]) || out[k + 2].text == "(");
    const bool times_pi = k + 1 < out.size() && is_pi(out[k + 1]);
    if (after_bar || before_bar || times_pi) t.altered = true;
  }
  tokens = std::move(out);
}

}  // namespace

// Maps the characters first, then scans. White space is skipped and recorded in space_before.
// Numbers carry their parsed value, and every other token carries NaN.
std::vector<Token> tokenize_question(std::string_view text) {
  const std::u32string s = map_characters(text);
  const size_t n = s.size();
  std::vector<Token> tokens;
  const double nan = std::numeric_limits<double>::quiet_NaN();
  auto push = [&](std::string t, TokenKind kind, bool space, double value) {
    Token tok;
    tok.lower = lower_text(t);
    tok.text = std::move(t);
    tok.kind = kind;
    tok.space_before = space;
    tok.value = value;
    tokens.push_back(std::move(tok));
  };
  size_t i = 0;
  while (i < n && tokens.size() < kMaxTokens) {
    char32_t c = s[i];
    if (is_white_space(c)) {
      ++i;
      continue;
    }
    // The first token counts as having space before it.
    const bool space = i == 0 || is_white_space(s[i - 1]);
    // "(" starts a Group only when the text up to the nearest ")", with no "(" in between, is a
    // number tuple. Otherwise it falls through and becomes a one-character symbol.
    if (c == '(') {
      size_t limit = std::min(n, i + 1 + kParenLookAhead);
      size_t k = i + 1;
      while (k < limit && s[k] != '(' && s[k] != ')') ++k;
      if (k < limit && s[k] == ')') {
        if (auto tuple = number_tuple(s.substr(i + 1, k - i - 1))) {
          Token tok;
          tok.text = *tuple;
          tok.lower = *tuple;
          tok.kind = TokenKind::Group;
          tok.space_before = space;
          tok.value = nan;
          tokens.push_back(std::move(tok));
          i = k + 1;
          continue;
        }
      }
    }
    // "[" takes everything through its matching "]" as one Group, whatever lies inside. An
    // unbalanced "[" becomes a symbol, and scanning continues after it.
    if (c == '[') {
      size_t limit = std::min(n, i + kBracketLookAhead);
      int depth = 0;
      size_t k = i;
      for (; k < limit; ++k) {
        if (s[k] == '[') ++depth;
        if (s[k] == ']' && --depth == 0) break;
      }
      if (k < limit) {
        push(encode(s, i, k + 1), TokenKind::Group, space, nan);
        i = k + 1;
      } else {
        push("[", TokenKind::Symbol, space, nan);
        ++i;
      }
      continue;
    }
    auto digit_at = [&](size_t k) { return k < n && is_digit(s[k]); };
    // The sign joins the number only when a digit, or "." and a digit, follows, and sign_context
    // accepts the character before it.
    bool signed_number = (c == '+' || c == '-') && (digit_at(i + 1) || (i + 1 < n && s[i + 1] == '.' && digit_at(i + 2))) &&
                         (i == 0 || sign_context(s[i - 1]));
    if (signed_number || is_digit(c) || (c == '.' && digit_at(i + 1))) {
      size_t k = i + (signed_number ? 1 : 0);
      while (digit_at(k)) ++k;
      // Thousands commas are removed from the token's text, so "12,345" gives text and value
      // 12345.
      const size_t grouped = thousands_end(s, i + (signed_number ? 1 : 0), k);
      const bool thousands = grouped != k;
      k = grouped;
      if (k < n && s[k] == '.' && digit_at(k + 1)) {
        ++k;
        while (digit_at(k)) ++k;
      }
      if (k < n && (s[k] == 'e' || s[k] == 'E')) {
        size_t e = k + 1;
        if (e < n && (s[e] == '+' || s[e] == '-')) ++e;
        if (digit_at(e)) {
          while (digit_at(e)) ++e;
          // An exponent is taken only when no letter follows it. "2e3" is 2000, but "2e3x" gives
          // the number 2 and the word "e3x".
          if (e >= n || !is_letter(s[e])) k = e;
        }
      }
      std::string t = encode(s, i, k);
      if (thousands) t = remove_char(t, ',');
      double v = read_decimal(t).value_or(nan);
      push(std::move(t), TokenKind::Number, space, v);
      i = k;
      continue;
    }
    // A hyphen or apostrophe stays inside a word only when a letter follows, so "half-life" is one
    // word while "x-2" splits into x, "-" and 2.
    if (is_letter(c) || c == '_') {
      size_t k = i + 1;
      while (k < n) {
        char32_t d = s[k];
        if (is_letter(d) || is_digit(d) || d == '_' || is_numeric_char(d)) {
          ++k;
        } else if ((d == '-' || d == '\'') && k + 1 < n && is_letter(s[k + 1])) {
          ++k;
        } else {
          break;
        }
      }
      push(encode(s, i, k), TokenKind::Word, space, nan);
      i = k;
      continue;
    }
    // Any other character, including an unmatched "(", is a one-character symbol.
    push(encode(s, i, i + 1), TokenKind::Symbol, space, nan);
    ++i;
  }
  mark_altered_numbers(tokens);
  return tokens;
}

// A lone Greek letter becomes its name. Then a rough singular is made: words under 4 characters
// stay as they are, "ies" becomes "y" from 5 characters on, and a final "s" is dropped unless it
// follows s, u or i. So "densities" gives "density", "forces" gives "force", and "radius" stays.
std::string normalize_word(std::string_view word) {
  std::string w(word);
  static const std::pair<std::string_view, std::string_view> kGreek[] = {
      {"\u03C3", "sigma"}, {"\u03BC", "mu"},     {"\u00B5", "mu"},    {"\u03BB", "lambda"},
      {"\u03B1", "alpha"}, {"\u03B2", "beta"},   {"\u03C1", "rho"},   {"\u03B8", "theta"},
      {"\u03C9", "omega"}, {"\u03B4", "delta"},  {"\u0394", "delta"}, {"\u03C0", "pi"}};
  for (const auto& [letter, name] : kGreek)
    if (w == letter) {
      w = name;
      break;
    }
  // "times" is kept whole, as the "s" rule would turn it into "time".
  if (w == "times") return w;
  size_t n = char_count(w);
  if (n < 4) return w;
  auto ends = [&](std::string_view suffix) {
    return w.size() >= suffix.size() && std::string_view(w).substr(w.size() - suffix.size()) == suffix;
  };
  if (n >= 5 && ends("ies")) return w.substr(0, w.size() - 3) + "y";
  if (ends("s") && !ends("ss") && !ends("us") && !ends("is")) return w.substr(0, w.size() - 1);
  return w;
}

const std::vector<std::string>& stop_words() { return kStopWords; }

bool is_stop_word(std::string_view word) {
  // Built from kStopWords on first use.
  static const std::unordered_set<std::string_view> set(kStopWords.begin(), kStopWords.end());
  return set.count(word) != 0;
}

// Words are lowercased, have apostrophes removed and are normalized. A word is kept when neither
// its raw nor its normalized form is a stop word. A hyphenated word also adds each non-stop part,
// so "half-life" gives "half-life", "half" and "life".
std::vector<std::string> text_terms(std::string_view text) {
  std::vector<std::string> out;
  for (const Token& t : tokenize_question(text)) {
    if (t.kind != TokenKind::Word) continue;
    std::string s = remove_char(t.lower, '\'');
    std::string m = normalize_word(s);
    if (!is_stop_word(s) && !is_stop_word(m)) out.push_back(m);
    if (s.find('-') == std::string::npos) continue;
    for (const std::string& p : split_on(s, '-'))
      if (!p.empty() && !is_stop_word(p)) out.push_back(normalize_word(p));
  }
  return out;
}

// Splits every word at hyphens and removes apostrophes, with no stop-word filter and no
// normalization.
std::vector<std::string> question_words(Tokens tokens) {
  std::vector<std::string> out;
  for (const Token& t : tokens) {
    if (t.kind != TokenKind::Word) continue;
    for (const std::string& p : split_on(t.lower, '-'))
      if (!p.empty()) out.push_back(remove_char(p, '\''));
  }
  return out;
}

}  // namespace qz
