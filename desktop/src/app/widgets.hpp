// Layout pieces the pages share on top of ImGui: framed cards that grow with their contents,
// a right edge for wrapping, rows that wrap, equal columns, links and styled labels.
#pragma once

#include <imgui.h>

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace velqor {

// Every item after this moves down by `h` from the previous item instead of the item spacing.
void vspace(float h);

// Limits the available width (and so wrapping) to end at the screen x `right` until the scope ends.
class RightEdge {
 public:
  explicit RightEdge(float right);
  ~RightEdge();
  RightEdge(const RightEdge&) = delete;
  RightEdge& operator=(const RightEdge&) = delete;

 private:
  float saved_content_ = 0;
  float saved_work_ = 0;
};

struct FrameStyle {
  ImU32 fill = 0;
  ImU32 stroke = 0;  // 1-pixel outline; 0 for none
  float rounding = 0;
  float margin_x = 0;
  float margin_y = 0;
};

// A filled, outlined frame around whatever is drawn while it lives, as wide as the available
// width. The fill goes behind the contents through a draw-list split.
class Frame {
 public:
  explicit Frame(const FrameStyle& style);
  ~Frame();
  Frame(const Frame&) = delete;
  Frame& operator=(const Frame&) = delete;

 private:
  FrameStyle style_;
  ImDrawListSplitter split_;
  ImDrawList* list_ = nullptr;
  ImVec2 start_;
  float width_ = 0;
  std::optional<RightEdge> edge_;
};

// The pages' card: card fill, border outline, radius 10, margin 16; 10 points follow it.
class Card {
 public:
  Card(ImU32 fill, ImU32 border);
  ~Card();
  Card(const Card&) = delete;
  Card& operator=(const Card&) = delete;

 private:
  std::optional<Frame> frame_;
};

// Items side by side that move to the next line when the next one would pass the right edge.
class WrapRow {
 public:
  WrapRow();
  // Call before drawing an item of this width.
  void next(float width);

 private:
  float right_ = 0;
  bool first_ = true;
};

// Where a line of `text` drawn in `font` at `size` points ends when it may be `width` wide: after
// the last whole word that fits, so that a number or a word is never split when it fits on a line
// of its own. A first word wider than the line is cut between characters when the line starts
// here (`line_start`), and otherwise moves to the next line (the result is then `text`).
const char* word_wrap_end(const ImFont& font, float size, const char* text, const char* end, float width,
                          bool line_start);
// The text with a line break in place of the blanks where it wraps at `width` in the current font.
std::string wrap_words(std::string_view text, float width);

// A piece of text in one family, size and colour.
struct StyledRun {
  std::string text;
  const char* family;
  float em;
  ImU32 colour;
};
// Runs laid out one after the other on shared baselines, wrapping between words at `wrap_width`.
void draw_runs(const std::vector<StyledRun>& runs, float wrap_width);
// Text with `symbols` between backquotes: the marks go, the symbols take the symbol style
// (monospace, `symbol` colour), the rest the body style in `colour`.
std::vector<StyledRun> marked_symbol_runs(std::string_view text, ImU32 colour, ImU32 symbol);

// From the cursor to the right edge of the current area.
float available_line_width();
// One label in a family, size and colour; wrapped at the available width unless `wrap` is false.
void label(std::string_view text, ImU32 colour, std::string_view family = "proportional", float em = 0,
           bool wrap = true);
// The label's width at that family and size, on one line.
float label_width(std::string_view text, std::string_view family = "proportional", float em = 0);
// Text in the colour that reacts to the pointer like a link, wrapped between words at the
// available width; true when clicked.
bool link(std::string_view text, ImU32 colour, std::string_view family = "proportional", float em = 0);
void tooltip(std::string_view text, ImGuiHoveredFlags flags = 0);

// Rows of `n` equal columns: `cell(i)` draws item i; `gap` points follow every row. With `head`,
// each item starts with `head(i)`, and the cells of a row start on one line below the tallest
// head of the row, so that a head that wraps does not put its cell out of line.
void grid(size_t count, int n, float gap, const std::function<void(size_t)>& cell,
          const std::function<void(size_t)>& head = nullptr);

}  // namespace velqor
