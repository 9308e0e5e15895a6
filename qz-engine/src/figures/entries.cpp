// An answer's outputs as the figures see them, and the short texts figures print of them.
#include <cmath>
#include <string>

#include "solve/text.hpp"
#include "qz/figures/core.hpp"
#include "qz/runtime/float_text.hpp"
#include "qz/figures/plot.hpp"
#include "qz/runtime/utf8.hpp"

namespace qz {

using detail::fill;
using detail::join;

namespace {

// Turns a solver answer into the list of named outputs that figures use, and formats their values
// as short texts and labels. For a procedure, answer_entries gives one entry per returned value,
// with meaning taken from the matching output spec. Otherwise it gives a single entry for the
// relation's target. The numeric helpers accept only finite numbers, so NaN and infinities never
// reach a plot. entry_value_text is the general printer, and the series label functions combine an
// entry's meaning, a component index and its unit.
bool unit_counts(const std::string& unit) { return !unit.empty() && unit != "1"; }

// Returns the first entry with this symbol; later duplicates are never found.
const AnswerEntry* first_entry(const std::vector<AnswerEntry>& entries, std::string_view symbol) {
  for (const AnswerEntry& e : entries)
    if (e.symbol == symbol) return &e;
  return nullptr;
}

}  // namespace

std::vector<AnswerEntry> answer_entries(const Pack& pack, std::string_view key, const Outcome& answer) {
  std::vector<AnswerEntry> out;
  // A procedure with this key takes precedence over a relation with the same key.
  if (const Procedure* proc = find_capability(pack.procedures, key)) {
    out.reserve(answer.values.size());
    for (const ValueEntry& v : answer.values) {
      std::string meaning;
      for (const OutputSpec& o : proc->outputs)
        if (o.symbol == v.symbol) {
          meaning = o.meaning;
          break;
        }
      out.push_back({v.symbol, v.unit, std::move(meaning), v.value});
    }
    return out;
  }
  // A relation answer without a value gives no entries, which makes build_figure_context give up.
  if (!answer.value) return out;
  std::string target = answer.target.value_or(std::string());
  std::string meaning;
  if (const Relation* rel = find_capability(pack.relations, key))
    for (const RelationSymbol& s : rel->symbols)
      if (s.name == target) {
        meaning = s.desc;
        break;
      }
  // A missing target or unit becomes an empty string.
  out.push_back({target, answer.unit.value_or(std::string()), std::move(meaning), Json::number(*answer.value)});
  return out;
}

// Only finite JSON numbers pass; NaN and infinities give nullopt.
std::optional<double> finite_number(const Json& value) {
  if (!value.is_number()) return std::nullopt;
  double x = value.as_double();
  if (!std::isfinite(x)) return std::nullopt;
  return x;
}

// All or nothing: one non-finite or non-numeric item rejects the whole list.
std::optional<std::vector<double>> finite_numbers(const Json::Array& items) {
  std::vector<double> out;
  out.reserve(items.size());
  for (const Json& item : items) {
    auto x = finite_number(item);
    if (!x) return std::nullopt;
    out.push_back(*x);
  }
  return out;
}

// Booleans print as yes/no, and strings pass only at 1 to 48 code points. Numbers and other values
// give nullopt.
std::optional<std::string> short_value_text(const Json& value) {
  if (value.is_bool()) return std::string(value.as_bool() ? "yes" : "no");
  if (value.is_string()) {
    size_t n = utf8_count(value.text());
    if (n >= 1 && n <= 48) return value.text();
  }
  return std::nullopt;
}

// A finite real number counts as the complex value (x, 0). Otherwise an object needs both finite
// "re" and "im" members.
std::optional<std::pair<double, double>> complex_of_value(const Json& value) {
  if (auto x = finite_number(value)) return std::make_pair(*x, 0.0);
  if (!value.is_object()) return std::nullopt;
  const Json* re = value.find("re");
  const Json* im = value.find("im");
  if (!re || !im) return std::nullopt;
  auto a = finite_number(*re);
  auto b = finite_number(*im);
  if (!a || !b) return std::nullopt;
  return std::make_pair(*a, *b);
}

std::string complex_text(double re, double im) {
  // A zero imaginary part prints only the real part. For a negative one the sign is written as "-"
  // and the magnitude is printed.
  if (im == 0.0) return format_sig(re, 4);
  return fill("{} {} {}i", {format_sig(re, 4), im < 0 ? "-" : "+", format_sig(std::fabs(im), 4)});
}

// Forms are tried in a fixed order: scalar with unit, complex, numeric list, then short text. The
// complex form never carries a unit.
std::optional<std::string> entry_value_text(const AnswerEntry& entry) {
  std::string u = unit_counts(entry.unit) ? " " + entry.unit : std::string();
  if (auto x = finite_number(entry.value)) return fill("{} = {}{}", {entry.symbol, format_sig(*x, 4), u});
  if (auto z = complex_of_value(entry.value)) return fill("{} = {}", {entry.symbol, complex_text(z->first, z->second)});
  if (entry.value.is_array()) {
    const Json::Array& items = entry.value.items();
    // Lists of 1 to 400 finite numbers show their first four values, and ", ..." is added once
    // there are five or more.
    if (!items.empty() && items.size() <= 400) {
      if (auto xs = finite_numbers(items)) {
        std::vector<std::string> parts;
        for (size_t i = 0; i < xs->size() && i < 4; ++i) parts.push_back(format_sig((*xs)[i], 4));
        return fill("{} = [{}{}]{}", {entry.symbol, join(parts, ", "), xs->size() >= 5 ? ", ..." : "", u});
      }
    }
  }
  if (auto t = short_value_text(entry.value)) return fill("{} = {}", {entry.symbol, *t});
  return std::nullopt;
}

// A component selector reads one list item. A missing symbol, a non-list value or an index out of
// range gives nullopt.
std::optional<double> series_value(const std::vector<AnswerEntry>& entries, const SeriesSelector& sel) {
  const AnswerEntry* e = first_entry(entries, sel.symbol);
  if (!e) return std::nullopt;
  if (!sel.is_component()) return finite_number(e->value);
  if (!e->value.is_array() || e->value.items().size() <= sel.index) return std::nullopt;
  return finite_number(e->value.items()[sel.index]);
}

namespace {

std::string series_text(const std::vector<AnswerEntry>& entries, const SeriesSelector& sel, bool shortened) {
  // Components are shown 1-based, so index 2 reads ", entry 3".
  std::string suffix = sel.is_component() ? fill(", entry {}", {std::to_string(sel.index + 1)}) : std::string();
  const AnswerEntry* e = first_entry(entries, sel.symbol);
  const std::string& base = e && !e->meaning.empty() ? e->meaning : sel.symbol;
  std::string unit = e && unit_counts(e->unit) ? fill(" ({})", {e->unit}) : std::string();
  std::string name = capitalize_first(base);
  // Only the name is cut to 48 characters, so the entry suffix and unit always stay visible.
  return (shortened ? truncate_chars(name, 48) : name) + suffix + unit;
}

}  // namespace

std::string series_label(const std::vector<AnswerEntry>& entries, const SeriesSelector& sel) {
  return series_text(entries, sel, true);
}

std::string series_label_in_full(const std::vector<AnswerEntry>& entries, const SeriesSelector& sel) {
  return series_text(entries, sel, false);
}

std::vector<std::string> labelled_value_texts(const std::vector<std::pair<std::string, std::optional<double>>>& pairs) {
  std::vector<std::string> out;
  out.reserve(pairs.size());
  for (const auto& [label, value] : pairs)
    out.push_back(fill("{}: {}", {label, value ? format_sig(*value, 4) : std::string("no answer")}));
  return out;
}

std::string single_series_bar_chart(const std::vector<std::string>& labels, std::string_view series_name,
                                    const std::vector<std::optional<double>>& values, std::optional<size_t> highlighted,
                                    std::string_view x_label, std::string_view y_label, std::string_view summary) {
  std::vector<size_t> marks;
  // The highlighted bar, if any, becomes the chart's only mark.
  if (highlighted) marks.push_back(*highlighted);
  return bar_chart(labels, {BarSeries{std::string(series_name), values}}, marks, x_label, y_label, summary);
}

std::string selector_name(const SeriesSelector& sel) {
  if (!sel.is_component()) return sel.symbol;
  // Components print 1-based, so index 0 of "v" becomes "v[1]".
  return fill("{}[{}]", {sel.symbol, std::to_string(sel.index + 1)});
}

std::string answer_value_label(const std::vector<AnswerEntry>& entries, std::string_view symbol) {
  const AnswerEntry* e = first_entry(entries, symbol);
  if (e && !e->meaning.empty()) return e->meaning;
  return std::string(symbol);
}

}  // namespace qz
