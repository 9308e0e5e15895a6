// Symbolic algebra: exact expressions over big rationals (the Expr kind of
// runtime value) and polynomials in one variable (the Poly kind).
//
// Expressions are immutable trees with shared, reference-counted children.
// The constructors sym_add, sym_mul, sym_pow and sym_build keep every tree in
// one normal form, so that structural equality is the equality users expect
// of simplified results. Undefined results are the values zoo and nan, never
// errors.
#pragma once

#include <gmpxx.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "qz/runtime/value.hpp"

namespace qz {

// Variant order is the first key of the canonical order.
enum class SymKind : uint8_t { Rational, Pi, E, Symbol, Add, Mul, Pow, Func, ComplexInfinity, Nan };

// The fifteen functions; the code orders function nodes.
enum class SymFunc : uint8_t { Sin, Cos, Tan, Sec, Csc, Cot, Asin, Acos, Atan, Sinh, Cosh, Tanh, Exp, Log, Abs };
inline constexpr int kSymFuncCount = 15;
const char* sym_func_name(SymFunc f);
std::optional<SymFunc> sym_func_from_name(std::string_view name);

struct SymNode;

// A shared, immutable expression. Copying shares the node.
class SymExpr {
 public:
  SymExpr();  // the rational 0
  SymExpr(const SymExpr& o) noexcept;
  SymExpr(SymExpr&& o) noexcept : p_(o.p_) { o.p_ = nullptr; }
  SymExpr& operator=(const SymExpr& o) noexcept;
  SymExpr& operator=(SymExpr&& o) noexcept;
  ~SymExpr();

  // Leaves and nodes, built as given (no simplification).
  static SymExpr rational(mpq_class q);  // q canonical
  static SymExpr integer(long n);
  static SymExpr pi();
  static SymExpr e();
  static SymExpr symbol(std::string name);
  static SymExpr zoo();
  static SymExpr nan();
  static SymExpr add_node(std::vector<SymExpr> terms);
  static SymExpr mul_node(std::vector<SymExpr> factors);
  static SymExpr pow_node(SymExpr base, SymExpr exponent);
  static SymExpr func_node(SymFunc f, SymExpr arg);

  SymKind kind() const;
  bool is(SymKind k) const { return kind() == k; }
  const mpq_class& rational() const;         // Rational
  const std::string& name() const;           // Symbol
  const std::vector<SymExpr>& items() const;  // terms of an Add, factors of a Mul
  const SymExpr& base() const;               // Pow
  const SymExpr& exponent() const;           // Pow
  SymFunc func() const;                      // Func
  const SymExpr& arg() const;                // Func
  uint32_t depth() const;                    // 1 for a leaf
  bool same_node(const SymExpr& o) const { return p_ == o.p_; }

  bool is_rational_value(long n) const;  // a Rational equal to n
  bool is_zero() const { return is_rational_value(0); }
  bool is_integer() const;  // a Rational with denominator 1

 private:
  explicit SymExpr(SymNode* p) : p_(p) {}
  SymNode* p_;
};

using SymList = std::vector<SymExpr>;

// ---- limits ----
// Deeper trees are refused, so that the recursive walks stay within the stack.
inline constexpr uint32_t kSymMaxDepth = 2000;
// Work of one symbolic entry point (terms collected, coefficients multiplied,
// derivatives taken) beyond which it is refused.
inline constexpr uint64_t kSymWorkLimit = 10000000;
// Exact integers that an exact power may produce, in bits.
inline constexpr uint64_t kSymMaxBits = uint64_t{1} << 22;
// Numerators and denominators whose radicals are simplified by trial division.
inline constexpr uint64_t kSymRootBits = uint64_t{1} << 16;
// The Value error of an operation refused by these limits.
inline constexpr const char* kSymTooLarge = "the symbolic result is too large";

// Charges units of work to the current entry point; false once the work limit
// is passed (from then on the result is discarded, so callers may stop early).
bool sym_charge(uint64_t units);
// Marks the current entry point as refused by a limit.
void sym_mark_too_large();
bool sym_too_large();
uint64_t sym_work_done();  // units charged to the current entry point so far
// Marks the entry point as refused when q has more than kSymMaxBits bits.
void sym_check_bits(const mpq_class& q);

// Scope of one entry point from the runtime: the outermost scope starts a new
// account of work, and finish() turns a refusal into the Value error.
class SymScope {
 public:
  SymScope();
  ~SymScope();
  SymScope(const SymScope&) = delete;
  SymScope& operator=(const SymScope&) = delete;
  PyResult finish(PyResult r) const;
};

// ---- data model, order, equality ----
SymExpr rational_from_ints(int64_t n, uint64_t d);
Ordering sym_order(const SymExpr& a, const SymExpr& b);
bool sym_eq(const SymExpr& a, const SymExpr& b);
struct SymLess {
  bool operator()(const SymExpr& a, const SymExpr& b) const { return sym_order(a, b) == Ordering::Less; }
};
// Appends the symbol names of e not yet in names, in order of first appearance.
void sym_free_symbols(const SymExpr& e, std::vector<std::string>& names);
bool sym_is_symbol_free(const SymExpr& e);
bool sym_has_symbol(const SymExpr& e, std::string_view name);

// ---- sums and products ----
SymExpr sym_add(SymList terms);
SymExpr sym_mul(SymList factors);
SymExpr sym_mul2(SymExpr a, SymExpr b);
SymExpr sym_neg(SymExpr e);
SymExpr sym_div(SymExpr a, SymExpr b);
SymExpr sym_add2(SymExpr a, SymExpr b);
SymExpr sym_sub2(SymExpr a, SymExpr b);
std::pair<mpq_class, SymExpr> sym_split_coeff(const SymExpr& term);
SymExpr sym_scale(const mpq_class& c, SymExpr rest);

// ---- powers ----
SymExpr sym_pow(SymExpr base, SymExpr exponent);
SymExpr sym_sqrt(SymExpr e);
std::optional<SymExpr> rational_pow(const mpq_class& b, const mpq_class& c);
std::pair<mpz_class, mpz_class> extract_power_factor(const mpz_class& n, unsigned long q);

// ---- functions ----
SymExpr sym_build(SymFunc f, SymExpr arg);
std::optional<SymExpr> exact_sin_pi(const mpq_class& q);
bool sym_looks_negative(const SymExpr& e);
std::optional<SymExpr> sym_extract_minus(const SymExpr& e);
mpq_class rational_abs(const mpq_class& q);

// ---- text ----
std::string sym_print(const SymExpr& e);
mpq_class sym_print_degree(const SymExpr& e);
bool sym_print_order(const SymExpr& a, const SymExpr& b);

// ---- numeric evaluation ----
using SymbolLookup = std::function<std::optional<double>(std::string_view)>;
SymbolLookup no_symbol_values();
enum class EvalfError : uint8_t { Undefined, NotReal };
using EvalfResult = std::pair<double, std::optional<EvalfError>>;  // value, or the failure
EvalfResult sym_evalf(const SymExpr& e, const SymbolLookup& lookup);
enum class RealEvalError : uint8_t { DivisionByZero, Undefined, NotReal };
using RealEvalResult = std::pair<double, std::optional<RealEvalError>>;
RealEvalResult sym_eval_real(const SymExpr& e, const SymbolLookup& lookup);

// ---- polynomials in one variable ----
using RatList = std::vector<mpq_class>;
struct Poly {
  RatList coeffs;  // lowest degree first, no trailing zero
  std::string gen;
  // Present only for a polynomial with irrational coefficients (coeffs then empty).
  std::shared_ptr<const SymList> sym_coeffs;
};
Poly poly_new(std::string gen, RatList coeffs);
Poly poly_add(const Poly& a, const RatList& b);
Poly poly_neg(const Poly& a);
Poly poly_mul(const Poly& a, const RatList& b);
Poly poly_pow(const Poly& a, uint32_t n);
std::pair<Poly, Poly> poly_divmod(const Poly& a, const RatList& b);
Poly poly_gcd(const Poly& p, const Poly& q);
Poly poly_monic(const Poly& p);
Poly poly_diff(const Poly& p);
Poly poly_integrate(const Poly& p);
mpq_class poly_horner(const RatList& coeffs, const mpq_class& x);
RatList poly_all_coeffs(const RatList& coeffs);  // highest degree first, [0] for zero
Poly poly_sqf_part(const Poly& p);
std::pair<mpq_class, std::vector<std::pair<Poly, uint32_t>>> poly_sqf_list(const Poly& p);
SymExpr poly_as_expr(const Poly& p);
bool poly_eq(const Poly& a, const Poly& b);

// Coefficients of e as a polynomial in x, lowest degree first; nothing when e is not one.
std::optional<SymList> sym_poly_coeffs(const SymExpr& e, std::string_view x);
SymList sym_coeffs_mul(const SymList& p, const SymList& q);
enum class PolyExprError : uint8_t { NotPolynomial, IrrationalCoefficient };
// The polynomial of e in gen with rational coefficients, or why there is none.
std::variant<Poly, PolyExprError> poly_from_expr(const SymExpr& e, std::string_view gen);

// ---- substitution, occurrence, expansion, integration, differentiation ----
using SubstitutionPair = std::pair<std::string, SymExpr>;  // variable name, replacement
using SubstitutionList = std::vector<SubstitutionPair>;
SymExpr sym_subs(const SymExpr& e, const SubstitutionList& pairs);
bool sym_has(const SymExpr& e, const SymExpr& target);
bool sym_has_undefined(const SymExpr& e);
SymExpr sym_expand(const SymExpr& e);
SymExpr sym_mul_out(const SymExpr& a, const SymExpr& b);
Res<SymExpr> sym_integrate_term(const SymExpr& f, std::string_view v);
SymExpr sym_integrate_poly(SymList coeffs, std::string_view v);
SymExpr differentiate(const SymExpr& e, std::string_view v);

}  // namespace qz
