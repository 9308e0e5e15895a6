// The formula block and condition lines of a capability page, and measuring without a window.
#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <charconv>
#include <cmath>

#include "app/widgets.hpp"
#include "fonts.hpp"
#include "math.hpp"

namespace velqor {

using qz::Json;

namespace {

constexpr float kBlockSize = 21.0f;
constexpr float kBlockSmallest = 0.7f;  // of the block size
constexpr float kConditionSize = 15.5f;
constexpr float kConditionSmallest = 11.625f;
constexpr float kSmallestWidth = 80.0f;
constexpr float kWideSpace = 0.99f;  // ems: a line may break at a space this wide
constexpr float kEqSize = 20.0f;
constexpr float kEqScriptSize = 13.2f;

std::string f32_text(float x) {
  if (std::isnan(x)) return "nan";
  char buf[32];
  auto r = std::to_chars(buf, buf + sizeof buf, x);
  return std::string(buf, r.ptr);
}

bool is_tagged(const Json& v, std::string_view tag) {
  return v.is_array() && !v.items().empty() && v.items()[0].is_string() && v.items()[0].text() == tag;
}

bool is_wide_space(const Json& item) {
  return is_tagged(item, "s") && item.items().size() > 1 && item.items()[1].is_number() &&
         item.items()[1].as_double() >= kWideSpace;
}

Json space_node(double ems) { return Json::array({Json::string("s"), Json::number(ems)}); }

// How strongly an operator separates what stands around it: a line breaks first before an
// implication, which joins two statements, then before another relation, then before a binary
// operator.
constexpr int kBreakLevels = 3;
int break_level(std::string_view op) {
  if (op == "⇒" || op == "⇔" || op == "⟹" || op == "⟺") return 0;
  return is_binary_operator(op) ? 2 : 1;
}

// Whether a row may break before item i at a level: not before a sign (an operator that follows
// another operator or starts the row).
bool breaks_before(std::span<const Json> row, size_t i, int level) {
  const Json& item = row[i];
  if (!is_tagged(item, "o") || item.items().size() < 2 || !item.items()[1].is_string()) return false;
  return break_level(item.items()[1].text()) == level && i > 0 && !is_tagged(row[i - 1], "o");
}

// The parts of a row too wide for a line, split at the level and, where still too wide, at the
// levels below it.
void split_row(const FormulaContext& ctx, const std::vector<Json>& row, int level, FormulaStyle style,
               float avail, std::vector<std::vector<Json>>& parts) {
  if (level == kBreakLevels || layout_row(ctx, row, style).width <= avail) {
    parts.push_back(row);
    return;
  }
  std::vector<Json> part;
  for (size_t i = 0; i < row.size(); ++i) {
    if (!part.empty() && breaks_before(row, i, level)) {
      split_row(ctx, part, level + 1, style, avail, parts);
      part.clear();
    }
    part.push_back(row[i]);
  }
  split_row(ctx, part, level + 1, style, avail, parts);
}

// The lines of a piece too wide for one: its parts filled greedily into lines, each operator
// it broke before opening the line it continues, as a long equation is written out by hand.
std::vector<std::vector<Json>> break_before_operators(const FormulaContext& ctx, const std::vector<Json>& piece,
                                                      FormulaStyle style, float avail) {
  std::vector<std::vector<Json>> parts;
  split_row(ctx, piece, 0, style, avail, parts);
  std::vector<std::vector<Json>> lines;
  for (std::vector<Json>& part : parts) {
    if (!lines.empty()) {
      std::vector<Json> joined = lines.back();
      joined.insert(joined.end(), part.begin(), part.end());
      if (layout_row(ctx, joined, style).width <= avail) {
        lines.back() = std::move(joined);
        continue;
      }
    }
    lines.push_back(std::move(part));
  }
  return lines;
}

// Paints a box into an allocated rectangle: the baseline `above` points plus the box's height
// below its top, clipped a little beyond it.
void allocate_and_paint(const FormulaBox& box, float width, float extra, float above, ImU32 ink) {
  ImGui::Dummy(ImVec2(width, box.height + box.depth + extra));
  if (!ImGui::IsItemVisible()) return;
  const ImVec2 min = ImGui::GetItemRectMin(), max = ImGui::GetItemRectMax();
  ImDrawList* list = ImGui::GetWindowDrawList();
  list->PushClipRect(ImVec2(min.x - 2, min.y - 2), ImVec2(max.x + 2, max.y + 2), true);
  DrawListPainter painter(*list);
  paint_formula(painter, ImVec2(min.x, min.y + above + box.height), box.items, ink);
  list->PopClipRect();
}

}  // namespace

std::variant<FormulaExtent, std::string> measure_formula(const ImFontAtlas& fonts, const Json& tree,
                                                         float size) {
  if (auto error = read_formula_node(tree)) return *error;
  const FormulaContext ctx{fonts, IM_COL32_WHITE, IM_COL32_WHITE};
  const FormulaBox box = layout_formula(ctx, tree, {size, size, true});
  if (!std::isfinite(box.width) || !std::isfinite(box.height) || !std::isfinite(box.depth) ||
      !(box.width > 0))
    return "empty or not finite: " + f32_text(box.width) + " x " + f32_text(box.height) + "+" +
           f32_text(box.depth);
  return FormulaExtent{box.width, box.height, box.depth};
}

std::vector<FormulaBox> formula_block_lines(const FormulaContext& ctx, const Json& tree, float available) {
  const float avail = std::max(available, kSmallestWidth);
  const FormulaStyle style{kBlockSize, kBlockSize, true};
  std::vector<FormulaBox> out;
  FormulaBox whole = layout_formula(ctx, tree, style);
  auto fit = [&](FormulaBox box, const Json& line) {
    if (box.width > avail) {
      const float size = kBlockSize * std::max(avail / box.width, kBlockSmallest);
      box = layout_formula(ctx, line, {size, size, true});
    }
    out.push_back(std::move(box));
  };
  const bool group = is_tagged(tree, "g") && tree.items().size() > 1 && tree.items()[1].is_array();
  if (whole.width <= avail || !group) {
    fit(std::move(whole), tree);
    return out;
  }

  // Pieces between the wide spaces; a wide space that would open a piece stays in it.
  std::vector<std::vector<Json>> pieces(1);
  for (const Json& item : tree.items()[1].items()) {
    if (is_wide_space(item) && !pieces.back().empty()) {
      pieces.emplace_back();
      continue;
    }
    pieces.back().push_back(item);
  }
  if (pieces.back().empty()) pieces.pop_back();

  std::vector<std::vector<Json>> lines;
  float used = 0;
  bool joinable = false;  // whether the last line may take the next piece
  for (auto& items : pieces) {
    Json piece = group_node(items);
    const float w = layout_formula(ctx, piece, style).width;
    if (w > avail) {
      for (auto& line : break_before_operators(ctx, items, style, avail))
        lines.push_back(std::move(line));
      joinable = false;
    } else if (joinable && kBlockSize + used + w <= avail) {
      lines.back().push_back(space_node(1.0));
      lines.back().push_back(std::move(piece));
      used += kBlockSize + w;
    } else {
      lines.push_back({std::move(piece)});
      used = w;
      joinable = true;
    }
  }
  for (auto& items : lines) {
    Json line = group_node(std::move(items));
    fit(layout_formula(ctx, line, style), line);
  }
  return out;
}

FormulaBox eq_text_box(const ImFontAtlas& fonts, std::span<const EqRun> eq, ImU32 ink, float available) {
  struct Word {
    FormulaBox box;
    int kind;
    float x;
    size_t row;
  };
  std::vector<Word> words;
  std::vector<float> row_height(1, 0.0f);
  float x = 0;
  FormulaBox out;
  for (const EqRun& piece : eq) {
    const int kind = piece.place;
    const float size = kind == 1 || kind == 2 ? kEqScriptSize : kEqSize;
    std::string_view rest = piece.text;
    while (!rest.empty()) {  // a word with its trailing spaces
      size_t end = rest.find(' ');
      if (end != std::string_view::npos) end = rest.find_first_not_of(' ', end);
      if (end == std::string_view::npos) end = rest.size();
      const std::string_view word = rest.substr(0, end);
      rest.remove_prefix(end);
      FormulaBox box = layout_text(fonts, word, "prose", size, ink);
      if (x > 0 && x + box.width > available) {
        row_height.push_back(0.0f);
        x = 0;
        if (word.find_first_not_of(' ') == std::string_view::npos) continue;
      }
      // A row is as tall as its largest text line.
      row_height.back() = std::max(row_height.back(), std::get<TextRun>(box.items[0]).line->draw_size);
      const float w = box.width;
      words.push_back({std::move(box), kind, x, row_height.size() - 1});
      x += w;
      out.width = std::max(out.width, x);
    }
  }
  std::vector<float> row_top(row_height.size(), 0.0f);
  for (size_t r = 1; r < row_top.size(); ++r) row_top[r] = row_top[r - 1] + row_height[r - 1];
  for (Word& w : words) {
    TextRun run = std::get<TextRun>(w.box.items[0]);
    const float h = run.line->draw_size, rh = row_height[w.row];
    const float y = w.kind == 1 ? 0.0f : w.kind == 2 ? rh - h : (rh - h) / 2;
    run.corner = ImVec2(w.x, row_top[w.row] + y);
    out.items.emplace_back(std::move(run));
  }
  out.height = row_top.back() + row_height.back();
  return out;
}

FormulaBox condition_box(const FormulaContext& ctx, const Json& tree, float available) {
  const float avail = std::max(available, kSmallestWidth);
  FormulaBox box = layout_formula(ctx, tree, {kConditionSize, kConditionSize, false});
  if (box.width > avail) {
    const float size = std::max(kConditionSize * avail / box.width, kConditionSmallest);
    box = layout_formula(ctx, tree, {size, size, false});
  }
  return box;
}

void show_formula_block(const CapData& cap, ImU32 ink) {
  const Json* math = cap.math ? &*cap.math : nullptr;
  const float available = ImGui::GetContentRegionAvail().x;
  ImGuiWindow* window = ImGui::GetCurrentWindow();
  window->DC.CursorMaxPos.x = std::max(window->DC.CursorMaxPos.x, window->DC.CursorPos.x + available);
  if (!math || read_formula_node(*math)) {
    const FormulaBox text = eq_text_box(*ImGui::GetIO().Fonts, cap.eq, ink, available);
    ImGui::Dummy(ImVec2(text.width, text.height));
    if (!ImGui::IsItemVisible()) return;
    DrawListPainter painter(*ImGui::GetWindowDrawList());
    paint_formula(painter, ImGui::GetItemRectMin(), text.items, ink);
    return;
  }
  const FormulaContext ctx{*ImGui::GetIO().Fonts, ink, ink};
  const std::vector<FormulaBox> lines = formula_block_lines(ctx, *math, available);
  const float spacing = ImGui::GetStyle().ItemSpacing.y;
  float widest = 0, height = -spacing;
  for (const FormulaBox& line : lines) {
    widest = std::max(widest, line.width);
    height += line.height + line.depth + 4.0f + spacing;
  }
  // Still too wide once broken and shrunk (a narrow window with a wide side panel): the block
  // scrolls sideways, so that the whole formula can be read. A line shrunk to fit may come out a
  // rounding wider than the room.
  const bool scrolls = widest > available + 0.5f;
  if (scrolls) {
    const ImVec2 size(std::max(available, 1.0f), height + ImGui::GetStyle().ScrollbarSize);
    ImGui::BeginChild("##formula-scroll", size, false,
                      ImGuiWindowFlags_HorizontalScrollbar | ImGuiWindowFlags_NoBackground);
  }
  for (const FormulaBox& line : lines)
    allocate_and_paint(line, scrolls ? line.width : std::min(line.width, available), 4.0f, 2.0f, ink);
  if (scrolls) ImGui::EndChild();
}

void show_condition_line(ImU32 ink, ImU32 marker, const Json* tree, std::string_view condition) {
  ImGui::TextColored(ImGui::ColorConvertU32ToFloat4(marker), "\u2022");
  ImGui::SameLine();
  if (!tree) {
    const std::string lines = wrap_words(condition, std::max(ImGui::GetContentRegionAvail().x, 1.0f));
    ImGui::TextUnformatted(lines.data(), lines.data() + lines.size());
    return;
  }
  const float available = ImGui::GetContentRegionAvail().x;
  const FormulaContext ctx{*ImGui::GetIO().Fonts, ink, ink};
  const FormulaBox box = condition_box(ctx, *tree, available);
  allocate_and_paint(box, std::min(box.width, std::max(available, kSmallestWidth)), 2.0f, 1.0f, ink);
}

}  // namespace velqor
