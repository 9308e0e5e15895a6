// The answer card: outcome caption, one row per value with its copy button, the notes; and the
// figures drawn for these inputs.
#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <string>

#include "app/page_parts.hpp"
#include "app/page_rules.hpp"
#include "app/style.hpp"
#include "app/widgets.hpp"

namespace velqor {

namespace {

// Draws one value row: the symbol, " = ", the shown value and an optional unit as styled runs,
// with a Copy button set against the row's right edge.
void draw_output_row(const AnswerRow& row, const Palette& palette) {
  const float avail = ImGui::GetContentRegionAvail().x;
  std::vector<StyledRun> runs = {
      {row.symbol, "monospace", 17.0f, palette.accent},
      {" = ", "monospace", 17.0f, palette.muted},
      {shown_value_text(row.text), "bold", 19.0f, palette.text},
  };
  if (!row.unit.empty()) runs.push_back({" " + row.unit, "proportional", 16.0f, palette.text});
  // The right edge is taken before the runs move the cursor. The runs wrap within avail minus 60
  // (at least 1) to leave room for the button, so an avail of 400 gives 340.
  const float right = ImGui::GetCursorScreenPos().x + avail;
  draw_runs(runs, std::max(avail - 60.0f, 1.0f));
  tooltip(row.exact);
  ImGui::SameLine();
  // Every button is labelled "Copy", so the row's address keeps each button's ID distinct; without
  // it, rows would share one button state.
  ImGui::PushID(&row);
  FontScope font("proportional", kSmallEm);
  ImGui::PushStyleVar(ImGuiStyleVar_FramePadding, ImVec2(4, 1));
  // The button is as wide as its text plus the 4-pixel padding on each side pushed above, so it
  // ends exactly at `right`.
  const float w = ImGui::CalcTextSize("Copy").x + 8;
  ImGui::SetCursorScreenPos(ImVec2(right - w, ImGui::GetCursorScreenPos().y));
  if (ImGui::Button("Copy")) ImGui::SetClipboardText(copy_text(row).c_str());
  state_outline();
  ImGui::PopStyleVar();
  tooltip("Copy every digit");
  ImGui::PopID();
  if (!row.label.empty()) label(row.label, palette.muted);
}

}  // namespace

void draw_answer_card(const ComputedAnswer& answer, const Palette& palette) {
  label(outcome_caption(answer.outcome), answer.solved ? palette.success : palette.error, "bold", 17.0f);
  // An unsolved answer shows only the caption in the error colour and its message.
  if (!answer.solved) {
    label(answer.message, palette.text);
    return;
  }
  for (const AnswerRow& row : answer.rows) {
    {
      Frame frame(FrameStyle{palette.inset, 0, 8, 12, 8});
      draw_output_row(row, palette);
    }
    vspace(2);
  }
  if (!answer.note.empty()) label(answer.note, palette.muted);
  if (!answer.assumptions.empty()) label(assumptions_line(answer.assumptions), palette.muted);
  label(elapsed_line(answer.ms), palette.muted);
}

void draw_figures(const CapabilityPage& page, const Palette& palette) {
  if (page.shown_figures.empty()) {
    // Without figures, the note appears only when no_figure_note allows it.
    if (no_figure_note(page)) label("No figure is drawn for these inputs.", palette.muted);
    return;
  }
  section_label(palette.muted, "Figures for these inputs");
  if (page.redraw_failed) label(kRedrawFailedMessage, palette.error);
  const int columns = figure_columns(ImGui::GetContentRegionAvail().x);
  grid(page.shown_figures.size(), columns, 8, [&](size_t i) {
    const ShownFigure& shown = page.shown_figures[i];
    Frame card(FrameStyle{palette.card, palette.border, 10, 16, 16});
    label(shown.figure.title, palette.text, "bold", 15.0f);
    // A null texture means the figure has no raster, so its card shows the error line instead of
    // an image.
    if (!shown.texture) {
      label("This figure could not be drawn.", palette.error);
    } else {
      const float avail = ImGui::GetContentRegionAvail().x;
      const ImVec2 size = figure_image_size(avail, static_cast<float>(shown.texture->width),
                                            static_cast<float>(shown.texture->height));
      // Centres the image; the max keeps an image wider than the space from shifting left.
      ImGui::SetCursorPosX(ImGui::GetCursorPosX() + std::max((avail - size.x) / 2, 0.0f));
      ImGui::Image(shown.texture->id, size);
    }
    if (!shown.figure.caption.empty()) label(shown.figure.caption, palette.muted, "proportional", kSmallEm);
  });
}

}  // namespace velqor
