// Every text of every figure of the documented inputs, measured as the window draws it (librsvg
// laying it out with the embedded DejaVu faces): none leaves its figure, none is drawn over
// another text, and none over a marker or legend swatch that it does not label.
#include <glib.h>
#include <gtest/gtest.h>
#include <librsvg/rsvg.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "compute.hpp"
#include "data.hpp"
#include "figures.hpp"
#include "search.hpp"
#include "corvane/lib.hpp"
#include "qz/figures/core.hpp"
#include "qz/figures/entry.hpp"
#include "qz/solve/entry.hpp"

namespace velqor {
namespace {

constexpr double kWidth = 520, kHeight = 340;
// Ink may touch: a shared edge or a hair of anti-aliasing is no overlap.
constexpr double kSlack = 0.5;

struct Box {
  double left = 0, top = 0, right = 0, bottom = 0;
};

bool overlap(const Box& a, const Box& b) {
  return std::min(a.right, b.right) - std::max(a.left, b.left) > kSlack &&
         std::min(a.bottom, b.bottom) - std::max(a.top, b.top) > kSlack;
}

// One element that the check measures: a text, or a mark that a text may label.
struct Item {
  bool text = false;
  std::string content;          // a text's characters, escaped as in the document
  std::optional<size_t> owner;  // of a mark: the text that labels it
  Box ink;
};

struct Placed {
  std::string svg;  // the document with an id on every measured element
  std::vector<Item> items;
};

// Gives ids to the texts, the answer markers and the legend swatches, in document order. A
// marker is labelled by a marker text right after it; a swatch by the legend text after it.
Placed tag_items(const std::string& svg) {
  Placed p;
  std::string& out = p.svg;
  size_t pos = 0;
  auto is_at = [&](size_t at, std::string_view s) { return svg.compare(at, s.size(), s) == 0; };
  for (;;) {
    size_t at = svg.find('<', pos);
    if (at == std::string::npos) break;
    out.append(svg, pos, at - pos);
    size_t close = svg.find('>', at);
    if (close == std::string::npos) break;
    std::string tag = svg.substr(at, close + 1 - at);
    const bool text = is_at(at, "<text ");
    const bool marker = is_at(at, "<circle class=\"qzp-m\"") || is_at(at, "<path class=\"qzp-m\"");
    const bool swatch = is_at(at, "<rect class=\"qzp-") &&
                        tag.find(" width=\"12\" height=\"10\"") != std::string::npos &&
                        is_at(close + 1, "<text class=\"qzp-lt\"");
    if (text || marker || swatch) {
      const size_t space = tag.find(' ');
      tag.insert(space, " id=\"qzcheck-" + std::to_string(p.items.size()) + "\"");
      Item item;
      item.text = text;
      if (text) {
        size_t end = svg.find("</text>", close);
        item.content = svg.substr(close + 1, end - close - 1);
      } else if ((marker && is_at(close + 1, "<text class=\"qzp-mt\"")) || swatch) {
        item.owner = p.items.size() + 1;
      }
      p.items.push_back(std::move(item));
    }
    out += tag;
    pos = close + 1;
  }
  out.append(svg, pos, std::string::npos);
  return p;
}

struct GObjectUnref {
  void operator()(void* p) const { g_object_unref(p); }
};

// The ink boxes as librsvg lays the document out with the window's fonts; the texts' rotation
// and anchoring included. False when the document does not read.
bool measure(Placed& p) {
  // Drawing once puts the window's font map on this thread, which librsvg's layout reads (the
  // tests run on one thread, so no drawing can run beside this).
  static const bool fonts = rasterize_svg(
      R"(<svg xmlns="http://www.w3.org/2000/svg" width="4" height="4"><text y="3">a</text></svg>)", false, 1.0f)
                                .has_value();
  if (!fonts) return false;
  GError* error = nullptr;
  std::unique_ptr<RsvgHandle, GObjectUnref> handle(
      rsvg_handle_new_from_data(reinterpret_cast<const guint8*>(p.svg.data()), p.svg.size(), &error));
  if (error) g_error_free(error);
  if (!handle) return false;
  const RsvgRectangle viewport{0, 0, kWidth, kHeight};
  for (size_t i = 0; i < p.items.size(); ++i) {
    const std::string id = "#qzcheck-" + std::to_string(i);
    RsvgRectangle ink{}, logical{};
    if (!rsvg_handle_get_geometry_for_layer(handle.get(), id.c_str(), &viewport, &ink, &logical, &error)) {
      if (error) g_error_free(error);
      return false;
    }
    p.items[i].ink = {ink.x, ink.y, ink.x + ink.width, ink.y + ink.height};
  }
  return true;
}

std::string describe(const Item& item) {
  const Box& b = item.ink;
  std::string what = item.text ? "\"" + item.content + "\"" : std::string("a mark");
  char where[96];
  std::snprintf(where, sizeof where, " [%.1f, %.1f]-[%.1f, %.1f]", b.left, b.top, b.right, b.bottom);
  return what + where;
}

// What is wrong with the figure's texts; empty when nothing is.
std::vector<std::string> text_faults(const std::string& svg) {
  Placed p = tag_items(svg);
  if (!measure(p)) return {"the document does not read"};
  std::vector<std::string> faults;
  for (size_t i = 0; i < p.items.size(); ++i) {
    const Item& a = p.items[i];
    if (!a.text) continue;
    const Box& b = a.ink;
    if (b.right <= b.left) continue;  // nothing drawn
    if (b.left < -kSlack || b.top < -kSlack || b.right > kWidth + kSlack || b.bottom > kHeight + kSlack)
      faults.push_back(describe(a) + " leaves the figure");
    for (size_t j = 0; j < p.items.size(); ++j) {
      const Item& o = p.items[j];
      if (j == i || (o.text && j < i) || o.owner == i || o.ink.right <= o.ink.left) continue;
      if (overlap(a.ink, o.ink)) faults.push_back(describe(a) + " is drawn over " + describe(o));
    }
  }
  return faults;
}

const qz::Pack& package() { return corvane::native_table(); }

qz::FigureBudget::Clock::time_point frozen_clock() { return {}; }

// One documented set of inputs: the form filled as the window fills it.
struct Case {
  std::string key;
  std::string what;
  std::vector<std::pair<std::string, qz::Json>> inputs;  // empty: the worked example
  bool example = false;
};

std::vector<Case> documented_cases() {
  std::vector<Case> cases;
  for (const qz::Procedure& p : package().procedures) cases.push_back({p.key, "the worked example", {}, true});
  for (const qz::Json& form : package().forms) {
    const qz::Json* key = form.find("key");
    const qz::Json* inputs = form.find("inputs");
    if (!key || !inputs || !inputs->is_object()) continue;
    auto add = [&](const qz::Json& asked, const qz::Json& values) {
      Case c{key->text(), asked.find("q") ? asked.find("q")->text() : values.dump(), {}, false};
      for (const auto& [name, value] : values.members()) c.inputs.emplace_back(name, value);
      cases.push_back(std::move(c));
    };
    add(form, *inputs);
    // Its variants: the same question with other numbers.
    if (const qz::Json* checks = form.find("checks"))
      for (const qz::Json& v : checks->items())
        if (const qz::Json* values = v.find("inputs"); values && values->is_object()) add(v, *values);
  }
  return cases;
}

// The figures' SVG documents of one case, computed as the window computes them, with a clock
// that never runs out so that every machine draws the same figures. A smaller evaluation budget
// stands for a slow machine: fewer samples, other shapes.
std::vector<qz::Figure> case_figures(const Case& c, std::optional<uint64_t> budget = std::nullopt) {
  std::optional<CapabilityForm> form = capability_form(c.key);
  if (!form) return {};
  if (!c.example) {
    for (FormField& f : form->fields) {
      f.value.clear();
      f.value_unit.clear();
      for (const auto& [name, value] : c.inputs)
        if (name == f.symbol) {
          ReadInput in = read_input_value(name, value);
          f.value = in.value;
          f.value_unit = in.unit;
        }
    }
  }
  qz::FigureClockScope clock(&frozen_clock);
  const ComputedAnswer answer = compute_capability(package(), &model_data(0), *form);
  if (!answer.solved) return {};
  auto parsed = qz::json_parse(answer.request);
  qz::FigureRequest request = read_figures_request(package(), std::get<qz::Json>(parsed));
  if (budget) request.budget = budget;
  std::vector<qz::Figure> figures = qz::render_figures(request);
  qz::answer_cache_slot()->reset();
  return figures;
}

std::vector<std::string> capability_keys() {
  std::vector<std::string> keys;
  for (const qz::Procedure& p : package().procedures) keys.push_back(p.key);
  return keys;
}

// ---- the check itself, on made-up documents ----

std::string document(std::string_view body) {
  return std::string(R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 520 340" width="520" height="340" )"
                     R"(font-family="system-ui, sans-serif" font-size="12"><style>)") +
         qz::figure_stylesheet() + "</style>" + std::string(body) + "</svg>";
}

TEST(FigureTextCheck, FindsEachKindOfFault) {
  struct Row {
    const char* body;
    size_t faults;
  };
  const Row rows[] = {
      {R"(<text class="qzp-mt" x="96" y="20">short</text>)", 0},
      // 47 monospaced characters from x 96 run past 520.
      {R"(<text class="qzp-mt" x="96" y="20">discriminant = -4;  nature = two complex conjugate</text>)", 1},
      {R"(<text class="qzp-t" x="4" y="200" text-anchor="end">-1.5</text>)", 1},
      {R"~(<text class="qzp-l" transform="translate(16,161.0) rotate(-90)" text-anchor="middle">)~"
       R"(MMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMM</text>)", 1},
      {R"~(<text class="qzp-l" transform="translate(16,161.0) rotate(-90)" text-anchor="middle">)~"
       R"(Imaginary part</text>)", 0},
      {R"(<text class="qzp-t" x="200" y="100">1</text><text class="qzp-mt" x="190" y="102">x4 = 1</text>)", 1},
      {R"(<text class="qzp-t" x="200" y="100">1</text><text class="qzp-mt" x="190" y="130">x4 = 1</text>)", 0},
      // A marker and its own label, then a label over another marker.
      {R"(<circle class="qzp-m" cx="200" cy="100" r="6"/><text class="qzp-mt" x="209" y="92">x1 = 2</text>)", 0},
      {R"(<circle class="qzp-m" cx="230" cy="90" r="6"/><text class="qzp-mt" x="400" y="92">x1</text>)"
       R"(<circle class="qzp-m" cx="200" cy="100" r="6"/><text class="qzp-mt" x="209" y="92">x2 = 2</text>)", 1},
      // A legend swatch belongs to its own text only.
      {R"(<rect class="qzp-b" x="300" y="28" width="12" height="10"/><text class="qzp-lt" x="316" y="37">a</text>)", 0},
      {R"(<rect class="qzp-b" x="300" y="28" width="12" height="10"/><text class="qzp-lt" x="316" y="37">a</text>)"
       R"(<text class="qzp-mt" x="290" y="38">over</text>)", 2},
  };
  for (const Row& r : rows) EXPECT_EQ(text_faults(document(r.body)).size(), r.faults) << r.body;
}

// ---- the figures of every documented input ----

class DocumentedFigureText : public testing::TestWithParam<std::string> {};

TEST_P(DocumentedFigureText, StaysInsideAndApart) {
  static const std::vector<Case> cases = documented_cases();
  size_t asked = 0, checked = 0;
  for (const Case& c : cases) {
    if (c.key != GetParam()) continue;
    ++asked;
    for (std::optional<uint64_t> budget : {std::optional<uint64_t>(), std::optional<uint64_t>(12)})
      for (const qz::Figure& f : case_figures(c, budget)) {
        ++checked;
        for (const std::string& fault : text_faults(f.svg))
          ADD_FAILURE() << c.what << (budget ? " (12 evaluations)" : "") << ", " << f.title << ": " << fault;
      }
  }
  EXPECT_GT(asked, 0u);
  EXPECT_GT(checked, 0u);  // every worked example has figures
}

INSTANTIATE_TEST_SUITE_P(Capabilities, DocumentedFigureText, testing::ValuesIn(capability_keys()),
                         [](const testing::TestParamInfo<std::string>& info) { return info.param; });

// x⁴ + 1: four roots on the unit circle's diagonals, two of them near the right edge.
TEST(ComplexRootsFigureText, LabelsOfXToTheFourthPlusOneStayInside) {
  const qz::Json one = qz::Json::number(int64_t{1}), zero = qz::Json::number(int64_t{0});
  Case c{"quartic_roots", "x^4 + 1", {{"a", one}, {"b", zero}, {"c", zero}, {"d", zero}, {"e", one}}, false};
  bool drawn = false;
  for (const qz::Figure& f : case_figures(c)) {
    if (f.title.rfind("The roots in the complex plane", 0) != 0) continue;
    drawn = true;
    for (const char* label : {"x1 = ", "x2 = ", "x3 = ", "x4 = "}) EXPECT_NE(f.svg.find(label), std::string::npos);
    for (const std::string& fault : text_faults(f.svg)) ADD_FAILURE() << fault;
  }
  EXPECT_TRUE(drawn);
}

}  // namespace
}  // namespace velqor
