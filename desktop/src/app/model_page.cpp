// Home and model pages: the model's header card and a grid of its topics with their capabilities.
#include <imgui.h>

#include <string>

#include "app/page_parts.hpp"
#include "app/page_rules.hpp"
#include "app/widgets.hpp"

namespace velqor {

// A model id that is not in the catalogue draws nothing, not even the header card.
void draw_model_page(App& app, AppContext& ctx, const Palette& palette, std::string_view model_id) {
  const IndexModel* model = catalogue_entry(model_id);
  if (!model) return;
  {
    // The braces close this card before the topic grid begins.
    Card card(palette.card, palette.border);
    label(upper_case(model->field), palette.muted, "bold", 11.5f);
    label(model->display, palette.text, "bold", 26.0f);
    label(model->summary, palette.muted);
    label(model_totals_line(*model), palette.accent);
  }
  // A click is only recorded while the grid draws and is carried out after it, once every card's
  // widgets have been submitted.
  std::optional<std::string> chosen;
  grid(model->topics.size(), topic_columns(ImGui::GetContentRegionAvail().x), 6, [&](size_t i) {
    const IndexTopic& topic = model->topics[i];
    Frame card(FrameStyle{palette.card, palette.border, 10, 16, 16});
    label(topic.name, palette.text, "bold", 15.0f);
    vspace(2);
    for (const IndexCap& cap : topic.caps) {
      // The capability key gives each link its own ID, so two links with the same label in one
      // card do not clash.
      ImGui::PushID(cap.key.c_str());
      if (link(cap.label, palette.accent)) chosen = cap.key;
      ImGui::PopID();
    }
  });
  if (chosen) open_capability(app, ctx, model_id, *chosen, true);
}

}  // namespace velqor
