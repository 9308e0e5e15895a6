/*
 * Draws SVG chart bodies as strings: bar charts, line charts with optional labelled bands and a
 * marked point, and heat maps. The plot area is fixed in pixels, with x from 96 to 504 and y from
 * 44 at the top to 278 at the bottom. Each chart picks its value range, chooses a linear or
 * logarithmic scale, draws axes through the shared helpers, then appends shapes and texts. Labels
 * placed later check the text boxes already written into the body, so the order of appends decides
 * which labels give way. Series beyond the fourth reuse the four style classes in turn.
 */
#include <algorithm>
#include <cmath>
#include <limits>

#include "text.hpp"
#include "qz/figures/core.hpp"
#include "qz/runtime/float_text.hpp"
#include "qz/figures/plot.hpp"

namespace qz {

using plot_detail::f1;
using plot_detail::f2;
using plot_detail::num;

namespace {

// Each kind has four style classes, indexed modulo 4, so a fifth series looks like the first.
const char* const kBarClasses[] = {"qzp-b", "qzp-b2", "qzp-b3", "qzp-b4"};
const char* const kCurveClasses[] = {"qzp-c", "qzp-c2", "qzp-c3", "qzp-c4"};
const char* const kDotClasses[] = {"qzp-d", "qzp-d2", "qzp-d3", "qzp-d4"};
const char* const kBandClasses[] = {"qzp-s", "qzp-s2", "qzp-s3", "qzp-s4"};

// Smallest and largest of the values, NaN passed over (+inf and -inf when none is left).
std::pair<double, double> extremes(const std::vector<double>& values) {
  double lo = std::numeric_limits<double>::infinity();
  double hi = -lo;
  for (double v : values) {
    if (std::isnan(v)) continue;
    lo = std::min(lo, v);
    hi = std::max(hi, v);
  }
  return {lo, hi};
}

// Clips curves and dots to the plot area so that points out of range do not spill over the axes.
// The group is closed once every series is drawn.
const std::string kClipGroup =
    "<clipPath id=\"CLIPID\"><rect x=\"96\" y=\"44\" width=\"408\" height=\"234\"/></clipPath>"
    "<g clip-path=\"url(#CLIPID)\">";

// Logarithmic only when allowed and when the range starts above 0 and grows. A linear axis is
// widened when its range is empty, and gets a margin when x is discrete or a single value, so end
// points do not sit on the frame.
PlotScale line_chart_x_scale(double x_from, double x_to, bool discrete_x, bool allow_log_x) {
  double lo = x_from;
  double hi = x_to;
  bool log = x_from > 0 && allow_log_x && x_to > x_from;
  if (log) {
    if (discrete_x) widen_log_range(lo, hi);
  } else {
    widen_degenerate_range(lo, hi);
    if (discrete_x || x_from == x_to) add_range_margin(lo, hi);
  }
  return PlotScale{lo, hi, 96, 504, log};
}

PlotScale line_chart_y_scale(const std::vector<double>& ys, const ChartMarker& marker) {
  auto [mn, mx] = extremes(ys);
  // Positive values spanning more than a factor of 1000 use a log scale with no outlier cut.
  // Pixels run from 278 at lo up to 44 at hi.
  if (mn > 0 && mx / mn > 1e3) {
    double lo = mn, hi = mx;
    widen_log_range(lo, hi);
    return PlotScale{lo, hi, 278, 44, true};
  }
  double lo = mn, hi = mx;
  std::vector<double> sorted;
  for (double v : ys) {
    if (!std::isnan(v)) sorted.push_back(v);
  }
  if (sorted.size() >= 10) {
    std::sort(sorted.begin(), sorted.end());
    size_t n = sorted.size();
    // The 10th and 90th percentiles by index: with 20 values they are sorted[2] and sorted[18].
    double p10 = sorted[n / 10];
    double p90 = sorted[9 * n / 10];
    // A few far outliers would flatten everything else: cut them off.
    if (p90 > p10 && mx - mn > 8 * (p90 - p10)) {
      double d = p90 - p10;
      // Keeps the range within one interdecile span beyond each percentile and never past the
      // data. With p10 0, p90 10, min -5 and max 200, it gives lo -5 and hi 20. The marker stays
      // in view even when it is an outlier.
      lo = std::max(mn, p10 - d);
      hi = std::min(mx, p90 + d);
      if (marker.present && !std::isnan(marker.y)) {
        lo = std::min(lo, marker.y);
        hi = std::max(hi, marker.y);
      }
    }
  }
  widen_degenerate_range(lo, hi);
  add_range_margin(lo, hi);
  return PlotScale{lo, hi, 278, 44, false};
}

// Each run of consecutive samples with the same label becomes one shaded rectangle. It reaches
// from halfway to the previous sample to halfway to the next, or to the sample itself at either
// end, and unlabelled samples leave gaps. A label that appears again later keeps its first colour,
// and labels collects the distinct labels in order of appearance for the legend.
void draw_bands(std::string& body, const std::vector<BandSample>& bands, const PlotScale& xs,
                std::vector<std::string>& labels) {
  auto position = [&](const std::string& label) {
    auto it = std::find(labels.begin(), labels.end(), label);
    if (it != labels.end()) return static_cast<size_t>(it - labels.begin());
    labels.push_back(label);
    return labels.size() - 1;
  };
  size_t k = 0;
  while (k < bands.size()) {
    if (!bands[k].label) {
      ++k;
      continue;
    }
    const std::string& label = *bands[k].label;
    size_t last = k;
    while (last + 1 < bands.size() && bands[last + 1].label == bands[k].label) ++last;
    double start = k == 0 ? bands[k].x : (bands[k - 1].x + bands[k].x) / 2;
    double end = last + 1 < bands.size() ? (bands[last].x + bands[last + 1].x) / 2 : bands[last].x;
    size_t pos = position(label);
    // Cut at the plot area's edges. A band lying wholly outside them ends with right <= left and
    // is not drawn.
    double left = std::max(map_to_pixel(xs, start), 96.0);
    double right = std::min(map_to_pixel(xs, end), 504.0);
    if (right > left) {
      body += std::string("<rect class=\"") + kBandClasses[pos % 4] + "\" x=\"" + f1(left) + "\" y=\"44\" width=\"" +
              f1(right - left) + "\" height=\"234\"/>";
    }
    k = last + 1;
  }
}

// The band legend's rows stand in the plot area's lower left corner, or, when the marker stands
// there, in the first other corner that is clear of it: upper left, lower right, upper right.
void draw_band_legend(std::string& body, const std::vector<std::string>& labels, std::optional<TextBox> marker) {
  // At most four rows, matching the four band classes. Row i uses class i, the same colour
  // draw_bands gave the i-th distinct label.
  size_t k = std::min<size_t>(labels.size(), 4);
  const TextStyle style = text_style_of_class("qzp-lt");
  std::vector<std::string> texts;
  for (size_t i = 0; i < k; ++i) texts.push_back(truncate_chars(labels[i], 40));
  struct Corner {
    double first_row;  // the baseline of the first row
    bool right;
  };
  // The lower corners put the last row's baseline at 270, so with 3 labels the first row is at 270
  // - 32 = 238.
  const double written_first = 270 - 16 * static_cast<double>(k - 1);
  const Corner corners[] = {{written_first, false}, {60, false}, {written_first, true}, {60, true}};
  auto swatch_x = [](bool right) { return right ? 484.0 : 104.0; };
  auto text_x = [](bool right) { return right ? 480.0 : 120.0; };
  auto anchor = [](bool right) { return right ? TextAnchor::End : TextAnchor::Start; };
  auto clear = [&](const Corner& c) {
    if (!marker) return true;
    for (size_t i = 0; i < k; ++i) {
      double y = c.first_row + 16 * static_cast<double>(i);
      TextBox swatch{swatch_x(c.right), y - 9, swatch_x(c.right) + 12, y + 1};
      if (boxes_touch(swatch, *marker, 2) ||
          boxes_touch(text_box(texts[i], style, text_x(c.right), y, anchor(c.right)), *marker, 2))
        return false;
    }
    return true;
  };
  // When every corner touches the marker, the lower left corner is used anyway.
  Corner at = corners[0];
  for (const Corner& c : corners)
    if (clear(c)) {
      at = c;
      break;
    }
  for (size_t i = 0; i < k; ++i) {
    double y = at.first_row + 16 * static_cast<double>(i);
    body += std::string("<rect class=\"") + kBandClasses[i] + "\" x=\"" + plot_detail::num(swatch_x(at.right)) +
            "\" y=\"" + f1(y - 9) + "\" width=\"12\" height=\"10\"/>";
    body += "<text class=\"qzp-lt\" x=\"" + plot_detail::num(text_x(at.right)) + "\" y=\"" + f1(y) + "\"" +
            (at.right ? " text-anchor=\"end\"" : "") + ">" + xml_escape(texts[i]) + "</text>";
  }
}

TextBox marker_box(double px, double py) { return box_around(px, py, 7); }  // radius 6 and its outline

// The marker is a circle of radius 6. Its label, estimated at 9 px per character, goes to the
// right if it ends by 504, else to the left if it starts at 96 or later, else centred at 300. It
// sits 10 px above the point, or 22 px below when the point is within 30 px of the top.
void draw_marker(std::string& body, const ChartMarker& marker, std::string_view marker_label, const PlotScale& xs,
                 const PlotScale& ys) {
  double px = map_to_pixel(xs, marker.x);
  double py = map_to_pixel(ys, marker.y);
  std::string label = truncate_chars(marker_label, 40);
  double w = 9 * static_cast<double>(plot_detail::char_count(label));
  LabelSpot written{300, py < 74 ? py + 22 : py - 10, TextAnchor::Middle};
  if (px + 10 + w <= 504) {
    written.anchor = TextAnchor::Start;
    written.x = px + 10;
  } else if (px - 10 - w >= 96) {
    written.anchor = TextAnchor::End;
    written.x = px - 10;
  }
  // The written place unless the label would leave the figure or cover another text or the
  // legends; then the first free place around the marker, and for a label too wide for either
  // side of it, centred on the plot area on its row or on one further up or down.
  const TextStyle style = text_style_of_class("qzp-mt");
  std::vector<LabelSpot> spots = spots_around(px, py, 6, written.y, style);
  // Fallback rows are centred on the plot, 16 px apart, up to four rows above and below the
  // written row.
  for (double k = 0; k <= 4; ++k) {
    spots.push_back({300, written.y - 16 * k, TextAnchor::Middle});
    if (k > 0) spots.push_back({300, written.y + 16 * k, TextAnchor::Middle});
  }
  // occupied_boxes reads the texts already in the body, which is why the marker is drawn after
  // axes, bands and legends.
  LabelSpot at = place_label(label, style, written, spots, occupied_boxes(body), marker_box(px, py));
  body += "<circle class=\"qzp-m\" cx=\"" + f1(px) + "\" cy=\"" + f1(py) + "\" r=\"6\"/>";
  body += "<text class=\"qzp-mt\" x=\"" + f1(at.x) + "\" y=\"" + f1(at.y) + "\" text-anchor=\"" +
          anchor_word(at.anchor) + "\">" + xml_escape(label) + "</text>";
}

double clamp(double v, double lo, double hi) { return std::min(std::max(v, lo), hi); }

// One category label and its baseline: 298 is the row under the axis and 315 a second row below
// it.
struct CategoryLabel {
  std::string text;
  double y = 298;
};

// The category labels of a bar chart as written (the written limit of characters) when no two
// written neighbours touch. Otherwise, below an empty x-axis label, every second one goes to a
// row of its own under the first; else, or when labels of one row would still touch, every
// label wider than its share of the row is shortened to it.
std::vector<CategoryLabel> bar_category_labels(const std::vector<std::string>& categories, size_t step, size_t limit,
                                               double slot, bool second_row) {
  const TextStyle style = text_style_of_class("qzp-t");
  std::vector<CategoryLabel> labels;
  for (const std::string& c : categories) labels.push_back({truncate_chars(c, limit)});
  // Labels are centred in their slots; the slot of category l spans 96 + l * slot to 96 + (l + 1)
  // * slot.
  auto box = [&](size_t l) {
    return text_box(labels[l].text, style, (static_cast<double>(l) + 0.5) * slot + 96, labels[l].y,
                    TextAnchor::Middle);
  };
  // Checks each drawn label (every step-th one) against the drawn label `apart` positions earlier,
  // and requires a gap of 4 px.
  auto touching = [&](size_t apart) {
    for (size_t l = apart; l < labels.size(); l += step)
      if (box(l - apart).right + 4 > box(l).left) return true;
    return false;
  };
  if (!touching(step)) return labels;
  size_t apart = step;
  if (second_row) {
    for (size_t l = step; l < labels.size(); l += 2 * step) labels[l].y = 315;
    apart = 2 * step;
    if (!touching(apart)) return labels;
  }
  // A label may take the width of `apart` slots less a 4 px gap, so a slot of 34 with apart 2
  // gives 64 px.
  double share = slot * static_cast<double>(apart);
  for (size_t l = 0; l < labels.size(); ++l) {
    // Within the written limit too: no wider than the written label.
    double room = std::min(share - 4, text_box(labels[l].text, style, 0, 0, TextAnchor::Start).right);
    // Refitted from the full category text, so the available width alone decides where it is cut.
    labels[l].text = fit_text_width(categories[l], style, room);
  }
  return labels;
}

// The baseline of a bar's value label: the written one unless the label would touch one already
// written; then the nearest free row above it (not above the row 55), else below it.
double free_value_row(const std::string& text, const TextStyle& style, double x, double y,
                      const std::vector<TextBox>& written) {
  auto free_at = [&](double row) {
    TextBox b = text_box(text, style, x, row, TextAnchor::Middle);
    return std::none_of(written.begin(), written.end(), [&](const TextBox& o) { return boxes_touch(b, o, 1); });
  };
  // Rows are 14 px apart. The upward search stops at 55 and the downward one at 270; if neither
  // finds a free row, the written row is kept.
  constexpr double kRow = 14;
  for (double row = y; row >= 55; row -= kRow)
    if (free_at(row)) return row;
  for (double row = y + kRow; row <= 270; row += kRow)
    if (free_at(row)) return row;
  return y;
}

}  // namespace

// All series share one value axis, and empty categories or no values give an empty string.
// Positive values spanning more than a factor of 10000 use a log scale; otherwise the range always
// includes 0, so bars grow from a zero line.
std::string bar_chart(const std::vector<std::string>& categories, const std::vector<BarSeries>& series,
                      const std::vector<size_t>& highlighted, std::string_view x_label, std::string_view y_label,
                      std::string_view note) {
  std::vector<double> values;
  for (const auto& s : series) {
    for (const auto& v : s.values) {
      if (v) values.push_back(*v);
    }
  }
  if (categories.empty() || values.empty()) return std::string();
  auto [mn, mx] = extremes(values);
  bool log = mn > 0 && mx / mn > 1e4;
  double lo, hi;
  if (log) {
    lo = mn, hi = mx;
    widen_log_range(lo, hi);
  } else {
    lo = std::min(mn, 0.0), hi = std::max(mx, 0.0);
    widen_degenerate_range(lo, hi);
    add_range_margin(lo, hi);
  }
  std::string body;
  draw_axes(body, std::nullopt, PlotScale{lo, hi, 278, 44, log}, x_label, y_label, note);

  size_t n = categories.size();
  size_t series_count = std::max<size_t>(series.size(), 1);
  double s_count = static_cast<double>(series_count);
  // Each category gets slot = 408 / n pixels. Its bars share 78% of that among the series, at most
  // 60 px each, and are one pixel narrower for a gap. With 4 categories and 2 series, slot is 102,
  // c is 39.78 and w is 38.78.
  double slot = 408 / static_cast<double>(n);
  double c = std::min(0.78 * slot / s_count, 60.0);
  double w = std::max(c - 1, 1.0);
  // The zero line in pixels; on a log axis bars grow from the bottom edge instead.
  double base = log ? 278 : 278 - 234 * (0 - lo) / (hi - lo);
  // About 14 category labels are drawn at most, so with 30 categories every third one is drawn.
  size_t label_step = std::max<size_t>((n + 13) / 14, 1);
  size_t label_limit = n < 9 ? 12 : 6;
  // Value labels are written only when there are 16 bars or fewer in all.
  bool value_labels = series_count * n <= 16;
  // With one series and highlighted indices, colour marks the highlight: lit bars use the first
  // class and the rest use the fourth.
  bool by_highlight = series.size() < 2 && !highlighted.empty();

  std::vector<CategoryLabel> category_labels =
      bar_category_labels(categories, label_step, label_limit, slot, x_label.empty());
  const TextStyle value_style = text_style_of_class("qzp-bt");
  std::vector<TextBox> value_boxes;
  for (size_t l = 0; l < n; ++l) {
    double cx = (static_cast<double>(l) + 0.5) * slot + 96;
    for (size_t i = 0; i < series.size(); ++i) {
      const auto& vals = series[i].values;
      if (l >= vals.size() || !vals[l]) continue;
      double v = *vals[l];
      // A category's bars stand side by side, and the group is centred on the category's middle.
      double left = cx - s_count * c / 2 + static_cast<double>(i) * c;
      double t = log ? (std::log10(v) - std::log10(lo)) / (std::log10(hi) - std::log10(lo)) : (v - lo) / (hi - lo);
      double yv = 278 - 234 * t;
      double top = std::min(yv, base);
      double r = std::fabs(yv - base);
      // A bar at the baseline still gets half a pixel so that it shows.
      double height = std::max(r, 0.5);
      const char* cls = kBarClasses[i % 4];
      if (by_highlight) {
        bool lit = std::find(highlighted.begin(), highlighted.end(), l) != highlighted.end();
        cls = lit ? "qzp-b" : "qzp-b4";
      }
      body += std::string("<rect class=\"") + cls + "\" x=\"" + f1(left) + "\" y=\"" + f1(top) + "\" width=\"" + f1(w) +
              "\" height=\"" + f1(height) + "\"/>";
      if (value_labels) {
        double ly = (log || v >= 0) ? top - 4 : top + r + 13;  // under a bar that hangs below the baseline
        ly = std::max(ly, 55.0);
        std::string text = format_sig(v, 4);
        // Checked only against earlier value labels, not against category labels or axis texts.
        ly = free_value_row(text, value_style, left + c / 2, ly, value_boxes);
        value_boxes.push_back(text_box(text, value_style, left + c / 2, ly, TextAnchor::Middle));
        body += "<text class=\"qzp-bt\" x=\"" + f1(left + c / 2) + "\" y=\"" + f1(ly) + "\" text-anchor=\"middle\">" +
                xml_escape(text) + "</text>";
      }
    }
    if (l % label_step == 0) {
      body += "<text class=\"qzp-t\" x=\"" + f1(cx) + "\" y=\"" + plot_detail::num(category_labels[l].y) +
              "\" text-anchor=\"middle\">" + xml_escape(category_labels[l].text) + "</text>";
    }
  }
  if (series.size() >= 2) {
    std::vector<LegendItem> items;
    for (size_t i = 0; i < series.size(); ++i) items.push_back({series[i].name, kBarClasses[i % 4]});
    legend_entry(body, items);
  }
  return body;
}

// The present points of every series, plus the marker, decide the y range. With none present, only
// the bands, their legend and the axes are drawn. Bands go first so that the curves lie over them,
// and the marker goes last so its label can avoid every earlier text.
std::string line_chart(const std::vector<LineSeries>& series, const std::vector<BandSample>& bands, double x_from,
                       double x_to, std::string_view x_label, std::string_view y_label, const ChartMarker& marker,
                       std::string_view marker_label, std::string_view note, bool discrete_x, bool allow_log_x,
                       bool whole_x) {
  PlotScale xs = line_chart_x_scale(x_from, x_to, discrete_x, allow_log_x);
  std::vector<double> ys;
  for (const auto& s : series) {
    for (const auto& p : s.points) {
      if (p.present) ys.push_back(p.y);
    }
  }
  if (marker.present) ys.push_back(marker.y);

  std::string body;
  std::optional<PlotScale> y_scale;
  if (!ys.empty()) y_scale = line_chart_y_scale(ys, marker);
  std::optional<TextBox> marker_at;
  // The marker's pixel box is computed before the bands so that the band legend can move out of
  // its way.
  if (marker.present && y_scale)
    marker_at = marker_box(map_to_pixel(xs, marker.x), map_to_pixel(*y_scale, marker.y));
  std::vector<std::string> band_labels;
  if (!bands.empty()) draw_bands(body, bands, xs, band_labels);
  if (!band_labels.empty()) draw_band_legend(body, band_labels, marker_at);
  if (!y_scale) {
    draw_axes(body, xs, std::nullopt, x_label, y_label, note);
    return body;
  }
  const PlotScale& yscale = *y_scale;
  draw_axes(body, xs, yscale, x_label, y_label, note);
  body += kClipGroup;
  for (size_t i = 0; i < series.size(); ++i) {
    const auto& points = series[i].points;
    // Between two whole numbers there is no value, so no pole either: a change of sign is a step.
    std::string d = svg_path_data(points, xs, yscale, !whole_x);
    if (!d.empty()) body += std::string("<path class=\"") + kCurveClasses[i % 4] + "\" d=\"" + d + "\"/>";
    size_t present =
        static_cast<size_t>(std::count_if(points.begin(), points.end(), [](const PathPoint& p) { return p.present; }));
    // Every present point gets a dot when x is discrete, or when a continuous series has 12
    // present points or fewer. Each series gets at most 64 dots.
    if (!discrete_x && present > 12) continue;
    size_t dots = 0;
    for (const auto& p : points) {
      if (!p.present) continue;
      if (dots++ == 64) break;
      body += std::string("<circle class=\"") + kDotClasses[i % 4] + "\" cx=\"" + f1(map_to_pixel(xs, p.x)) +
              "\" cy=\"" + f1(map_to_pixel(yscale, p.y)) + "\" r=\"3\"/>";
    }
  }
  body += "</g>";
  if (series.size() >= 2) {
    std::vector<LegendItem> items;
    for (size_t i = 0; i < series.size(); ++i) items.push_back({series[i].name, kBarClasses[i % 4]});
    legend_entry(body, items);
  }
  if (marker.present) draw_marker(body, marker, marker_label, xs, yscale);
  return body;
}

std::string heat_map(const std::vector<std::vector<double>>& rows, const std::vector<std::string>& row_labels,
                     const std::vector<std::string>& column_labels, std::string_view note) {
  size_t nr = rows.size();
  size_t nc = rows.empty() ? 0 : rows[0].size();
  double r = static_cast<double>(nr);
  double c = static_cast<double>(nc);
  // fmin passes over a NaN quotient (0 / 0 cannot happen, but an empty grid divides by 0).
  double e = std::fmin(std::fmin(394 / c, 254 / r), 70);
  double x0 = (394 - e * c) * 0.5 + 110;
  // Cell text scales with the cell between sizes 8 and 14, and label text between 8 and 12.
  double fv = clamp(e * 0.32, 8, 14);
  double fl = clamp(e * 0.6, 8, 12);
  double m = 0;
  for (const auto& row : rows) {
    for (double v : row) {
      if (std::isfinite(v)) m = std::max(m, std::fabs(v));
    }
  }
  std::string body;
  figure_note(body, note);
  // Numbers are written in the cells only up to 144 cells, such as 12 x 12.
  bool cell_labels = nr * nc <= 144;
  for (size_t ri = 0; ri < nr; ++ri) {
    // Each row's own length sets how many cells it draws, while x0 and the column labels use the
    // first row's width.
    for (size_t ci = 0; ci < rows[ri].size(); ++ci) {
      double v = rows[ri][ci];
      double x = static_cast<double>(ci) * e + x0;
      double y = static_cast<double>(ri) * e + 52;
      if (!std::isfinite(v)) {
        body += "<rect class=\"qzp-f\" x=\"" + f1(x) + "\" y=\"" + f1(y) + "\" width=\"" + f1(e) + "\" height=\"" +
                f1(e) + "\"/>";
        continue;
      }
      // Shade strength is the magnitude relative to the largest finite magnitude, from 0.12 up to
      // 0.90, and the sign picks the colour class. A value of half the largest gives 0.39 + 0.12 =
      // 0.51.
      double opacity = m > 0 ? std::fabs(v) * 0.78 / m + 0.12 : 0.12;
      body += std::string("<rect class=\"") + (v < 0 ? "qzp-hn" : "qzp-hp") + "\" x=\"" + f1(x) + "\" y=\"" + f1(y) +
              "\" width=\"" + f1(e - 1) + "\" height=\"" + f1(e - 1) + "\" fill-opacity=\"" + f2(opacity) + "\"/>";
      if (cell_labels) {
        body += "<text class=\"qzp-ht\" x=\"" + f1(x + e / 2) + "\" y=\"" + f1(y + e / 2 + fv * 0.35) +
                "\" text-anchor=\"middle\" font-size=\"" + num(fv) + "\">" + xml_escape(format_sig(v, 3)) + "</text>";
      }
    }
  }
  if (!row_labels.empty()) {
    // At most about 16 row labels, each cut to 10 characters, so with 40 rows every third is
    // drawn.
    size_t step = std::max<size_t>((nr + 15) / 16, 1);
    for (size_t i = 0; i < row_labels.size(); i += step) {
      body += "<text class=\"qzp-lt\" x=\"" + f1(x0 - 5) + "\" y=\"" + f1((static_cast<double>(i) + 0.5) * e + 52 + 4) +
              "\" text-anchor=\"end\" font-size=\"" + num(fl) + "\">" + xml_escape(truncate_chars(row_labels[i], 10)) +
              "</text>";
    }
  }
  if (!column_labels.empty()) {
    size_t step = std::max<size_t>((nc + 15) / 16, 1);
    // The character limit for column labels is roughly one character per 7.5 px between drawn
    // labels, clamped to 2 to 8. A 70 px cell with step 1 gives 9, which is clamped to 8.
    double limit = clamp(std::trunc(e * static_cast<double>(step) / 7.5), 2, 8);
    for (size_t j = 0; j < column_labels.size(); j += step) {
      body += "<text class=\"qzp-lt\" x=\"" + f1((static_cast<double>(j) + 0.5) * e + x0) + "\" y=\"" +
              f1(e * r + 52 + 15) + "\" text-anchor=\"middle\" font-size=\"" + num(fl) + "\">" +
              xml_escape(shorten_left(column_labels[j], static_cast<size_t>(limit))) + "</text>";
    }
  }
  return body;
}

}  // namespace qz
