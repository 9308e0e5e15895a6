/*
 * Tests for the truth-table and Karnaugh-map drawers and the Gray-code bit writer. Each test draws
 * a body, reads it back with elements_of and picks elements by tag and class with select. The
 * checks cover counts, positions, texts and font sizes. As these tests read them, qzp-bt marks
 * headers and cell values, qzp-t the input bits and dashes, and qzp-k the ring around the marked
 * row or cell. Cells take qzp-b4 for a zero value, qzp-b for any other value including NaN, and
 * qzp-f for a missing one.
 */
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

// Makes every entry of the column present; a NaN in the list stays a present value, not a missing
// one.
std::vector<std::optional<double>> values(std::initializer_list<double> v) {
  return std::vector<std::optional<double>>(v.begin(), v.end());
}

// The width alone sets how many low bits are written: 6 is 110, so width 2 gives "10", and width 0
// gives an empty string whatever the value.
TEST(GrayCodeBits, MostSignificantBitFirst) {
  struct Case {
    uint64_t v;
    unsigned width;
    const char* bits;
  } cases[] = {
      {5, 3, "101"}, {2, 4, "0010"}, {7, 0, ""}, {1, 1, "1"}, {6, 2, "10"},
  };
  for (const auto& c : cases) EXPECT_EQ(gray_code_bits(c.v, c.width), c.bits) << c.v << "/" << c.width;
}

TEST(DrawTruthTable, TwoVariablesOneColumnLayout) {
  // Row 3 is marked (true, 3), so a single qzp-k ring is drawn; "note" becomes the one qzp-mt text
  // checked at the end.
  std::string body = draw_truth_table({"p", "q"}, {{"p and q", values({0, 0, 0, 1})}}, true, 3, "note");
  auto all = elements_of(body);
  ASSERT_FALSE(all.empty());
  auto headers = select(all, "text", "qzp-bt");
  // Three headers (p, q, "p and q") and four value texts, all of class qzp-bt.
  ASSERT_EQ(headers.size(), 3u + 4u);
  // The header sits at its column's centre: 152 + 72 / 2 = 188.
  EXPECT_EQ(headers[0].attr("x"), "188.0");  // left 152, columns 72 wide
  EXPECT_EQ(headers[0].attr("y"), "141.3");
  EXPECT_EQ(headers[0].attr("font-size"), "14");
  EXPECT_EQ(headers[2].text, "p and q");
  // Rows 00, 01, 10, 11 in this order.
  auto bits = select(all, "text", "qzp-t");
  // 8 texts come from 4 rows × 2 input bits, written row by row.
  ASSERT_EQ(bits.size(), 8u);
  std::string order;
  for (const auto& b : bits) order += b.text;
  EXPECT_EQ(order, "00011011");
  // The values 0, 0, 0 give three zero cells; the single 1 gets the one qzp-b cell checked below.
  auto cells = select(all, "rect", "qzp-b4");
  ASSERT_EQ(cells.size(), 3u);
  // The output column starts at 152 + 2 × 72 = 296, where the divider line stands. The cell sits 3
  // inside it, 72 − 6 = 66 wide.
  EXPECT_EQ(cells[0].attr("x"), "299.0");
  EXPECT_EQ(cells[0].attr("y"), "149.0");
  EXPECT_EQ(cells[0].attr("width"), "66.0");
  EXPECT_EQ(cells[0].attr("height"), "22.0");
  EXPECT_EQ(select(all, "rect", "qzp-b").size(), 1u);
  auto ring = select(all, "rect", "qzp-k");
  ASSERT_EQ(ring.size(), 1u);
  EXPECT_EQ(ring[0].attr("x"), "150.0");
  EXPECT_EQ(ring[0].attr("y"), "220.0");
  EXPECT_EQ(ring[0].attr("width"), "220.0");
  // One vertical divider at x 296, reaching down to y 244, and one line at y 148, just above the
  // first cells at 149.
  auto lines = select(all, "line", "qzp-g");
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].attr("x1"), "296.0");
  EXPECT_EQ(lines[0].attr("y2"), "244.0");
  EXPECT_EQ(lines[1].attr("y1"), "148.0");
  EXPECT_EQ(select(all, "text", "qzp-mt").size(), 1u);
}

TEST(DrawTruthTable, FourVariablesWriteTheLongFontSize) {
  // A column with no values at all still gets a header. With four variables the font size is
  // written with every digit rather than rounded, and with marking off no ring is drawn.
  auto all = elements_of(draw_truth_table({"a", "b", "c", "d"}, {{"f", {}}}, false, 0, ""));
  auto headers = select(all, "text", "qzp-bt");
  ASSERT_EQ(headers.size(), 5u);
  EXPECT_EQ(headers[0].attr("font-size"), "12.705882352941178");
  EXPECT_TRUE(select(all, "rect", "qzp-k").empty());
}

TEST(DrawTruthTable, AbsentZeroAndNotANumberCells) {
  double nan = std::numeric_limits<double>::quiet_NaN();
  auto all = elements_of(
      draw_truth_table({"p"}, {{"f", {std::optional<double>(0.0)}}, {"g", values({nan, 2.5})}}, false, 0, ""));
  // Column f has one value for two rows: the second row shows "-".
  auto dashes = select(all, "text", "qzp-t");
  size_t dash_count = 0;
  // The dash is written with the bit class qzp-t, not the value class.
  for (const auto& d : dashes) dash_count += d.text == "-";
  EXPECT_EQ(dash_count, 1u);
  EXPECT_EQ(select(all, "rect", "qzp-b4").size(), 1u);
  // NaN and 2.5 both count as non-zero and take qzp-b; the 0.0 takes qzp-b4.
  auto lit = select(all, "rect", "qzp-b");
  ASSERT_EQ(lit.size(), 2u);
  auto texts = select(all, "text", "qzp-bt");
  std::vector<std::string> shown;
  for (const auto& t : texts) shown.push_back(t.text);
  EXPECT_NE(std::find(shown.begin(), shown.end(), "nan"), shown.end());
  EXPECT_NE(std::find(shown.begin(), shown.end(), "2.5"), shown.end());
}

TEST(DrawTruthTable, HeadersAreCutToTheColumnWidth) {
  auto h =
      select(elements_of(draw_truth_table({"p", "q"}, {{"a rather long name", {}}}, false, 0, "")), "text", "qzp-bt");
  ASSERT_EQ(h.size(), 3u);
  // A long header keeps its first seven characters followed by three dots.
  EXPECT_EQ(h[2].text, "a rathe...");
  // Thirteen output columns leave so little width that "abcd" shrinks to the dots alone, while the
  // one-letter input header stays whole. 4 + 13 gives 17 headers, with narrow[4] the first output
  // column.
  std::vector<TruthColumn> many(13, TruthColumn{"abcd", {}});
  auto narrow = select(elements_of(draw_truth_table({"a", "b", "c", "d"}, many, false, 0, "")), "text", "qzp-bt");
  ASSERT_EQ(narrow.size(), 17u);
  EXPECT_EQ(narrow[4].text, "...");
  EXPECT_EQ(narrow[0].text, "a");
  // Markup characters in names must come out escaped; parse_svg fails its expectation otherwise.
  std::string escaped = draw_truth_table({"<p>"}, {{"a&b", {}}}, false, 0, "");
  EXPECT_TRUE(parse_svg(escaped).has_value());
}

// Gathers every cell rect, whatever its value class, in document order, so that a grid position
// (row × columns + column) indexes it directly.
std::vector<SvgElement> cells_of(const std::vector<SvgElement>& all) {
  std::vector<SvgElement> out;
  for (const auto& e : all) {
    std::string c = e.attr("class");
    if (e.name == "rect" && (c == "qzp-b" || c == "qzp-b4" || c == "qzp-f")) out.push_back(e);
  }
  return out;
}

TEST(DrawKarnaughMap, GridSizesAndPitches) {
  struct Case {
    size_t n;
    size_t cells;
    const char* width;
    const char* font;
  } cases[] = {
      {1, 2, "46.0", "14"},  {2, 4, "46.0", "14"},  {3, 8, "46.0", "14"},
      {4, 16, "46.0", "14"}, {5, 32, "45.5", "14"}, {6, 64, "28.0", "12"},
  };
  for (const auto& c : cases) {
    std::vector<std::string> names;
    for (size_t i = 0; i < c.n; ++i) names.push_back(std::string(1, static_cast<char>('a' + i)));
    // Every value is present, so each of the 2^n cells is drawn and counted.
    std::vector<std::optional<double>> vals(size_t{1} << c.n, 1.0);
    auto all = elements_of(draw_karnaugh_map(names, vals, false, 0, ""));
    auto cells = cells_of(all);
    ASSERT_EQ(cells.size(), c.cells) << c.n;
    EXPECT_EQ(cells[0].attr("width"), c.width) << c.n;
    auto texts = select(all, "text", "qzp-bt");
    ASSERT_FALSE(texts.empty());
    EXPECT_EQ(texts[0].attr("font-size"), c.font) << c.n;
  }
}

TEST(DrawKarnaughMap, GrayCodeLabelsAndCellIndices) {
  std::vector<std::optional<double>> vals;
  for (int i = 0; i < 32; ++i) vals.push_back(i);
  auto all = elements_of(draw_karnaugh_map({"a", "b", "c", "d", "e"}, vals, false, 0, ""));
  auto labels = select(all, "text", "qzp-lt");
  std::vector<std::string> col_labels;
  for (const auto& l : labels) {
    // Only the column labels are middle-anchored; the expected list is the 3-bit Gray order, each
    // label one bit from its neighbour.
    if (l.attr("text-anchor") == "middle") col_labels.push_back(l.text);
  }
  EXPECT_EQ(col_labels, (std::vector<std::string>{"000", "001", "011", "010", "110", "111", "101", "100"}));
  auto names = select(all, "text", "qzp-l");
  ASSERT_EQ(names.size(), 2u);
  EXPECT_EQ(names[0].text, "c d e");
  EXPECT_EQ(names[1].text, "a b");
  EXPECT_EQ(names[1].attr("x"), "80.0");

  // Four variables: grid row 2, column 3 holds row 14 (row code 11, column code 10).
  std::vector<std::optional<double>> v16;
  for (int i = 0; i < 16; ++i) v16.push_back(i);
  auto all4 = elements_of(draw_karnaugh_map({"a", "b", "c", "d"}, v16, true, 14, ""));
  auto texts = select(all4, "text", "qzp-bt");
  ASSERT_EQ(texts.size(), 16u);
  EXPECT_EQ(texts[2 * 4 + 3].text, "14");
  auto ring = select(all4, "rect", "qzp-k");
  ASSERT_EQ(ring.size(), 1u);
  auto cells = cells_of(all4);
  EXPECT_EQ(ring[0].num("x"), cells[2 * 4 + 3].num("x") - 2);
  EXPECT_EQ(ring[0].num("y"), cells[2 * 4 + 3].num("y") - 2);
  // The ring is offset 2 from the cell on each side: 46 + 2 × 2 = 50 wide.
  EXPECT_EQ(ring[0].attr("width"), "50.0");
}

TEST(DrawKarnaughMap, OneVariableAndShortValueLists) {
  // One variable gives two cells in a single row; the only value is 0, so the second cell is
  // missing.
  auto all = elements_of(draw_karnaugh_map({"p"}, values({0}), false, 0, ""));
  auto row_labels = select(all, "text", "qzp-lt");
  ASSERT_EQ(row_labels.size(), 3u);  // two column labels and the empty row label
  EXPECT_EQ(row_labels[2].text, "");
  EXPECT_EQ(select(all, "text", "qzp-l")[1].text, "");
  EXPECT_EQ(select(all, "rect", "qzp-b4").size(), 1u);
  EXPECT_EQ(select(all, "rect", "qzp-f").size(), 1u);

  std::string four = draw_karnaugh_map({"a", "b", "c", "d"}, values({1, 2, 3}), false, 0, "");
  // count_of counts raw substrings, so this finds 16 − 3 = 13 missing-cell classes in the body.
  EXPECT_EQ(count_of(four, "qzp-f"), 13u);
}

}  // namespace
}  // namespace qz
