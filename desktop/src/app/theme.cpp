/*
 * Holds the light and dark palettes and builds the toolkit's style from them. choose_theme picks
 * dark or light from an option and the desktop's setting. apply_theme writes a fresh style, the
 * global font scale and the cursor-blink setting, and then passes the choice to the widget look in
 * style.cpp. palette returns the same colours for the pages to draw with, so the pages and the
 * toolkit's widgets read one table.
 */
#include <imgui.h>

#include <algorithm>

#include "app/app.hpp"
#include "app/style.hpp"
#include "fonts.hpp"

namespace velqor {

namespace {

// Packs 0xRRGGBB into an opaque colour, in the same way as the helper in style.cpp.
constexpr ImU32 rgb(uint32_t hex) { return IM_COL32((hex >> 16) & 0xff, (hex >> 8) & 0xff, hex & 0xff, 255); }

// The fields are given in the order Palette declares them.
constexpr Palette kLight = {rgb(0xf5f4f8), rgb(0xeeecf3), rgb(0xffffff), rgb(0xe0dee8), rgb(0x1d1b26),
                            rgb(0x6b6878), rgb(0xe0306f), rgb(0x128a5e), rgb(0xb43a2a), rgb(0xfaf9fc)};
constexpr Palette kDark = {rgb(0x121117), rgb(0x17161d), rgb(0x1d1c25), rgb(0x302e3b), rgb(0xe8e6ef),
                           rgb(0xa09dac), rgb(0xff5c93), rgb(0x3dd69b), rgb(0xff8a7a), rgb(0x14131a)};

// The alpha is replaced, not multiplied: colour(c, 0.25f) is 25% opaque whatever alpha c held.
ImVec4 colour(ImU32 c, float alpha = 1.0f) {
  ImVec4 v = ImGui::ColorConvertU32ToFloat4(c);
  v.w = alpha;
  return v;
}

// One widget state's fill, outline and text, light and dark.
struct WidgetState {
  uint32_t fill_light, fill_dark;
};

// Scrollbar grabs, buttons, and hovered or pressed headers take their fills from these three
// states.
constexpr WidgetState kInactive = {0xe6e6e6, 0x3c3c3c};
constexpr WidgetState kHovered = {0xdcdcdc, 0x464646};
constexpr WidgetState kActive = {0xa5a5a5, 0x373737};

ImVec4 fill(const WidgetState& s, bool dark) { return colour(rgb(dark ? s.fill_dark : s.fill_light)); }

}  // namespace

const Palette& palette(bool dark) { return dark ? kDark : kLight; }

// An option of exactly "dark" or "light" wins. Any other option, or none, follows the desktop's
// setting, and when that setting is unknown the theme is dark.
bool choose_theme(const std::optional<std::string>& option, std::optional<bool> desktop_dark) {
  if (option == "dark") return true;
  if (option == "light") return false;
  return desktop_dark.value_or(true);
}

void apply_theme(bool dark) {
  const Palette& p = palette(dark);
  // Built from the toolkit's defaults every time, so a theme applied twice is the same style.
  ImGuiStyle s;
  // The toolkit's stock colours fill every slot that is not overwritten below.
  if (dark) {
    ImGui::StyleColorsDark(&s);
  } else {
    ImGui::StyleColorsLight(&s);
  }
  ImVec4* c = s.Colors;
  // Selection colour: the accent at 45% alpha when dark and 25% when light, shared by headers and
  // selected text.
  const ImVec4 selection = colour(p.accent, dark ? 0.45f : 0.25f);
  c[ImGuiCol_Text] = colour(p.text);
  c[ImGuiCol_TextDisabled] = colour(p.muted);
  c[ImGuiCol_WindowBg] = colour(p.card);
  // Child windows are transparent, so a list such as the side panel's shows its window's fill.
  c[ImGuiCol_ChildBg] = ImVec4(0, 0, 0, 0);
  c[ImGuiCol_PopupBg] = colour(p.card);
  c[ImGuiCol_Border] = colour(p.border);
  c[ImGuiCol_BorderShadow] = ImVec4(0, 0, 0, 0);
  c[ImGuiCol_FrameBg] = colour(p.inset);
  c[ImGuiCol_FrameBgHovered] = colour(p.inset);
  c[ImGuiCol_FrameBgActive] = colour(p.inset);
  c[ImGuiCol_TitleBg] = colour(p.panel);
  c[ImGuiCol_TitleBgActive] = colour(p.panel);
  c[ImGuiCol_TitleBgCollapsed] = colour(p.panel);
  c[ImGuiCol_MenuBarBg] = colour(p.panel);
  c[ImGuiCol_ScrollbarBg] = colour(p.inset);
  c[ImGuiCol_ScrollbarGrab] = fill(kInactive, dark);
  c[ImGuiCol_ScrollbarGrabHovered] = fill(kHovered, dark);
  c[ImGuiCol_ScrollbarGrabActive] = fill(kActive, dark);
  c[ImGuiCol_CheckMark] = colour(p.accent);
  c[ImGuiCol_SliderGrab] = colour(p.accent);
  c[ImGuiCol_SliderGrabActive] = colour(p.accent);
  c[ImGuiCol_Button] = fill(kInactive, dark);
  c[ImGuiCol_ButtonHovered] = fill(kHovered, dark);
  c[ImGuiCol_ButtonActive] = fill(kActive, dark);
  c[ImGuiCol_Header] = selection;
  c[ImGuiCol_HeaderHovered] = fill(kHovered, dark);
  c[ImGuiCol_HeaderActive] = fill(kActive, dark);
  c[ImGuiCol_Separator] = colour(p.border);
  c[ImGuiCol_SeparatorHovered] = colour(rgb(dark ? 0x969696 : 0x696969));
  c[ImGuiCol_SeparatorActive] = colour(p.accent);
  c[ImGuiCol_ResizeGrip] = ImVec4(0, 0, 0, 0);
  c[ImGuiCol_TableRowBgAlt] = colour(p.panel);
  c[ImGuiCol_TextSelectedBg] = selection;
  c[ImGuiCol_DragDropTarget] = colour(p.accent);
  c[ImGuiCol_NavHighlight] = colour(p.accent);

  s.WindowRounding = 10.0f;
  s.WindowBorderSize = 1.0f;
  s.WindowPadding = ImVec2(12.0f, 12.0f);
  s.ChildRounding = 0.0f;
  s.ChildBorderSize = 0.0f;
  s.PopupRounding = 6.0f;
  s.PopupBorderSize = 1.0f;
  s.FrameRounding = 6.0f;
  s.FrameBorderSize = 1.0f;
  s.GrabRounding = 6.0f;
  s.ScrollbarRounding = 6.0f;
  s.TabRounding = 6.0f;
  s.ItemSpacing = ImVec2(8.0f, 7.0f);
  // Every text style is an em size; the default font is drawn at the body size.
  ImGui::GetIO().FontGlobalScale = kBodyEm / kFontBakeSize;
  // Interactive widgets at least 26 points high: the body text plus the padding above and below.
  s.FramePadding = ImVec2(10.0f, std::max(5.0f, (26.0f - kBodyEm) / 2));
  // Assigning the whole style discards whatever an earlier call set.
  ImGui::GetStyle() = s;
  // The toolkit's own cursor stays steady; ours blinks over it (text_cursor).
  ImGui::GetIO().ConfigInputTextCursorBlink = false;
  // The widget look is switched last, so the cursor, outlines and open combo drawn from the next
  // widget on match the new style.
  set_widget_look(dark);
}

}  // namespace velqor
