/*
 * Tests for json_matrix and plane_figure. json_matrix accepts only rectangular arrays of finite
 * numbers within a size limit. plane_figure draws either vectors as arrows from the origin, or the
 * rows of a matrix input as points with optional colouring, a boundary line, a star and squares.
 * Plane declares and supplies an input in one call, optionally with a unit, and adds answer
 * entries with units. The tests check which vectors and points are kept or refused, their classes,
 * labels, equal axis units and caption text.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testing.hpp"
#include "qz/figures/plot.hpp"

namespace qz {
namespace {

using namespace svgtest;

// Unlike Graph in the network tests, each input call both declares the input and supplies its
// request text.
struct Plane {
  FigureContext ctx;

  Plane& input(const std::string& name, const std::string& type, const std::string& text, std::string unit = "") {
    FigureInput in;
    in.symbol = name;
    in.type = type;
    in.unit = std::move(unit);
    in.spec.symbol = name;
    in.spec.type = type;
    ctx.inputs.push_back(in);
    ctx.request_inputs.emplace_back(name, InputValue::text(text));
    return *this;
  }
  // The unit goes into the entry's second field, which the unit tests below compare against input
  // units.
  Plane& output(const std::string& symbol, const std::string& json, std::string unit = "") {
    ctx.entries.push_back({symbol, std::move(unit), "", json_of(json)});
    return *this;
  }
};

// Row i is "i i%3", so x values are distinct and y cycles through 0, 1, 2.
std::string rows_text(int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += (i ? "; " : "") + std::to_string(i) + " " + std::to_string(i % 3);
  return out;
}

// 41 rows or 41 columns is too many. 1e999 is not finite once parsed. Empty, ragged, text, flat,
// object and scalar values are refused, and a single 1x1 entry is accepted.
TEST(JsonMatrix, RectangularArraysOfFiniteNumbers) {
  auto two = json_matrix(json_of("[[1, 2], [3, 4]]"));
  ASSERT_TRUE(two.has_value());
  EXPECT_EQ(*two, (std::vector<std::vector<double>>{{1, 2}, {3, 4}}));
  std::string rows41 = "[";
  for (int i = 0; i < 41; ++i) rows41 += std::string(i ? ", " : "") + "[1]";
  rows41 += "]";
  std::string cols41 = "[[";
  for (int i = 0; i < 41; ++i) cols41 += std::string(i ? ", " : "") + "1";
  cols41 += "]]";
  for (const std::string& bad : std::vector<std::string>{"[]", rows41, cols41, "[[1, 2], [3]]", "[[1e999]]",
                                                         "[[1, \"2\"]]", "[1, 2]", "[[]]", "{\"a\": [1]}", "5"}) {
    EXPECT_FALSE(json_matrix(json_of(bad)).has_value()) << bad;
  }
  EXPECT_TRUE(json_matrix(json_of("[[7]]")).has_value());
}

// Input vectors alone give no figure; adding one answer vector makes it drawn.
TEST(PlaneFigure, VectorsFromTheOriginNeedAnAnswerVector) {
  Plane p;
  p.input("u", "vector", "3, 4").input("v", "vector", "4, -3");
  EXPECT_FALSE(plane_figure(p.ctx).has_value());
  p.output("p", "[1.5, 2]");
  auto fig = plane_figure(p.ctx);
  ASSERT_TRUE(fig.has_value());
  EXPECT_EQ(fig->title, "The vectors in the plane");
  EXPECT_EQ(fig->caption,
            "Each vector drawn from the origin: u = (3, 4), v = (4, -3), p = (1.5, 2) (answers drawn bold).");
  auto all = elements_of(fig->body);
  // Input arrows are qzp-c4 with qzp-d4 end dots, and the answer arrow is qzp-c3 with a qzp-d3
  // dot.
  EXPECT_EQ(select(all, "line", "qzp-c4").size(), 2u);
  EXPECT_EQ(select(all, "circle", "qzp-d4").size(), 2u);
  auto answer = select(all, "line", "qzp-c3");
  ASSERT_EQ(answer.size(), 1u);
  EXPECT_EQ(select(all, "circle", "qzp-d3").size(), 1u);
  auto labels = select(all, "text", "qzp-bt");
  ASSERT_EQ(labels.size(), 3u);
  EXPECT_EQ(labels[2].text, "p (1.5, 2)");
  // Every arrow starts at the origin; equal units on both axes.
  auto arrows = select(all, "line", "qzp-c4");
  // All arrows share x1, the origin. For u = (3, 4) the pixel lengths divided by 3 and 4 agree, so
  // both axes use one scale.
  EXPECT_EQ(arrows[0].attr("x1"), answer[0].attr("x1"));
  double ux = arrows[0].num("x2") - arrows[0].num("x1");
  double uy = arrows[0].num("y1") - arrows[0].num("y2");
  EXPECT_NEAR(ux / 3, uy / 4, 0.1);
  EXPECT_EQ(select(all, "text", "qzp-l")[0].text, "First entry");
}

// A label that would leave the figure is anchored at its end, left of its arrow's end.
TEST(PlaneFigure, AVectorLabelStaysInside) {
  // The long answer name pushes its label past the right edge, while u's short label fits.
  Plane p;
  p.input("u", "vector", "1, 0").output("the_vector_of_the_answer", "[2, 0.5]");
  auto fig = plane_figure(p.ctx);
  ASSERT_TRUE(fig.has_value());
  auto all = elements_of(fig->body);
  auto labels = select(all, "text", "qzp-bt");
  auto ends = select(all, "circle", "qzp-d2");  // the second vector, the answer's
  ASSERT_EQ(labels.size(), 2u);
  ASSERT_EQ(ends.size(), 1u);
  EXPECT_EQ(labels[0].text, "u (1, 0)");  // fits where it is written
  EXPECT_EQ(labels[0].attr("text-anchor"), "<none>");
  // "the_vector_of_the_answer (2, 0.5)" is about 250 units wide and its arrow ends near x 400.
  EXPECT_EQ(labels[1].attr("text-anchor"), "end");
  // The label ends 4.5 + 3 left of the end dot's centre and sits 7 above it.
  EXPECT_NEAR(labels[1].num("x"), ends[0].num("cx") - 4.5 - 3, 0.11);
  EXPECT_NEAR(labels[1].num("y"), ends[0].num("cy") - 7, 0.11);
}

// The zero vector is named in the caption. Only u and p are drawn as lines.
TEST(PlaneFigure, ZeroVectorsAreNamedButNotDrawn) {
  Plane p;
  p.input("z", "vector", "0, 0").input("u", "vector", "1, 2").output("p", "[2, 1]");
  auto fig = plane_figure(p.ctx);
  ASSERT_TRUE(fig.has_value());
  EXPECT_TRUE(fig->caption.ends_with(" Zero (not drawn): z.")) << fig->caption;
  EXPECT_EQ(count_of(fig->body, "<line class=\"qzp-c"), 2u);
  // A zero input with one answer gives no figure, unlike the answers-only case below.
  Plane alone;
  alone.input("z", "vector", "0, 0").output("p", "[2, 1]");
  EXPECT_FALSE(plane_figure(alone.ctx).has_value());
}

// Only the first five of six input vectors are drawn. The answer a is left out of the drawing and
// the caption, which ends after v5.
TEST(PlaneFigure, AtMostFiveVectors) {
  Plane seven;
  for (int i = 1; i <= 6; ++i) seven.input("v" + std::to_string(i), "vector", std::to_string(i) + ", 1");
  seven.output("a", "[1, -1]");
  auto fig = plane_figure(seven.ctx);
  ASSERT_TRUE(fig.has_value());
  EXPECT_EQ(count_of(fig->body, "<line class=\"qzp-c4\""), 5u);
  EXPECT_EQ(count_of(fig->body, "<line class=\"qzp-c\""), 0u);
  EXPECT_EQ(fig->caption.find("a = "), std::string::npos);
  EXPECT_NE(fig->caption.find("v5 = (5, 1) (answers"), std::string::npos);

  // Seven answers and no inputs still give a figure. Five arrows are kept, with classes following
  // position: 0 and 3, 1 and 4, then 2.
  Plane answers;
  for (int i = 1; i <= 7; ++i) answers.output("a" + std::to_string(i), "[" + std::to_string(i) + ", 2]");
  auto fa = plane_figure(answers.ctx);
  ASSERT_TRUE(fa.has_value());
  auto all = elements_of(fa->body);
  EXPECT_EQ(select(all, "line", "qzp-c").size(), 2u);   // positions 0 and 3
  EXPECT_EQ(select(all, "line", "qzp-c2").size(), 2u);  // positions 1 and 4
  EXPECT_EQ(select(all, "line", "qzp-c3").size(), 1u);
}

// q is in s while u is in m, so q is dropped and p and r are kept.
TEST(PlaneFigure, VectorsOfAnotherUnitAreLeftOut) {
  Plane p;
  p.input("u", "vector", "3, 4", "m").output("p", "[1, 2]", "m").output("q", "[2, 1]", "s").output("r", "[1, 1]", "m");
  auto fig = plane_figure(p.ctx);
  ASSERT_TRUE(fig.has_value());
  EXPECT_EQ(fig->caption,
            "Each vector drawn from the origin: u = (3, 4), p = (1, 2), r = (1, 1) (answers drawn bold).");
  // A pure-number answer ("1") and a dimensionless input ("") are of one unit.
  Plane pure;
  pure.input("u", "vector", "3, 4").output("s", "[1, 2]", "1");
  auto fp = plane_figure(pure.ctx);
  ASSERT_TRUE(fp.has_value());
  EXPECT_NE(fp->caption.find("u = (3, 4)"), std::string::npos);
}

// A two-row matrix is not a point set, so the vectors are drawn. 401 rows are refused.
TEST(PlaneFigure, PointSetsNeedThreeToFourHundredRows) {
  Plane two;
  two.input("P", "matrix", "0 0; 1 1").output("p", "[1, 2]").input("u", "vector", "1, 0");
  auto f2 = plane_figure(two.ctx);
  ASSERT_TRUE(f2.has_value());
  EXPECT_EQ(f2->title, "The vectors in the plane");
  Plane big;
  big.input("P", "matrix", rows_text(401));
  EXPECT_FALSE(plane_figure(big.ctx).has_value());
  Plane three;
  three.input("P", "matrix", "0 0; 4 0; 4 3");
  auto f3 = plane_figure(three.ctx);
  ASSERT_TRUE(f3.has_value());
  EXPECT_EQ(f3->title, "The points of P in the plane");
  EXPECT_EQ(f3->caption, "The 3 rows of P as points (first column across, second up).");
  auto dots = select(elements_of(f3->body), "circle", "qzp-d");
  ASSERT_EQ(dots.size(), 3u);
  double dx = dots[1].num("cx") - dots[0].num("cx");
  double dy = dots[1].num("cy") - dots[2].num("cy");
  EXPECT_NEAR(dx / 4, dy / 3, 0.1);
  // The point set is drawn inside a clip group, whose id appears here as CLIPID.
  EXPECT_NE(f3->body.find("<g clip-path=\"url(#CLIPID)\">"), std::string::npos);
  EXPECT_EQ(select(elements_of(f3->body), "text", "qzp-l")[1].text, "Second column");
}

// One label per row colours the points in order of first appearance: label 1 gets qzp-d and -1
// gets qzp-d2.
TEST(PlaneFigure, LabelsColourThePointsWithALegend) {
  Plane p;
  p.input("X", "matrix", "0 0; 1 0; 0 1; 1 1").output("y", "[1, 1, -1, -1]");
  auto fig = plane_figure(p.ctx);
  ASSERT_TRUE(fig.has_value());
  auto all = elements_of(fig->body);
  std::vector<std::string> classes;
  for (const auto& e : all) {
    if (e.name == "circle") classes.push_back(e.attr("class"));
  }
  EXPECT_EQ(classes, (std::vector<std::string>{"qzp-d", "qzp-d", "qzp-d2", "qzp-d2"}));
  auto legend = select(all, "text", "qzp-lt");
  ASSERT_EQ(legend.size(), 2u);
  EXPECT_EQ(legend[0].text, "y -1");  // drawn first: rightmost
  EXPECT_EQ(legend[1].text, "y 1");
  EXPECT_EQ(fig->caption, "The 4 rows of X as points (first column across, second up), coloured by y.");

  // Five distinct labels give no legend, and the colours repeat after four, so a and e share the
  // first.
  Plane five;
  five.input("X", "matrix", rows_text(5)).output("k", "[\"a\", \"b\", \"c\", \"d\", \"e\"]");
  auto f5 = plane_figure(five.ctx);
  ASSERT_TRUE(f5.has_value());
  EXPECT_EQ(count_of(f5->body, "qzp-lt"), 0u);
  EXPECT_EQ(count_of(f5->body, "<circle class=\"qzp-d\""), 2u);  // a and e share the first colour

  // A vector input whose length equals the row count also colours the points.
  Plane by_input;
  by_input.input("X", "matrix", rows_text(3)).input("c", "vector", "0.5, 0.5, 2");
  auto fi = plane_figure(by_input.ctx);
  ASSERT_TRUE(fi.has_value());
  EXPECT_NE(fi->caption.find(", coloured by c."), std::string::npos);
}

// w and b define the line w.x + b = 0. With w = (0, 0) the caption still names the line, but no
// line is drawn.
TEST(PlaneFigure, TheBoundaryLineOfWAndB) {
  struct Case {
    const char* w;
    bool drawn;
  } cases[] = {{"1, 1", true}, {"1, 0", true}, {"0, 0", false}};
  for (const auto& c : cases) {
    Plane p;
    p.input("X", "matrix", "0 0; 1 0; 0 1; 1 1").input("w", "vector", c.w);
    // b is supplied in the request without a declaration and is still used.
    p.ctx.request_inputs.emplace_back("b", InputValue::text("-1"));
    auto fig = plane_figure(p.ctx);
    ASSERT_TRUE(fig.has_value()) << c.w;
    EXPECT_TRUE(fig->caption.ends_with(" Line: where w.x + b = 0.")) << fig->caption;
    auto lines = select(elements_of(fig->body), "line", "qzp-c4");
    ASSERT_EQ(lines.size(), c.drawn ? 1u : 0u) << c.w;
    EXPECT_EQ(fig->caption.find("Star"), std::string::npos);
    if (!c.drawn) continue;
    EXPECT_EQ(lines[0].attr("stroke-dasharray"), "6 4");
    auto dots = select(elements_of(fig->body), "circle", "qzp-d");
    if (std::string(c.w) == "1, 1") {
      // Through (1, 0) and (0, 1): the points at the second and third rows lie on it.
      double x1 = lines[0].num("x1"), y1 = lines[0].num("y1"), x2 = lines[0].num("x2"), y2 = lines[0].num("y2");
      double t = (dots[1].num("cx") - x1) / (x2 - x1);
      EXPECT_NEAR(y1 + t * (y2 - y1), dots[1].num("cy"), 0.2);
      EXPECT_EQ(lines[0].attr("x1"), "96.0");
      EXPECT_EQ(lines[0].attr("x2"), "504.0");
    } else {
      // w = (1, 0) with b = -1 gives x = 1, a vertical line through the point at row (1, 0).
      EXPECT_EQ(lines[0].attr("x1"), lines[0].attr("x2"));
      EXPECT_EQ(lines[0].attr("x1"), dots[1].attr("cx"));
    }
  }
  // q has two entries beside a three-row matrix, so it cannot colour the rows and is marked as a
  // star instead.
  Plane star;
  star.input("X", "matrix", "0 0; 1 0; 0 1").input("q", "vector", "2, 2");
  auto fs = plane_figure(star.ctx);
  ASSERT_TRUE(fs.has_value());
  EXPECT_EQ(count_of(fs->body, "<path class=\"qzp-m\""), 1u);
  EXPECT_NE(fs->caption.find(" Star: q = (2, 2)."), std::string::npos);
}

// Two-column numeric answers and the small matrix C each give squares: 2 + 2 = 4. The ragged and
// text answers are ignored.
TEST(PlaneFigure, SquaresFromMatrixOutputsAndSmallMatrixInputs) {
  Plane p;
  p.input("X", "matrix", rows_text(6))
      .input("C", "matrix", "1 1; 2 2")
      .output("centres", "[[0.5, 0.5], [2, 1]]")
      .output("ragged", "[[1, 2], [3]]")
      .output("texts", "[[1, \"2\"]]");
  auto fig = plane_figure(p.ctx);
  ASSERT_TRUE(fig.has_value());
  EXPECT_EQ(count_of(fig->body, "<rect class=\"qzp-k\""), 4u);
  EXPECT_NE(fig->caption.find(" Squares: centres (2 points). Squares: C (2 points)."), std::string::npos);
  auto squares = select(elements_of(fig->body), "rect", "qzp-k");
  EXPECT_EQ(squares[0].attr("width"), "12");
}

// When an edges input is present, plane_figure gives no figure.
TEST(PlaneFigure, AnEdgesInputBelongsToTheNetwork) {
  Plane p;
  p.input("u", "vector", "1, 2").input("E", "edges", "A-B").output("p", "[1, 1]");
  EXPECT_FALSE(plane_figure(p.ctx).has_value());
}

}  // namespace
}  // namespace qz
