#include <imgui.h>
#include <unicode/unistr.h>

#include "app/app.hpp"
#include "fonts.hpp"

namespace velqor {

FontScope::FontScope(std::string_view family, float em) {
  ImFontAtlas* atlas = ImGui::GetIO().Fonts;
  font_ = const_cast<ImFont*>(font_family(*atlas, family));
  if (!font_) return;
  // The toolkit sizes text as global scale × face size × the font's own scale; the global scale
  // is the body's, so the font's scale carries the ratio to it.
  saved_scale_ = font_->Scale;
  font_->Scale = em / kBodyEm;
  ImGui::PushFont(font_);
}

FontScope::~FontScope() {
  if (!font_) return;
  // Restored before the pop, which re-reads the scale of the font that is current again.
  font_->Scale = saved_scale_;
  ImGui::PopFont();
}

std::string upper_case(std::string_view text) {
  icu::UnicodeString u = icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
  u.toUpper();
  std::string out;
  u.toUTF8String(out);
  return out;
}

void section_label(ImU32 colour, std::string_view text) {
  FontScope bold("bold", 11.5f);
  std::string upper = upper_case(text);
  ImGui::PushStyleColor(ImGuiCol_Text, colour);
  ImGui::TextUnformatted(upper.data(), upper.data() + upper.size());
  ImGui::PopStyleColor();
}

std::string group_thousands(uint64_t value) {
  std::string digits = std::to_string(value);
  std::string out;
  for (size_t i = 0; i < digits.size(); ++i) {
    size_t after = digits.size() - i;
    if (i > 0 && after % 3 == 0) out += ',';
    out += digits[i];
  }
  return out;
}

}  // namespace velqor
