// Empty bodies so that the window links until the pages are drawn.
#include "app/pages.hpp"

namespace velqor {

void draw_top_bar(ImU32, App&, AppContext&) {}
void draw_side_panel(App&, AppContext&, const Palette&) {}
void draw_page(App&, const Palette&, AppContext&) {}
void draw_about(ImU32, ImU32) {}

}  // namespace velqor
