/*
 * Tests the desktop figure pipeline in layers. First come the text rewrites that clamp far
 * numbers, clip far polylines and swap greys for dark mode, and the conversion of premultiplied
 * pixels to straight ones. Then SVG documents are rasterized at a scale with the embedded fonts,
 * and figure requests are read into key, inputs, target, budget and time. Last, real figures of
 * each worked example are built through build_figures, which consults the calling thread's
 * last-answer cache. The tests that fill or plant that slot hold a CacheGuard so it is empty again
 * when they end. Rasters are judged through small helpers that read one pixel, count opaque pixels
 * or count differing pixels.
 */
#include "figures.hpp"

#include <gtest/gtest.h>
#include <stb_truetype.h>

#include <array>
#include <cstring>
#include <filesystem>
#include <cmath>
#include <cstdlib>
#include <latch>
#include <limits>
#include <string>
#include <thread>
#include <vector>

#include "compute.hpp"
#include "data.hpp"
#include "qz/solve/entry.hpp"
#include "qz/runtime/value.hpp"

namespace velqor {

// The sans and mono faces' bytes, declared here because the font test measures glyphs straight
// from them with stb_truetype.
std::string_view font_sans();
std::string_view font_sans_mono();

namespace {

// The package every test here solves and reads requests with; build_figures is handed the table
// function itself rather than this reference.
const qz::Pack& package() { return corvane::native_table(); }

// Takes the Json alternative of the parse result without checking; std::get throws
// bad_variant_access if the text does not parse, so callers pass only well-formed JSON.
qz::Json parse(std::string_view text) { return std::get<qz::Json>(qz::json_parse(text)); }

// Wraps a body in a bare svg root with no stylesheet; the default size is the window's 520 by 340,
// and callers pass other width/height or a viewBox to test sizing.
std::string document(std::string_view body, std::string_view size = R"(width="520" height="340")") {
  return std::string(R"(<svg xmlns="http://www.w3.org/2000/svg" )") + std::string(size) + ">" + std::string(body) +
         "</svg>";
}

// Reads one RGBA pixel from row-major, four-byte pixels with no bounds check, so x and y must lie
// inside the raster. The row index is widened to size_t before multiplying. For example, (30, 30)
// in a 1040-wide raster reads bytes (30 * 1040 + 30) * 4 = 124920 to 124923.
std::array<int, 4> pixel(const Raster& r, uint32_t x, uint32_t y) {
  const uint8_t* p = &r.pixels[(static_cast<size_t>(y) * r.width + x) * 4];
  return {p[0], p[1], p[2], p[3]};
}

// Counts pixels whose alpha byte, the fourth of each group, starting at index 3, is non-zero; even
// a faint anti-aliased edge counts.
size_t opaque_pixels(const Raster& r) {
  size_t n = 0;
  for (size_t i = 3; i < r.pixels.size(); i += 4) n += r.pixels[i] != 0;
  return n;
}

// Counts pixels whose four bytes differ anywhere. Rasters of different sizes give SIZE_MAX instead
// of reading past the smaller one, so a 'greater than' expectation passes and an 'equals 0'
// expectation fails.
size_t differing_pixels(const Raster& a, const Raster& b) {
  if (a.width != b.width || a.height != b.height) return std::numeric_limits<size_t>::max();
  size_t n = 0;
  for (size_t i = 0; i < a.pixels.size(); i += 4) n += std::memcmp(&a.pixels[i], &b.pixels[i], 4) != 0;
  return n;
}

// The document with every <text> element taken out.
std::string without_text(std::string svg) {
  // Each pass erases from the first remaining '<text' through its '</text>', whose length is 7. A
  // '<text' with no closing tag ends the loop and keeps the rest as it is.
  for (size_t at; (at = svg.find("<text")) != std::string::npos;) {
    size_t end = svg.find("</text>", at);
    if (end == std::string::npos) break;
    svg.erase(at, end + 7 - at);
  }
  return svg;
}

// ---- the rewrite ----

TEST(FormatCoord, FixedTwoDecimalsWithoutTrailingZeros) {
  // Expected texts from CPython: ('%.2f' % v).rstrip('0').rstrip('.')
  const std::pair<double, const char*> cases[] = {
      {4.5, "4.5"},     {100.0, "100"},    {0.001, "0"},   {4.52, "4.52"},  {-3.14159, "-3.14"},
      {2.675, "2.67"},  {12.345, "12.35"}, {0.125, "0.12"}, {-0.001, "-0"}, {1e20, "100000000000000000000"},
      {99999.995, "99999.99"}, {-100000.0, "-100000"}, {0.0, "0"},
  };
  // Each case is a rounding edge. 2.675 gives 2.67 because the double lies just below it, and
  // 0.125 is an exact half that rounds to even, 0.12. -0.001 keeps its sign as "-0", and 1e20 is
  // written out in full, not in exponent form.
  for (const auto& [value, text] : cases) EXPECT_EQ(format_coord(value), text) << value;
}

// A finite token beyond ±100000 is pulled to the limit and an infinite one becomes 0. A token
// already in range keeps its exact spelling ("12.50", "007"), and "1e-999" and malformed tokens
// come back untouched.
TEST(ClampNumber, OnlyFarAndInfiniteNumbersChange) {
  const std::pair<const char*, const char*> cases[] = {
      {"2e6", "100000"},   {"-2e6", "-100000"}, {"1e999", "0"},         {"-1e999", "0"},
      {"100000", "100000"}, {"100000.5", "100000"}, {"-100001", "-100000"}, {"+3e5", "100000"},
      {"12.50", "12.50"},  {"007", "007"},     {"1e-999", "1e-999"},   {"1e", "1e"},
      {".", "."},          {"-", "-"},         {"1.2.3", "1.2.3"},     {"", ""},
  };
  for (const auto& [token, text] : cases) EXPECT_EQ(clamp_number(token), text) << token;
}

// Only the numbers change; commas, spaces and names such as 'translate(' pass through byte for
// byte, and '5e-9' stays as written because it is within range.
TEST(ClampNumbers, EachNumberOfATextOnItsOwn) {
  const std::pair<const char*, const char*> cases[] = {
      {"0 0 2e6 1e999", "0 0 100000 0"},
      {"1,2e6", "1,100000"},
      {"3-4e6", "3-100000"},  // the sign cannot extend "3", so it stays as a separator
      {"1e+9,-1E+9", "100000,-100000"},
      {"5e-9 7", "5e-9 7"},
      {"translate(2e6)", "translate(100000)"},
      {"abc", "abc"},
      {"", ""},
  };
  for (const auto& [text, expected] : cases) EXPECT_EQ(clamp_numbers(text), expected) << text;
}

// Only a polyline of absolute M and L pairs is clipped, and the expected cuts keep the window from
// -4000 to 4520 on each axis. The segment (5000,0) to (0,10) re-enters at x = 4520, at t = 480 /
// 5000 = 0.096, so y = 0.96, and a move to that point starts the next piece. Anything else, such
// as a Z, relative commands, a leading bare number or an unpaired coordinate, gets only number
// clamping.
TEST(PathData, FarPolylinesAreClippedOthersKept) {
  const std::pair<const char*, const char*> cases[] = {
      {"M0,0 L10000,10", "M0,0 L4520,4.52"},
      {"M0,0 L1e4,1e1", "M0,0 L4520,4.52"},
      {"M0,0 10000,10", "M0,0 L4520,4.52"},  // further pairs of a move are lines
      {"M-10000,100 L10000,100", "M-4000,100 L4520,100"},
      // Back in from the right edge: the pen is elsewhere, so a move comes first.
      {"M0,0 L5000,0 L0,10", "M0,0 L4520,0 M4520,0.96 L0,10"},
      // (0,-5000) lies outside; the line enters at y = -4000, x = 10000 / 5010.
      {"M0-5000L10,10", "M2,-4000 L10,10"},
      {"M5000,5000 L6000,6000", "M0,0"},
      {"M0,0 L-5000,-5000 L-6000,-6000", "M0,0 L-4000,-4000"},
      // Not a polyline of absolute moves and lines: only the numbers are clamped.
      {"M0,0 L10000,10 Z", "M0,0 L10000,10 Z"},
      {"M0,0 l2e6,0", "M0,0 l100000,0"},
      {"10 M0,0 L5000,0", "10 M0,0 L5000,0"},
      {"M0,0 L5000", "M0,0 L5000"},
      {"M0,0\nL2e6,0", "M0,0\nL100000,0"},
      // An infinite coordinate cannot be clipped; clamping puts it at 0.
      {"M0,0 L1e999,0", "M0,0 L0,0"},
      // Within ±3000 the text stays byte for byte.
      {"M 0 0 L 10.50,20  L-3000,3000", "M 0 0 L 10.50,20  L-3000,3000"},
      {"", ""},
  };
  for (const auto& [d, expected] : cases) EXPECT_EQ(rewrite_path_data(d), expected) << d;
}

// prepare_svg clamps coordinate attributes such as width, x, points, d, cx, cy and r when a plain
// space precedes the name inside a tag. stroke-width, font-size and data-x keep far values, and
// neither a tab before the name nor an attribute outside a tag is matched. An unterminated value
// is left alone while complete values before it in the same tag still change, and text between
// tags is never rewritten.
TEST(SvgRewrite, OnlyCoordinateAttributesAfterABlank) {
  const std::pair<const char*, const char*> cases[] = {
      {R"(<rect width="2e6" x="1e999"/>)", R"(<rect width="100000" x="0"/>)"},
      {R"(<polyline points="0,0 2e6,-3e6"/>)", R"(<polyline points="0,0 100000,-100000"/>)"},
      {R"(<path d="M0,0 L10000,10"/>)", R"(<path d="M0,0 L4520,4.52"/>)"},
      {R"(<circle cx="1" cy="-2e5" r="3e5"/>)", R"(<circle cx="1" cy="-100000" r="100000"/>)"},
      {R"(<line stroke-width="2e6" x1="5"/>)", R"(<line stroke-width="2e6" x1="5"/>)"},
      {R"(<rect data-x="2e6" font-size="2e6"/>)", R"(<rect data-x="2e6" font-size="2e6"/>)"},
      {"<rect\twidth=\"2e6\"/>", "<rect\twidth=\"2e6\"/>"},
      {R"(width="2e6")", R"(width="2e6")"},
      {R"(<rect width="2e6)", R"(<rect width="2e6)"},
      {R"(<rect x="2e6" width="2e6)", R"(<rect x="100000" width="2e6)"},
      {R"(<text x="5" y="2e6">x="2e6"</text>)", R"(<text x="5" y="100000">x="2e6"</text>)"},
  };
  for (const auto& [svg, expected] : cases) EXPECT_EQ(prepare_svg(svg, false), expected) << svg;
}

// With dark set, each of the three lowercase greys is replaced wherever it occurs: in a style
// sheet, in an attribute with an alpha suffix kept, or repeated back to back. Uppercase spellings
// and other colours are not matched, and without dark the text comes back unchanged.
TEST(SvgRewrite, DarkModeSwapsTheThreeGreysEverywhere) {
  const std::pair<const char*, const char*> cases[] = {
      {"<style>.a{fill:#85828f}.b{fill:#7f7c8a}</style>", "<style>.a{fill:#b4b1bf}.b{fill:#b9b6c4}</style>"},
      {R"(<rect fill="#8a8794" stroke="#8a879455"/>)", R"(<rect fill="#a19eac" stroke="#a19eac55"/>)"},
      {R"(<rect fill="#8A8794" stroke="#e0306f"/>)", R"(<rect fill="#8A8794" stroke="#e0306f"/>)"},
      {"#85828f#85828f", "#b4b1bf#b4b1bf"},
  };
  for (const auto& [svg, expected] : cases) {
    EXPECT_EQ(prepare_svg(svg, true), expected) << svg;
    EXPECT_EQ(prepare_svg(svg, false), svg);
  }
}

// Each colour is multiplied by 255, divided by alpha with rounding and capped at 255, and alpha
// zero gives all zeros. For 0x40204060, alpha is 64: red 32 gives 127.5, rounded to 128; green 64
// gives 255; blue 96 gives 382.5, capped at 255.
TEST(StraightAlpha, PremultipliedPixelsComeOutStraight) {
  struct Case {
    uint32_t argb;
    std::array<uint8_t, 4> rgba;
  };
  const Case cases[] = {
      {0x80800000, {255, 0, 0, 128}},   // half-transparent pure red
      {0xff102030, {0x10, 0x20, 0x30, 255}},
      {0x00050505, {0, 0, 0, 0}},       // fully transparent, whatever the colour bytes
      {0x03010000, {85, 0, 0, 3}},      // 1 * 255 / 3 = 85
      {0x02010000, {128, 0, 0, 2}},     // 127.5 rounds up
      {0x64c80000, {255, 0, 0, 100}},   // a colour above its alpha is limited
      {0x40204060, {128, 255, 255, 64}},
  };
  for (const Case& c : cases) {
    uint32_t word = c.argb;
    // Input and output are the same four bytes, so the expected results hold only if each word is
    // read before its bytes are written.
    straight_rgba(&word, 1, reinterpret_cast<uint8_t*>(&word));  // in place, as the raster does
    std::array<uint8_t, 4> got;
    std::memcpy(got.data(), &word, 4);
    EXPECT_EQ(got, c.rgba) << std::hex << c.argb;
  }
}

// ---- drawing ----

TEST(Rasterize, SizeIsTheDocumentTimesTheScaleWithinLimits) {
  // One document size and scale with the raster size they must give.
  struct Case {
    std::string size;
    float scale;
    uint32_t width, height;
  };
  // Each side is the document size times the scale, rounded up, then held between 1 and 4096. So
  // 10.2 becomes 11, 3000 at 2x is cut to 4096, and a zero, negative or NaN scale gives 1 by 1,
  // while infinity gives the 4096 limit. Without width and height the viewBox supplies the size.
  const Case cases[] = {
      {R"(width="520" height="340")", 1.0f, 520, 340},
      {R"(width="520" height="340")", 2.0f, 1040, 680},
      {R"(width="3000" height="340")", 2.0f, 4096, 680},
      {R"(width="10.2" height="5")", 1.0f, 11, 5},
      {R"(viewBox="0 0 300 200")", 1.0f, 300, 200},
      {R"(width="10" height="10")", 0.0f, 1, 1},
      {R"(width="10" height="10")", -1.0f, 1, 1},
      {R"(width="10" height="10")", std::nanf(""), 1, 1},
      {R"(width="10" height="10")", std::numeric_limits<float>::infinity(), 4096, 4096},
  };
  for (const Case& c : cases) {
    std::optional<Raster> r = rasterize_svg(document("", c.size), false, c.scale);
    ASSERT_TRUE(r) << c.size << " at " << c.scale;
    EXPECT_EQ(r->width, c.width) << c.size << " at " << c.scale;
    EXPECT_EQ(r->height, c.height) << c.size << " at " << c.scale;
    // Four bytes per pixel with no row padding.
    EXPECT_EQ(r->pixels.size(), size_t{c.width} * c.height * 4);
  }
}

// Empty, non-XML, unterminated and unbalanced documents each give no raster at all, not an empty
// image.
TEST(Rasterize, UnreadableDocumentsGiveNoRaster) {
  for (const char* svg : {"", "not xml at all", "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"5\"",
                          "<svg xmlns=\"http://www.w3.org/2000/svg\"><rect></svg>"})
    EXPECT_FALSE(rasterize_svg(svg, false, 1.0f)) << svg;
}

// At scale 2 each document unit covers two pixels, so the red rect at x 10 to 20 fills pixels 20
// to 39, and (19,19) and (40,40) lie just outside it.
TEST(Rasterize, PixelsAreStraightRgbaAtTheScale) {
  std::optional<Raster> r = rasterize_svg(
      document(R"(<rect x="10" y="10" width="10" height="10" fill="#ff0000"/>)"
               R"(<rect x="40" y="10" width="10" height="10" fill="#00ff00" fill-opacity="0.5"/>)"
               R"(<rect x="70" y="10" width="10" height="10" fill="#85828f"/>)"),
      false, 2.0f);
  ASSERT_TRUE(r);
  EXPECT_EQ(pixel(*r, 30, 30), (std::array<int, 4>{255, 0, 0, 255}));
  EXPECT_EQ(pixel(*r, 19, 19), (std::array<int, 4>{0, 0, 0, 0}));
  EXPECT_EQ(pixel(*r, 39, 39), (std::array<int, 4>{255, 0, 0, 255}));  // the rect's last pixel at 2x
  EXPECT_EQ(pixel(*r, 40, 40), (std::array<int, 4>{0, 0, 0, 0}));
  // The half-opaque green shows the pixels come out straight: green stays 255 and only alpha drops
  // to about 128.
  std::array<int, 4> half = pixel(*r, 90, 30);
  EXPECT_EQ(half[1], 255);
  EXPECT_EQ(half[0] + half[2], 0);
  EXPECT_NEAR(half[3], 128, 1);
  // (150,30) is document x 75, inside the grey rect, which light mode draws in its own colour.
  EXPECT_EQ(pixel(*r, 150, 30), (std::array<int, 4>{0x85, 0x82, 0x8f, 255}));

  // Drawn dark, the same grey comes out as the replacement that prepare_svg's dark swap gives it.
  std::optional<Raster> dark = rasterize_svg(document(R"(<rect width="10" height="10" fill="#85828f"/>)"), true, 1.0f);
  ASSERT_TRUE(dark);
  EXPECT_EQ(pixel(*dark, 5, 5), (std::array<int, 4>{0xb4, 0xb1, 0xbf, 255}));
}

// The 1e300 path is clipped and the -1e999 x becomes 0 with its width clamped, so both shapes
// still reach the canvas. The line covers row 170 from pixel 0 to 519, the rect covers row 310,
// and row 100 stays empty.
TEST(Rasterize, FarCoordinatesStillDraw) {
  // A line far beyond any sensible range is clipped to its visible part and drawn.
  std::optional<Raster> r = rasterize_svg(
      document(R"(<path d="M-1e300,170 L1e300,170" stroke="#000000" stroke-width="4"/>)"
               R"(<rect x="-1e999" y="300" width="2e6" height="20" fill="#0000ff"/>)"),
      false, 1.0f);
  ASSERT_TRUE(r);
  EXPECT_EQ(pixel(*r, 0, 170), (std::array<int, 4>{0, 0, 0, 255}));
  EXPECT_EQ(pixel(*r, 519, 170), (std::array<int, 4>{0, 0, 0, 255}));
  EXPECT_EQ(pixel(*r, 260, 310), (std::array<int, 4>{0, 0, 255, 255}));
  EXPECT_EQ(pixel(*r, 260, 100)[3], 0);
}

// At 2x the document is 6000 pixels wide. The raster is cut to 4096 pixels rather than scaled, so
// only document x 0 to 2048 is drawn.
TEST(Rasterize, AWideDocumentIsCutOffNotShrunk) {
  std::optional<Raster> r = rasterize_svg(
      document(R"(<rect width="100" height="10" fill="#ff0000"/><rect x="2900" width="100" height="10" fill="#ff0000"/>)",
               R"(width="3000" height="10")"),
      false, 2.0f);
  ASSERT_TRUE(r);
  EXPECT_EQ(r->width, 4096u);
  EXPECT_EQ(pixel(*r, 199, 5)[3], 255);  // unshrunk: the first rect still ends at 200
  EXPECT_EQ(pixel(*r, 201, 5)[3], 0);
  EXPECT_EQ(pixel(*r, 4095, 5)[3], 0);  // x 2048 of the document; the second rect is cut off
}

// References outside the document: none of them may be drawn (nor, see the strace check
// registered beside this test, opened).
TEST(FigureIsolation, ExternalReferencesDrawNothing) {
  // Each body points outside the document: a file, a URL, a relative file, an external use, a CSS
  // import or a paint server in another file. rasterize_svg may refuse the document or draw it,
  // but no pixel may end up opaque.
  const char* bodies[] = {
      R"(<image href="file:///etc/passwd" width="520" height="340"/>)",
      R"(<image xmlns:xlink="http://www.w3.org/1999/xlink" xlink:href="file:///nonexistent-velqor-probe/a.png" width="520" height="340"/>)",
      R"(<image href="http://127.0.0.1:9/velqor-probe.png" width="520" height="340"/>)",
      R"(<image href="nonexistent-velqor-probe.png" width="520" height="340"/>)",
      R"(<use href="file:///nonexistent-velqor-probe/b.svg#r"/>)",
      R"(<style>@import url("file:///nonexistent-velqor-probe/c.css");</style>)",
      R"x(<rect width="520" height="340" fill="url(file:///nonexistent-velqor-probe/d.svg#g)"/>)x",
  };
  for (const char* body : bodies) {
    std::optional<Raster> r = rasterize_svg(document(body), false, 1.0f);
    EXPECT_TRUE(!r || opaque_pixels(*r) == 0) << body;
  }
  // An external entity is never read, so nothing of it is drawn.
  const std::string entity =
      R"(<?xml version="1.0"?><!DOCTYPE svg [<!ENTITY secret SYSTEM "file:///etc/passwd">]>)" +
      document(R"(<text x="10" y="30" font-size="20">&secret;</text>)");
  // The entity is used as text, so had its contents been substituted, glyphs would show as opaque
  // pixels.
  std::optional<Raster> r = rasterize_svg(entity, false, 1.0f);
  EXPECT_TRUE(!r || opaque_pixels(*r) == 0);
}

// The ink box of a line of text in one face, from the face's own metrics.
struct InkBox {
  // Horizontal extent only, in pixels. Both functions start it at 1e9 and -1e9 so that the first
  // glyph or pixel sets it, and an empty text leaves it crossed.
  double left, right;
};

// Lays the text out from the face bytes. For each char, the glyph box is scaled from font units to
// pixels at the em size and offset by the pen, and the pen then moves by the scaled advance. No
// kerning is added, and each char is looked up as a single codepoint.
InkBox expected_ink(std::string_view face, std::string_view text, float em, float x) {
  const auto* data = reinterpret_cast<const unsigned char*>(face.data());
  stbtt_fontinfo info;
  EXPECT_TRUE(stbtt_InitFont(&info, data, stbtt_GetFontOffsetForIndex(data, 0)));
  const float s = stbtt_ScaleForMappingEmToPixels(&info, em);
  double pen = x;
  InkBox box{1e9, -1e9};
  for (char c : text) {
    int advance = 0, lsb = 0, x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    stbtt_GetCodepointHMetrics(&info, c, &advance, &lsb);
    stbtt_GetCodepointBox(&info, c, &x0, &y0, &x1, &y1);
    box.left = std::min(box.left, pen + x0 * s);
    box.right = std::max(box.right, pen + x1 * s);
    pen += advance * s;
  }
  return box;
}

// Scans every pixel and keeps columns with alpha of at least 128, so faint fringes are ignored;
// right is one past the last such column, matching the glyph boxes' right edge.
InkBox drawn_ink(const Raster& r) {
  InkBox box{1e9, -1e9};
  for (uint32_t y = 0; y < r.height; ++y)
    for (uint32_t x = 0; x < r.width; ++x)
      if (pixel(r, x, y)[3] >= 128) {
        box.left = std::min<double>(box.left, x);
        box.right = std::max<double>(box.right, x + 1);
      }
  return box;
}

// Draws 'MHW mhw 0123' at 40 px in several families and compares the rasters. Sans, mono and
// weight 600 must each differ in more than 1000 pixels, and every generic or unknown family must
// match its face pixel for pixel.
TEST(FigureFonts, TextIsSetInTheEmbeddedFaces) {
  // A failed draw returns an empty Raster: opaque_pixels gives 0 and differing_pixels gives
  // SIZE_MAX, so the later checks fail instead of reading out of range.
  auto line = [](std::string_view family_attribute, std::string_view weight = "normal") {
    std::optional<Raster> r = rasterize_svg(
        document(std::string(R"(<text x="10" y="60" font-size="40" font-weight=")") + std::string(weight) + "\" " +
                 std::string(family_attribute) + ">MHW mhw 0123</text>"),
        false, 1.0f);
    EXPECT_TRUE(r) << family_attribute;
    return r ? *r : Raster{};
  };
  const Raster sans = line(R"(font-family="DejaVu Sans")");
  const Raster mono = line(R"(font-family="DejaVu Sans Mono")");
  EXPECT_GT(opaque_pixels(sans), 1000u);
  EXPECT_GT(differing_pixels(sans, mono), 1000u);
  EXPECT_GT(differing_pixels(sans, line(R"(font-family="DejaVu Sans")", "600")), 1000u);

  // The generic names, the engine's lists and a missing family, onto the three faces.
  for (const char* family : {"", R"(font-family="sans-serif")", R"(font-family="serif")",
                             R"(font-family="system-ui, sans-serif")", R"(font-family="NoSuchFace")"})
    EXPECT_EQ(differing_pixels(line(family), sans), 0u) << family;
  for (const char* family : {R"(font-family="monospace")", R"(font-family="ui-monospace,Menlo,Consolas,monospace")"})
    EXPECT_EQ(differing_pixels(line(family), mono), 0u) << family;

  // The drawn width agrees with the faces' own metrics.
  for (const auto& [raster, face] : {std::pair{&sans, font_sans()}, std::pair{&mono, font_sans_mono()}}) {
    // Tolerances are 2 px on the left edge and 3 px on the right edge against the stb_truetype
    // layout.
    InkBox want = expected_ink(face, "MHW mhw 0123", 40, 10);
    InkBox got = drawn_ink(*raster);
    EXPECT_NEAR(got.left, want.left, 2.0);
    EXPECT_NEAR(got.right, want.right, 3.0);
  }
}

// The fonts are set up on first use; a fresh process lets eight threads race for that.
TEST(FigureFontsDeathTest, ConcurrentFirstUseBuildsOnce) {
  // The old style is saved here and restored after EXPECT_EXIT. Under 'threadsafe' the child runs
  // the test binary afresh, so the font set-up done by earlier tests in this process has not yet
  // happened in the child.
  const std::string style = GTEST_FLAG_GET(death_test_style);
  GTEST_FLAG_SET(death_test_style, "threadsafe");  // the child starts afresh, nothing built yet
  auto race = [] {
    const std::string svg = document(R"(<text x="10" y="60" font-size="30">Concurrent 8</text>)"
                                     R"(<circle cx="300" cy="150" r="60" fill="#18a874"/>)");
    // The latch holds all eight threads until each has arrived, so their first rasterize_svg calls
    // start together and compete for the one-time font set-up.
    std::latch start(8);
    std::vector<std::optional<Raster>> out(8);
    std::vector<std::thread> threads;
    for (int i = 0; i < 8; ++i)
      threads.emplace_back([&, i] {
        start.arrive_and_wait();
        out[i] = rasterize_svg(svg, false, 1.0f);
      });
    for (auto& t : threads) t.join();
    // Every thread's raster must equal the first, and the first must have more than 1000 drawn
    // pixels.
    bool same = out[0] && opaque_pixels(*out[0]) > 1000;
    for (const auto& r : out) same = same && r && r->pixels == out[0]->pixels;
    // Built once: each face was put into memory once.
    int faces = 0;
    // Counts open descriptors whose link names a memfd beginning with DejaVuSans; any count other
    // than three fails.
    for (const auto& fd : std::filesystem::directory_iterator("/proc/self/fd")) {
      std::error_code ec;
      faces += std::filesystem::read_symlink(fd.path(), ec).string().starts_with("/memfd:DejaVuSans");
    }
    // The verdict leaves as the exit code, since EXPECT_EXIT judges only how the child ended.
    std::exit(same && faces == 3 ? 0 : 1);
  };
  EXPECT_EXIT(race(), testing::ExitedWithCode(0), "");
  GTEST_FLAG_SET(death_test_style, style);
}

// ---- the figures of an answer ----

TEST(FiguresRequest, BudgetOnlyAsPlainDigits) {
  // The budget is taken only from a JSON integer from 0 to UINT64_MAX. A decimal, a negative,
  // exponent form, a string, null or a value one past UINT64_MAX leaves it unset.
  const std::pair<const char*, std::optional<uint64_t>> cases[] = {
      {"250", 250},      {"0", 0},          {"18446744073709551615", UINT64_MAX},
      {"400.0", {}},     {"-5", {}},        {"1e2", {}},
      {"\"250\"", {}},   {"null", {}},      {"18446744073709551616", {}},
  };
  for (const auto& [text, budget] : cases) {
    qz::FigureRequest r = read_figures_request(package(), parse(std::string(R"({"budget":)") + text + "}"));
    EXPECT_EQ(r.budget, budget) << text;
  }
}

TEST(FiguresRequest, TimeOnlyWhenFiniteAndPositive) {
  // ms is kept only when it is a finite number above zero. 1e999 overflows to infinity and 1e-400
  // underflows to zero, so both are dropped, and so is a string.
  const std::pair<const char*, std::optional<double>> cases[] = {
      {"12.5", 12.5}, {"3", 3.0}, {"0", {}}, {"-1", {}}, {"1e999", {}}, {"1e-400", {}}, {"\"5\"", {}},
  };
  for (const auto& [text, ms] : cases) {
    qz::FigureRequest r = read_figures_request(package(), parse(std::string(R"({"ms":)") + text + "}"));
    EXPECT_EQ(r.ms, ms) << text;
  }
}

TEST(FiguresRequest, InputsKeyAndTarget) {
  qz::FigureRequest r =
      read_figures_request(package(), parse(R"({"key":"what_percent","inputs":{"b":"2","a":"1"},"target":"p"})"));
  EXPECT_EQ(r.key, "what_percent");
  EXPECT_EQ(r.target, "p");
  // Inputs keep the object's written order, b before a, not a sorted one.
  ASSERT_EQ(r.inputs.size(), 2u);
  EXPECT_EQ(r.inputs[0].first, "b");
  EXPECT_EQ(r.inputs[1].first, "a");

  // Malformed parts do not reject the request. A non-string key becomes empty and a null target
  // means no target. An inputs array gives one pair per element: an empty name where the first
  // item is not a string, and null where the value is missing or the element is not an array.
  r = read_figures_request(package(), parse(R"({"key":5,"inputs":[["a",1],[2,"x"],["b"],7],"target":null})"));
  EXPECT_EQ(r.key, "");
  EXPECT_FALSE(r.target);
  ASSERT_EQ(r.inputs.size(), 4u);
  const char* names[] = {"a", "", "b", ""};
  for (size_t i = 0; i < 4; ++i) EXPECT_EQ(r.inputs[i].first, names[i]);
  EXPECT_TRUE(r.inputs[0].second.is_integer() && r.inputs[0].second.as_integer() == 1);
  EXPECT_TRUE(r.inputs[1].second.is_text() && r.inputs[1].second.as_text() == "x");
  EXPECT_TRUE(r.inputs[2].second.is_json() && r.inputs[2].second.as_json().is_null());
  EXPECT_TRUE(r.inputs[3].second.is_json() && r.inputs[3].second.as_json().is_null());

  std::string many = R"({"inputs":{)";
  // Seventy inputs are offered and only the first 64 are kept, so the last kept is i63.
  for (int i = 0; i < 70; ++i) many += (i ? ",\"i" : "\"i") + std::to_string(i) + "\":" + std::to_string(i);
  r = read_figures_request(package(), parse(many + "}}"));
  ASSERT_EQ(r.inputs.size(), 64u);
  EXPECT_EQ(r.inputs.back().first, "i63");
}

// Leaves the calling thread's last-answer cache as it found it: empty.
struct CacheGuard {
  // Runs on every way out of a test, including an early return from a failed ASSERT, so a planted
  // entry never reaches the next test on this thread.
  ~CacheGuard() { qz::answer_cache_slot()->reset(); }
};

// read_figures_request attaches the slot's outcome and step count only when the slot's key equals
// request_cache_key of the request being read.
TEST(FiguresRequest, CachedAnswerOnlyForTheSameRequest) {
  CacheGuard guard;
  const qz::Json request = parse(R"({"key":"what_percent","inputs":{"part":"20","whole":"80"},"target":null})");
  EXPECT_FALSE(read_figures_request(package(), request).cached);

  qz::Outcome solved;
  solved.outcome = "SOLVED";
  *qz::answer_cache_slot() = qz::CachedAnswer{solved, qz::request_cache_key(request), 77};
  std::optional<std::pair<qz::Outcome, uint64_t>> cached = read_figures_request(package(), request).cached;
  ASSERT_TRUE(cached);
  EXPECT_EQ(cached->second, 77u);
  EXPECT_EQ(cached->first.outcome, "SOLVED");

  // Budget and time are not part of the key; the inputs, their order and the target are.
  EXPECT_TRUE(read_figures_request(
                  package(), parse(R"({"key":"what_percent","inputs":{"part":"20","whole":"80"},"target":null,"budget":9})"))
                  .cached);
  // A changed value, swapped input order, a set target or another capability each give a different
  // key.
  for (const char* other : {R"({"key":"what_percent","inputs":{"part":"20","whole":"81"},"target":null})",
                            R"({"key":"what_percent","inputs":{"whole":"80","part":"20"},"target":null})",
                            R"({"key":"what_percent","inputs":{"part":"20","whole":"80"},"target":"p"})",
                            R"({"key":"percent_of","inputs":{"part":"20","whole":"80"},"target":null})"})
    EXPECT_FALSE(read_figures_request(package(), parse(other)).cached) << other;
  // Reading never takes the entry away.
  EXPECT_TRUE(qz::answer_cache_slot()->has_value());
}

// Empty text, bad JSON, a cut-off object, non-object JSON and an unknown capability all yield an
// empty list, not an error.
TEST(BuildFigures, NoFiguresWithoutAReadableRequest) {
  for (const char* request : {"", "not json", "{\"key\":", "[]", "5", R"({"key":"no_such_capability","inputs":{}})"})
    EXPECT_TRUE(build_figures(&corvane::native_table, request, false, 1.0f).empty()) << request;
}

// The request of a capability's worked example, its inputs in the package's order.
qz::Json example_request(const qz::Procedure& proc) {
  // caps.at throws for a procedure without example data. Inputs follow proc.inputs' order with the
  // unit appended after a space, so the value 20 with unit m gives "20 m", and symbols without an
  // example value are left out.
  const CapData& cap = model_data(0).caps.at(proc.key);
  qz::Json inputs = qz::Json::object();
  for (const qz::InputSpec& in : proc.inputs)
    if (auto it = cap.example.find(in.symbol); it != cap.example.end()) {
      std::string text = it->second.value;
      if (!it->second.unit.empty()) text += " " + it->second.unit;
      inputs.set(in.symbol, qz::Json::string(text));
    }
  return qz::Json::object({{"key", qz::Json::string(proc.key)}, {"inputs", inputs}, {"target", qz::Json::null()}});
}

// Converts the request's inputs into solver pairs in order. find("inputs") is dereferenced without
// a check, so the request must have inputs, as example_request's always do.
qz::InputPairs engine_inputs(const qz::Json& request) {
  qz::InputPairs out;
  for (const auto& [name, value] : request.find("inputs")->members()) out.emplace_back(name, qz::json_to_input(value));
  return out;
}

// The engine stops drawing after 250 ms of wall-clock time, which a test cannot move from here:
// these tests compare no two engine runs and ask only for the first figure, which takes
// milliseconds even on a loaded machine.

TEST(BuildFigures, UsesTheCachedAnswerOfItsOwnRequest) {
  CacheGuard guard;
  const qz::Procedure& proc = *qz::find_capability(package().procedures, "what_percent");
  const qz::Json request = example_request(proc);
  qz::Outcome answer;
  qz::solve(answer, package(), proc.key, engine_inputs(request), std::nullopt);
  ASSERT_EQ(answer.outcome, "SOLVED");

  // A planted answer that no solve of these inputs gives: the figures draw it only when it was
  // cached for exactly this request.
  qz::Outcome planted = answer;
  // 987654 replaces the main value and every listed value, so a caption reading '= 9.877e+05' can
  // only come from the planted answer.
  for (auto& v : planted.values) v.value = qz::Json::number(int64_t{987654});
  planted.value = 987654.0;
  // Plants the answer under the key of cached_for but builds from the real request; the planted
  // caption appears only when the two keys match.
  auto shows_planted = [&](const qz::Json& cached_for) {
    *qz::answer_cache_slot() = qz::CachedAnswer{planted, qz::request_cache_key(cached_for), 1};
    const std::vector<FigureView> views = build_figures(&corvane::native_table, request.dump(), false, 1.0f);
    EXPECT_FALSE(views.empty());
    bool shown = false;
    for (const FigureView& v : views) shown = shown || v.caption.find("= 9.877e+05") != std::string::npos;
    return shown;
  };
  EXPECT_TRUE(shows_planted(request));
  qz::Json other = request;
  other.set("target", qz::Json::string("zz"));
  EXPECT_FALSE(shows_planted(other));
  other = request;
  other.set("budget", qz::Json::number(int64_t{9}));  // not part of the key
  EXPECT_TRUE(shows_planted(other));
}

// The window's call: dark colours at scale 2. The view keeps the engine's SVG text, so that a
// theme switch can draw it again in the other colours.
TEST(BuildFigures, DarkFiguresKeepTheirText) {
  const qz::Procedure& proc = *qz::find_capability(package().procedures, "what_percent");
  const std::vector<FigureView> dark = build_figures(&corvane::native_table, example_request(proc).dump(), true, 2.0f);
  ASSERT_FALSE(dark.empty());
  for (const FigureView& v : dark) {
    ASSERT_TRUE(v.raster);
    // The kept text still holds the light grey, so the dark swap happens only when drawing and is
    // never stored.
    EXPECT_NE(v.svg.find("#85828f"), std::string::npos);
    // Scale 2 doubles the 520 by 340 document.
    EXPECT_EQ(v.raster->width, 1040u);
    EXPECT_EQ(v.raster->height, 680u);
    std::optional<Raster> again = rasterize_svg(v.svg, true, 2.0f);
    std::optional<Raster> light = rasterize_svg(v.svg, false, 2.0f);
    ASSERT_TRUE(again && light);
    EXPECT_EQ(again->pixels, v.raster->pixels);
    // Redrawing the kept text dark must reproduce the view's pixels exactly, while light colours
    // must change more than 100 pixels.
    EXPECT_GT(differing_pixels(*light, *v.raster), 100u);
  }
}

// One test parameter per procedure, and the key also names the test instance, so each key must be
// a valid gtest name.
std::vector<std::string> capability_keys() {
  std::vector<std::string> keys;
  for (const qz::Procedure& p : package().procedures) keys.push_back(p.key);
  return keys;
}

class WorkedExampleFigures : public testing::TestWithParam<std::string> {};

TEST_P(WorkedExampleFigures, DrawAt520By340WithText) {
  CacheGuard guard;
  const qz::Procedure& proc = *qz::find_capability(package().procedures, GetParam());
  const qz::Json request = example_request(proc);
  // Solved and cached as the computation of the answer leaves it, with its work count.
  qz::Outcome answer;
  // The step counter is read before and after the solve; the difference is stored with the cached
  // answer as its work count.
  const uint64_t before = qz::work_steps();
  qz::solve(answer, package(), proc.key, engine_inputs(request), std::nullopt);
  const uint64_t steps = qz::work_steps() - before;
  ASSERT_EQ(answer.outcome, "SOLVED") << answer.message;
  *qz::answer_cache_slot() = qz::CachedAnswer{answer, qz::request_cache_key(request), steps};

  const std::vector<FigureView> views = build_figures(&corvane::native_table, request.dump(), false, 1.0f);
  ASSERT_FALSE(views.empty());
  for (const FigureView& v : views) {
    SCOPED_TRACE(v.slug);
    EXPECT_FALSE(v.title.empty());
    ASSERT_TRUE(v.raster);
    EXPECT_EQ(v.raster->width, 520u);
    EXPECT_EQ(v.raster->height, 340u);
    // At least a 200th of the pixels, 884 of 176800, must be drawn.
    EXPECT_GT(opaque_pixels(*v.raster), 520u * 340u / 200);
    // Text pixels: the same document without its text elements draws differently.
    std::optional<Raster> bare = rasterize_svg(without_text(v.svg), false, 1.0f);
    ASSERT_TRUE(bare);
    EXPECT_GT(differing_pixels(*v.raster, *bare), 100u);
  }
}

// One instance per capability key, named after the key.
INSTANTIATE_TEST_SUITE_P(Capabilities, WorkedExampleFigures, testing::ValuesIn(capability_keys()),
                         [](const testing::TestParamInfo<std::string>& info) { return info.param; });

}  // namespace
}  // namespace velqor
