// Tokenizer and recursive-descent parser of Python's expression grammar.
// Only the nodes the conversion can use keep their parts; every other
// construct is parsed in full and kept as its size alone.
#include <unicode/uchar.h>

#include <algorithm>
#include <array>
#include <cstring>

#include "qz/runtime/float_text.hpp"
#include "qz/symbolic/parse.hpp"
#include "qz/runtime/utf8.hpp"

namespace qz {

// ---- tokenizer ----

namespace {

bool ascii_letter(char32_t c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool ascii_digit(char32_t c) { return c >= '0' && c <= '9'; }
bool alphabetic(char32_t c) { return u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_ALPHABETIC) != 0; }
bool numeric(char32_t c) {
  return u_getIntPropertyValue(static_cast<UChar32>(c), UCHAR_NUMERIC_TYPE) != U_NT_NONE;
}
// ASCII letters, digits and underscore are tested directly and ICU is asked only about code points
// at 0x80 or above. A non-ASCII letter may start a name, while a code point with only a numeric
// type may continue one but never start it.
bool ident_start(char32_t c) { return ascii_letter(c) || c == '_' || (c >= 0x80 && alphabetic(c)); }
bool ident_continue(char32_t c) {
  return ascii_letter(c) || ascii_digit(c) || c == '_' || (c >= 0x80 && (alphabetic(c) || numeric(c)));
}

// The three-character table is tried before the two-character one, and that one before the single
// characters, so the longest operator wins. For example "**=" stays one token and is not split
// into "**" and "=". Each entry within a table is distinct, so at most one matches.
constexpr std::array<const char*, 5> kOps3 = {"**=", "//=", ">>=", "<<=", "..."};
constexpr std::array<const char*, 19> kOps2 = {"**", "//", "<<", ">>", "<=", ">=", "==", "!=", "->", ":=",
                                               "+=", "-=", "*=", "/=", "%=", "&=", "|=", "^=", "@="};
// A character missing from all three tables, such as "!" standing alone or "$", makes
// tokenize_expr fail. A "." followed by a digit never reaches this table, because the number
// branch takes it first.
constexpr const char* kOps1 = "+-*/%@&|^~<>()[]{},:.;=";

// Every line after a line break at depth 0 must be blank or a comment.
bool only_comments_follow(std::string_view rest) {
  // The text handed in begins at the line break itself, so its first line is empty (or just "\r").
  // The `<=` bound also visits the empty piece after a final newline. For example, "\n# note\n"
  // splits into "", "# note" and "", and all three pass.
  size_t start = 0;
  while (start <= rest.size()) {
    size_t end = rest.find('\n', start);
    if (end == std::string_view::npos) end = rest.size();
    std::string_view line = rest.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    line = trim_white_space(line);
    if (!line.empty() && line[0] != '#') return false;
    // When no newline is left, end equals rest.size(), so start becomes one past the size and the
    // loop stops.
    start = end + 1;
  }
  return true;
}

// The byte length of the string literal starting at a quote, or 0 when it is unterminated.
size_t string_literal_length(std::string_view s, size_t i) {
  char q = s[i];
  // Triple quotes need two more quote characters after this one. With "''" at the very end, the
  // check fails, and the pair is read as an empty single-quoted string of length 2.
  bool triple = i + 2 < s.size() && s[i + 1] == q && s[i + 2] == q;
  size_t k = i + (triple ? 3 : 1);
  while (k < s.size()) {
    // A backslash skips the next byte, so an escaped quote or newline does not end the literal. If
    // that skip runs past the end, the loop exits and 0 is returned.
    if (s[k] == '\\') {
      k += 2;
      continue;
    }
    if (triple) {
      if (k + 2 < s.size() && s[k] == q && s[k + 1] == q && s[k + 2] == q) return k + 3 - i;
    } else {
      // A raw newline ends a single-quoted literal without closing it, which counts as
      // unterminated. Triple-quoted literals may span lines.
      if (s[k] == '\n') return 0;
      if (s[k] == q) return k + 1 - i;
    }
    ++k;
  }
  return 0;
}

}  // namespace

// The input is walked one code point at a time, and `depth` counts open brackets, so line breaks
// inside brackets are ordinary whitespace. The result is nullopt for an unterminated string, a
// backslash not ending a line, an unknown character, unbalanced brackets, or code after a depth-0
// line break.
std::optional<std::vector<ExprToken>> tokenize_expr(std::string_view s) {
  std::vector<ExprToken> out;
  int depth = 0;
  size_t i = 0;
  while (i < s.size()) {
    size_t at = i;
    char32_t c = utf8_next(s, at);  // at: just after c
    if (c == ' ' || c == '\t' || c == '\f') {
      i = at;
    } else if (c == '\n' || c == '\r') {
      if (depth != 0) {
        i = at;
        continue;
      }
      // The loop breaks instead of continuing, so the remaining blank or comment lines are never
      // tokenized. Depth is 0 here, so the final bracket check passes.
      if (!only_comments_follow(s.substr(i))) return std::nullopt;
      break;
    } else if (c == '#') {
      // The comment runs up to, but not past, its newline. That newline then goes through the
      // line-break branch, so a comment at depth 0 still triggers the trailing-lines check.
      size_t nl = s.find('\n', i);
      i = nl == std::string_view::npos ? s.size() : nl;
    } else if (c == '\\') {
      if (at < s.size() && (s[at] == '\r' || s[at] == '\n')) {
        i = at + 1;
        if (s[at] == '\r' && i < s.size() && s[i] == '\n') ++i;  // a CR LF line end is one break
      } else {
        return std::nullopt;
      }
    } else if (ascii_digit(c) || (c == '.' && at < s.size() && ascii_digit(static_cast<unsigned char>(s[at])))) {
      // Letters, digits, dots and underscores are taken greedily, so "0x1F", "1_000", "3j" and
      // "1e5" are each one token. Whether the token is a valid number is decided later by
      // parse_number_literal.
      size_t k = i;
      while (k < s.size()) {
        char d = s[k];
        bool more = ascii_digit(static_cast<unsigned char>(d)) || ascii_letter(static_cast<unsigned char>(d)) ||
                    d == '.' || d == '_';
        // A sign joins the token only right after an e or E, and not in a hex literal, where e is
        // a digit. So "1e+2" is one token, while "0x1e+2" becomes "0x1e", "+" and "2".
        if (!more && (d == '+' || d == '-') && k > i && (s[k - 1] == 'e' || s[k - 1] == 'E')) {
          bool hex = k - i >= 2 && s[i] == '0' && (s[i + 1] == 'x' || s[i + 1] == 'X');
          more = !hex;
        }
        if (!more) break;
        ++k;
      }
      out.push_back({TokenKind::Number, std::string(s.substr(i, k - i))});
      i = k;
    } else if (ident_start(c)) {
      size_t k = at;
      // Each code point is decoded into a scratch position n, so k moves only past code points
      // that are accepted.
      while (k < s.size()) {
        size_t n = k;
        if (!ident_continue(utf8_next(s, n))) break;
        k = n;
      }
      std::string_view id = s.substr(i, k - i);
      // A name of at most two letters drawn from rRbBuUfF that sits directly before a quote is a
      // string prefix, as in r"..", Rb'..' or f"..". It is dropped, and the next pass emits one
      // Str token from the quote. An f-string's contents are not looked into.
      bool prefix = k < s.size() && (s[k] == '"' || s[k] == '\'') && id.size() <= 2 &&
                    id.find_first_not_of("rRbBuUfF") == std::string_view::npos;
      if (prefix) {
        i = k;  // the literal starts at the quote
        continue;
      }
      out.push_back({TokenKind::Name, std::string(id)});
      i = k;
    } else if (c == '"' || c == '\'') {
      size_t n = string_literal_length(s, i);
      if (n == 0) return std::nullopt;
      // Str tokens carry no text, since the parser only needs to know that a literal stands here.
      out.push_back({TokenKind::Str, {}});
      i += n;
    } else {
      std::string op;
      for (const char* o : kOps3)
        if (s.substr(i, 3) == o) op = o;
      if (op.empty())
        for (const char* o : kOps2)
          if (s.substr(i, 2) == o) op = o;
      // Only ASCII is checked, so narrowing to char is exact. NUL is excluded because strchr would
      // match the table's terminating zero.
      if (op.empty() && c < 0x80 && c != 0 && std::strchr(kOps1, static_cast<char>(c))) op = std::string(1, static_cast<char>(c));
      if (op.empty()) return std::nullopt;
      // Bracket kinds are only counted, not paired; a mismatch such as "(]" is rejected later by
      // the parser's closing-bracket checks.
      if (op == "(" || op == "[" || op == "{") ++depth;
      if (op == ")" || op == "]" || op == "}") {
        // A closer that comes before any opener fails at once, as in ")(".
        if (--depth < 0) return std::nullopt;
      }
      out.push_back({TokenKind::Op, op});
      i += op.size();
    }
  }
  if (depth != 0) return std::nullopt;
  // The End sentinel is what the cursor helpers depend on: advance never steps past it, and peek
  // clamps to it.
  out.push_back({TokenKind::End, {}});
  return out;
}

// ---- syntax tree ----

size_t node_size(const SyntaxNode& n) {
  // A size weighs the parsed text. A number or literal counts 1 and a name 2. A binary operator
  // adds 2 to its operands, and a unary operator adds 2 to its operand. A call adds 3, plus its
  // keyword-argument weight held in n.size, plus its positional arguments. An Opaque node stores
  // its precomputed total. For example, "x + 1" gives 2 + 2 + 1 = 5, and "f(x)" gives 3 + 0 + 2 =
  // 5.
  switch (n.kind) {
    case NodeKind::Int:
    case NodeKind::Float:
    case NodeKind::Literal: return 1;
    case NodeKind::Ident: return 2;
    case NodeKind::BinOp: return node_size(*n.kids[0]) + 2 + node_size(*n.kids[1]);
    case NodeKind::UnOp: return 2 + node_size(*n.kids[0]);
    case NodeKind::Call: {
      size_t s = 3 + n.size;
      for (const auto& k : n.kids) s += node_size(*k);
      return s;
    }
    case NodeKind::Opaque: return n.size;
  }
  return 1;
}

namespace {

NodePtr node(NodeKind k) {
  auto n = std::make_unique<SyntaxNode>();
  n->kind = k;
  return n;
}
// Every construct the tree does not keep in parts becomes one of these, and only its size
// survives.
NodePtr opaque(size_t size) {
  NodePtr n = node(NodeKind::Opaque);
  n->size = size;
  return n;
}
NodePtr binop(NodePtr l, NodePtr r, char op) {
  NodePtr n = node(NodeKind::BinOp);
  n->op = op;
  n->kids.push_back(std::move(l));
  n->kids.push_back(std::move(r));
  return n;
}

// Names not in this list, such as the soft keywords match and case, parse as ordinary identifiers.
constexpr std::array<const char*, 35> kKeywords = {
    "False", "None",     "True",   "and",    "as",   "assert", "async",  "await",  "break",
    "class", "continue", "def",    "del",    "elif", "else",   "except", "finally", "for",
    "from",  "global",   "if",     "import", "in",   "is",     "lambda", "nonlocal", "not",
    "or",    "pass",     "raise",  "return", "try",  "while",  "with",   "yield"};

bool is_keyword(std::string_view s) {
  return std::find(kKeywords.begin(), kKeywords.end(), s) != kKeywords.end();
}

// This relies on the token list ending with End, as tokenize_expr builds it, and on advance never
// moving past End. Together these keep pos in range.
const ExprToken& cur(const ParseCursor& c) { return c.tokens[c.pos]; }
const ExprToken& peek(const ParseCursor& c, size_t ahead) {
  // Lookahead past the end returns the End token instead of reading out of bounds.
  return c.tokens[std::min(c.pos + ahead, c.tokens.size() - 1)];
}
bool at_op(const ParseCursor& c, std::string_view op) { return cur(c).kind == TokenKind::Op && cur(c).text == op; }
bool at_name(const ParseCursor& c, std::string_view n) { return cur(c).kind == TokenKind::Name && cur(c).text == n; }
void advance(ParseCursor& c) {
  if (cur(c).kind != TokenKind::End) ++c.pos;
}
bool expect_op_char(ParseCursor& c, char op) {
  if (!at_op(c, std::string_view(&op, 1))) return false;
  advance(c);
  return true;
}

NodePtr parse_or_lambda(ParseCursor& c);
NodePtr parse_or_test(ParseCursor& c);
NodePtr parse_bitwise_or(ParseCursor& c);
NodePtr parse_factor(ParseCursor& c);

// The caller has already parsed the element and stopped at "for". Each "for" clause parses its
// target at bitwise-or level, so "in" is not taken as a comparison. The iterable and each "if"
// condition are parsed at or-test level, so a following "if" or "for" is not swallowed as a
// conditional. The size is the element plus 1, then the target plus the iterable plus 1 per "for",
// plus each condition. For example, "x for x in y" gives 3 + 5 = 8.
NodePtr parse_comprehension(ParseCursor& c, const SyntaxNode& element) {
  size_t size = node_size(element) + 1;
  while (at_name(c, "for")) {
    advance(c);
    NodePtr target = parse_bitwise_or(c);
    if (!target || !at_name(c, "in")) return nullptr;
    advance(c);
    NodePtr iter = parse_or_test(c);
    if (!iter) return nullptr;
    size += node_size(*target) + node_size(*iter) + 1;
    while (at_name(c, "if")) {
      advance(c);
      NodePtr cond = parse_or_test(c);
      if (!cond) return nullptr;
      size += node_size(*cond);
    }
  }
  return opaque(size);
}

NodePtr parse_paren(ParseCursor& c) {
  advance(c);  // (
  // "()" is an empty tuple of size 2.
  if (expect_op_char(c, ')')) return opaque(2);
  NodePtr first = parse_named_expr(c);
  if (!first) return nullptr;
  if (at_name(c, "for")) {
    NodePtr comp = parse_comprehension(c, *first);
    if (!comp || !expect_op_char(c, ')')) return nullptr;
    return comp;
  }
  // A single parenthesized expression returns its own node, so "(x+1)" keeps its BinOp for the
  // conversion. "(x,)", by contrast, becomes an opaque tuple of size 4.
  if (expect_op_char(c, ')')) return first;
  size_t size = node_size(*first);
  while (at_op(c, ",")) {
    advance(c);
    // A trailing comma before ")" is allowed. For example, "(1, 2,)" sums to 2 and gives
    // opaque(4).
    if (at_op(c, ")")) break;
    NodePtr e = parse_named_expr(c);
    if (!e) return nullptr;
    size += node_size(*e);
  }
  if (!expect_op_char(c, ')')) return nullptr;
  return opaque(size + 2);
}

// The elements of a list display, or of a set or dict display (braces: "**"
// before an element is skipped and "key: value" counts both), up to the closing
// bracket; a comprehension ends the display. The sum of the element sizes.
std::optional<size_t> parse_display(ParseCursor& c, char close, bool braces) {
  // The loop body is skipped for an empty display such as "[]" or "{}", which gives a sum of 0.
  advance(c);  // the opening bracket
  size_t size = 0;
  const std::string_view closing(&close, 1);
  while (!at_op(c, closing)) {
    if (braces && at_op(c, "**")) advance(c);
    NodePtr e = parse_named_expr(c);
    if (!e) return std::nullopt;
    // In a dict entry the key's size is added here, and the value then goes through the same
    // comprehension and sum steps as a plain element. So in "{k: v for ...}" the comprehension
    // wraps only the value.
    if (braces && at_op(c, ":")) {
      advance(c);
      size += node_size(*e);
      e = parse_or_lambda(c);
      if (!e) return std::nullopt;
    }
    if (at_name(c, "for")) {
      e = parse_comprehension(c, *e);
      if (!e) return std::nullopt;
      size += node_size(*e);
      // Nothing may follow a comprehension except the closing bracket, so "[x for x in y, 1]"
      // fails at the expect below.
      break;
    }
    size += node_size(*e);
    // Without a comma, this element must be the last; a trailing comma is handled by the loop's
    // closing-bracket test.
    if (!at_op(c, ",")) break;
    advance(c);
  }
  if (!expect_op_char(c, close)) return std::nullopt;
  return size;
}

NodePtr parse_list(ParseCursor& c) {
  auto size = parse_display(c, ']', false);
  // A list display weighs its elements plus 2, so "[1, 2]" gives 4. A brace display adds only 1,
  // so "{1: 2}" gives 3.
  return size ? opaque(*size + 2) : nullptr;
}

NodePtr parse_braces(ParseCursor& c) {
  auto size = parse_display(c, '}', true);
  return size ? opaque(*size + 1) : nullptr;
}

// Each argument is a keyword argument, a "*" or "**" unpacking, a generator, or a positional
// argument. Only a call with no unpacking or generator whose callee is a plain name stays a Call
// node. That node keeps the name, the keyword weight in size, and the positional arguments as
// kids. For example, "f(x, k=1)" gives size 2 and kids [x], which is 7 in total.
NodePtr parse_call(ParseCursor& c, NodePtr callee) {
  advance(c);  // (
  size_t kw = 0, star = 0, positional_size = 0;
  bool seen_kw = false, seen_dstar = false;
  std::vector<NodePtr> positional;
  while (!at_op(c, ")")) {
    // A lookahead of two tokens is needed because a bare name would otherwise be parsed as a
    // positional expression. "==" is a single token, so "k == 1" is not taken as a keyword
    // argument.
    if (cur(c).kind == TokenKind::Name && peek(c, 1).kind == TokenKind::Op && peek(c, 1).text == "=") {
      advance(c);
      advance(c);
      NodePtr v = parse_or_lambda(c);
      if (!v) return nullptr;
      kw += node_size(*v) + 1;
      seen_kw = true;
    } else if (at_op(c, "*") || at_op(c, "**")) {
      bool dstar = at_op(c, "**");
      advance(c);
      NodePtr v = parse_or_lambda(c);
      if (!v) return nullptr;
      star += node_size(*v) + (dstar ? 1 : 2);
      seen_dstar = seen_dstar || dstar;
    } else {
      NodePtr v = parse_or_lambda(c);
      if (!v) return nullptr;
      if (at_name(c, "for")) {
        v = parse_comprehension(c, *v);
        if (!v) return nullptr;
        star += node_size(*v);
      } else {
        // A positional argument after a keyword or "**" argument is rejected. One after a single
        // "*" unpacking is allowed.
        if (seen_kw || seen_dstar) return nullptr;
        positional_size += node_size(*v);
        positional.push_back(std::move(v));
      }
    }
    if (!at_op(c, ",")) break;
    advance(c);
  }
  if (!expect_op_char(c, ')')) return nullptr;
  if (star == 0 && callee->kind == NodeKind::Ident) {
    NodePtr n = node(NodeKind::Call);
    n->name = callee->name;
    n->size = kw;
    n->kids = std::move(positional);
    return n;
  }
  // Every other call is kept only as a size. For example, "a.b(1)" gives 0 + 0 + 1 + 4 + 1 = 6.
  return opaque(kw + star + positional_size + node_size(*callee) + 1);
}

// Each comma-separated item is a run of parts split by ":", and any part may be empty. Each item
// that contains a colon adds 1. For example, "x[1:]" gives 2 + 2 + 1 + 1 = 6.
NodePtr parse_subscript(ParseCursor& c, NodePtr primary) {
  advance(c);  // [
  size_t size = node_size(*primary) + 2;
  while (!at_op(c, "]")) {
    bool colon = false;
    for (;;) {
      if (!at_op(c, ":") && !at_op(c, ",") && !at_op(c, "]")) {
        NodePtr part = parse_or_lambda(c);
        if (!part) return nullptr;
        size += node_size(*part);
      }
      if (!at_op(c, ":")) break;
      advance(c);
      colon = true;
    }
    if (colon) ++size;
    if (!at_op(c, ",")) break;
    advance(c);
  }
  if (!expect_op_char(c, ']')) return nullptr;
  return opaque(size);
}

NodePtr parse_atom(ParseCursor& c) {
  const ExprToken& t = cur(c);
  NodePtr a;
  switch (t.kind) {
    case TokenKind::Number: {
      // An invalid number token such as "1x" makes parse_number_literal return null, which fails
      // the whole parse.
      a = parse_number_literal(t.text);
      if (!a) return nullptr;
      advance(c);
      break;
    }
    case TokenKind::Name:
      if (t.text == "True" || t.text == "False" || t.text == "None") {
        a = node(NodeKind::Literal);
      } else if (is_keyword(t.text)) {
        return nullptr;
      } else {
        a = node(NodeKind::Ident);
        a->name = t.text;
      }
      advance(c);
      break;
    case TokenKind::Str:
      while (cur(c).kind == TokenKind::Str) advance(c);
      a = node(NodeKind::Literal);
      break;
    case TokenKind::Op:
      if (t.text == "...") {
        advance(c);
        a = node(NodeKind::Literal);
      } else if (t.text == "(") {
        a = parse_paren(c);
      } else if (t.text == "[") {
        a = parse_list(c);
      } else if (t.text == "{") {
        a = parse_braces(c);
      } else {
        return nullptr;
      }
      if (!a) return nullptr;
      break;
    case TokenKind::End: return nullptr;
  }
  // Calls, subscripts and attribute accesses apply left to right in any mix, as in "f(x)[0].y".
  // Each step replaces the node built so far.
  for (;;) {
    if (at_op(c, "(")) {
      a = parse_call(c, std::move(a));
    } else if (at_op(c, "[")) {
      a = parse_subscript(c, std::move(a));
    } else if (at_op(c, ".")) {
      advance(c);
      if (cur(c).kind != TokenKind::Name || is_keyword(cur(c).text)) return nullptr;
      advance(c);
      // An attribute hides its object's structure; "math.pi" becomes opaque(4).
      a = opaque(node_size(*a) + 2);
    } else {
      return a;
    }
    if (!a) return nullptr;
  }
}

// The sign branch recurses into parse_factor, which parses any "**" itself. So "-x**2" is -(x**2),
// and the exponent may carry a sign, as in "2**-1". Parsing the right side with parse_factor makes
// "**" right-associative. Power is stored under the operator character '^'.
NodePtr parse_factor(ParseCursor& c) {
  if (at_op(c, "+") || at_op(c, "-")) {
    char op = cur(c).text[0];
    advance(c);
    NodePtr x = parse_factor(c);
    if (!x) return nullptr;
    NodePtr n = node(NodeKind::UnOp);
    n->op = op;
    n->kids.push_back(std::move(x));
    return n;
  }
  if (at_op(c, "~")) {
    advance(c);
    NodePtr x = parse_factor(c);
    if (!x) return nullptr;
    return opaque(node_size(*x) + 2);
  }
  if (at_name(c, "await")) return nullptr;
  NodePtr p = parse_atom(c);
  if (!p) return nullptr;
  if (!at_op(c, "**")) return p;
  advance(c);
  NodePtr e = parse_factor(c);
  if (!e) return nullptr;
  return binop(std::move(p), std::move(e), '^');
}

// Operands of the next level joined left to right by the level's operators.
NodePtr parse_operator_level(ParseCursor& c, std::initializer_list<const char*> ops, NodePtr (*next)(ParseCursor&)) {
  // Operators join left-associatively, so "a - b - c" becomes BinOp(BinOp(a, b), c). The tokenizer
  // keeps "**" and "//" whole, so "*" never matches part of them.
  NodePtr left = next(c);
  if (!left) return nullptr;
  for (;;) {
    if (cur(c).kind != TokenKind::Op) return left;
    std::string op;
    for (const char* o : ops)
      if (cur(c).text == o) op = o;
    if (op.empty()) return left;
    advance(c);
    NodePtr right = next(c);
    if (!right) return nullptr;
    // The size test comes first so that "//" is not mistaken for "/" through its first character.
    // Only + - * / keep their operands; "//", "%", "@", shifts and bitwise operators become opaque
    // with both sizes plus 2.
    if (op.size() == 1 && std::strchr("+-*/", op[0]))
      left = binop(std::move(left), std::move(right), op[0]);
    else
      left = opaque(node_size(*left) + node_size(*right) + 2);
  }
}

// Each level calls the next tighter one, and this chain fixes precedence, from loosest to
// tightest: "|", "^", "&", shifts, "+ -", terms, then factors.
NodePtr parse_term(ParseCursor& c) { return parse_operator_level(c, {"*", "/", "//", "%", "@"}, parse_factor); }
NodePtr parse_arith_expr(ParseCursor& c) { return parse_operator_level(c, {"+", "-"}, parse_term); }
NodePtr parse_shift_expr(ParseCursor& c) { return parse_operator_level(c, {"<<", ">>"}, parse_arith_expr); }
NodePtr parse_and_expr(ParseCursor& c) { return parse_operator_level(c, {"&"}, parse_shift_expr); }
NodePtr parse_xor_expr(ParseCursor& c) { return parse_operator_level(c, {"^"}, parse_and_expr); }
NodePtr parse_bitwise_or(ParseCursor& c) { return parse_operator_level(c, {"|"}, parse_xor_expr); }

// Consumes one comparison operator; false when none stands here. *bad is set
// for "not" without "in".
bool comparison_operator(ParseCursor& c, bool* bad) {
  const ExprToken& t = cur(c);
  if (t.kind == TokenKind::Op) {
    static constexpr std::array<const char*, 6> ops = {"==", "!=", "<", ">", "<=", ">="};
    if (std::find(ops.begin(), ops.end(), t.text) == ops.end()) return false;
    advance(c);
    return true;
  }
  if (t.kind != TokenKind::Name) return false;
  if (t.text == "in") {
    advance(c);
    return true;
  }
  // "not" is consumed even when "in" does not follow, so the caller must check *bad and must not
  // continue parsing.
  if (t.text == "not") {
    advance(c);
    if (!at_name(c, "in")) {
      *bad = true;
      return false;
    }
    advance(c);
    return true;
  }
  if (t.text == "is") {
    advance(c);
    if (at_name(c, "not")) advance(c);
    return true;
  }
  return false;
}

NodePtr parse_not_test(ParseCursor& c) {
  if (at_name(c, "not")) {
    advance(c);
    NodePtr x = parse_not_test(c);
    if (!x) return nullptr;
    return opaque(node_size(*x) + 2);
  }
  NodePtr first = parse_bitwise_or(c);
  if (!first) return nullptr;
  size_t size = node_size(*first), operators = 0;
  bool bad = false;
  // Comparisons chain, as in "a < b < c". The size is the sum of the operands plus one per
  // operator plus 1. For example, "x < 1" gives 2 + 1 + 1 + 1 = 5.
  while (comparison_operator(c, &bad)) {
    NodePtr x = parse_bitwise_or(c);
    if (!x) return nullptr;
    size += node_size(*x);
    ++operators;
  }
  // This rejects input such as "a not b", where the loop stopped at a "not" without "in".
  if (bad) return nullptr;
  if (operators == 0) return first;
  return opaque(size + operators + 1);
}

NodePtr parse_bool_chain(ParseCursor& c, const char* word, NodePtr (*next)(ParseCursor&)) {
  NodePtr first = next(c);
  // A lone operand passes through unchanged. A chain weighs its operands plus 2 however long it
  // is, so "x or y" gives 6.
  if (!first || !at_name(c, word)) return first;
  size_t size = node_size(*first);
  while (at_name(c, word)) {
    advance(c);
    NodePtr x = next(c);
    if (!x) return nullptr;
    size += node_size(*x);
  }
  return opaque(size + 2);
}

NodePtr parse_and_test(ParseCursor& c) { return parse_bool_chain(c, "and", parse_not_test); }
NodePtr parse_or_test(ParseCursor& c) { return parse_bool_chain(c, "or", parse_and_test); }

NodePtr parse_or_lambda(ParseCursor& c) {
  // Lambda parameters are skimmed token by token. Only names and the listed operators may come
  // before ":", so a default value such as a number makes the parse fail. Reaching End also fails,
  // since End is neither a name nor an operator. The size is the body plus 2 per name plus 2, so
  // "lambda x: x" gives 6.
  if (at_name(c, "lambda")) {
    advance(c);
    size_t params = 0;
    while (!at_op(c, ":")) {
      const ExprToken& t = cur(c);
      if (t.kind == TokenKind::Name && !is_keyword(t.text)) {
        ++params;
      } else if (!(t.kind == TokenKind::Op &&
                   (t.text == "*" || t.text == "," || t.text == "/" || t.text == "=" || t.text == "**"))) {
        return nullptr;
      }
      advance(c);
    }
    advance(c);  // :
    NodePtr body = parse_or_lambda(c);
    if (!body) return nullptr;
    return opaque(node_size(*body) + 2 * params + 2);
  }
  NodePtr value = parse_or_test(c);
  // A conditional "a if b else c" weighs its three parts plus 1. The else branch recurses so that
  // conditionals nest to the right.
  if (!value || !at_name(c, "if")) return value;
  advance(c);
  NodePtr cond = parse_or_test(c);
  if (!cond || !at_name(c, "else")) return nullptr;
  advance(c);
  NodePtr alt = parse_or_lambda(c);
  if (!alt) return nullptr;
  return opaque(node_size(*value) + node_size(*cond) + node_size(*alt) + 1);
}

}  // namespace

NodePtr parse_named_expr(ParseCursor& c) {
  // A starred item "*x" is parsed at bitwise-or level and kept only as its size plus 2.
  if (at_op(c, "*")) {
    advance(c);
    NodePtr x = parse_bitwise_or(c);
    if (!x) return nullptr;
    return opaque(node_size(*x) + 2);
  }
  NodePtr a = parse_or_lambda(c);
  // An assignment expression such as "n := 10" weighs 2 + 1 + 1 = 4.
  if (!a || !at_op(c, ":=")) return a;
  advance(c);
  NodePtr b = parse_or_lambda(c);
  if (!b) return nullptr;
  return opaque(node_size(*a) + node_size(*b) + 1);
}

// ---- number literals ----

namespace {

// Only lowercase letters are tested, because parse_number_literal lowercases the text first.
// Decimal digits are among these, so one test serves every base.
bool hex_digit(char ch) { return ascii_digit(static_cast<unsigned char>(ch)) || (ch >= 'a' && ch <= 'f'); }

// The literal without its digit separators; nothing when one is misplaced.
std::optional<std::string> without_separators(std::string_view s) {
  // Rejecting a leading or trailing underscore first guarantees that s[i - 1] and s[i + 1] below
  // are in range. "1_000" becomes "1000", while "1__0" fails because the second underscore's left
  // neighbour is not a digit.
  if (!s.empty() && (s.front() == '_' || s.back() == '_')) return std::nullopt;
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] != '_') {
      out += s[i];
      continue;
    }
    if (!hex_digit(s[i - 1]) || !hex_digit(s[i + 1])) return std::nullopt;
  }
  return out;
}

bool all_digits(std::string_view s) {
  return !s.empty() && std::all_of(s.begin(), s.end(), [](char ch) { return ascii_digit(static_cast<unsigned char>(ch)); });
}

bool valid_float_text(std::string_view s) {
  // The text splits at the first "e". The exponent is an optional sign and at least one digit, so
  // "1e" fails. The mantissa is digits with at most one dot and must not be empty or a lone ".". A
  // dot or an exponent must be present, so "1.5e-3" passes and plain "15" does not.
  size_t e = s.find('e');
  std::string_view mantissa = s.substr(0, e);
  if (e != std::string_view::npos) {
    std::string_view exp = s.substr(e + 1);
    if (!exp.empty() && (exp[0] == '+' || exp[0] == '-')) exp.remove_prefix(1);
    if (!all_digits(exp)) return false;
  }
  if (mantissa.empty() || mantissa == "." || std::count(mantissa.begin(), mantissa.end(), '.') > 1) return false;
  if (!std::all_of(mantissa.begin(), mantissa.end(),
                   [](char ch) { return ch == '.' || ascii_digit(static_cast<unsigned char>(ch)); }))
    return false;
  return mantissa.find('.') != std::string_view::npos || e != std::string_view::npos;
}

}  // namespace

NodePtr parse_number_literal(std::string_view text) {
  if (text.empty()) return nullptr;
  // Lowercasing lets "0X1F", "1E5" and "2J" take the same paths as their lowercase forms.
  std::string s(text);
  for (auto& ch : s)
    if (ch >= 'A' && ch <= 'Z') ch = static_cast<char>(ch - 'A' + 'a');
  if (s.size() >= 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'o' || s[1] == 'b')) {
    int radix = s[1] == 'x' ? 16 : s[1] == 'o' ? 8 : 2;
    std::string_view rest = std::string_view(s).substr(2);
    // One underscore right after the base prefix is allowed, as in "0x_ff".
    if (!rest.empty() && rest[0] == '_') rest.remove_prefix(1);
    auto digits = without_separators(rest);
    if (!digits || digits->empty()) return nullptr;
    NodePtr n = node(NodeKind::Int);
    // A nonzero return from set_str rejects the literal; this is how digits outside the base, such
    // as those in "0b2", are refused.
    if (n->int_value.set_str(*digits, radix) != 0) return nullptr;
    return n;
  }
  // An imaginary literal has its part before "j" checked recursively and then becomes a plain
  // Literal; its value is not kept.
  if (s.back() == 'j') {
    if (!parse_number_literal(std::string_view(s).substr(0, s.size() - 1))) return nullptr;
    return node(NodeKind::Literal);
  }
  auto plain = without_separators(s);
  if (!plain) return nullptr;
  if (all_digits(*plain)) {
    // A decimal literal with a leading zero is rejected unless every digit is zero, so "00" passes
    // and "007" fails.
    if (plain->size() >= 2 && (*plain)[0] == '0' && plain->find_first_not_of('0') != std::string::npos) return nullptr;
    NodePtr n = node(NodeKind::Int);
    n->int_value.set_str(*plain, 10);
    return n;
  }
  if (!valid_float_text(*plain)) return nullptr;
  auto d = parse_float_text(*plain);
  if (!d) return nullptr;
  NodePtr n = node(NodeKind::Float);
  n->float_value = *d;
  return n;
}

}  // namespace qz
