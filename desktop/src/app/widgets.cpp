/*
 * Layout helpers built on the toolkit's internal window state. Frame paints a filled, outlined box
 * behind whatever is drawn in its scope: it splits the draw list into two channels and narrows the
 * work area with RightEdge. Card is a Frame followed by a gap. word_wrap_end finds the line breaks
 * that wrap_words, label, link and draw_runs all share. label and link record multi-line text in a
 * file-wide rectangle that WrapRow reads to keep later items off those lines. grid lays cells out
 * in rows of n. Scoped objects must open and close within one window, because each reads and
 * writes the current window.
 */
#include "app/widgets.hpp"

#include <imgui_internal.h>

#include <algorithm>
#include <cmath>

#include "app/app.hpp"
#include "app/style.hpp"

namespace velqor {

// After an item, the cursor already sits one item spacing lower, so only the difference is added;
// with a spacing of 7, vspace(10) adds 3 and vspace(6) moves back 1.
void vspace(float h) {
  ImGuiWindow* w = ImGui::GetCurrentWindow();
  w->DC.CursorPos.y += h - ImGui::GetStyle().ItemSpacing.y;
}

// Narrows both the content and work rectangles, so the available width and wrapping end at right;
// the destructor puts back the saved edges.
RightEdge::RightEdge(float right) {
  ImGuiWindow* w = ImGui::GetCurrentWindow();
  saved_content_ = w->ContentRegionRect.Max.x;
  saved_work_ = w->WorkRect.Max.x;
  w->ContentRegionRect.Max.x = right;
  w->WorkRect.Max.x = right;
}

RightEdge::~RightEdge() {
  ImGuiWindow* w = ImGui::GetCurrentWindow();
  w->ContentRegionRect.Max.x = saved_content_;
  w->WorkRect.Max.x = saved_work_;
}

// Contents go to channel 1 and the fill to channel 0 when the Frame closes, so the box appears
// behind contents that were drawn before it.
Frame::Frame(const FrameStyle& style) : style_(style) {
  list_ = ImGui::GetWindowDrawList();
  split_.Split(list_, 2);
  split_.SetCurrentChannel(list_, 1);
  start_ = ImGui::GetCursorScreenPos();
  // The width never falls below twice the margin plus one, so the inside is at least a point wide.
  width_ = std::max(ImGui::GetContentRegionAvail().x, 2 * style.margin_x + 1);
  ImGui::BeginGroup();
  ImGui::Indent(style.margin_x);
  ImGui::SetCursorScreenPos(ImVec2(start_.x + style.margin_x, start_.y + style.margin_y));
  // The right edge keeps the contents inside the right margin.
  edge_.emplace(start_.x + width_ - style.margin_x);
}

Frame::~Frame() {
  // The right edge is restored first, before the group closes and its size is measured.
  edge_.reset();
  ImGuiWindow* w = ImGui::GetCurrentWindow();
  // The bottom is the lower of the contents' bottom and the top margin, plus the bottom margin, so
  // an empty frame is two margins tall.
  const float bottom = std::max(w->DC.CursorMaxPos.y, start_.y + style_.margin_y) + style_.margin_y;
  const ImVec2 end(start_.x + width_, bottom);
  ImGui::Unindent(style_.margin_x);
  // Stretching the cursor's extent to the box's full width and bottom makes the closed group, the
  // last item, equal to the box.
  w->DC.CursorMaxPos = ImMax(w->DC.CursorMaxPos, end);
  ImGui::EndGroup();
  split_.SetCurrentChannel(list_, 0);
  if (style_.fill) list_->AddRectFilled(start_, end, style_.fill, style_.rounding);
  if (style_.stroke) list_->AddRect(start_, end, style_.stroke, style_.rounding, 0, 1.0f);
  // Merging draws channel 0, the fill and outline, under channel 1, the contents.
  split_.Merge(list_);
}

// A Card is a Frame with its fill and border; its spacing is followed by a 10-point gap when it
// closes.
Card::Card(ImU32 fill, ImU32 border) { frame_.emplace(FrameStyle{fill, border, 10, 16, 16}); }

Card::~Card() {
  frame_.reset();
  vspace(10);
}

namespace {

// The rectangle of the last text that was wrapped onto more than one line: nothing goes beside it.
struct WrappedText {
  ImVec2 min, max;
  bool any = false;
} g_wrapped;

// Records the last item's rectangle, and whether the text drawn there had a line break.
void note_wrapped(const std::string& lines) {
  g_wrapped = {ImGui::GetItemRectMin(), ImGui::GetItemRectMax(), lines.find('\n') != std::string::npos};
}

// True only when the last item is that same recorded multi-line text, compared corner by corner.
bool after_wrapped_text() {
  const ImVec2 lo = ImGui::GetItemRectMin(), hi = ImGui::GetItemRectMax();
  return g_wrapped.any && lo.x == g_wrapped.min.x && lo.y == g_wrapped.min.y && hi.x == g_wrapped.max.x &&
         hi.y == g_wrapped.max.y;
}

}  // namespace

// The right edge is fixed when the row starts; later narrowing does not change it.
WrapRow::WrapRow() {
  right_ = ImGui::GetCursorScreenPos().x + ImGui::GetContentRegionAvail().x;
}

// Puts the next item beside the previous one when it fits before the right edge. The first item,
// an item that does not fit, and an item after multi-line text each start a new line.
void WrapRow::next(float width) {
  if (!first_ && !after_wrapped_text()) {
    const float x = ImGui::GetItemRectMax().x + ImGui::GetStyle().ItemSpacing.x;
    if (x + width <= right_) ImGui::SameLine();
  }
  first_ = false;
}

// Returns where the line starting at text should end to fit width: at a newline, after the last
// whole word, or, when no word fits and the line is not at its start, at text itself.
const char* word_wrap_end(const ImFont& font, float size, const char* text, const char* end, float width,
                          bool line_start) {
  const float scale = size / font.FontSize;
  float x = 0;
  const char* last_break = nullptr;  // the blank after the last whole word
  bool in_blank = false;
  for (const char* p = text; p < end;) {
    unsigned int c = 0;
    int n = ImTextCharFromUtf8(&c, p, end);
    // A bad byte still moves on by one, so the loop always advances.
    if (n <= 0) n = 1;
    if (c == '\n') return p;
    const float advance = font.GetCharAdvance(static_cast<ImWchar>(c)) * scale;
    if (c == ' ' || c == '\t') {
      // The break is set at the first blank of a run of blanks, never at the very start of the
      // text.
      if (!in_blank && p != text) last_break = p;
      in_blank = true;
    } else {
      in_blank = false;
      // Only non-blank characters are tested against the width, so trailing blanks may run past
      // it.
      if (x + advance > width) {
        if (last_break) return last_break;
        // Away from a line's start, returning text tells the caller to move the whole word to the
        // next line.
        if (!line_start) return text;
        // At a line's start, a word wider than the line is cut at the character that overflows,
        // keeping at least one character so the text always advances.
        return p == text ? p + n : p;
      }
    }
    x += advance;
    p += n;
  }
  return end;
}

// Breaks text into lines no wider than width at the current font. An explicit newline is kept
// once, and blanks after a wrap are dropped; for example, "ab cd" with room for "ab " becomes
// "ab\ncd".
std::string wrap_words(std::string_view text, float width) {
  const ImFont& font = *ImGui::GetFont();
  const float size = ImGui::GetFontSize();
  std::string out;
  const char* p = text.data();
  const char* end = p + text.size();
  while (p < end) {
    const char* stop = word_wrap_end(font, size, p, end, width, true);
    out.append(p, stop);
    p = stop;
    if (p == end) break;
    out += '\n';
    if (*p == '\n') {
      ++p;
      continue;
    }
    while (p < end && (*p == ' ' || *p == '\t')) ++p;
  }
  return out;
}

// Runs laid out one after the other, wrapping between words at `wrap` (a screen x).
void draw_runs(const std::vector<StyledRun>& runs, float wrap_width) {
  // Draws runs of different fonts and colours as wrapped text inside a group, then reserves the
  // lines' height with a dummy item so the layout counts them.
  ImGui::BeginGroup();
  const float left = ImGui::GetCursorScreenPos().x;
  const float right = left + wrap_width;
  float x = left;
  float line_top = ImGui::GetCursorScreenPos().y;
  float line_height = 0;
  ImDrawList* list = ImGui::GetWindowDrawList();
  // Every run shares the baseline of its line: place each piece by its font's ascent.
  struct Piece {
    float x;
    std::string_view text;
    const StyledRun* run;
    float ascent, height;
  };
  std::vector<Piece> line;
  float line_ascent = 0;
  // Draws the collected pieces with their tops shifted so all ascents meet at one baseline; the
  // line's height is the largest ascent plus the largest descent, and x returns to the left edge.
  auto flush = [&] {
    for (const Piece& p : line) {
      FontScope font(p.run->family, p.run->em);
      const float y = line_top + line_ascent - p.ascent;
      list->AddText(ImGui::GetFont(), ImGui::GetFontSize(), ImVec2(p.x, y), p.run->colour, p.text.data(),
                    p.text.data() + p.text.size());
    }
    float below = 0;
    for (const Piece& p : line) below = std::max(below, p.height - p.ascent);
    line_height = line_ascent + below;
    line_top += line_height;
    line.clear();
    line_ascent = 0;
    x = left;
  };
  for (const StyledRun& run : runs) {
    FontScope font(run.family, run.em);
    ImFont* f = ImGui::GetFont();
    const float ascent = f->Ascent * ImGui::GetFontSize() / f->FontSize, height = ImGui::GetFontSize();
    std::string_view rest = run.text;
    while (!rest.empty()) {
      const char* end =
          word_wrap_end(*f, ImGui::GetFontSize(), rest.data(), rest.data() + rest.size(), right - x, x <= left);
      // A result at the very start is either a newline at the front or a word that belongs on the
      // next line.
      if (end == rest.data()) {
        // A line break, or a word that goes to the next line.
        flush();
        while (!rest.empty() && (rest.front() == ' ' || rest.front() == '\n')) rest.remove_prefix(1);
        continue;
      }
      const std::string_view piece(rest.data(), end - rest.data());
      const float w = f->CalcTextSizeA(ImGui::GetFontSize(), FLT_MAX, 0, piece.data(), piece.data() + piece.size()).x;
      line.push_back({x, piece, &run, ascent, height});
      line_ascent = std::max(line_ascent, ascent);
      x += w;
      rest.remove_prefix(piece.size());
      // Text left in the run means the line broke inside it, so the line is finished and the
      // leading blanks and newlines are skipped.
      if (!rest.empty()) {
        flush();
        while (!rest.empty() && (rest.front() == ' ' || rest.front() == '\n')) rest.remove_prefix(1);
      }
    }
  }
  if (!line.empty()) flush();
  // The dummy item gives the group the height of all lines drawn.
  ImGui::Dummy(ImVec2(wrap_width, line_top - ImGui::GetCursorScreenPos().y));
  ImGui::EndGroup();
}

// Splits text at backticks into alternating body and symbol runs; for example, "set `x` to 2"
// gives "set " in the body font, "x" in monospace with the symbol colour, and " to 2" in the body
// font.
std::vector<StyledRun> marked_symbol_runs(std::string_view text, ImU32 colour, ImU32 symbol) {
  std::vector<StyledRun> runs;
  bool inside = false;
  size_t from = 0;
  // Allowing from to equal the size lets the loop reach a final mark and stop there.
  while (from <= text.size()) {
    size_t mark = text.find('`', from);
    // A lone mark at the end is plain text.
    if (mark != std::string_view::npos && !inside && text.find('`', mark + 1) == std::string_view::npos)
      mark = std::string_view::npos;
    const std::string_view piece = text.substr(from, mark == std::string_view::npos ? std::string_view::npos : mark - from);
    if (!piece.empty()) {
      runs.push_back(inside ? StyledRun{std::string(piece), "monospace", kMonoEm, symbol}
                            : StyledRun{std::string(piece), "proportional", kBodyEm, colour});
    }
    if (mark == std::string_view::npos) break;
    inside = !inside;
    from = mark + 1;
  }
  return runs;
}

// Measured to the work area's right edge, which RightEdge may have narrowed.
float available_line_width() {
  return ImGui::GetCurrentWindow()->WorkRect.Max.x - ImGui::GetCursorScreenPos().x;
}

// Draws text in a font and colour; only a wrapped label is recorded for WrapRow.
void label(std::string_view text, ImU32 colour, std::string_view family, float em, bool wrap) {
  FontScope font(family, em > 0 ? em : kBodyEm);
  ImGui::PushStyleColor(ImGuiCol_Text, colour);
  if (wrap) {
    const std::string lines = wrap_words(text, std::max(available_line_width(), 1.0f));
    ImGui::TextUnformatted(lines.data(), lines.data() + lines.size());
    note_wrapped(lines);
  } else {
    ImGui::TextUnformatted(text.data(), text.data() + text.size());
  }
  ImGui::PopStyleColor();
}

float label_width(std::string_view text, std::string_view family, float em) {
  FontScope font(family, em > 0 ? em : kBodyEm);
  return ImGui::CalcTextSize(text.data(), text.data() + text.size()).x;
}

// Draws the text wrapped, underlines every line while it is hovered, and returns true when it is
// clicked while hovered.
bool link(std::string_view text, ImU32 colour, std::string_view family, float em) {
  FontScope font(family, em > 0 ? em : kBodyEm);
  const std::string lines = wrap_words(text, std::max(available_line_width(), 1.0f));
  ImGui::PushStyleColor(ImGuiCol_Text, colour);
  ImGui::TextUnformatted(lines.data(), lines.data() + lines.size());
  ImGui::PopStyleColor();
  note_wrapped(lines);
  if (!ImGui::IsItemHovered()) return false;
  ImGui::SetMouseCursor(ImGuiMouseCursor_Hand);
  // Every line of the link underlined.
  const ImVec2 lo = ImGui::GetItemRectMin();
  const float line_height = ImGui::GetFontSize();
  float y = lo.y;
  // Each underline sits one font size below the top of its line, found by walking the newlines the
  // wrap inserted.
  for (size_t from = 0; from <= lines.size();) {
    const size_t to = std::min(lines.find('\n', from), lines.size());
    y += line_height;
    const float w = ImGui::CalcTextSize(lines.data() + from, lines.data() + to).x;
    ImGui::GetWindowDrawList()->AddLine(ImVec2(lo.x, y), ImVec2(lo.x + w, y), colour, 1.0f);
    from = to + 1;
  }
  return ImGui::IsMouseClicked(ImGuiMouseButton_Left);
}

// Shows the text as a tooltip when the last item is hovered, placed under the item or above it,
// and wrapped at 30 font sizes.
void tooltip(std::string_view text, ImGuiHoveredFlags flags) {
  if (!ImGui::IsItemHovered(flags)) return;
  // The toolkit puts a tooltip beside the pointer, over the item's own label (a button's): it
  // goes under the item instead, or above it where the window ends below.
  const ImVec2 lo = ImGui::GetItemRectMin(), hi = ImGui::GetItemRectMax();
  const ImGuiViewport* view = ImGui::GetMainViewport();
  const ImVec2 padding = ImGui::GetStyle().WindowPadding;
  const ImVec2 text_size =
      ImGui::CalcTextSize(text.data(), text.data() + text.size(), false, ImGui::GetFontSize() * 30.0f);
  const ImVec2 size(text_size.x + 2 * padding.x, text_size.y + 2 * padding.y);
  constexpr float gap = 4.0f;
  // The tooltip goes below when its measured height fits above the work area's bottom.
  const bool below = hi.y + gap + size.y <= view->WorkPos.y + view->WorkSize.y;
  // x follows the pointer but is clamped so the tooltip stays inside the work area; with a work
  // area of 0 to 800 and a width of 200, a pointer at 700 gives 600.
  const float x = std::clamp(ImGui::GetIO().MousePos.x, view->WorkPos.x,
                             std::max(view->WorkPos.x, view->WorkPos.x + view->WorkSize.x - size.x));
  // Above the item, a pivot y of 1 makes the given point the tooltip's bottom edge.
  ImGui::SetNextWindowPos(ImVec2(x, below ? hi.y + gap : lo.y - gap), ImGuiCond_Always,
                          ImVec2(0.0f, below ? 0.0f : 1.0f));
  // The outline colour is needed only while the tooltip window begins, so it is popped right
  // after.
  push_window_outline();
  ImGui::BeginTooltip();
  pop_window_outline();
  // The wrap width matches the one the size above was measured with.
  ImGui::PushTextWrapPos(ImGui::GetFontSize() * 30.0f);
  ImGui::TextUnformatted(text.data(), text.data() + text.size());
  ImGui::PopTextWrapPos();
  ImGui::EndTooltip();
}

// Lays out count cells in rows of n equal columns, drawing an optional head per column above each
// row's cells, with a gap after every row.
void grid(size_t count, int n, float gap, const std::function<void(size_t)>& cell,
          const std::function<void(size_t)>& head) {
  const float spacing = ImGui::GetStyle().ItemSpacing.x;
  for (size_t first = 0; first < count; first += n) {
    const ImVec2 origin = ImGui::GetCursorScreenPos();
    const float avail = ImGui::GetContentRegionAvail().x;
    // For example, 600 points available with a spacing of 8 and n of 3 gives (600 − 16) / 3, about
    // 194.7 points per column.
    const float width = (avail - spacing * static_cast<float>(n - 1)) / static_cast<float>(n);
    auto each = [&](float top, const std::function<void(size_t)>& draw) {
      float bottom = top;
      for (int k = 0; k < n && first + k < count; ++k) {
        const float x = origin.x + static_cast<float>(k) * (width + spacing);
        ImGui::SetCursorScreenPos(ImVec2(x, top));
        ImGui::BeginGroup();
        {
          // Each cell's right edge is narrowed to its column, so wrapping and available width stay
          // inside it.
          RightEdge edge(x + width);
          draw(first + k);
        }
        ImGui::EndGroup();
        bottom = std::max(bottom, ImGui::GetItemRectMax().y);
      }
      return bottom;
    };
    float top = origin.y;
    // The cells start one item spacing below the tallest head.
    if (head) top = each(top, head) + ImGui::GetStyle().ItemSpacing.y;
    const float bottom = each(top, cell);
    // The cursor moves below the tallest cell, and a zero-height dummy makes the layout count the
    // row before the gap.
    ImGui::SetCursorScreenPos(ImVec2(origin.x, bottom));
    ImGui::Dummy(ImVec2(avail, 0));
    vspace(gap);
  }
}

}  // namespace velqor
