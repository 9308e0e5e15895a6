// The model package: procedures with their inputs, outputs, conditions and equations,
// relations, quantity kinds, labels, vocabulary and documented questions.
#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <variant>
#include <vector>

#include "qz/solve/coerce.hpp"
#include "qz/solve/formula.hpp"
#include "qz/solve/json.hpp"
#include "qz/solve/key_index.hpp"
#include "qz/solve/shared.hpp"
#include "qz/runtime/result.hpp"
#include "qz/solve/units.hpp"

namespace qz {

struct InputBound {
  double value = 0.0;
  std::string text;  // as messages show it: "60", "-40", "0.5"
};

struct InputSpec {
  std::optional<uint64_t> min_length;
  std::optional<uint64_t> max_length;
  std::string symbol;
  std::string kind;
  std::string meaning;
  std::string type;
  std::vector<std::string> choices;
  std::optional<InputBound> min;
  std::optional<InputBound> max;
  bool required = true;
};

struct OutputSpec {
  std::string symbol;
  std::string kind;
  SharedText meaning;
  std::optional<ExprTree> expr;
  int slot = -1;  // its place in the procedure's symbol table, written when read (a hint)
  // The unit of its kind, written when the package is read; the kinds are asked otherwise.
  std::optional<std::string> unit;
};

struct Condition {
  std::string text;
  ExprTree diff;
  std::string op;
};

struct Equation {
  ExprTree lhs;
  ExprTree rhs;
};

// The texts every answer shows are shared with the answers.
struct Procedure {
  std::string key;
  SharedText name;
  SharedText method;
  std::string primary;
  std::vector<InputSpec> inputs;
  std::vector<OutputSpec> outputs;
  std::vector<Condition> conditions;
  std::vector<Equation> equations;
  SharedTexts assumptions;
  std::string structured_example;
  std::string topic;
  std::vector<std::string> keywords;
  std::vector<std::string> templates;
  std::vector<std::string> questions;
  bool native = false;
  // Set by the model library when its plain road (Pack::native_plain) can answer this one:
  // the library's own place for the record, so that the road need not look it up again.
  int plain_road = -1;
  // Set by the model library for a closed form that it also judges by a road of its own
  // (Pack::closed_form_judge).
  bool judged = false;
};

struct QuantityKind {
  std::string name;
  std::string unit;
  Dims dim{};
  bool difference = false;
};

struct SymbolDefault {
  std::string unit;
  std::vector<std::string> unless;
  std::optional<std::string> assumption;
  double value = 0.0;
};

struct RelationSymbol {
  std::string name;
  std::string kind;
  std::string role;
  std::string sign;
  std::string desc;
  std::optional<SymbolDefault> default_value;
};

struct RelationForm {
  std::optional<ExprTree> alt;
  std::vector<ExprTree> variants;
  ExprTree form;
  std::vector<ExprTree> terms;
  std::vector<ExprTree> bounded_terms;
};

struct Relation {
  std::string key;
  std::string name;
  std::string equation;
  std::string lhs;
  std::vector<RelationSymbol> symbols;
  std::vector<std::string> assumptions;
  std::vector<std::string> requires_;  // the situation the relation needs ("requires")
  std::vector<std::string> excludes;
  std::vector<ExprTree> residual_terms;
  std::vector<ExprTree> residual_bounded;
  std::string family;
  std::vector<std::string> examples;
  std::unordered_map<std::string, std::vector<RelationForm>> forms;
  bool dimensions_consistent = false;
};

// The coerced inputs of a native procedure by symbol, in the order first given. A
// procedure takes a handful of inputs, so they are kept in a vector searched in order.
class ArgMap {
 public:
  using value_type = std::pair<std::string, ArgValue>;
  using iterator = std::vector<value_type>::iterator;
  using const_iterator = std::vector<value_type>::const_iterator;

  ArgMap() = default;
  // A repeated symbol keeps its first value.
  ArgMap(std::initializer_list<value_type> entries) {
    for (const value_type& e : entries) emplace(e.first, e.second);
  }

  iterator find(std::string_view symbol) {
    auto it = entries_.begin();
    while (it != entries_.end() && !same_text(it->first, symbol)) ++it;
    return it;
  }
  const_iterator find(std::string_view symbol) const { return const_cast<ArgMap*>(this)->find(symbol); }
  size_t count(std::string_view symbol) const { return find(symbol) != end() ? 1 : 0; }
  bool contains(std::string_view symbol) const { return find(symbol) != end(); }
  const ArgValue& at(std::string_view symbol) const;  // std::out_of_range when absent
  // Adds the value unless the symbol is present.
  template <class K, class V>
  std::pair<iterator, bool> emplace(K&& symbol, V&& value) {
    auto it = find(symbol);
    if (it != end()) return {it, false};
    entries_.emplace_back(std::forward<K>(symbol), std::forward<V>(value));
    return {entries_.end() - 1, true};
  }
  // Replaces the value of a present symbol in its place, else adds it.
  std::pair<iterator, bool> insert_or_assign(const std::string& symbol, ArgValue value) {
    auto it = find(symbol);
    if (it != end()) {
      it->second = std::move(value);
      return {it, false};
    }
    entries_.emplace_back(symbol, std::move(value));
    return {entries_.end() - 1, true};
  }
  void reserve(size_t n) { entries_.reserve(n); }

  size_t size() const { return entries_.size(); }
  bool empty() const { return entries_.empty(); }
  iterator begin() { return entries_.begin(); }
  iterator end() { return entries_.end(); }
  const_iterator begin() const { return entries_.begin(); }
  const_iterator end() const { return entries_.end(); }

 private:
  std::vector<value_type> entries_;
};

// One output of an answer: its symbol, value and unit.
struct ValueEntry {
  std::string symbol;
  Json value;
  std::string unit = {};
};

// An answer's outputs, and its inputs in SI units in the order first given.
using ValueList = std::vector<ValueEntry>;
using SiList = std::vector<std::pair<std::string, double>>;
// A request's choices as views of the record's own texts (symbol, choice).
using ChoiceList = std::vector<std::pair<std::string_view, std::string_view>>;

// What the native dispatcher gives for one capability.
struct NativeOutcome {
  struct Checked {
    // Output symbols and values in the result's order; the solve entry adds the units and
    // keeps the list as the answer's values.
    ValueList entries;
    double residual = 0.0;                               // NaN when the check could not be computed
  };
  struct Refused {
    std::string message;
  };
  struct NoAnswer {};
  std::variant<Checked, Refused, NoAnswer> v;
};

using NativeHook = std::function<NativeOutcome(const std::string& key, const ArgMap& args)>;

// A native request whose inputs are all numbers (symbol and value in SI units) or choices
// (symbol and the choice as the package spells it), each list in the order first given.
struct PlainInputs {
  const SiList& numbers;
  const ChoiceList& choices;
};

// The same dispatcher's shorter road for such a request, which needs no arguments map: true
// with the checked outputs appended to `values` and the residual set, false when the request
// must take `NativeHook`'s road (which then answers it in full). It never refuses: every
// refusal is left to the hook.
using NativePlainHook = bool (*)(const Procedure& proc, const PlainInputs& inputs, ValueList& values,
                                 double& residual);

// A closed form's answer judged by the model's own mathematics, apart from the record's
// equations (which are written from the same formula as the outputs, so a fault in that
// formula passes them): the residual of the outputs among `values` (inputs in SI units and
// outputs by symbol), NaN when it cannot judge them.
using ClosedFormJudge = double (*)(const Procedure& proc, const SymbolValues& values);

// Hashes texts so that a std::string map is searched with a string_view, no copy made.
struct TextHash {
  using is_transparent = void;
  size_t operator()(std::string_view s) const noexcept { return short_text_hash(s); }
};

struct Pack {
  std::string model;
  std::string distribution;
  std::string version;
  std::vector<Relation> relations;
  std::vector<Procedure> procedures;
  std::vector<Json> forms;
  Json terms;
  std::unordered_map<std::string, QuantityKind, TextHash, std::equal_to<>> kinds;
  std::unordered_map<std::string, std::pair<std::string, std::string>> labels;
  NativeHook native;  // set once by the model library after loading; empty until then
  // Set with `native` by the model library, and cleared by whoever replaces `native`.
  NativePlainHook native_plain = nullptr;
  // Set by the model library for the records it marks `judged`.
  ClosedFormJudge closed_form_judge = nullptr;
  // Each procedure key's first position in `procedures`, filled by load_pack: a solve finds
  // its record without comparing the key against a hundred others.
  KeyIndex procedure_at;
};

// Reads a package text; the error (kind Value) is the reader's plain text.
Res<Pack> load_pack(std::string_view text);

// For a pack that is never freed: the texts its records share with answers stop being
// counted (see Shared::keep_forever), and outlive every copy of the pack.
void keep_records_forever(const Pack& pack);

// The first record whose key equals `key` byte for byte.
template <class Record>
const Record* find_capability(const std::vector<Record>& records, std::string_view key) {
  for (const Record& r : records)
    if (r.key == key) return &r;
  return nullptr;
}

// find_capability over the pack's procedures, through `procedure_at` when the pack has it.
const Procedure* find_procedure(const Pack& pack, std::string_view key);

}  // namespace qz
