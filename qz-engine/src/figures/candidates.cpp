// The inputs a figure may vary: every number input, vector or matrix entry and number
// written inside a text, probed with a few values to keep those the answer reacts to.
#include <algorithm>
#include <cmath>
#include <string>

#include "solve/text.hpp"
#include "qz/solve/coerce.hpp"
#include "qz/figures/core.hpp"

namespace qz {

using detail::fill;

namespace {

// Cap on the number of candidates gathered before pruning and probing.
constexpr size_t kMaxCandidates = 10;

SweepCandidate base_candidate(const std::string& name, double value, std::string label) {
  SweepCandidate c;
  c.symbol = name;
  c.value = value;
  c.label = std::move(label);
  return c;
}

// Numbers written inside a text: runs of at most 6 digits that are not part of a decimal.
void text_candidates(const std::string& name, const std::string& text, std::vector<SweepCandidate>& out) {
  // Long texts and texts that read as a truth assignment or a logic formula give no candidates;
  // any other text gives at most two numbers.
  if (text.size() > 400 || read_truth_assignment(text) || parse_logic_formula(text)) return;
  int found = 0;
  size_t i = 0;
  while (i < text.size() && found < 2) {
    if (text[i] < '0' || text[i] > '9') {
      ++i;
      continue;
    }
    size_t start = i;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i;
    // In "3.14", "3" comes before a decimal and "14" follows a point, so both are skipped. A run
    // of more than six digits, such as 1234567, is skipped too.
    bool after_point = start > 0 && text[start - 1] == '.';
    bool before_decimal = i + 1 < text.size() && text[i] == '.' && text[i + 1] >= '0' && text[i + 1] <= '9';
    if (after_point || before_decimal || i - start > 6) continue;
    // At most six digits, so stod always succeeds here.
    double v = std::stod(text.substr(start, i - start));
    SweepCandidate c = base_candidate(
        name, v, fill("the number {} in {} ({})", {std::to_string(static_cast<int64_t>(v)), name, truncate_chars(text, 24)}));
    c.integer = true;
    // A run of digits is never negative, so the lower bound is 0.
    c.lower = 0.0;
    // The span [start, i) marks where the digits sit in the text.
    c.text_span = TextSpan{text, start, i};
    out.push_back(std::move(c));
    ++found;
  }
}

}  // namespace

std::vector<SweepCandidate> build_sweep_candidates(const InputPairs& inputs, const FigureContext& ctx,
                                                   const FigureBudget& budget) {
  // a holds number inputs, b holds vector entries and numbers in texts, c holds matrix entries,
  // and nodes holds graph node names from edges inputs.
  std::vector<SweepCandidate> a, b, c;
  std::vector<std::string> nodes;
  for (const auto& [name, value] : inputs) {
    const FigureInput* in = find_figure_input(ctx, name);
    if (!in) continue;
    std::string label = input_label(*in);
    if (in->type == "number" || in->type == "integer") {
      auto text = figure_input_text(value);
      auto read = text ? read_number_with_unit(*text) : std::nullopt;
      if (!read) continue;
      double v = read->first;
      SweepCandidate cand = base_candidate(name, v, label);
      cand.lower = in->min;
      cand.upper = in->max;
      if (in->type == "number") {
        cand.written_unit = read->second;
        // The unit written with the number wins; without one, the input's declared unit is used.
        cand.unit = read->second.empty() ? in->unit : read->second;
      } else {
        // Integer inputs written with a unit, above 1e15 in size, or fractional are skipped.
        if (!read->second.empty() || std::fabs(v) > 1e15 || v != std::trunc(v)) continue;
        cand.integer = true;
      }
      a.push_back(std::move(cand));
    } else if (in->type == "vector") {
      auto arg = coerce_input(in->spec, value);
      if (!arg || arg->type() != ArgValue::Type::Vector) continue;
      const std::vector<double>& xs = arg->as_vector();
      // Vectors longer than 64 are skipped; only their first six entries become candidates.
      if (xs.empty() || xs.size() > 64) continue;
      for (size_t i = 0; i < xs.size() && i < 6; ++i) {
        SweepCandidate cand = base_candidate(name, xs[i], fill("{}, entry {}", {label, std::to_string(i + 1)}));
        cand.entry = true;
        cand.entry_index = i;
        cand.unit = in->unit;
        cand.all_values = xs;
        b.push_back(std::move(cand));
      }
    } else if (in->type == "matrix") {
      auto arg = coerce_input(in->spec, value);
      if (!arg || arg->type() != ArgValue::Type::Matrix) continue;
      const Matrix& rows = arg->as_matrix();
      if (rows.empty() || rows[0].empty()) continue;
      size_t cols = rows[0].size();
      // Matrices of more than 400 entries are skipped. The first four entries are taken in row
      // order; for 3 columns, k=3 is labelled row 2 column 1.
      if (rows.size() * cols > 400) continue;
      std::vector<double> all;
      for (const auto& row : rows) all.insert(all.end(), row.begin(), row.end());
      for (size_t k = 0; k < all.size() && k < 4; ++k) {
        SweepCandidate cand = base_candidate(
            name, all[k], fill("{}, row {} column {}", {label, std::to_string(k / cols + 1), std::to_string(k % cols + 1)}));
        cand.entry = true;
        cand.entry_index = k;
        cand.matrix = true;
        cand.columns = cols;
        cand.unit = in->unit;
        cand.all_values = all;
        c.push_back(std::move(cand));
      }
    } else if (in->type == "text") {
      if (auto text = figure_input_text(value)) text_candidates(name, *text, b);
    } else if (in->type == "edges") {
      auto arg = coerce_input(in->spec, value);
      if (!arg || arg->type() != ArgValue::Type::Edges) continue;
      const auto& edges = arg->as_edges();
      // Node names from the first 200 edges, each kept once, in order of first appearance.
      for (size_t i = 0; i < edges.size() && i < 200; ++i)
        for (const std::string* node : {&edges[i].u, &edges[i].v})
          if (std::find(nodes.begin(), nodes.end(), *node) == nodes.end()) nodes.push_back(*node);
    }
  }

  // Number inputs come first, then up to 8 of b while the total is below ten: 7 numbers let 3 from
  // b in. Matrix entries are used only when nothing else was found.
  std::vector<SweepCandidate> out = std::move(a);
  if (out.size() < kMaxCandidates) {
    size_t take = std::min<size_t>(kMaxCandidates - out.size(), 8);
    for (size_t i = 0; i < b.size() && i < take; ++i) out.push_back(std::move(b[i]));
  }
  if (out.empty()) out = std::move(c);
  if (out.size() > kMaxCandidates) out.resize(kMaxCandidates);
  if (!nodes.empty())
    std::erase_if(out, [&](const SweepCandidate& cand) { return !may_vary_input(nodes, ctx.inputs, cand); });
  // At most a tenth of the evaluations left, and at least one, survive to probing: 45 evaluations
  // left keep 4.
  size_t keep = std::max<uint64_t>(1, figure_evaluations_left(budget) / 10);
  if (out.size() > keep) out.resize(keep);
  return out;
}

namespace {

// Values to try for one candidate. A step, when set, is copied onto the candidate if this set is
// the one accepted.
struct ProbeSet {
  std::optional<double> step;
  std::vector<double> values;
  int tag = 0;  // 0 plain, 1 wide, 2 logarithmic, 3 neighbourhood scan
};

// base_values runs parallel to series, and base_texts runs parallel to categorical; probe results
// are compared against them index by index.
struct Tracked {
  std::vector<SeriesSelector> series;
  std::vector<std::optional<double>> base_values;
  std::vector<std::string> categorical;
  std::vector<std::optional<std::string>> base_texts;
};

Tracked tracked_quantities(const FigureContext& ctx) {
  Tracked t;
  // When the context's first series is a component, every context series is tracked; otherwise up
  // to 12 outputs with finite numeric values are.
  if (!ctx.series.empty() && ctx.series.front().is_component()) {
    t.series = ctx.series;
  } else {
    for (const AnswerEntry& e : ctx.entries)
      if (finite_number(e.value) && t.series.size() < 12) t.series.push_back(SeriesSelector::output(e.symbol));
  }
  for (const SeriesSelector& s : t.series) t.base_values.push_back(series_value(ctx.entries, s));
  auto listed = [&](const std::string& s) {
    return std::find(t.categorical.begin(), t.categorical.end(), s) != t.categorical.end();
  };
  // The shading output comes first, then outputs with a short text, skipping "_exact" symbols and
  // repeats, up to four in all.
  if (ctx.shading_output) t.categorical.push_back(*ctx.shading_output);
  for (const AnswerEntry& e : ctx.entries) {
    if (t.categorical.size() >= 4) break;
    if (!short_value_text(e.value) || e.symbol.ends_with("_exact") || listed(e.symbol)) continue;
    t.categorical.push_back(e.symbol);
  }
  if (t.categorical.size() > 4) t.categorical.resize(4);
  for (const std::string& sym : t.categorical) {
    std::optional<std::string> text;
    // The first entry with the symbol gives the text; a missing entry leaves it empty.
    for (const AnswerEntry& e : ctx.entries)
      if (e.symbol == sym) {
        text = short_value_text(e.value);
        break;
      }
    t.base_texts.push_back(std::move(text));
  }
  return t;
}

std::vector<ProbeSet> probe_sets(const SweepCandidate& c) {
  std::vector<ProbeSet> sets;
  const double v = c.value;
  const bool in_text = c.text_span.has_value();
  // Relative spreads of ±40%, ±10% and ±1%: v=5 gives {3,7}, {4.5,5.5} and {4.95,5.05}.
  if (!c.integer && v != 0) {
    sets.push_back({std::nullopt, {0.6 * v, 1.4 * v}, 0});
    sets.push_back({std::nullopt, {0.9 * v, 1.1 * v}, 0});
    sets.push_back({std::nullopt, {0.99 * v, 1.01 * v}, 0});
  } else if (!c.integer) {
    // At zero a relative spread would be empty, so fixed offsets are used.
    sets.push_back({std::nullopt, {-0.5, 0.5}, 0});
    sets.push_back({std::nullopt, {-0.05, 0.05}, 0});
  } else {
    // For integers: v=20 gives w=8, hence {12,28}, then {19,21}, {18,22} and so on up to {14,26}.
    double w = std::max(std::round(0.4 * std::fabs(v)), 1.0);
    for (double d : {w, 1.0, 2.0, 3.0, 4.0, 6.0}) sets.push_back({std::nullopt, {v - d, v + d}, 0});
  }
  // Whole and half values up to 50 that are neither entries nor in a text also get sets with steps
  // of 0.5 and 1.
  if (!c.integer && std::fabs(v) <= 50 && 2 * v == std::trunc(2 * v) && !c.entry && !in_text) {
    sets.push_back({0.5, {v - 0.5, v + 0.5}, 0});
    sets.push_back({1.0, {v - 1, v + 1}, 0});
  }
  if (!c.integer) {
    // The wide set spans ±2|v|, or ±3 at zero.
    double w = v == 0 ? 3.0 : 2 * std::fabs(v);
    sets.push_back({std::nullopt, {v - w, v + w}, 1});
  }
  // The logarithmic set is made only for positive values that are not in a text or a matrix.
  if (!c.integer && v > 0 && !in_text && !c.matrix) sets.push_back({std::nullopt, {v / 10, 10 * v, v / 3, 3 * v}, 2});
  // An integer scalar of size 10 or more gets a scan outward from v, alternating v-k and v+k for k
  // up to 40.
  if (c.integer && std::fabs(v) >= 10 && !c.entry && !in_text) {
    ProbeSet scan{std::nullopt, {}, 3};
    for (int k = 1; k <= 40; ++k) {
      scan.values.push_back(v - k);
      scan.values.push_back(v + k);
    }
    sets.push_back(std::move(scan));
  }
  return sets;
}

// Whole-number range within which an integer candidate is probed.
std::pair<double, double> integer_probe_range(const SweepCandidate& c) {
  const double v = c.value;
  double lo, hi;
  // Values of 10 or more are probed within ±20. Otherwise w = max(ceil(0.75|v|), 4): v=3 gives
  // [0,7], with the lower end held at 0, and v=-2 gives [-6,2].
  if (v >= 10) {
    lo = v - 20;
    hi = v + 20;
  } else {
    double w = std::max(std::ceil(0.75 * std::fabs(v)), 4.0);
    lo = v >= 0 && v - w <= 0 ? 0 : v - w;
    hi = v + w;
  }
  if (c.lower) lo = std::max(lo, *c.lower);
  if (c.upper) hi = std::min(hi, *c.upper);
  // Bounds that leave an empty range are widened to four units above the lower end.
  if (!(lo < hi)) hi = lo + 4;
  return {lo, hi};
}

double reaction(std::optional<double> base, std::optional<double> seen) {
  if (!base || !seen) return 0.0;
  // A symmetric relative change between 0 and 1: base 2 and seen 3 give 1/5 = 0.2. The tiny term
  // keeps 0/0 from occurring when both values are zero.
  return std::fabs(*seen - *base) / (std::fabs(*base) + std::fabs(*seen) + 1e-300);
}

struct Ranked {
  SweepCandidate cand;
  double sensitivity = 0.0;
};

// Probes one candidate; the accepted candidate with its sensitivity, or nothing.
std::optional<Ranked> probe_candidate(SweepCandidate cand, const Tracked& t, const FigureContext& ctx,
                                      FigureBudget& budget) {
  auto [range_lo, range_hi] = integer_probe_range(cand);
  uint64_t made = 0;
  for (const ProbeSet& set : probe_sets(cand)) {
    // The whole candidate is dropped once fewer than 3 evaluations remain, or after 14 attempts,
    // though the scan set ignores the attempt count.
    if (figure_evaluations_left(budget) < 3 || (set.tag != 3 && made >= 14)) return std::nullopt;
    std::vector<std::vector<std::optional<double>>> seen_values;
    std::vector<std::vector<std::optional<std::string>>> seen_texts;
    for (double x : set.values) {
      // Integer probes outside the range, or equal to the entered value, are skipped without cost.
      if (cand.integer && set.tag <= 2 && (x < range_lo || x > range_hi || x == cand.value)) continue;
      if (set.tag == 3) {
        // The scan stops after 8 answers or when evaluations run low; values outside the bounds
        // are skipped.
        if (seen_values.size() >= 8 || figure_evaluations_left(budget) < 3) break;
        if ((cand.lower && x < *cand.lower) || (cand.upper && x > *cand.upper)) continue;
      }
      // Every attempt counts toward the limit of 14, including ones that give no answer.
      ++made;
      auto answer = evaluate_for_figure(budget, vary_input(ctx.request_inputs, cand, x));
      if (!answer) continue;
      std::vector<AnswerEntry> entries = answer_entries(*budget.pack, budget.key, *answer);
      std::vector<std::optional<double>> values;
      for (const SeriesSelector& s : t.series) values.push_back(series_value(entries, s));
      std::vector<std::optional<std::string>> texts;
      for (const std::string& sym : t.categorical) {
        std::optional<std::string> text;
        for (const AnswerEntry& e : entries)
          if (e.symbol == sym) {
            text = short_value_text(e.value);
            break;
          }
        texts.push_back(std::move(text));
      }
      seen_values.push_back(std::move(values));
      seen_texts.push_back(std::move(texts));
    }
    // A set that produced no answer moves on to the next set.
    if (seen_values.empty()) continue;

    std::vector<double> per_series(t.series.size(), 0.0);
    for (const auto& values : seen_values)
      for (size_t s = 0; s < t.series.size(); ++s)
        per_series[s] = std::max(per_series[s], reaction(t.base_values[s], values[s]));
    double largest = per_series.empty() ? 0.0 : *std::max_element(per_series.begin(), per_series.end());
    std::optional<size_t> changed_text;
    // The first categorical output whose text changed in any probe. That change adds 1, so it
    // outranks any numeric reaction, which is at most 1.
    for (size_t k = 0; k < t.categorical.size() && !changed_text; ++k)
      for (const auto& texts : seen_texts)
        if (texts[k] != t.base_texts[k]) {
          changed_text = k;
          break;
        }
    double sensitivity = largest + (changed_text ? 1.0 : 0.0);
    // The first set reaching a sensitivity above 1e-9 decides the candidate; later sets are not
    // tried.
    if (!(sensitivity > 1e-9)) continue;

    cand.step = set.step;
    cand.wide = set.tag == 1;
    cand.log_scale = set.tag == 2;
    cand.neighbourhood = set.tag == 3;
    bool lead_sensitive = false;
    if (!ctx.series.empty())
      for (size_t s = 0; s < t.series.size(); ++s)
        if (t.series[s] == ctx.series.front() && per_series[s] > 1e-9) lead_sensitive = true;
    // The context's series are kept when the first one is a component or reacted. Otherwise the
    // single most reactive series is used, with ties going to the later one.
    if (!ctx.series.empty() && (ctx.series.front().is_component() || lead_sensitive)) {
      cand.series = ctx.series;
    } else {
      std::optional<size_t> best;
      for (size_t s = 0; s < per_series.size(); ++s)
        if (per_series[s] > 1e-9 && (!best || per_series[s] >= per_series[*best])) best = s;
      cand.series.clear();
      if (best) cand.series.push_back(t.series[*best]);
    }
    // The output whose text changed becomes the shading output; without such a change, the
    // context's shading output is kept.
    cand.shading_output = changed_text ? std::optional<std::string>(t.categorical[*changed_text]) : ctx.shading_output;
    return Ranked{std::move(cand), sensitivity};
  }
  return std::nullopt;
}

}  // namespace

std::vector<SweepCandidate> rank_sweep_candidates(std::vector<SweepCandidate> cands, const FigureContext& ctx,
                                                  FigureBudget& budget) {
  uint64_t left = figure_evaluations_left(budget);
  // With 9 or fewer evaluations left, nothing is probed: the first candidate is returned with the
  // context's series.
  if (left <= 9) {
    if (cands.empty()) return {};
    SweepCandidate c = std::move(cands.front());
    c.series = ctx.series;
    c.shading_output = ctx.shading_output;
    const double v = c.value;
    if (c.integer && !c.entry && !c.text_span && v >= 16 && left <= 2) {
      // A few evaluations spread multiplicatively below the entered value.
      std::vector<double> values;
      double floor_value = c.lower.value_or(0.0);
      for (double f : {0.5, 0.25, 0.75, 0.125, 0.375, 0.0625, 0.875, 0.03125}) {
        // For v=100 and no lower bound this gives 50, 25, 75, 13, 38, 6, 88 and 3, since
        // std::round takes halves away from zero.
        double x = std::round(f * v);
        if (x >= floor_value && x < v && std::find(values.begin(), values.end(), x) == values.end())
          values.push_back(x);
      }
      c.values = std::move(values);
      c.log_scale = true;
    } else if (!c.integer && v != 0 && left <= 5) {
      // Two values at ±30% when at most 5 evaluations remain.
      c.values = std::vector<double>{0.7 * v, 1.3 * v};
    }
    return {std::move(c)};
  }

  Tracked t = tracked_quantities(ctx);
  std::vector<Ranked> ranked;
  for (SweepCandidate& cand : cands) {
    // Candidates not reached once evaluations run low are dropped unprobed.
    if (figure_evaluations_left(budget) < 3) break;
    if (auto r = probe_candidate(std::move(cand), t, ctx, budget)) ranked.push_back(std::move(*r));
  }
  // A stable sort, so candidates with equal sensitivity keep the order in which they were built.
  std::stable_sort(ranked.begin(), ranked.end(),
                   [](const Ranked& x, const Ranked& y) { return x.sensitivity > y.sensitivity; });
  std::vector<SweepCandidate> out;
  out.reserve(ranked.size());
  for (Ranked& r : ranked) out.push_back(std::move(r.cand));
  return out;
}

}  // namespace qz
