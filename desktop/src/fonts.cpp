#include "fonts.hpp"

#include <imgui.h>
#include <imgui_internal.h>
#include <stb_truetype.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace velqor {

// Generated at build time from the DejaVu font files.
std::string_view font_sans();
std::string_view font_sans_bold();
std::string_view font_sans_mono();
std::string_view font_serif();
std::string_view font_serif_italic();
std::string_view font_serif_bold();

namespace {

struct Face {
  const char* key;
  std::string_view (*bytes)();
};

constexpr Face kFaces[] = {
    {"sans", font_sans},   {"bold", font_sans_bold},       {"mono", font_sans_mono},
    {"serif", font_serif}, {"serif-it", font_serif_italic}, {"serif-bf", font_serif_bold},
};

// The blocks the interface and the formulas draw from: Latin, Greek, punctuation, scripts,
// letter-like symbols, arrows, mathematical operators and brackets, shapes, the sun and moon of
// the theme switch, and ticks.
constexpr ImWchar kGlyphRanges[] = {
    0x0020, 0x024F, 0x0370, 0x03FF, 0x2000, 0x214F, 0x2150, 0x218F, 0x2190, 0x23FF,
    0x25A0, 0x25FF, 0x2600, 0x2600, 0x263E, 0x263E, 0x2700, 0x27FF, 0x2900, 0x2AFF, 0xFFFD, 0xFFFD, 0,
};

std::string_view face_bytes(std::string_view key) {
  for (const Face& f : kFaces)
    if (key == f.key) return f.bytes();
  return {};
}

// The toolkit's pixel size for a face whose em should be `em` pixels: the toolkit scales a face
// by its ascent plus descent, not by its em.
float pixel_size_for_em(std::string_view bytes, float em) {
  const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
  stbtt_fontinfo info;
  if (!stbtt_InitFont(&info, data, stbtt_GetFontOffsetForIndex(data, 0))) return em;
  return em * stbtt_ScaleForMappingEmToPixels(&info, 1.0f) / stbtt_ScaleForPixelHeight(&info, 1.0f);
}

// One family: its faces in order, a glyph missing in one taken from the next.
ImFont* add_family(ImFontAtlas& atlas, const char* family, const std::vector<std::string>& keys) {
  std::vector<std::string> unique;
  for (const std::string& k : keys)
    if (std::find(unique.begin(), unique.end(), k) == unique.end()) unique.push_back(k);
  ImFont* font = nullptr;
  for (size_t i = 0; i < unique.size(); ++i) {
    std::string_view bytes = face_bytes(unique[i]);
    ImFontConfig cfg;
    cfg.FontData = const_cast<char*>(bytes.data());  // read only; the atlas never frees it
    cfg.FontDataSize = static_cast<int>(bytes.size());
    cfg.FontDataOwnedByAtlas = false;
    cfg.SizePixels = pixel_size_for_em(bytes, kFontBakeSize);
    cfg.OversampleH = 1;
    cfg.OversampleV = 1;
    cfg.MergeMode = i > 0;
    cfg.GlyphRanges = kGlyphRanges;
    std::string name = i == 0 ? family : unique[i];
    std::snprintf(cfg.Name, sizeof cfg.Name, "%s", name.c_str());
    ImFont* f = atlas.AddFont(&cfg);
    if (i == 0) font = f;
  }
  return font;
}

}  // namespace

void install_fonts(ImGuiContext& ctx) {
  ImFontAtlas& atlas = *ctx.IO.Fonts;
  atlas.Clear();
  // The toolkit's own face covers only ASCII, which DejaVu Sans has in full: the default lists
  // after the DejaVu faces are empty.
  std::vector<std::string> proportional = {"sans"};
  std::vector<std::string> monospace = {"mono", "sans"};
  auto then_proportional = [&](std::vector<std::string> keys) {
    keys.insert(keys.end(), proportional.begin(), proportional.end());
    return keys;
  };
  ImFont* prose = add_family(atlas, "proportional", proportional);
  add_family(atlas, "monospace", monospace);
  add_family(atlas, "bold", then_proportional({"bold", "sans"}));
  add_family(atlas, "math", then_proportional({"serif"}));
  add_family(atlas, "math-it", then_proportional({"serif-it", "serif"}));
  add_family(atlas, "math-bf", then_proportional({"serif-bf", "serif"}));
  atlas.Build();
  ctx.IO.FontDefault = prose;
}

const ImFont* font_family(const ImFontAtlas& fonts, std::string_view name) {
  if (fonts.Fonts.Size == 0) return nullptr;
  if (name == "prose") name = "proportional";
  for (const ImFont* f : fonts.Fonts)
    if (f->ConfigData && name == f->ConfigData->Name) return f;
  return fonts.Fonts[0];
}

float font_draw_size(const ImFont& font, float em) { return em * font.FontSize / kFontBakeSize; }

}  // namespace velqor
