/*
 * Draws a plane figure from request inputs in one of two ways. When an input is a two-column
 * matrix of 3 to 400 rows, its rows become points, coloured by a label list of one entry per
 * point. Other two-column matrices are shown as squares, two-entry vectors as stars, and a vector
 * "w" with an input "b" adds the line w.x + b = 0. Otherwise two-entry vectors, from the inputs
 * and from the answers, are drawn as arrows from the origin. Both ways share one extent, scale and
 * axis step and return a title, body and caption.
 */
#include <algorithm>
#include <cmath>

#include "solve/text.hpp"
#include "text.hpp"
#include "qz/solve/coerce.hpp"
#include "qz/figures/core.hpp"
#include "qz/runtime/float_text.hpp"
#include "qz/figures/plot.hpp"

namespace qz {

using detail::fill;
using detail::join;
using plot_detail::f1;

namespace {

// answer marks an item read from an answer entry; it decides the item's colour and where its unit
// is looked up.
struct VectorItem {
  std::string name;
  double x = 0;
  double y = 0;
  bool answer = false;
};

struct PointSet {
  std::string name;
  std::vector<std::pair<double, double>> points;
};

// A row with one entry gets 0 for its second coordinate.
std::vector<std::pair<double, double>> rows_as_points(const std::vector<std::vector<double>>& rows) {
  std::vector<std::pair<double, double>> out;
  for (const auto& r : rows) out.emplace_back(r[0], r.size() > 1 ? r[1] : 0.0);
  return out;
}

// Only the first row's width is checked.
bool two_column_matrix(const ArgValue& a) {
  return a.type() == ArgValue::Type::Matrix && !a.as_matrix().empty() && a.as_matrix()[0].size() == 2;
}

std::string sig4(double v) { return format_sig(v, 4); }

// "" and "1" both mean a pure number.
std::string unit_key(const std::string& unit) { return unit == "1" ? std::string() : unit; }

// The clip rectangle is the plot area. The group opens before the line and marks and is closed by
// "</g>" after the stars, so anything outside the view is cut at the frame.
const std::string kClipGroup =
    "<clipPath id=\"CLIPID\"><rect x=\"96\" y=\"44\" width=\"408\" height=\"234\"/></clipPath>"
    "<g clip-path=\"url(#CLIPID)\">";

std::optional<FigureSketch> points_mode(const FigureContext& ctx, const PointSet& set,
                                        const std::vector<VectorItem>& vectors) {
  // Colours go by label index modulo 4, so a fifth distinct label reuses the first colour, and the
  // legend is then omitted.
  static const char* const dots[] = {"qzp-d", "qzp-d2", "qzp-d3", "qzp-d4"};
  size_t n = set.points.size();

  // Labels that colour the points: an answer list, else a vector input, of one entry per point.
  std::optional<std::pair<std::string, std::vector<std::string>>> labels;
  // The first answer entry with exactly n strings or numbers gives the labels; numbers are written
  // to 4 significant digits, with a non-finite one shown as 0.
  for (const auto& out : ctx.entries) {
    if (!out.value.is_array() || out.value.items().size() != n) continue;
    const auto& items = out.value.items();
    if (!std::all_of(items.begin(), items.end(), [](const Json& j) { return j.is_string() || j.is_number(); }))
      continue;
    std::vector<std::string> texts;
    for (const auto& j : items) texts.push_back(j.is_string() ? j.text() : sig4(finite_number(j).value_or(0.0)));
    labels = std::make_pair(out.symbol, std::move(texts));
    break;
  }
  if (!labels) {
    // Without such an entry, the first vector input of n entries gives the labels.
    for (const auto& [name, value] : ctx.request_inputs) {
      auto a = plot_detail::converted_input(ctx, name, value);
      if (!a || a->type() != ArgValue::Type::Vector || a->as_vector().size() != n) continue;
      std::vector<std::string> texts;
      for (double v : a->as_vector()) texts.push_back(sig4(v));
      labels = std::make_pair(name, std::move(texts));
      break;
    }
  }
  std::vector<std::string> distinct;
  std::vector<size_t> label_index;
  if (labels) {
    // Distinct labels are kept in first-seen order: "a", "b", "a" gives distinct a, b and indices
    // 0, 1, 0.
    for (const auto& t : labels->second) {
      auto it = std::find(distinct.begin(), distinct.end(), t);
      if (it == distinct.end()) {
        distinct.push_back(t);
        it = distinct.end() - 1;
      }
      label_index.push_back(static_cast<size_t>(it - distinct.begin()));
    }
  }

  std::vector<PointSet> squares;
  // Any answer matrix of two columns (json_matrix allows up to 40 rows) and any other two-column
  // matrix input of at most 20 rows become squares; the point set itself is skipped.
  for (const auto& out : ctx.entries) {
    auto m = json_matrix(out.value);
    if (m && (*m)[0].size() == 2) squares.push_back({out.symbol, rows_as_points(*m)});
  }
  for (const auto& [name, value] : ctx.request_inputs) {
    auto a = plot_detail::converted_input(ctx, name, value);
    if (!a || !two_column_matrix(*a) || name == set.name || a->as_matrix().size() > 20) continue;
    squares.push_back({name, rows_as_points(a->as_matrix())});
  }

  // The boundary w.x + b = 0 of a vector input "w" and a number "b".
  std::optional<std::array<double, 3>> line;
  auto w = std::find_if(vectors.begin(), vectors.end(), [](const VectorItem& v) { return v.name == "w"; });
  auto b =
      std::find_if(ctx.request_inputs.begin(), ctx.request_inputs.end(), [](const auto& p) { return p.first == "b"; });
  // The line needs both a vector named "w" and an input named "b" that reads as a number; the unit
  // read with b is not used.
  if (w != vectors.end() && b != ctx.request_inputs.end()) {
    if (auto text = figure_input_text(b->second)) {
      if (auto num = read_number_with_unit(*text)) line = std::array<double, 3>{w->x, w->y, num->first};
    }
  }
  std::vector<VectorItem> stars;
  // Every vector except "w" becomes a star.
  for (const auto& v : vectors) {
    if (v.name != "w") stars.push_back(v);
  }

  plot_detail::Extent ext;
  // The boundary line plays no part in the extent; it is cut to the view instead.
  for (auto [x, y] : set.points) ext.add(x, y);
  for (const auto& s : squares) {
    for (auto [x, y] : s.points) ext.add(x, y);
  }
  for (const auto& s : stars) ext.add(s.x, s.y);
  PlotView view = ext.view();
  PlotScale xs{view.x_lo, view.x_hi, 96, 504, false};
  // The pixel range runs from 278 to 44, so larger values sit higher.
  PlotScale ys{view.y_lo, view.y_hi, 278, 44, false};
  auto px = [&](double x) { return map_to_pixel(xs, x); };
  auto py = [&](double y) { return map_to_pixel(ys, y); };

  std::string body;
  draw_axes(body, xs, ys, "First column", "Second column", ctx.summary);
  body += kClipGroup;
  if (line) {
    auto [w1, w2, b0] = *line;
    std::optional<std::array<double, 4>> ends;
    // Example: w = (1, 1), b = -2 and a view from x 0 to 4 give y = 2 at x = 0 and y = -2 at x =
    // 4.
    if (std::fabs(w2) > 1e-300) {
      ends = std::array<double, 4>{view.x_lo, -(w1 * view.x_lo + b0) / w2, view.x_hi, -(w1 * view.x_hi + b0) / w2};
    } else if (std::fabs(w1) > 1e-300) {
      ends = std::array<double, 4>{-b0 / w1, view.y_lo, -b0 / w1, view.y_hi};
    }
    if (ends) {
      auto [x1, y1, x2, y2] = *ends;
      body += "<line class=\"qzp-c4\" stroke-dasharray=\"6 4\" x1=\"" + f1(px(x1)) + "\" y1=\"" + f1(py(y1)) +
              "\" x2=\"" + f1(px(x2)) + "\" y2=\"" + f1(py(y2)) + "\"/>";
    }
  }
  for (size_t i = 0; i < n; ++i) {
    const char* cls = labels ? dots[label_index[i] % 4] : "qzp-d";
    body += std::string("<circle class=\"") + cls + "\" cx=\"" + f1(px(set.points[i].first)) + "\" cy=\"" +
            f1(py(set.points[i].second)) + "\" r=\"5\"/>";
  }
  for (const auto& s : squares) {
    for (auto [x, y] : s.points) {
      body +=
          "<rect class=\"qzp-k\" x=\"" + f1(px(x) - 6) + "\" y=\"" + f1(py(y) - 6) + "\" width=\"12\" height=\"12\"/>";
    }
  }
  for (const auto& s : stars) {
    double cx = px(s.x), cy = py(s.y);
    // Five points joined in order trace a five-pointed star centred on the vector's end.
    body += "<path class=\"qzp-m\" d=\"M" + f1(cx) + "," + f1(cy - 9) + " L" + f1(cx + 8) + "," + f1(cy + 6) + " L" +
            f1(cx - 8) + "," + f1(cy - 3) + " L" + f1(cx + 8) + "," + f1(cy - 3) + " L" + f1(cx - 8) + "," +
            f1(cy + 6) + " Z\"/>";
  }
  body += "</g>";
  // A legend appears only for one to four distinct labels, each paired with its dot colour.
  if (labels && !distinct.empty() && distinct.size() <= 4) {
    std::vector<LegendItem> items;
    for (size_t k = 0; k < distinct.size(); ++k) items.push_back({labels->first + " " + distinct[k], dots[k]});
    legend_entry(body, items);
  }

  std::string caption =
      fill("The {} rows of {} as points (first column across, second up)", {std::to_string(n), set.name});
  if (labels) caption += fill(", coloured by {}", {labels->first});
  caption += ".";
  for (const auto& s : squares) caption += fill(" Squares: {} ({} points).", {s.name, std::to_string(s.points.size())});
  for (const auto& s : stars) caption += fill(" Star: {} = ({}, {}).", {s.name, sig4(s.x), sig4(s.y)});
  if (line) caption += " Line: where w.x + b = 0.";
  return FigureSketch{fill("The points of {} in the plane", {set.name}), body, caption};
}

std::optional<FigureSketch> vector_mode(const FigureContext& ctx, std::vector<VectorItem> items) {
  static const char* const answer_lines[] = {"qzp-c", "qzp-c2", "qzp-c3"};
  static const char* const answer_dots[] = {"qzp-d", "qzp-d2", "qzp-d3"};
  for (const auto& out : ctx.entries) {
    // Each answer entry made of exactly two finite numbers is added as an answer vector; larger
    // arrays of up to 400 items are read but not used.
    if (!out.value.is_array() || out.value.items().empty() || out.value.items().size() > 400) continue;
    auto nums = finite_numbers(out.value.items());
    if (nums && nums->size() == 2) items.push_back({out.symbol, (*nums)[0], (*nums)[1], true});
  }
  // For an answer, the unit comes from the first entry with its symbol; for an input, from its
  // declaration. An unknown name gives the pure-number key.
  auto own_unit = [&](const VectorItem& v) -> std::string {
    if (v.answer) {
      for (const auto& out : ctx.entries) {
        if (out.symbol == v.name) return unit_key(out.unit);
      }
      return "";
    }
    const FigureInput* in = find_figure_input(ctx, v.name);
    return in ? unit_key(in->unit) : "";
  };
  auto first_answer = std::find_if(items.begin(), items.end(), [](const VectorItem& v) { return v.answer; });
  // Only items in the first answer's unit are kept; an answer in m drops an input in s.
  if (first_answer != items.end()) {
    std::string u = own_unit(*first_answer);
    std::erase_if(items, [&](const VectorItem& v) { return own_unit(v) != u; });
  }
  std::vector<std::string> zeros;
  // Zero vectors are removed here and named in the caption instead.
  std::erase_if(items, [&](const VectorItem& v) {
    if (v.x != 0 || v.y != 0) return false;
    zeros.push_back(v.name);
    return true;
  });
  bool has_answer = std::any_of(items.begin(), items.end(), [](const VectorItem& v) { return v.answer; });
  // At least two vectors, one of them an answer, must remain.
  if (items.size() < 2 || !has_answer) return std::nullopt;
  // The first five are kept; inputs come before answers in items, so five or more inputs leave no
  // room for the answers.
  if (items.size() > 5) items.resize(5);

  plot_detail::Extent ext;
  // The origin is included so every arrow starts inside the view.
  ext.add(0, 0);
  for (const auto& v : items) ext.add(v.x, v.y);
  PlotView view = ext.view();
  PlotScale xs{view.x_lo, view.x_hi, 96, 504, false};
  PlotScale ys{view.y_lo, view.y_hi, 278, 44, false};
  std::string ox = f1(map_to_pixel(xs, 0));
  std::string oy = f1(map_to_pixel(ys, 0));

  std::string body;
  draw_axes(body, xs, ys, "First entry", "Second entry", ctx.summary);
  std::vector<std::string> listed;
  // Each label right of and above its arrow's end unless it would leave the figure or cover a
  // text or another arrow's end; then the first free place around the end.
  std::vector<TextBox> ends;
  // All end boxes are made first, so each label avoids the ends of later arrows as well as earlier
  // ones.
  for (const auto& v : items) ends.push_back(box_around(map_to_pixel(xs, v.x), map_to_pixel(ys, v.y), 5));
  const TextStyle style = text_style_of_class("qzp-bt");
  for (size_t i = 0; i < items.size(); ++i) {
    const auto& v = items[i];
    double px = map_to_pixel(xs, v.x);
    double py = map_to_pixel(ys, v.y);
    // Answer colours cycle by position among all items, not by count of answers.
    std::string line_cls = v.answer ? answer_lines[i % 3] : "qzp-c4";
    std::string dot_cls = v.answer ? answer_dots[i % 3] : "qzp-d4";
    std::string text = fill("{} ({}, {})", {v.name, sig4(v.x), sig4(v.y)});
    // The occupied boxes are rebuilt from body for each item, so texts already written are
    // avoided.
    std::vector<TextBox> taken = occupied_boxes(body);
    for (size_t k = 0; k < ends.size(); ++k)
      if (k != i) taken.push_back(ends[k]);
    LabelSpot written{px + 7, py - 7, TextAnchor::Start};
    LabelSpot at = place_label(text, style, written, spots_around(px, py, 4.5, written.y, style), taken, ends[i]);
    body += "<line class=\"" + line_cls + "\" x1=\"" + ox + "\" y1=\"" + oy + "\" x2=\"" + f1(px) + "\" y2=\"" +
            f1(py) + "\"/>";
    body += "<circle class=\"" + dot_cls + "\" cx=\"" + f1(px) + "\" cy=\"" + f1(py) + "\" r=\"4.5\"/>";
    body += "<text class=\"qzp-bt\" x=\"" + f1(at.x) + "\" y=\"" + f1(at.y) + "\"" + anchor_attribute(at.anchor) +
            ">" + xml_escape(text) + "</text>";
    listed.push_back(fill("{} = ({}, {})", {v.name, sig4(v.x), sig4(v.y)}));
  }
  // The caption lists every drawn vector with its coordinates and names the zero vectors left out.
  std::string caption = fill("Each vector drawn from the origin: {} (answers drawn bold).", {join(listed, ", ")});
  if (!zeros.empty()) caption += fill(" Zero (not drawn): {}.", {join(zeros, ", ")});
  return FigureSketch{"The vectors in the plane", body, caption};
}

}  // namespace

std::optional<std::vector<std::vector<double>>> json_matrix(const Json& value) {
  // Accepts 1 to 40 rows of finite numbers, with a first row of 1 to 40 entries and every later
  // row of the same length: [[1,2],[3,4]] passes, while [[1,2],[3]] gives nothing.
  if (!value.is_array() || value.items().empty() || value.items().size() > 40) return std::nullopt;
  std::vector<std::vector<double>> rows;
  for (const auto& row : value.items()) {
    if (!row.is_array()) return std::nullopt;
    auto nums = finite_numbers(row.items());
    if (!nums) return std::nullopt;
    if (rows.empty() ? (nums->empty() || nums->size() > 40) : nums->size() != rows[0].size()) return std::nullopt;
    rows.push_back(std::move(*nums));
  }
  return rows;
}

std::optional<FigureSketch> plane_figure(const FigureContext& context) {
  std::vector<VectorItem> vectors;
  std::optional<PointSet> set;
  // Inputs are read only when both request inputs and declared inputs exist; otherwise only answer
  // vectors can be drawn.
  if (!context.request_inputs.empty() && !context.inputs.empty()) {
    for (const auto& [name, value] : context.request_inputs) {
      auto a = plot_detail::converted_input(context, name, value);
      if (!a) continue;
      if (a->type() == ArgValue::Type::Vector && a->as_vector().size() == 2) {
        vectors.push_back({name, a->as_vector()[0], a->as_vector()[1], false});
      } else if (two_column_matrix(*a) && a->as_matrix().size() >= 3 && a->as_matrix().size() <= 400 && !set) {
        set = PointSet{name, rows_as_points(a->as_matrix())};
      }
    }
    for (const auto& [name, value] : context.request_inputs) {
      const FigureInput* in = find_figure_input(context, name);
      // Any input declared as edges gives no plane figure at all.
      if (in && in->type == "edges") return std::nullopt;  // a network, drawn by its own figure
    }
  }
  // A point set takes precedence; the vectors then become stars and perhaps the boundary line.
  if (set) return points_mode(context, *set, vectors);
  return vector_mode(context, std::move(vectors));
}

}  // namespace qz
