// The bodies of the window's four areas, drawn every frame into the area the layout opened.
#pragma once

#include <imgui.h>

#include "app/app.hpp"

namespace velqor {

// The top panel: brand button, ask box, theme switch, About button.
void draw_top_bar(ImU32 accent, App& app, AppContext& ctx);
// The side panel: search box over the results or the model's tree.
void draw_side_panel(App& app, AppContext& ctx, const Palette& palette);
// The central area: the ask notice and the current page.
void draw_page(App& app, const Palette& palette, AppContext& ctx);
// The About window's contents.
void draw_about(ImU32 muted, ImU32 accent);

}  // namespace velqor
