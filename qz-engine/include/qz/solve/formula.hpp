// Formula trees of the model package and their evaluation in complex double precision.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "qz/solve/json.hpp"
#include "qz/runtime/result.hpp"

namespace qz {

enum class ExprTag : uint8_t { Num, Rational, Complex, Sym, Sum, Product, Pow, Func };

enum class ExprFunc : uint8_t {
  Sin, Cos, Tan, Asin, Acos, Atan, Exp, Expm1, Log, Log1p, Abs, Sinh, Cosh, Tanh,
  LambertW,     // principal branch
  LambertWm1,   // branch -1
};

struct ExprTree {
  ExprTag tag = ExprTag::Num;
  double a = 0.0;  // Num value, Rational numerator, Complex real part
  double b = 0.0;  // Rational denominator, Complex imaginary part
  std::string name;               // Sym
  int32_t slot = -1;              // Sym: its place in its procedure's symbol table, a hint (-1: none)
  ExprFunc func = ExprFunc::Sin;  // Func
  std::vector<ExprTree> kids;     // Sum terms, Product factors, Pow {base, exponent}, Func arguments

  static ExprTree num(double v) { ExprTree t; t.a = v; return t; }
  static ExprTree sym(std::string n) { ExprTree t; t.tag = ExprTag::Sym; t.name = std::move(n); return t; }
};

struct CValue {
  double re = 0.0;
  double im = 0.0;
};

struct Bounded {
  CValue z;
  double err = 0.0;
};

using SymbolValues = std::unordered_map<std::string, double>;

// Reads one node of the package's JSON node form; errors carry the reader's text (kind Value).
Res<ExprTree> expr_from_json(const Json& node);

// Value of the tree on the principal branches; errors carry the evaluator's text (kind Value).
Res<CValue> eval_expr(const ExprTree& tree, const SymbolValues& values);
// Decimal logarithm of the modulus of the value, estimated where the value over- or underflows.
std::optional<double> log10_magnitude(const ExprTree& tree, const SymbolValues& values);

// Real Lambert W on branch 0 or -1.
Res<double> expr_lambert_w(double x, int branch);

// Value with a running bound on its rounding and propagated error.
Res<Bounded> eval_with_error(const ExprTree& tree, const SymbolValues& values);
bool is_determined(const ExprTree& tree, const SymbolValues& values);
bool well_conditioned(const ExprTree& tree, const SymbolValues& values);
std::optional<int> expr_sign(const ExprTree& tree, const SymbolValues& values);
bool contains_log1p(const ExprTree& tree);
// Sums of the real parts and error bounds of the trees with `symbol` set to `trial`.
std::optional<std::pair<double, double>> sum_with_error(const std::vector<ExprTree>& trees, const SymbolValues& values,
                                                        const std::string& symbol, double trial);

}  // namespace qz
