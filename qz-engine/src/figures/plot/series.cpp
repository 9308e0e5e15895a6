/*
 * Builds titled SVG figure sketches from a request's numeric answers, each with a title, a drawn
 * body and a caption. series_figure takes every answer that is a list of 2 to 400 finite numbers.
 * It plots up to three such lists against the first strictly rising list that has partners.
 * Failing that, it charts the first list and its companions by position. value_chart bars the
 * plain numbers that share the most common unit, and keyed_value_bars bars the numeric members of
 * the first suitable object; each returns none when nothing fits.
 */
#include <algorithm>
#include <cmath>

#include "solve/text.hpp"
#include "text.hpp"
#include "qz/figures/core.hpp"
#include "qz/runtime/float_text.hpp"
#include "qz/figures/plot.hpp"
#include "qz/runtime/methods.hpp"

namespace qz {

using detail::fill;
using detail::join;
using plot_detail::f1;

namespace {

// A unit is shown in a label only when it says something: empty text and "1" both mean a bare
// number.
bool unit_counts(const std::string& unit) { return !unit.empty() && unit != "1"; }

// The axis label of an output: its meaning (or symbol), capitalised and shortened, with its unit.
std::string output_axis_label(const std::vector<AnswerEntry>& entries, const std::string& symbol) {
  return series_label(entries, SeriesSelector::output(symbol));
}

// The same not shortened, for titles and captions, which drop its final remark before shortening.
std::string output_name(const std::vector<AnswerEntry>& entries, const std::string& symbol) {
  return series_label_in_full(entries, SeriesSelector::output(symbol));
}

std::vector<NumericSeries> numeric_series(const std::vector<AnswerEntry>& entries) {
  std::vector<NumericSeries> out;
  for (const auto& e : entries) {
    // Each kept series points into entries, so the entries must outlive the returned vector.
    if (!e.value.is_array() || e.value.items().empty() || e.value.items().size() > 400) continue;
    auto values = finite_numbers(e.value.items());
    if (values && values->size() >= 2) out.push_back({&e, std::move(*values)});
  }
  return out;
}

bool all_whole(const std::vector<double>& v) {
  // A value counts as whole when nothing is left after truncation, so 3.0 passes and 2.5 fails.
  return std::all_of(v.begin(), v.end(), [](double x) { return x - std::trunc(x) == 0; });
}

bool rises_strictly(const std::vector<double>& v) {
  for (size_t i = 1; i < v.size(); ++i) {
    // Written as a negated greater-than so that equal neighbours fail, as in 1, 2, 2.
    if (!(v[i] > v[i - 1])) return false;
  }
  return true;
}

// Code points rather than bytes, so the prefix and suffix counts below measure characters.
std::vector<char32_t> scalars(std::string_view s) {
  std::vector<char32_t> out;
  for (size_t i = 0; i < s.size();) out.push_back(utf8_next(s, i));
  return out;
}

// Names such as x_values and y_values, or a and b, belong to one family of lists.
bool similar_symbols(const std::string& a, const std::string& b) {
  if (a == b) return true;
  // Byte lengths are checked here, so any two names under three bytes, such as "a" and "b", count
  // as one family.
  if (a.size() < 3 && b.size() < 3) return true;
  auto ca = scalars(a);
  auto cb = scalars(b);
  size_t shorter = std::min(ca.size(), cb.size());
  size_t prefix = 0;
  while (prefix < shorter && ca[prefix] == cb[prefix]) ++prefix;
  size_t suffix = 0;
  while (suffix < shorter && ca[ca.size() - 1 - suffix] == cb[cb.size() - 1 - suffix]) ++suffix;
  return prefix >= 3 || suffix >= 3;
}

std::string sig4(double v) { return format_sig(v, 4); }

std::optional<FigureSketch> against_form(const FigureContext& ctx, const NumericSeries& x,
                                         const std::vector<const NumericSeries*>& ys) {
  // Three styles of each kind are enough because series_figure passes at most three y series.
  static const char* const curves[] = {"qzp-c", "qzp-c2", "qzp-c3"};
  static const char* const dots[] = {"qzp-d", "qzp-d2", "qzp-d3"};
  static const char* const swatches[] = {"qzp-b", "qzp-b2", "qzp-b3"};
  // Every y series has the same length as x, which series_figure checks, so ys[k]->values[i] stays
  // in range.
  size_t n = x.values.size();
  double xlo = *std::min_element(x.values.begin(), x.values.end());
  double xhi = *std::max_element(x.values.begin(), x.values.end());
  double ylo = 0, yhi = 0;  // the y range always shows 0
  for (const auto* s : ys) {
    for (double v : s->values) {
      ylo = std::min(ylo, v);
      yhi = std::max(yhi, v);
    }
  }
  widen_degenerate_range(xlo, xhi);
  add_range_margin(xlo, xhi);
  // Widening comes before the margin so that a flat range, such as all zeros, still gets a span to
  // pad.
  widen_degenerate_range(ylo, yhi);
  add_range_margin(ylo, yhi);
  // Pixel spans run 96 to 504 across and 278 down to 44, so larger y values are drawn higher.
  PlotScale xs{xlo, xhi, 96, 504, false};
  PlotScale yscale{ylo, yhi, 278, 44, false};
  std::string x_label = output_axis_label(ctx.entries, x.output->symbol);
  // Several curves share one axis, so only a lone series names it.
  std::string y_label = ys.size() == 1 ? output_axis_label(ctx.entries, ys[0]->output->symbol) : "Value";

  std::string body;
  draw_axes(body, xs, yscale, x_label, y_label, ctx.summary);
  std::string zero_row = f1(map_to_pixel(yscale, 0));
  std::vector<std::string> names;
  for (size_t k = 0; k < ys.size(); ++k) {
    std::vector<PathPoint> points;
    for (size_t i = 0; i < n; ++i) points.push_back({true, x.values[i], ys[k]->values[i]});
    body += std::string("<path class=\"") + curves[k] + "\" d=\"" + svg_path_data(points, xs, yscale) + "\"/>";
    // At most 200 points get dots, and stems from the zero row are drawn only for 40 points or
    // fewer, to keep dense plots readable.
    for (size_t i = 0; i < n && i < 200; ++i) {
      std::string px = f1(map_to_pixel(xs, points[i].x));
      std::string py = f1(map_to_pixel(yscale, points[i].y));
      if (n <= 40)
        body += "<line class=\"qzp-g\" x1=\"" + px + "\" y1=\"" + zero_row + "\" x2=\"" + px + "\" y2=\"" + py + "\"/>";
      body += std::string("<circle class=\"") + dots[k] + "\" cx=\"" + px + "\" cy=\"" + py + "\" r=\"3.5\"/>";
    }
    names.push_back(ys[k]->output->symbol);
  }
  // A single curve is already named by the y axis, so a legend appears only for two or more.
  if (ys.size() >= 2) {
    std::vector<LegendItem> items;
    for (size_t k = 0; k < ys.size(); ++k) items.push_back({names[k], swatches[k]});
    legend_entry(body, items);
  }
  std::string y_name = ys.size() == 1 ? output_name(ctx.entries, ys[0]->output->symbol) : y_label;
  // Both names lose their parenthesised tail and are cut to 50 characters, giving titles like
  // "Speed against time".
  std::string title =
      fill("{} against {}", {truncate_chars(strip_paren_suffix(y_name), 50),
                             decapitalize(truncate_chars(strip_paren_suffix(output_name(ctx.entries, x.output->symbol)), 50))});
  std::string caption = fill("The computed {} plotted against {} ({} points, from your inputs).",
                             {join(names, " and "), x.output->symbol, std::to_string(n)});
  return FigureSketch{title, body, caption};
}

// The caller passes a non-empty list. s is its first series, and it qualifies as its own
// companion, so plotted is never empty and starts with s.
std::optional<FigureSketch> by_position_form(const FigureContext& ctx, const std::vector<NumericSeries>& all) {
  const NumericSeries& s = all.front();
  size_t n = s.values.size();
  auto plotted = companion_series(all, s);
  std::vector<std::string> labels;
  // The first answer holding exactly n strings labels the entries, each cut to 10 characters;
  // without one the entries are numbered 1 to n.
  for (const auto& e : ctx.entries) {
    if (!e.value.is_array() || e.value.items().size() != n) continue;
    const auto& items = e.value.items();
    if (!std::all_of(items.begin(), items.end(), [](const Json& j) { return j.is_string(); })) continue;
    for (const auto& item : items) labels.push_back(truncate_chars(item.text(), 10));
    break;
  }
  if (labels.empty()) {
    for (size_t i = 1; i <= n; ++i) labels.push_back(std::to_string(i));
  }
  // Companions share s's unit, so several series can use s's unit in a common "Value (unit)"
  // label.
  std::string y_label = plotted.size() == 1           ? output_axis_label(ctx.entries, s.output->symbol)
                        : unit_counts(s.output->unit) ? fill("Value ({})", {s.output->unit})
                                                      : std::string("Value");
  std::vector<std::string> symbols;
  for (const auto* p : plotted) symbols.push_back(p->output->symbol);
  std::string body;
  // Bars for up to 40 entries; longer series become lines over positions 1 to n.
  if (n <= 40) {
    std::vector<BarSeries> bars;
    for (const auto* p : plotted) bars.push_back({p->output->symbol, {p->values.begin(), p->values.end()}});
    body = bar_chart(labels, bars, {}, "Entry", y_label, ctx.summary);
  } else {
    std::vector<LineSeries> lines;
    for (const auto* p : plotted) {
      LineSeries line{p->output->symbol, {}};
      for (size_t i = 0; i < n; ++i) line.points.push_back({true, static_cast<double>(i + 1), p->values[i]});
      lines.push_back(std::move(line));
    }
    body = line_chart(lines, {}, 1, static_cast<double>(n), "Entry", y_label, {}, "", ctx.summary, true, false, true);
  }
  std::string title =
      plotted.size() == 1 ? computed_phrase(strip_paren_suffix(output_name(ctx.entries, s.output->symbol)))
                          : "The computed " + join(symbols, ", ");
  std::vector<std::string> shown;
  // The caption lists at most the first 8 values of s at four significant digits and ends with ",
  // ..." when more exist.
  for (size_t i = 0; i < n && i < 8; ++i) shown.push_back(sig4(s.values[i]));
  std::string caption = fill("Every entry of {} as computed for your inputs ({} entries{}: {}{}).",
                             {join(symbols, ", "), std::to_string(n),
                              plotted.size() >= 2 ? fill(", {} first", {s.output->symbol}) : std::string(),
                              join(shown, ", "), n > 8 ? ", ..." : ""});
  return FigureSketch{title, body, caption};
}

}  // namespace

// The label is cut to 70 characters first. "The mean speed" becomes "The mean speed, as computed",
// and "Mean speed" becomes "The computed mean speed".
std::string computed_phrase(std::string_view label) {
  std::string s = truncate_chars(label, 70);
  // The "the " test ignores case because the label is lowered before comparing.
  if (str_lower(s).rfind("the ", 0) == 0) return capitalize_first(s) + ", as computed";
  return "The computed " + decapitalize(s);
}

// Keeps at most three series in input order. Each must match the reference in length, unit text
// and wholeness, and have a similar symbol.
std::vector<const NumericSeries*> companion_series(const std::vector<NumericSeries>& series,
                                                   const NumericSeries& reference) {
  std::vector<const NumericSeries*> out;
  bool ref_whole = all_whole(reference.values);
  for (const auto& c : series) {
    if (out.size() == 3) break;
    if (c.values.size() != reference.values.size()) continue;
    if (c.output->unit != reference.output->unit) continue;
    if (all_whole(c.values) != ref_whole) continue;
    if (!similar_symbols(c.output->symbol, reference.output->symbol)) continue;
    out.push_back(&c);
  }
  return out;
}

std::optional<FigureSketch> series_figure(const FigureContext& context) {
  auto all = numeric_series(context.entries);
  if (all.empty()) return std::nullopt;
  for (const auto& x : all) {
    // Only a series of at least four strictly rising values can serve as the x axis; the first
    // such series with any partner wins.
    if (x.values.size() < 4 || !rises_strictly(x.values)) continue;
    std::vector<const NumericSeries*> partners;
    for (const auto& p : all) {
      if (partners.size() == 3) break;
      // Partners must differ from x in symbol, match its length and hold at least one non-whole
      // value.
      if (p.output->symbol == x.output->symbol || p.values.size() != x.values.size() || all_whole(p.values)) continue;
      partners.push_back(&p);
    }
    if (!partners.empty()) return against_form(context, x, partners);
  }
  return by_position_form(context, all);
}

std::optional<FigureSketch> value_chart(const FigureContext& context, size_t minimum) {
  // Numeric outputs grouped by their unit text, groups in order of their first member.
  std::vector<std::pair<std::string, std::vector<std::pair<const AnswerEntry*, double>>>> groups;
  for (const auto& e : context.entries) {
    auto v = finite_number(e.value);
    if (!v) continue;
    // Units are grouped by exact text, so "m" and "M" form separate groups.
    auto it = std::find_if(groups.begin(), groups.end(), [&](const auto& g) { return g.first == e.unit; });
    if (it == groups.end()) {
      groups.push_back({e.unit, {}});
      it = groups.end() - 1;
    }
    it->second.push_back({&e, *v});
  }
  if (groups.empty()) return std::nullopt;
  const auto* best = &groups.front();
  for (const auto& g : groups) {
    // The comparison is strict, so among groups of equal size the one seen first is kept.
    if (g.second.size() > best->second.size()) best = &g;
  }
  const auto& members = best->second;
  // With fewer members than minimum, no chart is drawn; only the first 12 members are.
  if (members.size() < minimum) return std::nullopt;
  size_t taken = std::min<size_t>(members.size(), 12);
  std::string y_label = unit_counts(best->first) ? fill("Value ({})", {best->first}) : std::string("Value");
  std::vector<std::string> categories;
  BarSeries bars{"", {}};
  std::vector<std::string> listed;
  for (size_t i = 0; i < taken; ++i) {
    const AnswerEntry& e = *members[i].first;
    categories.push_back(truncate_chars(e.symbol, 12));
    bars.values.push_back(members[i].second);
    listed.push_back(
        fill("{} ({}) = {}", {e.symbol, e.meaning.empty() ? e.symbol : e.meaning, sig4(members[i].second)}));
  }
  std::string body = bar_chart(categories, {bars}, {}, "", y_label, context.summary);
  // The bar chart can come back empty, and then no figure is returned.
  if (body.empty()) return std::nullopt;
  // A lone member can reach here only when minimum is 0 or 1.
  bool single = members.size() == 1;
  std::string title =
      single ? computed_phrase(strip_paren_suffix(output_name(context.entries, members[0].first->symbol)))
             : "The computed values side by side";
  std::string caption =
      fill("{} for your inputs: {}.", {single ? "The answer" : "Every answer of one unit", join(listed, "; ")});
  return FigureSketch{title, body, caption};
}

std::optional<FigureSketch> keyed_value_bars(const FigureContext& context, size_t minimum) {
  for (const auto& e : context.entries) {
    if (!e.value.is_object()) continue;
    const auto& members = e.value.members();
    // An object qualifies only with between minimum and 30 members, and at least one.
    if (members.empty() || members.size() < minimum || members.size() > 30) continue;
    if (e.value.find("re") && e.value.find("im")) continue;  // a complex number is not a table
    std::vector<std::pair<std::string, double>> entries;
    for (const auto& [key, value] : members) {
      if (auto v = finite_number(value)) entries.emplace_back(key, *v);
    }
    // Members that are not finite numbers are dropped, so the count is checked again. The first
    // entry passing every test is the only one charted.
    if (entries.size() < minimum || entries.empty()) continue;
    std::string y_label = output_axis_label(context.entries, e.symbol);
    std::vector<std::string> categories;
    BarSeries bars{e.symbol, {}};
    std::vector<std::string> listed;
    for (const auto& [key, v] : entries) {
      categories.push_back(truncate_chars(key, 10));
      bars.values.push_back(v);
      listed.push_back(key + " " + sig4(v));
    }
    std::string body = bar_chart(categories, {bars}, {}, "", y_label, context.summary);
    std::string subject = strip_paren_suffix(output_name(context.entries, e.symbol));
    return FigureSketch{computed_phrase(subject), body,
                        fill("{} for your inputs: {}.", {capitalize_first(subject), join(listed, ", ")})};
  }
  return std::nullopt;
}

}  // namespace qz
