/*
 * Tests for the builders that turn a FigureContext of computed entries into SVG figure sketches:
 * series_figure for numeric lists, value_chart for scalar answers, keyed_value_bars for numeric
 * members of an object, plus the computed_phrase and companion_series helpers. Each test builds a
 * context with context_of from Out rows whose values are JSON text, calls a builder and checks the
 * title, the caption and the SVG elements picked from the body by tag and class. A builder that
 * returns no value has found nothing in the context it can draw, and several tests check exactly
 * that.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "testing.hpp"
#include "qz/figures/plot.hpp"

namespace qz {
namespace {

using namespace svgtest;

// One output row of a test context; unit and meaning default to empty, so brace initialisers may
// give only symbol and value.
struct Out {
  std::string symbol;
  std::string value;  // JSON text
  std::string unit = "";
  std::string meaning = "";
};

// Entries keep the order of outs, each value parsed from JSON text by json_of; the default summary
// "a = 1" is what ValueChart later reads back as the note text (qzp-mt).
FigureContext context_of(const std::vector<Out>& outs, std::string summary = "a = 1") {
  FigureContext ctx;
  for (const auto& o : outs) ctx.entries.push_back({o.symbol, o.unit, o.meaning, json_of(o.value)});
  ctx.summary = std::move(summary);
  return ctx;
}

// Because i + add is a double, std::to_string writes six decimals, so list_of(1, 2) gives
// "[1.000000, 2.000000]" and list_of(1, 2, 0.5) gives "[1.500000, 2.500000]"; from greater than to
// gives "[]".
std::string list_of(int from, int to, double add = 0) {
  std::string out = "[";
  for (int i = from; i <= to; ++i) {
    if (i > from) out += ", ";
    out += std::to_string(i + add);
  }
  return out + "]";
}

// A label starting with the word "the" in any case keeps its words, first letter raised, and takes
// ", as computed"; "there" is not that word. Other labels follow "The computed ". The 80-character
// label is cut to 67 characters and three dots.
TEST(ComputedPhrase, ArticleLabelsKeepTheirWordsOthersFollowTheComputed) {
  struct Case {
    std::string label, phrase;
  } cases[] = {
      {"the remainder polynomial", "The remainder polynomial, as computed"},
      {"The share per group", "The share per group, as computed"},
      {"THE END", "THE END, as computed"},
      {"Quotient coefficients", "The computed quotient coefficients"},
      {"NPV", "The computed NPV"},
      {"there", "The computed there"},
      {"", "The computed "},
      {std::string(80, 'a'), "The computed " + std::string(67, 'a') + "..."},
  };
  for (const auto& c : cases) EXPECT_EQ(computed_phrase(c.label), c.phrase) << c.label;
}

// x rises and has the same length as y, so y is plotted against x rather than by position.
TEST(SeriesFigure, AgainstFormPlotsOneListOverARisingOne) {
  auto ctx = context_of({{"x", "[0, 1, 2, 3]"}, {"y", "[0.5, 1.5, 2.5, 3.5]"}});
  auto fig = series_figure(ctx);
  ASSERT_TRUE(fig.has_value());
  EXPECT_EQ(fig->title, "Y against X");
  EXPECT_EQ(fig->caption, "The computed y plotted against x (4 points, from your inputs).");
  auto all = elements_of(fig->body);
  ASSERT_FALSE(all.empty());
  EXPECT_EQ(select(all, "path", "qzp-c").size(), 1u);
  EXPECT_EQ(select(all, "circle", "qzp-d").size(), 4u);
  size_t path_at = fig->body.find("<path");
  // Counting only after the path leaves out the grid lines of draw_axes, so the four lines left
  // are the drop lines, one for each dot.
  EXPECT_EQ(count_of(fig->body.substr(path_at), "<line class=\"qzp-g\""), 4u);
  // Drop lines start on the row of 0, which the y range contains.
  auto dots = select(all, "circle", "qzp-d");
  auto drops = select(elements_of(fig->body.substr(path_at)), "line", "qzp-g");
  EXPECT_EQ(drops[0].attr("y2"), dots[0].attr("cy"));
  EXPECT_EQ(drops[0].attr("x1"), dots[0].attr("cx"));
  // With a 6% margin, x from 0 to 3 becomes -0.18 to 3.18, a span of 3.36; 0 maps to 96 + 408 *
  // 0.18 / 3.36 = 117.86, written as 117.9.
  EXPECT_EQ(drops[0].attr("x1"), "117.9");  // x from -0.18 to 3.18
  EXPECT_TRUE(select(all, "text", "qzp-lt").empty());
}

// Four value lists share the unit m, but only a, b and c are drawn and named in the caption; d is
// left out. The y-axis label is the plain "Value", and the x-axis label is built from the meaning
// and unit of t.
TEST(SeriesFigure, ThreeYSeriesShareAValueAxisWithALegend) {
  auto ctx = context_of({{"t", "[1, 2, 3, 4]", "s", "time"},
                         {"a", "[0.5, 1, 2, 3]", "m"},
                         {"b", "[1.5, 1, 2, 3]", "m"},
                         {"c", "[2.5, 1, 2, 3]", "m"},
                         {"d", "[3.5, 1, 2, 3]", "m"}});
  auto fig = series_figure(ctx);
  ASSERT_TRUE(fig.has_value());
  auto all = elements_of(fig->body);
  auto legend = select(all, "text", "qzp-lt");
  ASSERT_EQ(legend.size(), 3u);
  // legend_entry writes the last items first, so the third series comes first in the legend.
  EXPECT_EQ(legend[0].text, "c");
  EXPECT_EQ(select(all, "text", "qzp-l")[1].text, "Value");
  EXPECT_EQ(select(all, "text", "qzp-l")[0].text, "Time (s)");
  EXPECT_EQ(fig->title, "Value against time");
  EXPECT_EQ(fig->caption, "The computed a and b and c plotted against t (4 points, from your inputs).");
  // The third series' dots carry the class qzp-d3.
  EXPECT_EQ(select(all, "circle", "qzp-d3").size(), 4u);
}

// Each case lacks something the against form needs: more than three points, a y list that is not
// all whole numbers, a strictly rising partner (1, 2, 2, 4 has equal neighbours), or a second
// symbol. So each falls back to the by-position caption.
TEST(SeriesFigure, WhenThereIsNoRisingPartnerTheEntriesGoByPosition) {
  struct Case {
    const char* what;
    std::vector<Out> outs;
  } cases[] = {
      {"three values", {{"x", "[1, 2, 3]"}, {"y", "[0.5, 1.5, 2.5]"}}},
      {"integer partner", {{"x", "[1, 2, 3, 4]"}, {"y", "[5, 3, 2, 1]"}}},
      {"equal neighbours", {{"x", "[1, 2, 2, 4]"}, {"y", "[0.5, 3, 2, 1]"}}},
      {"same symbol", {{"x", "[1, 2, 3, 4]"}, {"x", "[0.5, 3, 2, 1]"}}},
  };
  for (const auto& c : cases) {
    auto fig = series_figure(context_of(c.outs));
    ASSERT_TRUE(fig.has_value()) << c.what;
    EXPECT_EQ(fig->caption.rfind("Every entry of ", 0), 0u) << c.what << ": " << fig->caption;
  }
}

// Entries by position have nothing between them: a change of sign is never taken for a pole.
TEST(SeriesFigure, ByPositionALineJoinsEveryEntryToTheNext) {
  // 41 values alternating -1000 and 1000: more than 40 entries, so a line is drawn instead of
  // bars.
  std::string values = "[";
  for (int i = 0; i < 41; ++i) values += std::string(i ? ", " : "") + (i % 2 ? "1000" : "-1000");
  auto fig = series_figure(context_of({{"s", values + "]"}}));
  ASSERT_TRUE(fig.has_value());
  auto paths = select(elements_of(fig->body), "path", "qzp-c");
  ASSERT_EQ(paths.size(), 1u);
  const std::string d = paths[0].attr("d");
  // One M and 40 L: the line is never broken, unlike svg_path_data, which breaks an against plot
  // at a large sign change.
  EXPECT_EQ(std::count(d.begin(), d.end(), 'M'), 1) << d;
  EXPECT_EQ(std::count(d.begin(), d.end(), 'L'), 40) << d;
}

TEST(SeriesFigure, ByPositionBarsLinesAndCaptions) {
  // The meaning "the primes" supplies the title; the caption lists the first eight entries, then
  // "...".
  auto primes = series_figure(context_of({{"p", "[2, 3, 5, 7, 11, 13, 17, 19, 23, 29]", "", "the primes"}}));
  ASSERT_TRUE(primes.has_value());
  EXPECT_EQ(primes->caption,
            "Every entry of p as computed for your inputs (10 entries: 2, 3, 5, 7, 11, 13, 17, 19, ...).");
  EXPECT_EQ(primes->title, "The primes, as computed");
  auto all = elements_of(primes->body);
  EXPECT_EQ(select(all, "rect", "qzp-b").size(), 10u);
  EXPECT_EQ(select(all, "text", "qzp-l")[0].text, "Entry");

  // Forty entries are still drawn as bars, with no clip path.
  auto forty = series_figure(context_of({{"v", list_of(1, 40, 0.5)}}));
  ASSERT_TRUE(forty.has_value());
  EXPECT_EQ(count_of(forty->body, "<rect class=\"qzp-b\""), 40u);
  EXPECT_EQ(count_of(forty->body, "clipPath"), 0u);

  // At 41 entries the figure becomes a line with dots and a clip path marked by the CLIPID
  // placeholder.
  auto many = series_figure(context_of({{"v", list_of(1, 41, 0.5)}}));
  ASSERT_TRUE(many.has_value());
  EXPECT_EQ(count_of(many->body, "<path class=\"qzp-c\""), 1u);
  EXPECT_EQ(count_of(many->body, "<circle class=\"qzp-d\""), 41u);
  EXPECT_NE(many->body.find("CLIPID"), std::string::npos);
  // x from 1 to 41 with its margin: -1.4 to 43.4.
  auto dots = select(elements_of(many->body), "circle", "qzp-d");
  ASSERT_EQ(dots.size(), 41u);
  EXPECT_EQ(dots.front().attr("cx"), "117.9");
  EXPECT_EQ(dots.back().attr("cx"), "482.1");
}

// A text list as long as the numeric one supplies the category labels under the bars.
TEST(SeriesFigure, CategoryLabelsFromATextListOfTheSameLength) {
  std::string names = "[";
  for (int i = 1; i <= 12; ++i) names += std::string(i > 1 ? ", " : "") + "\"name number " + std::to_string(i) + "\"";
  names += "]";
  auto with = series_figure(context_of({{"v", list_of(1, 12)}, {"names", names}}));
  ASSERT_TRUE(with.has_value());
  auto cats = select(elements_of(with->body), "text", "qzp-t");
  std::vector<std::string> bottom;
  for (const auto& t : cats) {
    // The row y = 298 is the x tick label row of draw_axes, which sets bottom labels apart from y
    // tick labels.
    if (t.attr("y") == "298") bottom.push_back(t.text);
  }
  ASSERT_EQ(bottom.size(), 12u);
  // 10 characters, then the bar chart's 6 for 9 or more bars: "nam...", 50.6 units of DejaVu
  // Sans Mono at 14 every 34 units, would touch; under the x-axis label "Entry" there is no row
  // to stagger them into, so each is cut to what 30 units hold.
  EXPECT_EQ(bottom[0], "na\u2026");
  // With fewer than 9 bars the chart keeps 12 characters, so the 10 of the labels show.
  auto eight = series_figure(context_of(
      {{"v", list_of(1, 8)}, {"names", "[\"name number 1\", \"b\", \"c\", \"d\", \"e\", \"f\", \"g\", \"h\"]"}}));
  ASSERT_TRUE(eight.has_value());
  auto eight_cats = select(elements_of(eight->body), "text", "qzp-t");
  EXPECT_NE(
      std::find_if(eight_cats.begin(), eight_cats.end(), [](const SvgElement& e) { return e.text == "name..."; }),
      eight_cats.end());
  // Without a names list, the bottom labels are the entry numbers 1 to 12.
  auto without = series_figure(context_of({{"v", list_of(1, 12)}}));
  ASSERT_TRUE(without.has_value());
  std::vector<std::string> plain;
  for (const auto& t : select(elements_of(without->body), "text", "qzp-t")) {
    if (t.attr("y") == "298") plain.push_back(t.text);
  }
  ASSERT_EQ(plain.size(), 12u);
  EXPECT_EQ(plain[11], "12");
}

TEST(SeriesFigure, CompanionsAreDrawnBesideTheFirstList) {
  // Both lists have the same unit and similar names, so they are drawn as companions, the first
  // list's bars first.
  auto fig = series_figure(context_of({{"x_values", "[1, 5, 2]", "m"}, {"y_values", "[3, 1, 4]", "m"}}));
  ASSERT_TRUE(fig.has_value());
  EXPECT_EQ(fig->title, "The computed x_values, y_values");
  EXPECT_EQ(fig->caption,
            "Every entry of x_values, y_values as computed for your inputs (3 entries, x_values first: "
            "1, 5, 2).");
  auto all = elements_of(fig->body);
  EXPECT_EQ(select(all, "rect", "qzp-b2").size(), 4u);  // three bars and one legend swatch
  EXPECT_EQ(select(all, "text", "qzp-l")[1].text, "Value (m)");
}

// Each list here is all finite, so dereferencing finite_numbers always succeeds. The NumericSeries
// point into ctx.entries, so all must not outlive this loop pass. companion_series puts the given
// series first, then adds the other only when the names are alike, the units and lengths match and
// both lists are whole or both fractional. This holds for non-Latin prefixes too.
TEST(CompanionSeries, SimilarNamesUnitsLengthsAndWholeness) {
  struct Case {
    Out a, b;
    bool companions;
  } cases[] = {
      {{"quotient", "[1, 2]"}, {"remainder", "[3, 4]"}, false},
      {{"x_values", "[1, 2]"}, {"y_values", "[3, 4]"}, true},
      {{"a", "[1, 2]"}, {"b", "[3, 4]"}, true},
      {{"abc", "[1, 2]"}, {"b", "[3, 4]"}, false},
      {{"root1", "[1, 2]"}, {"root2", "[3, 4]"}, true},
      {{"a", "[1, 2]", "m"}, {"b", "[3, 4]", "s"}, false},
      {{"a", "[1, 2]"}, {"b", "[3, 4, 5]"}, false},
      {{"a", "[1, 2]"}, {"b", "[3.5, 4]"}, false},
      {{"a", "[1.5, 2]"}, {"b", "[3.5, 4]"}, true},
      {{"αβγx", "[1, 2]"}, {"αβγy", "[3, 4]"}, true},
  };
  for (const auto& c : cases) {
    auto ctx = context_of({c.a, c.b});
    std::vector<NumericSeries> all;
    for (const auto& e : ctx.entries) all.push_back({&e, *finite_numbers(e.value.items())});
    auto found = companion_series(all, all[0]);
    ASSERT_FALSE(found.empty());
    EXPECT_EQ(found[0], &all[0]);
    EXPECT_EQ(found.size(), c.companions ? 2u : 1u) << c.a.symbol << " / " << c.b.symbol;
  }
}

// Each case is refused: a text item, 401 entries (41 above were accepted), a single number, a
// non-finite value, no list at all, or an empty list.
TEST(SeriesFigure, ListsThatAreNoSeries) {
  std::string big = list_of(1, 401);
  struct Case {
    const char* what;
    std::vector<Out> outs;
  } cases[] = {
      {"a text item", {{"v", "[1, \"two\", 3]"}}},
      {"too long", {{"v", big}}},
      {"one number", {{"v", "[5]"}}},
      {"not finite", {{"v", "[1, 1e999]"}}},
      {"no lists", {{"v", "5"}, {"w", "\"text\""}}},
      {"empty list", {{"v", "[]"}}},
  };
  for (const auto& c : cases) EXPECT_FALSE(series_figure(context_of(c.outs)).has_value()) << c.what;
}

TEST(ValueChart, LargestUnitGroupSideBySide) {
  // The second argument is the least number of bars. The m group has two answers against one in s,
  // so it is drawn; a caption item with no meaning repeats the symbol in brackets.
  auto fig = value_chart(context_of({{"x", "2", "m"}, {"y", "3", "m"}, {"t", "5", "s"}}), 2);
  ASSERT_TRUE(fig.has_value());
  EXPECT_EQ(fig->title, "The computed values side by side");
  EXPECT_EQ(fig->caption, "Every answer of one unit for your inputs: x (x) = 2; y (y) = 3.");
  auto all = elements_of(fig->body);
  EXPECT_EQ(select(all, "rect", "qzp-b").size(), 2u);
  EXPECT_EQ(select(all, "text", "qzp-l")[0].text, "Value (m)");
  EXPECT_EQ(select(all, "text", "qzp-bt").size(), 2u);
  EXPECT_EQ(select(all, "text", "qzp-mt")[0].text, "a = 1");

  // With two answers in m and two in s, the m group, which holds the first entry, is chosen.
  auto tie = value_chart(context_of({{"a", "1", "m"}, {"b", "2", "s"}, {"c", "3", "s"}, {"d", "4", "m"}}), 2);
  ASSERT_TRUE(tie.has_value());
  EXPECT_EQ(tie->caption, "Every answer of one unit for your inputs: a (a) = 1; d (d) = 4.");
}

TEST(ValueChart, SingleOutputNeedsTheMinimumOne) {
  // A single answer is drawn only when the minimum is 1; its meaning "Area" supplies the title.
  auto ctx = context_of({{"A", "12.5", "m^2", "Area"}});
  EXPECT_FALSE(value_chart(ctx, 2).has_value());
  auto fig = value_chart(ctx, 1);
  ASSERT_TRUE(fig.has_value());
  EXPECT_EQ(fig->title, "The computed area");
  EXPECT_EQ(fig->caption, "The answer for your inputs: A (Area) = 12.5.");
}

TEST(ValueChart, TwelveBarsAtMostAndUnitTexts) {
  std::vector<Out> outs;
  // Fifteen answers of one unit give twelve bars, and the caption stops at v12.
  for (int i = 1; i <= 15; ++i) outs.push_back({"v" + std::to_string(i), std::to_string(i), "kg"});
  auto fig = value_chart(context_of(outs), 2);
  ASSERT_TRUE(fig.has_value());
  EXPECT_EQ(select(elements_of(fig->body), "rect", "qzp-b").size(), 12u);
  EXPECT_NE(fig->caption.find("v12 (v12) = 12."), std::string::npos);
  EXPECT_EQ(fig->caption.find("v13"), std::string::npos);

  // Unit "1" forms its own group of two, beating c's empty unit, yet the axis label shows no unit.
  auto one = value_chart(context_of({{"a", "1", "1"}, {"b", "2", "1"}, {"c", "3", ""}}), 2);
  ASSERT_TRUE(one.has_value());
  EXPECT_EQ(select(elements_of(one->body), "text", "qzp-l")[0].text, "Value");
  EXPECT_EQ(one->caption, "Every answer of one unit for your inputs: a (a) = 1; b (b) = 2.");
}

TEST(ValueChart, OnlyFiniteNumbersDrawBars) {
  // Text, list, object, null and a non-finite number draw no bar, so even a minimum of 1 gives no
  // figure.
  auto ctx = context_of({{"s", "\"text\""}, {"l", "[1, 2]"}, {"o", "{\"k\": 1}"}, {"n", "null"}, {"h", "1e999"}});
  EXPECT_FALSE(value_chart(ctx, 1).has_value());
  auto named = value_chart(context_of({{"a_long_symbol_name", "1"}, {"b", "2"}}), 2);
  ASSERT_TRUE(named.has_value());
  auto cats = select(elements_of(named->body), "text", "qzp-t");
  std::vector<std::string> bottom;
  for (const auto& t : cats) {
    if (t.attr("y") == "298") bottom.push_back(t.text);
  }
  ASSERT_EQ(bottom.size(), 2u);
  // The tick label keeps nine characters and three dots; the caption keeps the whole symbol.
  EXPECT_EQ(bottom[0], "a_long_sy...");
  EXPECT_NE(named->caption.find("a_long_symbol_name (a_long_symbol_name) = 1"), std::string::npos);
}

TEST(KeyedValueBars, NumericMembersOfTheFirstQualifyingObject) {
  // The text member "blue" is dropped, leaving two bars, and the capitalised symbol begins the
  // caption.
  auto ctx = context_of({{"counts", "{\"red\": 3, \"green\": 5.25, \"blue\": \"none\"}"}});
  auto fig = keyed_value_bars(ctx, 2);
  ASSERT_TRUE(fig.has_value());
  EXPECT_EQ(select(elements_of(fig->body), "rect", "qzp-b").size(), 2u);
  EXPECT_EQ(fig->caption, "Counts for your inputs: red 3, green 5.25.");
  EXPECT_EQ(fig->title, "The computed counts");

  // Only one numeric member: enough for a minimum of 1, not 2.
  auto single = context_of({{"o", "{\"only\": 1, \"t\": \"x\"}"}});
  EXPECT_FALSE(keyed_value_bars(single, 2).has_value());
  EXPECT_TRUE(keyed_value_bars(single, 1).has_value());
}

// Titles and captions take the whole meaning: its final remark goes before it is shortened.
TEST(SeriesTitles, NameTheOutputFromItsWholeMeaning) {
  const std::string quotient = "coefficients of the quotient, highest power first";
  const std::string root = "first root (real roots ascending, then complex roots)";
  struct Case {
    const char* what;
    std::optional<FigureSketch> fig;
    std::string title;
  };
  // The trailing bracketed remark of a meaning is dropped before any title is built, while
  // "highest power first" after a comma is kept.
  const Case cases[] = {
      {"by position", series_figure(context_of({{"q", "[2, 3, 5]", "", quotient}})),
       "The computed coefficients of the quotient, highest power first"},
      {"against", series_figure(context_of({{"x", "[0, 1, 2, 3]", "", "time since the start (in seconds)"},
                                            {"y", "[0.5, 1.5, 2.5, 3.5]", "", root}})),
       "First root against time since the start"},
      {"one value", value_chart(context_of({{"x", "2", "", root}}), 1), "The computed first root"},
      {"keyed", keyed_value_bars(context_of({{"o", "{\"a\": 1, \"b\": 2}", "", root}}), 2),
       "The computed first root"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(c.fig.has_value());
    EXPECT_EQ(c.fig->title, c.title);
  }
  EXPECT_EQ(cases[3].fig->caption, "First root for your inputs: a 1, b 2.");
}

TEST(KeyedValueBars, ComplexNumbersAndLargeObjectsAreNoTables) {
  // An object with re and im members is taken as a complex number even with an extra key, and 31
  // members are too many.
  EXPECT_FALSE(keyed_value_bars(context_of({{"z", "{\"re\": 1, \"im\": 2, \"k\": 3}"}}), 1).has_value());
  std::string big = "{";
  for (int i = 0; i < 31; ++i) big += std::string(i ? ", " : "") + "\"k" + std::to_string(i) + "\": 1";
  big += "}";
  EXPECT_FALSE(keyed_value_bars(context_of({{"o", big}}), 1).has_value());
  // The first object fails, the second one is drawn.
  auto fig = keyed_value_bars(context_of({{"z", "{\"re\": 1, \"im\": 2}"}, {"o", "{\"a\": 1, \"b\": 2}"}}), 2);
  ASSERT_TRUE(fig.has_value());
  EXPECT_EQ(fig->caption, "O for your inputs: a 1, b 2.");
  EXPECT_FALSE(keyed_value_bars(context_of({{"o", "{}"}}), 1).has_value());
}

TEST(KeyedValueBars, LongKeysLabelsAndUnits) {
  // The axis label adds the unit after the meaning, and the long key is cut to seven characters
  // and three dots under its bar, but kept whole in the caption.
  auto fig = keyed_value_bars(
      context_of({{"share", "{\"a particularly long key\": 0.5, \"b\": 0.25}", "%", "the share per group"}}), 2);
  ASSERT_TRUE(fig.has_value());
  auto all = elements_of(fig->body);
  EXPECT_EQ(select(all, "text", "qzp-l")[0].text, "The share per group (%)");
  EXPECT_EQ(fig->title, "The share per group, as computed");
  EXPECT_EQ(fig->caption, "The share per group for your inputs: a particularly long key 0.5, b 0.25.");
  std::vector<std::string> bottom;
  for (const auto& t : select(all, "text", "qzp-t")) {
    if (t.attr("y") == "298") bottom.push_back(t.text);
  }
  EXPECT_EQ(bottom[0], "a parti...");
}

}  // namespace
}  // namespace qz
