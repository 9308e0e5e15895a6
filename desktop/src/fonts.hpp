// The window's fonts: six DejaVu faces compiled into the program, grouped into families.
#pragma once

#include <string_view>

struct ImFont;
struct ImFontAtlas;
struct ImGuiContext;

namespace velqor {

// Em size at which every face is rasterised; text at other sizes is scaled from it.
inline constexpr float kFontBakeSize = 24.0f;

// Replaces the context's fonts with the families "proportional" (the default font), "monospace",
// "bold", "math", "math-it" and "math-bf", and builds the atlas, so that text can be measured
// before (or without) a window.
void install_fonts(ImGuiContext& ctx);

// A family of the font set by name; "prose" is the proportional family. Without installed
// families, the atlas's first font; nullptr for an empty atlas.
const ImFont* font_family(const ImFontAtlas& fonts, std::string_view name);

// The toolkit's drawing size of a family's text whose em is `em` points. The toolkit sizes a font
// by its ascent plus descent; every size in this program is an em size.
float font_draw_size(const ImFont& font, float em);

}  // namespace velqor
