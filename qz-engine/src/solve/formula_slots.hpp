// A procedure's formulas evaluated on a small table of its symbols by place, instead of
// a hash map by name: the inputs' places first, then the outputs'.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "qz/solve/formula.hpp"
#include "qz/solve/package.hpp"

namespace qz {

// The place of a symbol in the table of proc: the first input of that name, else the first
// output of that name after all inputs; -1 for a name that is neither.
int formula_slot(const Procedure& proc, std::string_view symbol);
// Writes every symbol's place into the procedure's formulas (outputs, conditions, equations).
void bind_formula_slots(Procedure& proc);

class SlotEnv {
 public:
  struct Entry {
    const std::string* name = nullptr;  // null: the symbol has no value
    double value = 0.0;
  };

  explicit SlotEnv(const Procedure& proc);
  SlotEnv(const SlotEnv& o) : heap_(o.heap_), size_(o.size_) {
    for (size_t i = 0; i < kInline && i < size_; ++i) inline_[i] = o.inline_[i];
  }
  SlotEnv& operator=(const SlotEnv&) = delete;

  // Gives symbol a value (a later value replaces an earlier one). `hint` is the place the
  // symbol probably has: taken when the name there is the symbol's, else the place is found.
  void set(const Procedure& proc, std::string_view symbol, double value, int hint = -1);

  // The node's place is only a hint: a table of another layout, or a tree built by hand,
  // still finds the name.
  const double* find(const ExprTree& sym) const {
    const Entry* e = data();
    if (sym.slot >= 0 && static_cast<size_t>(sym.slot) < size_) {
      const Entry& hit = e[sym.slot];
      if (hit.name != nullptr && same_text(*hit.name, sym.name)) return &hit.value;
    }
    for (size_t i = 0; i < size_; ++i)
      if (e[i].name != nullptr && same_text(*e[i].name, sym.name)) return &e[i].value;
    return nullptr;
  }

  // The same symbols by name, for the evaluators that take a hash map.
  SymbolValues to_map() const;

 private:
  static constexpr size_t kInline = 12;
  Entry* data() { return size_ <= kInline ? inline_ : heap_.data(); }
  const Entry* data() const { return size_ <= kInline ? inline_ : heap_.data(); }

  Entry inline_[kInline];
  std::vector<Entry> heap_;
  size_t size_ = 0;
};

// eval_expr and log10_magnitude on a slot table; eval_formula gives false where eval_expr
// fails, without the failure's text.
bool eval_formula(const ExprTree& tree, const SlotEnv& env, CValue& out);
std::optional<double> log10_magnitude(const ExprTree& tree, const SlotEnv& env);

// eval_formula with every intermediate value's binary exponent kept apart, for the formulas
// whose squares or products left the double range on the way: the same value wherever they
// do not. False where eval_formula fails or a complex power of a scaled value is asked.
bool eval_formula_wide(const ExprTree& tree, const SlotEnv& env, CValue& out);
// |lhs - rhs| over the size of the terms the sides were computed from (the outputs' rounding
// included, the inputs in `given` exact), evaluated as eval_formula_wide does: a relative
// judgement at every magnitude. Nothing where it cannot be evaluated or sized.
std::optional<double> wide_equation_term(const ExprTree& lhs, const ExprTree& rhs, const SlotEnv& env,
                                         const SlotEnv& given);

}  // namespace qz
