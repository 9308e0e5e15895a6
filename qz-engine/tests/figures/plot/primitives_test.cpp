#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "testing.hpp"
#include "qz/figures/plot.hpp"

namespace qz {
namespace {

using namespace svgtest;

const PlotScale kX01{0, 1, 96, 504, false};

PlotScale x_scale(double lo, double hi, bool log = false) { return {lo, hi, 96, 504, log}; }
PlotScale y_scale(double lo, double hi, bool log = false) { return {lo, hi, 278, 44, log}; }

TEST(TickValues, LinearScalesStepByOneTwoOrFive) {
  struct Case {
    double lo, hi;
    std::vector<double> ticks;
  } cases[] = {
      {0, 1, {0, 0.2, 0.4, 0.6000000000000001, 0.8, 1}},
      {-3, 7, {-2, 0, 2, 4, 6}},
      {0, 100, {0, 20, 40, 60, 80, 100}},
      {5, 5, {5}},
      {3, 2, {3}},
      {0, std::numeric_limits<double>::infinity(), {0}},
  };
  for (const auto& c : cases) EXPECT_EQ(tick_values(x_scale(c.lo, c.hi)), c.ticks) << c.lo << ".." << c.hi;
}

TEST(TickValues, RunningValueNearZeroBecomesZeroAndTheLastTickSurvivesRounding) {
  auto t = tick_values(x_scale(-0.35, 0.35));
  ASSERT_EQ(t.size(), 7u);
  EXPECT_EQ(t[0], -0.30000000000000004);
  EXPECT_EQ(t[3], 0.0);
  EXPECT_FALSE(std::signbit(t[3]));

  auto u = tick_values(x_scale(0.001, 0.002));
  ASSERT_EQ(u.size(), 6u);
  EXPECT_EQ(u[5], 0.0020000000000000005);
}

TEST(TickValues, AtMostTwelveLinearTicks) {
  // A tiny span against a large min: the step is far below the values' spacing.
  auto t = tick_values(x_scale(1e16, 1e16 + 4));
  EXPECT_LE(t.size(), 12u);
}

TEST(TickValues, LogarithmicScalesUsePowersOfTen) {
  struct Case {
    double lo, hi;
    std::vector<double> ticks;
  } cases[] = {
      {1, 1000, {1, 10, 100, 1000}},
      {1e-6, 1e6, {1e-6, 1e-3, 1, 1e3, 1e6}},
      {2, 9, {4.242640687119285}},
      {0.5, 50, {1, 10}},
  };
  for (const auto& c : cases) EXPECT_EQ(tick_values(x_scale(c.lo, c.hi, true)), c.ticks) << c.lo << ".." << c.hi;
}

TEST(MapToPixel, LinearAndLogarithmicMapping) {
  EXPECT_EQ(map_to_pixel(kX01, 0.5), 300.0);
  EXPECT_EQ(map_to_pixel(y_scale(0, 10), 10), 44.0);
  EXPECT_EQ(map_to_pixel(y_scale(0, 10), 0), 278.0);
  EXPECT_EQ(map_to_pixel(y_scale(0, 10), 20), -190.0);  // nothing is clipped
  EXPECT_DOUBLE_EQ(map_to_pixel(x_scale(1, 100, true), 10), 300.0);
}

TEST(DrawAxes, WritesTicksFrameLabelsAndNote) {
  std::string body;
  draw_axes(body, x_scale(0, 1), y_scale(0, 10), "Length (m)", "Area <m2>", "x = 1 & y = 2");
  auto all = elements_of(body);
  ASSERT_FALSE(all.empty());
  auto xt = select(all, "text", "qzp-t");
  ASSERT_EQ(xt.size(), 6u + 6u);
  EXPECT_EQ(xt[0].attr("x"), "96.0");
  EXPECT_EQ(xt[0].attr("y"), "298");
  EXPECT_EQ(xt[3].text, "0.6");
  EXPECT_EQ(xt[3].attr("x"), "340.8");
  EXPECT_EQ(xt[6].attr("x"), "90");
  EXPECT_EQ(xt[6].attr("y"), "283.0");  // row of 0 plus 5
  EXPECT_EQ(xt[6].attr("text-anchor"), "end");
  EXPECT_EQ(xt[11].text, "10");
  auto frame = select(all, "rect", "qzp-f");
  ASSERT_EQ(frame.size(), 1u);
  EXPECT_EQ(frame[0].attr("width"), "408");
  auto labels = select(all, "text", "qzp-l");
  ASSERT_EQ(labels.size(), 2u);
  EXPECT_EQ(labels[0].attr("x"), "300.0");
  EXPECT_EQ(labels[0].attr("y"), "326");
  EXPECT_EQ(labels[1].attr("transform"), "translate(16,161.0) rotate(-90)");
  EXPECT_EQ(labels[1].text, "Area &lt;m2&gt;");
  auto note = select(all, "text", "qzp-mt");
  ASSERT_EQ(note.size(), 1u);
  EXPECT_EQ(note[0].text, "x = 1 &amp; y = 2");
  EXPECT_EQ(note[0].attr("x"), "96");
  EXPECT_EQ(note[0].attr("y"), "20");
  // The exact form of the first x tick.
  EXPECT_EQ(body.substr(0, body.find("</text>") + 7),
            "<line class=\"qzp-g\" x1=\"96.0\" y1=\"44\" x2=\"96.0\" y2=\"278\"/>"
            "<text class=\"qzp-t\" x=\"96.0\" y=\"298\" text-anchor=\"middle\">0</text>");
}

TEST(DrawAxes, MissingScaleAndEmptyTextsAddNothing) {
  std::string body;
  draw_axes(body, std::nullopt, y_scale(-3, 7), "", "", "");
  auto all = elements_of(body);
  auto lines = select(all, "line", "qzp-g");
  ASSERT_EQ(lines.size(), 5u);
  for (const auto& l : lines) EXPECT_EQ(l.attr("x1"), "96");
  EXPECT_EQ(select(all, "rect", "qzp-f").size(), 1u);
  EXPECT_TRUE(select(all, "text", "qzp-l").empty());
  EXPECT_TRUE(select(all, "text", "qzp-mt").empty());
  EXPECT_EQ(all.size(), 5u * 2 + 1);

  std::string bare;
  draw_axes(bare, std::nullopt, std::nullopt, "", "", "");
  EXPECT_EQ(bare, "<rect class=\"qzp-f\" x=\"96\" y=\"44\" width=\"408\" height=\"234\"/>");
}

TEST(DrawAxes, LongAxisLabelsAreShortened) {
  std::string body;
  draw_axes(body, std::nullopt, std::nullopt, std::string(70, 'x'), std::string(40, 'y'), "");
  auto labels = select(elements_of(body), "text", "qzp-l");
  ASSERT_EQ(labels.size(), 2u);
  EXPECT_EQ(labels[0].text, std::string(59, 'x') + "...");
  EXPECT_EQ(labels[1].text, std::string(31, 'y') + "...");
}

TEST(SvgPathData, AbsentAndUndrawablePointsBreakTheCurve) {
  PlotScale x = x_scale(0, 2);
  PlotScale y = y_scale(0, 3);
  EXPECT_EQ(svg_path_data({{true, 0, 1}, {}, {true, 2, 3}}, x, y), "M96.0,200.0 M504.0,44.0");
  EXPECT_EQ(svg_path_data({{true, 0, 1}, {true, 1, 2}, {true, 2, 3}}, x, y), "M96.0,200.0 L300.0,122.0 L504.0,44.0");
  EXPECT_EQ(svg_path_data({{}, {}}, x, y), "");
  EXPECT_EQ(svg_path_data({}, x, y), "");
  PlotScale ylog = y_scale(1, 100, true);
  EXPECT_EQ(svg_path_data({{true, 0, 1}, {true, 1, 0}, {true, 2, 100}}, x, ylog), "M96.0,278.0 M504.0,44.0");
  PlotScale xlog = x_scale(1, 100, true);
  EXPECT_EQ(svg_path_data({{true, -1, 1}, {true, 10, 1.5}}, xlog, y), "M300.0,161.0");
  double nan = std::numeric_limits<double>::quiet_NaN();
  EXPECT_EQ(svg_path_data({{true, 0, 1}, {true, 1, nan}, {true, 2, 3}}, x, y), "M96.0,200.0 M504.0,44.0");
}

TEST(SvgPathData, SignChangeAcrossALargeHeightIsNotJoined) {
  PlotScale x = x_scale(0, 1);
  struct Case {
    double lo, hi, y1, y2;
    char command;
  } cases[] = {
      {-60, 60, 50, -50, 'M'},    // rows 63.5 and 258.5: 195 apart
      {-200, 200, 50, -50, 'L'},  // 58.5 apart
      {-60, 60, 0, -50, 'L'},     // no sign change through zero
      {-60, 60, 50, 40, 'L'},
      // rows exactly 140.4 apart are joined: 140.4 = 234 * 0.6
      {-50, 50, 30, -30, 'L'},
  };
  for (const auto& c : cases) {
    std::string d = svg_path_data({{true, 0, c.y1}, {true, 1, c.y2}}, x, y_scale(c.lo, c.hi));
    size_t blank = d.find(' ');
    ASSERT_NE(blank, std::string::npos) << d;
    EXPECT_EQ(d[blank + 1], c.command) << d;
  }
}

TEST(LegendEntry, ShowsTheLastFourLabelledItemsRightToLeft) {
  std::vector<LegendItem> items;
  for (int i = 0; i < 6; ++i) items.push_back({"s" + std::to_string(i), "qzp-b" + std::to_string(i)});
  std::string body;
  legend_entry(body, items);
  auto all = elements_of(body);
  auto texts = select(all, "text", "qzp-lt");
  ASSERT_EQ(texts.size(), 4u);
  EXPECT_EQ(texts[0].text, "s5");
  EXPECT_EQ(texts[3].text, "s2");
  // Two characters take 2 * 7 + 22 = 36 units.
  ASSERT_EQ(all[0].name, "rect");
  EXPECT_EQ(all[0].attr("x"), "468.0");
  EXPECT_EQ(all[0].attr("class"), "qzp-b5");
  EXPECT_EQ(texts[0].attr("x"), "484.0");

  std::string skipped;
  legend_entry(skipped, {{"a", "qzp-b"}, {"b", "qzp-b2"}, {"c", "qzp-b3"}, {"d", "qzp-b4"}, {"", "qzp-b"}});
  auto t2 = select(elements_of(skipped), "text", "qzp-lt");
  ASSERT_EQ(t2.size(), 4u);
  EXPECT_EQ(t2[3].text, "a");
}

TEST(LegendEntry, NothingLimitsTheRowWidth) {
  std::string label(22, 'w');
  std::string body;
  legend_entry(body, {{label, "qzp-b"}, {label, "qzp-b2"}, {label, "qzp-b3"}, {label, "qzp-b4"}});
  auto rects = select(elements_of(body), "rect", "qzp-b");
  ASSERT_EQ(rects.size(), 1u);
  EXPECT_EQ(rects[0].attr("x"), "-200.0");
  std::string longer;
  legend_entry(longer, {{std::string(30, 'z'), "qzp-b"}});
  auto texts = select(elements_of(longer), "text", "qzp-lt");
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_EQ(texts[0].text, std::string(19, 'z') + "...");
}

TEST(FigureNote, OnlyANonEmptyNoteIsWrittenAndItIsNotShortened) {
  std::string body;
  figure_note(body, "");
  EXPECT_EQ(body, "");
  std::string note(100, 'n');
  figure_note(body, note);
  EXPECT_EQ(body, "<text class=\"qzp-mt\" x=\"96\" y=\"20\">" + note + "</text>");
}

TEST(ShortenLeft, KeepsTheEndBehindTwoDots) {
  EXPECT_EQ(shorten_left("abcdefgh", 6), "..efgh");
  EXPECT_EQ(shorten_left("abcdefgh", 8), "abcdefgh");
  EXPECT_EQ(shorten_left("abcdefgh", 20), "abcdefgh");
  EXPECT_EQ(shorten_left("äöüßéè", 4), "..éè");
  EXPECT_EQ(shorten_left("abc", 2), "..");
}

TEST(RangeRules, WidenMarginLogAndEqualAspect) {
  struct Case {
    double lo, hi, wlo, whi;
  } cases[] = {
      {0, 0, -1, 1}, {5, 5, 4.5, 5.5}, {-2, -2, -2.2, -1.8}, {3, 1, 2.7, 1.3}, {1, 2, 1, 2},
  };
  for (const auto& c : cases) {
    double lo = c.lo, hi = c.hi;
    widen_degenerate_range(lo, hi);
    EXPECT_DOUBLE_EQ(lo, c.wlo) << c.lo << ".." << c.hi;
    EXPECT_DOUBLE_EQ(hi, c.whi) << c.lo << ".." << c.hi;
  }
  double lo = 1, hi = std::numeric_limits<double>::infinity();
  widen_degenerate_range(lo, hi);
  EXPECT_DOUBLE_EQ(lo, 0.9);

  lo = 0, hi = 5;
  add_range_margin(lo, hi);
  EXPECT_DOUBLE_EQ(lo, -0.3);
  EXPECT_DOUBLE_EQ(hi, 5.3);
  lo = 1, hi = 100000;
  widen_log_range(lo, hi);
  EXPECT_DOUBLE_EQ(lo, 1 / 1.3);
  EXPECT_DOUBLE_EQ(hi, 130000);

  PlotView v = equal_aspect_view(0, 1, 0, 1);
  EXPECT_DOUBLE_EQ(v.y_lo, 0.5 - 0.58);
  EXPECT_DOUBLE_EQ(v.y_hi, 0.5 + 0.58);
  EXPECT_DOUBLE_EQ((v.x_hi - v.x_lo) / 408, (v.y_hi - v.y_lo) / 234);
  // A tall data range: the y span decides.
  PlotView tall = equal_aspect_view(0, 1, -10, 10);
  EXPECT_DOUBLE_EQ(tall.y_hi, 20 * 0.58);
  // An undefined y span takes the x span.
  double nan = std::numeric_limits<double>::quiet_NaN();
  PlotView nx = equal_aspect_view(0, 2, nan, nan);
  EXPECT_DOUBLE_EQ(nx.x_hi - nx.x_lo, 2 * 2 * 0.58 * 408 / 234);
  // A single point: the spans vanish and the degenerate rule widens both ranges.
  PlotView one = equal_aspect_view(3, 3, -2, -2);
  EXPECT_DOUBLE_EQ(one.x_lo, 2.7);
  EXPECT_DOUBLE_EQ(one.x_hi, 3.3);
  EXPECT_DOUBLE_EQ(one.y_lo, -2.2);
  EXPECT_DOUBLE_EQ(one.y_hi, -1.8);
}

}  // namespace
}  // namespace qz
