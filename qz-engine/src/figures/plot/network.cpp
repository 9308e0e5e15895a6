/*
 * Draws a graph as SVG from edges taken from the first request input declared as "edges", or,
 * failing that, from answer entries whose symbol contains "edge". Nodes are gathered in first-seen
 * order. They are placed at coordinates from a two-column matrix input whose row numbers are the
 * node names, or otherwise spaced evenly round an ellipse. Answer entries can fill named nodes or
 * supply a value written under each node, and other inputs that name some but not all nodes ring
 * them. The result carries a title, the SVG body and a caption that explains each of these marks.
 */
#include <algorithm>
#include <cmath>
#include <numbers>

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

// Past 60 edges or 32 nodes no figure is made; past 30 edges the lines are still drawn but their
// weights are left off.
constexpr size_t kMaxEdges = 60;
constexpr size_t kMaxNodes = 32;
constexpr size_t kMaxWeightedEdges = 30;

// Endpoints are kept as names; only edges read from an edges input can carry a weight, while those
// built from answer entries never do.
struct GraphEdge {
  std::string from;
  std::string to;
  std::optional<double> weight;
};

bool contains(const std::vector<std::string>& list, std::string_view name) {
  return std::find(list.begin(), list.end(), name) != list.end();
}

// A linear search keeps the order of first appearance, so node order is the order in which
// endpoints are first met.
void add_once(std::vector<std::string>& list, const std::string& name) {
  if (!contains(list, name)) list.push_back(name);
}

// The input converted by its declaration when that declaration has the given type.
std::optional<ArgValue> converted(const FigureContext& ctx, const std::string& name, const InputValue& value,
                                  std::string_view type) {
  // Only an input whose declaration has exactly the given type is converted; an undeclared name or
  // any other type gives nothing.
  const FigureInput* in = find_figure_input(ctx, name);
  if (in == nullptr || in->type != type) return std::nullopt;
  return plot_detail::converted_input(ctx, name, value);
}

// A JSON string's text, or the decimal text of a number that reads as a 64-bit integer.
std::optional<std::string> name_text(const Json& j) {
  if (j.is_string()) return j.text();
  if (j.is_number()) {
    if (auto i = j.as_int64()) return std::to_string(*i);
  }
  // A number with no 64-bit integer reading gives nothing, so it can never name a node.
  return std::nullopt;
}

// An unsigned decimal row number below `rows`: an optional "+" and digits only.
std::optional<size_t> row_number(std::string_view name, size_t rows) {
  // Examples: "+7" with 10 rows gives 7; "-1", "7.0", "", "+" and "10" with 10 rows give nothing.
  if (!name.empty() && name[0] == '+') name.remove_prefix(1);
  if (name.empty()) return std::nullopt;
  // A 128-bit accumulator cannot wrap on a digit step before the 64-bit bound is checked, so an
  // over-long number is refused rather than read modulo.
  unsigned __int128 v = 0;
  for (char c : name) {
    if (c < '0' || c > '9') return std::nullopt;
    v = v * 10 + static_cast<unsigned>(c - '0');
    if (v > UINT64_MAX) return std::nullopt;
  }
  if (v >= rows) return std::nullopt;
  return static_cast<size_t>(v);
}

std::vector<std::string> split_items(std::string_view text) {
  std::vector<std::string> out;
  size_t start = 0;
  // The loop runs one past the end so the last piece is flushed; "A, C;;D" gives "A", "C", "D",
  // and empty pieces are dropped.
  for (size_t i = 0; i <= text.size(); ++i) {
    if (i == text.size() || text[i] == ',' || text[i] == ';' || text[i] == ' ') {
      std::string_view piece = trim_white_space(text.substr(start, i - start));
      if (!piece.empty()) out.emplace_back(piece);
      start = i + 1;
    }
  }
  return out;
}

bool names_a_node(std::string_view symbol) {
  // Substring and case-sensitive: "best_node" and "farthest" match, "Best" does not.
  for (const char* word : {"best", "most", "node", "nearest", "farthest"}) {
    if (symbol.find(word) != std::string_view::npos) return true;
  }
  return false;
}

}  // namespace

std::optional<FigureSketch> network_figure(const FigureContext& context) {
  std::vector<GraphEdge> edges;
  std::string source;
  bool from_output = false;
  // Only the first input that converts to edges is used.
  for (const auto& [name, value] : context.request_inputs) {
    auto arg = converted(context, name, value, "edges");
    if (!arg || arg->type() != ArgValue::Type::Edges) continue;
    source = name;
    for (const Edge& e : arg->as_edges()) edges.push_back({e.u, e.v, e.weight});
    break;
  }
  if (edges.empty()) {
    // Every matching entry appends its edges, each capped at 60 items, and the symbol of the last
    // one becomes the source; a total over 60 is refused below.
    for (const auto& out : context.entries) {
      if (out.symbol.find("edge") == std::string::npos || !out.value.is_array()) continue;
      const auto& items = out.value.items();
      for (size_t i = 0; i < items.size() && i < kMaxEdges; ++i) {
        const Json& item = items[i];
        // One malformed item, one that is not an array of at least two entries, abandons the whole
        // figure.
        if (!item.is_array() || item.items().size() < 2) return std::nullopt;
        // A non-string endpoint uses its JSON text, so 3 becomes "3" and matches the node names
        // that other entries write that way.
        auto text = [](const Json& j) { return j.is_string() ? j.text() : j.dump(); };
        edges.push_back({text(item.items()[0]), text(item.items()[1]), std::nullopt});
      }
      source = out.symbol;
      from_output = true;
    }
  }
  // A single input with more than 60 edges is refused here, not cut.
  if (edges.empty() || edges.size() > kMaxEdges) return std::nullopt;

  std::vector<std::string> nodes;
  for (const auto& e : edges) {
    add_once(nodes, e.from);
    add_once(nodes, e.to);
  }
  if (nodes.size() > kMaxNodes) return std::nullopt;
  size_t n = nodes.size();
  // The search always succeeds, because every endpoint was added to nodes above.
  auto index_of = [&](const std::string& name) {
    return static_cast<size_t>(std::find(nodes.begin(), nodes.end(), name) - nodes.begin());
  };

  // Node coordinates from a two-column matrix whose row numbers are the node names.
  std::optional<std::vector<std::pair<double, double>>> coords;
  // Every qualifying matrix is tried, and a later one that fits every node replaces an earlier
  // one. Example: nodes "0", "2", "1" with a 3-row matrix take rows 0, 2, 1; a node "3" stops the
  // loop, leaving found short and unused.
  for (const auto& [name, value] : context.request_inputs) {
    auto arg = converted(context, name, value, "matrix");
    if (!arg || arg->type() != ArgValue::Type::Matrix) continue;
    const Matrix& m = arg->as_matrix();
    if (m.empty() || m[0].size() != 2) continue;
    std::vector<std::pair<double, double>> found;
    for (const auto& node : nodes) {
      auto row = row_number(node, m.size());
      if (!row || m[*row].size() < 2) break;
      found.emplace_back(m[*row][0], m[*row][1]);
    }
    if (found.size() == n) coords = std::move(found);
  }

  std::vector<std::string> filled;
  std::optional<std::pair<std::string, std::vector<std::string>>> node_values;
  for (const auto& out : context.entries) {
    const Json& v = out.value;
    if (v.is_array() && !v.items().empty() && v.items().size() <= 64) {
      const auto& items = v.items();
      std::vector<std::optional<std::string>> texts;
      for (const auto& item : items) texts.push_back(name_text(item));
      bool all_node_names =
          std::all_of(texts.begin(), texts.end(), [&](const auto& t) { return t && contains(nodes, *t); });
      bool all_finite = std::all_of(items.begin(), items.end(),
                                    [](const Json& j) { return j.is_number() && finite_number(j).has_value(); });
      // The first list of one finite number per node becomes the values under the nodes, in node
      // order. A list that also reads entirely as node names is treated as names, e.g. [1, 2, 3]
      // for nodes "1", "2", "3"; being as long as nodes, it marks nothing.
      if (items.size() == n && all_finite && !node_values && !all_node_names) {
        std::vector<std::string> shown;
        for (const auto& item : items) shown.push_back(format_sig(*finite_number(item), 3));
        node_values = std::make_pair(out.symbol, std::move(shown));
      } else if (all_node_names && items.size() < n) {
        for (const auto& t : texts) add_once(filled, *t);
      }
    } else if (v.is_string() || v.is_number()) {
      auto t = name_text(v);
      // A single name fills its node only when the entry's symbol contains one of the node words.
      if (t && contains(nodes, *t) && names_a_node(out.symbol)) filled.push_back(*t);
    }
  }

  std::vector<std::string> ringed;
  for (const auto& [name, value] : context.request_inputs) {
    // The input that supplied the edges is never read again as a list of names.
    if (name == source) continue;
    const FigureInput* in = find_figure_input(context, name);
    if (in == nullptr) continue;
    std::string text = figure_input_text(value).value_or("");
    std::vector<std::string> items;
    // List-like inputs are split into names, while a number input is taken whole as one name.
    if (in->type == "text" || in->type == "integer" || in->type == "vector") {
      items = split_items(text);
    } else if (in->type == "number") {
      items.emplace_back(trim_white_space(text));
    } else {
      continue;
    }
    // From one up to n-1 names, each of them a node: for nodes A to D, "A, C" rings A and C, while
    // "A, X" rings nothing.
    if (items.empty() || items.size() >= n) continue;
    if (!std::all_of(items.begin(), items.end(), [&](const std::string& s) { return contains(nodes, s); })) continue;
    for (const auto& item : items) add_once(ringed, item);
  }

  std::vector<std::pair<double, double>> pos;
  if (coords) {
    plot_detail::Extent ext;
    for (auto [x, y] : *coords) ext.add(x, y);
    PlotView view = ext.view();
    for (auto [x, y] : *coords) {
      // The extent is mapped onto the plot area, 96 to 504 across and 278 up to 44, so a larger y
      // sits higher.
      pos.emplace_back(96 + 408 * (x - view.x_lo) / (view.x_hi - view.x_lo),
                       278 - 234 * (y - view.y_lo) / (view.y_hi - view.y_lo));
    }
  } else {
    for (size_t i = 0; i < n; ++i) {
      // Starting at -pi/2 puts node 0 at the top, at (300, 56); with n = 4 the nodes go top,
      // right, bottom, left on an ellipse of half-axes 136.25 and 109.
      double theta = static_cast<double>(i) * 2 * std::numbers::pi / static_cast<double>(n) - std::numbers::pi / 2;
      pos.emplace_back(300 + 136.25 * std::cos(theta), 165 + 109 * std::sin(theta));
    }
  }

  bool write_weights = edges.size() <= kMaxWeightedEdges;
  bool any_weight = false;
  std::string body;
  figure_note(body, context.summary);
  // Edges are written before the nodes, so the circles cover the line ends.
  for (const auto& e : edges) {
    auto [x1, y1] = pos[index_of(e.from)];
    auto [x2, y2] = pos[index_of(e.to)];
    body += "<line class=\"qzp-k\" x1=\"" + f1(x1) + "\" y1=\"" + f1(y1) + "\" x2=\"" + f1(x2) + "\" y2=\"" + f1(y2) +
            "\"/>";
    if (write_weights && e.weight) {
      any_weight = true;
      // The weight is placed 4 units right of and above the edge's midpoint.
      body += "<text class=\"qzp-vt\" x=\"" + f1((x1 + x2) / 2 + 4) + "\" y=\"" + f1((y1 + y2) / 2 - 4) +
              "\" text-anchor=\"middle\">" + xml_escape(format_sig(*e.weight, 4)) + "</text>";
    }
  }
  // The disc radius is 13 up to 16 nodes and 9 beyond; a ring is drawn 5 units outside it, before
  // the disc.
  double r = n <= 16 ? 13 : 9;
  for (size_t i = 0; i < n; ++i) {
    auto [x, y] = pos[i];
    if (contains(ringed, nodes[i])) {
      body += "<circle class=\"qzp-k\" cx=\"" + f1(x) + "\" cy=\"" + f1(y) + "\" r=\"" + f1(r + 5) + "\"/>";
    }
    body += std::string("<circle class=\"") + (contains(filled, nodes[i]) ? "qzp-d" : "qzp-d4") + "\" cx=\"" + f1(x) +
            "\" cy=\"" + f1(y) + "\" r=\"" + plot_detail::num(r) + "\"/>";
    // The name is cut to 4 characters, and its baseline sits 4.5 below the centre.
    body += "<text class=\"qzp-bt\" x=\"" + f1(x) + "\" y=\"" + f1(y + 4.5) + "\" text-anchor=\"middle\">" +
            xml_escape(truncate_chars(nodes[i], 4)) + "</text>";
    if (node_values && i < node_values->second.size()) {
      // The value is written r + 15 below the centre, under the disc.
      body += "<text class=\"qzp-vt\" x=\"" + f1(x) + "\" y=\"" + f1(y + r + 15) + "\" text-anchor=\"middle\">" +
              xml_escape(node_values->second[i]) + "</text>";
    }
  }

  std::string title = from_output ? fill("The computed {} as a graph", {source})
                                  : fill("The network of {} ({} nodes, {} edges)",
                                         {source, std::to_string(n), std::to_string(edges.size())});
  // The caption names the edge count, whether weights are shown and which layout was used, then
  // adds one sentence for each kind of mark present.
  std::string caption = fill("The {} edges as given{}, drawn {}.",
                             {std::to_string(edges.size()), any_weight ? " (weights written on them)" : "",
                              coords ? "at the given coordinates" : "with the nodes on a circle"});
  if (!filled.empty()) caption += fill(" Filled: nodes named by the answer ({}).", {join(filled, ", ")});
  if (!ringed.empty()) caption += fill(" Ringed: nodes named in the inputs ({}).", {join(ringed, ", ")});
  if (node_values) caption += fill(" Under each node: its {}.", {node_values->first});
  return FigureSketch{title, body, caption};
}

}  // namespace qz
