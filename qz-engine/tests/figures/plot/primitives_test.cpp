#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <string>
#include <vector>

#include "testing.hpp"
#include "qz/figures/plot.hpp"

namespace qz {
namespace {

using namespace svgtest;

const PlotScale kX01{0, 1, 96, 504, false};

std::string fixed1(double x) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.1f", x);
  return buf;
}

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
  // 62 and 34 characters as written, then what the document holds of DejaVu Sans Bold at 15:
  // x is 1321 units wide (9.68), y 1335 (9.78), the ellipsis 2048 (15); 516 and 308 units.
  EXPECT_EQ(labels[0].text, std::string(51, 'x') + "\u2026");
  EXPECT_EQ(labels[1].text, std::string(29, 'y') + "\u2026");
}

// An axis label keeps its written centre (300 across, 161 up the side) where it fits, and moves
// only as far as it must to stay inside the document (the y-axis label above the x-axis label's
// row at 312).
TEST(DrawAxes, AxisLabelsMoveOnlyAsFarAsTheyMust) {
  struct Case {
    size_t x_chars, y_chars;
    std::string x_at, y_transform;
  } cases[] = {
      {10, 10, "300.0", "translate(16,161.0) rotate(-90)"},
      // 44 x (1321 units each, 9.68 at 15) end at 512.6; 46 would end at 522.3 (less the right
      // side bearing of x, 31 units): moved 2.3 left and 2 more of margin.
      {44, 10, "300.0", "translate(16,161.0) rotate(-90)"},
      {46, 10, "295.7", "translate(16,161.0) rotate(-90)"},
      // 31 y (1335 units each) run 303.1 units: from 161 they would reach 312.4, past the row of
      // the x-axis label; moved up to end at 312 (the left side bearing of y is 25 units).
      {10, 30, "300.0", "translate(16,161.0) rotate(-90)"},
      {10, 31, "300.0", "translate(16,160.6) rotate(-90)"},
  };
  for (const auto& c : cases) {
    std::string body;
    draw_axes(body, std::nullopt, std::nullopt, std::string(c.x_chars, 'x'), std::string(c.y_chars, 'y'), "");
    auto labels = select(elements_of(body), "text", "qzp-l");
    ASSERT_EQ(labels.size(), 2u);
    EXPECT_EQ(labels[0].attr("x"), c.x_at) << c.x_chars;
    EXPECT_EQ(labels[1].attr("transform"), c.y_transform) << c.y_chars;
  }
}

// x tick labels: one that would leave the document is anchored at its edge; when neighbours would
// touch, only every second (third, ...) one is written, every grid line staying.
TEST(DrawAxes, XTickLabelsStayInsideAndApart) {
  std::string edge;
  draw_axes(edge, x_scale(0, 100000), std::nullopt, "", "", "");
  auto labels = select(elements_of(edge), "text", "qzp-t");
  ASSERT_EQ(labels.size(), 6u);
  EXPECT_EQ(labels[0].attr("text-anchor"), "middle");
  EXPECT_EQ(labels[5].text, "1e+05");  // centred at 504 it would end at 525
  EXPECT_EQ(labels[5].attr("text-anchor"), "end");
  EXPECT_EQ(labels[5].attr("x"), "518.0");

  std::string crowded;
  draw_axes(crowded, x_scale(12340.5, 12347.5), std::nullopt, "", "", "");
  auto all = elements_of(crowded);
  EXPECT_EQ(select(all, "line", "qzp-g").size(), 7u);
  auto shown = select(all, "text", "qzp-t");
  // "1.234e+04" is 75.9 units wide and the ticks 58.3 apart: every second one is written.
  ASSERT_EQ(shown.size(), 4u);
  EXPECT_EQ(shown[0].text, "1.234e+04");
  EXPECT_EQ(shown[3].text, "1.235e+04");
  EXPECT_EQ(shown[1].attr("x"), fixed1(96 + 408 * 2.5 / 7));
}

// y tick labels end at 90; labels too wide for the room right of the y-axis label are set smaller.
TEST(DrawAxes, WideYTickLabelsAreSetSmaller) {
  struct Case {
    double lo, hi;
    std::string y_label;
    std::string style;
  } cases[] = {
      {0, 10, "Value", "<none>"},
      {-0.000129, -0.00012, "Value", "font-size:12.9px"},  // "-0.000128": 9 characters, 73.5 units
      {-0.000129, -0.00012, "", "<none>"},                 // without a label the room reaches x 2
  };
  for (const auto& c : cases) {
    std::string body;
    draw_axes(body, std::nullopt, y_scale(c.lo, c.hi), "", c.y_label, "");
    for (const auto& t : select(elements_of(body), "text", "qzp-t")) EXPECT_EQ(t.attr("style"), c.style) << c.lo;
  }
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

// 7 units a character is the written room; a label wider than that (ink 4 past it) gets its
// real width, and a row that would reach past the y-axis label (x 22) is shortened to fit.
TEST(LegendEntry, RoomFollowsTheRealWidthAndTheRowStaysInside) {
  // W is 2025 units of DejaVu Sans, 12.85 at 13: the ink of "WWW" ends at 38.1 (its right side
  // bearing is 67 units), which needs a room of 35 rather than 21.
  std::string wide;
  legend_entry(wide, {{"WWW", "qzp-b"}, {"ab", "qzp-b2"}});
  auto all = elements_of(wide);
  auto rects = select(all, "rect", "qzp-b");
  ASSERT_EQ(rects.size(), 1u);
  EXPECT_EQ(select(all, "rect", "qzp-b2")[0].attr("x"), "468.0");  // "ab" as written: 2 * 7 + 22
  EXPECT_EQ(rects[0].attr("x"), "411.0");                           // 468 - (35 + 22)

  std::string label(22, 'w');
  std::string body;
  legend_entry(body, {{label, "qzp-b"}, {label, "qzp-b2"}, {label, "qzp-b3"}, {label, "qzp-b4"}});
  auto items = elements_of(body);
  auto texts = select(items, "text", "qzp-lt");
  ASSERT_EQ(texts.size(), 4u);
  // w is 1675 units (10.63 at 13): 22 of them take 234 units; four items fit in 482 only when
  // each holds 8 characters and the ellipsis.
  for (const auto& t : texts) EXPECT_EQ(t.text, std::string(8, 'w') + "\u2026");
  auto first = select(items, "rect", "qzp-b");
  ASSERT_EQ(first.size(), 1u);
  EXPECT_GE(first[0].num("x"), 22);

  std::string longer;
  legend_entry(longer, {{std::string(30, 'z'), "qzp-b"}});
  auto one = select(elements_of(longer), "text", "qzp-lt");
  ASSERT_EQ(one.size(), 1u);
  EXPECT_EQ(one[0].text, std::string(19, 'z') + "...");
}

// The note line stops at the document's right edge: DejaVu Sans Mono at 15 holds 46 characters
// from x 96 (47 with a final bearing), blanks run together as SVG draws them.
TEST(FigureNote, OnlyANonEmptyNoteIsWrittenShortenedToTheWidth) {
  std::string body;
  figure_note(body, "");
  EXPECT_EQ(body, "");
  const std::pair<std::string, std::string> cases[] = {
      {std::string(46, 'n'), std::string(46, 'n')},
      {std::string(48, 'n'), std::string(45, 'n') + "\u2026"},
      {std::string(100, 'n'), std::string(45, 'n') + "\u2026"},
      {std::string(30, 'n') + ";  " + std::string(14, 'n'), std::string(30, 'n') + ";  " + std::string(14, 'n')},
      {"a < b & c", "a &lt; b &amp; c"},
  };
  for (const auto& [note, shown] : cases) {
    std::string out;
    figure_note(out, note);
    EXPECT_EQ(out, "<text class=\"qzp-mt\" x=\"96\" y=\"20\">" + shown + "</text>") << note;
  }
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
