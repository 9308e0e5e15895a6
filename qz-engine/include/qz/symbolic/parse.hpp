// The expression text reader: a typed formula ('2x^2 - 3x + 1', 'sin²(x)')
// to a symbolic expression, or a one-line message saying why not.
//
// Pipeline: length check, character and implicit-product rewrites, a
// tokenizer and a parser for Python's expression grammar (every construct is
// recognised so that malformed text is told from unsupported text), a size
// limit, and the conversion of the few supported nodes into an expression.
#pragma once

#include <gmpxx.h>

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "qz/symbolic/algebra.hpp"

namespace qz {

enum class TokenKind : uint8_t { Number, Name, Str, Op, End };
struct ExprToken {
  TokenKind kind;
  std::string text;  // Number, Name and Op only
};
// The tokens of text, ending in one End; nothing when the text cannot be tokenized.
std::optional<std::vector<ExprToken>> tokenize_expr(std::string_view text);

enum class NodeKind : uint8_t { Int, Float, Literal, Ident, BinOp, UnOp, Call, Opaque };
struct SyntaxNode;
using NodePtr = std::unique_ptr<SyntaxNode>;
struct SyntaxNode {
  NodeKind kind;
  mpz_class int_value;     // Int
  double float_value = 0;  // Float
  std::string name;        // Ident, Call
  char op = 0;             // BinOp: + - * / and ^ for the power; UnOp: + -
  size_t size = 0;         // Opaque: its size; Call: the keyword size
  std::vector<NodePtr> kids;  // BinOp: left, right; UnOp: operand; Call: positional arguments
};
size_t node_size(const SyntaxNode& n);

struct ParseCursor {
  const std::vector<ExprToken>& tokens;
  size_t pos = 0;
};
// One top-level element; nothing when the tokens do not form one.
NodePtr parse_named_expr(ParseCursor& c);
NodePtr parse_number_literal(std::string_view text);

// The names the reader accepts besides its functions.
inline constexpr const char* kReaderSymbols[] = {"x", "y", "z", "t"};
using SymOrMessage = std::variant<SymExpr, std::string>;
SymOrMessage sym_from_syntax(const SyntaxNode& n, std::string_view input);
// |value| of a constant expression with a real value; nothing otherwise.
std::optional<double> numeric_magnitude(const SymExpr& e);

// re.sub(pattern, repl, text) for the reader's fixed patterns; the text unchanged
// when the engine fails.
std::string regex_rewrite(std::string_view pattern, std::string_view repl, std::string_view text);
SymOrMessage sympify_text(std::string_view text);

}  // namespace qz
