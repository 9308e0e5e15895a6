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
  if (x) {
    for (double v : tick_values(*x)) {
      std::string px = f1(map_to_pixel(*x, v));
      body += "<line class=\"qzp-g\" x1=\"" + px + "\" y1=\"44\" x2=\"" + px + "\" y2=\"278\"/>";
      body += "<text class=\"qzp-t\" x=\"" + px + "\" y=\"298\" text-anchor=\"middle\">" +
              xml_escape(format_sig(v, 4)) + "</text>";
    }
  }
  if (y) {
    for (double v : tick_values(*y)) {
      double py = map_to_pixel(*y, v);
      body += "<line class=\"qzp-g\" x1=\"96\" y1=\"" + f1(py) + "\" x2=\"504\" y2=\"" + f1(py) + "\"/>";
      body += "<text class=\"qzp-t\" x=\"90\" y=\"" + f1(py + 5) + "\" text-anchor=\"end\">" +
              xml_escape(format_sig(v, 4)) + "</text>";
    }
  }
  body += "<rect class=\"qzp-f\" x=\"96\" y=\"44\" width=\"408\" height=\"234\"/>";
  if (!x_label.empty()) {
    body += "<text class=\"qzp-l\" x=\"300.0\" y=\"326\" text-anchor=\"middle\">" +
            xml_escape(truncate_chars(x_label, 62)) + "</text>";
  }
  if (!y_label.empty()) {
    body += "<text class=\"qzp-l\" transform=\"translate(16,161.0) rotate(-90)\" text-anchor=\"middle\">" +
            xml_escape(truncate_chars(y_label, 34)) + "</text>";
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
  double x = kRight;
  int drawn = 0;
  for (auto it = items.rbegin(); it != items.rend() && drawn < 4; ++it) {
    if (it->label.empty()) continue;
    std::string label = truncate_chars(it->label, 22);
    double c = static_cast<double>(plot_detail::char_count(label));
    x = x - (c * 7 + 22);
    body += "<rect class=\"" + it->swatch_class + "\" x=\"" + f1(x) + "\" y=\"28\" width=\"12\" height=\"10\"/>";
    body += "<text class=\"qzp-lt\" x=\"" + f1(x + 16) + "\" y=\"37\">" + xml_escape(label) + "</text>";
    ++drawn;
  }
}

void figure_note(std::string& body, std::string_view note) {
  if (note.empty()) return;
  body += "<text class=\"qzp-mt\" x=\"96\" y=\"20\">" + xml_escape(note) + "</text>";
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
