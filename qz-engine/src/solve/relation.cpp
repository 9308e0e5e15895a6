// The relation road: one equation between named quantities, solved for the one that is not given.
#include <unicode/uchar.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <tuple>
#include <unordered_map>

#include "text.hpp"
#include "qz/solve/entry.hpp"
#include "qz/runtime/float_text.hpp"
#include "qz/runtime/utf8.hpp"

namespace qz {

namespace {

using detail::fill;
using detail::join;
using detail::spaced;

// Sentinel for "no usable error bound". It is returned when an evaluation fails or a value is
// exactly zero, so a tree with this bound never wins a smaller-bound comparison.
constexpr double kInf = std::numeric_limits<double>::infinity();
// Appended to the sign-excluded, no-real-value and impossible-magnitude messages, where the given
// inputs contradict each other.
const char* const kInconsistent = "These inputs cannot all hold at once: check each value and its unit.";

// Result of find_target_value: the type says which of the fields below are meaningful. The type
// defaults to NoRealValue, so a verdict returned without further changes reports that no real
// value exists.
struct Verdict {
  enum class Type { Value, InputSign, SignExcluded, NoRealValue, Ambiguous, OutOfRange, Unreliable, ImpossibleMagnitude };
  Type type = Type::NoRealValue;
  std::string symbol;
  double value = 0;     // Value, InputSign
  double err = 0;       // Value
  std::vector<double> values;  // SignExcluded, Ambiguous
  double exponent = 0;  // OutOfRange, ImpossibleMagnitude
  int sign = 0;         // ImpossibleMagnitude
};

// Linear search by exact name: the first match is returned, and null means the relation has no
// such symbol.
const RelationSymbol* find_symbol(const std::vector<RelationSymbol>& symbols, std::string_view name) {
  for (const RelationSymbol& s : symbols)
    if (s.name == name) return &s;
  return nullptr;
}

// Gives an empty string when the pack does not list the kind, so callers print no unit rather than
// fail.
std::string relation_kind_unit(const Pack& pack, const std::string& kind) {
  auto it = pack.kinds.find(kind);
  return it == pack.kinds.end() ? std::string() : it->second.unit;
}

// Lowercases one code point at a time with ICU's simple case mapping and re-encodes as UTF-8.
// utf8_next must advance i, or the loop never ends.
std::string lower(std::string_view s) {
  std::string out;
  for (size_t i = 0; i < s.size();) utf8_append(out, static_cast<char32_t>(u_tolower(static_cast<UChar32>(utf8_next(s, i)))));
  return out;
}

// Falls back to the kind name with underscores shown as spaces when the symbol has no description.
std::string description(const RelationSymbol& s) { return s.desc.empty() ? spaced(s.kind) : s.desc; }

// Four significant digits, with the unit added after a space only when it is non-empty.
std::string relation_value_text(double value, const std::string& unit) {
  std::string t = format_sig(value, 4);
  if (!unit.empty()) t += " " + unit;
  return t;
}

// Any sign rule other than the two named ones, such as "any", reads as "valid".
std::string requirement(const std::string& sign) {
  if (sign == "nonnegative") return "zero or more";
  if (sign == "positive") return "greater than zero";
  return "valid";
}

// "positive" also forbids zero, and other rules forbid nothing. A NaN fails both comparisons, so
// it is never forbidden.
bool sign_forbids(const std::string& sign, double v) {
  return (sign == "nonnegative" && v < 0) || (sign == "positive" && v <= 0);
}

// Floors before printing, so an exponent of 400.3 prints as "400" and -310.2 prints as "-311".
std::string floor_text(double m) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.0f", std::floor(m));
  return buf;
}

// Tries, in order: the exact symbol name, a "kind/role" form, a kind name, a pack label, and then
// a description. Each try accepts only a single matching symbol, so two matches count as no match.
// Example: "Initial Speed" becomes n = "initial speed" and kind_name = "initial_speed".
std::optional<std::string> resolve_quantity(const std::vector<RelationSymbol>& symbols, const Pack& pack,
                                            const std::string& name) {
  if (find_symbol(symbols, name)) return name;
  // n is trimmed, lowercased and has underscores turned into spaces; it is the key for the label
  // and description tries.
  std::string n = lower(trim_white_space(name));
  for (char& c : n)
    if (c == '_') c = ' ';
  // Returns the name of the only symbol that satisfies pred; none, or two or more, give nullopt.
  auto unique = [&](auto pred) -> std::optional<std::string> {
    const RelationSymbol* found = nullptr;
    for (const RelationSymbol& s : symbols) {
      if (!pred(s)) continue;
      if (found) return std::nullopt;
      found = &s;
    }
    if (!found) return std::nullopt;
    return found->name;
  };
  // Uses the raw name, neither trimmed nor lowercased. An empty role means "plain", and a slash
  // form never falls through to the later tries.
  if (size_t slash = name.find('/'); slash != std::string::npos) {
    std::string kind = name.substr(0, slash), role = name.substr(slash + 1);
    if (role.empty()) role = "plain";
    return unique([&](const RelationSymbol& s) { return s.kind == kind && s.role == role; });
  }
  // Turns spaces back into underscores, so "initial speed" and "initial_speed" both match the kind
  // initial_speed.
  std::string kind_name = n;
  for (char& c : kind_name)
    if (c == ' ') c = '_';
  if (auto r = unique([&](const RelationSymbol& s) { return s.kind == kind_name; })) return r;
  // A label maps to a (kind, role) pair; once a label matches, its result is final even when it is
  // nullopt.
  if (auto label = pack.labels.find(n); label != pack.labels.end()) {
    // Named references, not a structured binding: clang 14 cannot capture one in a lambda.
    const std::string& kind = label->second.first;
    const std::string& role = label->second.second;
    // Prefers the exact kind and role when any symbol has both; otherwise it accepts the one
    // symbol of that kind, whatever its role.
    bool any_both = false;
    for (const RelationSymbol& s : symbols) any_both |= s.kind == kind && s.role == role;
    if (any_both) return unique([&](const RelationSymbol& s) { return s.kind == kind && s.role == role; });
    return unique([&](const RelationSymbol& s) { return s.kind == kind; });
  }
  // Compares the lowercased description with n; the description is not trimmed and its underscores
  // are kept.
  return unique([&](const RelationSymbol& s) { return lower(s.desc) == n; });
}

// Returns |sum of residual terms| / scale and the summed error bound / scale. The scale is the
// larger of the terms' summed magnitudes and the bounded terms' summed magnitudes. Any failed or
// non-finite term gives nullopt. Example: terms 3 and -2.9999999 give a sum of 1e-7 against a = 6,
// a ratio of about 1.7e-8.
std::optional<std::pair<double, double>> residual_ratio(const Relation& rel, const SymbolValues& values) {
  double sre = 0, sim = 0, a = 0, e = 0, b = 0;
  for (const ExprTree& t : rel.residual_terms) {
    auto r = eval_with_error(t, values);
    if (!r || !std::isfinite(r->z.re) || !std::isfinite(r->z.im)) return std::nullopt;
    sre += r->z.re;
    sim += r->z.im;
    a += std::hypot(r->z.re, r->z.im);
    e += r->err;
  }
  for (const ExprTree& t : rel.residual_bounded) {
    auto r = eval_expr(t, values);
    if (!r || !std::isfinite(r->re) || !std::isfinite(r->im)) return std::nullopt;
    b += std::hypot(r->re, r->im);
  }
  double c = std::isnan(b) ? a : std::fmax(a, b);
  // A zero scale means every term is zero, which counts as the equation holding exactly.
  if (c > 0) return std::pair{std::hypot(sre, sim) / c, e / c};
  return std::pair{0.0, 0.0};
}

// Both the real and imaginary parts must be finite.
bool finite(CValue z) { return std::isfinite(z.re) && std::isfinite(z.im); }

std::optional<CValue> finite_value(const ExprTree& t, const SymbolValues& values) {
  auto r = eval_expr(t, values);
  if (!r || !finite(*r)) return std::nullopt;
  return *r;
}

// Relative error bound err/|z|, used to rank alternative trees for the same form.
double relative_bound(const ExprTree& t, const SymbolValues& values) {
  auto r = eval_with_error(t, values);
  if (!r) return kInf;
  double m = std::hypot(r->z.re, r->z.im);
  if (m == 0) return kInf;
  return r->err / m;
}

// Absolute error bound of the tree, or kInf when evaluation fails.
double error_bound(const ExprTree& t, const SymbolValues& values) {
  auto r = eval_with_error(t, values);
  return r ? r->err : kInf;
}

// Diagnoses gathered across forms that give no usable value; find_target_value reads them only
// when no admissible value was found.
struct Marks {
  bool unreliable = false;
  std::optional<double> out_of_range;
  std::optional<std::pair<int, double>> impossible;
  // Keeps the first exponent recorded and ignores later ones.
  void range(double m) {
    if (!out_of_range) out_of_range = m;
  }
};

// Newton steps on the relation's residual from x; the value and its bound.
std::pair<double, double> refine(const Relation& rel, const std::string& target, const SymbolValues& values, double x) {
  // first is the residual at x and second its error bound; a failed evaluation returns x unchanged
  // with an infinite bound.
  auto f = sum_with_error(rel.residual_terms, values, target, x);
  if (!f) return {x, kInf};
  double r = x, slope = std::numeric_limits<double>::quiet_NaN();
  // At most six Newton steps.
  for (int step = 0; step < 6; ++step) {
    // Stops once the residual is zero or lies within twice its own rounding bound, since further
    // steps would only chase noise.
    if (f->first == 0 || 2 * f->second >= std::fabs(f->first)) break;
    // Central-difference step of 1e-7 times |r|, with a floor of 1e-300 so that r = 0 still gets a
    // nonzero h. Example: r = 2 gives h = 2e-7.
    double h = std::fmax(std::fabs(r), 1e-300) * 1e-7;
    auto up = sum_with_error(rel.residual_terms, values, target, r + h);
    auto down = sum_with_error(rel.residual_terms, values, target, r - h);
    if (!up || !down) return {x, kInf};
    slope = (up->first - down->first) / (2 * h);
    if (slope == 0 || !std::isfinite(slope)) break;
    double next = r - f->first / slope;
    // Rejects a step larger than 0.1% of |r|, so refinement only polishes x and cannot jump to
    // another root. Example: at r = 100, a move beyond 0.1 stops the loop.
    if (!std::isfinite(next) || std::fabs(next - r) > 0.001 * std::fmax(std::fabs(r), 1e-300)) break;
    auto fn = sum_with_error(rel.residual_terms, values, target, next);
    if (!fn) return {x, kInf};
    // Accepts the step only when the residual strictly shrinks; a NaN residual fails the test.
    if (!(std::fabs(fn->first) < std::fabs(f->first))) break;
    r = next;
    f = fn;
  }
  // First-order distance to the root: (residual error + |residual|) / |slope|. When the loop
  // stopped before computing a slope, slope is still NaN and the bound is kInf.
  double bound = std::isfinite(slope) && slope != 0 ? (f->second + std::fabs(f->first)) / std::fabs(slope) : kInf;
  return {r, bound};
}

// Rejects any given input that breaks its own sign rule, and reports the first one found. Then it
// evaluates every closed-form solution for the target and keeps the real, finite, sign-allowed
// values that satisfy the residual test. Marks record why the rejected forms failed.
Verdict find_target_value(const Relation& rel, const std::string& target, const SymbolValues& values) {
  Verdict v;
  v.symbol = target;
  for (const RelationSymbol& s : rel.symbols) {
    auto it = values.find(s.name);
    if (it != values.end() && sign_forbids(s.sign, it->second)) {
      v.type = Verdict::Type::InputSign;
      v.value = it->second;
      v.symbol = s.name;
      return v;
    }
  }
  const RelationSymbol* ts = find_symbol(rel.symbols, target);
  std::string tsign = ts ? ts->sign : "any";
  auto forms_it = rel.forms.find(target);
  // No solution forms for the target leaves the default NoRealValue.
  if (forms_it == rel.forms.end() || forms_it->second.empty()) return v;  // NoRealValue

  Marks marks;
  std::vector<std::pair<double, double>> admissible;
  std::vector<double> excluded;
  // Each form is one closed-form solution for the target; several forms can give distinct roots.
  for (const RelationForm& f : forms_it->second) {
    auto fv = eval_expr(f.form, values);
    // A form that fails to evaluate is skipped and leaves no mark.
    if (!fv) continue;
    const ExprTree* cand = &f.form;
    // For a non-finite result it tries the alternative tree first, then the first variant that
    // evaluates finitely.
    if (!finite(*fv)) {
      cand = nullptr;
      if (f.alt && finite_value(*f.alt, values)) {
        cand = &*f.alt;
      } else {
        for (const ExprTree& var : f.variants) {
          if (finite_value(var, values)) {
            cand = &var;
            break;
          }
        }
      }
      // Nothing evaluates finitely. It looks for a well-conditioned tree to measure the true size
      // of the result; without one, the failure is blamed on cancellation only when log1p appears.
      if (!cand) {
        const ExprTree* wc = well_conditioned(f.form, values) ? &f.form : nullptr;
        for (size_t k = 0; !wc && k < f.variants.size(); ++k)
          if (well_conditioned(f.variants[k], values)) wc = &f.variants[k];
        if (!wc) {
          if (contains_log1p(f.form)) marks.unreliable = true;
        } else if (auto m = log10_magnitude(*wc, values); m && *m > 307) {
          auto s = expr_sign(*wc, values);
          if (!s) marks.unreliable = true;
          else if ((tsign == "nonnegative" && *s < 0) || (tsign == "positive" && *s <= 0)) marks.impossible = {{*s, *m}};
          else marks.range(*m);
        }
        continue;
      }
    }
    // Among the candidate and the finite variants, keeps the tree with the smallest relative
    // bound; on a tie the earlier tree stays.
    const ExprTree* kept = cand;
    double kept_rel = relative_bound(*kept, values);
    for (const ExprTree& var : f.variants) {
      double r = relative_bound(var, values);
      if (r < kept_rel && finite_value(var, values)) {
        kept = &var;
        kept_rel = r;
      }
    }
    // An ill-conditioned choice gives way to the first well-conditioned finite variant, even if
    // that variant's bound is larger.
    if (!well_conditioned(*kept, values)) {
      for (const ExprTree& var : f.variants) {
        if (well_conditioned(var, values) && finite_value(var, values)) {
          kept = &var;
          break;
        }
      }
    }
    auto kv = finite_value(*kept, values);
    if (!kv) continue;
    double x = kv->re, y = kv->im;
    // A nonzero real subnormal is reported as out of range rather than used. Example: 1e-310
    // records exponent -310.
    if (y == 0 && x != 0 && std::fpclassify(x) == FP_SUBNORMAL) {
      marks.range(std::log10(std::fabs(x)));
      continue;
    }
    // An exact zero may be an underflow. For a log1p tree, a well-conditioned form measures the
    // magnitude: below 1e-307 is out of range, anything else is unreliable. The magnitude is
    // checked only when the target must be positive; other targets go on with zero.
    if (x == 0 && y == 0) {
      if (!well_conditioned(*kept, values) && contains_log1p(*kept)) {
        const ExprTree* repl = well_conditioned(f.form, values) ? &f.form : nullptr;
        for (size_t k = 0; !repl && k < f.variants.size(); ++k)
          if (well_conditioned(f.variants[k], values)) repl = &f.variants[k];
        if (!repl) {
          marks.unreliable = true;
          continue;
        }
        if (tsign == "positive") {
          auto m = log10_magnitude(*repl, values);
          if (m && *m < -307) marks.range(*m);
          else marks.unreliable = true;
          continue;
        }
      }
      // A positive target cannot be zero, so a magnitude below 1e-307 is reported as underflow.
      if (tsign == "positive") {
        if (auto m = log10_magnitude(*kept, values); m && *m < -307) {
          marks.range(*m);
          continue;
        }
      }
    }
    // Drops complex results. Example: x = 3, y = 1e-8 is dropped, since 1e-8 > 3e-9.
    if (std::fabs(y) > 1e-9 * std::fmax(std::fabs(x), 1.0)) continue;
    double formula_bound = error_bound(*kept, values);
    double value = x, bound = kInf;
    // Refines only when the formula bound is below |x| (or is NaN). Otherwise x cannot be told
    // apart from zero: it becomes 0 and keeps bound kInf, so the formula bound is used below.
    if (x != 0) {
      if (formula_bound < std::fabs(x) || std::isnan(formula_bound)) {
        std::tie(value, bound) = refine(rel, target, values, x);
      } else {
        value = 0;
      }
    }
    // Sign-forbidden values are reported only when nothing is admissible and no mark was set.
    if (sign_forbids(tsign, value)) {
      excluded.push_back(value);
      continue;
    }
    SymbolValues trial = values;
    trial[target] = value;
    auto rr = residual_ratio(rel, trial);
    // Same test as in solve_relation: the relative residual is at most 1e-9, or at most four times
    // its own error ratio.
    if (!rr || !(rr->first <= 1e-9 || rr->first <= 4 * rr->second)) continue;
    bool duplicate = false;
    // A value within 1e-6 relative (absolute for |a| < 1) of one already kept is the same root;
    // e.g. 1.0000005 equals 1, and the first one is kept.
    for (const auto& [a, e] : admissible) duplicate |= std::fabs(value - a) <= 1e-6 * std::fmax(std::fabs(a), 1.0);
    if (!duplicate) admissible.emplace_back(value, std::fmin(bound, formula_bound));
  }
  // A single root counts as a value when its bound is below |x| or is not finite. Otherwise it is
  // zero within its error, which a positive target forbids.
  if (admissible.size() == 1) {
    auto [x, e] = admissible.front();
    if (e < std::fabs(x) || !std::isfinite(e)) {
      v.type = Verdict::Type::Value;
      v.value = x;
      v.err = e;
    } else if (tsign == "positive") {
      v.type = Verdict::Type::SignExcluded;
      v.values = {0.0};
    } else {
      v.type = Verdict::Type::Value;
      v.value = 0;
      v.err = e;
    }
    return v;
  }
  // Distinct roots that all satisfy the equation cannot be chosen between here.
  if (admissible.size() > 1) {
    v.type = Verdict::Type::Ambiguous;
    for (const auto& [x, e] : admissible) v.values.push_back(x);
    return v;
  }
  // Priority when nothing is admissible: out of range, then impossible magnitude, then unreliable,
  // then sign-excluded. If none applies, the result stays NoRealValue.
  if (marks.out_of_range) {
    v.type = Verdict::Type::OutOfRange;
    v.exponent = *marks.out_of_range;
  } else if (marks.impossible) {
    v.type = Verdict::Type::ImpossibleMagnitude;
    v.sign = marks.impossible->first;
    v.exponent = marks.impossible->second;
  } else if (marks.unreliable) {
    v.type = Verdict::Type::Unreliable;
  } else if (!excluded.empty()) {
    v.type = Verdict::Type::SignExcluded;
    v.values = excluded;
  }
  return v;
}

// Returns an empty string for an unknown symbol, a Value verdict, or a sign exclusion with no
// values; the caller then uses fallback_message.
std::string verdict_message(const std::vector<RelationSymbol>& symbols, const Pack& pack, const Verdict& v,
                            const std::unordered_map<std::string, std::string>& texts) {
  const RelationSymbol* s = find_symbol(symbols, v.symbol);
  if (!s) return {};
  std::string desc = description(*s);
  std::string unit = relation_kind_unit(pack, s->kind);
  // A unit of "1" marks a dimensionless kind and is not printed.
  if (unit == "1") unit.clear();
  std::string suffix = unit.empty() ? std::string() : " " + unit;
  switch (v.type) {
    case Verdict::Type::InputSign: {
      // Echoes the input as the user typed it when available; otherwise it prints the SI value
      // with the kind's unit.
      auto it = texts.find(s->name);
      std::string given = it != texts.end() ? it->second : relation_value_text(v.value, unit);
      return fill("{} ({}) must be {}, but it was given as {}. Check this input.",
                  {desc, s->name, requirement(s->sign), given});
    }
    case Verdict::Type::SignExcluded:
      if (v.values.empty()) return {};
      return fill("with these inputs, {} ({}) would come out as {}, which is impossible: it must be {}. {}",
                  {desc, s->name, relation_value_text(v.values.front(), unit), requirement(s->sign), kInconsistent});
    case Verdict::Type::NoRealValue:
      return fill(
          "with these inputs, no real value of {} ({}) satisfies the formula (it would need, for example, the square "
          "root or logarithm of a negative number, or a division by zero). {}",
          {desc, s->name, kInconsistent});
    case Verdict::Type::Ambiguous: {
      std::vector<std::string> parts;
      for (double x : v.values) parts.push_back(relation_value_text(x, unit));
      return fill(
          "these inputs allow {} values of {} ({}): {}. The formula alone cannot choose between them; use a "
          "capability or a condition that tells them apart.",
          {std::to_string(v.values.size()), desc, s->name, join(parts, ", ")});
    }
    case Verdict::Type::OutOfRange:
      // A non-negative exponent means overflow, a negative one underflow.
      if (v.exponent >= 0)
        return fill(
            "with these inputs, {} ({}) comes out at about 1e{}{}, larger than the largest number this program can "
            "represent (about 1e308).",
            {desc, s->name, floor_text(v.exponent), suffix});
      return fill(
          "with these inputs, {} ({}) comes out at about 1e{}{}, smaller than the smallest number this program can "
          "represent (about 1e-308): it is effectively zero.",
          {desc, s->name, floor_text(v.exponent), suffix});
    case Verdict::Type::Unreliable:
      return fill(
          "with these inputs {} ({}) cannot be computed reliably: nearly equal quantities cancel in the formula and no "
          "digit of the result survives in double precision. Check each value and its unit.",
          {desc, s->name});
    case Verdict::Type::ImpossibleMagnitude:
      return fill("with these inputs, {} ({}) would come out at about {}1e{}{}, which is impossible: it must be {}. {}",
                  {desc, s->name, v.sign < 0 ? "-" : "", floor_text(v.exponent), suffix, requirement(s->sign),
                   kInconsistent});
    case Verdict::Type::Value: break;
  }
  return {};
}

// Terse text without descriptions or units, used when verdict_message has nothing to say.
std::string fallback_message(const Verdict& v, const std::vector<RelationSymbol>& symbols) {
  switch (v.type) {
    case Verdict::Type::InputSign: {
      const RelationSymbol* s = find_symbol(symbols, v.symbol);
      return fill("{} = {} violates '{}'.", {v.symbol, format_sig(v.value, 6), s ? s->sign : ""});
    }
    case Verdict::Type::Ambiguous: {
      std::vector<std::string> parts;
      for (double x : v.values) parts.push_back(format_sig(x, 6));
      return fill("{} admissible values for {} ({}); the branch is not determined.",
                  {std::to_string(v.values.size()), v.symbol, join(parts, ", ")});
    }
    case Verdict::Type::Unreliable: return fill("{} cannot be computed reliably.", {v.symbol});
    default: return fill("no admissible real value for {}.", {v.symbol});
  }
}

}  // namespace

void solve_relation(Outcome& out, const Pack& pack, const Relation& rel, std::string_view key,
                    const InputPairs& inputs, const std::optional<std::string>& target_text) {
  // Entries read "name (kind/role, unit)", with the role left out when it is plain; the list is
  // used in input error messages.
  std::vector<std::string> quantities;
  for (const RelationSymbol& s : rel.symbols)
    quantities.push_back(fill("{} ({}{}, {})", {s.name, spaced(s.kind), s.role == "plain" ? "" : "/" + s.role,
                                                relation_kind_unit(pack, s.kind)}));
  std::string quantity_list = join(quantities, ", ");

  SymbolValues values;
  std::unordered_map<std::string, std::string> texts;
  std::vector<std::string> given_order;
  // Each input is resolved to a symbol, read with its unit, checked against the kind's dimensions
  // and converted to SI. The first failure sets out and returns.
  for (const auto& [name, value] : inputs) {
    auto sym = resolve_quantity(rel.symbols, pack, name);
    if (!sym) {
      out = make_outcome("INVALID_INPUT",
                         fill("'{}' is not an input of {}. It takes: {}.", {name, key, quantity_list}));
      return;
    }
    // resolve_quantity returns only names of rel.symbols, so find_symbol finds the symbol here.
    const RelationSymbol& s = *find_symbol(rel.symbols, *sym);
    auto kind_it = pack.kinds.find(s.kind);
    if (kind_it == pack.kinds.end()) {
      // A symbol of an unlisted kind is a fault of the package, not of the request.
      out = internal_error_outcome();
      return;
    }
    const QuantityKind& kind = kind_it->second;
    auto read = read_value_with_unit(value, kind.unit);
    if (!read) {
      out = unit_error_outcome(name, value, kind);
      return;
    }
    auto unit = parse_unit_text(read->second);
    if (!unit) {
      out = unit_error_outcome(name, value, kind);
      return;
    }
    if (unit->dims != kind.dim) {
      out = make_outcome("INVALID_INPUT", fill("{} is a {}: its unit must be like {}, not '{}'.",
                                               {name, spaced(kind.name), kind.unit, read->second}));
      return;
    }
    // An input repeated for the same symbol overwrites the value but keeps the symbol's first
    // place in the order.
    if (!values.count(*sym)) given_order.push_back(*sym);
    // The offset is added only for kinds that are not differences. Example: a unit with factor 1
    // and offset 273.15 turns 20 into 293.15, or into 20 for a difference kind.
    double si = read->first * unit->factor;
    if (!kind.difference) si += unit->offset;
    values[*sym] = si;
    texts[*sym] = std::string(trim_white_space(format_sig(read->first, 6) + " " + read->second));
  }

  std::optional<std::string> target;
  if (target_text) {
    target = resolve_quantity(rel.symbols, pack, *target_text);
    if (!target) {
      out = make_outcome("INVALID_INPUT",
                         fill("target '{}' is not a quantity of {}. It has: {}.",
                              {utf8_repaired(*target_text), key, quantity_list}));
      return;
    }
    // The target must be left unknown, or there is nothing to solve for.
    if (values.count(*target)) {
      out = make_outcome("INVALID_INPUT", fill("{} is given as an input and asked for as the target.", {*target}));
      return;
    }
  }

  std::vector<std::string> assumptions = rel.assumptions;
  // Defaults fill only symbols that are neither given nor the target. A default whose unit text
  // fails to parse is skipped without notice, and its offset is always added.
  for (const RelationSymbol& s : rel.symbols) {
    if (values.count(s.name) || (target && *target == s.name) || !s.default_value) continue;
    auto unit = parse_unit_text(s.default_value->unit);
    if (!unit) continue;
    values[s.name] = s.default_value->value * unit->factor + unit->offset;
    given_order.push_back(s.name);
    texts[s.name] = fill("default: {}", {s.default_value->assumption.value_or("")});
    assumptions.push_back(s.default_value->assumption ? *s.default_value->assumption : "default " + s.name);
  }

  std::vector<std::string> unknowns;
  for (const RelationSymbol& s : rel.symbols)
    if (!values.count(s.name)) unknowns.push_back(s.name);
  // With no target passed, the only unknown is the target; failing that, the left-hand side is, if
  // it is unknown. Otherwise no target is set and NEEDS_INPUT follows.
  if (!target) {
    if (unknowns.size() == 1) target = unknowns.front();
    else if (std::find(unknowns.begin(), unknowns.end(), rel.lhs) != unknowns.end()) target = rel.lhs;
  }
  if (unknowns.empty()) {
    out = make_outcome("INVALID_INPUT",
                       fill("every quantity of {} is given; leave out the one to compute (or pass target=).", {key}));
    return;
  }
  // Every unknown except the target must be supplied.
  std::vector<std::string> missing;
  for (const std::string& u : unknowns) {
    if (target && u == *target) continue;
    const RelationSymbol& s = *find_symbol(rel.symbols, u);
    missing.push_back(fill("{} ({}, {})", {s.name, s.desc.empty() ? s.kind : s.desc, relation_kind_unit(pack, s.kind)}));
  }
  if (!target || !missing.empty()) {
    std::vector<std::string> examples;
    for (const RelationSymbol& s : rel.symbols) {
      // The example call lists every symbol except the target, or the left-hand side when no
      // target is known.
      if (s.name == (target ? *target : rel.lhs)) continue;
      examples.push_back(fill("{}='... {}'", {s.name, relation_kind_unit(pack, s.kind)}));
    }
    std::string needs = missing.empty() ? "to know which quantity to compute (pass target=)" : join(missing, ", ");
    out = make_outcome("NEEDS_INPUT", fill("{} needs {}. Example: solve({}, {}).",
                                           {key, needs, str_repr(key), join(examples, ", ")}));
    return;
  }

  SiList si;
  // Inputs in the order given, followed by defaults, all in SI.
  for (const std::string& n : given_order) si.emplace_back(n, values.at(n));
  // Used for every outcome that is not solved, so each carries the target and the SI inputs.
  auto finish = [&](std::string code, std::string message) {
    out = make_outcome(std::move(code), std::move(message));
    out.target = *target;
    out.si = si;
  };

  Verdict v = find_target_value(rel, *target, values);
  if (v.type != Verdict::Type::Value) {
    // Ambiguous maps to AMBIGUOUS, out of range and unreliable to OUT_OF_SCOPE, and every other
    // verdict to INVALID_INPUT.
    std::string code = v.type == Verdict::Type::Ambiguous ? "AMBIGUOUS"
                       : (v.type == Verdict::Type::OutOfRange || v.type == Verdict::Type::Unreliable) ? "OUT_OF_SCOPE"
                                                                                                       : "INVALID_INPUT";
    std::string message = verdict_message(rel.symbols, pack, v, texts);
    if (message.empty()) message = fallback_message(v, rel.symbols);
    finish(code, rel.name + ": " + message);
    return;
  }

  double x = v.value, e = v.err;
  SymbolValues trial = values;
  trial[*target] = x;
  auto rr = residual_ratio(rel, trial);
  // A residual that can no longer be evaluated at the found value is reported with the
  // no-real-value message.
  if (!rr) {
    Verdict none;
    none.symbol = *target;
    finish("INVALID_INPUT", rel.name + ": " + verdict_message(rel.symbols, pack, none, texts));
    return;
  }
  bool holds = rr->first <= 4 * rr->second || rr->first <= 1e-9;
  double rel_err = x == 0 ? 0.0 : e / std::fabs(x);
  const RelationSymbol& ts = *find_symbol(rel.symbols, *target);
  std::string tdesc = description(ts);
  std::string tunit = relation_kind_unit(pack, ts.kind);
  // rel_err above 1e-5 means about five digits or fewer are certain. Example: rel_err 3e-4 gives
  // floor(3.52) = 3 digits, and the value is shown to 3 significant digits. An infinite err gives
  // 0 digits, below 2, so the result is refused as unreliable.
  if (holds && rel.dimensions_consistent && rel_err > 1e-5) {
    double digits = std::fmax(std::floor(-std::log10(rel_err)), 0.0);
    if (digits < 2) {
      finish("OUT_OF_SCOPE",
             fill("{}: with these inputs {} ({}) cannot be computed reliably: nearly equal quantities cancel in the "
                  "formula. Give the inputs with more significant digits, or check that they are not almost equal by "
                  "mistake.",
                  {rel.name, tdesc, *target}));
    } else {
      std::string suffix = tunit.empty() || tunit == "1" ? std::string() : " " + tunit;
      finish("OUT_OF_SCOPE",
             fill("{}: with these inputs only about {} significant digits of {} ({}) are certain (nearly equal "
                  "quantities cancel in the formula): {} \u2248 {}{}. Give the inputs with more significant digits, or "
                  "check that they are not almost equal by mistake.",
                  {rel.name, floor_text(digits), tdesc, *target, tdesc,
                   format_sig(x, static_cast<unsigned>(digits)), suffix}));
    }
    return;
  }
  // A value that fails the residual test, or a relation whose dimensions are inconsistent, yields
  // INTERNAL_ERROR without a value; the other fields are still filled.
  bool solved = holds && rel.dimensions_consistent;
  if (!rel.requires_.empty()) {
    std::vector<std::string> parts;
    for (const std::string& r : rel.requires_) parts.push_back(spaced(r));
    assumptions.push_back(fill("the situation is: {}", {join(parts, ", ")}));
  }
  out = make_outcome(solved ? "SOLVED" : "INTERNAL_ERROR", "");
  if (solved) out.value = x;
  out.unit = tunit;
  out.solved_for = *target;
  out.target = *target;
  out.si = si;
  out.phrase = tdesc;
  out.assumptions = std::move(assumptions);
  out.name = rel.name;
  out.equation = rel.equation;
}

}  // namespace qz
