// The About window's contents.
#include <imgui.h>

#include "app/page_rules.hpp"
#include "app/pages.hpp"
#include "app/widgets.hpp"

namespace velqor {

// Draws the About window's contents as stacked labels. The caller supplies the muted and accent
// colours, and the body colour is read from ImGui's current style so that it follows the theme in
// force.
void draw_about(ImU32 muted, ImU32 accent) {
  const ImU32 text = ImGui::GetColorU32(ImGuiCol_Text);
  label(window_title(), accent, "bold", 24.0f);
  label("Version " + std::string(kVersion), text);
  label(about_totals_line(MODEL_INDEX()), text);
  label("Everything is computed on this computer. The app makes no network connection.", text);
  // The shortcut help and the credit lines are drawn smaller, in the proportional font.
  label("Keyboard: Ctrl+K search \u00B7 Enter compute \u00B7 \u2191 \u2193 choose a search result \u00B7 Esc clear the "
        "search",
        text, "proportional", kSmallEm);
  label("Made by the VELQOR developers; write to them through the project's issue tracker.", muted, "proportional",
        kSmallEm);
  label("VELQOR \u00A9 its developers. The DejaVu fonts are free fonts under the Bitstream Vera and DejaVu licences.",
        muted, "proportional", kSmallEm);
}

}  // namespace velqor
