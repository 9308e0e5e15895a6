// The figure context of one request: the answer's entries, the focus output, the plotted
// series, the shading output, the one-line summary and the capability's declared inputs.
#include <cmath>
#include <string>

#include "solve/text.hpp"
#include "qz/figures/core.hpp"
#include "qz/runtime/utf8.hpp"

namespace qz {

using detail::fill;
using detail::join;

// Builds the figure context for one solved request and offers lookups into its inputs.
// build_figure_context turns the answer into entries and gives up when there are none. It takes
// the focus symbol from the procedure's primary output, or else from the answer's target. It then
// picks the series to plot, and the summary reuses that choice. It also picks a shading output and
// describes each declared input, whether it comes from a procedure's input specs or from a
// relation's symbols. find_figure_input and input_label are used afterwards to look up and name
// those inputs.
const FigureInput* find_figure_input(const FigureContext& ctx, std::string_view symbol) {
  for (const FigureInput& in : ctx.inputs)
    if (in.symbol == symbol) return &in;
  return nullptr;
}

// An input with no meaning text is labelled by its bare symbol.
std::string input_label(const FigureInput& input) { return input.meaning.empty() ? input.symbol : input.meaning; }

namespace {

// An empty unit or "1" is treated as dimensionless, so it neither groups outputs nor gets printed.
bool unit_counts(const std::string& unit) { return !unit.empty() && unit != "1"; }

// Finite scalar outputs win over lists. The lead is the focus output if it is numeric, else the
// first numeric entry.
std::vector<SeriesSelector> plotted_series(const std::vector<AnswerEntry>& entries, const std::string& focus) {
  std::vector<SeriesSelector> series;
  std::vector<std::pair<const AnswerEntry*, double>> numeric;
  for (const AnswerEntry& e : entries)
    if (auto x = finite_number(e.value)) numeric.emplace_back(&e, *x);
  if (!numeric.empty()) {
    auto lead = numeric.front();
    for (const auto& n : numeric)
      if (n.first->symbol == focus) {
        lead = n;
        break;
      }
    series.push_back(SeriesSelector::output(lead.first->symbol));
    double a = std::fabs(lead.second);
    // A zero lead plots alone, because the size ratio below would divide by zero.
    if (unit_counts(lead.first->unit) && a > 0) {
      // Outputs of the same unit and a similar size share the plot.
      for (const auto& [e, x] : numeric) {
        // At most three scalar series: the lead plus two companions.
        if (series.size() >= 3) break;
        double b = std::fabs(x);
        if (e->symbol == lead.first->symbol || e->unit != lead.first->unit || !(b > 0)) continue;
        // The size test is symmetric. With a lead of 10 m, an output of 200 m has ratio 20 and
        // joins; 400 m has ratio 40 and is skipped.
        if (std::max(a / b, b / a) <= 30) series.push_back(SeriesSelector::output(e->symbol));
      }
    }
    return series;
  }
  // A list qualifies only if it has 1 to 6 items, all finite numbers. Only its first four items
  // become component series.
  auto list_series = [&](const AnswerEntry& e) -> bool {
    if (!e.value.is_array()) return false;
    const Json::Array& items = e.value.items();
    if (items.empty() || items.size() > 6 || !finite_numbers(items)) return false;
    for (size_t i = 0; i < items.size() && i < 4; ++i) series.push_back(SeriesSelector::component(e.symbol, i));
    return true;
  };
  // The focus list is tried first, then the others in entry order. The first list that qualifies
  // is the only one plotted.
  for (const AnswerEntry& e : entries)
    if (e.symbol == focus && list_series(e)) return series;
  for (const AnswerEntry& e : entries)
    if (e.symbol != focus && list_series(e)) return series;
  return series;
}

// Makes a one-line summary of at most 64 characters around a chosen entry.
std::string answer_summary(const std::vector<AnswerEntry>& entries, const std::string& focus,
                           const std::vector<SeriesSelector>& series) {
  const AnswerEntry* pick = nullptr;
  for (const AnswerEntry& e : entries)
    if (e.symbol == focus) {
      if (entry_value_text(e)) pick = &e;
      break;
    }
  // If the focus has no printable text, the lead scalar series stands in. Component series are
  // skipped because they name a whole list.
  if (!pick && !series.empty() && !series.front().is_component())
    for (const AnswerEntry& e : entries)
      if (e.symbol == series.front().symbol) {
        pick = &e;
        break;
      }
  // build_figure_context returns early on empty entries, so front() always exists here.
  if (!pick) pick = &entries.front();
  std::string s = entry_value_text(*pick).value_or(std::string());

  bool handled = false;
  // A non-numeric pick is paired with the first other numeric entry. When the two texts together
  // pass 60 code points, the numeric text goes first.
  if (!finite_number(pick->value)) {
    for (const AnswerEntry& e : entries) {
      if (e.symbol == pick->symbol || !finite_number(e.value)) continue;
      if (auto t = entry_value_text(e)) {
        s = utf8_count(s) + utf8_count(*t) > 60 ? fill("{};  {}", {*t, s}) : fill("{};  {}", {s, *t});
      }
      handled = true;
      break;
    }
  }
  // A numeric pick gets one companion: the first other entry that has text. It is added only if
  // the pick's text is at most 34 code points and the pair fits in 55; otherwise nothing is added.
  if (!handled) {
    for (const AnswerEntry& e : entries) {
      if (e.symbol == pick->symbol) continue;
      auto t = entry_value_text(e);
      if (!t) continue;
      size_t ns = utf8_count(s);
      if (ns <= 34 && ns + utf8_count(*t) <= 55) s = fill("{};  {}", {s, *t});
      break;
    }
  }
  return truncate_chars(s, 64);
}

// Takes type, meaning and bounds from the spec. The type defaults to "number", and the unit comes
// from the kind.
FigureInput figure_input_of(const Pack& pack, const InputSpec& spec) {
  FigureInput in;
  if (spec.min) in.min = spec.min->value;
  if (spec.max) in.max = spec.max->value;
  in.spec = spec;
  in.symbol = spec.symbol;
  in.meaning = spec.meaning;
  in.type = spec.type.empty() ? std::string("number") : spec.type;
  in.unit = kind_unit(pack, spec.kind);
  // Booleans always offer exactly these two choices, whatever the spec lists.
  if (in.type == "boolean") {
    in.choices = {"true", "false"};
  } else {
    in.choices = spec.choices;
  }
  return in;
}

}  // namespace

std::optional<FigureContext> build_figure_context(const Pack& pack, std::string_view key, const Outcome& answer,
                                                  const InputPairs& request_inputs) {
  FigureContext ctx;
  ctx.entries = answer_entries(pack, key, answer);
  if (ctx.entries.empty()) return std::nullopt;
  const Procedure* proc = find_capability(pack.procedures, key);
  if (proc) {
    ctx.focus = proc->primary;
  } else if (answer.target) {
    ctx.focus = *answer.target;
  }
  ctx.series = plotted_series(ctx.entries, ctx.focus);
  // Shades by the first entry with short text (yes/no, or a string of 1 to 48 code points),
  // skipping symbols ending "_exact" or containing "form".
  for (const AnswerEntry& e : ctx.entries)
    if (short_value_text(e.value) && !e.symbol.ends_with("_exact") && e.symbol.find("form") == std::string::npos) {
      ctx.shading_output = e.symbol;
      break;
    }
  ctx.summary = answer_summary(ctx.entries, ctx.focus, ctx.series);
  if (proc) {
    for (const InputSpec& spec : proc->inputs) ctx.inputs.push_back(figure_input_of(pack, spec));
  } else if (const Relation* rel = find_capability(pack.relations, key)) {
    for (const RelationSymbol& s : rel->symbols) {
      InputSpec spec;
      spec.symbol = s.name;
      spec.kind = s.kind;
      spec.meaning = s.desc;
      spec.type = "number";
      FigureInput in = figure_input_of(pack, spec);
      if (s.sign == "positive" || s.sign == "nonnegative") in.min = 0.0;
      ctx.inputs.push_back(std::move(in));
    }
  }
  ctx.request_inputs = request_inputs;
  return ctx;
}

// Underscores become hyphens, so "ohm_law" gives "ohm-law".
std::string figure_key_of(std::string_view key) {
  std::string out(key);
  for (char& c : out)
    if (c == '_') c = '-';
  return out;
}

// Lists at most the first eight inputs, each value cut to 28 characters. Values with no plain text
// appear as "(list)". Empty inputs give an empty note, so nothing is appended to captions.
std::string inputs_note(const InputPairs& inputs) {
  if (inputs.empty()) return std::string();
  std::vector<std::string> items;
  for (size_t i = 0; i < inputs.size() && i < 8; ++i) {
    std::string text = figure_input_text(inputs[i].second).value_or("(list)");
    items.push_back(fill("{} = {}", {inputs[i].first, truncate_chars(text, 28)}));
  }
  return fill(" Your inputs: {}.", {join(items, ", ")});
}

}  // namespace qz
