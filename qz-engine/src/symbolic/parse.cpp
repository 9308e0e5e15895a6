// The expression text reader: rewrites of the typed text, the reading of the
// syntax tree into an expression, and the whole pipeline.
#include <cassert>
#include <cmath>

#include "qz/runtime/float_text.hpp"
#include "qz/regex/re.hpp"
#include "qz/symbolic/parse.hpp"
#include "qz/runtime/utf8.hpp"

namespace qz {

namespace {

// Maps a spelling the reader accepts to a SymFunc. Several spellings share one function, such as
// arcsin and asin, or ln and log.
struct ReaderFunction {
  const char* name;
  std::optional<SymFunc> func;  // nothing: the square root
};

// Longest names first, so that the alternation built from them prefers them.
constexpr ReaderFunction reader_functions[] = {
    {"arcsin", SymFunc::Asin}, {"arccos", SymFunc::Acos}, {"arctan", SymFunc::Atan}, {"sinh", SymFunc::Sinh},
    {"cosh", SymFunc::Cosh},   {"tanh", SymFunc::Tanh},   {"asin", SymFunc::Asin},   {"acos", SymFunc::Acos},
    {"atan", SymFunc::Atan},   {"sqrt", std::nullopt},    {"sin", SymFunc::Sin},     {"cos", SymFunc::Cos},
    {"tan", SymFunc::Tan},     {"sec", SymFunc::Sec},     {"csc", SymFunc::Csc},     {"cot", SymFunc::Cot},
    {"exp", SymFunc::Exp},     {"log", SymFunc::Log},     {"ln", SymFunc::Log}};

// Returns nullptr for any name not in the table.
const ReaderFunction* reader_function(std::string_view name) {
  for (const auto& f : reader_functions)
    if (name == f.name) return &f;
  return nullptr;
}

// Quotes the user's original input, not the rewritten text.
std::string unsupported(std::string_view input) { return "unsupported syntax in " + str_repr(input); }

// Joins kReaderSymbols with ", " for the unknown-name message.
std::string symbol_list() {
  std::string out;
  for (const char* s : kReaderSymbols) out += (out.empty() ? "" : ", ") + std::string(s);
  return out;
}

}  // namespace

// Only expressions with no symbols get a value: their numeric value's absolute size. Symbols or an
// evaluation error give nullopt.
std::optional<double> numeric_magnitude(const SymExpr& e) {
  if (!sym_is_symbol_free(e)) return std::nullopt;
  auto [v, err] = sym_evalf(e, no_symbol_values());
  if (err) return std::nullopt;
  return std::fabs(v);
}

// Recursive. A failure comes back as the message alternative (index 1) and is passed up unchanged.
// The left operand is read first, so the leftmost error wins.
SymOrMessage sym_from_syntax(const SyntaxNode& n, std::string_view input) {
  switch (n.kind) {
    case NodeKind::Int: return SymExpr::rational(mpq_class(n.int_value));
    case NodeKind::Float: {
      // The float goes to an exact fraction through its float_repr text, so if that text is "0.1"
      // the value is 1/10.
      if (!std::isfinite(n.float_value)) return unsupported(input);
      auto q = fraction_from_str(float_repr(n.float_value));
      if (!q) return unsupported(input);
      return SymExpr::rational(std::move(*q));
    }
    case NodeKind::Ident: {
      const std::string& s = n.name;
      // Only kReaderSymbols become symbols, and pi and e become constants. Any other identifier,
      // including a function name used without a call, gets the unknown-name message.
      for (const char* sym : kReaderSymbols)
        if (s == sym) return SymExpr::symbol(s);
      if (s == "pi") return SymExpr::pi();
      if (s == "e") return SymExpr::e();
      return "unknown name " + str_repr(s) + " (this capability uses " + symbol_list() + ")";
    }
    case NodeKind::UnOp: {
      SymOrMessage x = sym_from_syntax(*n.kids[0], input);
      // Unary plus returns its operand unchanged; any other unary operator negates it.
      if (x.index() == 1 || n.op == '+') return x;
      return sym_neg(std::get<SymExpr>(std::move(x)));
    }
    case NodeKind::BinOp: {
      SymOrMessage l = sym_from_syntax(*n.kids[0], input);
      if (l.index() == 1) return l;
      SymOrMessage r = sym_from_syntax(*n.kids[1], input);
      if (r.index() == 1) return r;
      SymExpr a = std::get<SymExpr>(std::move(l));
      SymExpr b = std::get<SymExpr>(std::move(r));
      switch (n.op) {
        case '+': return sym_add2(std::move(a), std::move(b));
        case '-': return sym_add2(std::move(a), sym_neg(std::move(b)));
        case '*': return sym_mul2(std::move(a), std::move(b));
        case '/':
          // The divisor is tested after it is built, so a divisor that reads as zero is refused
          // before sym_div.
          if (b.is_zero()) return std::string("division by zero in the expression");
          return sym_div(std::move(a), std::move(b));
        // Every other operator is read as a power. A numeric exponent above 64 in size is refused,
        // so 2**65 fails while 2**64 and 2**x pass.
        default: {
          auto m = numeric_magnitude(b);
          if (m && *m > 64) return std::string("exponents are limited to 64 in size");
          return sym_pow(std::move(a), std::move(b));
        }
      }
    }
    case NodeKind::Call: {
      const ReaderFunction* f = reader_function(n.name);
      // Only table functions with exactly one argument are accepted; anything else is unsupported.
      if (!f || n.kids.size() != 1 || n.size != 0) return unsupported(input);
      SymOrMessage x = sym_from_syntax(*n.kids[0], input);
      if (x.index() == 1) return x;
      SymExpr a = std::get<SymExpr>(std::move(x));
      // sqrt has no SymFunc entry and goes to sym_sqrt.
      if (!f->func) return sym_sqrt(std::move(a));
      return sym_build(*f->func, std::move(a));
    }
    default: return unsupported(input);
  }
}

// Replaces every match of a fixed pattern. If compiling or substituting fails, the text comes back
// unchanged.
std::string regex_rewrite(std::string_view pattern, std::string_view repl, std::string_view text) {
  PyResult p = re_compile(pattern, 0);
  assert(p && "a fixed pattern");
  if (!p) return std::string(text);
  PyResult r = re_sub(p->payload<RePattern>(), PyValue::str(std::string(repl)), PyValue::str(std::string(text)), 0);
  if (!r || !r->is(ValueKind::Str)) return std::string(text);
  return r->text();
}

namespace {

void replace_all(std::string& s, std::string_view from, std::string_view to) {
  size_t at = 0;
  // Searching resumes after the inserted text, so "^" becoming "**" is never matched again.
  while ((at = s.find(from, at)) != std::string::npos) {
    s.replace(at, from.size(), to);
    at += to.size();
  }
}

// Maps typed characters to reader syntax: "x²·y" becomes "x**2*y", and braces and brackets become
// parentheses.
std::string character_rewrites(std::string_view trimmed) {
  std::string s(trimmed);
  static constexpr std::pair<const char*, const char*> kRewrites[] = {
      {"^", "**"}, {"\u2212", "-"},   {"\u00b7", "*"},   {"\u00d7", "*"}, {"\u03c0", "pi"}, {"\u00b2", "**2"},
      {"\u00b3", "**3"}, {"\u03b8", "theta"}, {"{", "("}, {"}", ")"},     {"[", "("},       {"]", ")"}};
  for (const auto& [from, to] : kRewrites) replace_all(s, from, to);
  return s;
}

// 'sin**2(x)' to '(sin(x))**2', at most four times.
std::string function_powers(std::string text) {
  std::string alternation;
  for (const auto& f : reader_functions) alternation += (alternation.empty() ? "" : "|") + std::string(f.name);
  // Not after a letter, but after a digit too: '3cos^3(2x)' is 3*(cos(2x))**3.
  std::string pattern = "(?<![^\\W\\d])(" + alternation + ")\\s*\\*\\*\\s*(\\d+)\\s*\\(";
  PyResult compiled = re_compile(pattern, 0);
  assert(compiled && "a fixed pattern");
  if (!compiled) return text;
  const RePattern& p = compiled->payload<RePattern>();
  // Each round rewrites the leftmost remaining match, for at most four rounds.
  for (int round = 0; round < 4; ++round) {
    PyResult m = re_match_entry(p, "search", PyValue::str(text), 0, std::nullopt);
    if (!m || !m->is(ValueKind::Match)) break;
    const ReCaptures& g = m->payload<ReMatch>().spans;
    size_t open = g[0].end - 1;  // the match ends just after "("
    size_t close = open;
    int depth = 0;
    bool closed = false;
    // Scans from the opening parenthesis to its matching one. Unbalanced text stops the rewriting
    // and leaves the text as it is.
    for (; close < text.size(); ++close) {
      if (text[close] == '(') ++depth;
      if (text[close] == ')' && --depth == 0) {
        closed = true;
        break;
      }
    }
    if (!closed) break;
    std::string name = text.substr(g[1].start, g[1].end - g[1].start);
    std::string digits = text.substr(g[2].start, g[2].end - g[2].start);
    // "sin**2(x+1)" becomes "(sin(x+1))**2".
    text = text.substr(0, g[0].start) + "(" + name + text.substr(open, close + 1 - open) + ")**" + digits +
           text.substr(close + 1);
  }
  return text;
}

bool reader_name(std::string_view w) {
  return w == "pi" || w == "e" || w == "x" || w == "y" || w == "z" || w == "t";
}

// Implicit products between the reader's one-letter names: 'xy' to 'x*y', 'x(' to 'x*('.
std::string split_words(const std::string& text) {
  PyResult compiled = re_compile("[A-Za-z_]+", 0);
  assert(compiled && "a fixed pattern");
  if (!compiled) return text;
  auto matches = re_collect_matches(compiled->payload<RePattern>(), text);
  if (!matches) return text;
  std::string out;
  size_t last = 0;
  for (const auto& m : *matches) {
    size_t a = m[0].start, b = m[0].end;
    out += text.substr(last, a - last);
    last = b;
    std::string_view w = std::string_view(text).substr(a, b - a);
    // A '*' goes before a following '(' after a name, so "x(" becomes "x*(". Function names keep
    // their call parenthesis.
    std::string suffix = b < text.size() && text[b] == '(' ? "*" : "";
    if (reader_function(w)) {
      out += w;
    } else if (reader_name(w)) {
      out += std::string(w) + suffix;
    } else if (w.find_first_not_of("xyzte") == std::string_view::npos) {
      for (size_t i = 0; i < w.size(); ++i) {
        if (i) out += '*';
        out += w[i];
      }
      out += suffix;
    } else {
      // Other words stay whole, and sym_from_syntax later rejects the unknown ones.
      out += w;
    }
  }
  out += text.substr(last);
  return out;
}

}  // namespace

SymOrMessage sympify_text(std::string_view input) {
  // The scope resets the work account when this is the outermost call.
  SymScope scope;
  std::string_view trimmed = trim_white_space(input);
  // The 300 limit counts characters of the untrimmed input.
  if (trimmed.empty() || utf8_count(input) > 300) return std::string("the expression is missing or too long");
  // Bytes that are no character would reach the tokenizer, which refuses them: say so now.
  if (!utf8_valid(input)) return "cannot read the expression " + str_repr(utf8_repaired(input));
  // Order matters: function_powers needs the "**" made from "^", and the digit rule runs after
  // word splitting.
  std::string text = character_rewrites(trimmed);
  text = function_powers(std::move(text));
  text = split_words(text);
  // "2x" becomes "2*x" and "2(x)" becomes "2*(x)", but the lookahead keeps exponent forms such as
  // "1e5" whole.
  text = regex_rewrite("(\\d)\\s*(?![eE][-+]?\\d)([A-Za-z(])", "\\1*\\2", text);
  // ")x" becomes ")*x" and ")(" becomes ")*(".
  text = regex_rewrite("\\)\\s*([A-Za-z0-9(])", ")*\\1", text);

  const std::string unreadable = "cannot read the expression " + str_repr(input);
  auto tokens = tokenize_expr(text);
  if (!tokens || (*tokens)[0].kind == TokenKind::End) return unreadable;
  ParseCursor c{*tokens};
  NodePtr tree = parse_named_expr(c);
  if (!tree) return unreadable;
  // A top-level comma list is read but replaced by an Opaque node. Its size is the parts' total
  // plus 2, so it counts toward the complexity limit and then falls to the unsupported branch. A
  // trailing comma ends the list.
  if (c.tokens[c.pos].kind == TokenKind::Op && c.tokens[c.pos].text == ",") {
    size_t size = node_size(*tree);
    while (c.tokens[c.pos].kind == TokenKind::Op && c.tokens[c.pos].text == ",") {
      ++c.pos;
      if (c.tokens[c.pos].kind == TokenKind::End) break;
      NodePtr e = parse_named_expr(c);
      if (!e) return unreadable;
      size += node_size(*e);
    }
    tree = std::make_unique<SyntaxNode>();
    tree->kind = NodeKind::Opaque;
    tree->size = size + 2;
  }
  if (c.tokens[c.pos].kind != TokenKind::End) return unreadable;
  // Size is checked before any expression is built.
  if (node_size(*tree) >= 160) return std::string("the expression is too complex");
  SymOrMessage r = sym_from_syntax(*tree, input);
  if (r.index() == 1) return r;
  // Building can cross the work limit without producing a message, so the limit is checked here.
  if (sym_too_large()) return std::string(kSymTooLarge);
  if (sym_has_undefined(std::get<SymExpr>(r))) return std::string("the expression is undefined");
  return r;
}

}  // namespace qz
