// The formula typesetter: formula trees of the display data laid out into boxes of positioned
// text runs and strokes, painted through an abstract painter, and the widgets that show them.
#pragma once

#include <imgui.h>

#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "data.hpp"
#include "qz/solve/json.hpp"

namespace velqor {

// ---- formula trees ----

// A JSON array: a tag text, then the node's arguments. The layout walks the JSON itself.
using FormulaNode = qz::Json;

// Checks that a value is a well-formed formula tree: nothing when it is, else the text of the
// first failure (depth first, arguments in order).
std::optional<std::string> read_formula_node(const qz::Json& value);

// The "g" node over a list of nodes.
FormulaNode group_node(std::vector<FormulaNode> nodes);

// Whether an "o" node's text is a binary operator such as + or −; any other operator is a
// relation such as = or ≤, spaced a little wider.
bool is_binary_operator(std::string_view text);

// ---- boxes ----

// Lengths are points of the toolkit; y grows downwards; a box's origin is the left end of its
// baseline.
struct FormulaStyle {
  float size = 0;
  float base_size = 0;  // scripts and limits never fall below half of it
  bool display_style = false;
};

// One line of text laid out in a family, size and colour; shared, never copied.
struct TextLine {
  std::string text;
  const ImFont* font = nullptr;
  float draw_size = 0;  // the toolkit's size for the font
  ImU32 colour = 0;
  float width = 0;
  float baseline = 0;  // from the line's top
};

struct TextRun {
  std::shared_ptr<const TextLine> line;
  ImVec2 corner;  // top-left
};
struct Rule {
  float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};
struct Polyline {
  std::vector<ImVec2> points;
  float width = 0;
};
struct Dot {
  ImVec2 centre;
  float radius = 0;
};
struct Ring {
  ImVec2 centre;
  float radius = 0;
  float width = 0;
};
using FormulaItem = std::variant<TextRun, Rule, Polyline, Dot, Ring>;

struct FormulaBox {
  std::vector<FormulaItem> items;  // in painting order
  float width = 0;
  float height = 0;  // above the baseline
  float depth = 0;   // below the baseline
  bool single_italic = false;  // the box of an "i" node of one character
};

struct FormulaContext {
  const ImFontAtlas& fonts;
  ImU32 ink = 0;        // formula text and strokes
  ImU32 prose_ink = 0;  // "t" nodes
};

// ---- layout ----

FormulaBox layout_formula(const FormulaContext& ctx, const qz::Json& node, FormulaStyle style);
// One line in a family ("prose" is the interface's proportional family) at an em size.
FormulaBox layout_text(const ImFontAtlas& fonts, std::string_view text, std::string_view family,
                       float size, ImU32 colour);
// Moves the child's items into the parent at the offset; the parent's width is left as it is.
void place_box(FormulaBox& parent, FormulaBox&& child, float dx, float dy);

FormulaBox layout_row(const FormulaContext& ctx, std::span<const qz::Json> items, FormulaStyle style);
FormulaBox layout_fraction(const FormulaContext& ctx, const qz::Json& numerator,
                           const qz::Json& denominator, bool rule, FormulaStyle style);
FormulaBox layout_root(const FormulaContext& ctx, const qz::Json& radicand, const qz::Json* index,
                       FormulaStyle style);
FormulaBox layout_scripts(const FormulaContext& ctx, const qz::Json& base, const qz::Json* sub,
                          const qz::Json* sup, FormulaStyle style);
FormulaBox layout_big_operator(const FormulaContext& ctx, std::string_view op, const qz::Json* lower,
                               const qz::Json* upper, FormulaStyle style);
FormulaBox layout_accent(const FormulaContext& ctx, std::string_view name, const qz::Json& body,
                         FormulaStyle style);
FormulaBox layout_delimited(const ImFontAtlas& fonts, ImU32 ink, std::string_view open,
                            std::string_view close, FormulaBox&& body, float size);
FormulaBox layout_fence(const ImFontAtlas& fonts, ImU32 ink, std::string_view text, float top,
                        float bottom, float size);
std::vector<ImVec2> paren_points(float top_y, float bottom_y, float width, bool opening);
FormulaBox layout_matrix(const FormulaContext& ctx, const qz::Json& rows, std::string_view open,
                         std::string_view close, std::string_view align, float size, float base_size);

// ---- painting ----

// Where painted shapes go: the window's draw list, or a recorder in tests.
class FormulaPainter {
 public:
  virtual ~FormulaPainter() = default;
  virtual void text(ImVec2 corner, const TextLine& line) = 0;
  virtual void rect_filled(ImVec2 min, ImVec2 max, ImU32 colour) = 0;
  virtual void polyline(std::span<const ImVec2> points, float width, ImU32 colour) = 0;
  virtual void disc(ImVec2 centre, float radius, ImU32 colour) = 0;
  virtual void circle(ImVec2 centre, float radius, float width, ImU32 colour) = 0;
};

class DrawListPainter final : public FormulaPainter {
 public:
  explicit DrawListPainter(ImDrawList& list) : list_(list) {}
  void text(ImVec2 corner, const TextLine& line) override;
  void rect_filled(ImVec2 min, ImVec2 max, ImU32 colour) override;
  void polyline(std::span<const ImVec2> points, float width, ImU32 colour) override;
  void disc(ImVec2 centre, float radius, ImU32 colour) override;
  void circle(ImVec2 centre, float radius, float width, ImU32 colour) override;

 private:
  ImDrawList& list_;
};

// One shape per item at the item's coordinates plus the origin. Text keeps the colour it was laid
// out in; empty text and strokes of no width draw nothing.
void paint_formula(FormulaPainter& painter, ImVec2 origin, const std::vector<FormulaItem>& items,
                   ImU32 colour);

// ---- widgets and measuring ----

struct FormulaExtent {
  float width = 0;
  float height = 0;
  float depth = 0;
};

// Lays a tree out in display style at `size` without drawing it: its extents, or the reader's
// error, or an error for a box that is empty or not finite.
std::variant<FormulaExtent, std::string> measure_formula(const ImFontAtlas& fonts,
                                                         const qz::Json& tree, float size);

// The lines of a capability's formula block for an available width (at least 80 is used): the
// whole tree when it fits, else its pieces between wide spaces filled greedily into lines; a piece
// too wide for a line is broken before its implications, then its other relations, then its
// binary operators. A line still too wide is shrunk (to at most 0.7 of the size).
std::vector<FormulaBox> formula_block_lines(const FormulaContext& ctx, const qz::Json& tree,
                                            float available);
// The box of a condition's tree for an available width: shrunk to fit, down to 0.75 of the size.
FormulaBox condition_box(const FormulaContext& ctx, const qz::Json& tree, float available);

// The plain formula text laid out from its top-left corner (height is the whole extent, depth 0):
// runs at 20 points, raised ones at 13.2 aligned to the top of their row, lowered ones to its
// bottom, wrapped between words at the available width.
FormulaBox eq_text_box(const ImFontAtlas& fonts, std::span<const EqRun> eq, ImU32 ink, float available);

// The capability's formula in the current window across its whole width, in the ink; its plain
// text when it has no readable tree. Lines still too wide once broken and shrunk scroll sideways.
void show_formula_block(const CapData& cap, ImU32 ink);
// A bullet in the marker colour, then the condition's tree (checked by the caller; nullptr when it
// has none or it failed) or its text.
void show_condition_line(ImU32 ink, ImU32 marker, const qz::Json* tree, std::string_view condition);

}  // namespace velqor
