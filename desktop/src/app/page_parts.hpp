// The cards the central area puts together.
#pragma once

#include <optional>
#include <string>

#include "app/app.hpp"

namespace velqor {

// What a page's widgets ask for in one frame; carried out after the page is drawn.
struct PageRequests {
  bool compute = false;
  bool reset = false;
  std::optional<CapabilityRef> reading;
};

void draw_model_page(App& app, AppContext& ctx, const Palette& palette, std::string_view model_id);
void draw_form_card(CapabilityPage& page, const std::optional<std::string>& focus_input, const Palette& palette,
                    PageRequests& requests, AppContext& ctx);
void draw_answer_card(const ComputedAnswer& answer, const Palette& palette);
void draw_figures(const CapabilityPage& page, const Palette& palette);

}  // namespace velqor
