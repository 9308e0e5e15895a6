/*
 * Tests for network_figure, which draws a graph from an input declared as edges or from an answer
 * entry holding a list of node pairs. Graph builds a FigureContext by chained calls that declare
 * inputs, add request values and add answer entries. The tests parse the resulting SVG and check
 * node positions on a circle or at given coordinates, size limits, nodes filled by answers or
 * ringed by inputs, values under nodes, label shortening and escaping, and the cases that give no
 * figure.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testing.hpp"
#include "qz/figures/plot.hpp"

namespace qz {
namespace {

using namespace svgtest;

// A context built from declared inputs (symbol, type), request inputs and answer outputs.
struct Graph {
  // Each builder call appends to this context and returns *this, so calls chain in the order they
  // are written.
  FigureContext ctx;

  // Symbol and type are set both on the input and on its spec.
  Graph& declare(const std::string& symbol, const std::string& type) {
    FigureInput in;
    in.symbol = symbol;
    in.type = type;
    in.spec.symbol = symbol;
    in.spec.type = type;
    ctx.inputs.push_back(in);
    return *this;
  }
  Graph& input(const std::string& name, const std::string& text) {
    ctx.request_inputs.emplace_back(name, InputValue::text(text));
    return *this;
  }
  // Unlike input, the text is parsed as JSON and converted to an input value, so an edge list can
  // be given as nested arrays.
  Graph& input_json(const std::string& name, const std::string& json) {
    ctx.request_inputs.emplace_back(name, json_to_input(json_of(json)));
    return *this;
  }
  // An answer entry with the symbol, two empty fields and the parsed JSON value.
  Graph& output(const std::string& symbol, const std::string& json) {
    ctx.entries.push_back({symbol, "", "", json_of(json)});
    return *this;
  }
};

// Only circles of class qzp-d (filled) or qzp-d4 (plain) count as nodes; rings of class qzp-k are
// left out.
std::vector<SvgElement> nodes_of(const std::vector<SvgElement>& all) {
  std::vector<SvgElement> out;
  for (const auto& e : all) {
    if (e.name == "circle" && (e.attr("class") == "qzp-d" || e.attr("class") == "qzp-d4")) out.push_back(e);
  }
  return out;
}

// Edge i joins n(i % 20) to m(i / 20). For example, 31 edges use n0..n19 and m0, m1, which is 22
// nodes.
std::string edge_chain(int n, bool weighted) {
  std::string out;
  for (int i = 0; i < n; ++i) {
    if (i) out += ", ";
    out += "n" + std::to_string(i % 20) + "-m" + std::to_string(i / 20) + (weighted ? " 1" : "");
  }
  return out;
}

// Three nodes start at the top (300, 56) with B and C mirrored about x = 300. Each weight sits at
// its edge's midpoint shifted 4 right and 4 up, and the context summary is written as qzp-mt text.
TEST(NetworkFigure, WeightedTriangleOnTheEllipse) {
  Graph g;
  g.declare("E", "edges").input("E", "A-B 4, B-C 2, C-A 5").output("total", "11");
  g.ctx.summary = "total = 11";
  auto fig = network_figure(g.ctx);
  ASSERT_TRUE(fig.has_value());
  EXPECT_EQ(fig->title, "The network of E (3 nodes, 3 edges)");
  EXPECT_EQ(fig->caption, "The 3 edges as given (weights written on them), drawn with the nodes on a circle.");
  auto all = elements_of(fig->body);
  auto nodes = nodes_of(all);
  ASSERT_EQ(nodes.size(), 3u);
  std::pair<const char*, const char*> at[] = {{"300.0", "56.0"}, {"418.0", "219.5"}, {"182.0", "219.5"}};
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(nodes[i].attr("cx"), at[i].first);
    EXPECT_EQ(nodes[i].attr("cy"), at[i].second);
    EXPECT_EQ(nodes[i].attr("r"), "13");
    EXPECT_EQ(nodes[i].attr("class"), "qzp-d4");
  }
  EXPECT_EQ(select(all, "line", "qzp-k").size(), 3u);
  auto weights = select(all, "text", "qzp-vt");
  ASSERT_EQ(weights.size(), 3u);
  EXPECT_EQ(weights[0].text, "4");
  EXPECT_EQ(weights[0].attr("x"), "363.0");  // (300 + 418) / 2 + 4
  EXPECT_EQ(weights[0].attr("y"), "133.8");  // (56 + 219.5) / 2 - 4
  EXPECT_EQ(weights[1].text, "2");
  EXPECT_EQ(weights[2].text, "5");
  auto labels = select(all, "text", "qzp-bt");
  ASSERT_EQ(labels.size(), 3u);
  EXPECT_EQ(labels[0].text, "A");
  // The name is drawn 4.5 below the node centre at y 56.
  EXPECT_EQ(labels[0].attr("y"), "60.5");
  EXPECT_EQ(select(all, "text", "qzp-mt")[0].text, "total = 11");
}

// A self-loop is one zero-length line at the top node, and its weight sits at (300 + 4, 56 - 4).
TEST(NetworkFigure, ALoopGivesOneNodeAtTheTop) {
  Graph g;
  g.declare("E", "edges").input("E", "A-A 7");
  auto fig = network_figure(g.ctx);
  ASSERT_TRUE(fig.has_value());
  auto all = elements_of(fig->body);
  auto line = select(all, "line", "qzp-k");
  ASSERT_EQ(line.size(), 1u);
  EXPECT_EQ(line[0].attr("x1"), line[0].attr("x2"));
  auto w = select(all, "text", "qzp-vt");
  ASSERT_EQ(w.size(), 1u);
  EXPECT_EQ(w[0].attr("x"), "304.0");
  EXPECT_EQ(w[0].attr("y"), "52.0");
}

// Sixty-one edges from an input give no figure. Sixty-one pairs from an answer are cut to 60 and
// drawn.
TEST(NetworkFigure, EdgeAndNodeLimits) {
  Graph too_many;
  too_many.declare("E", "edges").input("E", edge_chain(61, false));
  EXPECT_FALSE(network_figure(too_many.ctx).has_value());

  std::string listed = "[";
  for (int i = 0; i < 61; ++i) listed += std::string(i ? ", " : "") + "[\"n" + std::to_string(i % 5) + "\", \"m\"]";
  listed += "]";
  Graph from_answer;
  from_answer.output("edges", listed);
  auto fig = network_figure(from_answer.ctx);
  ASSERT_TRUE(fig.has_value());
  EXPECT_EQ(count_of(fig->body, "<line class=\"qzp-k\""), 60u);
  EXPECT_EQ(fig->title, "The computed edges as a graph");
  EXPECT_EQ(fig->caption, "The 60 edges as given, drawn with the nodes on a circle.");

  // With 31 weighted edges the weights are neither drawn nor mentioned, and nodes shrink from
  // radius 13 to 9.
  Graph unweighted_text;
  unweighted_text.declare("E", "edges").input("E", edge_chain(31, true));
  auto many = network_figure(unweighted_text.ctx);
  ASSERT_TRUE(many.has_value());
  EXPECT_EQ(count_of(many->body, "qzp-vt"), 0u);
  EXPECT_EQ(many->caption.find("weights"), std::string::npos);
  // 31 edges n0..n19 to m0, m1: 22 nodes, drawn small with small rings.
  auto nodes = nodes_of(elements_of(many->body));
  EXPECT_EQ(nodes.size(), 22u);
  EXPECT_EQ(nodes[0].attr("r"), "9");

  // This chain joins 34 nodes x0..x33 with 33 edges and gets no figure.
  std::string star;
  for (int i = 0; i < 33; ++i)
    star += std::string(i ? ", " : "") + "x" + std::to_string(i) + "-x" + std::to_string(i + 1);
  Graph big;
  big.declare("E", "edges").input("E", star);
  EXPECT_FALSE(network_figure(big.ctx).has_value());

  // Twenty edges give 21 nodes. The text input s names n3, which gets the one ring.
  Graph ringed_small;
  ringed_small.declare("E", "edges").declare("s", "text").input("E", edge_chain(20, false)).input("s", "n3");
  auto rs = network_figure(ringed_small.ctx);
  ASSERT_TRUE(rs.has_value());
  auto ring = select(elements_of(rs->body), "circle", "qzp-k");
  ASSERT_EQ(ring.size(), 1u);
  EXPECT_EQ(ring[0].attr("r"), "14.0");
}

// Row i of the matrix P holds the coordinates of node i: 0 at (0,0), 1 at (4,0), 2 at (4,3).
TEST(NetworkFigure, CoordinatesFromAMatrixWhoseRowsNameTheNodes) {
  Graph g;
  g.declare("E", "edges").declare("P", "matrix").input("E", "0-1, 1-2").input("P", "0 0; 4 0; 4 3");
  auto fig = network_figure(g.ctx);
  ASSERT_TRUE(fig.has_value());
  EXPECT_EQ(fig->caption, "The 2 edges as given, drawn at the given coordinates.");
  auto nodes = nodes_of(elements_of(fig->body));
  ASSERT_EQ(nodes.size(), 3u);
  // Equal units: one unit of x and of y take the same length.
  double dx = nodes[1].num("cx") - nodes[0].num("cx");
  double dy = nodes[1].num("cy") - nodes[2].num("cy");
  EXPECT_NEAR(dx / 4, dy / 3, 0.1);
  EXPECT_EQ(nodes[0].attr("cy"), nodes[1].attr("cy"));

  // An edge naming row 3 of a three-row matrix, row -1 or a non-number still gives a figure, but
  // it is laid out on the circle.
  for (const char* bad :
       {R"([["0", "1"], ["1", "3"]])", R"([["0", "1"], ["1", "-1"]])", R"([["0", "1"], ["1", "x"]])"}) {
    Graph b;
    b.declare("E", "edges").declare("P", "matrix").input_json("E", bad).input("P", "0 0; 4 0; 4 3");
    auto f = network_figure(b.ctx);
    ASSERT_TRUE(f.has_value()) << bad;
    EXPECT_NE(f->caption.find("on a circle"), std::string::npos) << bad;
  }
  // Names written with a plus sign still match rows 0 and 1.
  Graph plus;
  plus.declare("E", "edges").declare("P", "matrix").input("E", "+0-+1").input("P", "0 0; 4 0");
  auto pf = network_figure(plus.ctx);
  ASSERT_TRUE(pf.has_value());
  EXPECT_NE(pf->caption.find("given coordinates"), std::string::npos);
}

// Nodes named by string answers are filled, and the caption lists them in entry order: A and C
// from path, then B.
TEST(NetworkFigure, AnswerNamesFillNodesAndNumbersGoUnderThem) {
  Graph g;
  g.declare("E", "edges").input("E", "A-B, B-C").output("path", "[\"A\", \"C\"]").output("nearest", "\"B\"");
  auto fig = network_figure(g.ctx);
  ASSERT_TRUE(fig.has_value());
  auto nodes = nodes_of(elements_of(fig->body));
  ASSERT_EQ(nodes.size(), 3u);
  EXPECT_EQ(nodes[0].attr("class"), "qzp-d");
  EXPECT_EQ(nodes[1].attr("class"), "qzp-d");
  EXPECT_EQ(nodes[2].attr("class"), "qzp-d");
  EXPECT_NE(fig->caption.find(" Filled: nodes named by the answer (A, C, B)."), std::string::npos);

  // When the answers name every node, none is filled and the caption has no Filled note.
  Graph all_three;
  all_three.declare("E", "edges")
      .input("E", "A-B, B-C")
      .output("path", "[\"A\", \"B\", \"C\"]")
      .output("result", "\"B\"");
  auto f3 = network_figure(all_three.ctx);
  ASSERT_TRUE(f3.has_value());
  EXPECT_EQ(count_of(f3->body, "class=\"qzp-d\""), 0u);
  EXPECT_EQ(f3->caption.find("Filled"), std::string::npos);

  // A numeric array with one entry per node is written under the nodes, rounded here to 0.333.
  // Only dist is used and not the later other.
  Graph values;
  values.declare("E", "edges")
      .input("E", "A-B, B-C")
      .output("dist", "[0, 0.3333333333333333, 2]")
      .output("other", "[5, 6, 7]");
  auto fv = network_figure(values.ctx);
  ASSERT_TRUE(fv.has_value());
  auto under = select(elements_of(fv->body), "text", "qzp-vt");
  ASSERT_EQ(under.size(), 3u);
  EXPECT_EQ(under[1].text, "0.333");
  EXPECT_EQ(under[0].attr("y"), "84.0");  // 56 + 13 + 15
  EXPECT_EQ(fv->caption.substr(fv->caption.size() - 27), " Under each node: its dist.");

  // With numeric node names, the array [0, 1, 2] gives neither values under the nodes nor filled
  // nodes.
  Graph numbered;
  numbered.declare("E", "edges").input("E", "0-1, 1-2").output("order", "[0, 1, 2]");
  auto fn = network_figure(numbered.ctx);
  ASSERT_TRUE(fn.has_value());
  EXPECT_EQ(count_of(fn->body, "qzp-vt"), 0u);
  EXPECT_EQ(count_of(fn->body, "class=\"qzp-d\""), 0u);

  // A name given by two answers is listed twice.
  Graph best_twice;
  best_twice.declare("E", "edges").input("E", "A-B").output("best_node", "\"A\"").output("most", "\"A\"");
  auto fb = network_figure(best_twice.ctx);
  ASSERT_TRUE(fb.has_value());
  EXPECT_NE(fb->caption.find("(A, A)"), std::string::npos);
}

// start names A and the number input k names C once trimmed. stops names every node, and no ring
// comes from it, leaving two rings with A's at the top.
TEST(NetworkFigure, InputsNamingNodesAreRinged) {
  Graph g;
  g.declare("E", "edges")
      .declare("start", "text")
      .declare("stops", "text")
      .declare("k", "number")
      .input("E", "A-B, B-C")
      .input("start", "A")
      .input("stops", "A, B, C")
      .input("k", " C ");
  auto fig = network_figure(g.ctx);
  ASSERT_TRUE(fig.has_value());
  auto rings = select(elements_of(fig->body), "circle", "qzp-k");
  ASSERT_EQ(rings.size(), 2u);
  EXPECT_EQ(rings[0].attr("cx"), "300.0");
  EXPECT_NE(fig->caption.find(" Ringed: nodes named in the inputs (A, C)."), std::string::npos);
}

// parse_svg checks that the escaped name still leaves well-formed SVG. "Paris" is cut to "P...",
// while "Rome" is short enough to stay.
TEST(NetworkFigure, NamesAreShortenedAndEscaped) {
  Graph g;
  g.declare("E", "edges").input("E", "Paris-Rome, Rome-<b>");
  auto fig = network_figure(g.ctx);
  ASSERT_TRUE(fig.has_value());
  ASSERT_TRUE(parse_svg(fig->body).has_value());
  auto labels = select(elements_of(fig->body), "text", "qzp-bt");
  ASSERT_EQ(labels.size(), 3u);
  EXPECT_EQ(labels[0].text, "P...");
  EXPECT_EQ(labels[1].text, "Rome");
  EXPECT_EQ(labels[2].text, "&lt;b&gt;");
}

// The edges answer holds a non-pair element, and there is still no figure even though more_edges
// is a well-formed list.
TEST(NetworkFigure, NoEdgesNoFigure) {
  Graph broken;
  broken.output("edges", "[[\"A\", \"B\"], \"C\"]").output("more_edges", "[[\"C\", \"D\"]]");
  EXPECT_FALSE(network_figure(broken.ctx).has_value());
  Graph none;
  none.output("x", "1");
  EXPECT_FALSE(network_figure(none.ctx).has_value());
  Graph undeclared;
  undeclared.input("E", "A-B");
  EXPECT_FALSE(network_figure(undeclared.ctx).has_value());
  // The input mixes weighted and unweighted edges, so the edge_list answer is drawn instead.
  Graph bad_input;
  bad_input.declare("E", "edges").input("E", "A-B 1, B-C").output("edge_list", "[[1, 2]]");
  auto from_output = network_figure(bad_input.ctx);
  ASSERT_TRUE(from_output.has_value());
  EXPECT_EQ(from_output->title, "The computed edge_list as a graph");
}

}  // namespace
}  // namespace qz
