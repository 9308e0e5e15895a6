#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

#include "text.hpp"
#include "qz/figures/core.hpp"
#include "qz/runtime/float_text.hpp"
#include "qz/figures/plot.hpp"

namespace qz {

using plot_detail::f1;

namespace {

constexpr double kRight = 504;       // right edge of the plot area
constexpr double kJumpRows = 140.4;  // six tenths of the plot area's height
constexpr double kEdge = 2;          // the margin texts keep from the document's edges
constexpr double kYTickEnd = 90;     // where the y tick labels end
constexpr double kYLabelRight = 22;  // right of the turned y-axis label's descenders, with a gap
constexpr double kYLabelLow = 312;   // above the x-axis label's row

struct XTick {
  double px;
  std::string label;
  double x;  // where its label is anchored
  TextAnchor anchor;
};

// Every how many x tick labels one is written. A label that would leave the document is
// anchored at the edge instead; when neighbouring labels would still touch, only every second
// (third, ...) one is written, the grid lines all staying.
size_t x_tick_label_step(std::vector<XTick>& ticks, const TextStyle& style) {
  for (XTick& t : ticks) {
    TextBox written = text_box(t.label, style, t.px, 298, TextAnchor::Middle);
    if (written.right > kFigureWidth) t.x = kFigureWidth - kEdge, t.anchor = TextAnchor::End;
    else if (written.left < 0) t.x = kEdge, t.anchor = TextAnchor::Start;
  }
  auto box = [&](const XTick& t) { return text_box(t.label, style, t.x, 298, t.anchor); };
  for (size_t every = 1; every < ticks.size(); ++every) {
    bool apart = true;
    for (size_t i = every; i < ticks.size() && apart; i += every)
      apart = !boxes_touch(box(ticks[i - every]), box(ticks[i]), 4);
    if (apart) return every;
  }
  return std::max<size_t>(ticks.size(), 1);
}

int32_t saturate_i32(double v) {
  if (std::isnan(v)) return 0;
  if (v >= 2147483647.0) return std::numeric_limits<int32_t>::max();
  if (v <= -2147483648.0) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(v);
}

std::vector<double> linear_ticks(const PlotScale& s) {
  double span = s.max - s.min;
  if (!(span > 0) || !std::isfinite(span)) return {s.min};
  double raw = span / 5;
  double mag = std::pow(10.0, std::floor(std::log10(raw)));
  double norm = raw / mag;
  double factor = norm < 1.5 ? 1 : norm < 3 ? 2 : norm < 7 ? 5 : 10;
  double step = mag * factor;
  double t = std::ceil(s.min / step) * step;
  double eps = step * 1e-9;
  double limit = s.max + eps;
  std::vector<double> out;
  while (t <= limit && out.size() < 12) {
    out.push_back(std::fabs(t) < eps ? 0.0 : t);
    t = t + step;  // accumulated, as the labels expect
  }
  return out;
}

std::vector<double> log_ticks(const PlotScale& s) {
  int64_t lo = saturate_i32(std::ceil(std::log10(s.min)));
  int64_t hi = saturate_i32(std::floor(std::log10(s.max)));
  if (hi < lo) return {s.min * std::sqrt(s.max / s.min)};
  int64_t n = hi - lo + 1 >= 2 ? hi - lo + 1 : 1;
  int64_t every = std::max<int64_t>((n + 5) / 6, 1);
  std::vector<double> out;
  for (int64_t k = lo; k <= hi; k += every) out.push_back(std::pow(10.0, static_cast<double>(k)));
  return out;
}

}  // namespace

double map_to_pixel(const PlotScale& s, double v) {
  double t = s.log ? (std::log10(v) - std::log10(s.min)) / (std::log10(s.max) - std::log10(s.min))
                   : (v - s.min) / (s.max - s.min);
  return t * (s.pixel_to - s.pixel_from) + s.pixel_from;
}

std::vector<double> tick_values(const PlotScale& scale) { return scale.log ? log_ticks(scale) : linear_ticks(scale); }

void draw_axes(std::string& body, const std::optional<PlotScale>& x, const std::optional<PlotScale>& y,
               std::string_view x_label, std::string_view y_label, std::string_view note) {
  const TextStyle tick = text_style_of_class("qzp-t");
  if (x) {
    std::vector<XTick> ticks;
    for (double v : tick_values(*x)) {
      double px = map_to_pixel(*x, v);
      ticks.push_back({px, format_sig(v, 4), px, TextAnchor::Middle});
    }
    size_t every = x_tick_label_step(ticks, tick);
    for (size_t i = 0; i < ticks.size(); ++i) {
      const XTick& t = ticks[i];
      std::string px = f1(t.px);
      body += "<line class=\"qzp-g\" x1=\"" + px + "\" y1=\"44\" x2=\"" + px + "\" y2=\"278\"/>";
      if (i % every != 0) continue;
      body += "<text class=\"qzp-t\" x=\"" + f1(t.x) + "\" y=\"298\" text-anchor=\"" + anchor_word(t.anchor) + "\">" +
              xml_escape(t.label) + "</text>";
    }
  }
  if (y) {
    std::vector<double> values = tick_values(*y);
    // Tick labels end at x 90; a wide one is set smaller rather than run into the axis label.
    double widest = 0;
    for (double v : values)
      widest = std::max(widest, kYTickEnd - text_box(format_sig(v, 4), tick, kYTickEnd, 0, TextAnchor::End).left);
    double room = kYTickEnd - (y_label.empty() ? kEdge : kYLabelRight);
    std::string size_style;  // inline: the class's own size would win over an attribute
    if (widest > room)
      size_style = " style=\"font-size:" + f1(std::floor(tick.size * room / widest * 10) / 10) + "px\"";
    for (double v : values) {
      double py = map_to_pixel(*y, v);
      body += "<line class=\"qzp-g\" x1=\"96\" y1=\"" + f1(py) + "\" x2=\"504\" y2=\"" + f1(py) + "\"/>";
      body += "<text class=\"qzp-t\" x=\"90\" y=\"" + f1(py + 5) + "\" text-anchor=\"end\"" + size_style + ">" +
              xml_escape(format_sig(v, 4)) + "</text>";
    }
  }
  body += "<rect class=\"qzp-f\" x=\"96\" y=\"44\" width=\"408\" height=\"234\"/>";
  const TextStyle label_style = text_style_of_class("qzp-l");
  if (!x_label.empty()) {
    // Centred under the plot area, or moved left as far as a long label needs.
    std::string label = fit_text_width(truncate_chars(x_label, 62), label_style, kFigureWidth - 2 * kEdge);
    double over = text_box(label, label_style, 300, 326, TextAnchor::Middle).right - kFigureWidth;
    double cx = over > 0 ? 300 - over - kEdge : 300;
    body += "<text class=\"qzp-l\" x=\"" + f1(cx) + "\" y=\"326\" text-anchor=\"middle\">" + xml_escape(label) +
            "</text>";
  }
  if (!y_label.empty()) {
    // Centred beside the plot area, kept between the top edge and the x-axis label's row.
    std::string label = fit_text_width(truncate_chars(y_label, 34), label_style, kYLabelLow - 2 * kEdge);
    TextBox along = text_box(label, label_style, 0, 0, TextAnchor::Middle);  // turned: its end at the top
    double cy = 161;
    if (cy - along.right < kEdge) cy = kEdge + along.right;
    else if (cy - along.left > kYLabelLow) cy = kYLabelLow + along.left;
    body += "<text class=\"qzp-l\" transform=\"translate(16," + f1(cy) + ") rotate(-90)\" text-anchor=\"middle\">" +
            xml_escape(label) + "</text>";
  }
  figure_note(body, note);
}

std::string svg_path_data(const std::vector<PathPoint>& points, const PlotScale& x, const PlotScale& y, bool poles) {
  std::string out;
  bool pen_down = false;
  double prev_y = 0;
  double prev_py = 0;
  for (const PathPoint& p : points) {
    bool drawable = p.present && !(x.log && !(p.x > 0)) && !(y.log && !(p.y > 0));
    double px = drawable ? map_to_pixel(x, p.x) : 0;
    double py = drawable ? map_to_pixel(y, p.y) : 0;
    if (!drawable || !std::isfinite(px) || !std::isfinite(py)) {
      pen_down = false;
      continue;
    }
    // A curve that changes sign across a large height is a pole, not a steep stretch.
    bool jump = poles && pen_down && prev_y * p.y < 0 && std::fabs(py - prev_py) > kJumpRows;
    out += (!pen_down || jump) ? 'M' : 'L';
    out += f1(px) + "," + f1(py) + " ";
    pen_down = true;
    prev_y = p.y;
    prev_py = py;
  }
  if (!out.empty()) out.pop_back();
  return out;
}

void legend_entry(std::string& body, const std::vector<LegendItem>& items) {
  std::vector<const LegendItem*> shown;
  for (auto it = items.rbegin(); it != items.rend() && shown.size() < 4; ++it)
    if (!it->label.empty()) shown.push_back(&*it);
  std::vector<std::string> labels;
  for (const LegendItem* item : shown) labels.push_back(truncate_chars(item->label, 22));
  // Each item takes 7 units a character, or what its ink needs to keep 2 units from the next
  // swatch (from the document's edge for the rightmost); labels that would carry the row past
  // the y-axis label are shortened, the longest first.
  const TextStyle style = text_style_of_class("qzp-lt");
  auto ink = [&](const std::string& label) { return text_box(label, style, 0, 0, TextAnchor::Start).right; };
  auto text_room = [&](size_t i) {
    // The written room runs 6 units past 7 a character, and 22 more past the rightmost.
    double spare = i == 0 ? kFigureWidth - kEdge - kRight + 6 : 4;
    return std::max(7 * static_cast<double>(plot_detail::char_count(labels[i])), std::ceil(ink(labels[i]) - spare));
  };
  auto row_left = [&] {
    double x = kRight;
    for (size_t i = 0; i < labels.size(); ++i) x -= text_room(i) + 22;
    return x;
  };
  for (double most = 22 * 7; row_left() < kYLabelRight && most > 0; most -= 1)
    for (size_t i = 0; i < labels.size(); ++i)
      if (ink(labels[i]) > most) labels[i] = fit_text_width(truncate_chars(shown[i]->label, 22), style, most);
  double x = kRight;
  for (size_t i = 0; i < shown.size(); ++i) {
    x = x - (text_room(i) + 22);
    body += "<rect class=\"" + shown[i]->swatch_class + "\" x=\"" + f1(x) + "\" y=\"28\" width=\"12\" height=\"10\"/>";
    body += "<text class=\"qzp-lt\" x=\"" + f1(x + 16) + "\" y=\"37\">" + xml_escape(labels[i]) + "</text>";
  }
}

void figure_note(std::string& body, std::string_view note) {
  if (note.empty()) return;
  // The answer line ends inside the document: a longer one is shortened, the answer beside the
  // figure giving its values whole.
  std::string shown = fit_text_width(note, text_style_of_class("qzp-mt"), kFigureWidth - 96);
  body += "<text class=\"qzp-mt\" x=\"96\" y=\"20\">" + xml_escape(shown) + "</text>";
}

std::string shorten_left(std::string_view text, size_t n) {
  size_t count = plot_detail::char_count(text);
  if (count <= n) return std::string(text);
  size_t keep = n >= 2 ? n - 2 : 0;
  return ".." + std::string(text.substr(utf8_offset(text, count - keep)));
}

void widen_degenerate_range(double& lo, double& hi) {
  double span = hi - lo;
  if (!(hi > lo) || !std::isfinite(span)) {
    double d = lo == 0 ? 1 : std::fabs(lo) * 0.1;
    lo = lo - d;
    hi = hi + d;
  }
}

void add_range_margin(double& lo, double& hi) {
  double m = (hi - lo) * 0.06;
  lo = lo - m;
  hi = hi + m;
}

void widen_log_range(double& lo, double& hi) {
  lo = lo / 1.3;
  hi = hi * 1.3;
}

PlotView equal_aspect_view(double xmin, double xmax, double ymin, double ymax) {
  double cx = (xmin + xmax) * 0.5;
  double cy = (ymin + ymax) * 0.5;
  // fmax passes over a NaN span, so an undefined y span takes the x span.
  double h = std::fmax(ymax - ymin, xmax - xmin);
  h = std::fmax(h, 1e-300) * 0.58;
  PlotView v{cx - 408 * h / 234, cx + 408 * h / 234, cy - h, cy + h};
  widen_degenerate_range(v.x_lo, v.x_hi);
  widen_degenerate_range(v.y_lo, v.y_hi);
  return v;
}

}  // namespace qz
