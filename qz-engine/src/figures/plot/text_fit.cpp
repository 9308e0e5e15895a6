// How much room a figure text takes in the faces the window draws it with, and where a label
// finds room: the layout rules keep the written places and move or shorten a text only where
// it would leave the figure or be drawn over another.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "qz/figures/plot.hpp"
#include "qz/runtime/utf8.hpp"

namespace qz {

namespace {

struct AdvanceRun {
  char32_t first;
  char32_t last;
  uint16_t advance;
};

struct SideBearings {
  int16_t left;
  int16_t right;
};

#include "dejavu_advances.inc"

constexpr double kUnitsPerEm = 2048;
// Ink above and below the baseline, in ems: DejaVu's ascenders and brackets reach 0.76, its
// descenders 0.236; accented capitals, which reach higher, are rare in figure texts.
constexpr double kAscent = 0.8;
constexpr double kDescent = 0.24;

template <size_t N>
std::optional<uint16_t> advance_in(const AdvanceRun (&runs)[N], char32_t c) {
  auto it = std::upper_bound(std::begin(runs), std::end(runs), c,
                             [](char32_t v, const AdvanceRun& r) { return v < r.first; });
  if (it == std::begin(runs)) return std::nullopt;
  --it;
  if (c > it->last) return std::nullopt;
  return it->advance;
}

std::optional<uint16_t> face_advance(FigureFace face, char32_t c) {
  switch (face) {
    case FigureFace::Sans: return advance_in(kSansAdvances, c);
    case FigureFace::SansBold: return advance_in(kSansBoldAdvances, c);
    case FigureFace::Mono: return advance_in(kSansMonoAdvances, c);
  }
  return std::nullopt;
}

// Where the ink of a printable ASCII character begins and ends inside its advance; other
// characters are taken to fill theirs.
SideBearings bearings(FigureFace face, char32_t c) {
  if (c < 0x21 || c > 0x7E || !face_advance(face, c)) return {0, 0};
  switch (face) {
    case FigureFace::Sans: return kSansBearings[c - 0x21];
    case FigureFace::SansBold: return kSansBoldBearings[c - 0x21];
    case FigureFace::Mono: return kSansMonoBearings[c - 0x21];
  }
  return {0, 0};
}

// The characters as SVG draws a text by default: line breaks dropped, tabs as blanks, no blank at
// either end and one for every run of blanks.
std::u32string drawn_characters(std::string_view text) {
  std::u32string out;
  for (size_t i = 0; i < text.size();) {
    char32_t c = utf8_next(text, i);
    if (c == U'\n' || c == U'\r') continue;
    if (c == U'\t') c = U' ';
    if (c == U' ' && (out.empty() || out.back() == U' ')) continue;
    out += c;
  }
  if (!out.empty() && out.back() == U' ') out.pop_back();
  return out;
}

double advance_units(FigureFace face, char32_t c) {
  if (auto a = face_advance(face, c)) return *a;
  // Fontconfig takes a missing character from another DejaVu face; the widest is a safe guess.
  std::optional<uint16_t> widest;
  for (FigureFace other : {FigureFace::Sans, FigureFace::SansBold, FigureFace::Mono})
    if (auto a = face_advance(other, c)) widest = std::max(widest.value_or(0), *a);
  return widest ? *widest : kUnitsPerEm;
}

// One text of a body as written: its attributes and escaped characters.
struct WrittenText {
  std::string_view cls, x, y, anchor, transform, font_size;
  std::string text;
};

std::string_view attribute(std::string_view tag, std::string_view name) {
  std::string key = " " + std::string(name) + "=\"";
  size_t at = tag.find(key);
  if (at == std::string_view::npos) return {};
  at += key.size();
  size_t end = tag.find('"', at);
  return end == std::string_view::npos ? std::string_view() : tag.substr(at, end - at);
}

std::optional<double> number(std::string_view s) {
  if (s.empty()) return std::nullopt;
  std::string t(s);
  char* end = nullptr;
  double v = std::strtod(t.c_str(), &end);
  if (end != t.c_str() + t.size() || !std::isfinite(v)) return std::nullopt;
  return v;
}

// The characters of escaped element text: the five entities and numeric references.
std::string unescaped(std::string_view s) {
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] != '&') {
      out += s[i];
      continue;
    }
    size_t semi = s.find(';', i);
    if (semi == std::string_view::npos) {
      out += s[i];
      continue;
    }
    std::string_view name = s.substr(i + 1, semi - i - 1);
    if (name == "amp") out += '&';
    else if (name == "lt") out += '<';
    else if (name == "gt") out += '>';
    else if (name == "quot") out += '"';
    else if (name == "apos") out += '\'';
    else if (name.size() > 1 && name[0] == '#') {
      bool hex = name[1] == 'x' || name[1] == 'X';
      long v = std::strtol(std::string(name.substr(hex ? 2 : 1)).c_str(), nullptr, hex ? 16 : 10);
      utf8_append(out, v > 0 && v < 0x110000 ? static_cast<char32_t>(v) : U'\uFFFD');
    } else {
      out.append(s.substr(i, semi + 1 - i));
    }
    i = semi;
  }
  return out;
}

TextAnchor anchor_of(std::string_view word) {
  if (word == "middle") return TextAnchor::Middle;
  if (word == "end") return TextAnchor::End;
  return TextAnchor::Start;
}

std::optional<TextBox> written_text_box(std::string_view tag, std::string_view content) {
  TextStyle style = text_style_of_class(attribute(tag, "class"), number(attribute(tag, "font-size")));
  std::string text = unescaped(content);
  TextAnchor anchor = anchor_of(attribute(tag, "text-anchor"));
  std::string_view transform = attribute(tag, "transform");
  if (!transform.empty()) {
    // Only the y-axis label is turned: "translate(X,Y) rotate(-90)", reading upwards.
    double tx = 0, ty = 0;
    std::string t(transform);
    if (std::sscanf(t.c_str(), "translate(%lf,%lf) rotate(-90)", &tx, &ty) != 2) return std::nullopt;
    TextBox along = text_box(text, style, 0, 0, anchor);
    return TextBox{tx + along.top, ty - along.right, tx + along.bottom, ty - along.left};
  }
  auto x = number(attribute(tag, "x"));
  auto y = number(attribute(tag, "y"));
  if (!x || !y) return std::nullopt;
  return text_box(text, style, *x, *y, anchor);
}

std::optional<TextBox> marker_box(std::string_view tag) {
  constexpr double kStroke = 1;  // the markers' outline reaches half of it beyond the shape; rounded up
  if (tag.starts_with("<circle")) {
    auto cx = number(attribute(tag, "cx")), cy = number(attribute(tag, "cy")), r = number(attribute(tag, "r"));
    if (!cx || !cy || !r) return std::nullopt;
    return box_around(*cx, *cy, *r + kStroke);
  }
  // A star: the corners of its path.
  std::string d(attribute(tag, "d"));
  for (char& c : d)
    if (c == 'M' || c == 'L' || c == 'Z' || c == ',') c = ' ';
  TextBox box{INFINITY, INFINITY, -INFINITY, -INFINITY};
  const char* p = d.c_str();
  for (bool is_x = true;; is_x = !is_x) {
    char* end = nullptr;
    double v = std::strtod(p, &end);
    if (end == p) break;
    p = end;
    if (is_x) box.left = std::min(box.left, v - kStroke), box.right = std::max(box.right, v + kStroke);
    else box.top = std::min(box.top, v - kStroke), box.bottom = std::max(box.bottom, v + kStroke);
  }
  if (!(box.right >= box.left)) return std::nullopt;
  return box;
}

}  // namespace

TextStyle text_style_of_class(std::string_view cls, std::optional<double> size_attribute) {
  // The figure stylesheet's text classes; a class without a size of its own takes the attribute.
  if (cls == "qzp-t") return {FigureFace::Mono, 14};
  if (cls == "qzp-l") return {FigureFace::SansBold, 15};
  if (cls == "qzp-mt") return {FigureFace::Mono, 15};  // weight 600: DejaVu Sans Mono is embedded in one weight
  if (cls == "qzp-bt") return {FigureFace::SansBold, 13};
  if (cls == "qzp-lt") return {FigureFace::Sans, 13};
  if (cls == "qzp-vt") return {FigureFace::Mono, 13};
  double size = size_attribute.value_or(12);  // the document's own size
  if (cls == "qzp-ht") return {FigureFace::Mono, size};
  return {FigureFace::Sans, size};
}

double text_width(std::string_view text, const TextStyle& style) {
  double units = 0;
  for (char32_t c : drawn_characters(text)) units += advance_units(style.face, c);
  return units * style.size / kUnitsPerEm;
}

std::string fit_text_width(std::string_view text, const TextStyle& style, double width) {
  auto fits = [&](std::string_view t) { return text_box(t, style, 0, 0, TextAnchor::Start).right <= width; };
  if (fits(text)) return std::string(text);
  static constexpr std::string_view kEllipsis = "\u2026";
  std::string head(text);
  while (!head.empty()) {
    size_t i = 0, last = 0;
    while (i < head.size()) {
      last = i;
      utf8_next(head, i);
    }
    head.erase(last);
    // No blank or separator dangles before the ellipsis.
    while (!head.empty() && std::string_view(" \t,;:").find(head.back()) != std::string_view::npos)
      head.pop_back();
    if (fits(head + std::string(kEllipsis))) break;
  }
  return head + std::string(kEllipsis);
}

TextBox text_box(std::string_view text, const TextStyle& style, double x, double baseline, TextAnchor anchor) {
  std::u32string drawn = drawn_characters(text);
  const double scale = style.size / kUnitsPerEm;
  double w = 0;
  for (char32_t c : drawn) w += advance_units(style.face, c) * scale;
  double start = anchor == TextAnchor::Start ? x : anchor == TextAnchor::Middle ? x - w / 2 : x - w;
  double ink_left = drawn.empty() ? 0 : bearings(style.face, drawn.front()).left * scale;
  double ink_right = drawn.empty() ? 0 : w - bearings(style.face, drawn.back()).right * scale;
  return {start + ink_left, baseline - kAscent * style.size, start + ink_right, baseline + kDescent * style.size};
}

TextBox box_around(double x, double y, double reach) { return {x - reach, y - reach, x + reach, y + reach}; }

bool boxes_touch(const TextBox& a, const TextBox& b, double gap) {
  return a.left < b.right + gap && b.left < a.right + gap && a.top < b.bottom + gap && b.top < a.bottom + gap;
}

bool inside_figure(const TextBox& box) {
  return box.left >= 0 && box.top >= 0 && box.right <= kFigureWidth && box.bottom <= kFigureHeight;
}

std::vector<TextBox> occupied_boxes(std::string_view body) {
  std::vector<TextBox> boxes;
  for (size_t at = body.find('<'); at != std::string_view::npos; at = body.find('<', at + 1)) {
    size_t close = body.find('>', at);
    if (close == std::string_view::npos) break;
    std::string_view tag = body.substr(at, close + 1 - at);
    std::optional<TextBox> box;
    if (tag.starts_with("<text ")) {
      size_t end = body.find("</text>", close);
      if (end == std::string_view::npos) break;
      box = written_text_box(tag, body.substr(close + 1, end - close - 1));
    } else if (tag.starts_with("<circle class=\"qzp-m\"") || tag.starts_with("<path class=\"qzp-m\"")) {
      box = marker_box(tag);
    } else if (tag.starts_with("<rect ") && attribute(tag, "width") == "12" && attribute(tag, "height") == "10") {
      auto x = number(attribute(tag, "x")), y = number(attribute(tag, "y"));
      if (x && y) box = TextBox{*x, *y, *x + 12, *y + 10};
    }
    if (box) boxes.push_back(*box);
  }
  return boxes;
}

std::optional<LabelSpot> free_label_spot(std::string_view text, const TextStyle& style,
                                         const std::vector<LabelSpot>& spots, const std::vector<TextBox>& taken) {
  constexpr double kGap = 2;
  for (const LabelSpot& s : spots) {
    TextBox box = text_box(text, style, s.x, s.y, s.anchor);
    if (!inside_figure(box)) continue;
    if (std::none_of(taken.begin(), taken.end(), [&](const TextBox& t) { return boxes_touch(box, t, kGap); }))
      return s;
  }
  return std::nullopt;
}

std::vector<LabelSpot> spots_around(double px, double py, double r, double row, const TextStyle& style) {
  const double gap = 3;
  const double above = py - r - gap - kDescent * style.size;  // baselines just clear of the mark
  const double below = py + r + gap + kAscent * style.size;
  const double line = style.size * (kAscent + kDescent) + gap;
  // Centred first on the side towards the middle of the plot area, where there is more room.
  const bool below_first = py < 161;
  std::vector<LabelSpot> spots{{px - r - gap, row, TextAnchor::End},
                               {px, below_first ? below : above, TextAnchor::Middle},
                               {px, below_first ? above : below, TextAnchor::Middle}};
  std::vector<double> rows{py + (kAscent - kDescent) / 2 * style.size, above, below};
  for (int k = 1; k <= 3; ++k) {
    rows.push_back(above - k * line);
    rows.push_back(below + k * line);
  }
  for (double y : rows) {
    spots.push_back({px + r + gap, y, TextAnchor::Start});
    spots.push_back({px - r - gap, y, TextAnchor::End});
  }
  return spots;
}

LabelSpot place_label(std::string_view text, const TextStyle& style, const LabelSpot& written,
                      const std::vector<LabelSpot>& others, std::vector<TextBox> taken, const TextBox& own) {
  if (free_label_spot(text, style, {written}, taken)) return written;
  taken.push_back(own);
  return free_label_spot(text, style, others, taken).value_or(written);
}

std::string anchor_attribute(TextAnchor anchor) {
  if (anchor == TextAnchor::Start) return std::string();
  return std::string(" text-anchor=\"") + anchor_word(anchor) + "\"";
}

const char* anchor_word(TextAnchor anchor) {
  switch (anchor) {
    case TextAnchor::Start: return "start";
    case TextAnchor::Middle: return "middle";
    case TextAnchor::End: return "end";
  }
  return "start";
}

}  // namespace qz
