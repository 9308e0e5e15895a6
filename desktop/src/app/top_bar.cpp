// The top panel's row: brand, ask box and Ask button, then the theme switch and About at the right.
#include <imgui.h>
#include <imgui_stdlib.h>

#include <algorithm>
#include <string>

#include "app/page_rules.hpp"
#include "app/pages.hpp"
#include "app/style.hpp"
#include "app/widgets.hpp"

namespace velqor {

namespace {

// The width a button needs for the text at the current font and frame padding, known before the
// button is drawn.
float button_width(std::string_view text) {
  return ImGui::CalcTextSize(text.data(), text.data() + text.size()).x + 2 * ImGui::GetStyle().FramePadding.x;
}

}  // namespace

void draw_top_bar(ImU32 accent, App& app, AppContext& ctx) {
  // Every item in the row is placed relative to this top and the body-font frame height.
  const float row_top = ImGui::GetCursorPosY();
  const float row_height = ImGui::GetFrameHeight();

  // The brand: a bare button.
  {
    FontScope font("bold", 19.0f);
    ImGui::PushStyleColor(ImGuiCol_Text, accent);
    ImGui::PushStyleColor(ImGuiCol_Button, 0);
    ImGui::PushStyleColor(ImGuiCol_ButtonHovered, 0);
    ImGui::PushStyleColor(ImGuiCol_ButtonActive, 0);
    ImGui::PushStyleVar(ImGuiStyleVar_FrameBorderSize, 0.0f);
    ImGui::PushStyleVar(ImGuiStyleVar_FramePadding, ImVec2(0, 0));
    // The brand uses a larger font with no padding, so it is shifted down by half the difference
    // to sit centred in the row.
    ImGui::SetCursorPosY(row_top + (row_height - ImGui::GetFrameHeight()) / 2);
    const bool home = ImGui::Button("VELQOR##brand");
    ImGui::PopStyleVar(2);
    ImGui::PopStyleColor(4);
    tooltip("Home");
    if (home) go_home(app);
  }

  ImGui::SameLine(0, 10);
  // Returns to the row's top after the brand's offset, so the ask box lines up with the row.
  ImGui::SetCursorPosY(row_top);
  const float available = ImGui::GetContentRegionAvail().x;
  bool submit = false;
  {
    ImGui::PushStyleVar(ImGuiStyleVar_FramePadding, widget_padding(8, 5));
    ImGui::SetNextItemWidth(ask_box_width(available));
    // With EnterReturnsTrue, submit is true only in the frame Enter is pressed in the box.
    submit = ImGui::InputTextWithHint("##ask", std::string(kAskHint).c_str(), &app.ask_text,
                                      ImGuiInputTextFlags_EnterReturnsTrue);
    text_cursor();
    state_outline(true);
    ImGui::PopStyleVar();
  }
  ImGui::SameLine();
  // ask_enabled decides whether the button is usable; when it is not, the button is disabled and
  // takes the theme's non-interactive fill and squarer corners.
  const bool can_ask = ask_enabled(app.ask_text);
  ImGui::BeginDisabled(!can_ask);
  if (!can_ask) {
    // Not interactive: the theme's non-interactive fill and corners.
    ImGui::PushStyleColor(ImGuiCol_Button, non_interactive_fill());
    ImGui::PushStyleVar(ImGuiStyleVar_FrameRounding, 2.0f);
  }
  if (ImGui::Button("Ask")) submit = true;
  if (!can_ask) {
    ImGui::PopStyleVar();
    ImGui::PopStyleColor();
  }
  state_outline();
  ImGui::EndDisabled();
  // After EndDisabled, the last item is still the Ask button, so its right edge is where the
  // right-hand group may start at the earliest.
  const float after_ask = ImGui::GetItemRectMax().x;

  // The right-hand group, laid out from the right edge leftwards.
  const float right = ImGui::GetWindowContentRegionMax().x + ImGui::GetWindowPos().x;
  const float spacing = ImGui::GetStyle().ItemSpacing.x;
  const std::string theme_text(theme_button_text(app.dark));
  const float about_x = right - button_width("About");
  // The theme switch sits to the left of About, but never left of the Ask button's end plus
  // spacing; in a narrow window the group is pushed right instead of over the Ask button.
  const float theme_x = std::max(about_x - spacing - button_width(theme_text), after_ask + spacing);
  ImGui::SameLine(theme_x - ImGui::GetWindowPos().x);
  const bool switch_clicked = ImGui::Button((theme_text + "##theme").c_str());
  state_outline();
  tooltip("Switch theme");
  // About likewise keeps at least one spacing after the theme button.
  ImGui::SameLine(std::max(about_x, ImGui::GetItemRectMax().x + spacing) - ImGui::GetWindowPos().x);
  if (ImGui::Button("About")) app.about_open = true;
  state_outline();

  // Actions run after the whole row is drawn, so a page or theme change first shows in the next
  // frame's widgets.
  if (submit) submit_question(app, ctx);
  if (switch_clicked) switch_theme(app, ctx);
}

}  // namespace velqor
