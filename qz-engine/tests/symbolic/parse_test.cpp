// The expression text reader: tokens, grammar, conversion and the pipeline.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "qz/runtime/float_text.hpp"
#include "testing.hpp"

namespace qz {
namespace {

using namespace qz::symtest;

// ---- tokenizer ----

std::string tokens(std::string_view text) {
  // Runs the tokenizer and flattens its output to one string, so a single expected text covers
  // both success and failure; any tokenizer failure becomes just "error".
  auto t = tokenize_expr(text);
  if (!t) return "error";
  std::string out;
  for (const auto& k : *t) {
    if (!out.empty()) out += ' ';
    // Numbers and names keep their text behind N: and I: so token splits are visible, and string
    // tokens collapse to S because their contents never matter here. Operators show as their own
    // text and the End token as $, which is why every successful row ends with $.
    switch (k.kind) {
      case TokenKind::Number: out += "N:" + k.text; break;
      case TokenKind::Name: out += "I:" + k.text; break;
      case TokenKind::Str: out += "S"; break;
      case TokenKind::Op: out += k.text; break;
      case TokenKind::End: out += "$"; break;
    }
  }
  return out;
}

// In "0x1e+5" the e is a hex digit, so no exponent forms and +5 is a separate number, while
// "1_000.5j" stays one token with its underscores and j suffix. A bare newline between tokens is
// an error, but inside brackets, after a backslash continuation or before a comment line it is
// dropped. Unbalanced brackets and unterminated strings fail the whole text.
TEST(ExprTokens, KindsAndErrors) {
  struct Case {
    const char* text;
    const char* want;
  };
  const std::vector<Case> cases = {
      {"2*x**2", "N:2 * I:x ** N:2 $"},
      {"1.5e-3+x", "N:1.5e-3 + I:x $"},
      {"0x1e+5", "N:0x1e + N:5 $"},
      {"1_000.5j", "N:1_000.5j $"},
      {".5", "N:.5 $"},
      {"x.y", "I:x . I:y $"},
      {"é2_b", "I:é2_b $"},
      {"x**=y//=z", "I:x **= I:y //= I:z $"},
      {"a...b", "I:a ... I:b $"},
      {"x->y:=z", "I:x -> I:y := I:z $"},
      {"'a' \"b\" rb'c' f\"d\"", "S S S S $"},
      {"'''a\nb''' x", "S I:x $"},
      {"'a\\'b'", "S $"},
      {"abc'd'", "I:abc S $"},
      {"x\t\fy", "I:x I:y $"},
      {"x # comment", "I:x $"},
      {"x\n# note\n\n", "I:x $"},
      {"x\r\n  # note", "I:x $"},
      {"(x\n+1)", "( I:x + N:1 ) $"},
      {"x+\\\n1", "I:x + N:1 $"},
      {"x+\\\r\n1", "I:x + N:1 $"},
      {"# only", "$"},
      {"", "$"},
      {"x\ny", "error"},
      {"x\\y", "error"},
      {"x!", "error"},
      {"$", "error"},
      {"x?", "error"},
      {"x\u00a0y", "error"},
      {"x\vy", "error"},
      {")(", "error"},
      {"(x", "error"},
      {"'abc", "error"},
      {"'ab\nc'", "error"},
      {"'''ab''", "error"},
      {"x!=y", "I:x != I:y $"},
      // Ill-formed UTF-8: refused in bounded time (0xF8 once read as the digit 9 and looped).
      {"\xF8y", "error"},
      {"x\x80", "error"},
      {"\xC0\xB1", "error"},
  };
  // Streaming the input text into the failure message identifies which row failed.
  for (const auto& c : cases) EXPECT_EQ(tokens(c.text), c.want) << c.text;
}

// ---- grammar ----

std::string shape(const SyntaxNode& n) {
  // Renders a tree with explicit grouping: each BinOp and UnOp is wrapped in its own parentheses,
  // so "x - y - z" shows as "((x - y) - z)".
  switch (n.kind) {
    case NodeKind::Int: return n.int_value.get_str();
    case NodeKind::Float: return "F" + float_repr(n.float_value);
    case NodeKind::Literal: return "Lit";
    case NodeKind::Ident: return n.name;
    // op is a single character, so the power operator appears in the expected shapes as ^ rather
    // than **.
    case NodeKind::BinOp: return "(" + shape(*n.kids[0]) + " " + n.op + " " + shape(*n.kids[1]) + ")";
    case NodeKind::UnOp: return "(" + std::string(1, n.op) + shape(*n.kids[0]) + ")";
    case NodeKind::Call: {
      std::string out = n.name + "(";
      // Only positional kids are listed. In the table's log(x, base=2) row the keyword adds no
      // kid, and the size after the semicolon prints as 2 where plain calls print 0.
      for (size_t i = 0; i < n.kids.size(); ++i) out += (i ? ", " : "") + shape(*n.kids[i]);
      return out + "; " + std::to_string(n.size) + ")";
    }
    case NodeKind::Opaque: return "Opaque";
  }
  // Reached only if kind holds a value outside the listed enumerators; the marker makes such a
  // tree visible in a failed expectation.
  return "?";
}

// The shape and size of the one element the text holds, or "fail".
std::string parsed(std::string_view text) {
  auto t = tokenize_expr(text);
  // A tokenizer failure is reported apart from a grammar failure, so rows such as ")" show which
  // stage refused them.
  if (!t) return "no tokens";
  ParseCursor c{*t};
  NodePtr n = parse_named_expr(c);
  // The cursor must stop on the End token, so text with a leftover token such as "x y" counts as a
  // failure even though "x" alone parsed.
  if (!n || c.tokens[c.pos].kind != TokenKind::End) return "fail";
  // In the table each name counts 2, each number or literal 1, and each operator adds 2. For
  // example, "x - y - z" is 3*2 + 2*2 = 10 and "2**3**2" is 3*1 + 2*2 = 7.
  return shape(*n) + " " + std::to_string(node_size(*n));
}

// ** groups to the right and binds tighter than unary minus, so "-x**2" negates the power, and
// "2**-1" takes a signed exponent. Comparisons, lambdas, tuples, subscripts and similar constructs
// still parse, but as Opaque nodes. Only syntax errors, bad numeric literals and reserved words
// yield "fail".
TEST(ExprGrammar, TreesAndSizes) {
  struct Case {
    const char* text;
    const char* want;
  };
  const std::vector<Case> cases = {
      {"x - y - z", "((x - y) - z) 10"},
      {"2**3**2", "(2 ^ (3 ^ 2)) 7"},
      {"-x**2", "(-(x ^ 2)) 7"},
      {"2**-1", "(2 ^ (-1)) 6"},
      {"x*y/z", "((x * y) / z) 10"},
      {"+x", "(+x) 4"},
      {"(x)", "x 2"},
      {"((x))", "x 2"},
      {"(x,)", "Opaque 4"},
      {"(x, y)", "Opaque 6"},
      {"()", "Opaque 2"},
      {"sin(x)", "sin(x; 0) 5"},
      {"log(x, base=2)", "log(x; 2) 7"},
      {"f()", "f(; 0) 3"},
      {"f(x,)", "f(x; 0) 5"},
      {"f(*a)", "Opaque 7"},
      {"f(**a)", "Opaque 6"},
      {"f(x)(y)", "Opaque 8"},
      {"f(x for x in y)", "Opaque 11"},
      {"a if b else c", "Opaque 7"},
      {"not x", "Opaque 4"},
      {"x < y <= z", "Opaque 9"},
      {"x is not y", "Opaque 6"},
      {"x not in y", "Opaque 6"},
      {"x in y", "Opaque 6"},
      {"x and y or z", "Opaque 10"},
      {"lambda x, y: x", "Opaque 8"},
      {"lambda: 1", "Opaque 3"},
      {"lambda *a, **k: a", "Opaque 8"},
      {"x := 1", "Opaque 4"},
      {"*x", "Opaque 4"},
      {"x // y", "Opaque 6"},
      {"x % y", "Opaque 6"},
      {"x @ y", "Opaque 6"},
      {"x | y & z", "Opaque 10"},
      {"x ^ y", "Opaque 6"},
      {"x << 1", "Opaque 5"},
      {"~x", "Opaque 4"},
      {"x.y", "Opaque 4"},
      {"x[1]", "Opaque 5"},
      {"x[1:2]", "Opaque 7"},
      {"x[::2]", "Opaque 6"},
      {"x[]", "Opaque 4"},
      {"[]", "Opaque 2"},
      {"[1, 2,]", "Opaque 4"},
      {"[x for x in y if x]", "Opaque 12"},
      {"{}", "Opaque 1"},
      {"{1, 2}", "Opaque 3"},
      {"{1: 2}", "Opaque 3"},
      {"{**a, 1: 2}", "Opaque 5"},
      {"{k: v for k in y}", "Opaque 11"},
      {"'a' 'b'", "Lit 1"},
      {"True", "Lit 1"},
      {"None", "Lit 1"},
      {"...", "Lit 1"},
      {"0x1F", "31 1"},
      {"0o17", "15 1"},
      {"0b101", "5 1"},
      {"0x_1f", "31 1"},
      {"000", "0 1"},
      {"1_000", "1000 1"},
      {"1_e5", "F100000.0 1"},
      {".5", "F0.5 1"},
      {"5.", "F5.0 1"},
      {"1e+5", "F100000.0 1"},
      {"2j", "Lit 1"},
      {"1.5J", "Lit 1"},
      {"1e400", "Finf 1"},
      {"a if b", "fail"},
      {"x not y", "fail"},
      {"lambda x=1: x", "fail"},
      {"lambda 1: x", "fail"},
      {"0b102", "fail"},
      {"0x", "fail"},
      {"007", "fail"},
      {"1.2.3", "fail"},
      {"1e", "fail"},
      {"1__0", "fail"},
      {"1_", "fail"},
      {"12ab", "fail"},
      {"1ej", "fail"},
      {"await x", "fail"},
      {"x.if", "fail"},
      {"x.1", "fail"},
      {"if", "fail"},
      {"f(a=1, 2)", "fail"},
      {"f(**a, 2)", "fail"},
      {"f(*a, 2)", "Opaque 8"},
      {"[x for x, y in z]", "fail"},
      {"x +", "fail"},
      {")", "no tokens"},
      {"x y", "fail"},
  };
  for (const auto& c : cases) EXPECT_EQ(parsed(c.text), c.want) << c.text;
}

// About 150 nested parentheses fit in the reader's 300 characters.
TEST(ExprGrammar, DeepNestingParses) {
  // 149 opening and 149 closing parentheses around x make 299 characters, under the 300-character
  // limit, and the grouping vanishes from the tree.
  std::string text = std::string(149, '(') + "x" + std::string(149, ')');
  EXPECT_EQ(parsed(text), "x 2");
  EXPECT_EQ(sym_print(read(text)), "x");
  // 299 minus signs plus x is exactly 300 characters, so the length check passes and the parser
  // nests them, but the reader refuses the result as too complex.
  std::string minus(299, '-');
  EXPECT_EQ(parsed(minus + "x").substr(0, 4), "(-(-");
  EXPECT_EQ(refusal(minus + "x"), "the expression is too complex");
}

// ---- conversion and the pipeline ----

TEST(SymReader, Readings) {
  // Each row passes through the whole reader before printing. It handles implicit multiplication,
  // superscript digits, unicode operators, ^ as power, e after a digit as E, square and curly
  // brackets as parentheses, and function powers such as sin^2(x) moved onto the call. Decimals
  // become exact rationals, so 0.1 reads as 1/10.
  struct Case {
    const char* text;
    const char* want;  // the text of the expression read
  };
  const std::vector<Case> cases = {
      {"2x^2+3x", "2*x**2 + 3*x"},
      {"x\u00b2", "x**2"},
      {"x\u00b3 + 1", "x**3 + 1"},
      {"3\u00d74\u00b7x", "12*x"},
      {"x\u22121", "x - 1"},
      {"\u03c0", "pi"},
      {"2\u03c0", "2*pi"},
      {"sin^2(x)", "sin(x)**2"},
      {"sin\u00b2(x)", "sin(x)**2"},
      {"sin(x)^2", "sin(x)**2"},
      {"3cos^3(2x)", "3*cos(2*x)**3"},
      {"sin^2(x)+cos^2(x)", "sin(x)**2 + cos(x)**2"},
      {"xy", "x*y"},
      {"2xy", "2*x*y"},
      {"tx(1)", "t*x"},
      {"x(x+1)", "x*(x + 1)"},
      {"(x+1)(x-1)", "(x - 1)*(x + 1)"},
      {"2(x+1)", "2*x + 2"},
      {"3 (x)", "3*x"},
      {"(x) y", "x*y"},
      {"(x)2", "2*x"},
      {"2e5", "200000"},
      {"1.5E-3", "3/2000"},
      {"2e", "2*E"},
      {"2ex", "2*E*x"},
      {"e^x", "exp(x)"},
      {"[x]", "x"},
      {"{x+1}", "x + 1"},
      {"x\n# note", "x"},
      {"(x\n+1)", "x + 1"},
      {"  x + 1  ", "x + 1"},
      {"0.1", "1/10"},
      {"2.5e-3", "1/400"},
      {"1/3", "1/3"},
      {"10**20", "100000000000000000000"},
      {"x^64", "x**64"},
      {"x^-64", "x**(-64)"},
      {"x^y", "x**y"},
      {"2^(x+70)", "2**(x + 70)"},
      {"x^(sqrt(-1))", "x**(sqrt(-1))"},
      {"ln(x)", "log(x)"},
      {"arcsin(x)+arccos(x)+arctan(x)", "asin(x) + acos(x) + atan(x)"},
      {"sqrt(x)", "sqrt(x)"},
      {"sqrt(12)", "2*sqrt(3)"},
      {"3(x\u22121)/2", "3*x/2 - 3/2"},
      {"sinh(x)cosh(x)tanh(x)", "sinh(x)*cosh(x)*tanh(x)"},
      {"sec(x)+csc(x)+cot(x)", "sec(x) + csc(x) + cot(x)"},
      {"exp(log(z))", "z"},
      {"-(-x)", "x"},
      {"+x", "x"},
  };
  // A plain name followed by parentheses is a product, so "tx(1)" reads as t*x*1 and prints t*x.
  for (const auto& c : cases) EXPECT_EQ(sym_print(read(c.text)), c.want) << c.text;
  // sym_eq compares the read trees, showing that ln, arcsin and sqrt become the same structure as
  // log, asin and x**(1/2), not just the same text.
  EXPECT_TRUE(sym_eq(read("ln(x)"), read("log(x)")));
  EXPECT_TRUE(sym_eq(read("arcsin(x)"), read("asin(x)")));
  EXPECT_TRUE(sym_eq(read("sqrt(x)"), read("x**(1/2)")));
}

// Which problem is reported depends on position: "q + 1/0" names the unknown q, but "1/0 + q"
// reports division by zero. "2j" is rewritten to 2*j and fails on the name j. In "2.j" a dot, not
// a digit, precedes the letter, so it stays a complex literal and is unsupported.
TEST(SymReader, Refusals) {
  const std::string missing = "the expression is missing or too long";
  auto cannot = [](const char* t) { return "cannot read the expression " + str_repr(t); };
  auto unsupported = [](const char* t) { return "unsupported syntax in " + str_repr(t); };
  // The quoted name is the name after reading, so θ is reported as 'theta'.
  auto unknown = [](const char* name) { return "unknown name " + str_repr(name) + " (this capability uses x, y, z, t)"; };
  const std::string limited = "exponents are limited to 64 in size";
  const std::string by_zero = "division by zero in the expression";
  struct Case {
    std::string text;
    std::string want;
  };
  const std::vector<Case> cases = {
      {"", missing},
      {"   ", missing},
      {" \u3000\t", missing},
      {"sin**2(x", cannot("sin**2(x")},
      {"sin x", cannot("sin x")},
      {"x\ny", cannot("x\ny")},
      {"# only a comment", cannot("# only a comment")},
      {"x!", cannot("x!")},
      {"x = 1", cannot("x = 1")},
      {"x^", cannot("x^")},
      {"it's", cannot("it's")},
      {"theta", unknown("theta")},
      {"\u03b8", unknown("theta")},
      {"sinx", unknown("sinx")},
      {"w", unknown("w")},
      {"E", unknown("E")},
      {"Pi", unknown("Pi")},
      {"q + 1/0", unknown("q")},
      {"xsin(x)", unsupported("xsin(x)")},
      {"{1,2}", unsupported("{1,2}")},
      {"x, y", unsupported("x, y")},
      {"x,", unsupported("x,")},
      {"True", unsupported("True")},
      {"'x'", unsupported("'x'")},
      {"x == 1", unsupported("x == 1")},
      {"log(x, 2)", unsupported("log(x, 2)")},
      {"sin(x, y)", unsupported("sin(x, y)")},
      {"sin()", unsupported("sin()")},
      {"sin(x=1)", unsupported("sin(x=1)")},
      {"abs(x)", unsupported("abs(x)")},
      {"f(x)", unsupported("f(x)")},
      {"x // 2", unsupported("x // 2")},
      {"2.j", unsupported("2.j")},
      {"2j", unknown("j")},
      {"1e400", unsupported("1e400")},
      {" x, y ", unsupported(" x, y ")},
      {"x^65", limited},
      {"x^(-65)", limited},
      {"2^100", limited},
      {"x^(10*7)", limited},
      {"1/0", by_zero},
      {"x/0", by_zero},
      {"1/0.0", by_zero},
      {"1/(2-2)", by_zero},
      {"1/0 + q", by_zero},
      {"log(0)", "the expression is undefined"},
      {"1/(x-x)", by_zero},
      {"cot(0)", "the expression is undefined"},
      {"x^(1/(sin(pi)))", by_zero},
      // Ill-formed UTF-8, quoted as CPython's repr of bytes.decode("utf-8", "replace").
      {"\xF8y", "cannot read the expression '\uFFFDy'"},
      {"2\xE2\x88 + x", "cannot read the expression '2\uFFFD + x'"},
      {"x\xED\xA0\x80", "cannot read the expression 'x\uFFFD\uFFFD\uFFFD'"},
  };
  for (const auto& c : cases) EXPECT_EQ(refusal(c.text), c.want) << c.text;
}

TEST(SymReader, LengthAndComplexityLimits) {
  const std::string missing = "the expression is missing or too long";
  // One x followed by 299 spaces is exactly 300 characters and is accepted.
  std::string ok300 = "x" + std::string(299, ' ');
  EXPECT_EQ(refusal(ok300), "");
  EXPECT_EQ(refusal(ok300 + " "), missing);  // 301 characters, even though trimming would shorten it
  std::string wide = "x";  // characters are counted, not bytes
  // U+3000 takes three bytes in UTF-8 but counts as one character, so x plus 299 of them still
  // fits.
  for (int i = 0; i < 299; ++i) wide += "\u3000";
  EXPECT_EQ(refusal(wide), "");
  EXPECT_EQ(refusal(wide + "\u3000"), missing);
  // Builds x+x+...+x with the given number of x terms, e.g. 3 gives "x+x+x".
  auto sum_of = [](int terms) {
    std::string t = "x";
    for (int i = 1; i < terms; ++i) t += "+x";
    return t;
  };
  EXPECT_EQ(sym_print(read(sum_of(40))), "40*x");
  // Forty terms read and collapse to 40*x, while forty-one are refused as too complex.
  EXPECT_EQ(refusal(sum_of(41)), "the expression is too complex");
  // Four function powers are rewritten; a fifth is left, and its name stands alone.
  std::string four = "sin^2(x)+sin^2(x)+sin^2(x)+sin^2(x)";
  EXPECT_EQ(sym_print(read(four)), "4*sin(x)**2");
  EXPECT_EQ(refusal(four + "+sin^2(x)"), "unknown name 'sin' (this capability uses x, y, z, t)");
}

// The digit pattern inserts * between a digit and a following letter or (. Its lookahead skips an
// e or E followed by an optional sign and a digit, so "2e5" stays a float while "2e" becomes
// "2*e". In "12ab" only the second digit touches a letter. The paren pattern inserts * after )
// when a letter, digit or ( follows, leaving ") + x" alone.
TEST(SymReader, RegexRewrites) {
  const char* digit = "(\\d)\\s*(?![eE][-+]?\\d)([A-Za-z(])";
  const char* paren = "\\)\\s*([A-Za-z0-9(])";
  struct Case {
    const char* pattern;
    const char* text;
    const char* want;
  };
  const std::vector<Case> cases = {
      {digit, "2x", "2*x"},    {digit, "3 (x)", "3*(x)"}, {digit, "2e", "2*e"},
      {digit, "2e5", "2e5"},   {digit, "1.5E-3", "1.5E-3"}, {digit, "12ab", "12*ab"},
      {paren, ")(", ")*("},    {paren, ") x", ")*x"},     {paren, ")2", ")*2"},
      {paren, ") + x", ") + x"},
  };
  for (const auto& c : cases) {
    // The replacement is chosen by comparing pattern pointers, which works because each row stores
    // one of the two pointers above.
    std::string repl = c.pattern == digit ? "\\1*\\2" : ")*\\1";
    EXPECT_EQ(regex_rewrite(c.pattern, repl, c.text), c.want) << c.text;
  }
}

TEST(SymReader, NumericMagnitude) {
  // numeric_magnitude gives the absolute value of an expression that evaluates to a real number,
  // so -70 gives 70 and pi - 4 gives 4 - pi. It gives nothing for a symbol, for the imaginary
  // (-1)**(1/2) and for zoo.
  EXPECT_EQ(numeric_magnitude(n(-70)), 70.0);
  EXPECT_EQ(numeric_magnitude(pi() - n(4)), 4 - 3.141592653589793);
  EXPECT_FALSE(numeric_magnitude(x()));
  EXPECT_FALSE(numeric_magnitude(pw(n(-1), q(1, 2))));
  EXPECT_FALSE(numeric_magnitude(zoo()));
}

}  // namespace
}  // namespace qz
