// The formula typesetter on a window-less toolkit context with the embedded fonts.
#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>
#include <stb_truetype.h>

#include <cmath>
#include <string>
#include <vector>

#include "fonts.hpp"
#include "math.hpp"
#include "qz/runtime/utf8.hpp"

namespace velqor {
// Gives the raw bytes of the embedded italic serif face. SizesAreEmSizes reads glyph metrics from
// them with stb_truetype, which checks layout against the face itself rather than against the
// toolkit's atlas.
std::string_view font_serif_italic();
}

namespace {

using namespace velqor;
using qz::Json;

// One ink colour is used for both colours of every context. PaintingTranslatesEveryItem paints
// with a different colour to show that text keeps the colour it was laid out in while shapes take
// the painter's.
constexpr ImU32 kInk = IM_COL32(10, 20, 30, 255);
// The tolerance, in points, for most float comparisons. Sizes that pass through several scalings,
// such as em sizes or shrunk lines, use wider bounds where they are checked.
constexpr float kTol = 1e-3f;

// Returns the parsed value. If the text does not read, it records a non-fatal failure naming the
// text and returns a default-constructed Json, so a malformed literal fails the test and the test
// goes on running.
Json parse(std::string_view text) {
  auto r = qz::json_parse(text);
  if (auto* e = std::get_if<qz::JsonError>(&r)) ADD_FAILURE() << e->message << " in " << text;
  return std::holds_alternative<Json>(r) ? std::get<Json>(r) : Json();
}

// Every test of the suite shares one toolkit context. The fonts are read from its atlas, and the
// widget tests at the end draw whole frames in it, so the context must exist before any TEST_F
// body runs.
class Typeset : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    ctx_ = ImGui::CreateContext();
    // A null IniFilename keeps ImGui from reading or writing a settings file, so the frames drawn
    // by the widget tests leave nothing on disk.
    ctx_->IO.IniFilename = nullptr;
    // Installs the font families into this context's atlas. Every font_family lookup below depends
    // on it, including the check in FamiliesAreDistinctAndProseIsTheDefault that IO.FontDefault is
    // the proportional face.
    install_fonts(*ctx_);
  }
  static void TearDownTestSuite() {
    // Destroys the context once, after the last test of the suite. Pointers into its atlas, such
    // as TextLine::font, are no longer valid after this.
    ImGui::DestroyContext(ctx_);
    ctx_ = nullptr;
  }

  // The atlas belongs to the shared context. Its fonts live as long as ctx_.
  static const ImFontAtlas& fonts() { return *ctx_->IO.Fonts; }
  // The third field is the colour of prose ("t") text, as LeafNodes shows with a distinct third
  // colour. Here both colours are kInk, so every run has the ink colour.
  static FormulaContext context() { return {fonts(), kInk, kInk}; }

  // Lays out a JSON formula with style {s, b, display}. A b that is not positive becomes s, so
  // lay(json) means {20, 20, true}. Passing b separately, as in lay(json, 12, false, 20), sets the
  // starting size that the root index falls back on.
  static FormulaBox lay(std::string_view json, float s = 20, bool display = true, float b = 0) {
    return layout_formula(context(), parse(json), {s, b > 0 ? b : s, display});
  }
  // Measures a plain text run of one family at one em size. Most expected positions below are
  // built from these widths instead of fixed numbers, so the tests do not depend on exact glyph
  // advances.
  static float text_width(std::string_view text, float size, std::string_view family = "math") {
    return layout_text(fonts(), text, family, size, kInk).width;
  }
  // Converts an em size to the size the family's font is drawn at. TextLine::draw_size holds the
  // converted value, so expected sizes are passed through this before they are compared.
  static float draw_size(float em, std::string_view family = "math") {
    return font_draw_size(*font_family(fonts(), family), em);
  }

  // Set by SetUpTestSuite and cleared by TearDownTestSuite. Every helper dereferences it without
  // checking it.
  static ImGuiContext* ctx_;
};
// The single definition of the static member; it is null outside a running suite.
ImGuiContext* Typeset::ctx_ = nullptr;

// Pointers into box.items, in item order. They stay valid only while the box is alive and its
// items vector is not resized or moved.
std::vector<const TextRun*> runs(const FormulaBox& box) {
  std::vector<const TextRun*> out;
  for (const FormulaItem& it : box.items)
    if (auto* r = std::get_if<TextRun>(&it)) out.push_back(r);
  return out;
}
// Like runs, but for the polyline strokes of roots, fences, hats and waves, in item order.
std::vector<const Polyline*> polylines(const FormulaBox& box) {
  std::vector<const Polyline*> out;
  for (const FormulaItem& it : box.items)
    if (auto* p = std::get_if<Polyline>(&it)) out.push_back(p);
  return out;
}
// Like runs, but for filled rules such as fraction bars and the bar accent.
std::vector<const Rule*> rules(const FormulaBox& box) {
  std::vector<const Rule*> out;
  for (const FormulaItem& it : box.items)
    if (auto* r = std::get_if<Rule>(&it)) out.push_back(r);
  return out;
}
// The baseline of a text run in its box's coordinates.
float baseline(const TextRun& r) { return r.corner.y + r.line->baseline; }
// Returns the first run whose text matches exactly. On a miss it records a failure and returns a
// static run with an empty TextLine and a zero corner, so the caller can still read line and
// corner without crashing.
const TextRun& run_of(const FormulaBox& box, std::string_view text) {
  for (const TextRun* r : runs(box))
    if (r->line->text == text) return *r;
  ADD_FAILURE() << "no run " << text;
  static const TextRun none{std::make_shared<TextLine>(), {}};
  return none;
}

// ---- reader ----

TEST(FormulaReader, AcceptsOrNamesTheFirstFault) {
  // One input and the error the reader must report for it.
  struct Case {
    const char* json;
    // The error is compared whole. Besides the arity message, it names the tag and the kind of
    // argument it wanted: text, row, rows or em.
    const char* error;  // nullptr: well formed
  };
  // Children are checked in order and the first fault wins: in ["g",[["i"],["q"]]] the bad "i" is
  // reported before the unknown "q". A known tag with the wrong number of arguments reads as an
  // unknown node, as "^" with 1 and "_" with 3 show. Extra arguments are accepted for some tags:
  // the fraction's fourth, the root's index, and the matrix's alignment string and the argument
  // after it.
  const Case cases[] = {
      {R"j([])j", "not a node: []"},
      {R"j("x")j", "not a node: \"x\""},
      {R"j(3)j", "not a node: 3"},
      {R"j({})j", "not a node: {}"},
      {R"j([1,"i"])j", "not a node: [1,\"i\"]"},
      {R"j(["i"])j", "i: text"},
      {R"j(["i",3])j", "i: text"},
      {R"j(["t",null])j", "t: text"},
      {R"j(["i","x","y"])j", nullptr},
      {R"j(["g"])j", "g: row"},
      {R"j(["g","x"])j", "g: row"},
      {R"j(["g",[]])j", nullptr},
      {R"j(["g",[["i"],["q"]]])j", "i: text"},
      {R"j(["g",[["i","x"],["q"]]])j", "unknown node q with 0 arguments"},
      {R"j(["^",["i","x"]])j", "unknown node ^ with 1 arguments"},
      {R"j(["_",["i","x"],["n","1"],["n","2"]])j", "unknown node _ with 3 arguments"},
      {R"j(["^_",["i","x"],["n","2"]])j", "unknown node ^_ with 2 arguments"},
      {R"j(["^_",["i","x"],["n","1"],["n"]])j", "n: text"},
      {R"j(["s","1"])j", "s: em"},
      {R"j(["s"])j", "s: em"},
      {R"j(["s",1e400])j", "s: em"},
      {R"j(["s",0.25])j", nullptr},
      {R"j(["f",["n","1"]])j", "unknown node f with 1 arguments"},
      {R"j(["f",["n","1"],["n","2"],"zero"])j", nullptr},
      {R"j(["f",["n","1"],["x"]])j", "unknown node x with 0 arguments"},
      {R"j(["q"])j", "unknown node q with 0 arguments"},
      {R"j(["q",["n","2"],["n"]])j", "n: text"},
      {R"j(["q",["n","2"],["n","3"],5])j", nullptr},
      {R"j(["a","hat"])j", "unknown node a with 1 arguments"},
      {R"j(["a",1,["i","x"]])j", "a: text"},
      {R"j(["a","hat",["i"]])j", "i: text"},
      {R"j(["L","∑",null,null])j", nullptr},
      {R"j(["L","∑",null])j", "unknown node L with 2 arguments"},
      {R"j(["L","∑",["i"],null])j", "i: text"},
      {R"j(["L",null,null,null])j", "L: text"},
      {R"j(["d","(",1,["q"]])j", "d: text"},
      {R"j(["d","(",")",["q"]])j", "unknown node q with 0 arguments"},
      {R"j(["m","rows","(",")"])j", "m: rows"},
      {R"j(["m",["x"],"(",")"])j", "m: row"},
      {R"j(["m",[[]],"(",")"])j", nullptr},
      {R"j(["m",[],"(",1])j", "m: text"},
      {R"j(["m",[[["i"]]],"(",1])j", "i: text"},
      {R"j(["m",[],"("])j", "unknown node m with 2 arguments"},
      {R"j(["m",[],"{","","l",7])j", nullptr},
      {R"j(["xy",1])j", "unknown node xy with 1 arguments"},
      {R"j(["^^",["i","x"],["i","y"]])j", "unknown node ^^ with 2 arguments"},
      {R"j(["",1])j", "unknown node  with 1 arguments"},
  };
  // read_formula_node returns no value for a well-formed node and an error string otherwise.
  // value_or("(accepted)") puts a wrongful acceptance into the failure message instead of an empty
  // string.
  for (const Case& c : cases) {
    auto got = read_formula_node(parse(c.json));
    if (c.error)
      EXPECT_EQ(got.value_or("(accepted)"), c.error) << c.json;
    else
      EXPECT_FALSE(got.has_value()) << c.json << ": " << *got;
  }
}

TEST(FormulaReader, GroupNodeWrapsTheList) {
  // group_node builds the ["g",[...]] form from a list of nodes. The result must itself read as
  // well formed, so a tree built this way can go straight to layout.
  Json g = group_node({parse(R"j(["i","x"])j"), parse(R"j(["n","2"])j")});
  EXPECT_EQ(g.dump(), R"j(["g",[["i","x"],["n","2"]]])j");
  EXPECT_FALSE(read_formula_node(g).has_value());
}

// ---- fonts ----

TEST_F(Typeset, FamiliesAreDistinctAndProseIsTheDefault) {
  // All six families must resolve to distinct fonts. Each font's config name equals its family
  // name, so the test can tell which face a lookup gave.
  const char* names[] = {"proportional", "monospace", "bold", "math", "math-it", "math-bf"};
  std::vector<const ImFont*> seen;
  for (const char* n : names) {
    const ImFont* f = font_family(fonts(), n);
    ASSERT_NE(f, nullptr) << n;
    EXPECT_STREQ(f->ConfigData->Name, n);
    for (const ImFont* g : seen) EXPECT_NE(f, g) << n;
    seen.push_back(f);
  }
  // "prose" is not a font of its own: it resolves to the first family, proportional. That same
  // font is the context's default font.
  EXPECT_EQ(font_family(fonts(), "prose"), seen[0]);
  EXPECT_EQ(ctx_->IO.FontDefault, seen[0]);
}

TEST_F(Typeset, GlyphsMissingInAFaceComeFromTheNext) {
  // These three lookups compare one code point in the italic serif, the upright serif and the sans
  // face.
  const ImFont* it = font_family(fonts(), "math-it");
  const ImFont* serif = font_family(fonts(), "math");
  const ImFont* sans = font_family(fonts(), "proportional");
  // The italic serif has no double-struck R: it is the upright serif's glyph.
  const ImFontGlyph* r_it = it->FindGlyphNoFallback(0x211D);
  // FindGlyphNoFallback returns null when the face has no glyph of its own. The ASSERT below
  // therefore also proves that the italic face got a glyph for this code point from somewhere.
  const ImFontGlyph* r_serif = serif->FindGlyphNoFallback(0x211D);
  const ImFontGlyph* r_sans = sans->FindGlyphNoFallback(0x211D);
  ASSERT_TRUE(r_it && r_serif && r_sans);
  // Same outline, same ink box; the upright and italic f differ in theirs.
  auto same_box = [](const ImFontGlyph* a, const ImFontGlyph* b) {
    // Equal ink boxes and advances stand in for "the same glyph". The two EXPECT_FALSE checks show
    // that the comparison can tell faces apart, so the equal case is not trivially true.
    return a->X0 == b->X0 && a->X1 == b->X1 && a->Y0 == b->Y0 && a->Y1 == b->Y1 && a->AdvanceX == b->AdvanceX;
  };
  EXPECT_TRUE(same_box(r_it, r_serif));
  EXPECT_FALSE(same_box(r_serif, r_sans));
  EXPECT_FALSE(same_box(it->FindGlyphNoFallback('f'), serif->FindGlyphNoFallback('f')));
}

TEST_F(Typeset, FormulaCharactersHaveGlyphs) {
  // Each code point listed must have a real glyph in each of the five families checked, with no
  // fallback.
  const std::string chars =
      "°±²³·×÷ΔΩαβγθπ…′″‴⁴ⁿ₀₁₂₃ℓℝ→↦⇒⇔∂∑∏∫∬∮√∞∣∘−∓∖∧∨∩∪≈≠≤≥⊕⊗⊥⌈⌉⌊⌋⟨⟩‖•";
  for (const char* family : {"math", "math-it", "math-bf", "proportional", "bold"}) {
    const ImFont* f = font_family(fonts(), family);
    // i is advanced by utf8_next, which decodes one code point at i and moves i past its bytes.
    // The loop therefore steps through multi-byte characters rather than single bytes.
    for (size_t i = 0; i < chars.size();) {
      char32_t c = qz::utf8_next(chars, i);
      EXPECT_NE(f->FindGlyphNoFallback(static_cast<ImWchar>(c)), nullptr)
          << family << " lacks U+" << std::hex << static_cast<unsigned>(c);
    }
  }
}

// An em size is the size of the face's em square, not of the toolkit's line height. Width at 20
// must equal the font-unit advance times stbtt's em scale at 20.
TEST_F(Typeset, SizesAreEmSizes) {
  // The advance of "x" in the italic serif, straight from the face, at 20 points to the em.
  std::string_view bytes = font_serif_italic();
  const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
  stbtt_fontinfo info;
  // Font 0 of the embedded file. If stbtt_InitFont cannot read the face, the test stops here
  // instead of comparing against garbage.
  ASSERT_TRUE(stbtt_InitFont(&info, data, stbtt_GetFontOffsetForIndex(data, 0)));
  int advance = 0, bearing = 0;
  stbtt_GetCodepointHMetrics(&info, 'x', &advance, &bearing);
  // The advance is in font units. ScaleForMappingEmToPixels at 20 turns it into the width of one
  // "x" laid out at em size 20.
  const float expected = advance * stbtt_ScaleForMappingEmToPixels(&info, 20.0f);
  EXPECT_NEAR(text_width("x", 20, "math-it"), expected, 0.02f);
  // Four x at em size 40 are 4 × 2 = 8 single widths at 20. The wider tolerance allows for error
  // added up over four glyphs.
  EXPECT_NEAR(text_width("xxxx", 40, "math-it"), 8 * expected, 0.1f);
}

// ---- text runs and leaves ----

TEST_F(Typeset, NominalHeightsAndDepthsOfTexts) {
  // Heights and depths are nominal per character class, not taken from each glyph's ink. 10.8 and
  // 14.8 are 0.54 and 0.74 of 20, and 0.4 and 4.4 are 0.02 and 0.22 of 20. These are the factors
  // FractionGeometry uses for a part's extents.
  struct Case {
    const char* text;
    float height, depth;
  };
  // A text takes the largest class of its characters: "xy" has the height of x and the depth of y.
  // The empty text gets the extents of a short letter.
  const Case cases[] = {
      {"x", 10.8f, 0.4f}, {"y", 10.8f, 4.4f}, {"b", 14.8f, 0.4f},  {"A", 14.8f, 0.4f},
      {"2", 14.8f, 0.4f}, {"α", 10.8f, 0.4f}, {"Ω", 14.8f, 0.4f},  {"β", 10.8f, 4.4f},
      {"(", 14.8f, 4.4f}, {",", 10.8f, 4.4f}, {"∫", 14.8f, 4.4f},  {"xy", 10.8f, 4.4f},
      {"ace", 10.8f, 0.4f}, {"", 10.8f, 0.4f},
  };
  for (const Case& c : cases) {
    FormulaBox b = layout_text(fonts(), c.text, "math", 20, kInk);
    EXPECT_NEAR(b.height, c.height, kTol) << c.text;
    EXPECT_NEAR(b.depth, c.depth, kTol) << c.text;
    // layout_text always yields exactly one run, even for the empty text.
    ASSERT_EQ(runs(b).size(), 1u);
    // The text's baseline lies on the box's baseline.
    EXPECT_NEAR(baseline(*runs(b)[0]), 0.0f, kTol) << c.text;
    // Only italic leaves set single_italic, as LeafNodes checks; plain text runs never set it.
    EXPECT_FALSE(b.single_italic);
  }
  // The empty text has no width but still has a run whose corner lies 18.6 above the baseline.
  // Since corner.y plus the line's baseline is 0, that line's baseline is 18.6, which is 0.93 of
  // 20 as the next check expects.
  FormulaBox empty = layout_text(fonts(), "", "math", 20, kInk);
  EXPECT_EQ(empty.width, 0.0f);
  EXPECT_NEAR(runs(empty)[0]->corner.y, -18.6f, kTol);
  // A laid-out line's baseline is the face's ascent, near 0.93 em.
  float q = runs(layout_text(fonts(), "x", "math", 20, kInk))[0]->line->baseline;
  // A loose bound on the ascent (0.85 to 1.025 em at 20), so the check does not depend on the
  // exact face metrics.
  EXPECT_GT(q, 17.0f);
  EXPECT_LT(q, 20.5f);
}

// Which family, em size and italic flag each leaf tag gets.
TEST_F(Typeset, LeafNodes) {
  struct Case {
    const char* json;
    bool single_italic;
    const char* family;
    float em;
  };
  // "i" is single_italic only for one code point. "é" counts as one even though it is two bytes in
  // UTF-8, while "xy" does not. "k" is bold math; "n", "o", "p" and "r" are upright math; "t" is
  // prose in the proportional family at 18.8 in a 20 style.
  const Case cases[] = {
      {R"j(["i","x"])j", true, "math-it", 20},  {R"j(["i","xy"])j", false, "math-it", 20},
      {R"j(["i","é"])j", true, "math-it", 20},  {R"j(["k","v"])j", false, "math-bf", 20},
      {R"j(["n","7"])j", false, "math", 20},    {R"j(["o","="])j", false, "math", 20},
      {R"j(["p",","])j", false, "math", 20},    {R"j(["r","sin"])j", false, "math", 20},
      {R"j(["t","if"])j", false, "proportional", 18.8f},
  };
  for (const Case& c : cases) {
    FormulaBox b = lay(c.json);
    EXPECT_EQ(b.single_italic, c.single_italic) << c.json;
    ASSERT_EQ(runs(b).size(), 1u) << c.json;
    const TextLine& line = *runs(b)[0]->line;
    EXPECT_EQ(line.font, font_family(fonts(), c.family)) << c.json;
    EXPECT_NEAR(line.draw_size, draw_size(c.em, c.family), kTol) << c.json;
    EXPECT_EQ(line.colour, kInk);
  }
  // A space node is only width: 0.25 em at 20 is 5 points, with no height, depth or items.
  FormulaBox space = lay(R"j(["s",0.25])j");
  EXPECT_NEAR(space.width, 5.0f, kTol);
  EXPECT_EQ(space.height, 0.0f);
  EXPECT_EQ(space.depth, 0.0f);
  EXPECT_TRUE(space.items.empty());
  // Unknown tags and values that are not nodes give the empty box.
  for (const char* json : {R"j(["z","x"])j", "5", "[]", R"j(["s","wide"])j"}) {
    FormulaBox b = lay(json);
    EXPECT_TRUE(b.items.empty()) << json;
    EXPECT_EQ(b.width, 0.0f) << json;
    EXPECT_EQ(b.height, 0.0f) << json;
  }
  // A text argument that is not a string is the empty text.
  FormulaBox numeric = lay(R"j(["i",5])j");
  EXPECT_EQ(runs(numeric)[0]->line->text, "");
  // A context whose third colour differs from the ink shows that "t" runs take the third colour.
  FormulaContext prose_ctx{fonts(), kInk, IM_COL32(1, 2, 3, 255)};
  EXPECT_EQ(runs(layout_formula(prose_ctx, parse(R"j(["t","so"])j"), {20, 20, true}))[0]->line->colour,
            IM_COL32(1, 2, 3, 255));
}

// place_box moves a child's items by (dx, dy) and grows the parent's height and depth to hold it.
// It never grows the width.
TEST_F(Typeset, PlacingMovesItemsAndGrowsExtents) {
  auto child = [] {
    FormulaBox c;
    c.height = 10;
    c.depth = 2;
    c.width = 99;
    c.items.emplace_back(Rule{1, 2, 3, 4});
    c.items.emplace_back(Polyline{{{0, 0}, {1, -1}}, 1.5f});
    c.items.emplace_back(Dot{{2, 2}, 1});
    c.items.emplace_back(Ring{{3, 3}, 2, 0.5f});
    return c;
  };
  FormulaBox up, down;
  // dy = -5 raises the child. Height becomes max(0, 10 + 5) = 15, and depth max(0, 2 - 5) = 0,
  // because the parent's own 0 is kept.
  place_box(up, child(), 7, -5);
  EXPECT_EQ(up.height, 15.0f);
  EXPECT_EQ(up.depth, 0.0f);
  EXPECT_EQ(up.width, 0.0f);
  // dy = 5 lowers the child. Height becomes 10 - 5 = 5 and depth 2 + 5 = 7. Every point moves by
  // (7, 5): the rule (1,2)-(3,4) becomes (8,7)-(10,9). Stroke widths and radii are unchanged.
  place_box(down, child(), 7, 5);
  EXPECT_EQ(down.height, 5.0f);
  EXPECT_EQ(down.depth, 7.0f);
  ASSERT_EQ(down.items.size(), 4u);
  const Rule& r = std::get<Rule>(down.items[0]);
  EXPECT_EQ(r.x0, 8.0f);
  EXPECT_EQ(r.y0, 7.0f);
  EXPECT_EQ(r.x1, 10.0f);
  EXPECT_EQ(r.y1, 9.0f);
  const Polyline& p = std::get<Polyline>(down.items[1]);
  EXPECT_EQ(p.points[1].x, 8.0f);
  EXPECT_EQ(p.points[1].y, 4.0f);
  EXPECT_EQ(p.width, 1.5f);
  EXPECT_EQ(std::get<Dot>(down.items[2]).centre.y, 7.0f);
  EXPECT_EQ(std::get<Dot>(down.items[2]).radius, 1.0f);
  EXPECT_EQ(std::get<Ring>(down.items[3]).centre.x, 10.0f);
  EXPECT_EQ(std::get<Ring>(down.items[3]).width, 0.5f);
  // Text runs move too, and a child that is not a number leaves the extents.
  FormulaBox parent;
  parent.height = 3;
  FormulaBox text = layout_text(fonts(), "x", "math", 20, kInk);
  float corner_y = runs(text)[0]->corner.y;
  // A NaN height fails every comparison, so the parent keeps its height of 3. The child's finite
  // depth, 0.4 + 1 = 1.4, is still taken.
  text.height = NAN;
  place_box(parent, std::move(text), 4, 1);
  EXPECT_EQ(parent.height, 3.0f);
  EXPECT_NEAR(parent.depth, 1.4f, kTol);
  // Text runs are moved by their corner: x goes from 0 to 4, and y gains the 1 of dy.
  EXPECT_EQ(runs(parent)[0]->corner.x, 4.0f);
  EXPECT_EQ(runs(parent)[0]->corner.y, corner_y + 1);
}

// ---- rows ----

TEST_F(Typeset, RowSpacing) {
  // Spacing is measured as the row's width minus the sum of its items laid out alone in the same
  // style. The numbers therefore count only the gaps the row inserts.
  struct Case {
    const char* items;  // the row's list
    float s, b;
    bool display;
    // At 20 a binary operator adds 4.4 (0.22 em) on each side, giving 8.8. A relation adds 5.6
    // (0.28 em) on each side, giving 11.2.
    float spacing;  // row width less the items' own widths
  };
  // In script style (s below b, not display) the binary gap is scaled by 0.6: 2 × 0.22 × 14.2 ×
  // 0.6 ≈ 3.75. Text style at full size, {20, 20, false}, keeps 8.8.
  const float script_gap = 0.22f * 14.2f * 0.6f;
  // Minus gets no binary gap when it comes first, or after an opening "(", another operator, a
  // comma or a space node, so it reads as a sign. "->" and the empty operator text space like
  // relations. Word operators such as "sin" and "log" get 4 on a side but none before "(". A
  // non-node item in a row adds nothing and does not change the spacing around it.
  const Case cases[] = {
      {R"j([["i","a"],["o","+"],["i","b"]])j", 20, 20, true, 8.8f},
      {R"j([["i","a"],["o","+"],["i","b"]])j", 14.2f, 20, false, 2 * script_gap},
      {R"j([["i","a"],["o","+"],["i","b"]])j", 20, 20, false, 8.8f},
      {R"j([["o","−"],["i","x"]])j", 20, 20, true, 0},
      {R"j([["r","("],["o","−"],["i","x"]])j", 20, 20, true, 0},
      {R"j([["i","x"],["o","−"],["i","y"]])j", 20, 20, true, 8.8f},
      {R"j([["n","2"],["o","×"],["o","−"],["n","3"]])j", 20, 20, true, 8.8f},
      {R"j([["p",","],["o","−"],["n","3"]])j", 20, 20, true, 3.4f},
      {R"j([["s",0.5],["o","+"],["n","3"]])j", 20, 20, true, 0},
      {R"j([["o","="],["i","x"]])j", 20, 20, true, 11.2f},
      {R"j([["i","a"],["o","≤"],["i","b"]])j", 14.2f, 20, false, 2 * 0.28f * 14.2f * 0.6f},
      {R"j([["i","a"],["o","->"],["i","b"]])j", 20, 20, true, 11.2f},
      {R"j([["i","a"],["o",""],["i","b"]])j", 20, 20, true, 11.2f},
      {R"j([["i","x"],["r","sin"],["i","θ"]])j", 20, 20, true, 8},
      {R"j([["r","sin"],["r","("],["i","x"],["r",")"]])j", 20, 20, true, 0},
      {R"j([["r",")"],["r","sin"]])j", 20, 20, true, 4},
      {R"j([["r","]"],["r","log"],["f",["n","1"],["n","2"]]])j", 20, 20, true, 8},
      {R"j([["i","x"],["r","ab1"],["i","y"]])j", 20, 20, true, 0},
      {R"j([["i","x"],["r","a"],["i","y"]])j", 20, 20, true, 0},
      {R"j([["i","x"],["p",","],["i","y"],["p",";"]])j", 20, 20, true, 6.8f},
      {R"j([["i","x"],["p",","],["i","y"]])j", 14.2f, 20, false, 0.17f * 14.2f},
      {R"j([["i","x"],5,["o","+"],["i","y"]])j", 20, 20, true, 8.8f},
  };
  for (const Case& c : cases) {
    Json list = parse(c.items);
    const FormulaStyle st{c.s, c.b, c.display};
    float own = 0;
    // Each item is laid out alone in the row's style, so own holds their summed widths without any
    // gaps.
    for (const Json& item : list.items()) own += layout_formula(context(), item, st).width;
    FormulaBox row = layout_row(context(), list.items(), st);
    EXPECT_NEAR(row.width - own, c.spacing, kTol) << c.items << " at " << c.s;
    EXPECT_FALSE(row.single_italic);
  }
}

TEST_F(Typeset, RowPlacesItemsOnOneBaseline) {
  // "+" starts one binary gap of 4.4 after "a". Every run lies on the row's baseline at y = 0.
  FormulaBox row = lay(R"j(["g",[["i","a"],["o","+"],["i","y"]]])j");
  const float a = text_width("a", 20, "math-it");
  EXPECT_NEAR(run_of(row, "+").corner.x, a + 4.4f, kTol);
  for (const TextRun* r : runs(row)) EXPECT_NEAR(baseline(*r), 0.0f, kTol);
  EXPECT_NEAR(row.height, 10.8f, kTol);  // no character of a + y reaches a capital's height
  EXPECT_NEAR(row.depth, 4.4f, kTol);    // y descends
  // An empty group is a zero-width box with no items.
  FormulaBox empty = lay(R"j(["g",[]])j");
  EXPECT_EQ(empty.width, 0.0f);
  EXPECT_TRUE(empty.items.empty());
}

// ---- fractions ----

TEST_F(Typeset, FractionGeometry) {
  // part is the size the numerator and denominator are set at. A text-style fraction at 20 sets
  // them at 14.2, while display style keeps 20.
  struct Case {
    float s;
    bool display;
    float part, thickness, gap;
  };
  // The bar is 1.1 thick at 20 and 1.0 at 10. Each gap is 2.0 in text style and 3.2 in display at
  // 20, and 1.6 in display at 10.
  const Case cases[] = {
      {20, false, 14.2f, 1.1f, 2.0f},
      {20, true, 20, 1.1f, 3.2f},
      {10, true, 10, 1.0f, 1.6f},
  };
  for (const Case& c : cases) {
    FormulaBox f = lay(R"j(["f",["n","1"],["i","y"]])j", c.s, c.display);
    const TextRun& num = run_of(f, "1");
    const TextRun& den = run_of(f, "y");
    EXPECT_NEAR(num.line->draw_size, draw_size(c.part), kTol);
    ASSERT_EQ(rules(f).size(), 1u);
    const Rule& rule = *rules(f)[0];
    EXPECT_NEAR(rule.y1 - rule.y0, c.thickness, kTol);
    // The bar is centred on the math axis, 0.3 em above the baseline: y = -6 at 20.
    EXPECT_NEAR((rule.y0 + rule.y1) / 2, -0.3f * c.s, kTol);  // on the math axis
    // The fraction is widened by 0.12 em on each side, and the bar stops half of that short of
    // each edge. At 20 the pad is 2.4, so the bar runs from 1.2 to w - 1.2.
    const float pad = 0.12f * c.s;
    const float w = 2 * pad + std::max(text_width("1", c.part), text_width("y", c.part, "math-it"));
    EXPECT_NEAR(f.width, w, kTol);
    EXPECT_NEAR(rule.x0, pad / 2, kTol);
    EXPECT_NEAR(rule.x1, w - pad / 2, kTol);
    // The numerator's depth ends the gap above the rule; the denominator's height starts the gap
    // below it.
    EXPECT_NEAR(rule.y0 - (baseline(num) + 0.02f * c.part), c.gap, kTol);
    EXPECT_NEAR((baseline(den) - 0.54f * c.part) - rule.y1, c.gap, kTol);
    EXPECT_NEAR(num.corner.x, (w - text_width("1", c.part)) / 2, kTol);
    // As tall as both parts, the rule and the two gaps.
    EXPECT_NEAR(f.height + f.depth, (0.74f + 0.02f + 0.54f + 0.22f) * c.part + c.thickness + 2 * c.gap,
                kTol);
    EXPECT_GT(f.height, 0.76f * c.part);
  }
}

TEST_F(Typeset, FractionRuleFlag) {
  // A fraction with a bar, used as the reference for the variants with a fourth argument.
  const FormulaBox ruled = lay(R"j(["f",["n","1"],["n","2"]])j");
  struct Case {
    const char* flag;
    bool rule;
  };
  // Of these flags only the numbers 0 and -0 remove the bar; "0.0", 1 and a string keep it. Every
  // extent stays the same either way, so a fraction without a bar still keeps the room of one.
  const Case cases[] = {{"0", false}, {"-0", false}, {"0.0", true}, {"1", true}, {"\"zero\"", true}};
  for (const Case& c : cases) {
    FormulaBox f = lay(std::string(R"j(["f",["n","1"],["n","2"],)j") + c.flag + "]");
    EXPECT_EQ(rules(f).size(), c.rule ? 1u : 0u) << c.flag;
    EXPECT_EQ(f.height, ruled.height) << c.flag;
    EXPECT_EQ(f.depth, ruled.depth) << c.flag;
    EXPECT_EQ(f.width, ruled.width) << c.flag;
  }
}

// ---- roots ----

TEST_F(Typeset, RootSignAndIndex) {
  // The sign is one five-point stroke, 1.2 wide at 20. Points 0 to 3 span 12.4 before the
  // radicand. Point 3 is the top of the bar, 3.2 above the radicand's 10.8 height. Point 2 is the
  // tip, 0.8 below the radicand's 0.4 depth.
  FormulaBox r = lay(R"j(["q",["i","x"]])j");
  const float xw = text_width("x", 20, "math-it");
  ASSERT_EQ(polylines(r).size(), 1u);
  const Polyline& sign = *polylines(r)[0];
  ASSERT_EQ(sign.points.size(), 5u);
  EXPECT_NEAR(sign.width, 1.2f, kTol);
  EXPECT_NEAR(sign.points[3].x - sign.points[0].x, 12.4f, kTol);
  EXPECT_NEAR(sign.points[3].y, -(10.8f + 3.2f), kTol);           // the bar clears the radicand
  EXPECT_NEAR(sign.points[2].y, 0.4f + 0.8f, kTol);               // the tip dips below the baseline
  // The bar runs 2 past the radicand. The box adds 3.2 after it: width 12.4 + xw + 3.2, height
  // 10.8 + 3.2 + 1.2 = 15.2, and the tip's 1.2 as depth.
  EXPECT_NEAR(sign.points[4].x, 12.4f + xw + 2, kTol);
  EXPECT_NEAR(run_of(r, "x").corner.x, 13.4f, kTol);
  EXPECT_NEAR(r.width, 12.4f + xw + 3.2f, kTol);
  EXPECT_NEAR(r.height, 10.8f + 3.2f + 1.2f, kTol);
  EXPECT_NEAR(r.depth, 1.2f, kTol);

  FormulaBox cube = lay(R"j(["q",["i","x"],["n","3"]])j");
  const TextRun& index = run_of(cube, "3");
  // The index is a script of a script: 20 × 0.71 × 0.71 = 10.082.
  EXPECT_NEAR(index.line->draw_size, draw_size(10.082f), kTol);
  // The index is the first item, so it is painted before the sign.
  EXPECT_EQ(&std::get<TextRun>(cube.items[0]), &index);  // drawn first
  // The sign moves right only by the part of the index's width that overhangs 0.35 of the 12.4
  // sign width. The box grows by the same amount.
  const float kx = std::max(text_width("3", 10.082f) - 0.35f * 12.4f, 0.0f);
  EXPECT_NEAR(polylines(cube)[0]->points[0].x, kx, kTol);
  EXPECT_NEAR(cube.width, r.width + kx, kTol);
  // The index rests above the sign's short stroke: its bottom at 0.1 em + 0.15 of the bar's height.
  EXPECT_NEAR(baseline(index) + 0.02f * 10.082f, -(2 + 0.15f * 14.0f), kTol);
  // At a small base size the index keeps half the starting size.
  FormulaBox small = lay(R"j(["q",["i","x"],["n","3"]])j", 12, false, 20);
  EXPECT_NEAR(run_of(small, "3").line->draw_size, draw_size(10), kTol);
  // At size 10 the stroke is 1.0 wide instead of 1.2.
  EXPECT_NEAR(polylines(lay(R"j(["q",["i","x"]])j", 10))[0]->width, 1.0f, kTol);
}

// ---- scripts ----

TEST_F(Typeset, SuperscriptOnASingleLetter) {
  // The script is set at 0.71 of 20, which is 14.2, and raised so its baseline is 8.4 above the
  // base's.
  FormulaBox sq = lay(R"j(["^",["i","x"],["n","2"]])j");
  const float xw = text_width("x", 20, "math-it"), w2 = text_width("2", 14.2f);
  const TextRun& two = run_of(sq, "2");
  EXPECT_NEAR(two.line->draw_size, draw_size(14.2f), kTol);
  EXPECT_LT(two.line->draw_size, run_of(sq, "x").line->draw_size);
  EXPECT_NEAR(baseline(two), -8.4f, kTol);
  // After an italic single letter the script starts 1.2 (0.06 em) past it, and 0.8 (0.04 em)
  // follows the script. After an upright base the first gap is 0.4.
  EXPECT_NEAR(two.corner.x, xw + 1.2f, kTol);
  EXPECT_NEAR(sq.width, xw + 1.2f + w2 + 0.8f, kTol);
  // The height is the raise plus the script's nominal height: 8.4 + 0.74 × 14.2 = 8.4 + 10.508.
  EXPECT_NEAR(sq.height, 8.4f + 10.508f, kTol);
  EXPECT_NEAR(sq.depth, 0.4f, kTol);
  EXPECT_FALSE(sq.single_italic);
  // No italic correction after an upright base.
  FormulaBox upright = lay(R"j(["^",["n","10"],["n","2"]])j");
  EXPECT_NEAR(run_of(upright, "2").corner.x, text_width("10", 20) + 0.4f, kTol);
  // A tall base raises its superscript.
  FormulaBox tall = lay(R"j(["^",["d","(",")",["f",["n","1"],["n","2"]]],["n","2"]])j");
  FormulaBox frac = lay(R"j(["d","(",")",["f",["n","1"],["n","2"]]])j");
  // Over a base taller than the usual raise, the superscript's baseline sits 6 below the base's
  // top instead of 8.4 above its baseline.
  EXPECT_NEAR(baseline(*runs(tall).back()), -(frac.height - 6), kTol);
}

TEST_F(Typeset, SubscriptsAndBothScripts) {
  FormulaBox sub = lay(R"j(["_",["i","x"],["n","1"]])j");
  const float xw = text_width("x", 20, "math-it");
  // A lone subscript's baseline is 3.6 below. It starts 0.4 after the base, without the italic
  // correction a superscript gets.
  EXPECT_NEAR(baseline(run_of(sub, "1")), 3.6f, kTol);
  EXPECT_NEAR(run_of(sub, "1").corner.x, xw + 0.4f, kTol);
  EXPECT_NEAR(sub.width, xw + 0.4f + text_width("1", 14.2f) + 0.8f, kTol);

  // A descending superscript over a subscript: the scripts keep 0.12 em apart.
  FormulaBox both = lay(R"j(["^_",["i","x"],["n","1"],["i","y"]])j");
  const TextRun& y = run_of(both, "y");
  const TextRun& one = run_of(both, "1");
  EXPECT_NEAR(baseline(y), -8.4f, kTol);
  // y's bottom uses its nominal depth (0.22 em) and 1's top its nominal height (0.74 em). When
  // scripts would clash, the subscript is pushed down until these are 2.4 (0.12 em of 20) apart.
  const float y_bottom = baseline(y) + 0.22f * 14.2f, one_top = baseline(one) - 0.74f * 14.2f;
  EXPECT_NEAR(one_top - y_bottom, 2.4f, kTol);
  // Items: base, superscript, subscript.
  ASSERT_EQ(runs(both).size(), 3u);
  EXPECT_EQ(runs(both)[1]->line->text, "y");
  EXPECT_EQ(runs(both)[2]->line->text, "1");
  // Without a clash the subscript sits at 0.25 em.
  FormulaBox plain = lay(R"j(["^_",["i","x"],["n","1"],["n","2"]])j");
  // With no clash the subscript takes the lower position of 5.0 (0.25 em) that both scripts use. A
  // subscript alone sits at 3.6.
  EXPECT_NEAR(baseline(run_of(plain, "1")), 5.0f, kTol);
}

TEST_F(Typeset, Primes) {
  // A prime is set at 18.4 instead of the 14.2 of ordinary scripts.
  const float fw = text_width("f", 20, "math-it"), pw = text_width("′", 18.4f);
  FormulaBox d = lay(R"j(["^",["i","f"],["r","′"]])j");
  const TextRun& prime = run_of(d, "′");
  EXPECT_NEAR(prime.line->draw_size, draw_size(18.4f), kTol);
  // After an italic base the prime starts 3.4 past it, with its baseline lowered to -1.2 and no
  // gap after it. After an upright base the gap is 0.8.
  EXPECT_NEAR(prime.corner.x, fw + 3.4f, kTol);
  EXPECT_NEAR(baseline(prime), -1.2f, kTol);
  EXPECT_NEAR(d.width, fw + 3.4f + pw, kTol);
  EXPECT_FALSE(d.single_italic);

  FormulaBox upright = lay(R"j(["^",["r","g"],["r","″"]])j");
  EXPECT_NEAR(run_of(upright, "″").corner.x, text_width("g", 20) + 0.8f, kTol);

  // A prime first in a group, then the rest of the group as a superscript of base and prime.
  FormulaBox d2 = lay(R"j(["^",["i","f"],["g",[["r","′"],["n","2"]]]])j");
  // base is the width of f with its prime. What follows the prime in the group becomes a
  // superscript of that pair, starting 0.4 after the upright prime.
  const float base = fw + 3.4f + pw;
  EXPECT_NEAR(run_of(d2, "2").corner.x, base + 0.4f, kTol);
  EXPECT_NEAR(run_of(d2, "2").line->draw_size, draw_size(14.2f), kTol);
  EXPECT_NEAR(d2.width, base + 0.4f + text_width("2", 14.2f) + 0.8f, kTol);
  // A group holding only the prime is the prime alone.
  FormulaBox d3 = lay(R"j(["^",["i","f"],["g",[["r","′"]]]])j");
  EXPECT_NEAR(d3.width, d.width, kTol);
  // A prime with a subscript keeps the subscript.
  FormulaBox d4 = lay(R"j(["^_",["i","f"],["n","1"],["r","′"]])j");
  EXPECT_NEAR(run_of(d4, "1").corner.x, base + 0.4f, kTol);
  // Not a prime: an apostrophe is an ordinary superscript.
  FormulaBox apos = lay(R"j(["^",["i","f"],["r","'"]])j");
  EXPECT_NEAR(run_of(apos, "'").line->draw_size, draw_size(14.2f), kTol);
}

// ---- big operators ----

TEST_F(Typeset, SumInDisplayStyle) {
  // In display at 20 the sum sign is drawn at 29, with its baseline 1.54 below the row's. The box
  // is 20.79 high and 8.79 deep, and 2 wider than the glyph.
  FormulaBox bare = lay(R"j(["L","∑",null,null])j");
  const TextRun& sign = run_of(bare, "∑");
  const float sw = text_width("∑", 29);
  EXPECT_NEAR(sign.line->draw_size, draw_size(29), kTol);
  EXPECT_NEAR(baseline(sign), 1.54f, kTol);
  EXPECT_NEAR(bare.height, 20.79f, kTol);
  EXPECT_NEAR(bare.depth, 8.79f, kTol);
  EXPECT_NEAR(bare.width, sw + 2, kTol);

  FormulaBox sum = lay(R"j(["L","∑",["g",[["i","k"],["o","="],["n","1"]]],["i","n"]])j");
  const TextRun& n = run_of(sum, "n");
  const TextRun& k = run_of(sum, "k");
  // The upper limit's baseline is above the sign's height by the 2.4 gap plus n's nominal depth,
  // 0.02 × 14.2 = 0.284.
  EXPECT_NEAR(baseline(n), -(20.79f + 2.4f + 0.284f), kTol);
  // The lower limit's baseline is below the sign's depth by 2.4 plus k's nominal height, 0.74 ×
  // 14.2 = 10.508.
  EXPECT_NEAR(baseline(k), 8.79f + 2.4f + 10.508f, kTol);
  const float lower_w = layout_formula(context(), parse(R"j(["g",[["i","k"],["o","="],["n","1"]]])j"),
                                       {14.2f, 20, false}).width;
  // Sign and limits are centred in the widest of them, and 2 is added to the box.
  const float w = std::max(sw, lower_w);
  EXPECT_NEAR(sum.width, w + 2, kTol);
  EXPECT_NEAR(n.corner.x, (w - text_width("n", 14.2f, "math-it")) / 2, kTol);
  EXPECT_NEAR(run_of(sum, "∑").corner.x, (w - sw) / 2, kTol);
  EXPECT_NEAR(k.corner.x, (w - lower_w) / 2, kTol);
}

TEST_F(Typeset, IntegralsAndTextStyleLimits) {
  // An integral in display is drawn at 35 and takes its limits to the right instead of above and
  // below. The lower limit is pulled 3.6 left to follow the slant.
  FormulaBox in = lay(R"j(["L","∫",["n","0"],["n","1"]])j");
  const TextRun& sign = run_of(in, "∫");
  const float iw = text_width("∫", 35);
  EXPECT_NEAR(sign.line->draw_size, draw_size(35), kTol);
  EXPECT_NEAR(run_of(in, "0").corner.x, iw - 3.6f, kTol);
  EXPECT_NEAR(run_of(in, "1").corner.x, iw, kTol);
  // The upper limit sits 7 below the sign's 26.825 top, raised by 1's depth. The lower limit is 2
  // above the 14.825 depth, with half of 0's nominal height below it.
  EXPECT_NEAR(baseline(run_of(in, "1")), -(26.825f - 7 + 0.284f), kTol);
  EXPECT_NEAR(baseline(run_of(in, "0")), 14.825f - 2 + 0.5f * 10.508f, kTol);
  EXPECT_NEAR(in.width, iw + std::max(text_width("0", 14.2f), text_width("1", 14.2f)) + 2.4f, kTol);
  FormulaBox bare = lay(R"j(["L","∫",null,null])j");
  EXPECT_NEAR(bare.height, 26.825f, kTol);
  EXPECT_NEAR(bare.depth, 14.825f, kTol);

  // In text style the sum shrinks to 22 and takes its limit to the right, 0.8 after the sign. The
  // integral shrinks to 25.
  FormulaBox text_sum = lay(R"j(["L","∑",null,["i","n"]])j", 20, false);
  const float sw = text_width("∑", 22);
  EXPECT_NEAR(run_of(text_sum, "∑").line->draw_size, draw_size(22), kTol);
  EXPECT_NEAR(run_of(text_sum, "n").corner.x, sw + 0.8f, kTol);
  EXPECT_NEAR(text_sum.width, sw + text_width("n", 14.2f, "math-it") + 2.4f, kTol);
  EXPECT_NEAR(run_of(lay(R"j(["L","∫",null,null])j", 20, false), "∫").line->draw_size, draw_size(25), kTol);

  // A word operator keeps the size and takes its limit below, in text style too.
  FormulaBox lim = lay(R"j(["L","lim",["i","x"],null])j", 20, false);
  const TextRun& word = run_of(lim, "lim");
  EXPECT_NEAR(word.line->draw_size, draw_size(20), kTol);
  EXPECT_NEAR(baseline(word), 0.0f, kTol);
  EXPECT_NEAR(baseline(run_of(lim, "x")), 0.4f + 2.4f + 0.54f * 14.2f, kTol);
}

TEST_F(Typeset, ScriptsOnABigOperatorAreItsLimits) {
  Json lower = parse(R"j(["n","0"])j"), upper = parse(R"j(["n","9"])j");
  // layout_big_operator takes each limit as a pointer. The display layout of a sum with these two
  // limits is the reference that the script form must equal.
  FormulaBox expected = layout_big_operator(context(), "∑", &lower, &upper, {20, 20, true});
  // Scripts attached to a bare big operator are laid out as its limits, with the same extents and
  // positions.
  FormulaBox both = lay(R"j(["^_",["L","∑",null,null],["n","0"],["n","9"]])j");
  EXPECT_EQ(both.width, expected.width);
  EXPECT_EQ(both.height, expected.height);
  EXPECT_EQ(baseline(run_of(both, "9")), baseline(run_of(expected, "9")));
  EXPECT_EQ(baseline(run_of(both, "0")), baseline(run_of(expected, "0")));
  // The operator's own limits give way to the scripts.
  FormulaBox sup = lay(R"j(["^",["L","∑",["n","5"],null],["n","9"]])j");
  EXPECT_EQ(runs(sup).size(), 2u);
  EXPECT_EQ(baseline(run_of(sup, "9")), baseline(run_of(expected, "9")));
}

// ---- accents ----

TEST_F(Typeset, AccentShapes) {
  // How many strokes, rules, dots and rings each accent adds over its body.
  struct Case {
    const char* name;
    size_t polylines, rules, dots, rings;
  };
  const Case cases[] = {
      {"hat", 1, 0, 0, 0}, {"bar", 0, 1, 0, 0},  {"vec", 2, 0, 0, 0},   {"dot", 0, 0, 1, 0},
      {"ddot", 0, 0, 2, 0}, {"ring", 0, 0, 0, 1}, {"tilde", 1, 0, 0, 0}, {"widehat", 1, 0, 0, 0},
  };
  // Every accent keeps the body's width. Over x, the box's height is the body's 10.8 plus 2 plus
  // 4.4, whichever shape is drawn.
  const float xw = text_width("x", 20, "math-it");
  for (const Case& c : cases) {
    FormulaBox a = lay(std::string(R"j(["a",")j") + c.name + R"j(",["i","x"]])j");
    size_t dots = 0, rings = 0;
    for (const FormulaItem& it : a.items) {
      dots += std::holds_alternative<Dot>(it);
      rings += std::holds_alternative<Ring>(it);
    }
    EXPECT_EQ(polylines(a).size(), c.polylines) << c.name;
    EXPECT_EQ(rules(a).size(), c.rules) << c.name;
    EXPECT_EQ(dots, c.dots) << c.name;
    EXPECT_EQ(rings, c.rings) << c.name;
    // The body is laid out first, so accents are painted over it.
    EXPECT_TRUE(std::holds_alternative<TextRun>(a.items[0])) << c.name;  // the body comes first
    EXPECT_NEAR(a.width, xw, kTol) << c.name;
    EXPECT_NEAR(a.height, 10.8f + 2 + 4.4f, kTol) << c.name;
    EXPECT_NEAR(a.depth, 0.4f, kTol) << c.name;
    EXPECT_FALSE(a.single_italic);
  }
  // The hat over one italic letter leans right with the letter.
  FormulaBox hat = lay(R"j(["a","hat",["i","x"]])j");
  const Polyline& h = *polylines(hat)[0];
  // The apex leans right of the body's centre by 1.6 and sits 3.2 above 12.8, which is the body's
  // 10.8 plus 2.
  EXPECT_NEAR(h.points[1].x, xw / 2 + 1.6f, kTol);
  EXPECT_NEAR(h.points[1].y, -(12.8f + 3.2f), kTol);
  // The hat's half-span is 0.45 of the body's width, clamped to between 3.6 and 40. A very long
  // body therefore spans 80, and an empty body spans from -3.6 to 3.6 around 0.
  EXPECT_NEAR(h.points[2].x - h.points[0].x, 2 * std::clamp(0.45f * xw, 3.6f, 40.0f), kTol);
  FormulaBox wide = lay(R"j(["a","hat",["n","0000000000000000000000000"]])j");
  EXPECT_NEAR(polylines(wide)[0]->points[2].x - polylines(wide)[0]->points[0].x, 80, kTol);
  FormulaBox empty = lay(R"j(["a","hat",["g",[]]])j");
  EXPECT_NEAR(polylines(empty)[0]->points[0].x, -3.6f, kTol);
  EXPECT_NEAR(polylines(empty)[0]->points[2].x, 3.6f, kTol);
  // A tall body lifts the accent above itself.
  FormulaBox tall = lay(R"j(["a","bar",["f",["n","1"],["n","2"]]])j");
  FormulaBox frac = lay(R"j(["f",["n","1"],["n","2"]])j");
  // Over a tall body the bar's bottom edge sits 2 above the body's top.
  EXPECT_NEAR(rules(tall).back()->y1, -(frac.height + 2), kTol);
}

TEST_F(Typeset, TildeWave) {
  // "widehat" is drawn as a 13-point wave, 1.0 wide, rising first and ending level with its start.
  // The distance from its lowest to its highest point is 2.4.
  FormulaBox t = lay(R"j(["a","widehat",["i","x"]])j");
  const Polyline& wave = *polylines(t)[0];
  ASSERT_EQ(wave.points.size(), 13u);
  float lo = 1e9f, hi = -1e9f;
  for (ImVec2 p : wave.points) lo = std::min(lo, p.y), hi = std::max(hi, p.y);
  EXPECT_NEAR(hi - lo, 2.4f, kTol);
  EXPECT_LT(wave.points[1].y, wave.points[0].y);  // rises first
  EXPECT_NEAR(wave.points[0].y, wave.points[12].y, kTol);
  EXPECT_NEAR(wave.width, 1.0f, kTol);
}

// ---- delimiters and fences ----

TEST_F(Typeset, DelimitersStretchOnlyAroundTallBodies) {
  // The body 1 + y spans 14.8 + 4.4 = 19.2. That is within the least extents, so the glyph
  // parentheses are used, with 0.8 between each and the body.
  FormulaBox small = lay(R"j(["d","(",")",["g",[["n","1"],["o","+"],["i","y"]]]])j");
  const FormulaBox body = lay(R"j(["g",[["n","1"],["o","+"],["i","y"]]])j");
  ASSERT_NEAR(body.height + body.depth, 19.2f, kTol);
  EXPECT_TRUE(polylines(small).empty());
  EXPECT_NEAR(small.width, text_width("(", 20) + 0.8f + body.width + 0.8f + text_width(")", 20), kTol);

  // The fraction is the tall body: it exceeds both least extents, so the fences are drawn as
  // strokes.
  const FormulaBox frac = lay(R"j(["f",["n","1"],["n","2"]])j");
  FormulaBox tall = lay(R"j(["d","(",")",["f",["n","1"],["n","2"]]])j");
  ASSERT_EQ(polylines(tall).size(), 2u);
  // The fraction is higher and deeper than the least extents (0.74 and 0.22 of 20): the
  // fences reach 0.08 of 20 beyond it on both sides.
  ASSERT_GT(frac.height, 14.8f + 1);
  ASSERT_GT(frac.depth, 4.4f + 1);
  for (const Polyline* p : polylines(tall)) {
    EXPECT_NEAR(p->width, 1.5f, kTol);
    // Each stroke reaches 1.6 (0.08 em) beyond the body on both ends and is 1.5 wide at 20.
    EXPECT_NEAR(p->points.front().y, -(frac.height + 1.6f), kTol);
    EXPECT_NEAR(p->points.back().y, frac.depth + 1.6f, kTol);
  }
  // Each stroked fence is 9 wide and set 2 from the body. The fraction's bar therefore starts at 9
  // + 2 plus its own 1.2 inset.
  EXPECT_NEAR(tall.width, 9 + 2 + frac.width + 2 + 9, kTol);
  EXPECT_NEAR(rules(tall)[0]->x0, 11 + 1.2f, kTol);

  // An empty closing delimiter leaves 1 after the gap instead of a fence.
  FormulaBox open_only = lay(R"j(["d","(","",["f",["n","1"],["n","2"]]])j");
  EXPECT_NEAR(open_only.width, 9 + 2 + frac.width + 2 + 1, kTol);
  EXPECT_EQ(polylines(open_only).size(), 1u);

  // Angle brackets written as "<" and ">" are never stretched: they stay glyphs at 20.
  FormulaBox angle = lay(R"j(["d","<",">",["f",["n","1"],["n","2"]]])j");
  EXPECT_TRUE(polylines(angle).empty());
  EXPECT_NEAR(run_of(angle, "<").line->draw_size, draw_size(20), kTol);

  FormulaBox ten = lay(R"j(["d","[","]",["f",["n","1"],["n","2"]]])j", 10);
  // At size 10 the strokes are 1.3 wide instead of 1.5.
  for (const Polyline* p : polylines(ten)) EXPECT_NEAR(p->width, 1.3f, kTol);
}

TEST_F(Typeset, FenceShapes) {
  // A fence of height 30 and depth 10 in a 9-wide box. Its strokes run from y = -30 to y = 10, and
  // its middle is at -10.
  const float top = 30, bottom = 10, s = 20, w = 9, yt = -30, yb = 10;
  struct Case {
    const char* text;
    // x is given as a fraction of the 9-point width, y in points.
    std::vector<std::vector<std::pair<float, float>>> lines;  // x as a fraction of the width
  };
  const std::vector<Case> cases = {
      {"[", {{{0.8f, yt}, {0.35f, yt}, {0.35f, yb}, {0.8f, yb}}}},
      {"]", {{{0.2f, yt}, {0.65f, yt}, {0.65f, yb}, {0.2f, yb}}}},
      {"⌈", {{{0.8f, yt}, {0.35f, yt}, {0.35f, yb}}}},
      {"⌊", {{{0.35f, yt}, {0.35f, yb}, {0.8f, yb}}}},
      {"⌉", {{{0.2f, yt}, {0.65f, yt}, {0.65f, yb}}}},
      {"⌋", {{{0.65f, yt}, {0.65f, yb}, {0.2f, yb}}}},
      {"|", {{{0.5f, yt}, {0.5f, yb}}}},
      {"‖", {{{0.35f, yt}, {0.35f, yb}}, {{0.65f, yt}, {0.65f, yb}}}},
      {"⟨", {{{0.8f, yt}, {0.25f, -10}, {0.8f, yb}}}},
      {"⟩", {{{0.2f, yt}, {0.75f, -10}, {0.2f, yb}}}},
  };
  // layout_fence draws its shape from the given height and depth, whatever the glyph's size, and
  // keeps those extents as its own.
  for (const Case& c : cases) {
    FormulaBox f = layout_fence(fonts(), kInk, c.text, top, bottom, s);
    EXPECT_NEAR(f.width, w, kTol) << c.text;
    EXPECT_EQ(f.height, top);
    EXPECT_EQ(f.depth, bottom);
    ASSERT_EQ(polylines(f).size(), c.lines.size()) << c.text;
    for (size_t l = 0; l < c.lines.size(); ++l) {
      const Polyline& p = *polylines(f)[l];
      ASSERT_EQ(p.points.size(), c.lines[l].size()) << c.text;
      for (size_t i = 0; i < p.points.size(); ++i) {
        EXPECT_NEAR(p.points[i].x, c.lines[l][i].first * w, kTol) << c.text << " point " << i;
        EXPECT_NEAR(p.points[i].y, c.lines[l][i].second, kTol) << c.text << " point " << i;
      }
    }
  }
  // Round parentheses and braces.
  struct Curve {
    const char* text;
    size_t n;
    float end_x, middle_x;  // fractions of the width
  };
  // Parentheses have 17 points and braces 49. The middle point, n/2, lies at mid-height, bulging
  // to middle_x, and both ends lie at end_x.
  for (const Curve& c : {Curve{"(", 17, 0.7f, 0.25f}, Curve{")", 17, 0.3f, 0.75f},
                         Curve{"{", 49, 0.82f, 0.08f}, Curve{"}", 49, 0.18f, 0.92f}}) {
    FormulaBox f = layout_fence(fonts(), kInk, c.text, top, bottom, s);
    ASSERT_EQ(polylines(f).size(), 1u) << c.text;
    const auto& pts = polylines(f)[0]->points;
    ASSERT_EQ(pts.size(), c.n) << c.text;
    EXPECT_NEAR(pts.front().x, c.end_x * w, kTol) << c.text;
    EXPECT_NEAR(pts.back().x, c.end_x * w, kTol) << c.text;
    EXPECT_NEAR(pts.front().y, yt, kTol) << c.text;
    EXPECT_NEAR(pts.back().y, yb, kTol) << c.text;
    EXPECT_NEAR(pts[c.n / 2].x, c.middle_x * w, kTol) << c.text;
    EXPECT_NEAR(pts[c.n / 2].y, -10, kTol) << c.text;
  }
  // The brace is straight at 0.45 of the width between its curls.
  const FormulaBox brace_box = layout_fence(fonts(), kInk, "{", top, bottom, s);
  const auto& brace = polylines(brace_box)[0]->points;
  // Points 12 and 36 are a quarter and three quarters of the way along the 49 points. Both lie on
  // the straight part of the brace.
  EXPECT_NEAR(brace[12].x, 0.45f * w, kTol);
  EXPECT_NEAR(brace[36].x, 0.45f * w, kTol);
  // Anything else is its glyph.
  FormulaBox glyph = layout_fence(fonts(), kInk, "<", top, bottom, s);
  EXPECT_TRUE(polylines(glyph).empty());
  EXPECT_EQ(runs(glyph).size(), 1u);
  EXPECT_NEAR(glyph.height, 10.8f, kTol);
  // The parenthesis from its own points.
  const auto pts = paren_points(-30, 10, 9, true);
  ASSERT_EQ(pts.size(), 17u);
  // A quarter of the way down: 0.7 * 9 - 0.45 * 9 * sin(pi/4) = 6.3 - 2.8637825 = 3.4362175.
  EXPECT_NEAR(pts[4].x, 3.4362175f, kTol);
  EXPECT_NEAR(pts[4].y, -20, kTol);
}

// ---- matrices ----

TEST_F(Typeset, MatrixRowsAndColumns) {
  // A single empty cell still gets 15 of height and 3 of depth. A matrix with no rows is 6 high,
  // the height of the math axis at 20.
  FormulaBox one = lay(R"j(["m",[[["g",[]]]],"",""])j");
  EXPECT_NEAR(one.height, 15, kTol);
  EXPECT_NEAR(one.depth, 3, kTol);
  EXPECT_EQ(one.width, 0.0f);
  FormulaBox none = lay(R"j(["m",[],"",""])j");
  EXPECT_NEAR(none.height, 6, kTol);
  EXPECT_EQ(none.depth, 0.0f);

  struct Case {
    const char* align;
    float gap;
    // The expected x of the second row's two cells.
    float x10, x11;  // the second row's cells, from the column widths
  };
  // Columns: "100" above "1", then "=" above "≠": widths taken from the glyphs.
  const float w100 = text_width("100", 20), w1 = text_width("1", 20);
  // Each column is as wide as its widest cell; c1 is the width of the second column.
  const float weq = text_width("=", 20), wne = text_width("≠", 20), c1 = std::max(weq, wne);
  // The alignment string gives one letter per column, and the last letter carries on to the
  // remaining columns. Centred columns are 16 apart, and left and right aligned ones 20.
  const Case cases[] = {
      {"c", 16, (w100 - w1) / 2, w100 + 16 + (c1 - wne) / 2},
      {"l", 20, 0, w100 + 20},
      {"rl", 20, w100 - w1, w100 + 20},
  };
  for (const Case& c : cases) {
    FormulaBox m = lay(std::string(R"j(["m",[[["n","100"],["r","="]],[["n","1"],["r","≠"]]],"","",")j") +
                       c.align + R"j("])j");
    EXPECT_NEAR(m.width, w100 + c.gap + c1, kTol) << c.align;
    EXPECT_NEAR(run_of(m, "1").corner.x, c.x10, kTol) << c.align;
    EXPECT_NEAR(run_of(m, "≠").corner.x, c.x11, kTol) << c.align;
    // Two rows of height 14.8 and depth 4 around the axis, 5.6 apart.
    const float total = 2 * (14.8f + 4) + 5.6f, top = 6 + total / 2;
    EXPECT_NEAR(baseline(run_of(m, "100")), -top + 14.8f, kTol) << c.align;
    EXPECT_NEAR(baseline(run_of(m, "1")), -top + 14.8f + 4 + 5.6f + 14.8f, kTol) << c.align;
    EXPECT_NEAR(m.height, top, kTol);
    EXPECT_NEAR(m.depth, total - top, kTol);
  }
  // A short row uses the same column positions; a row that is not a list is empty.
  FormulaBox ragged = lay(R"j(["m",[[["n","100"],["n","7"]],"x",[["n","1"]]],"","","l"])j");
  EXPECT_NEAR(run_of(ragged, "7").corner.x, w100 + 20, kTol);
  EXPECT_NEAR(run_of(ragged, "1").corner.x, 0, kTol);
  EXPECT_EQ(runs(ragged).size(), 3u);
}

TEST_F(Typeset, CaseBlockWithABrace) {
  // A case block: a left brace, no right fence, and left-aligned columns.
  const char* json =
      R"j(["m",[[["n","1"],["t","if x > 0"]],[["n","0"],["t","otherwise"]]],"{","","l"])j";
  // The same matrix without the brace, used to measure the block's own extents.
  FormulaBox block = lay(R"j(["m",[[["n","1"],["t","if x > 0"]],[["n","0"],["t","otherwise"]]],"","","l"])j");
  FormulaBox cases = lay(json);
  ASSERT_EQ(polylines(cases).size(), 1u);
  const Polyline& brace = *polylines(cases)[0];
  EXPECT_EQ(brace.points.size(), 49u);
  // The brace is a 49-point curve reaching 1.2 beyond the block on both ends.
  EXPECT_NEAR(brace.points.front().y, -(block.height + 1.2f), kTol);
  EXPECT_NEAR(brace.points.back().y, block.depth + 1.2f, kTol);
  const float w1 = text_width("1", 20), w0 = text_width("0", 20);
  // The cells start after the 9-wide brace and a 3.6 gap. The second column starts 20 after the
  // wider of "1" and "0".
  EXPECT_NEAR(run_of(cases, "1").corner.x, 9 + 3.6f, kTol);
  EXPECT_NEAR(run_of(cases, "if x > 0").corner.x, 9 + 3.6f + std::max(w1, w0) + 20, kTol);
  EXPECT_NEAR(run_of(cases, "otherwise").corner.x, 9 + 3.6f + std::max(w1, w0) + 20, kTol);
  // The 3.6 gap is kept on the right even though no closing fence is drawn.
  EXPECT_NEAR(cases.width, 9 + 3.6f + block.width + 3.6f, kTol);
  // Delimiters of a matrix stretch however small it is.
  FormulaBox paren = lay(R"j(["m",[[["n","1"]]],"(",")"])j");
  EXPECT_EQ(polylines(paren).size(), 2u);
  EXPECT_NEAR(paren.width, 9 + 3.6f + w1 + 3.6f + 9, kTol);
  FormulaBox close_only = lay(R"j(["m",[[["n","1"]]],"","]"])j");
  // When only the closing fence is present, the opening gap of 3.6 stays but no 9 is added for a
  // fence.
  EXPECT_NEAR(close_only.width, 3.6f + w1 + 3.6f + 9, kTol);
}

// ---- painting ----

struct Recorder final : FormulaPainter {
  struct Call {
    std::string what;
    std::vector<ImVec2> points;
    float a = 0, b = 0;
    ImU32 colour = 0;
    std::string text;
  };
  std::vector<Call> calls;
  // Records the corner, the draw size and the line's own colour. The painter passes text its
  // laid-out colour, not the paint colour.
  void text(ImVec2 corner, const TextLine& line) override {
    calls.push_back({"text", {corner}, line.draw_size, 0, line.colour, line.text});
  }
  void rect_filled(ImVec2 min, ImVec2 max, ImU32 colour) override {
    calls.push_back({"rect", {min, max}, 0, 0, colour, {}});
  }
  void polyline(std::span<const ImVec2> pts, float width, ImU32 colour) override {
    calls.push_back({"polyline", {pts.begin(), pts.end()}, width, 0, colour, {}});
  }
  void disc(ImVec2 centre, float radius, ImU32 colour) override {
    calls.push_back({"disc", {centre}, radius, 0, colour, {}});
  }
  void circle(ImVec2 centre, float radius, float width, ImU32 colour) override {
    calls.push_back({"circle", {centre}, radius, width, colour, {}});
  }
};

// Builds a box by hand with one of each item kind so that the translation of each kind can be
// checked alone.
TEST_F(Typeset, PaintingTranslatesEveryItem) {
  const ImU32 paint = IM_COL32(200, 0, 0, 255);
  FormulaBox box = layout_text(fonts(), "x", "math-it", 20, kInk);
  // An empty-text run placed at x = 50. Painting must skip it, since it has nothing to draw.
  place_box(box, layout_text(fonts(), "", "math", 20, kInk), 50, 0);
  box.items.emplace_back(Rule{1, -2, 3, 4});
  box.items.emplace_back(Polyline{{{0, 0}, {5, -5}}, 1.5f});
  // A stroke of zero width, which painting must also skip.
  box.items.emplace_back(Polyline{{{0, 0}, {5, -5}}, 0});
  box.items.emplace_back(Dot{{2, 3}, 1.1f});
  box.items.emplace_back(Ring{{4, 5}, 1.6f, 0.8f});
  Recorder rec;
  // Every item is moved by the origin (100, 50). The rule (1,-2)-(3,4) becomes (101,48)-(103,54),
  // and the disc centre's y of 3 becomes 53.
  paint_formula(rec, ImVec2(100, 50), box.items, paint);
  ASSERT_EQ(rec.calls.size(), 5u);  // the empty run and the stroke of no width draw nothing
  const float q = runs(box)[0]->line->baseline;
  EXPECT_EQ(rec.calls[0].what, "text");
  EXPECT_EQ(rec.calls[0].text, "x");
  EXPECT_EQ(rec.calls[0].colour, kInk);  // text keeps the colour it was laid out in
  EXPECT_NEAR(rec.calls[0].points[0].x, 100, kTol);
  // A run's corner lies at -q relative to the baseline, so the text is drawn at 50 - q.
  EXPECT_NEAR(rec.calls[0].points[0].y, 50 - q, kTol);
  EXPECT_EQ(rec.calls[1].what, "rect");
  EXPECT_EQ(rec.calls[1].points[0].x, 101.0f);
  EXPECT_EQ(rec.calls[1].points[0].y, 48.0f);
  EXPECT_EQ(rec.calls[1].points[1].x, 103.0f);
  EXPECT_EQ(rec.calls[1].points[1].y, 54.0f);
  // Rules, strokes, dots and rings take the paint colour passed to paint_formula.
  EXPECT_EQ(rec.calls[1].colour, paint);
  EXPECT_EQ(rec.calls[2].what, "polyline");
  EXPECT_EQ(rec.calls[2].points.size(), 2u);
  EXPECT_EQ(rec.calls[2].points[1].x, 105.0f);
  EXPECT_EQ(rec.calls[2].points[1].y, 45.0f);
  EXPECT_EQ(rec.calls[2].a, 1.5f);
  EXPECT_EQ(rec.calls[3].what, "disc");
  EXPECT_EQ(rec.calls[3].points[0].y, 53.0f);
  EXPECT_EQ(rec.calls[3].a, 1.1f);
  EXPECT_EQ(rec.calls[4].what, "circle");
  EXPECT_EQ(rec.calls[4].points[0].x, 104.0f);
  EXPECT_EQ(rec.calls[4].a, 1.6f);
  EXPECT_EQ(rec.calls[4].b, 0.8f);
  EXPECT_EQ(rec.calls[4].colour, paint);
}

TEST_F(Typeset, PaintingAFormulaDrawsItsPartsInOrder) {
  // A fraction with a root as its numerator, inside stretched parentheses.
  FormulaBox f = lay(R"j(["d","(",")",["f",["q",["i","x"]],["n","2"]]])j");
  Recorder rec;
  paint_formula(rec, ImVec2(10, 40), f.items, kInk);
  std::vector<std::string> kinds;
  for (const auto& c : rec.calls) kinds.push_back(c.what + (c.text.empty() ? "" : ":" + c.text));
  // Painting follows item order. The two stroked fences come first, then the texts, then the
  // fraction's bar, and the root sign comes last even though it was nested in the numerator.
  const std::vector<std::string> expected = {"polyline", "polyline", "text:x", "text:2", "rect", "polyline"};
  EXPECT_EQ(kinds, expected);
  // The rule lies on the axis of the formula's baseline at y = 40.
  EXPECT_NEAR((rec.calls[4].points[0].y + rec.calls[4].points[1].y) / 2, 40 - 6, kTol);
}

// ---- measuring ----

TEST_F(Typeset, MeasureReportsExtentsOrErrors) {
  // measure_formula returns either the extents or an error string for the given em size.
  auto measure = [&](std::string_view json, float size) { return measure_formula(fonts(), parse(json), size); };
  struct Case {
    const char* json;
    const char* error;
  };
  // A tree that reads but lays out to nothing is reported as "empty or not finite" with width x
  // height+depth. A -1 em space at 21 is -21 wide. Trees that fail the reader's check report the
  // reader's own error.
  const Case errors[] = {
      {R"j(["g",[]])j", "empty or not finite: 0 x 0+0"},
      {R"j(["i"])j", "i: text"},
      {R"j(["s",-1])j", "empty or not finite: -21 x 0+0"},
      {R"j(["q"])j", "unknown node q with 0 arguments"},
  };
  for (const Case& c : errors) {
    auto r = measure(c.json, 21);
    ASSERT_TRUE(std::holds_alternative<std::string>(r)) << c.json;
    EXPECT_EQ(std::get<std::string>(r), c.error);
  }
  auto x = measure(R"j(["i","x"])j", 21);
  ASSERT_TRUE(std::holds_alternative<FormulaExtent>(x));
  EXPECT_NEAR(std::get<FormulaExtent>(x).width, text_width("x", 21, "math-it"), kTol);
  // At 21 the nominal extents scale with the size: x is 0.54 × 21 = 11.34 high and 0.02 × 21 =
  // 0.42 deep.
  EXPECT_NEAR(std::get<FormulaExtent>(x).height, 11.34f, kTol);
  EXPECT_NEAR(std::get<FormulaExtent>(x).depth, 0.42f, kTol);
  auto space = measure(R"j(["s",0.25])j", 20);
  ASSERT_TRUE(std::holds_alternative<FormulaExtent>(space));
  EXPECT_NEAR(std::get<FormulaExtent>(space).width, 5, kTol);
}

TEST_F(Typeset, MeasuredSizesKeepTheirRelations) {
  // m records a failure when the tree does not measure and returns default extents. The checks
  // that follow then fail without crashing.
  auto m = [&](std::string_view json, float size = 21) {
    auto r = measure_formula(fonts(), parse(json), size);
    EXPECT_TRUE(std::holds_alternative<FormulaExtent>(r)) << json;
    return std::holds_alternative<FormulaExtent>(r) ? std::get<FormulaExtent>(r) : FormulaExtent{};
  };
  const FormulaExtent a = m(R"j(["i","a"])j"), b = m(R"j(["i","b"])j");
  const FormulaExtent frac = m(R"j(["f",["i","a"],["i","b"]])j");
  EXPECT_GT(frac.height, a.height + a.depth);
  EXPECT_GT(frac.height + frac.depth, a.height + a.depth + b.height + b.depth);
  EXPECT_GT(frac.width, std::max(a.width, b.width));
  const FormulaExtent sq = m(R"j(["^",["i","a"],["i","b"]])j");
  // The superscript's own width at the script size, 0.71 of 21, used to rebuild the superscript's
  // full width.
  const FormulaExtent b_script = m(R"j(["i","b"])j", 21 * 0.71f);
  EXPECT_GT(sq.height, a.height);
  // Base width, the 0.06 em italic gap, the script, and the 0.04 em gap after it.
  EXPECT_NEAR(sq.width, a.width + 0.06f * 21 + b_script.width + 0.04f * 21, kTol);
  EXPECT_LT(b_script.width, b.width);
  const FormulaExtent root = m(R"j(["q",["i","a"]])j");
  EXPECT_GT(root.height, a.height);
  EXPECT_GT(root.width, a.width);
  // The display big operator must span more than the same sign as an ordinary upright leaf.
  const FormulaExtent big = m(R"j(["L","∑",null,null])j"), small = m(R"j(["r","∑"])j");
  EXPECT_GT(big.height + big.depth, small.height + small.depth);
  // Twice the size, twice the extents.
  const FormulaExtent f42 = m(R"j(["f",["i","a"],["i","b"]])j", 42);
  EXPECT_NEAR(f42.width, 2 * frac.width, 0.01f);
  EXPECT_NEAR(f42.height, 2 * frac.height, 0.01f);
  EXPECT_NEAR(f42.depth, 2 * frac.depth, 0.01f);
}

TEST_F(Typeset, EveryFormulaOfTheModelTypesets) {
  size_t measured = 0;
  // Each cap of model_data(0) must have a formula that measures at 21. Each condition formula it
  // has must measure at 15.5, and null ones are skipped.
  for (const auto& [key, cap] : model_data(0).caps) {
    ASSERT_TRUE(cap.math) << key;
    auto r = measure_formula(fonts(), *cap.math, 21);
    // std::get of the string is evaluated for the message only when the expectation fails, that
    // is, when r holds the error string.
    EXPECT_TRUE(std::holds_alternative<FormulaExtent>(r)) << key << ": " << std::get<std::string>(r);
    measured += std::holds_alternative<FormulaExtent>(r);
    for (const auto& tree : cap.cond_math) {
      if (!tree) continue;
      auto c = measure_formula(fonts(), *tree, 15.5f);
      EXPECT_TRUE(std::holds_alternative<FormulaExtent>(c)) << key << ": " << std::get<std::string>(c);
    }
  }
  // All 100 caps of the model must measure without error.
  EXPECT_EQ(measured, 100u);
}

// ---- widgets ----

TEST_F(Typeset, BlockLinesBreakAtWideSpaces) {
  const FormulaContext ctx = context();
  // A number node of n eights. Every digit has the same width, so line widths can be written as
  // multiples of digit.
  auto piece = [](int n) {  // a piece of n digits
    return std::string(R"j(["n",")j") + std::string(static_cast<size_t>(n), '8') + R"j("])j";
  };
  const float digit = text_width("8", 21);
  // Narrow formulas are one line at full size; 50 is treated as 80.
  auto narrow = formula_block_lines(ctx, parse(R"j(["g",[["i","x"],["o","="],["n","1"]]])j"), 50);
  ASSERT_EQ(narrow.size(), 1u);
  EXPECT_NEAR(narrow[0].width, layout_formula(ctx, parse(R"j(["g",[["i","x"],["o","="],["n","1"]]])j"),
                                              {21, 21, true}).width, kTol);
  // Pieces of 6, 3, 3, 6 and 1 digits, separated by spaces of 2.0, 0.28, 1.0 and 0.5 em. Only the
  // 2.0 and 1.0 spaces split pieces, so the pieces are [6], [3 0.28 3] and [6 0.5 1].
  auto wide = parse(R"j(["g",[)j" + piece(6) + R"j(,["s",2.0],)j" + piece(3) + R"j(,["s",0.28],)j" + piece(3) +
                    R"j(,["s",1.0],)j" + piece(6) + R"j(,["s",0.5],)j" + piece(1) + "]]");
  // Each piece alone on a line.
  const float gap028 = 0.28f * 21, gap05 = 0.5f * 21;
  // The room fits the widest piece, 7 digits plus the 0.5 em gap, but no two pieces together, so
  // each piece gets its own line.
  auto lines = formula_block_lines(ctx, wide, 6 * digit + gap05 + digit + 1);
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_NEAR(lines[0].width, 6 * digit, kTol);
  EXPECT_NEAR(lines[1].width, 6 * digit + gap028, kTol);
  EXPECT_NEAR(lines[2].width, 7 * digit + gap05, kTol);
  // Two pieces share a line 21 points apart.
  auto two = formula_block_lines(ctx, wide, 12 * digit + gap028 + 21 + 1);
  ASSERT_EQ(two.size(), 2u);
  EXPECT_NEAR(two[0].width, 12 * digit + gap028 + 21, kTol);
  // A wide space at the very start stays in the first piece.
  auto lead = parse(R"j(["g",[["s",2.0],)j" + piece(4) + R"j(,["s",2.0],)j" + piece(4) + "]]");
  auto lead_lines = formula_block_lines(ctx, lead, 4 * digit + 42 + 1);
  ASSERT_EQ(lead_lines.size(), 2u);
  EXPECT_NEAR(lead_lines[0].width, 42 + 4 * digit, kTol);
  EXPECT_NEAR(lead_lines[1].width, 4 * digit, kTol);
}

// Its runs' texts, one space apart.
std::string line_text(const FormulaBox& line) {
  std::string out;
  for (const TextRun* r : runs(line)) out += (out.empty() ? "" : " ") + r->line->text;
  return out;
}

TEST_F(Typeset, APieceTooWideBreaksBeforeImplicationsThenRelationsThenBinaryOperators) {
  const FormulaContext ctx = context();
  const float digit = text_width("8", 21);
  // Three 4-digit numbers joined by "=" and "+": a relation and a binary operator.
  const std::string sum = R"j(["g",[["n","8888"],["o","="],["n","8888"],["o","+"],["n","8888"]]])j";
  struct Case {
    std::string tree;
    float available;
    std::vector<std::string> lines;
    // The index of the one line whose first run is set below full size, or -1 when no line is
    // shrunk.
    int shrunk = -1;  // the one line set smaller, if any
  };
  // A piece that is too wide breaks before every implication first, then before every relation,
  // then before binary operators. It breaks at every point of the chosen kind, even when a longer
  // line would fit.
  const Case cases[] = {
      {sum, layout_formula(ctx, parse(sum), {21, 21, true}).width, {"8888 = 8888 + 8888"}},
      // A relation before a binary operator, although "8888 = 8888" would fit.
      {sum, 13 * digit, {"8888", "= 8888 + 8888"}},
      {sum, 7 * digit, {"8888", "= 8888", "+ 8888"}},
      // Before an implication, although "88 = 88 ⇒ 88" would fit.
      {R"j(["g",[["n","88"],["o","="],["n","88"],["o","⇒"],["n","88"],["o","="],["n","88"]]])j", 11 * digit,
       {"88 = 88", "⇒ 88 = 88"}},
      // A sign stays with what it signs, and the line is shrunk instead.
      {R"j(["g",[["n","8888"],["o","="],["o","−"],["n","8888"]]])j", 7 * digit, {"8888", "= − 8888"}, 1},
      // Lines of its own: the pieces beside it do not join its first or last line.
      {R"j(["g",[["n","88"],["s",2.0],["n","8888"],["o","="],["n","8888"],["s",2.0],["n","88"]]])j", 9 * digit,
       {"88", "8888", "= 8888", "88"}},
  };
  for (const Case& c : cases) {
    const std::vector<FormulaBox> lines = formula_block_lines(ctx, parse(c.tree), c.available);
    std::vector<std::string> texts;
    for (size_t i = 0; i < lines.size(); ++i) {
      texts.push_back(line_text(lines[i]));
      EXPECT_LE(lines[i].width, c.available + kTol) << c.tree << " at " << c.available << ": " << texts.back();
      // A line counts as shrunk when its first run is drawn smaller than the full size of 21.
      const bool shrunk = runs(lines[i])[0]->line->draw_size < draw_size(21) - kTol;
      EXPECT_EQ(shrunk, static_cast<int>(i) == c.shrunk) << c.tree << ": " << texts.back();
    }
    EXPECT_EQ(texts, c.lines) << c.tree << " at " << c.available;
  }
}

TEST_F(Typeset, BlockLinesShrinkWithinLimits) {
  const FormulaContext ctx = context();
  const float digit = text_width("8", 21);
  // A piece a little too wide is shrunk to fit.
  auto tree = parse(R"j(["g",[["n","8888888888"],["s",2.0],["n","8"]]])j");
  const float avail = 9 * digit;
  auto lines = formula_block_lines(ctx, tree, avail);
  ASSERT_EQ(lines.size(), 2u);
  // The ten-digit piece in 9 digits of room is scaled by 9/10: 21 × 9 / 10 = 18.9.
  EXPECT_NEAR(runs(lines[0])[0]->line->draw_size, draw_size(21 * avail / (10 * digit)), 0.01f);
  EXPECT_LE(lines[0].width, avail + 0.01f);
  // Never below 0.7 of the size.
  auto tight = formula_block_lines(ctx, tree, 80);
  EXPECT_NEAR(runs(tight[0])[0]->line->draw_size, draw_size(14.7f), kTol);
  EXPECT_GT(tight[0].width, 80);
  // A tree that is not a group is one shrunk line.
  auto frac = formula_block_lines(ctx, parse(R"j(["f",["n","88888888888888"],["n","2"]])j"), 150);
  ASSERT_EQ(frac.size(), 1u);
  EXPECT_NEAR(frac[0].width, 150, 0.01f);
  // A condition twice as wide as the room is set at 0.75 of its size, not half.
  auto cond = parse(R"j(["g",[["i","x"],["o","≥"],["n","88888888888888888888"]]])j");
  const float w = layout_formula(ctx, cond, {15.5f, 15.5f, false}).width;
  // Half the needed width would scale by 0.5. The floor holds it at 0.75 × 15.5 = 11.625.
  FormulaBox c = condition_box(ctx, cond, w / 2);
  EXPECT_NEAR(run_of(c, "x").line->draw_size, draw_size(11.625f, "math-it"), kTol);
  FormulaBox fits = condition_box(ctx, cond, w);
  EXPECT_NEAR(run_of(fits, "x").line->draw_size, draw_size(15.5f, "math-it"), kTol);
}

TEST_F(Typeset, PlainTextPiecesRaiseAndLower) {
  // EqRun pairs a text with a level: 0 sits on the line, 1 is raised and 2 is lowered. The raised
  // and lowered pieces are set at 13.2.
  const EqRun eq[] = {{"x", 0}, {"2", 1}, {" + a", 0}, {"n", 2}};
  FormulaBox t = eq_text_box(fonts(), eq, kInk, 1000);
  const float row = draw_size(20, "prose"), small = draw_size(13.2f, "prose");
  // The " + a" piece is split at its spaces into " ", "+ " and "a", so the box has six runs.
  ASSERT_EQ(runs(t).size(), 6u);  // x, 2, " ", "+ ", "a", n
  EXPECT_NEAR(t.height, row, kTol);
  EXPECT_NEAR(run_of(t, "x").corner.y, 0, kTol);
  EXPECT_NEAR(run_of(t, "2").corner.y, 0, kTol);
  EXPECT_NEAR(run_of(t, "2").line->draw_size, small, kTol);
  // The raised piece shares the row's top. The lowered piece ends at the row's bottom, so its top
  // is row - small.
  EXPECT_NEAR(run_of(t, "n").corner.y, row - small, kTol);
  EXPECT_NEAR(run_of(t, "2").corner.x, text_width("x", 20, "prose"), kTol);
  // Wrapped at the available width between words.
  const EqRun words[] = {{"alpha beta gamma", 0}};
  const float alpha = text_width("alpha ", 20, "prose");
  // Only "alpha " fits in its width plus 5, so each word goes on its own line. "gamma" starts the
  // third line, at x = 0 and y = 2 × row.
  FormulaBox w = eq_text_box(fonts(), words, kInk, alpha + 5);
  EXPECT_NEAR(w.height, 3 * row, kTol);
  EXPECT_NEAR(run_of(w, "gamma").corner.y, 2 * row, kTol);
  EXPECT_NEAR(run_of(w, "gamma").corner.x, 0, kTol);
}

// Whether the draw list holds the corner of a filled rectangle (a fraction's rule) at p.
bool has_rule_corner(const ImDrawList& list, ImVec2 p) {
  const ImVec2 white = ImGui::GetDrawListSharedData()->TexUvWhitePixel;
  for (const ImDrawVert& v : list.VtxBuffer)
    if (std::fabs(v.pos.x - p.x) < kTol && std::fabs(v.pos.y - p.y) < kTol && v.uv.x == white.x &&
        v.uv.y == white.y)
      return true;
  return false;
}

// One frame of the window-less context with a page window of the given width.
template <class F>
void in_frame(float width, F&& body) {
  ImGuiIO& io = ImGui::GetIO();
  // NewFrame needs a display size and a positive delta time.
  io.DisplaySize = ImVec2(1000, 800);
  io.DeltaTime = 1.0f / 60;
  ImGui::NewFrame();
  ImGui::SetNextWindowPos(ImVec2(0, 0));
  ImGui::SetNextWindowSize(ImVec2(width, 700));
  // A window without decoration at the origin, so item positions start at its content area.
  ImGui::Begin("page", nullptr, ImGuiWindowFlags_NoDecoration);
  body();
  ImGui::End();
  // EndFrame without Render. The window's draw list keeps this frame's vertices, so the tests can
  // inspect them inside body.
  ImGui::EndFrame();
}

TEST_F(Typeset, FormulaBlockAllocatesAndClips) {
  CapData cap;
  cap.math = parse(R"j(["g",[["i","x"],["o","="],["f",["n","1"],["n","2"]]]])j");
  // The formula's own layout at 21 in display, the size the block is expected to show it at.
  const FormulaBox box = layout_formula(context(), *cap.math, {21, 21, true});
  in_frame(600, [&] {
    ImDrawList* list = ImGui::GetWindowDrawList();
    const int before = list->VtxBuffer.Size;
    show_formula_block(cap, kInk);
    const ImVec2 min = ImGui::GetItemRectMin(), size = ImGui::GetItemRectSize();
    EXPECT_NEAR(size.x, box.width, kTol);
    // The block's item rectangle is the formula's box with 2 points above and 2 below.
    EXPECT_NEAR(size.y, box.height + box.depth + 4, kTol);
    EXPECT_GT(list->VtxBuffer.Size, before);
    bool clipped = false;
    for (const ImDrawCmd& cmd : list->CmdBuffer)
      clipped = clipped || (cmd.ClipRect.x == min.x - 2 && cmd.ClipRect.y == min.y - 2 &&
                            cmd.ClipRect.w == min.y + size.y + 2 && cmd.ElemCount > 0);
    EXPECT_TRUE(clipped);
    // The baseline lies 2 points plus the formula's height below the rectangle's top.
    const Rule& rule = *rules(box)[0];
    // The baseline lies 2 plus the box's height below the rectangle's top. The bar's corner must
    // appear there, moved by the rule's own offsets.
    EXPECT_TRUE(has_rule_corner(*list, ImVec2(min.x + rule.x0, min.y + 2 + box.height + rule.y0)));
  });
  // A tree that fails the check, or none, falls back to the plain text.
  cap.eq = {{"x = 1/2", 0}};
  // The first tree fails the reader's check, because "q" has no arguments, and the second is no
  // tree at all. Both must fall back to the plain text in cap.eq.
  for (std::optional<Json> math : {std::optional<Json>(parse(R"j(["g",[["q"]]])j")), std::optional<Json>()}) {
    cap.math = math;
    in_frame(600, [&] {
      show_formula_block(cap, kInk);
      // The fallback is one line of prose at 20, as wide as its text.
      EXPECT_NEAR(ImGui::GetItemRectSize().y, draw_size(20, "prose"), kTol);
      EXPECT_NEAR(ImGui::GetItemRectSize().x, text_width("x = 1/2", 20, "prose"), kTol);
    });
  }
}

TEST_F(Typeset, ConditionLineShowsTreeOrText) {
  // A condition formula containing a fraction, whose bar serves as a marker in the draw list.
  const Json tree = parse(R"j(["g",[["i","x"],["o","≠"],["f",["n","1"],["n","2"]]]])j");
  // Condition lines are laid out at 15.5 in text style.
  const FormulaBox box = layout_formula(context(), tree, {15.5f, 15.5f, false});
  in_frame(600, [&] {
    show_condition_line(kInk, IM_COL32(0, 0, 255, 255), &tree, "x ≠ 1/2");
    const ImVec2 min = ImGui::GetItemRectMin();
    EXPECT_NEAR(ImGui::GetItemRectSize().x, box.width, kTol);
    // A condition line is padded by 1 point above and below its formula, so the baseline is 1 plus
    // the box's height below the item's top.
    EXPECT_NEAR(ImGui::GetItemRectSize().y, box.height + box.depth + 2, kTol);
    const Rule& rule = *rules(box)[0];
    EXPECT_TRUE(has_rule_corner(*ImGui::GetWindowDrawList(),
                                ImVec2(min.x + rule.x0, min.y + 1 + box.height + rule.y0)));
  });
  in_frame(600, [&] {
    // With no tree, the condition line shows its text. Its width is checked against CalcTextSize
    // to within half a point.
    show_condition_line(kInk, IM_COL32(0, 0, 255, 255), nullptr, "12");
    const ImVec2 size = ImGui::GetItemRectSize();
    EXPECT_NEAR(size.x, ImGui::CalcTextSize("12").x, 0.5f);
  });
}

}  // namespace
