// Symbol tables by place for a procedure's formulas.
#include "formula_slots.hpp"

namespace qz {

namespace {

// Walks the whole tree depth first and stores in each Sym node the place formula_slot finds for
// its name; a name the procedure lacks gets -1, and SlotEnv::find then falls back to a scan by
// name.
void bind(ExprTree& t, const Procedure& proc) {
  if (t.tag == ExprTag::Sym) t.slot = formula_slot(proc, t.name);
  for (ExprTree& k : t.kids) bind(k, proc);
}

}  // namespace

// Inputs are searched before outputs, so a name used by both takes the input's place; with 3
// inputs, output 1 gets place 3 + 1 = 4.
int formula_slot(const Procedure& proc, std::string_view symbol) {
  for (size_t i = 0; i < proc.inputs.size(); ++i)
    if (same_text(proc.inputs[i].symbol, symbol)) return static_cast<int>(i);
  for (size_t j = 0; j < proc.outputs.size(); ++j)
    if (same_text(proc.outputs[j].symbol, symbol)) return static_cast<int>(proc.inputs.size() + j);
  return -1;
}

// Must run after inputs and outputs are final, since every place depends on both lists' sizes and
// order.
void bind_formula_slots(Procedure& proc) {
  for (OutputSpec& o : proc.outputs) {
    o.slot = formula_slot(proc, o.symbol);
    if (o.expr) bind(*o.expr, proc);
  }
  for (Condition& c : proc.conditions) bind(c.diff, proc);
  for (Equation& q : proc.equations) {
    bind(q.lhs, proc);
    bind(q.rhs, proc);
  }
}

// Tables of up to kInline places use the inline array and allocate nothing; larger ones size heap_
// to hold every place.
SlotEnv::SlotEnv(const Procedure& proc) : size_(proc.inputs.size() + proc.outputs.size()) {
  if (size_ > kInline) heap_.resize(size_);
}

namespace {

const std::string* symbol_at(const Procedure& proc, size_t i) {
  if (i < proc.inputs.size()) return &proc.inputs[i].symbol;
  i -= proc.inputs.size();
  return i < proc.outputs.size() ? &proc.outputs[i].symbol : nullptr;
}

}  // namespace

void SlotEnv::set(const Procedure& proc, std::string_view symbol, double value, int hint) {
  // The hint is trusted only when it is in range and the name stored at that place is the
  // symbol's; otherwise the place is looked up by name.
  const std::string* name = hint >= 0 && static_cast<size_t>(hint) < size_ ? symbol_at(proc, static_cast<size_t>(hint)) : nullptr;
  int slot = name != nullptr && same_text(*name, symbol) ? hint : formula_slot(proc, symbol);
  // A symbol the procedure does not have is dropped without any error.
  if (slot < 0) return;
  Entry& e = data()[slot];
  // The entry keeps a pointer into proc's own symbol text, so proc must outlive this table and
  // keep its inputs and outputs unchanged.
  e.name = symbol_at(proc, static_cast<size_t>(slot));
  e.value = value;
}

SymbolValues SlotEnv::to_map() const {
  SymbolValues m;
  const Entry* e = data();
  for (size_t i = 0; i < size_; ++i)
    if (e[i].name != nullptr) m.emplace(*e[i].name, e[i].value);
  return m;
}

}  // namespace qz
