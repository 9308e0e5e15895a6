/*
 * Tests for the helpers that choose sample values for a swept input and that recognise special
 * text inputs: the range around a candidate's value, the sample points in that range, the order of
 * indices for bisection, genotype letter pairs, letter-only texts, and text prefixes with their
 * labels. The helpers number and integer build SweepCandidate values, and declared builds
 * FigureInput values. Most tests run a table of cases against exact expected outputs and stream a
 * label, so a failure names its case.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "qz/figures/plot.hpp"

namespace qz {
namespace {

// Used both as a missing candidate value and as a bound to ignore.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Only value is set; every other field keeps the SweepCandidate default.
SweepCandidate number(double v) {
  SweepCandidate c;
  c.value = v;
  return c;
}

SweepCandidate integer(double v) {
  SweepCandidate c = number(v);
  c.integer = true;
  return c;
}

// The expected pairs pin down each rule. For example, a plain number 4 gives 1..7, which is three
// either side. A lower bound of 8 above the value 4 moves the range to 8..9, or to 8..12 for an
// integer. A log-scale value of 5 gives 0.5..50, while a log-scale -4 falls back to the plain rule
// and gives -7..-1.
TEST(VariedInputRange, FirstApplicableRuleThenBounds) {
  SweepCandidate sym0 = number(0), sym2 = number(2), log5 = number(5), step = number(1);
  sym0.wide = true;
  sym2.wide = true;
  log5.log_scale = true;
  step.step = 0.5;
  step.lower = 0.0;
  SweepCandidate logneg = number(-4);
  logneg.log_scale = true;
  SweepCandidate bounded = number(4);
  bounded.lower = 8.0;
  SweepCandidate ibounded = integer(4);
  ibounded.lower = 8.0;
  SweepCandidate capped = number(4);
  capped.upper = 5.0;
  capped.lower = kNaN;  // a bound that is not a number is ignored
  // what is only a label for failure messages, and lo and hi are the expected ends.
  struct Case {
    const char* what;
    SweepCandidate c;
    double lo, hi;
  } cases[] = {
      {"integer 5", integer(5), 1, 9},
      {"integer 2", integer(2), 0, 6},
      {"integer -3", integer(-3), -7, 1},
      {"integer 12", integer(12), -8, 32},
      {"integer 0", integer(0), 0, 4},
      {"number 0", number(0), -1, 1},
      {"number 4", number(4), 1, 7},
      {"number -4", number(-4), -7, -1},
      {"wide 0", sym0, -3, 3},
      {"wide 2", sym2, -2, 6},
      {"log 5", log5, 0.5, 50},
      {"log of a negative", logneg, -7, -1},
      {"step", step, 0, 5},
      {"min above", bounded, 8, 9},
      {"integer min above", ibounded, 8, 12},
      {"max", capped, 1, 5},
  };
  for (const auto& c : cases) {
    auto [lo, hi] = varied_input_range(c.c);
    EXPECT_DOUBLE_EQ(lo, c.lo) << c.what;
    EXPECT_DOUBLE_EQ(hi, c.hi) << c.what;
  }
  // A NaN value yields NaN at both ends instead of a range.
  auto [nlo, nhi] = varied_input_range(number(kNaN));
  EXPECT_TRUE(std::isnan(nlo) && std::isnan(nhi));
}

// With a step of 0.5 from lower 0 over the range 0..5, 41 requested samples still give only the 11
// grid points.
TEST(InputSampleValues, StepIntegerLogAndEvenSpacing) {
  SweepCandidate step = number(1);
  step.step = 0.5;
  step.lower = 0.0;
  EXPECT_EQ(input_sample_values(step, 41), (std::vector<double>{0, 0.5, 1, 1.5, 2, 2.5, 3, 3.5, 4, 4.5, 5}));
  EXPECT_EQ(input_sample_values(step, 4), (std::vector<double>{0, 0.5, 1, 1.5, 2}));  // h = 2

  // An integer candidate whose range holds fewer integers than requested returns each integer
  // once: 9 values, not 41.
  EXPECT_EQ(input_sample_values(integer(5), 41), (std::vector<double>{1, 2, 3, 4, 5, 6, 7, 8, 9}));
  // 41 values from -8 to 32 in steps of ceil(41 / 9) = 5; 12 itself joins them.
  EXPECT_EQ(input_sample_values(integer(12), 9), (std::vector<double>{-8, -3, 2, 7, 12, 17, 22, 27, 32}));
  // For 13 the grid of step 5 is shifted so that 13 itself is a sample: -7, -2, ..., 33.
  EXPECT_EQ(input_sample_values(integer(13), 9), (std::vector<double>{-7, -2, 3, 8, 13, 18, 23, 28, 33}));

  // Nine samples over 1..7 are spaced (7 - 1) / 8 = 0.75 apart, so the value 4 falls exactly in
  // the middle.
  auto nine = input_sample_values(number(4), 9);
  EXPECT_EQ(nine, (std::vector<double>{1, 1.75, 2.5, 3.25, 4, 4.75, 5.5, 6.25, 7}));
  // With ten the even grid misses 4, so 4 is inserted. That gives 11 sorted samples that keep the
  // ends 1 and 7.
  auto ten = input_sample_values(number(4), 10);
  ASSERT_EQ(ten.size(), 11u);
  EXPECT_TRUE(std::is_sorted(ten.begin(), ten.end()));
  EXPECT_NE(std::find(ten.begin(), ten.end(), 4.0), ten.end());
  EXPECT_EQ(ten.front(), 1.0);
  EXPECT_EQ(ten.back(), 7.0);

  // On a log scale, three samples over 0.5..50 step by a factor of ten and land on 5.
  SweepCandidate log5 = number(5);
  log5.log_scale = true;
  auto logs = input_sample_values(log5, 3);
  ASSERT_EQ(logs.size(), 3u);
  EXPECT_DOUBLE_EQ(logs[0], 0.5);
  EXPECT_DOUBLE_EQ(logs[1], 5);
  EXPECT_DOUBLE_EQ(logs[2], 50);
}

// NaN entries are dropped. When the value 3 is among the listed values the list keeps its given
// order; when it is absent, 3 is added and the result is sorted.
TEST(InputSampleValues, ExplicitValuesKeepTheirOrderUnlessTheValueIsMissing) {
  SweepCandidate c = number(3);
  c.values = std::vector<double>{5, kNaN, 3, 1};
  EXPECT_EQ(input_sample_values(c, 3), (std::vector<double>{5, 3, 1}));
  c.values = std::vector<double>{5, kNaN, 1};
  EXPECT_EQ(input_sample_values(c, 3), (std::vector<double>{1, 3, 5}));
  // Seventy listed values are cut to 64.
  std::vector<double> many;
  for (int i = 0; i < 70; ++i) many.push_back(i);
  c.values = many;
  c.value = 1;
  EXPECT_EQ(input_sample_values(c, 3).size(), 64u);
  // Within 1e-12 relative of the value counts as the value.
  SweepCandidate near = number(4.000000000000001);
  // Nine samples, not ten, so a value this close to 4 is not inserted again.
  EXPECT_EQ(input_sample_values(near, 9).size(), 9u);
}

// Both ends come first, then midpoints level by level. For n = 5 that gives 0 and 4, then 2, then
// 1 and 3.
TEST(BisectionOrder, EndsFirstThenMidpointsBreadthFirst) {
  struct Case {
    size_t n;
    std::vector<size_t> order;
  } cases[] = {
      {0, {}}, {1, {0}}, {2, {0, 1}}, {3, {0, 2, 1}}, {5, {0, 4, 2, 1, 3}}, {9, {0, 8, 4, 2, 6, 1, 3, 5, 7}},
  };
  for (const auto& c : cases) EXPECT_EQ(bisection_order(c.n), c.order) << c.n;
  // Sorting the result for 31 must give 0..30, so each index appears exactly once.
  auto big = bisection_order(31);
  std::sort(big.begin(), big.end());
  for (size_t i = 0; i < big.size(); ++i) EXPECT_EQ(big[i], i);
  EXPECT_EQ(big.size(), 31u);
}

FigureInput declared(const std::string& symbol, const std::string& type) {
  FigureInput in;
  in.symbol = symbol;
  in.type = type;
  return in;
}

// Accepted are " AaBb " (trimmed), "aAbbCCdD" (a pair's letters in either case order) and sixteen
// z's (eight pairs). Rejected are an odd length, differing letters in a pair ("Ab"), a digit, a
// single letter, eighteen letters, a value whose input is declared as a number, and an undeclared
// name.
TEST(GenotypeInputs, RecognisesTrimmedLetterPairs) {
  std::vector<FigureInput> inputs{declared("p1", "text"), declared("p2", "text"),  declared("p3", "text"),
                                  declared("p4", "text"), declared("p5", "text"),  declared("p6", "text"),
                                  declared("p7", "text"), declared("n", "number"), declared("p8", "text")};
  InputPairs request{{"p1", InputValue::text(" AaBb ")},
                     {"p2", InputValue::text("AaB")},
                     {"p3", InputValue::text("Ab")},
                     {"p4", InputValue::text("A1")},
                     {"p5", InputValue::text("A")},
                     {"p6", InputValue::text(std::string(18, 'a'))},
                     {"p7", InputValue::text("aAbbCCdD")},
                     {"n", InputValue::text("AaBb")},
                     {"p8", InputValue::text(std::string(16, 'z'))},
                     {"undeclared", InputValue::text("Aa")}};
  // Results keep request order, so found holds p1, p7, p8.
  auto found = genotype_inputs(request, inputs);
  ASSERT_EQ(found.size(), 3u);
  EXPECT_EQ(found[0].name, "p1");
  EXPECT_EQ(found[0].text, "AaBb");
  EXPECT_EQ(found[0].pairs, (std::vector<std::pair<char, char>>{{'A', 'a'}, {'B', 'b'}}));
  EXPECT_EQ(found[1].name, "p7");
  EXPECT_EQ(found[2].pairs.size(), 8u);
  // The gene letters come out lower case, one per pair.
  EXPECT_EQ(gene_letters(found[1].pairs), "abcd");
}

// The result is the upper homozygote, the pair in its given case order, then the lower homozygote.
// Two equal letters, such as 'C' and 'C', give "Cc" in the middle.
TEST(GenotypeTexts, GenotypesOfOneGeneAndReplacement) {
  struct Case {
    char a, b;
    std::array<std::string, 3> g;
  } cases[] = {
      {'A', 'a', {"AA", "Aa", "aa"}},
      {'a', 'A', {"AA", "aA", "aa"}},
      {'b', 'b', {"BB", "Bb", "bb"}},
      {'C', 'C', {"CC", "Cc", "cc"}},
  };
  for (const auto& c : cases) EXPECT_EQ(gene_genotypes(c.a, c.b), c.g) << c.a << c.b;
  // The genotype at the given pair index is replaced, and std::nullopt leaves the text as it was.
  std::vector<std::pair<char, char>> pairs{{'A', 'a'}, {'B', 'b'}};
  EXPECT_EQ(genotype_with_gene(pairs, 1, "bb"), "Aabb");
  EXPECT_EQ(genotype_with_gene(pairs, 0, "AA"), "AABb");
  EXPECT_EQ(genotype_with_gene(pairs, std::nullopt, "xx"), "AaBb");
}

TEST(LetterTextInputs, WordsOfThreeToFourHundredLettersOrBlanks) {
  std::vector<FigureInput> inputs{declared("a", "text"), declared("b", "text"), declared("c", "text"),
                                  declared("d", "text"), declared("e", "text"), declared("n", "number")};
  InputPairs request{{"a", InputValue::text("hello")},
                     {"b", InputValue::text("hi")},
                     {"c", InputValue::text("abc123")},
                     {"d", InputValue::text("Grüße")},
                     {"e", InputValue::text("later")}};
  // With a limit of 2, "hi" (too short) and "abc123" (digits) are skipped, so a and d are taken in
  // request order.
  auto two = letter_text_inputs(request, inputs, 2);
  ASSERT_EQ(two.size(), 2u);
  EXPECT_EQ(two[0], (std::pair<std::string, std::string>{"a", "hello"}));
  EXPECT_EQ(two[1], (std::pair<std::string, std::string>{"d", "Grüße"}));
  // A higher limit adds only e, so the limit caps the count but never admits a rejected text.
  EXPECT_EQ(letter_text_inputs(request, inputs, 5).size(), 3u);

  // 401 letters is over the limit and 400 is not. A blank text is accepted. A value under a
  // number-typed input and "a.b" are rejected.
  InputPairs edge{{"a", InputValue::text(std::string(401, 'x'))},
                  {"b", InputValue::text("   ")},
                  {"c", InputValue::text(std::string(400, 'x'))},
                  {"n", InputValue::text("words")},
                  {"d", InputValue::text("a.b")},
                  {"e", InputValue::text("\xc2\xa9\xc2\xa9\xc2\xa9")}};
  auto found = letter_text_inputs(edge, inputs, 10);
  ASSERT_EQ(found.size(), 2u);
  EXPECT_EQ(found[0].first, "b");
  EXPECT_EQ(found[1].first, "c");
  // Other alphabets count as letters, signs above U+00A9 that are not letters do not.
  InputPairs greek{{"a", InputValue::text("λόγος")}, {"b", InputValue::text("ab\xe2\x82\xac")}};
  // The Greek word counts as letters; the second text fails on its trailing non-letter bytes.
  auto g = letter_text_inputs(greek, inputs, 2);
  ASSERT_EQ(g.size(), 1u);
  EXPECT_EQ(g[0].first, "a");
}

// The lengths run from 1 to n in even steps, e.g. n = 10 and count = 4 gives steps of 3: 1, 4, 7,
// 10. A count at or above n gives every length, and a count of 0 or 1 gives only n.
TEST(PrefixLengths, SpreadEvenlyFromOneToTheFullLength) {
  struct Case {
    size_t n, count;
    std::vector<size_t> lengths;
  } cases[] = {
      {5, 10, {1, 2, 3, 4, 5}}, {100, 5, {1, 25, 50, 75, 100}}, {3, 1, {3}}, {4, 3, {1, 2, 4}},
      {10, 4, {1, 4, 7, 10}},   {6, 5, {1, 2, 3, 4, 6}},        {1, 1, {1}}, {7, 0, {7}},
  };
  for (const auto& c : cases) EXPECT_EQ(prefix_lengths(c.n, c.count), c.lengths) << c.n << "/" << c.count;
}

// Short prefixes are shown whole. Longer ones show ".." and their last four characters, counted as
// characters rather than bytes, as with "äbcdefg" giving "..defg".
TEST(PrefixLabels, LongPrefixesShowTheirEnd) {
  EXPECT_EQ(prefix_labels({3, 10}, "abcdefghij"), (std::vector<std::string>{"abc", "..ghij"}));
  EXPECT_EQ(prefix_labels({6, 7}, "äbcdefgh"), (std::vector<std::string>{"äbcdef", "..defg"}));
}

}  // namespace
}  // namespace qz
