/*
 * Tests the complex-roots figure, the heat-map grid, sample thinning and output categories against
 * a small package of three native procedures whose answers come from hook. the_pack loads the
 * package once and attaches hook; request solves one procedure and turns the answer into a
 * FigureContext; budget_for hands out a fake-clock budget with a given count of evaluations. Each
 * test then calls a figure function, checks how many evaluations it spent, and parses the returned
 * SVG body to check titles, captions, element positions and classes.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "figures/testing.hpp"
#include "testing.hpp"
#include "qz/figures/plot.hpp"

namespace qz {
namespace {

using figtest::fake_clock_budget;
using figtest::inputs_of;
using namespace svgtest;

// Roots of x^2 + a x + b (complex objects or plain numbers), a unit root and a region map.
const char* const kPackage = R"PKG({
 "kinds": {"number": {"unit": "1"}},
 "relations": [],
 "procedures": [
  {"key": "quad", "name": "Quadratic", "primary": "x1", "native": true,
   "inputs": [{"symbol": "a", "kind": "number", "meaning": "the linear coefficient", "type": "number"},
              {"symbol": "b", "kind": "number", "meaning": "the constant", "type": "number"}],
   "outputs": [{"symbol": "r", "kind": "number", "meaning": "a real root"},
               {"symbol": "x1", "kind": "number", "meaning": "the first root"},
               {"symbol": "x2", "kind": "number", "meaning": "the second root"}]},
  {"key": "unit_root", "name": "Unit root", "primary": "w", "native": true,
   "inputs": [{"symbol": "n", "kind": "number", "meaning": "the order", "type": "integer"}],
   "outputs": [{"symbol": "w", "kind": "number", "meaning": "the root"},
               {"symbol": "radius", "kind": "number", "meaning": ""}]},
  {"key": "zone", "name": "Zone", "primary": "zone", "native": true,
   "inputs": [{"symbol": "p", "kind": "number", "meaning": "growth rate", "type": "number"},
              {"symbol": "q", "kind": "number", "meaning": "the other", "type": "number"},
              {"symbol": "n", "kind": "number", "meaning": "answered cells", "type": "number"},
              {"symbol": "w", "kind": "number", "meaning": "grid width", "type": "number", "required": false},
              {"symbol": "style", "kind": "number", "meaning": "style", "type": "text"}],
   "outputs": [{"symbol": "zone", "kind": "number", "meaning": "the zone"},
               {"symbol": "v", "kind": "number", "meaning": "a value"}]}
 ]})PKG";

// Complex values are objects with "re" and "im" fields. The quad and unit_root answers use them,
// and so do the hand-made entries in the label test.
Json complex_json(double re, double im) { return Json::object({{"re", Json::number(re)}, {"im", Json::number(im)}}); }

// Dispatches on the procedure key and reads each argument with a default, so missing inputs still
// give an answer; an unknown key gives NoAnswer.
NativeOutcome hook(const std::string& key, const ArgMap& args) {
  using figtest::answer;
  using figtest::number_arg;
  if (key == "quad") {
    double a = number_arg(args, "a", 0), b = number_arg(args, "b", 0);
    // For a = 2, b = 3: disc = 4 - 12 = -8, im = sqrt(8) / 2 ≈ 1.414, so the roots are -1 ±
    // 1.414i, as the expected captions say. r is always the plain number 1, never a complex value.
    double disc = a * a - 4 * b;
    if (disc < 0) {
      double im = std::sqrt(-disc) / 2;
      return answer({{"r", Json::number(1.0)}, {"x1", complex_json(-a / 2, im)}, {"x2", complex_json(-a / 2, -im)}});
    }
    // For a = 0, b = -4: disc = 16, s = 4, so x1 = 2 and x2 = -2 are plain numbers, with no
    // complex output to draw.
    double s = std::sqrt(disc);
    return answer({{"r", Json::number(1.0)}, {"x1", Json::number((-a + s) / 2)}, {"x2", Json::number((-a - s) / 2)}});
  }
  if (key == "unit_root") {
    double n = number_arg(args, "n", 1);
    // For n = 6 this gives w = cos(π/3) + i sin(π/3) = 0.5 + 0.866i. The radius output is what
    // makes the figure add the unit circle.
    return answer({{"w", complex_json(std::cos(2 * M_PI / n), std::sin(2 * M_PI / n))}, {"radius", Json::number(1.0)}});
  }
  if (key == "zone") {
    // A cell is refused when q * w + p >= n. With w = 5 and n = 8, q = 0 answers p = 0..4 and q =
    // 1 answers p = 0..2, which is 8 cells. With n = 1000 no cell of a 30 by 30 range is refused,
    // since the largest is 29 * 5 + 29 = 174.
    double p = number_arg(args, "p", 0), q = number_arg(args, "q", 0), n = number_arg(args, "n", 1000);
    double w = number_arg(args, "w", 5);
    std::string style = figtest::text_arg(args, "style");
    // Cells answer in the order the grid evaluates them (q outer, p inner, from 0, w wide) up to n.
    if (q * w + p >= n) return figtest::refuse("outside");
    std::string zone;
    // Style picks how many categories appear: "one" gives a single category, "many" a distinct
    // zone per p column, "none" no zone output at all, and anything else "low" or "high" split at
    // p + q = 4.
    if (style == "one") {
      zone = "yes";
    } else if (style == "many") {
      zone = "z" + std::to_string(static_cast<int>(p));
    } else if (style == "none") {
      return answer({{"v", Json::number(p)}});
    } else {
      zone = p + q < 4 ? "low" : "high";
    }
    return answer({{"zone", Json::string(zone)}, {"v", Json::number(p + q)}});
  }
  return NativeOutcome{NativeOutcome::NoAnswer{}};
}

// Bundles a solved request: the procedure key, its parsed inputs and the figure context built from
// its answer.
struct Request {
  std::string key;
  InputPairs inputs;
  FigureContext ctx;
};

const Pack& the_pack() {
  // Built once per process, on first use. A failed load records a non-fatal test failure and falls
  // back to an empty Pack, which still gets hook attached.
  static Pack loaded = [] {
    auto r = load_pack(kPackage);
    EXPECT_TRUE(r.ok());
    Pack out = r ? std::move(*r) : Pack();
    out.native = hook;
    return out;
  }();
  return loaded;
}

Request request(const std::string& key, const std::string& inputs_json) {
  const Pack& p = the_pack();
  Request r{key, inputs_of(inputs_json), {}};
  Outcome o;
  // Solves with no further option, and every test request must come back SOLVED. The context's
  // entries, inputs and summary all come from this one solve.
  solve(o, p, key, r.inputs, std::nullopt);
  EXPECT_EQ(o.outcome, "SOLVED") << o.message;
  r.ctx.entries = answer_entries(p, key, o);
  r.ctx.request_inputs = r.inputs;
  r.ctx.summary = "summary";
  return r;
}

// The evaluation count is the budget a figure may spend; tests read b.evaluations afterwards to
// see how much was spent.
FigureBudget budget_for(const std::string& key, uint64_t evaluations) {
  return fake_clock_budget(the_pack(), key, evaluations);
}

SweepCandidate candidate(const std::string& symbol, double value, std::string label = "") {
  SweepCandidate c;
  c.symbol = symbol;
  c.value = value;
  // An empty label falls back to the symbol.
  c.label = label.empty() ? symbol : label;
  return c;
}

TEST(ComplexRootsFigure, RealRootsOnlyGiveNoFigure) {
  Request r = request("quad", R"({"a": 0, "b": -4})");
  FigureBudget b = budget_for("quad", 50);
  // Plain-number roots give no figure, and nothing is evaluated in deciding that.
  EXPECT_FALSE(complex_roots_figure(b, r.ctx, nullptr).has_value());
  EXPECT_EQ(b.evaluations, 0u);
}

// With no varied input the figure only marks the solved roots, so it spends nothing and draws no
// path.
TEST(ComplexRootsFigure, MarkersOfTheRootsWithoutAVariedInput) {
  Request r = request("quad", R"({"a": 2, "b": 3})");
  FigureBudget b = budget_for("quad", 50);
  auto fig = complex_roots_figure(b, r.ctx, nullptr);
  ASSERT_TRUE(fig.has_value());
  EXPECT_EQ(b.evaluations, 0u);
  EXPECT_EQ(fig->title, "The roots in the complex plane");
  EXPECT_EQ(fig->caption, "Your inputs give x1 = -1 + 1.414i, x2 = -1 - 1.414i.");
  auto all = elements_of(fig->body);
  ASSERT_FALSE(all.empty());
  auto labels = select(all, "text", "qzp-mt");
  ASSERT_EQ(labels.size(), 3u);  // the note line and two markers
  EXPECT_EQ(labels[1].text, "x1 = -1 + 1.414i");
  EXPECT_EQ(labels[2].text, "x2 = -1 - 1.414i");
  auto markers = select(all, "circle", "qzp-m");
  ASSERT_EQ(markers.size(), 2u);
  // A written label sits 9 units right of its marker and 8 above it, with 16 more units downward
  // for each earlier label.
  EXPECT_NEAR(labels[1].num("y"), markers[0].num("cy") - 8, 0.11);
  EXPECT_NEAR(labels[2].num("y"), markers[1].num("cy") - 8 + 16, 0.11);
  EXPECT_NEAR(labels[1].num("x"), markers[0].num("cx") + 9, 0.11);
  EXPECT_EQ(count_of(fig->body, "<path"), 0u);
  // Equal units: the two roots mirror each other about the real axis at the same x.
  EXPECT_EQ(markers[0].attr("cx"), markers[1].attr("cx"));
  EXPECT_EQ(select(all, "text", "qzp-l")[0].text, "Real part");
}

// Each case maps evaluations left to the sample count the figure should ask for: 100 gives 30, 20
// gives 9, and both 200 and 400 stop at 31. Spending is compared with input_sample_values rather
// than n, since that may return a different number of values.
TEST(ComplexRootsFigure, SampleCountFollowsTheEvaluationsLeft) {
  struct Case {
    uint64_t left;
    size_t n;
  } cases[] = {{100, 30}, {20, 9}, {200, 31}, {400, 31}};
  for (const auto& c : cases) {
    Request r = request("quad", R"({"a": 2, "b": 3})");
    FigureBudget b = budget_for("quad", c.left);
    SweepCandidate v = candidate("b", 3, "the constant");
    auto fig = complex_roots_figure(b, r.ctx, &v);
    ASSERT_TRUE(fig.has_value());
    EXPECT_EQ(b.evaluations, input_sample_values(v, c.n).size()) << c.left;
  }
  // A budget of a single evaluation still gives a figure and spends exactly that one.
  Request r = request("quad", R"({"a": 2, "b": 3})");
  FigureBudget one = budget_for("quad", 1);
  SweepCandidate v = candidate("b", 3);
  auto fig = complex_roots_figure(one, r.ctx, &v);
  ASSERT_TRUE(fig.has_value());
  EXPECT_EQ(one.evaluations, 1u);
}

// Only x1 and x2 are complex, so there is one track each (qzp-c and qzp-c2). The range 0.75 to
// 5.25 is b = 3 times 0.25 and 1.75.
TEST(ComplexRootsFigure, TracksFollowTheComplexOutputsAlongTheRealAxisToo) {
  Request r = request("quad", R"({"a": 2, "b": 3})");
  FigureBudget b = budget_for("quad", 100);
  SweepCandidate v = candidate("b", 3, "the constant");
  auto fig = complex_roots_figure(b, r.ctx, &v);
  ASSERT_TRUE(fig.has_value());
  auto all = elements_of(fig->body);
  EXPECT_EQ(select(all, "path", "qzp-c").size(), 1u);
  EXPECT_EQ(select(all, "path", "qzp-c2").size(), 1u);
  EXPECT_EQ(count_of(fig->body, "<path"), 2u);  // r is a plain number and never tracked
  EXPECT_EQ(fig->title, "The roots in the complex plane as b varies");
  EXPECT_EQ(fig->caption,
            "Your inputs give x1 = -1 + 1.414i, x2 = -1 - 1.414i. The lines trace each root as b runs from 0.75 to "
            "5.25 (the other inputs as entered).");
  // From b = 0.75 the roots are real (disc = 1): the track starts on the real axis.
  auto path = select(all, "path", "qzp-c")[0].attr("d");
  auto markers = select(all, "circle", "qzp-m");
  // Takes the text between the first comma and the first blank of the path data as the row of its
  // first point.
  size_t comma = path.find(',');
  size_t blank = path.find(' ');
  // At b = 0.75, disc = 4 - 3 = 1, so both roots have imaginary part 0. That row is the real axis,
  // midway between the two markers that mirror each other about it.
  double first_row = std::stod(path.substr(comma + 1, blank - comma - 1));
  double mid = (markers[0].num("cy") + markers[1].num("cy")) / 2;
  EXPECT_NEAR(first_row, mid, 0.11);
}

TEST(ComplexRootsFigure, ARadiusOutputAddsTheUnitCircle) {
  Request r = request("unit_root", R"({"n": 6})");
  FigureBudget b = budget_for("unit_root", 50);
  auto fig = complex_roots_figure(b, r.ctx, nullptr);
  ASSERT_TRUE(fig.has_value());
  EXPECT_TRUE(fig->caption.ends_with(" Dashed: the unit circle.")) << fig->caption;
  auto circle = select(elements_of(fig->body), "circle", "qzp-c4");
  ASSERT_EQ(circle.size(), 1u);
  EXPECT_EQ(circle[0].attr("stroke-dasharray"), "5 4");
  // The range holds [-1, 1] on both axes: 2 units fill 2 * 0.58 * 2 of the height, so r = 234 / 2.32.
  EXPECT_NEAR(circle[0].num("r"), 234 / 2.32, 0.11);
  EXPECT_EQ(fig->caption.find("Your inputs give w = 0.5 + 0.866i."), 0u);
}

TEST(ComplexRootsFigure, ARefusingBudgetStillGivesTheMarkers) {
  Request r = request("quad", R"({"a": 2, "b": 3})");
  FigureBudget b = budget_for("quad", 100);
  // Moving the fake clock 250000 microseconds on makes the budget refuse before any evaluation.
  // The markers and the sweep sentence of the caption remain, but no track is drawn.
  figtest::advance_micros(250000);
  SweepCandidate v = candidate("b", 3);
  auto fig = complex_roots_figure(b, r.ctx, &v);
  ASSERT_TRUE(fig.has_value());
  EXPECT_EQ(b.evaluations, 0u);
  EXPECT_EQ(count_of(fig->body, "<path"), 0u);
  EXPECT_EQ(count_of(fig->body, "qzp-m\""), 2u);
  EXPECT_NE(fig->caption.find(" The lines trace each root as b runs from 0.75 to 5.25"), std::string::npos);
}

// A label that would leave the figure or cover another marker or text moves around its own
// marker: left of it, anchored at its end, or centred under (upper half) or over it.
TEST(ComplexRootsFigure, LabelsMoveWhereTheWrittenPlaceIsTaken) {
  struct Root {
    const char* symbol;
    double re, im;
  };
  // Each case gives the roots drawn and the place each label is expected to take, in marker order.
  struct Case {
    std::vector<Root> roots;
    // Per label: "written", "left" or "centred".
    std::vector<std::string> places;
  } cases[] = {
      // x^4 + 1: every written label is wider than the way to the next marker or the edge.
      {{{"x1", -0.7071, 0.7071}, {"x2", -0.7071, -0.7071}, {"x3", 0.7071, 0.7071}, {"x4", 0.7071, -0.7071}},
       {"centred", "centred", "centred", "centred"}},
      // One root: with the origin in view it stands at x 401, and "root = 5 + 0.5i" (135.5 units)
      // would end at 545; it goes left of it.
      {{{"root", 5, 0.5}}, {"left"}},
      {{{"z", 5, 0.5}}, {"written"}},  // "z = 5 + 0.5i" ends at 518
      // Roots of x^2 + 2x + 3: both labels fit where they are written.
      {{{"x1", -1, 1.4142135}, {"x2", -1, -1.4142135}}, {"written", "written"}},
  };
  for (const auto& c : cases) {
    FigureContext ctx;
    ctx.summary = "summary";
    // Entries are built by hand with empty second and third fields, without solving. Because no
    // candidate is passed, the budget of 10 is never drawn on.
    for (const Root& r : c.roots) ctx.entries.push_back({r.symbol, "", "", complex_json(r.re, r.im)});
    FigureBudget b = budget_for("quad", 10);
    auto fig = complex_roots_figure(b, ctx, nullptr);
    ASSERT_TRUE(fig.has_value());
    auto all = elements_of(fig->body);
    auto markers = select(all, "circle", "qzp-m");
    auto labels = select(all, "text", "qzp-mt");
    ASSERT_EQ(markers.size(), c.roots.size());
    ASSERT_EQ(labels.size(), c.roots.size() + 1);  // and the note line
    for (size_t j = 0; j < c.roots.size(); ++j) {
      const SvgElement& m = markers[j];
      const SvgElement& t = labels[j + 1];
      double px = m.num("cx"), py = m.num("cy");
      SCOPED_TRACE(t.text);
      // Label j + 1 belongs to marker j, because label 0 is the note line.
      if (c.places[j] == "written") {
        EXPECT_EQ(t.attr("text-anchor"), "<none>");
        EXPECT_NEAR(t.num("x"), px + 9, 0.11);
        EXPECT_NEAR(t.num("y"), py - 8 + 16 * static_cast<double>(j), 0.11);
      } else if (c.places[j] == "left") {
        EXPECT_EQ(t.attr("text-anchor"), "end");
        EXPECT_NEAR(t.num("x"), px - 9, 0.11);
        EXPECT_NEAR(t.num("y"), py - 8, 0.11);
      } else {
        EXPECT_EQ(t.attr("text-anchor"), "middle");
        EXPECT_NEAR(t.num("x"), px, 0.11);
        // 3 units clear of the marker (radius 6); ascent 12 and descent 3.6 at 15 units.
        EXPECT_NEAR(t.num("y"), py < 161 ? py + 6 + 3 + 12 : py - 6 - 3 - 3.6, 0.11);
      }
    }
  }
}

// The expected picks equal floor(i * 63 / 10) for i = 0..10, so both ends are kept. A list no
// longer than the limit comes back unchanged, and a limit of 2 keeps only the ends.
TEST(ThinSamples, KeepsEvenlySpreadPositionsWithBothEnds) {
  std::vector<double> sixty_four;
  for (int i = 0; i < 64; ++i) sixty_four.push_back(i);
  EXPECT_EQ(thin_samples(sixty_four, 11), (std::vector<double>{0, 6, 12, 18, 25, 31, 37, 44, 50, 56, 63}));
  std::vector<double> nine{1, 2, 3, 4, 5, 6, 7, 8, 9};
  EXPECT_EQ(thin_samples(nine, 11), nine);
  EXPECT_EQ(thin_samples(nine, 2), (std::vector<double>{1, 9}));
}

TEST(OutputCategoryOf, ShortTextOfTheFirstOutputWithTheSymbol) {
  std::vector<AnswerEntry> outs{
      {"a", "", "", Json::boolean(true)}, {"b", "", "", Json::number(1.0)}, {"a", "", "", Json::string("second")}};
  // Only the first "a" counts, and a true boolean reads "yes". A number, an absent symbol and no
  // symbol all give nullopt.
  EXPECT_EQ(output_category_of(outs, std::string("a")), std::optional<std::string>("yes"));
  EXPECT_EQ(output_category_of(outs, std::string("b")), std::nullopt);
  EXPECT_EQ(output_category_of(outs, std::string("c")), std::nullopt);
  EXPECT_EQ(output_category_of(outs, std::nullopt), std::nullopt);
}

// Unlike candidate, sets an explicit list of values to sweep across.
SweepCandidate grid_axis(const std::string& symbol, double value, std::vector<double> values) {
  SweepCandidate c = candidate(symbol, value);
  c.values = std::move(values);
  return c;
}

std::vector<double> range_of(int n) {
  std::vector<double> out;
  for (int i = 0; i < n; ++i) out.push_back(i);
  return out;
}

// Fewer than 25 evaluations give no figure and spend none. Above that the square grid grows with
// the budget (59 still gives 5 x 5, 60 gives 6 x 6, 201 gives 10 x 10), up to 11 x 11 at 202 and
// beyond.
TEST(GridHeatMap, GridSizeFollowsTheEvaluationsLeft) {
  struct Case {
    uint64_t left;
    bool figure;
    const char* counts;
    uint64_t evaluations;
  } cases[] = {
      {24, false, "", 0},
      {25, true, "25 5 x 5", 25},
      {59, true, "25 5 x 5", 25},
      {60, true, "36 6 x 6", 36},
      {201, true, "100 10 x 10", 100},
      {202, true, "121 11 x 11", 121},
      {400, true, "121 11 x 11", 121},
  };
  for (const auto& c : cases) {
    Request r = request("zone", R"({"p": 1, "q": 1, "n": 1000, "style": "two"})");
    FigureBudget b = budget_for("zone", c.left);
    SweepCandidate p = grid_axis("p", 1, range_of(30));
    p.shading_output = "zone";
    SweepCandidate q = grid_axis("q", 1, range_of(30));
    auto fig = grid_heat_map(b, r.ctx, p, q);
    EXPECT_EQ(fig.has_value(), c.figure) << c.left;
    EXPECT_EQ(b.evaluations, c.evaluations) << c.left;
    if (fig) {
      // The caption puts the count of answered cells before the grid size.
      EXPECT_NE(fig->caption.find(std::string("for ") + c.counts + " combinations"), std::string::npos) << fig->caption;
    }
  }
}

// Only "two" yields a figure. "one" has a single category, "many" has more than four, and "none"
// has no zone output to shade.
TEST(GridHeatMap, CategoriesBetweenTwoAndFour) {
  struct Case {
    const char* style;
    bool figure;
  } cases[] = {{"one", false}, {"many", false}, {"two", true}, {"none", false}};
  for (const auto& c : cases) {
    Request r = request("zone", std::string(R"({"p": 1, "q": 1, "n": 1000, "style": ")") + c.style + "\"}");
    FigureBudget b = budget_for("zone", 100);
    SweepCandidate p = grid_axis("p", 1, range_of(5));
    p.shading_output = "zone";
    SweepCandidate q = grid_axis("q", 1, range_of(5));
    EXPECT_EQ(grid_heat_map(b, r.ctx, p, q).has_value(), c.figure) << c.style;
  }
  // Five answers: "many" gives z0 to z4 in the first row, and stops at the fifth.
  Request r = request("zone", R"({"p": 1, "q": 1, "n": 1000, "style": "many"})");
  FigureBudget b = budget_for("zone", 100);
  SweepCandidate p = grid_axis("p", 1, range_of(5));
  p.shading_output = "zone";
  SweepCandidate q = grid_axis("q", 1, range_of(5));
  EXPECT_FALSE(grid_heat_map(b, r.ctx, p, q).has_value());
  EXPECT_EQ(b.evaluations, 5u);
}

TEST(GridHeatMap, MoreThanSevenAnsweredCellsAreNeeded) {
  for (int n : {7, 8}) {
    Request r = request("zone", R"({"p": 1, "q": 0, "n": 1000, "style": "two"})");
    // Overwrites the third request input, n in the JSON above, so the hook answers exactly n cells
    // of the 5 x 5 grid: 7 is one too few, 8 is enough.
    r.ctx.request_inputs[2].second = InputValue::integer(n);
    FigureBudget b = budget_for("zone", 100);
    SweepCandidate p = grid_axis("p", 1, range_of(5));
    p.shading_output = "zone";
    SweepCandidate q = grid_axis("q", 0, range_of(5));
    auto fig = grid_heat_map(b, r.ctx, p, q);
    EXPECT_EQ(fig.has_value(), n == 8) << n;
    if (fig) {
      // With 8 answered cells, the figure has 8 cell rectangles plus one legend swatch each for
      // "low" and "high".
      EXPECT_EQ(count_of(fig->body, "<rect class=\"qzp-b"), 8u + 2u);  // cells and legend swatches
      EXPECT_NE(fig->caption.find("for 8 5 x 5 combinations"), std::string::npos);
    }
  }
}

TEST(GridHeatMap, CellsAreCutAtThePlotArea) {
  Request r = request("zone", R"({"p": 2, "q": 2, "n": 1000, "style": "two"})");
  FigureBudget b = budget_for("zone", 100);
  // Three values on each axis, centred on the user's 2, so the edge cells reach past the plot area
  // and are cut there.
  SweepCandidate p = grid_axis("p", 2, {1, 2, 3});
  p.shading_output = "zone";
  SweepCandidate q = grid_axis("q", 2, {1, 2, 3});
  auto fig = grid_heat_map(b, r.ctx, p, q);
  ASSERT_TRUE(fig.has_value());
  auto all = elements_of(fig->body);
  std::vector<SvgElement> cells;
  for (const auto& e : all) {
    // Legend swatches share the qzp-b class prefix, so they are told apart from cells by their
    // width of 12.
    if (e.name == "rect" && e.attr("width") != "12" && e.attr("class").rfind("qzp-b", 0) == 0) cells.push_back(e);
  }
  ASSERT_EQ(cells.size(), 9u);
  EXPECT_EQ(cells[0].attr("x"), "96.0");
  EXPECT_EQ(cells[1].attr("x"), "208.9");
  EXPECT_EQ(cells[1].attr("width"), "182.1");
  EXPECT_EQ(cells[0].attr("y"), "213.2");  // the lowest row is cut at 278 below
  EXPECT_EQ(cells[0].attr("height"), "64.8");
  // The ring marks the user's values (2, 2): the centre of the plot area.
  auto ring = select(all, "circle", "qzp-k");
  ASSERT_EQ(ring.size(), 1u);
  EXPECT_EQ(ring[0].attr("cx"), "300.0");
  EXPECT_EQ(ring[0].attr("cy"), "161.0");
  EXPECT_EQ(select(all, "circle", "qzp-m")[0].attr("r"), "4");
  // Cells come first, the axes after them, the legend last.
  EXPECT_EQ(all[0].name, "rect");
  auto legend = select(all, "text", "qzp-lt");
  ASSERT_EQ(legend.size(), 2u);
}

TEST(GridHeatMap, TitleCaptionAndAxisLabels) {
  Request r = request("zone", R"({"p": 1, "q": 1, "n": 1000, "style": "two"})");
  FigureBudget b = budget_for("zone", 100);
  SweepCandidate p = grid_axis("p", 1, range_of(7));
  p.shading_output = "zone";
  p.label = "growth rate";
  p.unit = "%/yr";
  SweepCandidate q = grid_axis("q", 1, range_of(7));
  q.label = "the other";
  q.unit = "1";
  auto fig = grid_heat_map(b, r.ctx, p, q);
  ASSERT_TRUE(fig.has_value());
  // For the user's p = 1, q = 1 the hook gives 1 + 1 < 4, hence "low" in the caption.
  EXPECT_EQ(fig->title, "The zone over p and q");
  EXPECT_EQ(fig->caption,
            "The zone for 49 7 x 7 combinations of p and q around your inputs (the other inputs as entered); the ring "
            "marks your inputs, which give low. Blank cells admit no answer.");
  auto labels = select(elements_of(fig->body), "text", "qzp-l");
  ASSERT_EQ(labels.size(), 2u);
  // Axis labels start with a capital and add the unit in brackets, except for unit "1", which is
  // left off.
  EXPECT_EQ(labels[0].text, "Growth rate (%/yr)");
  EXPECT_EQ(labels[1].text, "The other");

  // The user's own answer without a category leaves {6} empty; refused cells stay blank.
  Request r2 = request("zone", R"({"p": 1, "q": 1, "n": 1000, "style": "two", "w": 7})");
  r2.ctx.entries.clear();
  // With w = 7 the hook refuses q * 7 + p >= 45. On the 7 x 7 grid that is 0..48, so 45 cells
  // answer and 4 stay blank.
  r2.ctx.request_inputs[2].second = InputValue::integer(45);
  FigureBudget b2 = budget_for("zone", 100);
  // Clearing the entries leaves the user's own answer without a category, which also changes the
  // title's wording, as checked below.
  auto fig2 = grid_heat_map(b2, r2.ctx, p, q);
  ASSERT_TRUE(fig2.has_value());
  EXPECT_NE(fig2->caption.find("for 45 7 x 7 combinations"), std::string::npos);
  EXPECT_NE(fig2->caption.find("which give . Blank"), std::string::npos);
  EXPECT_TRUE(fig2->title.rfind("Zone over", 0) == 0) << fig2->title;
}

}  // namespace
}  // namespace qz
