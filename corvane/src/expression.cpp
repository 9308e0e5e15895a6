// The expression language: text normalisation, tokens, a precedence-climbing
// parser that evaluates as it parses, and the exact powers and roots it needs.
#include "corvane/expression.hpp"

#include <cmath>
#include <initializer_list>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "corvane/check_math.hpp"
#include "corvane/native.hpp"
#include "qz/runtime/math.hpp"
#include "qz/runtime/methods.hpp"
#include "qz/regex/re.hpp"
#include "qz/runtime/utf8.hpp"

#include <string_view>

namespace corvane {

using namespace qz;

namespace {

// Leading whitespace is skipped, then exactly one of three groups must match: a decimal number
// with an optional fraction part (no leading dot, no exponent), a run of lowercase letters and
// underscores, or an operator. "**" is tried before "*", so a power is never read as two products.
constexpr const char* kTokenPattern = R"(\s*(?:(\d+(?:\.\d+)?)|([a-z_]+)|(\*\*|[-+*/()])))";
// name_operand looks up the caller's names before these, so a variable with one of these names
// hides the function.
constexpr const char* expression_function_names[] = {"sqrt", "abs", "ln"};
// beyond_digit_limit compares magnitudes with 10 to this power.
constexpr int expression_digit_limit = 400;
// Nested brackets, signs and calls each take a level of the parser's recursion; a
// text of the 200 characters the capabilities admit never comes near this.
constexpr int kMaxNesting = 500;
constexpr const char* kCannotRead = "cannot read the expression";
constexpr const char* kFunctionCharsMessage =
    "the function must be written with numbers, x, + - * / ^, parentheses, sqrt, abs or ln";

// The argument list lives until the end of the full expression, so the span handed to call_method
// stays valid for the whole call.
PyResult method(const PyValue& receiver, const char* name, std::initializer_list<PyValue> args = {}) {
  return call_method(receiver, name, std::span<const PyValue>(args.begin(), args.size()));
}

// str.replace(old_text, new_text) of a str, old_text not empty: every occurrence, left to right.
void replace_all(std::string& s, std::string_view old_text, std::string_view new_text) {
  // When there is no occurrence, the string is left as it is and nothing is rebuilt.
  size_t at = s.find(old_text);
  if (at == std::string::npos) return;
  std::string out;
  size_t from = 0;
  // Each search resumes after the text just replaced, so inserted text is never matched again. For
  // example, "^" becoming "**" cannot loop, and matches never overlap.
  for (; at != std::string::npos; from = at + old_text.size(), at = s.find(old_text, from)) {
    out.append(s, from, at - from);
    out += new_text;
  }
  out.append(s, from);
  s = std::move(out);
}

// This compiles the pattern on every call, for patterns built at run time. The count of 0 replaces
// every match.
PyResult regex_sub(const std::string& pattern, const std::string& replacement, const PyValue& s) {
  PyValue args[] = {PyValue::str(replacement), s, PyValue::integer(0)};
  return re_call("sub", PyValue::str(pattern), args);
}

PyResult compile_pattern(const char* pattern) { return re_call("compile", PyValue::str(pattern), {}); }

// re.sub(pattern, replacement, s) with a pattern compiled once per thread; s is a str.
struct Substitution {
  // This keeps the compile result, an error included, and apply returns that error instead of
  // substituting.
  PyResult pattern;
  PyValue replacement;
  Substitution(const char* pattern_text, const char* replacement_text)
      : pattern(compile_pattern(pattern_text)), replacement(PyValue::str(replacement_text)) {}
  PyResult apply(const PyValue& s) const {
    if (!pattern) return pattern.error();
    return re_sub(pattern->payload<RePattern>(), replacement, s, 0);
  }
};

// text.strip() of a str.
PyResult strip(const PyValue& text) { return str_method(text.text(), "strip", {}); }

PyResult expression_token_pattern() {
  // The pattern is compiled once per thread and copied out on each call.
  thread_local const PyResult compiled = compile_pattern(kTokenPattern);
  return compiled;
}

// |z| >= 10^400, that is more than 400 decimal digits.
bool beyond_digit_limit(const mpz_class& z) {
  static const mpz_class* const bound = [] {
    auto* p = new mpz_class;  // never freed: threads may still use it while the process ends
    mpz_ui_pow_ui(p->get_mpz_t(), 10, expression_digit_limit);
    return p;
  }();
  // Magnitudes are compared, so negative numerators are limited alike. 10^400 has 401 digits and
  // is refused, while 10^400 - 1 has 400 digits and passes.
  return mpz_cmpabs(z.get_mpz_t(), bound->get_mpz_t()) >= 0;
}

// A value is returned unchanged unless it is a Fraction with an oversized numerator or
// denominator, or a float that is infinite or NaN. Every other kind passes through.
PyResult check_result_size(PyValue v) {
  if (v.is(ValueKind::Fraction)) {
    // Each digit count compared with the limit is charged like any other comparison.
    QZ_CHECK(work_step());
    // The denominator is measured only when the numerator passes, so at most two steps are
    // charged.
    bool too_large = beyond_digit_limit(v.frac().get_num());
    if (!too_large) {
      QZ_CHECK(work_step());
      too_large = beyond_digit_limit(v.frac().get_den());
    }
    if (too_large) return refuse("the numbers become too large");
  } else if (v.is(ValueKind::Float) && !std::isfinite(v.as_float())) {
    return refuse("the value is not finite");
  }
  return v;
}

// A Fraction whose numerator and denominator are both perfect squares gets an exact root. For 9/4,
// isqrt gives 3 and 2, and 3² = 9 and 2² = 4 give 3/2. For 2, isqrt gives 1, 1 ≠ 2, so the float
// 1.414… is returned. A negative value is refused first, so isqrt never sees one.
PyResult exact_sqrt(const PyValue& v) {
  QZ_TRY(bool negative, value_lt(v, PyValue::integer(0)));
  if (negative) return refuse("square root of a negative number");
  if (v.is(ValueKind::Fraction)) {
    QZ_TRY(PyValue a, value_numerator(v));
    QZ_TRY(PyValue b, value_denominator(v));
    QZ_TRY(PyValue ra, math_isqrt(a));
    QZ_TRY(PyValue ra2, value_pow(ra, PyValue::integer(2)));
    if (value_eq(ra2, a)) {
      QZ_TRY(PyValue rb, math_isqrt(b));
      QZ_TRY(PyValue rb2, value_pow(rb, PyValue::integer(2)));
      if (value_eq(rb2, b)) {
        PyValue parts[] = {ra, rb};
        return value_fraction(parts);
      }
    }
  }
  // This is reached by non-Fractions and by non-square parts; the result is a float.
  return math_call("sqrt", v);
}

// b ** e with e a Fraction: exact for integer exponents and for half-integer
// exponents of exact squares, a float otherwise.
PyResult exact_power(const PyValue& b, const PyValue& e) {
  QZ_TRY(PyValue den, value_denominator(e));
  if (value_eq(den, PyValue::integer(1))) {
    QZ_TRY(PyValue size, value_abs(e));
    // Exponents above 64 in size are refused before the power is computed: 2**64 is allowed and
    // 2**65 is not. check_result_size then caps the digits, so (10^7)**64 = 10^448 is refused.
    QZ_TRY(bool too_big, value_lt(PyValue::integer(64), size));
    if (too_big) return refuse("exponents are limited to 64 in size");
    // Zero to a negative power is refused here, before value_pow sees it.
    if (value_eq(b, PyValue::integer(0))) {
      QZ_TRY(bool negative, value_lt(e, PyValue::integer(0)));
      if (negative) return refuse("division by zero (zero to a negative power)");
    }
    QZ_TRY(PyValue p, value_pow(b, e));
    return check_result_size(std::move(p));
  }
  // For e = k/2 the base is square-rooted, then raised to k through the integer branch; the
  // recursion goes only one level deep. (9/4)**(3/2) gives the root 3/2, then (3/2)**3 = 27/8. A
  // non-square base yields a float root, which is then raised to k. 0**(1/2) is 0.
  if (value_eq(den, PyValue::integer(2))) {
    // A negative base with a half exponent falls through to the refusal below.
    QZ_TRY(bool non_negative, value_le(PyValue::integer(0), b));
    if (non_negative) {
      PyValue exact = b;
      if (!exact.is(ValueKind::Fraction)) {
        QZ_TRY(exact, as_fraction(b));
      }
      QZ_TRY(PyValue r, exact_sqrt(exact));
      QZ_TRY(PyValue num, value_numerator(e));
      QZ_TRY(PyValue k, as_fraction(num));
      return exact_power(r, k);
    }
  }
  // Left are exponents with other denominators and negative bases under half exponents. A base of
  // 0 or below is refused, so 0**(1/3) is refused while 0**(1/2) is not.
  QZ_TRY(bool not_positive, value_le(b, PyValue::integer(0)));
  if (not_positive) return refuse("a non-integer power of a number that is not positive");
  QZ_TRY(PyValue fb, value_float(b));
  QZ_TRY(PyValue fe, value_float(e));
  QZ_TRY(PyValue p, value_pow(fb, fe));
  return check_result_size(std::move(p));
}

// End is the marker that peek_token returns past the last token.
enum class TokenKind { Num, Name, Op, End };

struct Token {
  TokenKind kind;
  PyValue text;  // None for the end marker
  bool is_op(const char* op) const { return kind == TokenKind::Op && text.text() == op; }
};

// The precedences are 10 for + and -, 20 for * and /, and 30 for **. A unary sign parses at 25, so
// -2**2 is -(2**2). Brackets and names give nullopt, which ends a climb.
std::optional<int64_t> operator_precedence(const Token& t) {
  if (t.kind != TokenKind::Op) return std::nullopt;
  const std::string& op = t.text.text();
  if (op == "+" || op == "-") return 10;
  if (op == "*" || op == "/") return 20;
  if (op == "**") return 30;
  return std::nullopt;
}

// Works in byte offsets: each step costs its token, so a text of n tokens takes time in n.
Res<std::vector<Token>> tokenize(const PyValue& s) {
  QZ_TRY(PyValue pattern, expression_token_pattern());
  const RePattern& token_pattern = pattern.payload<RePattern>();
  const std::string& text = s.text();
  if (!utf8_valid(text)) return re_error_text("the subject is not valid UTF-8");
  std::vector<Token> tokens;
  ReCaptures caps;
  size_t at = 0;
  while (at < text.size()) {
    // pattern.match(s, p): its end and its first group that took part.
    QZ_TRY(bool found, re_match_at_byte(token_pattern, false, text, at, caps));
    size_t end = found ? caps[0].end : at;
    if (end == at) {
      // Byte offset to character count, since str slicing counts characters. For "2 $ 3" the count
      // is 2 and the message shows "$ 3".
      auto p = static_cast<int64_t>(utf8_count(std::string_view(text).substr(0, at)));
      QZ_TRY(PyValue ahead, value_slice(s, p, p + 10));
      return PyError::value(std::string("cannot read the expression at ") + value_repr(ahead));
    }
    for (uint32_t g = 1; g <= 3; ++g) {
      if (!caps[g].present) continue;
      tokens.push_back({g == 1 ? TokenKind::Num : g == 2 ? TokenKind::Name : TokenKind::Op, re_group_text(text, caps, g)});
      break;
    }
    at = end;
    while (at < text.size() && text[at] == ' ') ++at;
  }
  return tokens;
}

// The parser evaluates while it reads, with no tree. pos_ moves only forward, and depth_ counts
// the active parse_expression frames.
class Parser {
 public:
  Parser(std::vector<Token> tokens, PyValue names) : tokens_(std::move(tokens)), names_(std::move(names)) {}

  PyResult parse_all() {
    QZ_TRY(PyValue value, parse_expression(0));
    // Every token must be consumed. "2 3" parses as 2 with one token left, so it is refused.
    if (pos_ != tokens_.size()) return refuse("cannot read the expression (unexpected text at the end)");
    return value;
  }

 private:
  // Past the end, the end_ marker is returned, so reads never go out of range even though
  // next_token keeps advancing pos_.
  const Token& peek_token() const { return pos_ < tokens_.size() ? tokens_[pos_] : end_; }
  const Token& next_token() {
    const Token& t = peek_token();
    ++pos_;
    return t;
  }

  PyResult parse_expression(int64_t min_precedence) {
    if (depth_ >= kMaxNesting) return refuse(kCannotRead);
    ++depth_;
    PyResult r = climb(min_precedence);
    --depth_;
    return r;
  }

  // An operator binds only when its precedence exceeds min_precedence, and its right side is
  // parsed at its own precedence, so equal operators associate left. For 8-3-2, the right side of
  // the first "-" stops at the second "-", since 10 is not above 10, giving 5 and then 3.
  PyResult climb(int64_t min_precedence) {
    QZ_TRY(PyValue left, parse_operand(next_token()));
    for (;;) {
      const Token& t = peek_token();
      std::optional<int64_t> precedence = operator_precedence(t);
      if (!precedence) break;
      QZ_TRY(bool binds, value_lt(PyValue::integer(min_precedence), PyValue::integer(*precedence)));
      if (!binds) break;
      const std::string op = next_token().text.text();
      if (op == "**") {
        // At 29, a further ** (30) binds inside, so powers associate right: 2**3**2 = 2**9 = 512.
        // The exponent becomes a Fraction because exact_power reads its denominator.
        QZ_TRY(PyValue right, parse_expression(29));
        if (!right.is(ValueKind::Fraction)) {
          QZ_TRY(right, as_fraction(right));
        }
        QZ_TRY(left, exact_power(left, right));
        continue;
      }
      QZ_TRY(PyValue right, parse_expression(*precedence));
      // This is a placeholder, overwritten by one of the four branches.
      PyResult r = PyValue();
      if (op == "+") {
        r = value_add(left, right);
      } else if (op == "-") {
        r = value_sub(left, right);
      } else if (op == "*") {
        r = value_mul(left, right);
      } else {
        // The divisor is compared with the integer 0 before dividing.
        if (value_eq(right, PyValue::integer(0))) return refuse("division by zero");
        r = value_truediv(left, right);
      }
      QZ_TRY(PyValue raw, std::move(r));
      QZ_TRY(left, check_result_size(std::move(raw)));
    }
    return left;
  }

  PyResult parse_operand(const Token& t) {
    switch (t.kind) {
      // Numbers become Fractions from their text, so 0.1 is exactly 1/10.
      case TokenKind::Num: return as_fraction(t.text);
      case TokenKind::Name: return name_operand(t.text);
      case TokenKind::Op:
        if (t.is_op("(")) {
          QZ_TRY(PyValue v, parse_expression(0));
          if (!next_token().is_op(")")) return refuse("unbalanced parentheses");
          return v;
        }
        if (t.is_op("-")) {
          QZ_TRY(PyValue v, parse_expression(25));
          return value_neg(v);
        }
        if (t.is_op("+")) return parse_expression(25);
        break;
      case TokenKind::End: break;
    }
    // End, ")" or a binary operator in operand position lands here, as in "2*" or "*3".
    return refuse(kCannotRead);
  }

  PyResult name_operand(const PyValue& name) {
    QZ_TRY(bool known, value_contains(names_, name));
    if (known) {
      QZ_TRY(PyValue v, value_getitem(names_, name));
      // A float is converted through its repr, so 0.1 gives 1/10 rather than the exact value of
      // the binary double.
      if (v.is(ValueKind::Float)) return as_fraction(PyValue::str(value_repr(v)));
      return as_fraction(v);
    }
    const std::string& n = name.text();
    for (const char* f : expression_function_names) {
      if (n != f) continue;
      if (!next_token().is_op("(")) return refuse("a function needs parentheses");
      QZ_TRY(PyValue arg, parse_expression(0));
      if (!next_token().is_op(")")) return refuse("unbalanced parentheses");
      return apply_expression_function(n, arg);
    }
    return refuse("unknown name " + value_repr(name));
  }

  // It is called only with the three function names; anything that is not sqrt or abs reaches the
  // natural logarithm, whose result is a float.
  static PyResult apply_expression_function(const std::string& name, const PyValue& v) {
    if (name == "sqrt") return exact_sqrt(v);
    if (name == "abs") return value_abs(v);
    QZ_TRY(bool not_positive, value_le(v, PyValue::integer(0)));
    if (not_positive) return refuse("logarithm of a number that is not positive");
    return math_call("log", v);
  }

  std::vector<Token> tokens_;
  PyValue names_;
  size_t pos_ = 0;
  int depth_ = 0;
  // peek_token returns this once pos_ passes the tokens.
  const Token end_{TokenKind::End, PyValue::none()};
};

// The lower-cased text with the evaluator's spellings and implicit products made explicit.
PyResult prepare_text(const PyValue& text, const PyValue& variable) {
  QZ_TRY(PyValue normal, normalize_expression_text(text));
  std::string t = str_lower(normal.text());
  static constexpr std::pair<const char*, const char*> kSpellings[] = {
      {"^", "**"}, {"[", "("}, {"]", ")"}, {" divided by ", "/"}};
  for (const auto& [from, to] : kSpellings) replace_all(t, from, to);
  thread_local const Substitution kSubstitutions[] = {
      {R"(\bsqrt\s*(\d+(?:\.\d+)?))", R"(sqrt(\1))"},
      {R"((\d)\s*(?=[a-z(]))", R"(\1*)"},
      {R"(\)\s*(?=[a-z0-9(]))", ")*"},
  };
  PyValue s = PyValue::str(std::move(t));
  for (const Substitution& sub : kSubstitutions) {
    QZ_TRY(s, sub.apply(s));
  }
  if (variable.is(ValueKind::Str) && !variable.text().empty()) {
    const std::string& v = variable.text();
    // A product is inserted only where the variable is a whole word before a bracket. With x,
    // "max(" is left alone because no word boundary precedes its x.
    QZ_TRY(s, regex_sub(R"(\b)" + v + R"(\s*(?=\())", v + "*", s));
  }
  return strip(s);
}

}  // namespace

// Typographic signs become ASCII spellings, then each whitespace run collapses to one space. "÷"
// is padded, so "6÷3" and "6 ÷ 3" both end as "6 divided by 3", which prepare_text turns into "/".
PyResult normalize_expression_text(const PyValue& text) {
  // A str holds UTF-8; refuse other bytes before the str methods and patterns meet them.
  if (text.is(ValueKind::Str) && !utf8_valid(text.text())) return refuse(kCannotRead);
  QZ_TRY(PyValue stripped, method(text, "strip"));
  std::string t = stripped.text();
  static constexpr std::pair<const char*, const char*> kSigns[] = {
      {"\u2212", "-"},    {"\u2013", "-"},  {"\u00d7", "*"},  {"\u00b7", "*"},  {"\u00f7", " divided by "},
      {"\u03c0", "pi"},   {"\u221a", "sqrt"}, {"\u2264", "<="}, {"\u2265", ">="}, {"\u00b0", " degrees"}};
  for (const auto& [from, to] : kSigns) replace_all(t, from, to);
  thread_local const Substitution kSpaces(R"(\s+)", " ");
  QZ_TRY(PyValue s, kSpaces.apply(PyValue::str(std::move(t))));
  return strip(s);
}

PyResult eval_expression_text(const PyValue& text, const PyValue& names, const PyValue& variable) {
  // Missing names become an empty dict, so every name is unknown unless it is a function.
  PyValue vars = names.is_none() ? PyValue::dict() : names;
  QZ_TRY(PyValue s, prepare_text(text, variable));
  QZ_TRY(std::vector<Token> tokens, tokenize(s));
  Parser parser(std::move(tokens), std::move(vars));
  return parser.parse_all();
}

// The lowercased, normalised text must consist only of the allowed characters. The original text
// is then evaluated with x bound, and prepare_text normalises it again. An x that is not a
// Fraction must be a finite int or float.
PyResult eval_function_text(const PyValue& text, const PyValue& x) {
  if (!text.is(ValueKind::Str)) return refuse(kFunctionCharsMessage);
  QZ_TRY(PyValue normal, normalize_expression_text(text));
  QZ_TRY(normal, method(normal, "lower"));
  QZ_TRY(PyValue pattern, function_chars_pattern());
  QZ_TRY(PyValue m, method(pattern, "match", {normal}));
  if (m.is_none()) return refuse(kFunctionCharsMessage);
  if (!x.is(ValueKind::Fraction)) {
    QZ_CHECK(require_finite_inputs({{"x", x}}));
  }
  return eval_expression_text(text, dict_of({{"x", x}}), PyValue::str("x"));
}

// "value" is always a float. Only a Fraction adds its parts as floats: 3/4 gives 0.75, 3.0 and
// 4.0.
PyResult fraction_result_dict(const PyValue& v) {
  QZ_TRY(PyValue value, value_float(v));
  if (!v.is(ValueKind::Fraction)) return dict_of({{"value", value}});
  QZ_TRY(PyValue num, value_numerator(v));
  QZ_TRY(PyValue numerator, value_float(num));
  QZ_TRY(PyValue den, value_denominator(v));
  QZ_TRY(PyValue denominator, value_float(den));
  return dict_of({{"value", value}, {"numerator", numerator}, {"denominator", denominator}});
}

PyResult arith_chars_pattern() {
  // The pattern is anchored at both ends and needs at least one character: digits, whitespace,
  // dot, the operators, caret and both kinds of bracket.
  thread_local const PyResult compiled = compile_pattern(R"(^[\d\s.+\-*/^()\[\]]+$)");
  return compiled;
}

PyResult function_chars_pattern() {
  // This adds the lowercase letters to the arithmetic set, for x and the function names.
  thread_local const PyResult compiled = compile_pattern(R"(^[\dx\s.+\-*/^()\[\]a-z]+$)");
  return compiled;
}

}  // namespace corvane
