// The figures here evaluate the capability again, every time through the request's budget.
#include <algorithm>
#include <cmath>

#include "solve/text.hpp"
#include "text.hpp"
#include "qz/figures/core.hpp"
#include "qz/runtime/float_text.hpp"
#include "qz/figures/plot.hpp"

namespace qz {

using detail::fill;
using detail::join;
using plot_detail::f1;

namespace {

// Curve and category number k picks the class at index k. Roots and heat-map categories are both
// capped at four below, so k stays within 0..3.
const char* const kCurveClasses[] = {"qzp-c", "qzp-c2", "qzp-c3", "qzp-c4"};
const char* const kBarClasses[] = {"qzp-b", "qzp-b2", "qzp-b3", "qzp-b4"};

// Linear scan that returns the first entry with this symbol, or nullptr when there is none. Later
// entries with the same symbol are never seen.
const AnswerEntry* first_entry(const std::vector<AnswerEntry>& entries, std::string_view symbol) {
  for (const auto& e : entries) {
    if (e.symbol == symbol) return &e;
  }
  return nullptr;
}

// A value counts as complex when it is a JSON object holding both "re" and "im" keys. The types of
// those two members are not checked here.
bool is_complex_value(const Json& v) { return v.is_object() && v.find("re") && v.find("im"); }

// One evaluation of the sweep: the swept input value s, and one slot per tracked symbol, in
// tracked order. A slot is empty when that output was missing or not readable as complex.
struct RootSample {
  double s = 0;
  std::vector<std::optional<std::pair<double, double>>> roots;  // one per tracked output
};

// Counts up to the largest r with r*r <= m; for example, 30 gives 5. The loop runs about sqrt(m)
// times, and the caller keeps m at 121 or less.
uint64_t isqrt(uint64_t m) {
  uint64_t r = 0;
  while ((r + 1) * (r + 1) <= m) ++r;
  return r;
}

// The edges of cell i of sorted samples: halfway to each neighbour, mirrored at the ends.
std::pair<double, double> cell_edges(const std::vector<double>& v, size_t i) {
  // Needs a non-empty, sorted v. For example, with v = {1,2,4}, cell 0 spans [0.5,1.5] and cell 2
  // spans [3,5]. A single sample gives a zero-width cell, which the heat map later drops.
  size_t n = v.size();
  double lo = i == 0 ? (n == 1 ? v[0] : v[0] - (v[1] - v[0]) / 2) : (v[i - 1] + v[i]) / 2;
  double hi = i + 1 < n ? (v[i] + v[i + 1]) / 2 : (n == 1 ? v[i] : v[i] + (v[i] - v[i - 1]) / 2);
  return {lo, hi};
}

// Spans the first to the last sample, so v must be sorted and non-empty. A y scale passes from=278
// and to=44 so that larger values sit higher on the page.
PlotScale sample_scale(const std::vector<double>& v, double from, double to) {
  double lo = v.front(), hi = v.back();
  widen_degenerate_range(lo, hi);
  add_range_margin(lo, hi);
  return PlotScale{lo, hi, from, to, false};
}

}  // namespace

// Keeps k evenly spaced indices, always including the first and last. For example, 10 values with
// k=4 keep indices 0, 3, 6 and 9. The input comes back unchanged when it already has k or fewer
// values, or when k < 2.
std::vector<double> thin_samples(const std::vector<double>& values, size_t k) {
  if (values.size() <= k || k < 2) return values;
  std::vector<double> out;
  for (size_t i = 0; i < k; ++i) out.push_back(values[i * (values.size() - 1) / (k - 1)]);
  return out;
}

// The short text of the first output with this symbol serves as the heat map's category key. Equal
// texts count as one category.
std::optional<std::string> output_category_of(const std::vector<AnswerEntry>& outputs,
                                              const std::optional<std::string>& symbol) {
  if (!symbol) return std::nullopt;
  const AnswerEntry* e = first_entry(outputs, *symbol);
  if (e == nullptr) return std::nullopt;
  return short_value_text(e->value);
}

std::optional<FigureSketch> complex_roots_figure(FigureBudget& budget, const FigureContext& context,
                                                 const SweepCandidate* varied) {
  // The first four complex-valued entries, in entry order, become the tracked roots, one curve
  // class each.
  std::vector<std::string> tracked;
  for (const auto& e : context.entries) {
    if (tracked.size() < 4 && is_complex_value(e.value)) tracked.push_back(e.symbol);
  }
  if (tracked.empty()) return std::nullopt;
  // The dashed unit circle is drawn when any entry's meaning mentions "radius" or an entry's
  // symbol is "radius".
  bool unit_circle = std::any_of(context.entries.begin(), context.entries.end(), [](const AnswerEntry& e) {
    return e.meaning.find("radius") != std::string::npos || e.symbol == "radius";
  });
  struct Base {
    std::string symbol;
    double re, im;
  };
  std::vector<Base> bases;
  // first_entry cannot be null here, because sym was taken from the same entries. A value that
  // complex_of_value rejects gets no marker, although its sweep track is still kept.
  for (const auto& sym : tracked) {
    if (auto z = complex_of_value(first_entry(context.entries, sym)->value))
      bases.push_back({sym, z->first, z->second});
  }

  std::vector<std::vector<std::pair<double, double>>> tracks(tracked.size());
  if (varied) {
    // Sample count: 9, or 30% of the remaining evaluations when that is more, then held between 2
    // and 31. For example, left=100 gives 30, left=5 gives 5, and left=0 or 1 gives 2.
    uint64_t left = figure_evaluations_left(budget);
    uint64_t n = std::min<uint64_t>(left, 9);
    n = std::max<uint64_t>(n, static_cast<uint64_t>(0.3 * static_cast<double>(left)));
    if (n < 3) n = 2;
    n = std::min<uint64_t>(n, 31);
    std::vector<double> values = input_sample_values(*varied, static_cast<size_t>(n));
    std::vector<RootSample> samples;
    // The ends are evaluated first, then midpoints. If the budget runs out partway, the samples
    // gathered still span the whole range instead of one end.
    for (size_t i : bisection_order(values.size())) {
      if (budget_exhausted(budget)) break;
      auto answer = evaluate_for_figure(budget, vary_input(context.request_inputs, *varied, values[i]));
      if (!answer) continue;
      auto entries = answer_entries(*budget.pack, budget.key, *answer);
      RootSample sample{values[i], {}};
      for (const auto& sym : tracked) {
        const AnswerEntry* e = first_entry(entries, sym);
        sample.roots.push_back(e ? complex_of_value(e->value) : std::nullopt);
      }
      samples.push_back(std::move(sample));
    }
    // Samples arrive in bisection order. Sorting them by input value makes each track run from low
    // to high input, so the path joins neighbours in order.
    std::stable_sort(samples.begin(), samples.end(),
                     [](const RootSample& a, const RootSample& b) { return a.s < b.s; });
    for (const auto& s : samples) {
      for (size_t k = 0; k < tracked.size(); ++k) {
        // A sample with a missing root is skipped, so that track's path joins the samples on
        // either side of it.
        if (s.roots[k]) tracks[k].push_back(*s.roots[k]);
      }
    }
  }

  // The extent covers the origin, every swept and entered root, and the square [-1,1]² when the
  // circle is shown, so the whole circle stays in view.
  plot_detail::Extent ext;
  ext.add(0, 0);  // the origin is always in view
  for (const auto& t : tracks) {
    for (auto [re, im] : t) ext.add(re, im);
  }
  for (const auto& b : bases) ext.add(b.re, b.im);
  if (unit_circle) ext.add(-1, -1), ext.add(1, 1);
  PlotView view = ext.view();
  // Plot area is x from 96 to 504 and y from 278 (bottom) to 44 (top): the same rectangle as the
  // clip path below.
  PlotScale xs{view.x_lo, view.x_hi, 96, 504, false};
  PlotScale ys{view.y_lo, view.y_hi, 278, 44, false};

  std::string body;
  draw_axes(body, xs, ys, "Real part", "Imaginary part", context.summary);
  body +=
      "<clipPath id=\"CLIPID\"><rect x=\"96\" y=\"44\" width=\"408\" height=\"234\"/></clipPath>"
      "<g clip-path=\"url(#CLIPID)\">";
  if (unit_circle) {
    // The radius is the pixel distance along x from the origin to re=1.
    double ox = map_to_pixel(xs, 0);
    body += "<circle class=\"qzp-c4\" stroke-dasharray=\"5 4\" cx=\"" + f1(ox) + "\" cy=\"" + f1(map_to_pixel(ys, 0)) +
            "\" r=\"" + f1(map_to_pixel(xs, 1) - ox) + "\"/>";
  }
  for (size_t k = 0; k < tracks.size(); ++k) {
    std::vector<PathPoint> points;
    for (auto [re, im] : tracks[k]) points.push_back({true, re, im});
    std::string d = svg_path_data(points, xs, ys);
    // Empty path data, for example from a track with no samples, adds no path element.
    if (!d.empty()) body += std::string("<path class=\"") + kCurveClasses[k] + "\" d=\"" + d + "\"/>";
  }
  body += "</g>";
  // Each label at its written place (right of its marker, the later ones lower) unless it would
  // leave the figure or cover a text or another marker; then the first free place around its
  // marker: left of it (anchored at the label's end), centred under or over it, or on a row
  // further off.
  std::vector<TextBox> markers;
  // Every marker box is built before any label is placed. Each label can then avoid all other
  // markers, including those drawn after it.
  for (const Base& b : bases) markers.push_back(box_around(map_to_pixel(xs, b.re), map_to_pixel(ys, b.im), 7));
  const TextStyle style = text_style_of_class("qzp-mt");
  std::vector<std::string> given;
  for (size_t j = 0; j < bases.size(); ++j) {
    const Base& b = bases[j];
    double px = map_to_pixel(xs, b.re);
    double py = map_to_pixel(ys, b.im);
    std::string text = fill("{} = {}", {b.symbol, complex_text(b.re, b.im)});
    // Recomputed for each label from the body as it stands, so axes and earlier labels count as
    // taken. Every marker except this label's own is added as well.
    std::vector<TextBox> taken = occupied_boxes(body);
    for (size_t k = 0; k < markers.size(); ++k)
      if (k != j) taken.push_back(markers[k]);
    // The written spot is 9px right of the marker and 8px above it, with each later label 16px
    // lower; for example, j=2 starts at py+24.
    LabelSpot written{px + 9, py - 8 + 16 * static_cast<double>(j), TextAnchor::Start};
    LabelSpot at = place_label(text, style, written, spots_around(px, py, 6, py - 8, style), taken, markers[j]);
    body += "<circle class=\"qzp-m\" cx=\"" + f1(px) + "\" cy=\"" + f1(py) + "\" r=\"6\"/>";
    body += "<text class=\"qzp-mt\" x=\"" + f1(at.x) + "\" y=\"" + f1(at.y) + "\"" + anchor_attribute(at.anchor) +
            ">" + xml_escape(text) + "</text>";
    given.push_back(text);
  }

  // The title names the varied input only when a sweep was requested.
  std::string title = varied ? fill("The roots in the complex plane as {} varies", {candidate_name(*varied)})
                             : std::string("The roots in the complex plane");
  std::string caption = fill("Your inputs give {}.", {join(given, ", ")});
  if (varied) {
    auto [lo, hi] = varied_input_range(*varied);
    caption += fill(" The lines trace each root as {} runs from {} to {} (the other inputs as entered).",
                    {candidate_name(*varied), format_sig(lo, 4), format_sig(hi, 4)});
  }
  if (unit_circle) caption += " Dashed: the unit circle.";
  return FigureSketch{title, body, caption};
}

std::optional<FigureSketch> grid_heat_map(FigureBudget& budget, const FigureContext& context,
                                          const SweepCandidate& first, const SweepCandidate& second) {
  // The heat map colours cells by one watched output. Without one, there is no figure.
  if (!first.shading_output) return std::nullopt;
  const std::string& watched = *first.shading_output;
  // Grid budget: 25 evaluations, or 60% of what is left when that is more, capped at 121. For
  // example, left=100 gives m=60, side 7 and k=7, while left=20 gives m=20, side 4, and no figure.
  uint64_t left = figure_evaluations_left(budget);
  uint64_t sixty = static_cast<uint64_t>(0.6 * static_cast<double>(left));
  uint64_t m = std::min<uint64_t>(std::max<uint64_t>(std::min<uint64_t>(left, 25), sixty), 121);
  uint64_t side = isqrt(m);
  if (side < 5) return std::nullopt;
  size_t k = static_cast<size_t>(std::min<uint64_t>(side, 11));
  // Asks for k-1 points, which may grow to k when the entered value is added, then trims to k.
  // List, step or integer inputs can still yield fewer than k points.
  std::vector<double> a = thin_samples(input_sample_values(first, k - 1), k);
  std::vector<double> b = thin_samples(input_sample_values(second, k - 1), k);

  struct Cell {
    size_t i, j, category;
  };
  std::vector<Cell> cells;
  std::vector<std::string> categories;
  // Rows (second input) form the outer loop and columns (first input) the inner loop, with one
  // evaluation per cell. Cells whose evaluation fails or lacks the watched output stay blank.
  for (size_t j = 0; j < b.size(); ++j) {
    for (size_t i = 0; i < a.size(); ++i) {
      auto inputs = vary_input(vary_input(context.request_inputs, first, a[i]), second, b[j]);
      auto answer = evaluate_for_figure(budget, inputs);
      if (!answer) continue;
      auto entries = answer_entries(*budget.pack, budget.key, *answer);
      auto category = output_category_of(entries, watched);
      if (!category) continue;
      // Categories are numbered in the order first seen, which fixes their colour and legend
      // order. A fifth distinct category abandons the figure.
      auto it = std::find(categories.begin(), categories.end(), *category);
      if (it == categories.end()) {
        if (categories.size() == 4) return std::nullopt;  // too many answers to colour apart
        categories.push_back(*category);
        it = categories.end() - 1;
      }
      cells.push_back({i, j, static_cast<size_t>(it - categories.begin())});
    }
  }
  // A figure needs at least two categories and at least eight coloured cells.
  if (categories.size() < 2 || cells.size() <= 7) return std::nullopt;

  PlotScale xs = sample_scale(a, 96, 504);
  PlotScale ys = sample_scale(b, 278, 44);
  std::string body;
  for (const auto& c : cells) {
    auto [left_x, right_x] = cell_edges(a, c.i);
    auto [lower, upper] = cell_edges(b, c.j);
    // Edge cells are clamped to the plot area. A cell with no width or height after clamping is
    // not drawn.
    double x0 = std::max(map_to_pixel(xs, left_x), 96.0);
    double x1 = std::min(map_to_pixel(xs, right_x), 504.0);
    double y0 = std::max(map_to_pixel(ys, upper), 44.0);
    double y1 = std::min(map_to_pixel(ys, lower), 278.0);
    if (x1 > x0 && y1 > y0) {
      body += std::string("<rect class=\"") + kBarClasses[c.category] + "\" x=\"" + f1(x0) + "\" y=\"" + f1(y0) +
              "\" width=\"" + f1(x1 - x0) + "\" height=\"" + f1(y1 - y0) + "\"/>";
    }
  }
  draw_axes(body, xs, ys, input_axis_label(first), input_axis_label(second), context.summary);
  // A ring with a dot inside marks where both entered input values fall on the grid.
  std::string px = f1(map_to_pixel(xs, first.value));
  std::string py = f1(map_to_pixel(ys, second.value));
  body += "<circle class=\"qzp-k\" cx=\"" + px + "\" cy=\"" + py + "\" r=\"8\"/>";
  body += "<circle class=\"qzp-m\" cx=\"" + px + "\" cy=\"" + py + "\" r=\"4\"/>";
  std::vector<LegendItem> legend;
  for (size_t c = 0; c < categories.size(); ++c) legend.push_back({categories[c], kBarClasses[c]});
  legend_entry(body, legend);

  std::string label = capitalize_first(answer_value_label(context.entries, watched));
  std::string title =
      fill("{} over {} and {}", {truncate_chars(label, 50), candidate_name(first), candidate_name(second)});
  // The caption reports the filled cells out of the a×b grid, and the entered inputs' own
  // category, or nothing when that output is absent.
  std::string caption = fill(
      "{} for {} {} x {} combinations of {} and {} around your inputs (the other inputs as entered); the ring marks "
      "your inputs, which give {}. Blank cells admit no answer.",
      {label, std::to_string(cells.size()), std::to_string(a.size()), std::to_string(b.size()), candidate_name(first),
       candidate_name(second), output_category_of(context.entries, watched).value_or("")});
  return FigureSketch{title, body, caption};
}

}  // namespace qz
