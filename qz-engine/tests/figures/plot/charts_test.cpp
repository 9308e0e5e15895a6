/*
 * Checks the SVG chart writers bar_chart, line_chart and heat_map by parsing each returned SVG
 * text into elements and comparing attributes such as class, x, y, width and text content. The
 * helpers pick out bars by class prefix and tick labels by their fixed rows and columns, and
 * fixed1 formats expected numbers the way the charts write coordinates, with one decimal. The plot
 * area runs from x 96 to 504 and from y 44 to 278, as the clip path check shows, so most expected
 * positions are derived from those bounds.
 */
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

// Formats with one decimal, as the charts write coordinates, so expected positions can be compared
// as strings.
std::string fixed1(double x) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.1f", x);
  return buf;
}

// rfind at position 0 tests for a prefix, so qzp-b2, qzp-b4 and any legend swatches with those
// classes are counted along with plain qzp-b bars.
std::vector<SvgElement> bars_of(const std::vector<SvgElement>& all) {
  std::vector<SvgElement> out;
  for (const auto& e : all) {
    std::string cls = e.attr("class");
    if (e.name == "rect" && cls.rfind("qzp-b", 0) == 0) out.push_back(e);
  }
  return out;
}

// Tick labels of one axis: x ticks stand on the row 298, y ticks end at x 90.
std::vector<SvgElement> ticks(const std::vector<SvgElement>& all, bool x_axis) {
  std::vector<SvgElement> out;
  for (const auto& e : select(all, "text", "qzp-t")) {
    // X-axis ticks must also be centred on row 298; y-axis ticks are found by their x of 90 alone.
    if (x_axis ? e.attr("y") == "298" && e.attr("text-anchor") == "middle" : e.attr("x") == "90") out.push_back(e);
  }
  return out;
}

// Wraps values, where nullopt stands for a missing value, into a series with an optional name.
BarSeries one(std::vector<std::optional<double>> v, std::string name = "") { return {std::move(name), std::move(v)}; }

// Category names "c1" to "cn".
std::vector<std::string> numbered(size_t n) {
  std::vector<std::string> out;
  for (size_t i = 0; i < n; ++i) out.push_back("c" + std::to_string(i + 1));
  return out;
}

// No categories, only missing values, or no series: the chart writes an empty text.
TEST(BarChart, NothingToDrawGivesTheEmptyText) {
  EXPECT_EQ(bar_chart({}, {one({1.0})}, {}, "", "", ""), "");
  EXPECT_EQ(bar_chart({"a", "b"}, {one({std::nullopt, std::nullopt})}, {}, "", "", ""), "");
  EXPECT_EQ(bar_chart({"a"}, {}, {}, "", "", ""), "");
}

TEST(BarChart, SingleValueStandsOnTheRowOfZero) {
  // With one category the slot centre is 300, the middle of 96 to 504, and the bar starts at 300 -
  // 60 / 2 = 270, one unit narrower than the cap.
  std::string body = bar_chart({"x"}, {one({5.0})}, {}, "", "Value", "note");
  auto all = elements_of(body);
  auto bars = bars_of(all);
  ASSERT_EQ(bars.size(), 1u);
  EXPECT_EQ(bars[0].attr("class"), "qzp-b");
  EXPECT_EQ(bars[0].attr("x"), "270.0");
  EXPECT_EQ(bars[0].attr("width"), "59.0");  // one category: C capped at 60
  EXPECT_EQ(bars[0].attr("y"), "56.5");
  EXPECT_NEAR(bars[0].num("y") + bars[0].num("height"), 265.46, 0.11);
  auto labels = select(all, "text", "qzp-bt");
  ASSERT_EQ(labels.size(), 1u);
  EXPECT_EQ(labels[0].text, "5");
  EXPECT_EQ(labels[0].attr("y"), "55.0");  // 52.5 would rise above 55
  EXPECT_EQ(labels[0].attr("x"), "300.0");
  auto yt = ticks(all, false);
  ASSERT_FALSE(yt.empty());
  EXPECT_EQ(yt.front().text, "0");
  EXPECT_EQ(yt.back().text, "5");
}

TEST(BarChart, AllZeroValuesDrawHalfUnitBarsOnTheMiddleRow) {
  // With every value zero the bars sit on row 161, halfway between 44 and 278, with a height of
  // 0.5.
  auto bars = bars_of(elements_of(bar_chart({"a", "b", "c"}, {one({0.0, 0.0, 0.0})}, {}, "", "", "")));
  ASSERT_EQ(bars.size(), 3u);
  for (const auto& b : bars) {
    EXPECT_EQ(b.attr("y"), "161.0");
    EXPECT_EQ(b.attr("height"), "0.5");
  }
}

TEST(BarChart, LogarithmicScaleOnlyAboveARatioOfTenThousand) {
  // A ratio of 100000 between the largest and smallest value gives a logarithmic scale, on which
  // every bar rises from the bottom row 278.
  auto all = elements_of(bar_chart({"a", "b"}, {one({1.0, 100000.0})}, {}, "", "", ""));
  auto bars = bars_of(all);
  ASSERT_EQ(bars.size(), 2u);
  for (const auto& b : bars) EXPECT_NEAR(b.num("y") + b.num("height"), 278.0, 0.11);
  auto yt = ticks(all, false);
  ASSERT_EQ(yt.size(), 6u);  // 1, 10, ..., 100000
  EXPECT_EQ(yt.front().text, "1");
  EXPECT_EQ(yt.back().text, "1e+05");
  // 1 / 1.3 is the bottom of the scale.
  EXPECT_EQ(yt.front().attr("y"),
            fixed1(278 - 234 * (0 - std::log10(1 / 1.3)) / (std::log10(130000.0) - std::log10(1 / 1.3)) + 5));

  // A zero among the values, or a ratio of exactly 10000, keeps the scale linear, starting at 0.
  for (auto values : {std::vector<std::optional<double>>{0.0, 100000.0}, {1.0, 10000.0}}) {
    auto lin = ticks(elements_of(bar_chart({"a", "b"}, {one(values)}, {}, "", "", "")), false);
    ASSERT_FALSE(lin.empty());
    EXPECT_EQ(lin.front().text, "0");
  }
}

TEST(BarChart, NegativeValuesHangBelowTheBaseline) {
  // The negative bar starts at the positive bar's baseline and hangs down, and its label sits 13
  // below its lower end.
  auto all = elements_of(bar_chart({"up", "down"}, {one({10.0, -4.0})}, {}, "", "", ""));
  auto bars = bars_of(all);
  auto labels = select(all, "text", "qzp-bt");
  ASSERT_EQ(bars.size(), 2u);
  ASSERT_EQ(labels.size(), 2u);
  double base = bars[0].num("y") + bars[0].num("height");
  EXPECT_NEAR(bars[1].num("y"), base, 0.11);
  double lower_end = bars[1].num("y") + bars[1].num("height");
  EXPECT_NEAR(labels[1].num("y"), lower_end + 13, 0.11);
  EXPECT_EQ(labels[1].text, "-4");
  EXPECT_GE(labels[0].num("y"), 55.0);
}

TEST(BarChart, ValueLabelsOnlyForSixteenBarsOrFewer) {
  struct Case {
    size_t categories, series;
    bool labelled;
  } cases[] = {
      {12, 1, true}, {16, 1, true}, {17, 1, false}, {8, 2, true}, {9, 2, false},
  };
  // Labels need categories times series of at most 16: 16 x 1 and 8 x 2 are labelled, 17 x 1 and 9
  // x 2 = 18 are not.
  for (const auto& c : cases) {
    std::vector<BarSeries> series(c.series, one(std::vector<std::optional<double>>(c.categories, 2.0)));
    auto all = elements_of(bar_chart(numbered(c.categories), series, {}, "", "", ""));
    EXPECT_EQ(select(all, "text", "qzp-bt").size(), c.labelled ? c.categories * c.series : 0u)
        << c.categories << " x " << c.series;
  }
}

TEST(BarChart, CategoryLabelsThinOutAndShorten) {
  // Twenty slots of 408 / 20 = 20.4 keep every second label, 10 in all. The second label shown
  // stands at the centre of category 2, 2.5 slots from 96.
  std::vector<std::string> cats;
  for (int i = 0; i < 20; ++i) cats.push_back("category" + std::to_string(i));
  std::vector<BarSeries> ones{one(std::vector<std::optional<double>>(20, 1.0))};
  auto labels = ticks(elements_of(bar_chart(cats, ones, {}, "Entry", "", "")), true);
  ASSERT_EQ(labels.size(), 10u);
  EXPECT_EQ(labels[1].attr("x"), fixed1(2.5 * 408 / 20 + 96));
  // Six characters (51 units of DejaVu Sans Mono at 14) would touch every 40.8 units: each is
  // shortened to what 36.8 units hold, 3 characters and the ellipsis.
  EXPECT_EQ(labels[0].text, "cat\u2026");
}

// Category labels that would touch: below an empty x-axis label every second one takes a row
// of its own; where the row still touches, or under an x-axis label, they are shortened to
// their share. Labels that do not touch stay as written.
TEST(BarChart, TouchingCategoryLabelsAreStaggeredOrShortened) {
  struct Case {
    size_t n;
    std::string category;
    std::string x_label;
    std::string first, second;  // the first two labels
    bool staggered;
  } cases[] = {
      // 51 units apart, 12 characters of 8.43 units (101.2 with their bearings) touch.
      {8, "abcdefghijklmn", "", "abcdefghi...", "abcdefghi...", true},
      {8, "abcdefghijklmn", "x", "abcd\u2026", "abcd\u2026", false},
      // 34 units apart, staggered 68: still too close for "ǄǄǄ..." (Ǆ, missing from the
      // monospaced face, is taken at DejaVu Sans Bold's 3185 units, 21.8 at 14), so each is cut to
      // 64 units.
      {12, "\u01C4\u01C4\u01C4\u01C4\u01C4\u01C4\u01C4\u01C4", "", "\u01C4\u01C4\u2026", "\u01C4\u01C4\u2026", true},
      {8, "abcde", "", "abcde", "abcde", false},
      {6, "directrix", "", "directrix", "directrix", true},
  };
  for (const auto& c : cases) {
    std::vector<std::string> cats(c.n, c.category);
    // Labels at x 90 are y-axis ticks and are dropped, leaving one label per category.
    auto all = elements_of(bar_chart(cats, {one(std::vector<std::optional<double>>(c.n, 1.0))}, {}, c.x_label, "", ""));
    std::vector<SvgElement> labels;
    for (const auto& e : select(all, "text", "qzp-t"))
      if (e.attr("x") != "90") labels.push_back(e);
    ASSERT_EQ(labels.size(), c.n) << c.category;
    EXPECT_EQ(labels[0].text, c.first) << c.category;
    EXPECT_EQ(labels[1].text, c.second) << c.category;
    // When staggered, odd-numbered labels move down from row 298 to row 315.
    for (size_t i = 0; i < c.n; ++i)
      EXPECT_EQ(labels[i].attr("y"), c.staggered && i % 2 == 1 ? "315" : "298") << c.category << " " << i;
  }
}

// A value label that would touch one already written moves to the nearest free row above it.
TEST(BarChart, TouchingValueLabelsMoveApart) {
  // Sixteen bars of nearly one height: 25.5 units apart, labels of 4 characters are wider.
  std::vector<std::optional<double>> values;
  // Values 1000 to 1015 give sixteen bars of almost equal height with four-digit labels.
  for (int i = 0; i < 16; ++i) values.push_back(1000 + i);
  auto texts = select(elements_of(bar_chart(numbered(16), {one(values)}, {}, "", "", "")), "text", "qzp-bt");
  ASSERT_EQ(texts.size(), 16u);
  for (size_t i = 1; i < texts.size(); ++i) EXPECT_NE(texts[i].attr("y"), texts[i - 1].attr("y")) << i;
  // Bars far apart keep their written rows: 4 units above each bar.
  auto apart = select(elements_of(bar_chart(numbered(2), {one({1000.0, 1001.0})}, {}, "", "", "")), "text", "qzp-bt");
  auto bars = bars_of(elements_of(bar_chart(numbered(2), {one({1000.0, 1001.0})}, {}, "", "", "")));
  ASSERT_EQ(apart.size(), 2u);
  // The written row is 4 above the bar top, but never above 55.
  EXPECT_EQ(apart[0].attr("y"), fixed1(std::max(bars[0].num("y") - 4, 55.0)));
  EXPECT_EQ(apart[1].attr("y"), fixed1(std::max(bars[1].num("y") - 4, 55.0)));
}

TEST(BarChart, BarWidthFollowsTheSlot) {
  auto b40 =
      bars_of(elements_of(bar_chart(numbered(40), {one(std::vector<std::optional<double>>(40, 1.0))}, {}, "", "", "")));
  ASSERT_EQ(b40.size(), 40u);
  EXPECT_EQ(b40[0].attr("width"), "7.0");  // 0.78 * 10.2 - 1 = 6.956
  // Forty slots are 10.2 wide; the bar is placed from the slot centre minus half of 0.78 times the
  // slot, and its width is one unit less than that.
  EXPECT_EQ(b40[0].attr("x"), fixed1(0.5 * 10.2 + 96 - 7.956 / 2));
  // Two series side by side in one slot.
  auto b2 = bars_of(elements_of(bar_chart({"a"}, {one({1.0}), one({2.0})}, {}, "", "", "")));
  ASSERT_EQ(b2.size(), 2u);
  EXPECT_EQ(b2[0].attr("x"), "240.0");
  EXPECT_EQ(b2[1].attr("x"), "300.0");
  EXPECT_EQ(b2[1].attr("class"), "qzp-b2");
}

TEST(BarChart, HighlightsApplyToASingleSeriesOnly) {
  std::vector<std::optional<double>> v{1.0, 2.0, 3.0, 4.0};
  // With one series, index 2 is marked qzp-b and the rest qzp-b4; with two series the highlight is
  // ignored and classes follow the series.
  auto single = bars_of(elements_of(bar_chart(numbered(4), {one(v)}, {2}, "", "", "")));
  ASSERT_EQ(single.size(), 4u);
  for (size_t i = 0; i < 4; ++i) EXPECT_EQ(single[i].attr("class"), i == 2 ? "qzp-b" : "qzp-b4");
  auto two = bars_of(elements_of(bar_chart(numbered(4), {one(v), one(v)}, {2}, "", "", "")));
  ASSERT_EQ(two.size(), 8u);
  EXPECT_EQ(two[0].attr("class"), "qzp-b");
  EXPECT_EQ(two[1].attr("class"), "qzp-b2");
}

TEST(BarChart, FiveSeriesReuseTheFirstClassAndTheLegendShowsTheLastFour) {
  std::vector<BarSeries> series;
  // Series s1 to s5 hold values 1 to 5 in a single category.
  for (int i = 0; i < 5; ++i) series.push_back(one({1.0 + i}, "s" + std::to_string(i + 1)));
  auto all = elements_of(bar_chart({"a"}, series, {}, "", "", ""));
  auto bars = bars_of(all);
  // Five bars plus four legend swatches.
  ASSERT_EQ(bars.size(), 9u);
  EXPECT_EQ(bars[4].attr("class"), "qzp-b");
  auto legend = select(all, "text", "qzp-lt");
  ASSERT_EQ(legend.size(), 4u);
  EXPECT_EQ(legend[0].text, "s5");
  EXPECT_EQ(legend[3].text, "s2");
  EXPECT_EQ(bars[5].attr("class"), "qzp-b");  // the swatch of s5, rightmost
}

TEST(BarChart, MissingValuesLeaveGapsAndTextsAreEscaped) {
  // The missing first value leaves no bar, and <, >, & and " in labels come out as entities, which
  // keeps the SVG parseable.
  std::string body = bar_chart({"<a>", "b&c"}, {one({std::nullopt, 3.0})}, {}, "x \"axis\"", "", "");
  ASSERT_TRUE(parse_svg(body).has_value());
  auto all = elements_of(body);
  EXPECT_EQ(bars_of(all).size(), 1u);
  auto cats = ticks(all, true);
  ASSERT_EQ(cats.size(), 2u);
  EXPECT_EQ(cats[0].text, "&lt;a&gt;");
  EXPECT_EQ(cats[1].text, "b&amp;c");
  EXPECT_EQ(select(all, "text", "qzp-l")[0].text, "x &quot;axis&quot;");
}

// Every point is marked present with true.
LineSeries curve(std::vector<std::pair<double, double>> pts, std::string name = "") {
  LineSeries s{std::move(name), {}};
  for (auto [x, y] : pts) s.points.push_back({true, x, y});
  return s;
}

// Points (i, 1.5 i) for i from 1 to n.
std::vector<std::pair<double, double>> ramp(int n) {
  std::vector<std::pair<double, double>> pts;
  for (int i = 1; i <= n; ++i) pts.push_back({i, i * 1.5});
  return pts;
}

TEST(LineChart, WithoutPointsOnlyBandsAndAxesRemain) {
  // With x given as 0 to 10 but no points, x ticks are drawn while y has neither ticks nor a clip
  // path. Bands alone give one band rect and one legend swatch.
  std::string body = line_chart({}, {}, 0, 10, "x", "y", {}, "", "", false, false);
  auto all = elements_of(body);
  EXPECT_FALSE(ticks(all, true).empty());
  EXPECT_TRUE(ticks(all, false).empty());
  EXPECT_EQ(count_of(body, "clipPath"), 0u);
  std::string with_bands = line_chart({}, {{0, "A"}, {1, "A"}}, 0, 1, "", "", {}, "", "", false, false);
  EXPECT_EQ(select(elements_of(with_bands), "rect", "qzp-s").size(), 2u);  // the band and its legend swatch
}

TEST(LineChart, AMarkerAloneGivesTheYRangeAndIsDrawn) {
  // The marker at x 5 of 0 to 10 maps to 300, and as the only y value it lands on the middle row
  // 161.
  auto all = elements_of(line_chart({}, {}, 0, 10, "", "", {true, 5, 7}, "you", "", false, false));
  EXPECT_FALSE(ticks(all, false).empty());
  auto m = select(all, "circle", "qzp-m");
  ASSERT_EQ(m.size(), 1u);
  EXPECT_EQ(m[0].attr("cx"), "300.0");
  EXPECT_EQ(m[0].attr("cy"), "161.0");
}

TEST(LineChart, XScaleMarginsAndLogarithm) {
  struct Case {
    double from, to;
    bool discrete, allow_log;
    double lo, hi;
    bool log;
  } cases[] = {
      {1, 9, true, false, 0.52, 9.48, false},       {1, 9, false, false, 1, 9, false},
      {5, 5, false, false, 4.44, 5.56, false},      {0.1, 100, false, true, 0.1, 100, true},
      {0.1, 100, true, true, 0.1 / 1.3, 130, true}, {0, 100, false, true, 0, 100, false},
  };
  for (const auto& c : cases) {
    auto all = elements_of(
        line_chart({curve({{c.from, 1}, {c.to, 2}})}, {}, c.from, c.to, "", "", {}, "", "", c.discrete, c.allow_log));
    auto xt = ticks(all, true);
    // The expected ticks come from tick_values and map_to_pixel on a scale spanning pixels 96 to
    // 504, so the test checks where ticks are placed rather than repeating a formula.
    PlotScale expect{c.lo, c.hi, 96, 504, c.log};
    auto values = tick_values(expect);
    ASSERT_EQ(xt.size(), values.size()) << c.from << ".." << c.to;
    for (size_t i = 0; i < values.size(); ++i) {
      EXPECT_EQ(xt[i].attr("x"), fixed1(map_to_pixel(expect, values[i]))) << c.from << ".." << c.to << " #" << i;
    }
  }
}

TEST(LineChart, YScaleIsLogarithmicAboveARatioOfAThousand) {
  struct Case {
    double lo, hi;
    const char* top_tick;
  } cases[] = {
      {1, 5000, "1000"},
      {0, 5000, "5000"},
      {1, 1000, "1000"},
  };
  for (const auto& c : cases) {
    auto yt = ticks(
        elements_of(line_chart({curve({{0, c.lo}, {1, c.hi}})}, {}, 0, 1, "", "", {}, "", "", false, false)), false);
    ASSERT_FALSE(yt.empty());
    EXPECT_EQ(yt.back().text, c.top_tick) << c.lo << ".." << c.hi;
  }
  // A logarithmic y scale lists powers of ten only.
  auto yt =
      ticks(elements_of(line_chart({curve({{0, 1}, {1, 5000}})}, {}, 0, 1, "", "", {}, "", "", false, false)), false);
  ASSERT_EQ(yt.size(), 4u);
  EXPECT_EQ(yt[0].text, "1");
}

TEST(LineChart, FarOutliersAreCutOffUnlessTheMarkerNeedsThem) {
  std::vector<std::pair<double, double>> pts;
  // Nineteen points from 1 to 19 plus one at 1000: the outlier is cut and the top tick is 30. A
  // marker at 500 stretches the range to hold it, and with nine values nothing is cut.
  for (int i = 1; i <= 19; ++i) pts.push_back({i, i});
  pts.push_back({20, 1000});
  auto yt = ticks(elements_of(line_chart({curve(pts)}, {}, 1, 20, "", "", {}, "", "", false, false)), false);
  ASSERT_FALSE(yt.empty());
  EXPECT_EQ(yt.back().text, "30");  // 1 to 35 before the margin
  auto marked =
      ticks(elements_of(line_chart({curve(pts)}, {}, 1, 20, "", "", {true, 10, 500}, "m", "", false, false)), false);
  ASSERT_FALSE(marked.empty());
  EXPECT_EQ(marked.back().text, "500");
  // Nine values never cut.
  std::vector<std::pair<double, double>> nine(pts.begin() + 11, pts.end());
  auto all9 = ticks(elements_of(line_chart({curve(nine)}, {}, 12, 20, "", "", {}, "", "", false, false)), false);
  EXPECT_EQ(all9.back().text, "1000");
}

TEST(LineChart, DotsForDiscreteOrShortCurves) {
  struct Case {
    int points;
    bool discrete;
    size_t dots;
  } cases[] = {
      {13, false, 0},
      {12, false, 12},
      {100, true, 64},
      {3, true, 3},
  };
  for (const auto& c : cases) {
    // Curves that are not discrete get dots only with 12 points or fewer; discrete curves are
    // dotted, but 100 points give only 64 dots.
    std::string body = line_chart({curve(ramp(c.points))}, {}, 1, c.points, "", "", {}, "", "", c.discrete, false);
    EXPECT_EQ(count_of(body, "<circle class=\"qzp-d\""), c.dots) << c.points;
    EXPECT_EQ(count_of(body, "<path class=\"qzp-c\""), 1u);
  }
}

TEST(LineChart, BandsByLabelRunsWithTheirLegend) {
  // On x 0 to 4 each unit spans 102 pixels. A covers 0 to 1.5, giving 96 to 249 and width 153. B
  // covers 1.5 to 2.5, giving width 102. The unlabelled sample at 3 leaves 2.5 to 3.5 empty, and B
  // at 4 fills 3.5 to 4, from 453 with width 51.
  std::vector<BandSample> bands{{0, "A"}, {1, "A"}, {2, "B"}, {3, std::nullopt}, {4, "B"}};
  auto all = elements_of(line_chart({curve({{0, 1}, {4, 2}})}, bands, 0, 4, "", "", {}, "", "", false, false));
  auto a = select(all, "rect", "qzp-s");
  auto b = select(all, "rect", "qzp-s2");
  ASSERT_EQ(a.size(), 2u);  // band and legend swatch
  ASSERT_EQ(b.size(), 3u);
  EXPECT_EQ(a[0].attr("x"), "96.0");
  EXPECT_EQ(a[0].attr("width"), "153.0");
  EXPECT_EQ(b[0].attr("x"), "249.0");
  EXPECT_EQ(b[0].attr("width"), "102.0");
  EXPECT_EQ(b[1].attr("x"), "453.0");
  EXPECT_EQ(b[1].attr("width"), "51.0");
  // Legend rows lie 16 apart, and each swatch sits 9 above its row's baseline.
  EXPECT_EQ(a[1].attr("y"), "245.0");  // legend row 254
  EXPECT_EQ(b[2].attr("y"), "261.0");  // legend row 270
  auto legend = select(all, "text", "qzp-lt");
  ASSERT_EQ(legend.size(), 2u);
  EXPECT_EQ(legend[0].text, "A");
  EXPECT_EQ(legend[0].attr("y"), "254.0");
  EXPECT_EQ(legend[1].attr("x"), "120");
  // Bands lie under the grid: they come before the axes.
  EXPECT_EQ(all[0].attr("class"), "qzp-s");
}

TEST(LineChart, FiveBandLabelsUseFourLegendRowsAndRepeatColours) {
  std::vector<BandSample> bands;
  for (int i = 0; i < 5; ++i) bands.push_back({static_cast<double>(i), "L" + std::to_string(i)});
  // Five labels get four legend rows, and the band classes cycle, so L4's band reuses qzp-s beside
  // L0's band and its swatch.
  auto all = elements_of(line_chart({}, bands, 0, 4, "", "", {}, "", "", false, false));
  EXPECT_EQ(select(all, "text", "qzp-lt").size(), 4u);
  EXPECT_EQ(select(all, "rect", "qzp-s").size(), 3u);  // bands 0 and 4, one legend swatch
}

TEST(LineChart, OrderClipAndLegendOfSeveralSeries) {
  // Curves are drawn inside a group clipped to the plot rectangle. The legend lists series in
  // reverse order, and the second series' swatch carries qzp-b2.
  std::string body = line_chart({curve({{0, 1}, {1, 2}}, "first"), curve({{0, 2}, {1, 1}}, "second")}, {}, 0, 1, "x",
                                "y", {}, "", "note", false, false);
  ASSERT_TRUE(parse_svg(body).has_value());
  EXPECT_NE(body.find("<clipPath id=\"CLIPID\"><rect x=\"96\" y=\"44\" width=\"408\" height=\"234\"/></clipPath>"
                      "<g clip-path=\"url(#CLIPID)\">"),
            std::string::npos);
  EXPECT_LT(body.find("qzp-c2"), body.find("</g>"));
  auto all = elements_of(body);
  auto legend = select(all, "text", "qzp-lt");
  ASSERT_EQ(legend.size(), 2u);
  EXPECT_EQ(legend[0].text, "second");  // drawn first, rightmost
  EXPECT_EQ(legend[1].text, "first");
  EXPECT_EQ(select(all, "rect", "qzp-b2").size(), 1u);
  // A single series has no legend.
  std::string single = line_chart({curve({{0, 1}, {1, 2}}, "first")}, {}, 0, 1, "", "", {}, "", "", false, false);
  EXPECT_EQ(count_of(single, "qzp-lt"), 0u);
}

TEST(LineChart, MarkerLabelPlacement) {
  // Returns the last marker label for a marker at (mx, my) on the line from (0, 0) to (10, 10), or
  // an empty element when there is none.
  auto label_of = [](double mx, double my, const std::string& text) {
    auto all =
        elements_of(line_chart({curve({{0, 0}, {10, 10}})}, {}, 0, 10, "", "", {true, mx, my}, text, "", false, false));
    auto t = select(all, "text", "qzp-mt");
    return t.empty() ? SvgElement{} : t.back();
  };
  SvgElement mid = label_of(5, 5, "you");
  EXPECT_EQ(mid.attr("text-anchor"), "start");
  SvgElement right = label_of(10, 5, "your value");
  EXPECT_EQ(right.attr("text-anchor"), "end");
  SvgElement wide = label_of(5, 5, std::string(40, 'w'));
  EXPECT_EQ(wide.attr("text-anchor"), "middle");
  EXPECT_EQ(wide.attr("x"), "300.0");
  // A marker at the top puts its label 22 below it, one at the bottom puts it 10 above, and 50
  // characters are cut to 37 followed by "...".
  SvgElement high = label_of(5, 10, "top");
  SvgElement low = label_of(5, 0, "bottom");
  auto all =
      elements_of(line_chart({curve({{0, 0}, {10, 10}})}, {}, 0, 10, "", "", {true, 5, 10}, "top", "", false, false));
  double py = select(all, "circle", "qzp-m")[0].num("cy");
  ASSERT_LT(py, 74);
  EXPECT_NEAR(high.num("y"), py + 22, 0.11);
  auto all_low =
      elements_of(line_chart({curve({{0, 0}, {10, 10}})}, {}, 0, 10, "", "", {true, 5, 0}, "bottom", "", false, false));
  EXPECT_NEAR(low.num("y"), select(all_low, "circle", "qzp-m")[0].num("cy") - 10, 0.11);
  EXPECT_EQ(label_of(5, 5, std::string(50, 'q')).text, std::string(37, 'q') + "...");
}

// The band legend's rows keep the lower left corner unless the marker stands there; then they
// take the first corner clear of it. The marker's label, written where it fits, moves off the rows.
TEST(LineChart, BandLegendAndMarkerLabelKeepClearOfEachOther) {
  std::vector<BandSample> bands{{0, "low"}, {5, "mid"}, {10, "high"}};
  // The curve runs from (0, 0) to (10, 10): y from -0.6 to 10.6 with the margin, x from 0 to 10.
  auto row_of = [](double y) { return 278 - 234 * (y + 0.6) / 11.2; };
  struct Case {
    double mx, my;
    std::string label;
    std::string first_row;  // the baseline of the first legend row
    std::string anchor;
    double lx, ly;
  } cases[] = {
      // In the middle: rows and label as written, the label 10 right of and 10 above the marker.
      {5, 5, "your value", "238.0", "start", 310, row_of(5) - 10},
      // Lower left: the rows go to the upper left corner, the label stays.
      {0, 0, "your value", "60.0", "start", 106, row_of(0) - 10},
      // A label too wide for either side is centred at 300 (as written) but there it would cover
      // the rows: it goes one row (16) up.
      {5, 1, std::string(40, 'v'), "238.0", "middle", 300, row_of(1) - 10 - 16},
  };
  for (const auto& c : cases) {
    auto all = elements_of(
        line_chart({curve({{0, 0}, {10, 10}})}, bands, 0, 10, "", "", {true, c.mx, c.my}, c.label, "", false, false));
    auto rows = select(all, "text", "qzp-lt");
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].attr("y"), c.first_row) << c.mx << "," << c.my;
    EXPECT_EQ(rows[0].attr("x"), "120") << c.mx << "," << c.my;
    auto label = select(all, "text", "qzp-mt");
    ASSERT_EQ(label.size(), 1u);
    EXPECT_EQ(label[0].attr("text-anchor"), c.anchor) << c.mx << "," << c.my;
    EXPECT_NEAR(label[0].num("x"), c.lx, 0.051) << c.mx << "," << c.my;
    EXPECT_NEAR(label[0].num("y"), c.ly, 0.051) << c.mx << "," << c.my;
  }
}

TEST(HeatMap, TwoByTwoLayoutShadesAndLabels) {
  // Cells are 69 wide on a pitch of 70, from x 237 and rows 52 and 122. Negative values take
  // qzp-hn and positive ones qzp-hp, with opacity growing with the size of the value: -2 gives
  // 0.51 and the largest, 4, gives 0.90. Values are centred at 237 + 35 = 272.
  std::string body = heat_map({{1, -2}, {3, 4}}, {"1", "2"}, {"1", "2"}, "");
  auto all = elements_of(body);
  std::vector<SvgElement> cells;
  for (const auto& e : all) {
    if (e.name == "rect") cells.push_back(e);
  }
  ASSERT_EQ(cells.size(), 4u);
  EXPECT_EQ(cells[0].attr("x"), "237.0");
  EXPECT_EQ(cells[1].attr("x"), "307.0");
  EXPECT_EQ(cells[2].attr("y"), "122.0");
  EXPECT_EQ(cells[0].attr("y"), "52.0");
  EXPECT_EQ(cells[0].attr("width"), "69.0");
  EXPECT_EQ(cells[1].attr("class"), "qzp-hn");
  EXPECT_EQ(cells[1].attr("fill-opacity"), "0.51");
  EXPECT_EQ(cells[3].attr("class"), "qzp-hp");
  EXPECT_EQ(cells[3].attr("fill-opacity"), "0.90");
  auto values = select(all, "text", "qzp-ht");
  ASSERT_EQ(values.size(), 4u);
  EXPECT_EQ(values[1].text, "-2");
  EXPECT_EQ(values[0].attr("font-size"), "14");
  EXPECT_EQ(values[0].attr("x"), "272.0");
  EXPECT_EQ(values[0].attr("y"), fixed1(52 + 35 + 14 * 0.35));
  auto labels = select(all, "text", "qzp-lt");
  ASSERT_EQ(labels.size(), 4u);
  EXPECT_EQ(labels[0].attr("font-size"), "12");
  EXPECT_EQ(labels[0].attr("x"), "232.0");
  EXPECT_EQ(labels[2].attr("y"), fixed1(140 + 52 + 15));
}

TEST(HeatMap, WideGridThinsItsColumnLabels) {
  std::vector<std::vector<double>> rows(3, std::vector<double>(40, 1.5));
  std::vector<std::string> cols;
  for (int j = 1; j <= 40; ++j) cols.push_back(std::to_string(j));
  // With 40 columns the value text shrinks to size 8, and column labels keep every third, 1, 4,
  // ..., 40, which is 14 labels.
  auto all = elements_of(heat_map(rows, {"1", "2", "3"}, cols, "n"));
  auto values = select(all, "text", "qzp-ht");
  ASSERT_EQ(values.size(), 120u);
  EXPECT_EQ(values[0].attr("font-size"), "8");
  std::vector<std::string> col_texts;
  for (const auto& t : select(all, "text", "qzp-lt")) {
    if (t.attr("text-anchor") == "middle") col_texts.push_back(t.text);
  }
  ASSERT_EQ(col_texts.size(), 14u);
  EXPECT_EQ(col_texts[1], "4");
  EXPECT_EQ(col_texts.back(), "40");
  std::vector<std::string> long_cols(40, "abcdef");
  // Long column labels are cut to their last letter after "..", giving "..f".
  for (const auto& t : select(elements_of(heat_map(rows, {}, long_cols, "")), "text", "qzp-lt")) {
    EXPECT_EQ(t.text, "..f");
  }
}

TEST(HeatMap, LargeGridsHaveNoCellLabels) {
  // A 13 x 12 grid draws all 156 cells but no value labels.
  std::vector<std::vector<double>> rows(13, std::vector<double>(12, 2.0));
  std::string body = heat_map(rows, {}, {}, "");
  EXPECT_EQ(count_of(body, "qzp-ht"), 0u);
  EXPECT_EQ(count_of(body, "qzp-hp"), 156u);
}

TEST(HeatMap, ZerosNonFiniteEntriesRaggedRowsAndLongLabels) {
  double nan = std::numeric_limits<double>::quiet_NaN();
  double inf = std::numeric_limits<double>::infinity();
  // All-zero cells are drawn as positive at the lowest opacity, 0.12.
  std::string zeros = heat_map({{0, 0}, {0, 0}}, {}, {}, "");
  EXPECT_EQ(count_of(zeros, "class=\"qzp-hp\""), 4u);
  EXPECT_EQ(count_of(zeros, "fill-opacity=\"0.12\""), 4u);

  // NaN and infinity give qzp-f cells, 70 wide, with no value text, so 3 of the 5 entries are
  // labelled. The extra entry of the longer row is placed in column 3, at 237 + 140 = 377.
  auto all = elements_of(heat_map({{nan, 2}, {inf, -1, 5}}, {"a very long row label", "r"}, {"1", "2"}, ""));
  auto empty = select(all, "rect", "qzp-f");
  ASSERT_EQ(empty.size(), 2u);
  EXPECT_EQ(empty[0].attr("width"), "70.0");
  EXPECT_EQ(count_of(heat_map({{nan, 2}, {inf, -1, 5}}, {}, {}, ""), "qzp-ht"), 3u);
  // The third entry of the longer row is placed by its own column index.
  auto hp = select(all, "rect", "qzp-hp");
  ASSERT_EQ(hp.size(), 2u);
  EXPECT_EQ(hp[1].attr("x"), "377.0");
  auto rows = select(all, "text", "qzp-lt");
  ASSERT_GE(rows.size(), 1u);
  EXPECT_EQ(rows[0].text, "a very...");  // the blank before the cut goes
  // An empty grid writes an empty text.
  EXPECT_EQ(heat_map({}, {}, {}, ""), "");
}

}  // namespace
}  // namespace qz
