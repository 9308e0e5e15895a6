// The answer card: outcome caption, one row per value with its copy button, the notes; and the
// figures drawn for these inputs.
#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <string>

#include "app/page_parts.hpp"
#include "app/page_rules.hpp"
#include "app/widgets.hpp"

namespace velqor {

namespace {

struct Run {
  std::string text;
  const char* family;
  float em;
  ImU32 colour;
};

// Runs laid out one after the other, wrapping between words at `wrap` (a screen x).
void draw_runs(const std::vector<Run>& runs, float wrap_width) {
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
    const Run* run;
    float ascent, height;
  };
  std::vector<Piece> line;
  float line_ascent = 0;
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
  for (const Run& run : runs) {
    FontScope font(run.family, run.em);
    ImFont* f = ImGui::GetFont();
    const float scale = ImGui::GetFontSize() / f->FontSize;
    const float ascent = f->Ascent * scale, height = ImGui::GetFontSize();
    std::string_view rest = run.text;
    while (!rest.empty()) {
      const char* end = f->CalcWordWrapPositionA(scale, rest.data(), rest.data() + rest.size(), right - x);
      if (end == rest.data()) {
        if (x > left) {
          flush();
          continue;
        }
        end = rest.data() + 1;  // a piece wider than the line: at least one byte per line
        while (end < rest.data() + rest.size() && (static_cast<unsigned char>(*end) & 0xC0) == 0x80) ++end;
      }
      const std::string_view piece(rest.data(), end - rest.data());
      const float w = f->CalcTextSizeA(ImGui::GetFontSize(), FLT_MAX, 0, piece.data(), piece.data() + piece.size()).x;
      line.push_back({x, piece, &run, ascent, height});
      line_ascent = std::max(line_ascent, ascent);
      x += w;
      rest.remove_prefix(piece.size());
      if (!rest.empty()) {
        flush();
        while (!rest.empty() && rest.front() == ' ') rest.remove_prefix(1);
      }
    }
  }
  if (!line.empty()) flush();
  ImGui::Dummy(ImVec2(wrap_width, line_top - ImGui::GetCursorScreenPos().y));
  ImGui::EndGroup();
}

void draw_output_row(const AnswerRow& row, const Palette& palette) {
  const float avail = ImGui::GetContentRegionAvail().x;
  std::vector<Run> runs = {
      {row.symbol, "monospace", 17.0f, palette.accent},
      {" = ", "monospace", 17.0f, palette.muted},
      {shown_value_text(row.text), "bold", 19.0f, palette.text},
  };
  if (!row.unit.empty()) runs.push_back({" " + row.unit, "proportional", 16.0f, palette.text});
  const float right = ImGui::GetCursorScreenPos().x + avail;
  draw_runs(runs, std::max(avail - 60.0f, 1.0f));
  tooltip(row.exact);
  ImGui::SameLine();
  ImGui::PushID(&row);
  FontScope font("proportional", kSmallEm);
  ImGui::PushStyleVar(ImGuiStyleVar_FramePadding, ImVec2(4, 1));
  const float w = ImGui::CalcTextSize("Copy").x + 8;
  ImGui::SetCursorScreenPos(ImVec2(right - w, ImGui::GetCursorScreenPos().y));
  if (ImGui::Button("Copy")) ImGui::SetClipboardText(copy_text(row).c_str());
  ImGui::PopStyleVar();
  tooltip("Copy every digit");
  ImGui::PopID();
  if (!row.label.empty()) label(row.label, palette.muted);
}

}  // namespace

void draw_answer_card(const ComputedAnswer& answer, const Palette& palette) {
  label(outcome_caption(answer.outcome), answer.solved ? palette.success : palette.error, "bold", 17.0f);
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
    if (!shown.texture) {
      label("This figure could not be drawn.", palette.error);
    } else {
      const float avail = ImGui::GetContentRegionAvail().x;
      const ImVec2 size = figure_image_size(avail, static_cast<float>(shown.texture->width),
                                            static_cast<float>(shown.texture->height));
      ImGui::SetCursorPosX(ImGui::GetCursorPosX() + std::max((avail - size.x) / 2, 0.0f));
      ImGui::Image(shown.texture->id, size);
    }
    if (!shown.figure.caption.empty()) label(shown.figure.caption, palette.muted, "proportional", kSmallEm);
  });
}

}  // namespace velqor
