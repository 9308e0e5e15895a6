// Sweeps: the sampling of one input under the budget and the figure made of the samples.
#include <algorithm>
#include <cmath>

#include "testing.hpp"

namespace qz {
namespace {

using namespace figtest;

bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// Sweeps input x with the single series y; tests then change value, bounds, step, integer or walk
// mode.
SweepCandidate x_candidate(double value) {
  SweepCandidate c;
  c.symbol = "x";
  c.label = "the position";
  c.value = value;
  c.series = {SeriesSelector::output("y")};
  return c;
}

std::vector<double> xs_of(const SweepSamples& s) {
  std::vector<double> out;
  for (const SweepSample& sample : s.samples) out.push_back(sample.x);
  return out;
}

// With no series, sweep_figure gives nothing before evaluating anything, so no evaluation is
// counted.
TEST(SweepSampling, NothingToPlotMeansNoEvaluation) {
  Answered s("window", R"({"x": 4.5})");
  SweepCandidate c = x_candidate(4.5);
  c.series.clear();
  EXPECT_FALSE(sweep_figure(s.budget, s.ctx, c, 9));
  EXPECT_EQ(s.budget.evaluations, 0u);
}

TEST(SweepSampling, ExhaustedBudgetKeepsOnlyTheEnteredValue) {
  Answered s("window", R"({"x": 4.5})");
  // Spending the whole allowance leaves no evaluations for either mode.
  s.budget.work_used = evaluation_allowance(s.budget);
  SweepCandidate grid = x_candidate(4.5);
  SweepCandidate walk = x_candidate(4.5);
  walk.neighbourhood = true;
  for (const SweepCandidate* c : {&grid, &walk}) {
    SweepSamples got = sample_sweep(s.budget, s.ctx, *c, 9);
    EXPECT_EQ(xs_of(got), std::vector<double>{4.5});
    ASSERT_EQ(got.samples[0].values.size(), 1u);
    // 20.25 is 4.5 squared, taken from the answer already in hand, since no evaluation is counted.
    EXPECT_EQ(got.samples[0].values[0], 20.25);
  }
  EXPECT_EQ(s.budget.evaluations, 0u);
}

TEST(SweepSampling, NeighbourhoodWalk) {
  NumberRecorder rec("x");
  Answered s("window", R"({"x": 4.5})", {}, rec.pack);
  // Clearing drops the x recorded while the fixture solved the entered value, so only sweep
  // evaluations remain.
  rec.seen.clear();
  SweepCandidate c = x_candidate(12);
  c.lower = 10;
  c.neighbourhood = true;
  SweepSamples got = sample_sweep(s.budget, s.ctx, c, 9);
  // Below 10 nothing is tried; above, every value is refused, so the walk runs to its attempt limit.
  ASSERT_GE(rec.seen.size(), 6u);
  // The walk alternates below and above 12 (11, 13, 10, 14). Once the lower bound 10 is reached it
  // continues upward only (15, 16).
  EXPECT_EQ(std::vector<double>(rec.seen.begin(), rec.seen.begin() + 6), (std::vector<double>{11, 13, 10, 14, 15, 16}));
  EXPECT_EQ(rec.seen.size(), 96u);
  // Refused values still become samples, only without values, so the refused attempts and the
  // entered value all count.
  EXPECT_EQ(got.samples.size(), 97u);  // the entered value and 96 gaps

  rec.seen.clear();
  c = x_candidate(2.5);
  c.neighbourhood = true;
  sample_sweep(s.budget, s.ctx, c, 9);
  // Without a lower bound the walk goes below the entered value just the same, one unit at a time.
  EXPECT_EQ(std::vector<double>(rec.seen.begin(), rec.seen.begin() + 4), (std::vector<double>{1.5, 3.5, 0.5, 4.5}));
}

TEST(SweepSampling, WalkStopsAtSixteenAnswers) {
  Answered s("lin", R"({"x": 20, "k": 3})");
  SweepCandidate c = x_candidate(20);
  c.neighbourhood = true;
  // "lin" answers every x. The walk takes 15 evaluations beside the entered 20, alternating 19,
  // 21, 18, 22 and so on up to 12 and 27.
  SweepSamples got = sample_sweep(s.budget, s.ctx, c, 9);
  EXPECT_EQ(got.samples.size(), 16u);
  EXPECT_EQ(s.budget.evaluations, 15u);
  EXPECT_EQ(got.samples.front().x, 12.0);
  EXPECT_EQ(got.samples.back().x, 27.0);
}

TEST(SweepSampling, GridPassInBisectionOrder) {
  NumberRecorder rec("x");
  Answered s("lin", R"({"x": 4, "k": 1})", {}, rec.pack);
  rec.seen.clear();
  // Both ranges in these tests run from a quarter to seven quarters of the value: 1 to 7 here,
  // 1.25 to 8.75 below.
  SweepCandidate c = x_candidate(4);  // range 1 to 7
  SweepSamples got = sample_sweep(s.budget, s.ctx, c, 9);
  // The points 1, 1.75, ... 7; 4 is the entered value and is not evaluated again.
  EXPECT_EQ(rec.seen, (std::vector<double>{1, 7, 2.5, 5.5, 1.75, 3.25, 4.75, 6.25}));
  EXPECT_EQ(xs_of(got), (std::vector<double>{1, 1.75, 2.5, 3.25, 4, 4.75, 5.5, 6.25, 7}));
  EXPECT_TRUE(got.slow.empty());
}

TEST(SweepSampling, RefinementOfAShortAnsweredStretch) {
  NumberRecorder rec("x");
  Answered s("window", R"({"x": 5})", {}, rec.pack);
  rec.seen.clear();
  // The nine points are 0.9375 apart: 1.25, 2.1875, 3.125, 4.0625, 5, 5.9375 and so on.
  SweepCandidate c = x_candidate(5);  // range 1.25 to 8.75; answers only between 4 and 5.5
  SweepSamples got = sample_sweep(s.budget, s.ctx, c, 9);
  ASSERT_EQ(rec.seen.size(), 8u + 24u);
  // Useful: 4.0625 and 5 among nine samples; refined over [3.125, 5.9375] in 25 parts.
  std::vector<double> second(rec.seen.begin() + 8, rec.seen.end());
  std::sort(second.begin(), second.end());
  // Refinement spans the grid neighbours of the answered stretch and evaluates the 24 interior
  // points of 25 equal parts.
  for (size_t i = 0; i < second.size(); ++i) EXPECT_EQ(second[i], 3.125 + (5.9375 - 3.125) * double(i + 1) / 25.0);
  // Samples from both passes come back merged in x order.
  EXPECT_TRUE(std::is_sorted(got.samples.begin(), got.samples.end(),
                             [](const SweepSample& a, const SweepSample& b) { return a.x < b.x; }));
}

TEST(SweepSampling, NoRefinementForWholeNumbersOrTightBudgets) {
  NumberRecorder rec("x");
  Answered s("window", R"({"x": 5})", {}, rec.pack);
  rec.seen.clear();
  SweepCandidate stepped = x_candidate(5);
  // With a step the range becomes 3 to 7 in halves; a stepped input is never refined.
  stepped.step = 0.5;
  sample_sweep(s.budget, s.ctx, stepped, 9);
  EXPECT_EQ(rec.seen.size(), 8u);  // 5 - 2 ... 5 + 2 in steps of 0.5, 5 itself from the answer

  // The third argument is the budget the existing comment's arithmetic starts from.
  Answered tight("window", R"({"x": 5})", 14, rec.pack);
  rec.seen.clear();
  sample_sweep(tight.budget, tight.ctx, x_candidate(5), 9);
  EXPECT_EQ(rec.seen.size(), 8u);  // 14 - 8 = 6 left, fewer than 8
}

TEST(SweepSampling, SlowValuesAreKeptApart) {
  Pack p = figure_pack([](const std::string& key, const ArgMap& args) {
    // Above x = 6 a call becomes costly, and the cost is set back after each call.
    if (number_arg(args, "x", 0) > 6) hook_cost() = 10000000;
    NativeOutcome out = figure_hook(key, args);
    hook_cost() = 100;
    return out;
  });
  Answered s("lin", R"({"x": 4, "k": 1})", {}, p);
  SweepSamples got = sample_sweep(s.budget, s.ctx, x_candidate(4), 9);
  // The costly values are listed in the order tried, 7 in the first pass and 6.25 in the third.
  // They are kept out of the samples.
  EXPECT_EQ(got.slow, (std::vector<double>{7, 6.25}));
  EXPECT_EQ(xs_of(got), (std::vector<double>{1, 1.75, 2.5, 3.25, 4, 4.75, 5.5}));
}

// ---------------------------------------------------------------- assembly

SweepSample sample(double x, std::optional<double> y, std::optional<std::string> label = std::nullopt) {
  // Fields in order: the single series value, x, and an optional shading label.
  return {{y}, x, std::move(label)};
}

FigureContext line_context(std::optional<double> y0 = 5.0, std::string unit = "m") {
  FigureContext ctx;
  ctx.summary = "y = 5";
  // A missing y0 becomes an empty Json, as used when the entered value has no answer; "kind" is a
  // text output used for shading.
  ctx.entries = {{"y", unit, "the height", y0 ? Json::number(*y0) : Json()},
                 {"kind", "", "the kind of curve", Json::string("yes")}};
  return ctx;
}

TEST(SweepFigure, EnoughUsefulSamples) {
  SweepCandidate c = x_candidate(2);
  SweepSamples two{{sample(1, 1), sample(2, 5)}, {}};
  // Two useful samples are too few for a continuous input but enough for whole numbers.
  EXPECT_FALSE(sweep_figure_from_samples(line_context(), c, two));
  c.integer = true;
  EXPECT_TRUE(sweep_figure_from_samples(line_context(), c, two));
}

TEST(SweepFigure, FlatValuesAndShading) {
  SweepCandidate c = x_candidate(2);
  c.shading_output = "kind";
  // Values within 1e-12 of each other count as flat, so no figure is made.
  SweepSamples flat{{sample(1, 5), sample(2, 5), sample(3, 5 + 1e-12)}, {}};
  EXPECT_FALSE(sweep_figure_from_samples(line_context(), c, flat));
  SweepSamples shaded{{sample(1, 5, "yes"), sample(2, 5, "no"), sample(3, 5, "no")}, {}};
  // Flat values with shading still make a figure. It is drawn without a curve or markers, and its
  // caption lists the shades in first-seen order.
  auto s = sweep_figure_from_samples(line_context(), c, shaded);
  ASSERT_TRUE(s);
  EXPECT_EQ(s->title, "The kind of curve as the position varies");
  EXPECT_EQ(s->caption,
            "The kind of curve as x runs from 1 to 3, every other input as you entered it (3 solutions). Shaded by "
            "the kind of curve: yes, no.");
  EXPECT_FALSE(contains(s->body, "<path"));
  EXPECT_FALSE(contains(s->body, "class=\"qzp-m\""));
  SweepSamples five{{sample(1, 5, "a"), sample(2, 5, "b"), sample(3, 5, "c"), sample(4, 5, "d"), sample(5, 5, "e")}, {}};
  // Five distinct shades among five samples give no figure.
  EXPECT_FALSE(sweep_figure_from_samples(line_context(), c, five));
}

TEST(SweepFigure, GapsAreTrimmedAndCounted) {
  SweepCandidate c = x_candidate(5);
  std::vector<SweepSample> all;
  // Only x = 3 to 7 are answered, with y = x².
  for (int x = 1; x <= 10; ++x) all.push_back(sample(x, x >= 3 && x <= 7 ? std::optional<double>(x * x) : std::nullopt));
  auto s = sweep_figure_from_samples(line_context(25), c, {all, {}});
  ASSERT_TRUE(s);
  // The caption's range is cut to the answered stretch, and the count covers only those five.
  EXPECT_EQ(s->caption,
            "The height as x runs from 3 to 7, every other input as you entered it (5 solutions). Marked: your x = 5 "
            "gives y = 25.");

  c.value = 4;
  all[4].values[0].reset();  // x = 5 has no answer
  s = sweep_figure_from_samples(line_context(16), c, {all, {}});
  ASSERT_TRUE(s);
  // Only gaps inside the answered stretch are counted: x = 5 is 1 of 5.
  EXPECT_TRUE(contains(s->caption, " Values in this range where the inputs admit no answer (1 of 5) are left out."));

  // The entered value itself without an answer, beyond the answered stretch.
  c.value = 9;
  all[4].values[0] = 25;
  std::vector<SweepSample> entered_gap(all.begin(), all.end());
  // The entered 9 has no answer here; the count then covers x = 3 to 9, seven values, of which 8
  // and 9 are missing. The caption still gives the answered range.
  s = sweep_figure_from_samples(line_context(std::nullopt), c, {entered_gap, {}});
  ASSERT_TRUE(s);
  EXPECT_TRUE(contains(s->caption, "runs from 3 to 7,"));
  EXPECT_TRUE(contains(s->caption, "(2 of 7)"));
  EXPECT_FALSE(contains(s->caption, "Marked"));
  // With no answer at the entered value there is nothing to mark.
  EXPECT_FALSE(contains(s->body, "qzp-m\""));
}

TEST(SweepFigure, SlowValuesInTheRange) {
  SweepCandidate c = x_candidate(2);
  SweepSamples data{{sample(1, 1), sample(2, 5), sample(3, 7)}, {2.5}};
  auto one = sweep_figure_from_samples(line_context(), c, data);
  ASSERT_TRUE(one);
  EXPECT_TRUE(contains(one->caption, " 1 value that would take too long to compute here is left out."));
  data.slow = {2.5, 1.5, 9};
  auto two = sweep_figure_from_samples(line_context(), c, data);
  // Only slow values inside the plotted 1 to 3 are counted, so 9 is left out; the wording turns
  // plural at two.
  EXPECT_TRUE(contains(two->caption, " 2 values that would take too long to compute here are left out."));
}

TEST(SweepFigure, AxisLabelsAndNames) {
  SweepCandidate c = x_candidate(2);
  c.unit = "1";
  SweepSamples data{{sample(1, 1), sample(2, 5), sample(3, 7)}, {}};
  auto s = sweep_figure_from_samples(line_context(), c, data);
  ASSERT_TRUE(s);
  EXPECT_TRUE(contains(s->caption, "runs from 1 to 3, every"));  // a unit "1" adds nothing
  EXPECT_TRUE(contains(s->body, ">The height (m)<"));
  EXPECT_TRUE(contains(s->body, ">y = 5 at x = 2<"));
  EXPECT_EQ(s->title, "The height as the position varies");

  FigureContext long_label = line_context();
  long_label.entries[0].meaning = "the height of the thrown ball above the ground";
  s = sweep_figure_from_samples(long_label, c, data);
  // A long meaning gives way to the symbol in the axis label.
  EXPECT_TRUE(contains(s->body, ">y (m)<"));

  // Two series of unit m: "Value (m)"; of unit 1: "Value".
  FigureContext two = line_context();
  two.entries.push_back({"z", "m", "", Json::number(6.0)});
  SweepCandidate both = c;
  both.series.push_back(SeriesSelector::output("z"));
  SweepSamples pairs{{{{1, 2}, 1, {}}, {{5, 6}, 2, {}}, {{7, 9}, 3, {}}}, {}};
  EXPECT_TRUE(contains(sweep_figure_from_samples(two, both, pairs)->body, ">Value (m)<"));
  two.entries[0].unit = "1";
  // With y's unit changed to 1 while z keeps m, the label shows no unit.
  EXPECT_TRUE(contains(sweep_figure_from_samples(two, both, pairs)->body, ">Value<"));

  // A list item is named with its position from 1.
  FigureContext list;
  list.entries = {{"r", "", "", parse("[5, 6]")}};
  SweepCandidate item = c;
  item.series = {SeriesSelector::component("r", 0)};
  s = sweep_figure_from_samples(list, item, data);
  ASSERT_TRUE(s);
  // Component 0 of the list r is named r[1].
  EXPECT_TRUE(contains(s->caption, "gives r[1] = 5."));
}

TEST(SweepFigure, TitleAndCaptionNameTheQuantityWhole) {
  // The name drops its final remark before it is shortened, and the caption keeps the rest whole.
  SweepCandidate c = x_candidate(2);
  c.label = "vertical stretch (negative: reflection in the x-axis)";
  SweepSamples data{{sample(1, 1), sample(2, 5), sample(3, 7)}, {}};
  // An empty unit adds nothing to the caption's value.
  FigureContext ctx = line_context(5.0, "");
  ctx.entries[0].meaning = "first root (real roots ascending, then complex ones by real part)";
  auto s = sweep_figure_from_samples(ctx, c, data);
  ASSERT_TRUE(s);
  EXPECT_EQ(s->title, "First root as vertical stretch... varies");
  EXPECT_EQ(s->caption,
            "First root as x runs from 1 to 3, every other input as you entered it (3 solutions). Marked: your x = 2 "
            "gives y = 5.");

  ctx.entries[0].meaning = "value of the quotient of the two leading coefficients, first over second";
  s = sweep_figure_from_samples(ctx, c, data);
  ASSERT_TRUE(s);
  EXPECT_EQ(s->title, "Value of the quotient of the two leading coefficients... as vertical stretch... varies");
  EXPECT_TRUE(contains(s->caption, "Value of the quotient of the two leading coefficients, first over second as x runs"));
}

// The coefficients of x^k in (2x - 1)^5 change sign at every k: with whole numbers nothing lies
// between two of them, so every k is joined to the next; a continuous input's sign change across
// a large height is a pole, and its line breaks there.
TEST(SweepFigure, ASignChangeBreaksTheLineOnlyBetweenValuesThatHaveOthersBetweenThem) {
  // The coefficients C(5,k) · 2^k · (−1)^(5−k) for k = 0 to 5, alternating in sign.
  const double coefficients[] = {-1, 10, -40, 80, -80, 32};
  struct Case {
    const char* what;
    bool integer;
    std::optional<double> step;
    size_t lines;  // subpaths of the curve
  };
  const Case cases[] = {
      {"whole numbers", true, std::nullopt, 1},
      {"a continuous input on a grid of halves", false, 0.5, 4},
      {"a continuous input", false, std::nullopt, 4},
  };
  for (const Case& k : cases) {
    SweepCandidate c = x_candidate(3);
    c.integer = k.integer;
    c.step = k.step;
    SweepSamples samples;
    for (int i = 0; i <= 5; ++i) samples.samples.push_back(sample(i, coefficients[i]));
    auto s = sweep_figure_from_samples(line_context(80.0), c, samples);
    ASSERT_TRUE(s) << k.what;
    const size_t at = s->body.find("<path class=\"qzp-c\" d=\"");
    ASSERT_NE(at, std::string::npos) << k.what;
    // The substring starts at the tag, whose prefix has no M or L. Counting letters over it
    // therefore counts only path commands.
    const std::string d = s->body.substr(at, s->body.find('"', at + 25) - at);
    EXPECT_EQ(static_cast<size_t>(std::count(d.begin(), d.end(), 'M')), k.lines) << k.what << ": " << d;
    // Each break turns a joining L into a new M. With 4 subpaths, three of the five sign changes
    // break the line, leaving 2 Ls.
    EXPECT_EQ(static_cast<size_t>(std::count(d.begin(), d.end(), 'L')), 5 - (k.lines - 1)) << k.what << ": " << d;
  }
}

TEST(SweepFigure, WholeSweepOfAnAnswer) {
  Answered s("lin", R"({"x": 2, "k": 3})");
  SweepCandidate c = x_candidate(2);
  c.label = "the length";
  c.unit = "m";
  c.series = s.ctx.series;
  auto sk = sweep_figure(s.budget, s.ctx, c, 9);
  ASSERT_TRUE(sk);
  // With k = 3 the entered x = 2 gives y = 6. The range 0.5 to 3.5 follows the
  // quarter-to-seven-quarters pattern, and the unit m is appended to x.
  EXPECT_EQ(sk->title, "The scaled length as the length varies");
  EXPECT_EQ(sk->caption,
            "The scaled length as x runs from 0.5 to 3.5 m, every other input as you entered it (9 solutions). "
            "Marked: your x = 2 m gives y = 6.");
  EXPECT_TRUE(contains(sk->body, "CLIPID"));
}

}  // namespace
}  // namespace qz
