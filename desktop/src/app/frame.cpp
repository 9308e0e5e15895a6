// The frame: job results, the palette, the keyboard shortcuts and the window's layout.
#include <GLFW/glfw3.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <cmath>
#include <string_view>

#include "app/app.hpp"
#include "app/page_rules.hpp"
#include "app/pages.hpp"
#include "app/style.hpp"
#include "fonts.hpp"

namespace velqor {

namespace {

constexpr const char* kSideId = "##velqor-side";
constexpr const char* kCentralId = "##velqor-central";

// A press of the key in this frame, taken out of the input so that no widget sees it and the
// held key does not come back as a new press.
bool consume_press(int key) {
  ImGuiIO& io = ImGui::GetIO();
  if (!ImGui::IsKeyPressed(key, true)) return false;
  io.KeysDown[key] = false;
  io.KeysDownDuration[key] = -1.0f;
  return true;
}

}  // namespace

FrameKeys read_frame_keys() {
  ImGuiContext& g = *ImGui::GetCurrentContext();
  const ImGuiIO& io = g.IO;
  FrameKeys keys;
  if (io.KeyCtrl) keys.ctrl_k = consume_press(GLFW_KEY_K);
  keys.focus_held = g.ActiveId != 0 && g.ActiveId == g.InputTextState.ID;
  if (io.KeyCtrl) {
    bool main_enter = ImGui::IsKeyPressed(GLFW_KEY_ENTER, false);
    bool pad_enter = ImGui::IsKeyPressed(GLFW_KEY_KP_ENTER, false);
    bool any = consume_press(GLFW_KEY_ENTER);
    any = consume_press(GLFW_KEY_KP_ENTER) || any;
    keys.ctrl_enter = any && (main_enter || pad_enter);
  } else {
    keys.enter = ImGui::IsKeyPressed(GLFW_KEY_ENTER, false) || ImGui::IsKeyPressed(GLFW_KEY_KP_ENTER, false);
  }
  return keys;
}

bool LayoutWatch::settled() {
  ImGuiContext& g = *ImGui::GetCurrentContext();
  std::vector<Window> now;
  bool stale = false;
  for (ImGuiWindow* w : g.Windows) {
    if (!w->Active) continue;
    // The contents as this frame drew them; the toolkit laid the frame out for w->ContentSize,
    // the previous frame's. A window that skipped its items (collapsed, clipped) keeps its sizes.
    ImVec2 reach = w->ContentSize;
    if (!w->SkipItems) {
      if (w->ContentSizeExplicit.x == 0) reach.x = IM_FLOOR(w->DC.CursorMaxPos.x - w->DC.CursorStartPos.x);
      if (w->ContentSizeExplicit.y == 0) reach.y = IM_FLOOR(w->DC.CursorMaxPos.y - w->DC.CursorStartPos.y);
    }
    if (reach.x != w->ContentSize.x || reach.y != w->ContentSize.y) stale = true;
    now.push_back({w->ID, w->Pos.x, w->Pos.y, w->Size.x, w->Size.y, reach.x, reach.y, w->ScrollbarX, w->ScrollbarY,
                   w->Hidden});
  }
  const bool same = now == last_;
  last_ = std::move(now);
  return same && !stale;
}

namespace {

// A fixed panel window: no title, not moved or resized by the toolkit, never raised over others.
bool begin_panel(const char* id, ImVec2 pos, ImVec2 size, ImU32 fill, ImU32 stroke, float stroke_width,
                 ImVec2 padding) {
  ImGui::SetNextWindowPos(pos, ImGuiCond_Always);
  ImGui::SetNextWindowSize(size, ImGuiCond_Always);
  ImGui::PushStyleColor(ImGuiCol_WindowBg, fill);
  ImGui::PushStyleColor(ImGuiCol_Border, stroke);
  ImGui::PushStyleVar(ImGuiStyleVar_WindowRounding, 0.0f);
  ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, stroke_width);
  ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, padding);
  const ImGuiWindowFlags flags = ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove |
                                 ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoBringToFrontOnFocus |
                                 ImGuiWindowFlags_NoScrollWithMouse;
  bool open = ImGui::Begin(id, nullptr, flags);
  ImGui::PopStyleVar(3);
  ImGui::PopStyleColor(2);
  return open;
}

}  // namespace

void App::update(AppContext& ctx) {
  take_messages(*this, ctx);
  const Palette pal = palette(dark);
  handle_shortcuts(*this, ctx, read_frame_keys());

  const ImGuiViewport* vp = ImGui::GetMainViewport();
  const ImVec2 origin = vp->WorkPos;
  const ImVec2 full = vp->WorkSize;

  // Top panel: as tall as its contents were in the last frame.
  const float top_h = std::clamp(panels.top_height, std::min(20.0f, full.y), std::max(full.y, 1.0f));
  if (begin_panel("##velqor-top", origin, ImVec2(full.x, top_h), pal.panel, pal.border, 1.0f,
                  ImVec2(14.0f, 9.0f))) {
    draw_top_bar(pal.accent, *this, ctx);
    panels.top_height = ImGui::GetCursorPos().y - ImGui::GetStyle().ItemSpacing.y + 9.0f;
  }
  ImGui::End();

  // Side panel, resized by dragging its right edge. The edge is handled here rather than by a
  // widget so that it works over both panels' borders; a press there goes to no widget beneath.
  // A window made narrower after a drag narrows the panel with it; the dragged width comes back
  // when the window is widened again.
  ImGuiIO& io = ImGui::GetIO();
  const ImVec2 side_pos(origin.x, origin.y + top_h);
  const float body_h = std::max(full.y - top_h, 1.0f);
  float side_w = side_panel_width(panels.side_width, full.x);
  const ImGuiWindow* under = GImGui->HoveredWindow ? GImGui->HoveredWindow->RootWindow : nullptr;
  const bool panel_under = under && (std::string_view(under->Name) == kSideId || std::string_view(under->Name) == kCentralId);
  const bool over_edge = panel_under && io.MousePos.y >= side_pos.y && io.MousePos.y < side_pos.y + body_h &&
                         std::abs(io.MousePos.x - (side_pos.x + side_w)) <= 3.0f;
  if (!io.MouseDown[0]) {
    panels.dragging_edge = false;
  } else if (io.MouseClicked[0] && over_edge) {
    panels.dragging_edge = true;
    io.MouseClicked[0] = false;
  }
  if (panels.dragging_edge) side_w = panels.side_width = side_panel_width(io.MousePos.x - side_pos.x, full.x);
  if (panels.dragging_edge || over_edge) {
    ImGui::SetMouseCursor(ImGuiMouseCursor_ResizeEW);
    ImGui::GetForegroundDrawList()->AddLine(ImVec2(side_pos.x + side_w - 0.5f, side_pos.y),
                                            ImVec2(side_pos.x + side_w - 0.5f, side_pos.y + body_h),
                                            ImGui::GetColorU32(ImGuiCol_SeparatorActive), 2.0f);
  }
  if (begin_panel(kSideId, side_pos, ImVec2(side_w, body_h), pal.panel, pal.border, 1.0f, ImVec2(12.0f, 12.0f))) {
    draw_side_panel(*this, ctx, pal);
  }
  ImGui::End();

  // Central area.
  if (begin_panel(kCentralId, ImVec2(origin.x + side_w, origin.y + top_h),
                  ImVec2(std::max(full.x - side_w, 1.0f), body_h), pal.background, pal.background, 0.0f,
                  ImVec2(20.0f, 14.0f))) {
    draw_page(*this, pal, ctx);
  }
  ImGui::End();

  // About window, centred and fixed.
  bool open = about_open;
  if (open) {
    const std::string title = "About " + window_title() + "###velqor-about";
    ImGui::SetNextWindowPos(ImVec2(origin.x + full.x * 0.5f, origin.y + full.y * 0.5f), ImGuiCond_Always,
                            ImVec2(0.5f, 0.5f));
    ImGui::SetNextWindowSize(ImVec2(420.0f, 0.0f), ImGuiCond_Always);
    FontScope heading("bold", kHeadingEm);
    push_window_outline();
    const bool shown = ImGui::Begin(title.c_str(), &open,
                                    ImGuiWindowFlags_NoCollapse | ImGuiWindowFlags_NoResize |
                                        ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoSavedSettings);
    pop_window_outline();
    if (shown) {
      FontScope body("proportional", kBodyEm);
      ImGui::PushTextWrapPos(0.0f);
      draw_about(pal.muted, pal.accent);
      ImGui::PopTextWrapPos();
    }
    ImGui::End();
  }
  about_open = open;
}

App create_app(AppContext& ctx, const StartOptions& options) {
  install_fonts(*ImGui::GetCurrentContext());
  const bool dark = options.theme == "dark" || options.theme == "light"
                        ? choose_theme(options.theme, std::nullopt)
                        : choose_theme(options.theme, desktop_prefers_dark());
  apply_theme(dark);
  return new_app(ctx, options, dark);
}

}  // namespace velqor
