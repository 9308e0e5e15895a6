#include "app/widgets.hpp"

#include <imgui_internal.h>

#include <algorithm>
#include <cmath>

#include "app/app.hpp"

namespace velqor {

void vspace(float h) {
  ImGuiWindow* w = ImGui::GetCurrentWindow();
  w->DC.CursorPos.y += h - ImGui::GetStyle().ItemSpacing.y;
}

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

Frame::Frame(const FrameStyle& style) : style_(style) {
  list_ = ImGui::GetWindowDrawList();
  split_.Split(list_, 2);
  split_.SetCurrentChannel(list_, 1);
  start_ = ImGui::GetCursorScreenPos();
  width_ = std::max(ImGui::GetContentRegionAvail().x, 2 * style.margin_x + 1);
  ImGui::BeginGroup();
  ImGui::Indent(style.margin_x);
  ImGui::SetCursorScreenPos(ImVec2(start_.x + style.margin_x, start_.y + style.margin_y));
  edge_.emplace(start_.x + width_ - style.margin_x);
}

Frame::~Frame() {
  edge_.reset();
  ImGuiWindow* w = ImGui::GetCurrentWindow();
  const float bottom = std::max(w->DC.CursorMaxPos.y, start_.y + style_.margin_y) + style_.margin_y;
  const ImVec2 end(start_.x + width_, bottom);
  ImGui::Unindent(style_.margin_x);
  w->DC.CursorMaxPos = ImMax(w->DC.CursorMaxPos, end);
  ImGui::EndGroup();
  split_.SetCurrentChannel(list_, 0);
  if (style_.fill) list_->AddRectFilled(start_, end, style_.fill, style_.rounding);
  if (style_.stroke) list_->AddRect(start_, end, style_.stroke, style_.rounding, 0, 1.0f);
  split_.Merge(list_);
}

Card::Card(ImU32 fill, ImU32 border) { frame_.emplace(FrameStyle{fill, border, 10, 16, 16}); }

Card::~Card() {
  frame_.reset();
  vspace(10);
}

WrapRow::WrapRow() {
  right_ = ImGui::GetCursorScreenPos().x + ImGui::GetContentRegionAvail().x;
}

void WrapRow::next(float width) {
  if (!first_) {
    const float x = ImGui::GetItemRectMax().x + ImGui::GetStyle().ItemSpacing.x;
    if (x + width <= right_) ImGui::SameLine();
  }
  first_ = false;
}

void label(std::string_view text, ImU32 colour, std::string_view family, float em, bool wrap) {
  FontScope font(family, em > 0 ? em : kBodyEm);
  ImGui::PushStyleColor(ImGuiCol_Text, colour);
  if (wrap) ImGui::PushTextWrapPos(0.0f);
  ImGui::TextUnformatted(text.data(), text.data() + text.size());
  if (wrap) ImGui::PopTextWrapPos();
  ImGui::PopStyleColor();
}

float label_width(std::string_view text, std::string_view family, float em) {
  FontScope font(family, em > 0 ? em : kBodyEm);
  return ImGui::CalcTextSize(text.data(), text.data() + text.size()).x;
}

bool link(std::string_view text, ImU32 colour, std::string_view family, float em) {
  label(text, colour, family, em, false);
  if (!ImGui::IsItemHovered()) return false;
  ImGui::SetMouseCursor(ImGuiMouseCursor_Hand);
  const ImVec2 lo = ImGui::GetItemRectMin(), hi = ImGui::GetItemRectMax();
  ImGui::GetWindowDrawList()->AddLine(ImVec2(lo.x, hi.y), hi, colour, 1.0f);
  return ImGui::IsMouseClicked(ImGuiMouseButton_Left);
}

void tooltip(std::string_view text) {
  if (!ImGui::IsItemHovered()) return;
  ImGui::BeginTooltip();
  ImGui::PushTextWrapPos(ImGui::GetFontSize() * 30.0f);
  ImGui::TextUnformatted(text.data(), text.data() + text.size());
  ImGui::PopTextWrapPos();
  ImGui::EndTooltip();
}

void grid(size_t count, int n, float gap, const std::function<void(size_t)>& cell) {
  const float spacing = ImGui::GetStyle().ItemSpacing.x;
  for (size_t first = 0; first < count; first += n) {
    const ImVec2 origin = ImGui::GetCursorScreenPos();
    const float avail = ImGui::GetContentRegionAvail().x;
    const float width = (avail - spacing * static_cast<float>(n - 1)) / static_cast<float>(n);
    float bottom = origin.y;
    for (int k = 0; k < n && first + k < count; ++k) {
      const float x = origin.x + static_cast<float>(k) * (width + spacing);
      ImGui::SetCursorScreenPos(ImVec2(x, origin.y));
      ImGui::BeginGroup();
      {
        RightEdge edge(x + width);
        cell(first + k);
      }
      ImGui::EndGroup();
      bottom = std::max(bottom, ImGui::GetItemRectMax().y);
    }
    ImGui::SetCursorScreenPos(ImVec2(origin.x, bottom));
    ImGui::Dummy(ImVec2(avail, 0));
    vspace(gap);
  }
}

}  // namespace velqor
