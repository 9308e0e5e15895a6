/*
 * Works out what the pages decide without drawing: window and side panel sizes, column counts,
 * caption and line texts, the highlighted search row, and how a form is introduced or reset. Most
 * functions take plain values or read-only views of the App, page, form or catalogue and return a
 * result; apply_search_keys and reset_form change what they are handed. Text is cut by counting
 * characters through the qz UTF-8 helpers, not bytes. Several helpers build on one another:
 * catalogue_entry feeds model_display_name and header_line, capability_count feeds the totals
 * lines, and shown_fields feeds form_intro.
 */
#include "app/page_rules.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "math.hpp"
#include "qz/solve/json.hpp"
#include "qz/runtime/float_text.hpp"
#include "qz/runtime/utf8.hpp"

namespace velqor {

std::string trim_text(std::string_view text) { return std::string(qz::trim_white_space(text)); }

std::string cut_text(std::string_view text, size_t longest) {
  // A text of at most `longest` characters comes back whole; otherwise the first `longest`
  // characters are kept and " …" is added, e.g. longest 3 on "abcdef" gives "abc …".
  if (qz::utf8_count(text) <= longest) return std::string(text);
  return std::string(text.substr(0, qz::utf8_offset(text, longest))) + " \u2026";
}

// ---- the window ----

WindowSize opening_size(WindowSize written, WindowSize minimum, WindowSize room) {
  // Each direction is fitted on its own: written 1600, minimum 800, room 1400 gives 1400; room 0
  // gives 1600; room 600 gives 800, because the minimum wins over the room.
  auto fit = [](int wanted, int least, int available) {
    if (available > 0) wanted = std::min(wanted, available);
    return std::max(wanted, least);
  };
  return {fit(written.width, minimum.width, room.width), fit(written.height, minimum.height, room.height)};
}

float side_panel_width(float wanted, float window_width) {
  // The panel may take what the page's readable width leaves, capped at kSidePanelMax: a 1200
  // window allows 560, a 500 window 100 whatever is wanted, and the final floor of 1 keeps the
  // width positive when the window is narrower than the page.
  const float widest = std::min(kSidePanelMax, window_width - kPageReadableWidth);
  // In a window too narrow for both, the page keeps its width before the panel keeps its least.
  return std::max(std::min(std::max(wanted, kSidePanelMin), widest), 1.0f);
}

// ---- top bar ----

float ask_box_width(float available) { return std::max(available - 190.0f, 160.0f) - 70.0f; }

bool ask_enabled(std::string_view ask_text) { return !qz::trim_white_space(ask_text).empty(); }

std::string_view theme_button_text(bool dark) { return dark ? "\u2600 Light" : "\u263E Dark"; }

// ---- side panel ----

void apply_search_keys(const SearchKeys& keys, size_t result_count, size_t& selected_row,
                       std::string& query) {
  // The selection stays inside the list, and with no results nothing moves; up and down in one
  // frame cancel out except on the last row, where only up moves.
  if (keys.down && selected_row + 1 < result_count) ++selected_row;
  if (keys.up && selected_row > 0) --selected_row;
  if (keys.escape) query.clear();
}

std::optional<size_t> highlighted_row(const App& app, const std::vector<SearchHit>& hits, bool search_focused) {
  // A keyboard selection past the end, e.g. row 4 after the list shrank to 3 hits, highlights
  // nothing rather than a clamped row.
  if (search_focused) return app.selected_row < hits.size() ? std::optional<size_t>(app.selected_row) : std::nullopt;
  const CapabilityPage* page = capability_page(app);
  if (!page || !page->model) return std::nullopt;
  for (size_t i = 0; i < hits.size(); ++i)
    if (hits[i].model_id == page->model->id && hits[i].key == page->key) return i;
  return std::nullopt;
}

ImU32 selection_fill(ImU32 accent, bool dark) {
  // The accent at a strength of 0.22 (dark) or 0.10 (light). The toolkit blends straight alpha,
  // so the colour keeps its channels and only its alpha is weakened.
  const float factor = dark ? 0.22f : 0.10f;
  // With accent alpha 255, dark mode gives round(56.1) = 56 and light mode round(25.5) = 26.
  const float alpha = static_cast<float>((accent >> IM_COL32_A_SHIFT) & 0xFF) * factor;
  return (accent & ~IM_COL32_A_MASK) | static_cast<ImU32>(std::lround(alpha)) << IM_COL32_A_SHIFT;
}

size_t capability_count(const IndexModel& model) {
  size_t n = 0;
  for (const IndexTopic& t : model.topics) n += t.caps.size();
  return n;
}

std::string overview_link_text(const IndexModel& model) {
  return "Overview \u00B7 " + std::to_string(capability_count(model)) + " capabilities";
}

std::string hit_subline(const SearchHit& hit) { return hit.model_label + " \u00B7 " + hit.topic; }

// Returns the address of the entry in MODEL_INDEX() whose id matches, or null for an unknown id.
const IndexModel* catalogue_entry(std::string_view model_id) {
  for (const IndexModel& m : MODEL_INDEX())
    if (m.id == model_id) return &m;
  return nullptr;
}

bool topic_reveals(const IndexTopic& topic, std::string_view model_id,
                   const std::optional<CapabilityRef>& revealed) {
  // Topics are only forced open in the tree of BUILTIN_MODELS[0], and only when the revealed
  // capability belongs to that same model.
  if (!revealed || revealed->model_id != model_id || model_id != BUILTIN_MODELS[0].id) return false;
  return std::any_of(topic.caps.begin(), topic.caps.end(),
                     [&](const IndexCap& c) { return c.key == revealed->key; });
}

// ---- central column ----

ColumnLayout column_layout(float available) {
  ColumnLayout c;
  c.width = std::min(available - 14.0f, 1180.0f);
  // The column is at most 1180 wide and 14 narrower than the room; the gap centres it, rounded to
  // 1/32: room 1000 gives width 986 and gap 7, room 2000 gives 1180 and 410.
  c.left_gap = std::round(std::max((available - c.width) / 2.0f, 0.0f) * 32.0f) / 32.0f;
  return c;
}

std::string hit_link_text(const SearchHit& hit) { return hit.label + " (" + hit.topic + ")"; }

std::string question_line(std::string_view ask_text) {
  // A pasted page of text would push the page itself out of sight: show its start only.
  return "Your question: " + cut_text(trim_text(ask_text), 300);
}

QuestionCardPlace question_card_place(const App& app, const CapabilityPage& page) {
  QuestionCardPlace place;
  // The card needs a reading made for this very capability (same model and key) and a page with a
  // model.
  if (!app.current_reading || !app.reading_capability || !page.model) return place;
  const std::string_view model_id = page.model->id;
  if (app.reading_capability->model_id != model_id || app.reading_capability->key != page.key) return place;
  const AskReading& r = *app.current_reading;
  // own marks the reading's best hit; an alternative's page shows the card with own left false.
  place.own = r.hit.model_id == model_id && r.hit.key == page.key;
  const bool alternative = std::any_of(r.alternatives.begin(), r.alternatives.end(), [&](const SearchHit& h) {
    return h.model_id == model_id && h.key == page.key;
  });
  place.shown = place.own || alternative;
  return place;
}

std::string read_inputs_line(const std::vector<ReadInput>& inputs) {
  if (inputs.empty()) return {};
  std::string out = "Read from the question: ";
  for (size_t i = 0; i < inputs.size(); ++i) {
    // Two inputs give e.g. "Read from the question: a = 40, b = 50 %.", the unit following only
    // when it is not empty.
    if (i) out += ", ";
    out += inputs[i].name + " = " + inputs[i].value;
    if (!inputs[i].unit.empty()) out += " " + inputs[i].unit;
  }
  return out + ".";
}

std::string reading_link_text(const SearchHit& hit, std::string_view page_model_id) {
  // The model's label is added only when the hit comes from a model other than the page's.
  if (hit.model_id == page_model_id) return hit.label;
  return hit.label + " (" + hit.model_label + ")";
}

std::string model_display_name(std::string_view model_id) {
  const IndexModel* m = catalogue_entry(model_id);
  return m ? m->display : std::string(model_id);
}

std::string header_line(std::string_view model_id, std::string_view topic) {
  // An unknown model id is shown as the id itself, upper-cased along with the topic.
  return upper_case(model_display_name(model_id) + " \u00B7 " + std::string(topic));
}

const qz::Json* condition_tree(const CapData& cap, size_t index) {
  // An index out of range, a missing or null tree, or one for which read_formula_node returns a
  // value all give null.
  if (index >= cap.cond_math.size() || !cap.cond_math[index]) return nullptr;
  const qz::Json& tree = *cap.cond_math[index];
  if (tree.is_null() || read_formula_node(tree)) return nullptr;
  return &tree;
}

void reset_form(CapabilityForm& form) {
  for (FormField& f : form.fields) {
    // Each field takes back its example value and unit; from_question is cleared so form_intro no
    // longer speaks of the question.
    f.value = f.example_value;
    f.value_unit = f.example_unit;
  }
  form.target = form.default_target;
  form.from_question = false;
}

// ---- answer card and figures ----

std::string_view outcome_caption(std::string_view outcome) {
  struct Caption {
    std::string_view code, text;
  };
  // Codes are compared exactly, so a lower-case or unknown outcome falls through to "Not
  // computed".
  static constexpr Caption kCaptions[] = {
      {"SOLVED", "Answer"},
      {"AMBIGUOUS", "More than one reading"},
      {"NO_SOLUTION", "No admissible answer"},
      {"OUT_OF_SCOPE", "Outside this model"},
      {"MISSING_INPUT", "A value is missing"},
      {"INVALID_INPUT", "An input cannot be used"},
      {"UNRECOGNIZED_FORMAT", "Not understood"},
  };
  for (const Caption& c : kCaptions)
    if (c.code == outcome) return c.text;
  return "Not computed";
}

std::string elapsed_line(double ms) {
  // Fewer decimals as times grow: 0.456 ms shows 0.46, 12.34 shows 12.3, 250.7 shows 251.
  const int decimals = ms < 1 ? 2 : ms < 100 ? 1 : 0;
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.*f", decimals, ms);
  return std::string("Computed in ") + buf + " ms on this computer.";
}

std::string assumptions_line(const std::vector<std::string>& assumptions) {
  if (assumptions.empty()) return {};
  std::string out = "Assumes: ";
  for (size_t i = 0; i < assumptions.size(); ++i) {
    if (i) out += "; ";
    out += assumptions[i];
  }
  return out;
}

std::string shown_value_text(std::string_view text) { return cut_text(text, 1500); }

std::string copy_text(const AnswerRow& row) {
  return row.unit.empty() ? row.exact : row.exact + " " + row.unit;
}

int figure_columns(float available) { return available >= 900.0f ? 2 : 1; }

ImVec2 figure_image_size(float available, float texture_width, float texture_height) {
  // A texture with no width or height gets a zero size, which also keeps the division below away
  // from zero.
  if (texture_width <= 0 || texture_height <= 0) return ImVec2(0, 0);
  // At most 80% of the texture's width and never wider than the room, aspect kept: a 1000×500
  // texture in room 600 gives 600×300.
  const float w = std::min(available, 0.8f * texture_width);
  return ImVec2(w, w * texture_height / texture_width);
}

bool no_figure_note(const CapabilityPage& page) {
  // The note is only for a solved answer without figures, and not while a new computation runs.
  return page.shown_figures.empty() && page.shown_answer && page.shown_answer->solved && !page.busy;
}

// ---- model page and About ----

namespace {
int columns_of(float available, float column) {
  // Whole columns that fit, kept between 1 and 3: room 800 at 360 per column gives 2, 200 gives 1,
  // 1500 gives 3.
  return std::clamp(static_cast<int>(std::floor(available / column)), 1, 3);
}
}  // namespace

int topic_columns(float available) { return columns_of(available, 360.0f); }

std::string model_totals_line(const IndexModel& model) {
  return std::to_string(capability_count(model)) + " capabilities in " + std::to_string(model.topics.size()) +
         " topics \u00B7 version " + model.version;
}

std::string about_totals_line(const std::vector<IndexModel>& catalogue) {
  size_t total = 0;
  for (const IndexModel& m : catalogue) total += capability_count(m);
  // One model names its topic count and version; several, or none ("0 models, 0 capabilities."),
  // are only counted.
  if (catalogue.size() == 1)
    return group_thousands(total) + " capabilities in " + std::to_string(catalogue[0].topics.size()) +
           " topics (model version " + catalogue[0].version + ").";
  return std::to_string(catalogue.size()) + " models, " + group_thousands(total) + " capabilities.";
}

// ---- the form ----

std::string_view form_intro(const CapabilityForm& form) {
  if (form.is_formula)
    return "Choose the quantity to find, fill in the others (any unit of the right kind), then press Compute.";
  const std::vector<size_t> shown = shown_fields(form);
  // Only the fields the grid shows count, so a value in the target field alone, or a form with no
  // shown fields, gives the empty intro.
  const bool empty = std::all_of(shown.begin(), shown.end(), [&](size_t i) {
    return qz::trim_white_space(form.fields[i].value).empty();
  });
  if (empty) return "Fill in the inputs, then press Compute.";
  return form.from_question ? "Fill in the inputs (prefilled from your question), then press Compute."
                            : "Fill in the inputs (prefilled with a worked example), then press Compute.";
}

int field_columns(float available) { return columns_of(available, 330.0f); }

std::vector<size_t> shown_fields(const CapabilityForm& form) {
  std::vector<size_t> shown;
  for (size_t i = 0; i < form.fields.size(); ++i)
    if (!form.target || form.fields[i].symbol != *form.target) shown.push_back(i);
  return shown;
}

std::string field_entry_text(const FormField& field) { return field.symbol + " \u2014 " + field.meaning; }

std::string target_shown_text(const CapabilityForm& form) {
  if (!form.target) return {};
  for (const FormField& f : form.fields)
    if (f.symbol == *form.target) return field_entry_text(f);
  return *form.target;
}

std::string field_meaning_text(const FormField& field) {
  // Some meanings of the model already end in the word.
  constexpr std::string_view optional = "(optional)";
  // The meaning is trimmed only for the test; the text returned keeps its own spacing.
  if (field.required || qz::trim_white_space(field.meaning).ends_with(optional)) return field.meaning;
  return field.meaning + " " + std::string(optional);
}

bool has_unit_box(const FormField& field) { return !field.unit.empty() && field.unit != "1"; }

float main_widget_width(float available, const FormField& field) {
  // 96 for the unit box and an 8 gap are taken off, with 60 as the least: room 300 with a unit box
  // gives 196.
  const float r = has_unit_box(field) ? 96.0f : 0.0f;
  return std::max(available - r - 8.0f, 60.0f);
}

InputWidget input_widget(const FormField& field) {
  return field.type == "choice" || field.type == "boolean" ? InputWidget::Combo : InputWidget::Text;
}

std::string_view input_hint(const FormField& field) {
  if (field.type == "vector") return "e.g. 1, 2, 3";
  if (field.type == "matrix") return "e.g. [[1, 2], [3, 4]]";
  return field.required ? "" : "leave empty for the default";
}

std::vector<std::string> combo_entries(const FormField& field) {
  std::vector<std::string> entries;
  // The empty entry comes first, so an optional field can go back to its default.
  if (!field.required) entries.emplace_back();
  if (field.type == "boolean") {
    entries.emplace_back("true");
    entries.emplace_back("false");
  } else {
    entries.insert(entries.end(), field.choices.begin(), field.choices.end());
  }
  return entries;
}

std::string combo_shown_text(const FormField& field) {
  if (!field.value.empty()) return field.value;
  return field.required ? "\u2014 choose \u2014" : "\u2014 default \u2014";
}

std::string unit_tooltip(const FormField& field) {
  return "Unit (any unit of the same kind, e.g. " + field.unit + ")";
}

// Only page.busy is looked at; the form's contents play no part here.
bool enter_computes(const CapabilityPage& page) { return !page.busy; }

}  // namespace velqor
