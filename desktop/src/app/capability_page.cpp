// The central area: a centred column with the ask notice and the current page; the capability
// page's question, header and explanation cards, and the actions its widgets ask for.
#include <imgui.h>
#include <imgui_internal.h>

#include <cmath>
#include <string>

#include "app/page_parts.hpp"
#include "app/page_rules.hpp"
#include "app/pages.hpp"
#include "app/widgets.hpp"
#include "math.hpp"

namespace velqor {

namespace {

// The question that was read, muted and slanted.
void question_text(const App& app, const Palette& palette) {
  // Drawn in the muted colour with the slanted math face, so the question looks the same in the
  // notice and in the question card.
  label(question_line(app.asked), palette.muted, "math-it");
}

// True when one of the closest capabilities was clicked, with its reference.
std::optional<CapabilityRef> draw_notice(const App& app, const AskNotice& notice, const Palette& palette) {
  // Stays empty unless a hit's link is clicked in this frame. The caller then clears the notice
  // and opens that capability.
  std::optional<CapabilityRef> chosen;
  Card card(palette.card, palette.border);
  label("Not read", palette.text, "bold");
  question_text(app, palette);
  label(notice.message, palette.error);
  // Without hits, the card ends after the message and has no row of closest capabilities.
  if (!notice.hits.empty()) {
    WrapRow row;
    const std::string lead = "Closest capabilities:";
    row.next(label_width(lead));
    label(lead, palette.muted);
    for (const SearchHit& hit : notice.hits) {
      const std::string text = hit_link_text(hit);
      row.next(label_width(text));
      // The ID comes from the hit's address, so two hits with the same link text do not share an
      // ImGui ID.
      ImGui::PushID(&hit);
      if (link(text, palette.accent)) chosen = CapabilityRef{hit.model_id, hit.key};
      ImGui::PopID();
    }
  }
  return chosen;
}

// Shows how the asked question was read. When own is false, the page was not the reading's own
// pick and gets "(your choice)". Clicks on other readings are only recorded in requests, and are
// acted on after the whole page is drawn.
void draw_question_card(const App& app, const CapabilityPage& page, bool own, const Palette& palette,
                        PageRequests& requests) {
  // Dereferenced without a check, so this card may only be drawn while a current reading exists.
  const AskReading& reading = *app.current_reading;
  const std::string_view model_id = page.model->id;
  Card card(palette.card, palette.border);
  {
    WrapRow row;
    row.next(label_width("Read as:", "bold"));
    label("Read as:", palette.text, "bold");
    row.next(label_width(page.label, "bold"));
    label(page.label, palette.accent, "bold");
    if (!own) {
      row.next(label_width("(your choice)"));
      label("(your choice)", palette.muted);
    }
  }
  question_text(app, palette);
  // The reading's message appears only on the page the reading picked itself, and only when it
  // gave no answer.
  if (own && !reading.answered && !reading.message.empty()) label(reading.message, palette.error);
  if (own && !reading.inputs.empty()) label(read_inputs_line(reading.inputs), palette.muted);
  // The alternatives are worked out from the reading together with this page's model and key. With
  // none, the card ends here.
  const std::vector<SearchHit> others = other_readings(reading, model_id, page.key);
  if (others.empty()) return;
  WrapRow row;
  row.next(label_width("Or read as:"));
  label("Or read as:", palette.muted);
  for (size_t i = 0; i < others.size(); ++i) {
    const std::string text = reading_link_text(others[i], model_id);
    row.next(label_width(text));
    // Indexed IDs keep links with the same text apart within this loop.
    ImGui::PushID(static_cast<int>(i));
    if (link(text, palette.accent)) requests.reading = CapabilityRef{others[i].model_id, others[i].key};
    ImGui::PopID();
  }
}

void draw_header_card(const CapabilityPage& page, const Palette& palette) {
  Card card(palette.card, palette.border);
  // A page without a model still gets a header line, built from an empty model id.
  label(header_line(page.model ? page.model->id : std::string_view(), page.topic), palette.muted, "bold", 11.5f);
  label(page.label, palette.text, "bold", 24.0f);
  // Without capability data, only the header line and the title are drawn.
  if (!page.cap_data) return;
  const CapData& cap = *page.cap_data;
  // The formula block appears when the capability has math or a non-empty eq, drawn inside an
  // inset frame.
  if (cap.math || !cap.eq.empty()) {
    vspace(4);
    Frame inset(FrameStyle{palette.inset, palette.border, 8, 14, 10});
    show_formula_block(cap, palette.text);
  }
  if (!cap.purpose.empty()) {
    vspace(4);
    // The purpose is split into runs so that marked symbols take the accent colour, laid out in
    // the width left in the column.
    draw_runs(marked_symbol_runs(cap.purpose, palette.text, palette.accent), ImGui::GetContentRegionAvail().x);
  }
  if (!cap.conditions.empty()) {
    vspace(4);
    section_label(palette.muted, "Holds when");
    // Each condition is drawn with the tree condition_tree gives for the same index i.
    for (size_t i = 0; i < cap.conditions.size(); ++i)
      show_condition_line(palette.text, palette.accent, condition_tree(cap, i), cap.conditions[i]);
  }
}

void draw_explanation_card(const std::string& explanation, const Palette& palette) {
  Card card(palette.card, palette.border);
  label("What this means", palette.text, "bold", 17.0f);
  label(explanation, palette.text);
}

void draw_capability_page(App& app, AppContext& ctx, CapabilityPage& page, const Palette& palette) {
  // The focus request is moved out and then reset. A moved-from optional still holds a value, so
  // without the reset the input would take focus again on every frame.
  std::optional<std::string> focus = std::move(app.focus_input);
  app.focus_input.reset();
  // Widgets only record what was asked for. The actions run after every card is drawn, so the form
  // and the answer do not change partway through the frame.
  PageRequests requests;

  const QuestionCardPlace place = question_card_place(app, page);
  if (place.shown) draw_question_card(app, page, place.own, palette, requests);
  draw_header_card(page, palette);
  {
    Card card(palette.card, palette.border);
    draw_form_card(page, focus, palette, requests, ctx);
  }
  if (page.shown_answer) {
    Card card(palette.card, palette.border);
    draw_answer_card(*page.shown_answer, palette);
  }
  // The explanation card needs a shown answer that is solved and carries an explanation.
  if (page.shown_answer && page.shown_answer->solved && page.shown_answer->explanation)
    draw_explanation_card(*page.shown_answer->explanation, palette);
  draw_figures(page, palette);

  // Reset restores the form first. It then also asks for a computation, so the answer follows the
  // restored values.
  if (requests.reset) reset_form(page.form);
  if (requests.compute || requests.reset) request_compute(app, ctx);
  // Opening another reading comes last, after this page's own requests.
  if (requests.reading) open_reading(app, ctx, requests.reading->model_id, requests.reading->key);
}

}  // namespace

// Draws the scrolling central area: a column of column_layout's width, indented by its left gap,
// with any pending ask notice above the page that app.page selects.
void draw_page(App& app, const Palette& palette, AppContext& ctx) {
  // Set before the area begins, so that a page's first frame is already at its top.
  if (app.scroll_to_top) {
    ImGui::SetNextWindowScroll(ImVec2(-1.0f, 0.0f));
    app.scroll_to_top = false;
  }
  ImGui::BeginChild("##central-scroll");
  const ColumnLayout column = column_layout(ImGui::GetContentRegionAvail().x);
  ImGui::Indent(column.left_gap);
  {
    RightEdge edge(ImGui::GetCursorScreenPos().x + column.width);
    if (app.ask_notice) {
      if (std::optional<CapabilityRef> hit = draw_notice(app, *app.ask_notice, palette)) {
        // The notice is cleared before the capability opens, so a click on a hit also dismisses
        // it.
        app.ask_notice.reset();
        open_capability(app, ctx, hit->model_id, hit->key, true);
      }
    }
    if (std::holds_alternative<HomePage>(app.page)) {
      // The home page shows the first built-in model's page.
      draw_model_page(app, ctx, palette, BUILTIN_MODELS[0].id);
    } else if (const ModelPage* model = std::get_if<ModelPage>(&app.page)) {
      draw_model_page(app, ctx, palette, model->model_id);
    } else if (CapabilityPage* page = capability_page(app)) {
      draw_capability_page(app, ctx, *page, palette);
    }
    // The item spacing that follows the last item is subtracted, so the gap under the last card
    // comes to 24 pixels.
    ImGui::Dummy(ImVec2(0, 24 - ImGui::GetStyle().ItemSpacing.y));
  }
  ImGui::Unindent(column.left_gap);
  ImGui::EndChild();
}

}  // namespace velqor
