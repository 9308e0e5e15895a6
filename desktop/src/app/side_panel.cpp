// The side panel: the search box over either the search results or the built-in model's tree.
#include <imgui.h>
#include <imgui_internal.h>
#include <imgui_stdlib.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/page_rules.hpp"
#include "app/pages.hpp"
#include "app/style.hpp"
#include "app/widgets.hpp"

namespace velqor {

namespace {

// Cap on the hits fetched each frame; the list drawn and the row that Enter opens both come from
// this capped set, so app.selected_row always indexes into it.
constexpr size_t kSearchLimit = 60;

// One search result; true when its row was clicked.
bool result_row(const SearchHit& hit, size_t index, bool selected, bool dark, const Palette& palette,
                bool scroll_into_view) {
  // The index as the ID keeps apart rows that share a label.
  ImGui::PushID(static_cast<int>(index));
  {
    // The Frame's scope ends at the closing brace, where it closes the row's group and paints the
    // fill behind both labels; only the highlighted row gets a fill.
    Frame frame(FrameStyle{selected ? selection_fill(palette.accent, dark) : 0, 0, 6, 8, 5});
    label(hit.label, palette.text);
    label(hit_subline(hit), palette.muted, "proportional", kSmallEm);
  }
  // Once the Frame has closed, the last item is the whole row group, so the hover and click test
  // covers both lines of the row.
  const ImVec2 lo = ImGui::GetItemRectMin(), hi = ImGui::GetItemRectMax();
  // Requiring the list window to be hovered keeps a window lying over the list from hovering the
  // rows under it.
  const bool hovered = ImGui::IsWindowHovered() && ImGui::IsMouseHoveringRect(lo, hi);
  if (hovered) ImGui::SetMouseCursor(ImGuiMouseCursor_Hand);
  const bool clicked = hovered && ImGui::IsMouseClicked(ImGuiMouseButton_Left);
  // The highlighted row is scrolled into view only in frames where the caller reports that the
  // selection moved, so the list can be scrolled by hand at other times.
  if (selected && scroll_into_view) ImGui::ScrollToBringRectIntoView(ImGui::GetCurrentWindow(), ImRect(lo, hi));
  ImGui::PopID();
  return clicked;
}

// Draws the capped hits, highlights the row that highlighted_row picks, and opens a clicked hit
// only after the loop, so the page changes once the list is fully drawn.
void draw_results(App& app, AppContext& ctx, const Palette& palette, const std::vector<SearchHit>& hits,
                  bool search_focused, bool selection_moved) {
  if (hits.empty()) {
    label("Nothing matches. Try fewer or shorter words.", palette.muted);
    return;
  }
  std::optional<size_t> clicked;
  const std::optional<size_t> highlighted = highlighted_row(app, hits, search_focused);
  for (size_t i = 0; i < hits.size(); ++i) {
    const bool selected = i == highlighted;
    // With a single hit, no scroll is asked for even when the selection moved.
    if (result_row(hits[i], i, selected, app.dark, palette, selection_moved && hits.size() != 1)) clicked = i;
  }
  if (clicked) open_capability(app, ctx, hits[*clicked].model_id, hits[*clicked].key, true);
}

// Draws the first built-in model's link, then one collapsing header per topic with its
// capabilities as selectable rows, opening a chosen row only after the whole tree is drawn.
void draw_tree(App& app, AppContext& ctx, const Palette& palette) {
  // The request is consumed: it is moved out and then reset, because a moved-from optional stays
  // engaged. This way the headers open and the row centres only in the one frame after a
  // capability is opened.
  const std::optional<CapabilityRef> revealed = std::move(app.last_capability);
  app.last_capability.reset();
  std::optional<CapabilityRef> current;
  // current marks the row of the capability page on show, if there is one.
  if (const CapabilityPage* page = capability_page(app); page && page->model)
    current = CapabilityRef{page->model->id, page->key};

  const std::string_view model_id = BUILTIN_MODELS[0].id;
  const IndexModel* model = catalogue_entry(model_id);
  if (!model) return;
  if (link(overview_link_text(*model), palette.accent)) {
    open_model_page(app, model_id);
    app.scroll_to_top = true;
  }
  std::optional<std::string> chosen;
  for (const IndexTopic& topic : model->topics) {
    // Forces the topic's header open when topic_reveals says that it holds the capability just
    // opened.
    if (topic_reveals(topic, model_id, revealed)) ImGui::SetNextItemOpen(true);
    bool open = false;
    {
      FontScope font("proportional", 13.5f);
      // A plain heading: no fill but a faint one under the pointer.
      ImGui::PushStyleColor(ImGuiCol_Text, palette.muted);
      ImGui::PushStyleColor(ImGuiCol_Header, 0);
      ImGui::PushStyleColor(ImGuiCol_HeaderHovered, selection_fill(palette.accent, app.dark));
      ImGui::PushStyleColor(ImGuiCol_HeaderActive, selection_fill(palette.accent, app.dark));
      // The toolkit puts the title a font size and three frame paddings in, after the arrow; one
      // more keeps it off the frame's right edge.
      const float room =
          ImGui::GetContentRegionAvail().x - ImGui::GetFontSize() - 4 * ImGui::GetStyle().FramePadding.x;
      // Only the part before "###" is shown. The ID stays model/topic, so the header keeps its
      // open state when the wrapped title changes with the panel's width.
      const std::string title =
          wrap_words(topic.name, std::max(room, 1.0f)) + "###" + std::string(model_id) + "/" + topic.name;
      open = ImGui::CollapsingHeader(title.c_str());
      ImGui::PopStyleColor(4);
    }
    // A closed topic draws nothing past its header.
    if (!open) continue;
    FontScope font("proportional", 13.5f);
    for (const IndexCap& cap : topic.caps) {
      const bool selected = current && current->model_id == model_id && current->key == cap.key;
      ImGui::PushID(cap.key.c_str());
      // Under PushID(cap.key), the fixed "###row" ID makes each row's ID depend on its key alone,
      // not on how its label wraps.
      const std::string row = wrap_words(cap.label, std::max(ImGui::GetContentRegionAvail().x, 1.0f)) + "###row";
      if (ImGui::Selectable(row.c_str(), selected)) chosen = cap.key;
      // In the reveal frame, the selected row is scrolled to the middle of the list.
      if (selected && revealed) ImGui::SetScrollHereY(0.5f);
      ImGui::PopID();
    }
  }
  // open_capability sets last_capability, and it is reset here so that a row the user clicked does
  // not trigger a reveal scroll in the next frame.
  if (chosen) {
    open_capability(app, ctx, model_id, *chosen, true);
    app.last_capability.reset();
  }
}

}  // namespace

// Draws the search field, handles its focus, arrow, Escape and Enter keys, and then fills the list
// below with either the results or the tree, depending on whether the trimmed query is blank.
void draw_side_panel(App& app, AppContext& ctx, const Palette& palette) {
  ImGui::PushStyleVar(ImGuiStyleVar_FramePadding, widget_padding(8, 5));
  ImGui::SetNextItemWidth(-FLT_MIN);
  // A focus request takes the keyboard focus in this frame and arms select_search, so the existing
  // text is selected once the field is active.
  if (app.focus_search) {
    ImGui::SetKeyboardFocusHere();
    app.focus_search = false;
    app.select_search = true;
  }
  const bool changed = ImGui::InputTextWithHint("##search", "Search this model  (Ctrl+K)", &app.search_query);
  // Selecting everything waits until the field is actually active, which may be a frame after
  // focus was asked for; select_search is only cleared then.
  if (app.select_search && ImGui::IsItemActive()) {
    if (ImGuiInputTextState* state = ImGui::GetInputTextState(ImGui::GetItemID())) state->SelectAll();
    app.select_search = false;
  }
  text_cursor();
  state_outline(true);
  // Enter and Escape end the edit, so the keys count for the field also in the frame it lets go.
  const bool focused = ImGui::IsItemActive() || ImGui::IsItemDeactivated();
  // Enter is counted only in the frame the field lets go of, and without repeat, so holding Enter
  // opens one hit.
  const bool enter = ImGui::IsItemDeactivated() && ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Enter), false);
  ImGui::PopStyleVar();
  // A changed query moves the highlight back to the first hit.
  if (changed) app.selected_row = 0;

  std::vector<SearchHit> hits = search_hits(app.search_query, kSearchLimit);
  bool moved = changed;
  // The arrow keys and Escape steer the list only while the field has focus, or in the frame it
  // gives focus up.
  if (focused) {
    SearchKeys keys;
    keys.down = ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_DownArrow));
    keys.up = ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_UpArrow));
    keys.escape = ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Escape), false);
    moved = moved || keys.down || keys.up;
    apply_search_keys(keys, hits.size(), app.selected_row, app.search_query);
    // After Escape, this frame's hits are emptied, so Enter below cannot open one.
    if (keys.escape) hits.clear();
  }
  // Enter with no hits, or with a row outside the capped list, opens nothing.
  if (enter && app.selected_row < hits.size()) {
    const SearchHit hit = hits[app.selected_row];
    open_capability(app, ctx, hit.model_id, hit.key, true);
  }

  vspace(6);
  ImGui::BeginChild("##side-list");
  // A query made only of blanks shows the tree rather than the results.
  if (!trim_text(app.search_query).empty())
    draw_results(app, ctx, palette, hits, focused, moved);
  else
    draw_tree(app, ctx, palette);
  ImGui::EndChild();
}

}  // namespace velqor
