// The room figure texts take in DejaVu's faces and where a label finds room. Expected widths are
// the faces' own advances (2048 units to the em; DejaVu Sans A 1401, W 2025, the ellipsis 2048;
// every character of DejaVu Sans Mono 1233).
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "testing.hpp"
#include "qz/figures/core.hpp"
#include "qz/figures/plot.hpp"

namespace qz {
namespace {

constexpr TextStyle kSans12{FigureFace::Sans, 12};
constexpr TextStyle kMono15{FigureFace::Mono, 15};

double units(double u, double size) { return u * size / 2048; }

TEST(TextWidth, SumsTheAdvancesOfTheTextAsSvgDrawsIt) {
  struct Case {
    std::string text;
    TextStyle style;
    double width;
  } cases[] = {
      {"AV", kSans12, units(1401 + 1401, 12)},  // no kerning: DejaVu's only narrows
      {"W", {FigureFace::Sans, 13}, units(2025, 13)},
      {"W", {FigureFace::SansBold, 13}, units(2259, 13)},
      {"x1 = -1 + 1.414i", kMono15, units(16 * 1233, 15)},
      // Runs of blanks as one, none at the ends, tabs as blanks, line breaks dropped.
      {"a  b", kMono15, units(3 * 1233, 15)},
      {" a\tb\n ", kMono15, units(3 * 1233, 15)},
      {"", kMono15, 0},
      // Not in DejaVu Sans Mono: the widest of the other faces (DejaVu Sans Bold's 3185).
      {"\u01C4", {FigureFace::Mono, 14}, units(3185, 14)},
      // In no face: 1 em.
      {"\u4E00", kSans12, 12},
      {"\u2026", kSans12, 12},
  };
  for (const auto& c : cases) EXPECT_NEAR(text_width(c.text, c.style), c.width, 1e-9) << c.text;
}

TEST(TextWidth, StylesFollowTheStylesheet) {
  // Each text class of the figure stylesheet: monospaced, bold (weight 600) or plain, and its size.
  const std::string& sheet = figure_stylesheet();
  for (const char* cls : {"qzp-t", "qzp-l", "qzp-mt", "qzp-bt", "qzp-lt", "qzp-vt", "qzp-ht"}) {
    size_t at = sheet.find(std::string(".") + cls + "{");
    ASSERT_NE(at, std::string::npos) << cls;
    std::string rule = sheet.substr(at, sheet.find('}', at) - at);
    TextStyle style = text_style_of_class(cls, 9.5);
    bool mono = rule.find("monospace") != std::string::npos;
    bool bold = rule.find("font-weight:600") != std::string::npos;
    EXPECT_EQ(style.face, mono ? FigureFace::Mono : bold ? FigureFace::SansBold : FigureFace::Sans) << cls;
    size_t size_at = rule.find("font-size:");
    double size = size_at == std::string::npos ? 9.5 : std::stod(rule.substr(size_at + 10));
    EXPECT_EQ(style.size, size) << cls;  // the attribute counts only where the class sets no size
  }
  TextStyle none = text_style_of_class("", std::nullopt);
  EXPECT_EQ(none.face, FigureFace::Sans);
  EXPECT_EQ(none.size, 12);  // the document's own
}

TEST(FitTextWidth, KeepsWhatFitsAndEndsTheRestWithAnEllipsis) {
  struct Case {
    std::string text;
    double width;
    std::string fitted;
  } cases[] = {
      // Ten monospaced characters at 15: 90.3 units of advance, the ink ending at 89.3 (the
      // right side bearing of 9 is 139 units).
      {"0123456789", 89.3, "0123456789"},
      {"0123456789", 89.2, "01234567\u2026"},
      {"0123456789", 85, "01234567\u2026"},
      {"0123456789", 20, "0\u2026"},
      // No blank or separator before the ellipsis.
      {"ab;  cdefgh", 50, "ab\u2026"},
      {"ab, cdefgh", 46, "ab\u2026"},
      {"", 10, ""},
  };
  for (const auto& c : cases) EXPECT_EQ(fit_text_width(c.text, kMono15, c.width), c.fitted) << c.text << c.width;
}

TEST(TextBox, InkAcrossFromTheAnchorAndAscentToDescent) {
  // "AV" in DejaVu Sans at 12: advances 16.42, ink from the left bearing of A (16 units) to the
  // right bearing of V (17 units).
  const double w = units(2802, 12);
  struct Case {
    TextAnchor anchor;
    double start;
  } cases[] = {{TextAnchor::Start, 100}, {TextAnchor::Middle, 100 - w / 2}, {TextAnchor::End, 100 - w}};
  for (const auto& c : cases) {
    TextBox b = text_box("AV", kSans12, 100, 50, c.anchor);
    EXPECT_NEAR(b.left, c.start + units(16, 12), 1e-9);
    EXPECT_NEAR(b.right, c.start + w - units(17, 12), 1e-9);
    EXPECT_NEAR(b.top, 50 - 0.8 * 12, 1e-9);
    EXPECT_NEAR(b.bottom, 50 + 0.24 * 12, 1e-9);
  }
  // Characters beyond ASCII are taken to fill their advance.
  TextBox e = text_box("\u2026", kSans12, 0, 0, TextAnchor::Start);
  EXPECT_EQ(e.left, 0);
  EXPECT_EQ(e.right, 12);
}

TEST(TextBox, TouchingAndInsideTheFigure) {
  const TextBox a{10, 10, 20, 20};
  struct Case {
    TextBox b;
    double gap;
    bool touch;
  } cases[] = {
      {{21, 10, 30, 20}, 2, true}, {{23, 10, 30, 20}, 2, false}, {{10, 21.5, 20, 30}, 2, true},
      {{10, 22, 20, 30}, 2, false}, {{21, 10, 30, 20}, 0, false}, {{0, 0, 5, 5}, 4, false},
  };
  for (const auto& c : cases) EXPECT_EQ(boxes_touch(a, c.b, c.gap), c.touch) << c.b.left << "," << c.b.top;
  EXPECT_TRUE(inside_figure({0, 0, 520, 340}));
  EXPECT_FALSE(inside_figure({-0.1, 0, 10, 10}));
  EXPECT_FALSE(inside_figure({500, 300, 520.1, 310}));
  EXPECT_FALSE(inside_figure({10, 330, 20, 340.5}));
}

TEST(OccupiedBoxes, TextsMarkersAndSwatchesOfABody) {
  std::string body =
      R"(<line class="qzp-g" x1="96" y1="44" x2="96" y2="278"/>)"
      R"(<text class="qzp-mt" x="96" y="20">a &amp; b</text>)"
      R"(<text class="qzp-t" x="90" y="100" text-anchor="end">12</text>)"
      R"~(<text class="qzp-l" transform="translate(16,161.0) rotate(-90)" text-anchor="middle">Value</text>)~"
      R"(<circle class="qzp-m" cx="200" cy="100" r="6"/>)"
      R"(<circle class="qzp-d" cx="300" cy="100" r="3"/>)"
      R"(<path class="qzp-m" d="M300.0,91.0 L308.0,106.0 L292.0,97.0 L308.0,97.0 L292.0,106.0 Z"/>)"
      R"(<rect class="qzp-b" x="400" y="28" width="12" height="10"/>)"
      R"(<rect class="qzp-f" x="96" y="44" width="408" height="234"/>)";
  std::vector<TextBox> boxes = occupied_boxes(body);
  ASSERT_EQ(boxes.size(), 6u);  // three texts, two markers, one swatch; no dot, line or frame
  // "a & b": 5 monospaced characters from 96 (a's left bearing 133 units, b's right 121 units).
  EXPECT_NEAR(boxes[0].left, 96 + units(133, 15), 1e-9);
  EXPECT_NEAR(boxes[0].right, 96 + units(5 * 1233 - 121, 15), 1e-9);
  EXPECT_NEAR(boxes[1].right, 90 - units(174, 14), 1e-9);  // ends at 90 less the bearing of 2
  // The turned label runs up the side, centred on 161, its glyphs reaching left of x 16.
  const TextStyle bold = text_style_of_class("qzp-l");
  double half = text_width("Value", bold) / 2;
  EXPECT_LT(boxes[2].top, 161 - half + 1);
  EXPECT_GT(boxes[2].bottom, 161 + half - 1);
  EXPECT_NEAR(boxes[2].left, 16 - 0.8 * 15, 1e-9);
  EXPECT_NEAR(boxes[2].right, 16 + 0.24 * 15, 1e-9);
  EXPECT_EQ(boxes[3].left, 193);  // radius 6 and the outline
  EXPECT_EQ(boxes[4].top, 90);
  EXPECT_EQ(boxes[4].right, 309);
  EXPECT_EQ(boxes[5].left, 400);
  EXPECT_EQ(boxes[5].bottom, 38);
}

TEST(FreeLabelSpot, TheFirstSpotInsideAndClear) {
  const std::vector<TextBox> taken{{100, 80, 200, 100}};
  const LabelSpot over{150, 95, TextAnchor::Middle};
  const LabelSpot out{510, 150, TextAnchor::Start};
  const LabelSpot clear{150, 130, TextAnchor::Middle};
  const LabelSpot also{300, 130, TextAnchor::Start};
  auto spot = free_label_spot("label", kMono15, {over, out, clear, also}, taken);
  ASSERT_TRUE(spot.has_value());
  EXPECT_EQ(spot->y, 130);
  EXPECT_EQ(spot->x, 150);
  EXPECT_FALSE(free_label_spot("label", kMono15, {over, out}, taken).has_value());
  EXPECT_FALSE(free_label_spot("label", kMono15, {}, taken).has_value());
}

TEST(SpotsAround, LeftThenCentredTowardsTheMiddleThenFurtherRows) {
  // A mark of radius 6 at (400, 60), in the upper half: left on its row first, then centred
  // below (3 clear of it, the ascent of 15 units being 12), then above.
  std::vector<LabelSpot> spots = spots_around(400, 60, 6, 52, kMono15);
  ASSERT_GE(spots.size(), 3u);
  EXPECT_EQ(spots[0].anchor, TextAnchor::End);
  EXPECT_EQ(spots[0].x, 391);
  EXPECT_EQ(spots[0].y, 52);
  EXPECT_EQ(spots[1].anchor, TextAnchor::Middle);
  EXPECT_NEAR(spots[1].y, 60 + 6 + 3 + 12, 1e-9);
  EXPECT_NEAR(spots[2].y, 60 - 6 - 3 - 0.24 * 15, 1e-9);
  // In the lower half: above first.
  std::vector<LabelSpot> low = spots_around(400, 250, 6, 242, kMono15);
  EXPECT_NEAR(low[1].y, 250 - 6 - 3 - 0.24 * 15, 1e-9);
  // Every further spot is beside the mark, right or left of it.
  for (size_t i = 3; i < spots.size(); ++i) EXPECT_EQ(std::fabs(spots[i].x - 400), 9) << i;
}

}  // namespace
}  // namespace qz
