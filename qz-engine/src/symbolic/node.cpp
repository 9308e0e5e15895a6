// Expression nodes, the limits of symbolic work, the canonical order,
// structural equality and free symbols.
#include <algorithm>
#include <cassert>

#include "qz/symbolic/algebra.hpp"

namespace qz {

// A node shared by SymExpr handles and counted by refs, which starts at 1 for the handle that
// creates it. Leaves keep depth 1. Nodes made by with_kids get one more than their deepest child.
// func is read only for Func nodes.
struct SymNode {
  uint32_t refs = 1;
  SymKind kind;
  SymFunc func = SymFunc::Sin;
  uint32_t depth = 1;
  mpq_class q;       // Rational
  std::string name;  // Symbol
  SymList kids;      // Add terms, Mul factors, Pow base and exponent, Func argument
  explicit SymNode(SymKind k) : kind(k) {}
};

namespace {

// Indexed by the integer value of SymFunc, so the names must stay in the enum's order for
// sym_func_name and sym_func_from_name to agree.
constexpr const char* kFuncNames[kSymFuncCount] = {"sin",  "cos",  "tan",  "sec", "csc", "cot", "asin", "acos",
                                                   "atan", "sinh", "cosh", "tanh", "exp", "log", "Abs"};

// Per-thread budget. scopes counts nested SymScope objects. units sums the work charged by node
// building, comparisons and sym_charge. Once too_large is set, it stays set until an outermost
// scope begins.
struct WorkAccount {
  int scopes = 0;
  uint64_t units = 0;
  bool too_large = false;
};
thread_local WorkAccount t_work;

// Computes the depth as one more than the deepest child, so two children of depths 3 and 5 give 6
// and an empty list gives 1. It charges one work unit per child. A node deeper than kSymMaxDepth
// is still built and returned, but the thread is marked too large.
SymNode* with_kids(SymKind k, SymList kids) {
  auto* n = new SymNode(k);
  uint32_t d = 0;
  for (const auto& c : kids) d = std::max(d, c.depth());
  n->depth = d + 1;
  t_work.units += kids.size();
  n->kids = std::move(kids);
  if (n->depth > kSymMaxDepth) sym_mark_too_large();
  return n;
}

}  // namespace

const char* sym_func_name(SymFunc f) { return kFuncNames[static_cast<int>(f)]; }

// Exact, case-sensitive linear search, so "abs" finds nothing while "Abs" does.
std::optional<SymFunc> sym_func_from_name(std::string_view name) {
  for (int i = 0; i < kSymFuncCount; ++i)
    if (name == kFuncNames[i]) return static_cast<SymFunc>(i);
  return std::nullopt;
}

// ---- SymExpr ----

SymExpr::SymExpr() : p_(new SymNode(SymKind::Rational)) {}
// Shares the node and bumps its count. A handle whose node is null copies as null.
SymExpr::SymExpr(const SymExpr& o) noexcept : p_(o.p_) {
  if (p_) ++p_->refs;
}
// Copy and swap: the count is raised before t's destructor releases the old node, so
// self-assignment never frees the shared node.
SymExpr& SymExpr::operator=(const SymExpr& o) noexcept {
  SymExpr t(o);
  std::swap(p_, t.p_);
  return *this;
}
SymExpr& SymExpr::operator=(SymExpr&& o) noexcept {
  SymExpr t(std::move(o));
  std::swap(p_, t.p_);
  return *this;
}
// The last handle frees the node, and the node's SymList then releases its children.
SymExpr::~SymExpr() {
  if (p_ && --p_->refs == 0) delete p_;
}

// mpz_sizeinbase with base 2 gives the bit length. A numerator or denominator longer than
// kSymMaxBits only marks the thread too large; nothing is thrown.
void sym_check_bits(const mpq_class& q) {
  if (mpz_sizeinbase(q.get_num_mpz_t(), 2) > kSymMaxBits || mpz_sizeinbase(q.get_den_mpz_t(), 2) > kSymMaxBits)
    sym_mark_too_large();
}

// The bit check runs first, but the node is built whatever it finds; callers learn of the limit
// through sym_too_large.
SymExpr SymExpr::rational(mpq_class q) {
  sym_check_bits(q);
  auto* n = new SymNode(SymKind::Rational);
  n->q = std::move(q);
  return SymExpr(n);
}
SymExpr SymExpr::integer(long v) { return rational(mpq_class(v)); }
SymExpr SymExpr::pi() { return SymExpr(new SymNode(SymKind::Pi)); }
SymExpr SymExpr::e() { return SymExpr(new SymNode(SymKind::E)); }
SymExpr SymExpr::zoo() { return SymExpr(new SymNode(SymKind::ComplexInfinity)); }
SymExpr SymExpr::nan() { return SymExpr(new SymNode(SymKind::Nan)); }
SymExpr SymExpr::symbol(std::string name) {
  auto* n = new SymNode(SymKind::Symbol);
  n->name = std::move(name);
  return SymExpr(n);
}
SymExpr SymExpr::add_node(SymList terms) { return SymExpr(with_kids(SymKind::Add, std::move(terms))); }
SymExpr SymExpr::mul_node(SymList factors) { return SymExpr(with_kids(SymKind::Mul, std::move(factors))); }
SymExpr SymExpr::pow_node(SymExpr base, SymExpr exponent) {
  SymList k;
  k.push_back(std::move(base));
  k.push_back(std::move(exponent));
  return SymExpr(with_kids(SymKind::Pow, std::move(k)));
}
SymExpr SymExpr::func_node(SymFunc f, SymExpr arg) {
  SymList k;
  k.push_back(std::move(arg));
  SymNode* n = with_kids(SymKind::Func, std::move(k));
  n->func = f;
  return SymExpr(n);
}

SymKind SymExpr::kind() const { return p_->kind; }
const mpq_class& SymExpr::rational() const { return p_->q; }
const std::string& SymExpr::name() const { return p_->name; }
const SymList& SymExpr::items() const { return p_->kids; }
const SymExpr& SymExpr::base() const { return p_->kids[0]; }
const SymExpr& SymExpr::exponent() const { return p_->kids[1]; }
SymFunc SymExpr::func() const { return p_->func; }
const SymExpr& SymExpr::arg() const { return p_->kids[0]; }
uint32_t SymExpr::depth() const { return p_->depth; }
bool SymExpr::is_rational_value(long n) const { return p_->kind == SymKind::Rational && p_->q == n; }
// True only for Rational nodes whose denominator is exactly 1.
bool SymExpr::is_integer() const { return p_->kind == SymKind::Rational && p_->q.get_den() == 1; }

// ---- limits ----

bool sym_charge(uint64_t units) {
  // Returns false once the total passes kSymWorkLimit or the thread was marked, so callers can
  // stop early.
  t_work.units += units;
  return !sym_too_large();
}
void sym_mark_too_large() { t_work.too_large = true; }
bool sym_too_large() {
  // Latches the flag, so falling under the limit later never clears it.
  if (t_work.units > kSymWorkLimit) t_work.too_large = true;
  return t_work.too_large;
}
uint64_t sym_work_done() { return t_work.units; }

SymScope::SymScope() {
  // Only the outermost scope resets the account. Nested scopes add their work to the enclosing
  // total and its limit.
  if (t_work.scopes++ == 0) {
    t_work.units = 0;
    t_work.too_large = false;
  }
}
SymScope::~SymScope() { --t_work.scopes; }

PyResult SymScope::finish(PyResult r) const {
  // Any result, even a good one, becomes the too-large error if the limit was crossed inside the
  // scope.
  if (sym_too_large()) return PyError::value(kSymTooLarge);
  return r;
}

// ---- order and equality ----

SymExpr rational_from_ints(int64_t n, uint64_t d) {
  // Going through decimal text lets the full int64_t and uint64_t ranges reach mpz whatever the
  // width of long. canonicalize reduces the fraction, so 6 and 4 give 3/2.
  mpq_class q{mpz_class(std::to_string(n)), mpz_class(std::to_string(d))};
  q.canonicalize();
  return SymExpr::rational(std::move(q));
}

namespace {
Ordering of_cmp(int c) { return c < 0 ? Ordering::Less : c > 0 ? Ordering::Greater : Ordering::Equal; }
}  // namespace

// A total order: first by kind, then within a kind. Rationals compare by value and symbols by
// name. Add and Mul compare children pairwise, and a proper prefix sorts first, so [x] < [x, y].
// Pow compares base, then exponent. Func compares the function, then the argument. Kinds without
// payload, such as Pi or E, are equal to their own kind. Each recursive call charges one unit.
Ordering sym_order(const SymExpr& a, const SymExpr& b) {
  ++t_work.units;  // comparisons are most of the work of collecting terms
  // Shared nodes end the comparison without recursing.
  if (a.same_node(b)) return Ordering::Equal;
  if (a.kind() != b.kind()) return a.kind() < b.kind() ? Ordering::Less : Ordering::Greater;
  switch (a.kind()) {
    case SymKind::Rational: return of_cmp(cmp(a.rational(), b.rational()));
    case SymKind::Symbol: return of_cmp(a.name().compare(b.name()));
    case SymKind::Add:
    case SymKind::Mul: {
      const auto& x = a.items();
      const auto& y = b.items();
      for (size_t i = 0; i < x.size() && i < y.size(); ++i) {
        Ordering o = sym_order(x[i], y[i]);
        if (o != Ordering::Equal) return o;
      }
      // The expression is -1, 0 or 1 from the two sizes.
      return of_cmp((x.size() > y.size()) - (x.size() < y.size()));
    }
    case SymKind::Pow: {
      Ordering o = sym_order(a.base(), b.base());
      return o != Ordering::Equal ? o : sym_order(a.exponent(), b.exponent());
    }
    case SymKind::Func:
      if (a.func() != b.func()) return a.func() < b.func() ? Ordering::Less : Ordering::Greater;
      return sym_order(a.arg(), b.arg());
    default: return Ordering::Equal;
  }
}

// Structural equality. Pow is compared through items, base then exponent. Payload-free kinds are
// equal when the kinds match. Each call charges one unit.
bool sym_eq(const SymExpr& a, const SymExpr& b) {
  ++t_work.units;
  if (a.same_node(b)) return true;
  if (a.kind() != b.kind()) return false;
  switch (a.kind()) {
    case SymKind::Rational: return a.rational() == b.rational();
    case SymKind::Symbol: return a.name() == b.name();
    case SymKind::Add:
    case SymKind::Mul:
    case SymKind::Pow: {
      const auto& x = a.items();
      const auto& y = b.items();
      if (x.size() != y.size()) return false;
      for (size_t i = 0; i < x.size(); ++i)
        if (!sym_eq(x[i], y[i])) return false;
      return true;
    }
    case SymKind::Func: return a.func() == b.func() && sym_eq(a.arg(), b.arg());
    default: return true;
  }
}

// Appends distinct symbol names, depth first, in the order they are first met. The caller's vector
// is not cleared. Duplicates are found by linear search.
void sym_free_symbols(const SymExpr& e, std::vector<std::string>& names) {
  switch (e.kind()) {
    case SymKind::Symbol:
      if (std::find(names.begin(), names.end(), e.name()) == names.end()) names.push_back(e.name());
      return;
    case SymKind::Add:
    case SymKind::Mul:
    case SymKind::Pow:
    case SymKind::Func:
      for (const auto& c : e.items()) sym_free_symbols(c, names);
      return;
    default: return;
  }
}

// Builds the whole name list even though only its emptiness matters.
bool sym_is_symbol_free(const SymExpr& e) {
  std::vector<std::string> names;
  sym_free_symbols(e, names);
  return names.empty();
}

bool sym_has_symbol(const SymExpr& e, std::string_view name) {
  std::vector<std::string> names;
  sym_free_symbols(e, names);
  return std::find(names.begin(), names.end(), name) != names.end();
}

}  // namespace qz
