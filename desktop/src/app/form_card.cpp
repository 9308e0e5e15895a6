// The form card: the quantity to find, one cell per shown input, Compute and Reset.
#include <imgui.h>
#include <imgui_internal.h>
#include <imgui_stdlib.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "app/page_parts.hpp"
#include "app/page_rules.hpp"
#include "app/style.hpp"
#include "app/widgets.hpp"

namespace velqor {

namespace {

// The toolkit's text edit ends its edit on Enter; that ending is this field's Enter.
bool text_edit(const char* id, std::string& text, float width, std::string_view hint, bool take_focus) {
  ImGui::PushStyleVar(ImGuiStyleVar_FramePadding, widget_padding(6, 4));
  ImGui::SetNextItemWidth(width);
  // Focus is requested just before the input is created, so it lands on this field.
  if (take_focus) ImGui::SetKeyboardFocusHere();
  const std::string hint_text(hint);
  ImGui::InputTextWithHint(id, hint_text.c_str(), &text);
  text_cursor();
  state_outline(true);
  ImGui::PopStyleVar();
  // Enter counts only when the field stops being active in the same frame that Enter is first
  // pressed, not on repeat. Leaving the field by a click or Tab returns false.
  return ImGui::IsItemDeactivated() && ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Enter), false);
}

void combo(FormField& field, size_t index, float width) {
  ImGui::SetNextItemWidth(width);
  // The ID combines the index and the symbol, so combos stay distinct even when two fields share a
  // symbol.
  const std::string id = "##combo" + std::to_string(index) + "/" + field.symbol;
  if (!styled_combo(id.c_str(), combo_shown_text(field).c_str())) return;
  for (const std::string& entry : combo_entries(field)) {
    // An empty entry stands for the default and is shown as "— default —". Picking it sets the
    // value to empty.
    const bool is_default = entry.empty();
    const bool selected = field.value == entry;
    const std::string text = is_default ? std::string("\u2014 default \u2014") : entry;
    ImGui::PushID(text.c_str());
    if (ImGui::Selectable(text.c_str(), selected)) field.value = entry;
    ImGui::PopID();
  }
  ImGui::EndCombo();
}

// compute is only ever set to true here and never cleared, so an Enter in any row of the grid
// reaches the caller.
void draw_input_row(FormField& field, size_t index, const std::optional<std::string>& focus_input, bool& compute) {
  const float avail = ImGui::GetContentRegionAvail().x;
  const float width = main_widget_width(avail, field);
  ImGui::PushID(static_cast<int>(index));
  if (input_widget(field) == InputWidget::Combo) {
    combo(field, index, width);
  } else if (text_edit("##value", field.value, width, input_hint(field), focus_input && *focus_input == field.symbol)) {
    compute = true;
  }
  if (has_unit_box(field)) {
    ImGui::SameLine();
    // The unit cell has a fixed width of 84 pixels, and an Enter there also asks for a
    // computation.
    if (text_edit("##unit", field.value_unit, 84, "", false)) compute = true;
    tooltip(unit_tooltip(field));
  }
  ImGui::PopID();
}

void target_chooser(CapabilityForm& form) {
  WrapRow row;
  row.next(label_width("Find", "bold"));
  label("Find", ImGui::GetColorU32(ImGuiCol_Text), "bold");
  ImGui::SameLine();
  const float b = ImGui::GetContentRegionAvail().x;
  // The combo fills the row less 8 pixels, up to at most 460 pixels.
  ImGui::SetNextItemWidth(std::min(b - 8, 460.0f));
  const std::string id = "##target/" + form.key;
  if (!styled_combo(id.c_str(), target_shown_text(form).c_str())) return;
  for (const FormField& f : form.fields) {
    const bool selected = form.target && *form.target == f.symbol;
    // Choosing the entry that is already selected changes nothing. Any other entry makes that
    // field's symbol the target.
    if (ImGui::Selectable(field_entry_text(f).c_str(), selected) && !selected) form.target = f.symbol;
  }
  ImGui::EndCombo();
}

// A spinning arc as tall as a widget, while a computation runs.
void busy_indicator(ImU32 colour) {
  const float size = ImGui::GetFrameHeight();
  const ImVec2 at = ImGui::GetCursorScreenPos();
  ImGui::Dummy(ImVec2(size, size));
  const ImVec2 centre(at.x + size / 2, at.y + size / 2);
  // The angle advances 6 radians per second. The arc spans 4 radians, sits 3 pixels inside the
  // square and is drawn with 24 segments.
  const float start = static_cast<float>(ImGui::GetTime()) * 6.0f;
  ImDrawList* list = ImGui::GetWindowDrawList();
  list->PathArcTo(centre, size / 2 - 3, start, start + 4.0f, 24);
  list->PathStroke(colour, 0, 2.5f);
}

}  // namespace

void draw_form_card(CapabilityPage& page, const std::optional<std::string>& focus_input, const Palette& palette,
                    PageRequests& requests, AppContext& ctx) {
  CapabilityForm& form = page.form;
  label("Compute", palette.text, "bold", 17.0f);
  label(form_intro(form), palette.muted);
  vspace(6);
  if (form.is_formula) {
    target_chooser(form);
    vspace(4);
  }

  // Indices into form.fields of the fields to show. Both grid callbacks map cell k back through
  // shown[k].
  const std::vector<size_t> shown = shown_fields(form);
  bool enter = false;
  // One callback draws cell k's input row; the other draws the field's symbol and its meaning.
  grid(
      shown.size(), field_columns(ImGui::GetContentRegionAvail().x), 4,
      [&](size_t k) { draw_input_row(form.fields[shown[k]], shown[k], focus_input, enter); },
      [&](size_t k) {
        const FormField& field = form.fields[shown[k]];
        WrapRow row;
        row.next(label_width(field.symbol, "monospace", kMonoEm));
        label(field.symbol, palette.accent, "monospace", kMonoEm, false);
        const std::string meaning = field_meaning_text(field);
        // The meaning's width is capped at the space left in the row.
        row.next(std::min(label_width(meaning, "proportional", kSmallEm), ImGui::GetContentRegionAvail().x));
        label(meaning, palette.muted, "proportional", kSmallEm);
      });
  // An Enter from a cell computes only when enter_computes allows it for this page.
  if (enter && enter_computes(page)) requests.compute = true;

  vspace(6);
  WrapRow row;
  {
    FontScope font("bold", kButtonEm);
    ImGui::PushStyleColor(ImGuiCol_Button, IM_COL32(0xE0, 0x30, 0x6F, 0xFF));
    ImGui::PushStyleColor(ImGuiCol_ButtonHovered, IM_COL32(0xEA, 0x4A, 0x84, 0xFF));
    ImGui::PushStyleColor(ImGuiCol_ButtonActive, IM_COL32(0xC8, 0x26, 0x60, 0xFF));
    ImGui::PushStyleColor(ImGuiCol_Text, IM_COL32_WHITE);
    row.next(110);
    // While busy, Compute is disabled, but its "Enter" tooltip still appears because it is asked
    // for with AllowWhenDisabled.
    ImGui::BeginDisabled(page.busy);
    if (ImGui::Button("Compute", ImVec2(110, 30))) requests.compute = true;
    state_outline();
    ImGui::EndDisabled();
    // Pops the four colours pushed above, before the tooltip and the Reset button are drawn.
    ImGui::PopStyleColor(4);
  }
  tooltip("Enter", ImGuiHoveredFlags_AllowWhenDisabled);
  row.next(80);
  // Reset stays enabled while a computation runs.
  if (ImGui::Button("Reset", ImVec2(80, 30))) requests.reset = true;
  state_outline();
  tooltip("Back to the worked example");
  if (page.busy) {
    row.next(ImGui::GetFrameHeight());
    busy_indicator(palette.accent);
    // The spinner only moves while frames keep coming, so each busy frame asks for a repaint.
    if (ctx.repaint) ctx.repaint();
  }
  const std::string_view offline = "Runs on this computer, offline.";
  row.next(label_width(offline));
  ImGui::AlignTextToFramePadding();
  label(offline, palette.muted);
}

}  // namespace velqor
