/*
 * Draws, on top of the toolkit's widgets, the pieces of widget style it has no setting for, taking
 * colours from a light or dark Look that a file-wide flag selects. text_cursor and state_outline
 * read the last item's rectangle and state, so each must be called right after the widget it
 * decorates. styled_combo checks before drawing whether the combo's list is open and swaps in the
 * open colours. set_widget_look sets the flag, and apply_theme calls it, so these drawings follow
 * the theme from then on.
 */
#include "app/style.hpp"

#include <imgui_internal.h>

#include <algorithm>
#include <cmath>

#include "app/app.hpp"

namespace velqor {

namespace {

// Packs 0xRRGGBB into an opaque colour; for example 0x112233 gives red 0x11, green 0x22, blue 0x33
// and alpha 255.
constexpr ImU32 rgb(uint32_t hex) { return IM_COL32((hex >> 16) & 0xff, (hex >> 8) & 0xff, hex & 0xff, 255); }

// The per-theme colours of these drawings; kLight and kDark fill the fields in the order they are
// declared.
struct Look {
  ImU32 cursor;
  ImU32 hovered_outline, pressed_outline;
  ImU32 open_fill, open_weak_fill, open_outline, open_text;
  ImU32 window_outline;
  ImU32 selection_outline;
};

constexpr Look kLight = {rgb(0x00537d), rgb(0x696969), rgb(0x000000), rgb(0xdcdcdc),
                         rgb(0xdcdcdc), rgb(0xa0a0a0), rgb(0x000000), rgb(0xbebebe), rgb(0xe0306f)};
constexpr Look kDark = {rgb(0xc0deff), rgb(0x969696), rgb(0xffffff), rgb(0x1b1b1b),
                        rgb(0x2d2d2d), rgb(0x3c3c3c), rgb(0xd2d2d2), rgb(0x3c3c3c), rgb(0xff5c93)};

constexpr float kCursorWidth = 2.0f;
constexpr float kCursorHalfPeriod = 0.5f;
constexpr float kExpansion = 1.0f;
constexpr float kOpenRounding = 2.0f;
constexpr float kMinWidgetHeight = 26.0f;

// Shared by every function in this file; until set_widget_look runs, the light Look is used.
bool g_dark = false;

// Picks the Look that matches the current theme flag.
const Look& look() { return g_dark ? kDark : kLight; }

}  // namespace

void text_cursor() {
  ImGuiContext& g = *ImGui::GetCurrentContext();
  const ImGuiID id = ImGui::GetItemID();
  const ImGuiInputTextState* state = ImGui::GetInputTextState(id);
  // With no edit state, a field that is not being edited, or a selection shown, nothing is drawn
  // and the toolkit's own cursor stands alone.
  if (!state || g.ActiveId != id || state->HasSelection()) return;
  // A CursorAnim of zero or less, as right after an edit, shows the cursor; otherwise it blinks
  // with a 1 s period. For example, 1.3 gives fmod 0.3, which is below 0.5, so the cursor is on;
  // 1.7 gives 0.7, so it is off.
  const bool on = state->CursorAnim <= 0.0f || std::fmod(state->CursorAnim, 2 * kCursorHalfPeriod) < kCursorHalfPeriod;
  const ImFont* font = ImGui::GetFont();
  // Glyph advances are stored at the baked size, so they are scaled to the size drawn.
  const float scale = ImGui::GetFontSize() / font->FontSize;
  float x = 0;
  // The cursor's x is the sum of the advances of the characters before it, with the index clamped
  // to the text's length.
  const int end = std::clamp(state->Stb.cursor, 0, state->CurLenW);
  for (int i = 0; i < end; ++i) x += font->GetCharAdvance(state->TextW[i]) * scale;
  const ImVec2 min = ImGui::GetItemRectMin(), max = ImGui::GetItemRectMax();
  const ImVec2 pad = ImGui::GetStyle().FramePadding;
  // The field's horizontal scroll is taken off, and the result is floored so the bar lands on
  // whole pixels.
  const float left = std::floor(min.x + pad.x + x - state->ScrollX);
  const float top = min.y + pad.y, bottom = top + ImGui::GetFontSize();
  // A cursor scrolled within a pixel of either side of the frame is not drawn.
  if (left < min.x + 1 || left + kCursorWidth > max.x - 1) return;
  ImDrawList* list = ImGui::GetWindowDrawList();
  // Off, the toolkit's own cursor is covered with the field's fill.
  const ImU32 colour = on ? look().cursor : ImGui::GetColorU32(ImGuiCol_FrameBgActive);
  list->AddRectFilled(ImVec2(left, top), ImVec2(left + kCursorWidth, bottom), colour);
}

void state_outline(bool text_field) {
  const bool active = ImGui::IsItemActive();
  if (!active && !ImGui::IsItemHovered()) return;
  // A disabled item, such as the Ask button when it is off, gets no outline.
  if (ImGui::GetCurrentContext()->CurrentItemFlags & ImGuiItemFlags_Disabled) return;
  const ImVec2 min = ImGui::GetItemRectMin(), max = ImGui::GetItemRectMax();
  const ImVec2 grow(kExpansion, kExpansion);
  // The rounding grows by the same amount as the rectangle, so the outline's corners stay parallel
  // to the frame's corners.
  ImGui::GetWindowDrawList()->AddRect(ImVec2(min.x - grow.x, min.y - grow.y), ImVec2(max.x + grow.x, max.y + grow.y),
                                      !active      ? look().hovered_outline
                                      : text_field ? look().selection_outline
                                                   : look().pressed_outline,
                                      ImGui::GetStyle().FrameRounding + kExpansion, 0, 1.0f);
}

bool styled_combo(const char* id, const char* preview, ImGuiComboFlags flags) {
  // The toolkit names a combo's list this way; its open state is known before the combo draws.
  const ImGuiID popup = ImHashStr("##ComboPopup", 0, ImGui::GetID(id));
  const bool open = ImGui::IsPopupOpen(popup, ImGuiPopupFlags_None);
  // A closed combo keeps the normal colours and gets the usual hover and press outline.
  if (!open) {
    const bool shown = ImGui::BeginCombo(id, preview, flags);
    state_outline();
    return shown;
  }
  const Look& l = look();
  ImGui::PushStyleColor(ImGuiCol_FrameBg, l.open_fill);
  ImGui::PushStyleColor(ImGuiCol_FrameBgHovered, l.open_fill);
  ImGui::PushStyleColor(ImGuiCol_Button, l.open_fill);
  ImGui::PushStyleColor(ImGuiCol_ButtonHovered, l.open_fill);
  ImGui::PushStyleColor(ImGuiCol_Border, l.open_outline);
  ImGui::PushStyleColor(ImGuiCol_Text, l.open_text);
  ImGui::PushStyleColor(ImGuiCol_PopupBg, l.open_weak_fill);
  // Every push is popped right after BeginCombo, so only the combo's frame and its list window,
  // which begin inside that call, take the open style; items the caller adds later do not.
  ImGui::PushStyleVar(ImGuiStyleVar_FrameRounding, kOpenRounding);
  const bool shown = ImGui::BeginCombo(id, preview, flags);
  ImGui::PopStyleVar();
  ImGui::PopStyleColor(7);
  return shown;
}

void set_widget_look(bool dark) { g_dark = dark; }

ImU32 non_interactive_fill() { return g_dark ? rgb(0x1b1b1b) : rgb(0xf8f8f8); }

void push_window_outline() { ImGui::PushStyleColor(ImGuiCol_Border, look().window_outline); }
void pop_window_outline() { ImGui::PopStyleColor(); }

// For example, a 14-point font gives (26 − 14) / 2 = 6, which is above 5, so the padding is 6 and
// the widget is 26 high; an 18-point font gives 4, so y stays 5 and the widget is 28 high.
ImVec2 widget_padding(float x, float y) {
  return ImVec2(x, std::max(y, (kMinWidgetHeight - ImGui::GetFontSize()) / 2));
}

}  // namespace velqor
