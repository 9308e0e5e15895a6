// What the pages decide without drawing: captions, texts, widths, column counts, keys of the
// search list. The drawing code calls these; the tests call them without a window.
#pragma once

#include <imgui.h>

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/app.hpp"

namespace velqor {

std::string trim_text(std::string_view text);
// At most `longest` characters (not bytes), followed by " …" when cut.
std::string cut_text(std::string_view text, size_t longest);

// ---- the window ----

struct WindowSize {
  int width = 0;
  int height = 0;
  bool operator==(const WindowSize&) const = default;
};
// The size the window opens at: the written size where the room it has on the screen (the
// monitor's work area less the window's frame) holds it, otherwise that room, in each direction
// on its own, and never below the minimum. A room that is not known (0 or less) holds anything.
WindowSize opening_size(WindowSize written, WindowSize minimum, WindowSize room);

// The side panel: dragged between 250 and 560, and never so wide that the page beside it is
// narrower than it can be read (below that, titles break inside their words).
inline constexpr float kSidePanelMin = 250.0f;
inline constexpr float kSidePanelMax = 560.0f;
inline constexpr float kPageReadableWidth = 400.0f;
float side_panel_width(float wanted, float window_width);

// ---- top bar ----

// The ask box's hint; its example is one of the built-in model's documented questions, and one
// that it answers.
inline constexpr std::string_view kAskHint =
    "Ask in words, e.g. A price rises from 40 to 50. What is the percent increase?";
float ask_box_width(float available);
bool ask_enabled(std::string_view ask_text);
std::string_view theme_button_text(bool dark);

// ---- side panel ----

struct SearchKeys {
  bool up = false;
  bool down = false;
  bool escape = false;
};
// Moves the selection by the frame's arrow keys; Escape empties the query.
void apply_search_keys(const SearchKeys& keys, size_t result_count, size_t& selected_row,
                       std::string& query);
// The result row shown selected: the keyboard's choice while the search box holds the keyboard,
// otherwise the open capability's row, if it is listed.
std::optional<size_t> highlighted_row(const App& app, const std::vector<SearchHit>& hits, bool search_focused);
// The accent colour weakened for the selected result's fill.
ImU32 selection_fill(ImU32 accent, bool dark);
size_t capability_count(const IndexModel& model);
std::string overview_link_text(const IndexModel& model);
std::string hit_subline(const SearchHit& hit);
const IndexModel* catalogue_entry(std::string_view model_id);
// Whether the tree forces this topic open to show the capability opened last.
bool topic_reveals(const IndexTopic& topic, std::string_view model_id,
                   const std::optional<CapabilityRef>& revealed);

// ---- central column ----

struct ColumnLayout {
  float width = 0;
  float left_gap = 0;
};
ColumnLayout column_layout(float available);
std::string hit_link_text(const SearchHit& hit);  // "label (topic)"
// "Your question: " and the trimmed question, cut after 300 characters.
std::string question_line(std::string_view ask_text);

// Whether the question card belongs on the page, and whether the page is the reading's own
// capability (rather than one of its alternatives).
struct QuestionCardPlace {
  bool shown = false;
  bool own = false;
};
QuestionCardPlace question_card_place(const App& app, const CapabilityPage& page);
std::string read_inputs_line(const std::vector<ReadInput>& inputs);  // empty for no inputs
std::string reading_link_text(const SearchHit& hit, std::string_view page_model_id);
std::string model_display_name(std::string_view model_id);
std::string header_line(std::string_view model_id, std::string_view topic);
// The condition's tree when the display data has a readable one at that position.
const qz::Json* condition_tree(const CapData& cap, size_t index);
// Every field back to the worked example, and the target back to its default.
void reset_form(CapabilityForm& form);

// ---- answer card and figures ----

std::string_view outcome_caption(std::string_view outcome);
std::string elapsed_line(double ms);
std::string assumptions_line(const std::vector<std::string>& assumptions);  // empty for none
// The value as laid out: cut to 1500 characters with " …" after the cut.
std::string shown_value_text(std::string_view text);
std::string copy_text(const AnswerRow& row);
int figure_columns(float available);
ImVec2 figure_image_size(float available, float texture_width, float texture_height);
bool no_figure_note(const CapabilityPage& page);

// ---- model page and About ----

int topic_columns(float available);
std::string model_totals_line(const IndexModel& model);
std::string about_totals_line(const std::vector<IndexModel>& catalogue);

// ---- the form ----

// Where the form's values came from: the worked example, the question, or nowhere (all empty).
std::string_view form_intro(const CapabilityForm& form);
int field_columns(float available);
// Positions in `inputs` of the fields the grid shows: every one but the target's.
std::vector<size_t> shown_fields(const CapabilityForm& form);
std::string field_entry_text(const FormField& field);  // "symbol — meaning"
std::string target_shown_text(const CapabilityForm& form);
std::string field_meaning_text(const FormField& field);
bool has_unit_box(const FormField& field);
float main_widget_width(float available, const FormField& field);
enum class InputWidget { Combo, Text };
InputWidget input_widget(const FormField& field);
std::string_view input_hint(const FormField& field);
// The combo's entries: "" stands for the "— default —" entry of an optional field.
std::vector<std::string> combo_entries(const FormField& field);
std::string combo_shown_text(const FormField& field);
std::string unit_tooltip(const FormField& field);
// What Enter in a form field asks: none while a computation runs, so one Enter starts one job.
bool enter_computes(const CapabilityPage& page);

}  // namespace velqor
