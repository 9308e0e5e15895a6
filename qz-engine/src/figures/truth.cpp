// The truth table (or Karnaugh map) of an output over the truth values typed into text
// inputs. Every cell is the capability's own answer to a rewritten input text.
#include <algorithm>
#include <cmath>
#include <string>

#include "solve/text.hpp"
#include "qz/figures/core.hpp"
#include "qz/runtime/float_text.hpp"
#include "qz/figures/plot.hpp"

namespace qz {

using detail::fill;
using detail::join;

namespace {

using Column = std::vector<std::optional<double>>;

// A Boolean as 1 or 0, a finite number as itself; anything else has no value.
std::optional<double> output_value(const Json& v) {
  if (v.is_bool()) return v.as_bool() ? 1.0 : 0.0;
  return finite_number(v);
}

// A missing symbol gives no value, the same as a value that is neither Boolean nor a finite
// number.
std::optional<double> output_value(const std::vector<AnswerEntry>& entries, const std::string& symbol) {
  for (const AnswerEntry& e : entries)
    if (e.symbol == symbol) return output_value(e.value);
  return std::nullopt;
}

// Costs one evaluation from the budget. It gives nothing when there is no answer or the symbol's
// value is not usable.
std::optional<double> evaluated_output(FigureBudget& budget, const InputPairs& inputs, const std::string& symbol) {
  auto answer = evaluate_for_figure(budget, inputs);
  if (!answer) return std::nullopt;
  return output_value(answer_entries(*budget.pack, budget.key, *answer), symbol);
}

// Bit i counts from the most significant of n bits, the order the tables are drawn in. For
// example, row 6 with n = 3 gives 1, 1, 0.
int row_bit(uint64_t row, size_t n, size_t i) { return static_cast<int>((row >> (n - 1 - i)) & 1); }

std::vector<int> row_bits(uint64_t row, size_t n) {
  std::vector<int> bits;
  for (size_t i = 0; i < n; ++i) bits.push_back(row_bit(row, n, i));
  return bits;
}

bool equals_ignoring_case(std::string_view a, std::string_view b) { return lowercase_text(a) == lowercase_text(b); }

// For example, "TRUE" and "F" pass, while "T1" and "" do not.
bool all_ascii_upper(std::string_view w) {
  return !w.empty() && std::all_of(w.begin(), w.end(), [](char c) { return c >= 'A' && c <= 'Z'; });
}

// The bit written in the style of the word it replaces: 0/1, t/f or true/false, in its case.
std::string styled_bit(std::string_view word, int bit) {
  // A digit word keeps digits. Any other one-character word becomes t/f, and longer words become
  // true/false. All-capital words are written in capitals and a capitalised word is capitalised,
  // so "F" becomes "T" and "False" becomes "True".
  if (word == "0" || word == "1") return bit ? "1" : "0";
  std::string out = word.size() == 1 ? (bit ? "t" : "f") : (bit ? "true" : "false");
  if (all_ascii_upper(word)) {
    for (char& c : out) c = static_cast<char>(c - 'a' + 'A');
  } else if (word[0] >= 'A' && word[0] <= 'Z') {
    out = capitalize_first(out);
  }
  return out;
}

size_t nonzero_count(const Column& values) {
  return static_cast<size_t>(std::count_if(values.begin(), values.end(), [](const auto& v) { return v && *v != 0; }));
}

size_t present_count(const Column& values) {
  return static_cast<size_t>(std::count_if(values.begin(), values.end(), [](const auto& v) { return v.has_value(); }));
}

// Up to four variables draw every column as a table. More variables draw a Karnaugh map of the
// last column only.
std::string table_body(const std::vector<std::string>& vars, const std::vector<TruthColumn>& columns, bool ring,
                       uint64_t ring_row, const std::string& summary) {
  if (vars.size() <= 4) return draw_truth_table(vars, columns, ring, ring_row, summary);
  return draw_karnaugh_map(vars, columns.back().values, ring, ring_row, summary);
}

struct TextInput {
  std::string name;
  std::string text;
};

// Rewrites the typed assignment once per row, replacing each binding's byte span with a styled
// bit, and evaluates the result. The typed row reuses the current answer. Bindings must be ordered
// and not overlap, because the text between them is copied in sequence.
std::optional<FigureSketch> assignment_form(FigureBudget& budget, const FigureContext& ctx, const TextInput& input,
                                            const std::vector<TruthBinding>& bindings, const AnswerEntry& chosen,
                                            const std::string& label) {
  std::vector<std::string> vars;
  for (const TruthBinding& b : bindings) vars.push_back(b.name);
  const size_t n = vars.size();
  const uint64_t rows = uint64_t{1} << n;
  // The typed row needs no evaluation, so rows - 1 evaluations are enough.
  if (figure_evaluations_left(budget) + 1 < rows) return std::nullopt;

  // A typed true, t (in any case) or 1 sets the bit, and anything else reads as 0. For example, "a
  // = T, b = 0" gives user_row 2.
  uint64_t user_row = 0;
  for (size_t i = 0; i < n; ++i) {
    std::string_view word =
        std::string_view(input.text).substr(bindings[i].value_start, bindings[i].value_end - bindings[i].value_start);
    bool one = equals_ignoring_case(word, "true") || equals_ignoring_case(word, "t") || word == "1";
    if (one) user_row |= uint64_t{1} << (n - 1 - i);
  }

  TruthColumn column{chosen.symbol, {}};
  const std::optional<double> current = output_value(chosen.value);
  for (uint64_t r = 0; r < rows; ++r) {
    if (r == user_row) {
      column.values.push_back(current);
      continue;
    }
    std::string text;
    size_t at = 0;
    for (size_t i = 0; i < n; ++i) {
      const TruthBinding& b = bindings[i];
      // Copies the text from the end of the previous span up to this binding unchanged.
      text.append(input.text, at, b.value_start - at);
      text += styled_bit(std::string_view(input.text).substr(b.value_start, b.value_end - b.value_start), row_bit(r, n, i));
      at = b.value_end;
    }
    text.append(input.text, at);
    column.values.push_back(evaluated_output(budget, set_input_text(ctx.request_inputs, input.name, text), chosen.symbol));
  }
  // Fewer than two values make no figure.
  if (present_count(column.values) < 2) return std::nullopt;

  const bool karnaugh = n > 4;
  FigureSketch s;
  s.body = table_body(vars, {column}, true, user_row, ctx.summary);
  s.title = fill("Truth table: {} for every value of {}", {chosen.symbol, truncate_chars(join(vars, ", "), 40)});
  const std::string rows_text = std::to_string(rows);
  s.caption = fill(
      "{} for each of the {} assignments of 0 and 1 to {}{}, each computed with that assignment as {} and your "
      "other inputs as entered; {} of {} give a nonzero value. {}: your {} ({}) gives {} = {}.",
      {capitalize_first(strip_paren_suffix(label)), rows_text, join(vars, ", "),
       karnaugh ? " (cells ordered as a Karnaugh map)" : "", input.name, std::to_string(nonzero_count(column.values)),
       rows_text, karnaugh ? "Ringed cell" : "Ringed row", input.name, truncate_chars(input.text, 40), chosen.symbol,
       current ? format_sig(*current, 4) : std::string()});
  return s;
}

struct Formula {
  TextInput input;
  LogicFormulaScan scan;
};

// The row of the first answer entry that holds a truth value for some of the variables.
std::optional<std::pair<const AnswerEntry*, uint64_t>> ringed_entry(const std::vector<AnswerEntry>& entries,
                                                                     const std::vector<std::string>& vars) {
  // Picks the first object entry whose members are all variables holding Booleans or finite
  // numbers. Variables it does not mention read as 0. For example, vars {a, b, c} and {"a": true,
  // "c": 0} give row 4.
  for (const AnswerEntry& e : entries) {
    if (!e.value.is_object()) continue;
    const auto& members = e.value.members();
    if (members.empty() || members.size() > vars.size()) continue;
    bool fits = true;
    for (const auto& [k, v] : members)
      if (std::find(vars.begin(), vars.end(), k) == vars.end() || !(v.is_bool() || finite_number(v))) fits = false;
    if (!fits) continue;
    uint64_t row = 0;
    for (size_t i = 0; i < vars.size(); ++i) {
      const Json* m = e.value.find(vars[i]);
      // The fits check guarantees that finite_number gives a value here.
      bool one = m && (m->is_bool() ? m->as_bool() : *finite_number(*m) != 0);
      if (one) row |= uint64_t{1} << (vars.size() - 1 - i);
    }
    return std::make_pair(&e, row);
  }
  return std::nullopt;
}

std::optional<FigureSketch> formula_form(FigureBudget& budget, const FigureContext& ctx,
                                         const std::vector<TextInput>& texts) {
  // Takes the focus entry when it is Boolean, otherwise the first Boolean entry.
  const AnswerEntry* chosen = nullptr;
  for (const AnswerEntry& e : ctx.entries)
    if (e.symbol == ctx.focus) {
      if (e.value.is_bool()) chosen = &e;
      break;
    }
  if (!chosen)
    for (const AnswerEntry& e : ctx.entries)
      if (e.value.is_bool()) {
        chosen = &e;
        break;
      }
  if (!chosen) return std::nullopt;
  const std::string label = answer_value_label(ctx.entries, chosen->symbol);

  std::vector<Formula> formulas;
  for (const TextInput& t : texts)
    if (auto scan = parse_logic_formula(t.text)) formulas.push_back({t, std::move(*scan)});
  if (formulas.empty()) return std::nullopt;
  std::vector<std::string> vars;
  for (const Formula& f : formulas)
    for (const VariableOccurrence& o : f.scan.occurrences) vars.push_back(o.name);
  // Variables are sorted and deduplicated across every formula, so the columns are in sorted
  // order. Six variables give at most 64 rows.
  std::sort(vars.begin(), vars.end());
  vars.erase(std::unique(vars.begin(), vars.end()), vars.end());
  if (vars.size() > 6) return std::nullopt;
  const size_t n = vars.size();
  const uint64_t rows = uint64_t{1} << n;
  if (figure_evaluations_left(budget) < rows + 1) return std::nullopt;

  // Which words for true and false the capability takes as a whole formula.
  auto all_set_to = [&](const InputPairs& from, const std::string& text) {
    InputPairs inputs = from;
    for (const Formula& f : formulas) inputs = set_input_text(inputs, f.input.name, text);
    return inputs;
  };
  std::string one = "1", zero = "0";
  // Every formula is first set to "1". If that gives no answer, "true" is tried, and the words
  // that worked are then used for every substitution. reference is the output with all formulas
  // true.
  std::optional<double> reference = evaluated_output(budget, all_set_to(ctx.request_inputs, "1"), chosen->symbol);
  if (!reference) {
    one = "true", zero = "false";
    reference = evaluated_output(budget, all_set_to(ctx.request_inputs, "true"), chosen->symbol);
  }
  if (!reference) return std::nullopt;
  // Each formula is then tested with the others held true.
  const InputPairs base = all_set_to(ctx.request_inputs, one);

  std::vector<TruthColumn> columns;
  size_t relevant = 0;
  for (const Formula& f : formulas) {
    uint64_t left = figure_evaluations_left(budget);
    left = left > 0 ? left - 1 : 0;
    // One evaluation is kept in reserve. A formula is skipped when what remains cannot cover
    // (relevant + 2) rows' worth; for example, 8 rows with none relevant yet need 16.
    if (left < (relevant + 2) * rows) continue;
    auto flipped = evaluated_output(budget, set_input_text(base, f.input.name, zero), chosen->symbol);
    // A formula whose change to false leaves the output unchanged, or gives no answer, gets no
    // column.
    if (!flipped || *flipped == *reference) continue;
    ++relevant;
    TruthColumn col{f.input.name, {}};
    for (uint64_t r = 0; r < rows; ++r) {
      std::string text = substitute_variables(f.input.text, f.scan.occurrences, vars, row_bits(r, n), one, zero);
      auto v = evaluated_output(budget, set_input_text(base, f.input.name, text), chosen->symbol);
      // The formula's truth is read through the output: 1 where it matches the all-true reference,
      // 0 otherwise, and missing where there is no answer.
      col.values.push_back(v ? std::optional<double>(*v == *reference ? 1.0 : 0.0) : std::nullopt);
    }
    columns.push_back(std::move(col));
  }
  // A single formula that changes the output is shown by its own column alone. Otherwise an answer
  // column substitutes every formula at once into the original inputs.
  if (!(formulas.size() == 1 && relevant == 1)) {
    TruthColumn answer_col{chosen->symbol, {}};
    for (uint64_t r = 0; r < rows; ++r) {
      InputPairs inputs = ctx.request_inputs;
      for (const Formula& f : formulas)
        inputs = set_input_text(inputs, f.input.name,
                                substitute_variables(f.input.text, f.scan.occurrences, vars, row_bits(r, n), one, zero));
      answer_col.values.push_back(evaluated_output(budget, inputs, chosen->symbol));
    }
    columns.push_back(std::move(answer_col));
  }
  // At least one column must have two values.
  if (std::none_of(columns.begin(), columns.end(), [](const TruthColumn& c) { return present_count(c.values) >= 2; }))
    return std::nullopt;

  auto ring = ringed_entry(ctx.entries, vars);
  // The last column is the one the Karnaugh map draws and the one the caption counts.
  const TruthColumn& counted = columns.back();
  const size_t nonzero = nonzero_count(counted.values);
  const bool karnaugh = n > 4;
  std::vector<std::string> formula_names;
  for (const Formula& f : formulas) formula_names.push_back(f.input.name);

  FigureSketch s;
  s.body = table_body(vars, columns, ring.has_value(), ring ? ring->second : 0, ctx.summary);
  s.title = fill("Truth table of {} over {}",
                 {truncate_chars(join(formula_names, " and "), 30), truncate_chars(join(vars, ", "), 30)});
  const std::string rows_text = std::to_string(rows);
  std::string caption = fill(
      "Every assignment of true (1) and false (0) to {} ({} {}), each computed with the variables of {} replaced "
      "by those values. ",
      {join(vars, ", "), rows_text, karnaugh ? "cells, ordered as a Karnaugh map" : "rows", join(formula_names, " and ")});
  std::vector<std::string> formula_labels;
  for (const TruthColumn& c : columns)
    if (c.name != chosen->symbol) formula_labels.push_back(c.name);
  if (formula_labels.size() == 1 && counted.name != chosen->symbol) {
    caption += fill("Column {}: the formula's value in that row; {} of {} rows make it true.",
                    {formula_labels[0], std::to_string(nonzero), rows_text});
  } else {
    // The formula columns are named only for a table, since a map shows just the last column.
    if (!karnaugh && !formula_labels.empty())
      caption += fill("Columns {}: each formula's value in that row; ", {join(formula_labels, ", ")});
    caption += fill("column {} ({}): the answer for that row's values alone; {} of {} rows give true.",
                    {chosen->symbol, decapitalize(label), std::to_string(nonzero), rows_text});
  }
  if (ring) {
    std::vector<std::string> bits;
    // Lists the ringed row as one 0 or 1 per variable, in column order.
    for (size_t i = 0; i < n; ++i) bits.push_back(fill("{} = {}", {vars[i], std::to_string(row_bit(ring->second, n, i))}));
    caption += fill(" Ringed: {} ({}).", {ring->first->symbol, join(bits, ", ")});
  }
  s.caption = std::move(caption);
  return s;
}

}  // namespace

// Picks the focus entry when it is a Boolean or finite number, otherwise the first such entry, and
// gathers the text-type inputs. The first text that reads as a truth assignment decides the
// figure, even when that form draws nothing. Otherwise formula_form runs, and it chooses its own
// Boolean output.
std::optional<FigureSketch> truth_table_figure(FigureBudget& budget, const FigureContext& ctx) {
  if (ctx.entries.empty()) return std::nullopt;
  const AnswerEntry* chosen = nullptr;
  for (const AnswerEntry& e : ctx.entries)
    if (e.symbol == ctx.focus) {
      if (output_value(e.value)) chosen = &e;
      break;
    }
  if (!chosen)
    for (const AnswerEntry& e : ctx.entries)
      if (output_value(e.value)) {
        chosen = &e;
        break;
      }
  if (!chosen) return std::nullopt;

  std::vector<TextInput> texts;
  for (const auto& [name, value] : ctx.request_inputs) {
    const FigureInput* in = find_figure_input(ctx, name);
    if (!in || in->type != "text") continue;
    // Inputs that have no text form are skipped.
    if (auto text = figure_input_text(value)) texts.push_back({name, *text});
  }
  for (const TextInput& t : texts)
    if (auto bindings = read_truth_assignment(t.text))
      return assignment_form(budget, ctx, t, *bindings, *chosen, answer_value_label(ctx.entries, chosen->symbol));
  return formula_form(budget, ctx, texts);
}

}  // namespace qz
