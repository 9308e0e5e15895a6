// The drawing half of a sweep: whether the samples are worth a figure, the curves, the
// shading and the mark of the entered value, and the title and caption with their notes.
#include <algorithm>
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

// A unit is shown unless it is empty or "1".
bool unit_counts(const std::string& unit) { return !unit.empty() && unit != "1"; }

// A sample counts when it carries a shading label or at least one series value.
bool is_useful(const SweepSample& s) {
  return s.label || std::any_of(s.values.begin(), s.values.end(), [](const auto& v) { return v.has_value(); });
}

const AnswerEntry* entry_of(const std::vector<AnswerEntry>& entries, const std::string& symbol) {
  for (const AnswerEntry& e : entries)
    if (e.symbol == symbol) return &e;
  return nullptr;
}

// Gives an empty string when no entry has the symbol or its unit is not shown.
std::string unit_of(const std::vector<AnswerEntry>& entries, const std::string& symbol) {
  const AnswerEntry* e = entry_of(entries, symbol);
  return e && unit_counts(e->unit) ? e->unit : std::string();
}

// Decides whether the samples justify a figure, then builds the curves, the shading bands and the
// marker over the plotted range, and writes the title and caption. It gives nullopt when there are
// too few answered samples, or when every value is flat and there is no shading.
std::optional<FigureSketch> assemble(const FigureContext& ctx, const SweepCandidate& cand, const SweepSamples& data) {
  const std::vector<SweepSample>& samples = data.samples;
  const std::vector<AnswerEntry>& entries = ctx.entries;
  // Integer or stepped sweeps need two answered samples; continuous ones need three.
  const bool discrete = cand.integer || cand.step.has_value();

  size_t useful = 0;
  double xa = 0, xb = 0;
  std::vector<double> ys;
  std::vector<std::string> labels;  // distinct, in order of first appearance
  bool any_label = false, labels_differ = false;
  std::optional<std::string> first_label;
  for (const SweepSample& s : samples) {
    if (!is_useful(s)) continue;
    // xa and xb are the first and last answered x in sample order. They bound the answered span
    // only when the samples come sorted by x, as sample_sweep leaves them.
    if (useful == 0) xa = s.x;
    xb = s.x;
    ++useful;
    for (const auto& v : s.values)
      if (v) ys.push_back(*v);
    if (s.label) {
      any_label = true;
      if (!first_label) first_label = s.label;
      // labels_differ records whether any label differs from the first one; labels keeps each
      // distinct label once.
      if (*s.label != *first_label) labels_differ = true;
      if (std::find(labels.begin(), labels.end(), *s.label) == labels.end()) labels.push_back(*s.label);
    }
  }
  if (useful < (discrete ? 2u : 3u)) return std::nullopt;
  bool flat = true;
  if (!ys.empty()) {
    auto [lo, hi] = std::minmax_element(ys.begin(), ys.end());
    // The values are flat when their spread is within 1e-12 of the larger magnitude. For example,
    // 2 and 2 + 1e-13 are flat, and all zeros are flat. With no values at all, flat stays true.
    flat = *hi - *lo <= std::max(std::fabs(*hi), std::fabs(*lo)) * 1e-12;
  }
  // Shading needs two to four distinct labels.
  const bool shaded = any_label && labels.size() <= 4 && labels_differ;
  if (flat && !shaded) return std::nullopt;

  double x_lo = xa, x_hi = xb;
  // The range grows to include the entered value, unless it is NaN, so that the marker lies on the
  // axis.
  if (!std::isnan(cand.value)) {
    x_lo = std::min(xa, cand.value);
    x_hi = std::max(xb, cand.value);
  }
  std::vector<const SweepSample*> kept;
  // Unanswered samples inside the range are kept, so the curves get breaks there.
  for (const SweepSample& s : samples)
    if (s.x >= x_lo && s.x <= x_hi) kept.push_back(&s);

  const bool has_selectors = !cand.series.empty();
  std::vector<LineSeries> lines;
  if (!flat && has_selectors) {
    for (size_t k = 0; k < cand.series.size(); ++k) {
      LineSeries line;
      line.name = selector_name(cand.series[k]);
      size_t present = 0;
      for (const SweepSample* s : kept) {
        // A sample with fewer values than series has no point for the extra series; an absent
        // point is stored with y = 0 and its presence flag cleared.
        std::optional<double> v = k < s->values.size() ? s->values[k] : std::nullopt;
        line.points.push_back({v.has_value(), s->x, v.value_or(0.0)});
        present += v.has_value();
      }
      // A series with fewer than two present points is left out.
      if (present >= 2) lines.push_back(std::move(line));
    }
  }
  std::vector<BandSample> bands;
  if (shaded)
    for (const SweepSample* s : kept) bands.push_back({s->x, s->label});

  std::string y_label;
  if (!lines.empty()) {
    const SeriesSelector& first = cand.series.front();
    // A single curve uses the full series label. When that label has 35 or more characters, the
    // selector name plus its unit is used instead.
    if (cand.series.size() == 1 || lines.size() == 1) {
      y_label = series_label(entries, first);
      if (utf8_count(y_label) >= 35) {
        y_label = selector_name(first);
        std::string unit = unit_of(entries, first.symbol);
        if (!unit.empty()) y_label += fill(" ({})", {unit});
      }
    } else {
      // Several curves share the axis title "Value", with the first selector's unit when that
      // selector is not a component.
      std::string unit = first.is_component() ? std::string() : unit_of(entries, first.symbol);
      y_label = unit.empty() ? "Value" : fill("Value ({})", {unit});
    }
  }

  // The marker needs the first series' value in the entered answer and a curve that is not flat.
  std::optional<double> y0 = has_selectors ? series_value(entries, cand.series.front()) : std::nullopt;
  ChartMarker marker;
  if (!flat && y0) marker = {true, cand.value, *y0};
  const std::string name = candidate_name(cand);
  const std::string value_text = format_sig(cand.value, 4);
  std::string marker_text =
      has_selectors && marker.present
          ? fill("{} = {} at {} = {}", {selector_name(cand.series.front()), format_sig(marker.y, 4), name, value_text})
          : fill("your {} = {}", {name, value_text});

  FigureSketch sketch;
  sketch.body = line_chart(lines, bands, x_lo, x_hi, input_axis_label(cand), y_label, marker, marker_text, ctx.summary,
                           discrete, cand.log_scale, cand.integer);

  // The quantity is the first series' full label when curves are drawn, otherwise the shading
  // output's label, otherwise empty.
  std::string quantity;
  if (has_selectors && !flat) {
    quantity = series_label_in_full(entries, cand.series.front());
  } else if (cand.shading_output) {
    quantity = answer_value_label(entries, *cand.shading_output);
  }
  sketch.title = fill("{} as {} varies", {capitalize_first(truncate_chars(strip_paren_suffix(quantity), 60)),
                                           decapitalize(truncate_chars(cand.label, 50))});

  const std::string unit = unit_counts(cand.unit) ? " " + cand.unit : std::string();
  // The caption's range is the answered span xa..xb, not the plotted range widened to the entered
  // value.
  std::string caption = fill("{} as {} runs from {} to {}{}, every other input as you entered it ({} solutions).",
                             {capitalize_first(strip_paren_suffix(quantity)), name, format_sig(xa, 4),
                              format_sig(xb, 4), unit, std::to_string(useful)});
  // Counts the unanswered samples inside the plotted range; the text reports them out of every
  // kept sample.
  size_t gaps = static_cast<size_t>(std::count_if(kept.begin(), kept.end(), [](const SweepSample* s) { return !is_useful(*s); }));
  if (gaps > 0)
    caption += fill(" Values in this range where the inputs admit no answer ({} of {}) are left out.",
                    {std::to_string(gaps), std::to_string(kept.size())});
  // Counts the x values that were skipped for taking too long and fall inside the plotted range.
  size_t slow = static_cast<size_t>(
      std::count_if(data.slow.begin(), data.slow.end(), [&](double x) { return x >= x_lo && x <= x_hi; }));
  if (slow > 0)
    caption += fill(" {} value{} that would take too long to compute here {} left out.",
                    {std::to_string(slow), slow == 1 ? "" : "s", slow == 1 ? "is" : "are"});
  if (marker.present)
    caption += fill(" Marked: your {} = {}{} gives {} = {}.",
                    {name, value_text, unit, selector_name(cand.series.front()), format_sig(marker.y, 4)});
  if (shaded) {
    // Because shaded already implies at most four labels, every distinct label is listed.
    std::vector<std::string> shown(labels.begin(), labels.begin() + std::min<size_t>(labels.size(), 4));
    caption += fill(" Shaded by {}: {}.", {decapitalize(answer_value_label(entries, *cand.shading_output)), join(shown, ", ")});
  }
  sketch.caption = std::move(caption);
  return sketch;
}

}  // namespace

std::optional<FigureSketch> sweep_figure(FigureBudget& budget, const FigureContext& ctx, const SweepCandidate& cand,
                                         uint64_t n) {
  // With neither series nor a shading output there is nothing to plot, so no sampling is done;
  // otherwise n is passed on to the sampler.
  if (cand.series.empty() && !cand.shading_output) return std::nullopt;
  return assemble(ctx, cand, sample_sweep(budget, ctx, cand, n));
}

// Draws from samples obtained elsewhere, without evaluating anything.
std::optional<FigureSketch> sweep_figure_from_samples(const FigureContext& ctx, const SweepCandidate& cand,
                                                      const SweepSamples& data) {
  return assemble(ctx, cand, data);
}

}  // namespace qz
