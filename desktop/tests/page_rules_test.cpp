// What the pages decide without a window: captions, texts, widths, columns, keys.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "app/page_rules.hpp"
#include "compute.hpp"
#include "qz/solve/json.hpp"
#include "qz/runtime/utf8.hpp"

namespace {

using namespace velqor;

// Matching is exact and case-sensitive: "solved" in lower case and the empty code fall through to
// the same "Not computed" caption as INTERNAL_ERROR and NEEDS_INPUT, which have no caption of
// their own.
TEST(AnswerCard, CaptionFollowsTheOutcomeCodeExactly) {
  const std::pair<const char*, const char*> cases[] = {
      {"SOLVED", "Answer"},
      {"AMBIGUOUS", "More than one reading"},
      {"NO_SOLUTION", "No admissible answer"},
      {"OUT_OF_SCOPE", "Outside this model"},
      {"MISSING_INPUT", "A value is missing"},
      {"INVALID_INPUT", "An input cannot be used"},
      {"UNRECOGNIZED_FORMAT", "Not understood"},
      {"INTERNAL_ERROR", "Not computed"},
      {"NEEDS_INPUT", "Not computed"},
      {"solved", "Not computed"},
      {"", "Not computed"},
  };
  for (auto [code, caption] : cases) EXPECT_EQ(outcome_caption(code), caption) << code;
}

// The decimals depend on the size of the input, not on the rounded result. Under 1 ms gives two
// decimals, so 0.004 shows as 0.00. From 1 to under 100 gives one decimal, so 99.96 rounds up to
// 100.0 while keeping that decimal. From 100 on there are none, so 1234.4 shows as 1234.
TEST(AnswerCard, ElapsedTimeDecimalsByMagnitude) {
  const std::pair<double, const char*> cases[] = {
      {0.004, "0.00"}, {0.37, "0.37"}, {1.0, "1.0"},      {12.5, "12.5"},
      {99.96, "100.0"}, {100, "100"},  {1234.4, "1234"}, {0, "0.00"},
  };
  for (auto [ms, text] : cases)
    EXPECT_EQ(elapsed_line(ms), std::string("Computed in ") + text + " ms on this computer.") << ms;
}

TEST(AnswerCard, LongValuesAreCutAtFifteenHundredCharacters) {
  const std::string exact(1500, '7');
  EXPECT_EQ(shown_value_text(exact), exact);
  // One character past the limit is enough to cut: the first 1500 are kept and a space and an
  // ellipsis are appended.
  EXPECT_EQ(shown_value_text(exact + "8"), exact + " \u2026");
  // Characters, not bytes: 1501 two-byte letters keep 1500 of them.
  std::string wide;
  for (int i = 0; i < 1501; ++i) wide += "\u00E9";
  const std::string cut = shown_value_text(wide);
  // The 1500 kept letters plus the space and the ellipsis make 1502 characters.
  EXPECT_EQ(qz::utf8_count(cut), 1502u);
  // The suffix is four bytes: one for the space and three for the UTF-8 ellipsis.
  EXPECT_EQ(cut.substr(cut.size() - 4), " \u2026");
  // 1500 two-byte letters fill exactly 3000 bytes, so this shows no letter was split or dropped
  // before the suffix.
  EXPECT_EQ(cut.substr(0, 3000), wide.substr(0, 3000));
}

TEST(AnswerCard, CopyTakesEveryDigitAndTheUnit) {
  // The fourth field holds the full-precision value and the third the shortened display. Copying
  // takes the full one and never the "3.333" on screen.
  AnswerRow row{"v", "speed", "3.333", "3.3333333333333335", "m"};
  EXPECT_EQ(copy_text(row), "3.3333333333333335 m");
  row.unit.clear();
  // With no unit, no trailing space is added either.
  EXPECT_EQ(copy_text(row), "3.3333333333333335");
}

TEST(AnswerCard, AssumptionsLineOnlyWhenThereAreAny) {
  // No assumptions produce an empty string rather than a bare "Assumes:" label.
  EXPECT_EQ(assumptions_line({}), "");
  EXPECT_EQ(assumptions_line({"a"}), "Assumes: a");
  EXPECT_EQ(assumptions_line({"a", "b"}), "Assumes: a; b");
}

TEST(Figures, ColumnsAndImageSize) {
  // The switch to two columns happens exactly at 900, so 899.9 still gets one.
  EXPECT_EQ(figure_columns(899.9f), 1);
  EXPECT_EQ(figure_columns(900), 2);
  // Rasters are drawn at scale 2: never wider than 1.6 times the figure, never wider than the card.
  const ImVec2 big = figure_image_size(1000, 1040, 680);
  EXPECT_FLOAT_EQ(big.x, 832);
  EXPECT_FLOAT_EQ(big.y, 544);
  // A 520-wide card is below the 832 cap, so the card width wins. The height keeps the 1040:680
  // ratio: 520 * 680 / 1040 = 340.
  const ImVec2 small = figure_image_size(520, 1040, 680);
  EXPECT_FLOAT_EQ(small.x, 520);
  EXPECT_FLOAT_EQ(small.y, 340);
}

// The note needs all four conditions: an answer is shown, it is solved, the page is not busy, and
// there are no figures.
TEST(Figures, NoFigureNoteOnlyForASolvedAnswerNoLongerBusy) {
  CapabilityPage page;
  EXPECT_FALSE(no_figure_note(page));  // no answer yet
  page.shown_answer = ComputedAnswer{};
  page.shown_answer->solved = true;
  EXPECT_TRUE(no_figure_note(page));
  page.busy = true;
  EXPECT_FALSE(no_figure_note(page));
  page.busy = false;
  page.shown_answer->solved = false;
  EXPECT_FALSE(no_figure_note(page));
  page.shown_answer->solved = true;
  // A single figure, even a default-constructed one, is enough to suppress the note.
  page.shown_figures.push_back({});
  EXPECT_FALSE(no_figure_note(page));
}

TEST(Layout, ColumnCounts) {
  struct Case {
    float width;
    int topics, fields;
  };
  // Each row gives a width with the topic and field column counts expected there. The field grid
  // widens earlier (two columns by 700, three by 990), while topics reach three only between 1000
  // and 1080.
  const Case cases[] = {
      {200, 1, 1}, {359, 1, 1}, {659, 1, 1}, {700, 1, 2}, {990, 2, 3}, {1000, 2, 3}, {1080, 3, 3}, {5000, 3, 3},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(topic_columns(c.width), c.topics) << c.width;
    EXPECT_EQ(field_columns(c.width), c.fields) << c.width;
  }
}

TEST(Layout, CentralColumnIsCentredAndAtMost1180Wide) {
  const struct {
    float available, width, gap;
  } cases[] = {{1000, 986, 7}, {1194, 1180, 7}, {1400, 1180, 110}, {1401, 1180, 110.5f}};
  for (const auto& c : cases) {
    const ColumnLayout col = column_layout(c.available);
    EXPECT_FLOAT_EQ(col.width, c.width) << c.available;
    EXPECT_FLOAT_EQ(col.left_gap, c.gap) << c.available;
  }
}

TEST(Window, OpensAtItsSizeWhereTheScreenHasRoomAndInsideItWhereNot) {
  const WindowSize written{1320, 860};
  const WindowSize least{760, 520};
  const struct {
    WindowSize room, opened;
  } cases[] = {
      {{1920, 1080}, {1320, 860}},
      {{1320, 860}, {1320, 860}},  // exactly room enough
      {{1280, 800}, {1280, 800}},
      {{1319, 859}, {1319, 859}},
      {{1280, 772}, {1280, 772}},   // a screen of 1280 x 800 less a title bar
      {{1920, 800}, {1320, 800}},   // each direction on its own
      {{1280, 1024}, {1280, 860}},
      {{700, 480}, {760, 520}},     // never below the least size, whatever the screen
      {{760, 600}, {760, 600}},
      {{0, 0}, {1320, 860}},        // no monitor known
      {{-30, 800}, {1320, 800}},
  };
  // Each dimension is handled on its own. The written size is shrunk to the room, then raised to
  // the least size. A room of zero or less in a dimension leaves the written size there, as in the
  // -30 width case.
  for (const auto& c : cases)
    EXPECT_EQ(opening_size(written, least, c.room), c.opened) << c.room.width << " x " << c.room.height;
}

TEST(SidePanel, DraggedBetween250And560AndNeverOverThePagesReadableWidth) {
  const struct {
    float wanted, window, width;
  } cases[] = {
      {330, 1320, 330}, {1200, 1320, 560}, {5, 1320, 250},  {-40, 1320, 250},
      {560, 960, 560},  {560, 900, 500},   {560, 760, 360}, {400, 760, 360},
      {300, 760, 300},  {100, 760, 250},
      // Narrower than the least window: the page keeps its width before the panel keeps its least.
      {330, 600, 200},  {330, 300, 1},
  };
  for (const auto& c : cases)
    EXPECT_FLOAT_EQ(side_panel_width(c.wanted, c.window), c.width) << c.wanted << " in " << c.window;
  // From the least window up, at every width the panel can be dragged to.
  for (float window = 760; window <= 2000; window += 7)
    for (float wanted = -10; wanted <= 1400; wanted += 13) {
      const float side = side_panel_width(wanted, window);
      EXPECT_GE(window - side, kPageReadableWidth) << wanted << " in " << window;
      EXPECT_GE(side, kSidePanelMin) << wanted << " in " << window;
      EXPECT_LE(side, kSidePanelMax) << wanted << " in " << window;
    }
}

TEST(TopBar, AskBoxWidthAndButton) {
  // A 1000-wide bar gives a 740-wide box. At zero width the box stops at its floor of 90.
  EXPECT_FLOAT_EQ(ask_box_width(1000), 740);
  EXPECT_FLOAT_EQ(ask_box_width(0), 90);  // never narrower than 160 - 70
  EXPECT_FALSE(ask_enabled(""));
  // Tabs and the ideographic space U+3000 count as blank, so a query made only of whitespace
  // cannot be asked.
  EXPECT_FALSE(ask_enabled(" \t\u3000"));
  EXPECT_TRUE(ask_enabled("  x "));
  EXPECT_EQ(theme_button_text(false), "\u263E Dark");
  EXPECT_EQ(theme_button_text(true), "\u2600 Light");
}

TEST(SidePanel, ArrowsStayInsideTheResultsAndEscapeEmptiesTheQuery) {
  std::string query = "energy";
  size_t row = 0;
  // Up at the first row does not wrap. The row stays at 0.
  apply_search_keys({.up = true}, 3, row, query);
  EXPECT_EQ(row, 0u);
  apply_search_keys({.down = true}, 3, row, query);
  apply_search_keys({.down = true}, 3, row, query);
  // The third down would move past the last of three results, so the row stops at index 2.
  apply_search_keys({.down = true}, 3, row, query);
  EXPECT_EQ(row, 2u);
  apply_search_keys({.up = true}, 3, row, query);
  EXPECT_EQ(row, 1u);
  // With zero results the row is left as it was rather than clamped or reset.
  apply_search_keys({.down = true}, 0, row, query);
  EXPECT_EQ(row, 1u);
  // Arrow keys never edit the query; only Escape clears it.
  EXPECT_EQ(query, "energy");
  apply_search_keys({.escape = true}, 3, row, query);
  EXPECT_EQ(query, "");
}

TEST(SidePanel, SelectedRowFillIsTheAccentWeakened) {
  // The premultiplied (22, 5, 11, 26) and (56, 20, 32, 56) of the accents, in straight alpha.
  EXPECT_EQ(selection_fill(IM_COL32(0xE0, 0x30, 0x6F, 0xFF), false), IM_COL32(0xE0, 0x30, 0x6F, 26));
  // Only the alpha changes: each accent keeps its red, green and blue bytes, with alpha 26 when
  // the flag is false and 56 when it is true.
  EXPECT_EQ(selection_fill(IM_COL32(0xFF, 0x5C, 0x93, 0xFF), true), IM_COL32(0xFF, 0x5C, 0x93, 56));
}

TEST(SidePanel, TreeRevealsOnlyTheTopicOfTheBuiltInCapability) {
  const IndexTopic topic{"Percent", {{"what_percent", "What percent", "native"}}};
  const std::string_view id = BUILTIN_MODELS[0].id;
  // Revealing needs three things at once: the model id passed in, a reference to that same model,
  // and a key listed under the topic.
  EXPECT_TRUE(topic_reveals(topic, id, CapabilityRef{id, "what_percent"}));
  EXPECT_FALSE(topic_reveals(topic, id, CapabilityRef{id, "percent_of"}));
  EXPECT_FALSE(topic_reveals(topic, id, std::nullopt));
  // The same key under a different model id is not revealed, even though the reference matches
  // that id.
  EXPECT_FALSE(topic_reveals(topic, "other", CapabilityRef{"other", "what_percent"}));
}

TEST(EmbeddedCatalogueTexts, TotalsOfTheBuiltInModel) {
  const IndexModel* model = catalogue_entry(BUILTIN_MODELS[0].id);
  ASSERT_NE(model, nullptr);
  // The built-in model's figures are 100 capabilities across 31 topics. They come from the
  // embedded catalogue, not from the test.
  EXPECT_EQ(overview_link_text(*model), "Overview \u00B7 100 capabilities");
  EXPECT_EQ(model_totals_line(*model), "100 capabilities in 31 topics \u00B7 version 1.0.3");
  EXPECT_EQ(about_totals_line(MODEL_INDEX()), "100 capabilities in 31 topics (model version 1.0.3).");
  // Both the model id and the topic are upper-cased and joined by a middle dot. An id with no
  // catalogue entry is formatted the same way.
  EXPECT_EQ(header_line("corvane", "Percent"), "CORVANE \u00B7 PERCENT");
  EXPECT_EQ(header_line("nomodel", "x"), "NOMODEL \u00B7 X");
  EXPECT_EQ(catalogue_entry("nomodel"), nullptr);
}

TEST(About, TotalsOfSeveralModelsAreGroupedButTheModelCountIsNot) {
  std::vector<IndexModel> catalogue(1);
  catalogue[0].version = "2.0";
  catalogue[0].topics.resize(3);
  catalogue[0].topics[0].caps.resize(999);
  // With exactly one model, the line names its topic count and version instead of a model count.
  EXPECT_EQ(about_totals_line(catalogue), "999 capabilities in 3 topics (model version 2.0).");
  catalogue.resize(1200);
  catalogue[1].topics.resize(1);
  catalogue[1].topics[0].caps.resize(1);
  // With more than one model, the capabilities of all topics of all models are summed: 999 + 1 =
  // 1000. The capability total gets a thousands separator, but the model count of 1200 does not.
  EXPECT_EQ(about_totals_line(catalogue), "1200 models, 1,000 capabilities.");
  // An empty catalogue takes the several-models wording, with both counts at zero.
  EXPECT_EQ(about_totals_line({}), "0 models, 0 capabilities.");
}

// ---- the ask notice and the question card ----

SearchHit hit(std::string key, std::string label, std::string topic = "T", std::string_view model = "corvane") {
  // Builds a search result with a fixed model label "Corvane". Only the key, label, topic and
  // model id vary between calls.
  SearchHit h;
  h.key = std::move(key);
  h.label = std::move(label);
  h.topic = std::move(topic);
  h.model_label = "Corvane";
  h.model_id = model;
  return h;
}

TEST(SidePanel, TheHighlightedResultIsTheKeyboardsChoiceOnlyWhileTheSearchBoxHoldsTheKeyboard) {
  App app;
  const std::vector<SearchHit> hits = {hit("a", "A"), hit("b", "B"), hit("c", "C")};
  app.selected_row = 0;
  // While the search box holds the keyboard, the stored selected row is returned as long as it is
  // inside the list.
  EXPECT_EQ(highlighted_row(app, hits, true), 0u);
  EXPECT_EQ(highlighted_row(app, hits, false), std::nullopt);  // Home: nothing of the list is open
  CapabilityPage page;
  page.model = &BUILTIN_MODELS[0];
  page.key = "b";
  app.page = page;
  // Without the keyboard, the highlight follows the open capability page, found by matching its
  // key ("b") among the hits.
  EXPECT_EQ(highlighted_row(app, hits, false), 1u);
  EXPECT_EQ(highlighted_row(app, hits, true), 0u);
  std::get<CapabilityPage>(app.page).key = "unrelated";
  EXPECT_EQ(highlighted_row(app, hits, false), std::nullopt);
  app.selected_row = 3;  // past the end, after the list shrank
  // Past the end of the list, the keyboard's row yields nothing instead of being clamped.
  EXPECT_EQ(highlighted_row(app, hits, true), std::nullopt);
}

TEST(QuestionCard, ShownOnlyOnTheCapabilityOpenedFromTheReading) {
  App app;
  AskReading reading;
  reading.hit = hit("a", "A");
  reading.alternatives = {hit("b", "B")};
  app.current_reading = reading;
  CapabilityPage page;
  page.model = &BUILTIN_MODELS[0];
  page.key = "a";

  // The page matches the reading's hit, but nothing was opened from the reading yet, so
  // reading_capability is empty and the card stays hidden.
  EXPECT_FALSE(question_card_place(app, page).shown);  // not opened from the reading
  app.reading_capability = CapabilityRef{"corvane", "a"};
  // "own" tells whether the page is the reading's main hit rather than one of its alternatives.
  EXPECT_TRUE(question_card_place(app, page).shown);
  EXPECT_TRUE(question_card_place(app, page).own);

  page.key = "b";
  app.reading_capability = CapabilityRef{"corvane", "b"};
  EXPECT_TRUE(question_card_place(app, page).shown);
  EXPECT_FALSE(question_card_place(app, page).own);

  page.key = "c";  // neither the reading nor an alternative
  app.reading_capability = CapabilityRef{"corvane", "c"};
  // The reading capability points at this page, but "c" is neither the hit nor an alternative, so
  // the card is hidden.
  EXPECT_FALSE(question_card_place(app, page).shown);

  app.current_reading.reset();
  page.key = "a";
  app.reading_capability = CapabilityRef{"corvane", "a"};
  // Without a current reading the card is never shown, even when the page and the reading
  // capability agree.
  EXPECT_FALSE(question_card_place(app, page).shown);
}

TEST(QuestionCard, Texts) {
  EXPECT_EQ(read_inputs_line({}), "");
  // Each input becomes "symbol = value unit". An empty unit leaves no trailing space, and the
  // entries are joined by commas and closed with a full stop.
  EXPECT_EQ(read_inputs_line({{"m", "3", "kg"}, {"v", "4", ""}}), "Read from the question: m = 3 kg, v = 4.");
  EXPECT_EQ(reading_link_text(hit("a", "Alpha"), "corvane"), "Alpha");
  // The model's label is appended only when the hit's model id differs from the model passed in.
  EXPECT_EQ(reading_link_text(hit("a", "Alpha", "T", "other"), "corvane"), "Alpha (Corvane)");
  EXPECT_EQ(hit_link_text(hit("a", "Alpha", "Ratios")), "Alpha (Ratios)");
  // Surrounding spaces and the newline are trimmed before the question is echoed.
  EXPECT_EQ(question_line("  What is 2 + 2?\n"), "Your question: What is 2 + 2?");
  // A 5,000-character question is echoed by its first 300 characters only.
  EXPECT_EQ(question_line(std::string(5000, 'x')), "Your question: " + std::string(300, 'x') + " \u2026");
  // Exactly 300 characters are echoed whole, with no ellipsis.
  EXPECT_EQ(question_line(std::string(300, 'x')), "Your question: " + std::string(300, 'x'));
}

// ---- the header card ----

TEST(HeaderCard, ConditionTreeOnlyWhenPresentAndReadable) {
  CapData cap;
  cap.conditions = {"x > 0", "y > 0", "z > 0", "w > 0"};
  // Four plain-text conditions exist, but no cond_math entries, so every index yields nullptr.
  EXPECT_EQ(condition_tree(cap, 0), nullptr);  // no condition trees at all
  auto tree = [](std::string_view text) {
    // std::get throws if parsing failed. Each text passed to this lambda must therefore be valid
    // JSON.
    auto r = qz::json_parse(text);
    return std::get<qz::Json>(r);
  };
  cap.cond_math = {tree(R"(["i","x"])"), std::nullopt, tree(R"(["nosuchtag"])")};
  ASSERT_NE(condition_tree(cap, 0), nullptr);
  EXPECT_EQ(condition_tree(cap, 1), nullptr);  // null entry
  EXPECT_EQ(condition_tree(cap, 2), nullptr);  // rejected by the reader
  // Index 3 exists in conditions but not in the three-entry cond_math, and that alone gives
  // nullptr.
  EXPECT_EQ(condition_tree(cap, 3), nullptr);  // past the list
}

// ---- the form ----

FormField field(std::string symbol, std::string type, bool required, std::string unit = "1") {
  // The meaning is always "the " plus the symbol. The unit defaults to "1", which the width cases
  // treat the same as no unit.
  FormField f;
  f.symbol = std::move(symbol);
  f.meaning = "the " + f.symbol;
  f.type = std::move(type);
  f.required = required;
  f.unit = std::move(unit);
  return f;
}

TEST(FormCard, WidgetsHintsAndWidthsByField) {
  struct Case {
    FormField field;
    InputWidget widget;
    const char* hint;
    float width;  // for an available width of 300
  };
  // Number, vector and matrix fields take a text box, while choice and boolean take a combo. A
  // type-specific example hint replaces the optional-default hint, as for the optional matrix. The
  // width is 292 of 300, but only 196 when a real unit such as "m" needs its own box.
  const Case cases[] = {
      {field("x", "number", true), InputWidget::Text, "", 292},
      {field("x", "number", false), InputWidget::Text, "leave empty for the default", 292},
      {field("x", "number", true, ""), InputWidget::Text, "", 292},
      {field("d", "number", true, "m"), InputWidget::Text, "", 196},
      {field("v", "vector", true), InputWidget::Text, "e.g. 1, 2, 3", 292},
      {field("M", "matrix", false), InputWidget::Text, "e.g. [[1, 2], [3, 4]]", 292},
      {field("r", "choice", true, ""), InputWidget::Combo, "", 292},
      {field("b", "boolean", false, ""), InputWidget::Combo, "leave empty for the default", 292},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(input_widget(c.field), c.widget) << c.field.type;
    EXPECT_EQ(input_hint(c.field), c.hint) << c.field.type;
    EXPECT_FLOAT_EQ(main_widget_width(300, c.field), c.width) << c.field.unit;
  }
  // With only 20 available, the main widget still gets at least 60.
  EXPECT_FLOAT_EQ(main_widget_width(20, field("d", "number", true, "m")), 60);
  EXPECT_EQ(unit_tooltip(field("d", "number", true, "m")), "Unit (any unit of the same kind, e.g. m)");
}

TEST(FormCard, ComboEntriesAndShownText) {
  FormField rel = field("rel", "choice", true, "");
  rel.choices = {"<", ">"};
  // A required choice lists only its choices, so nothing can be left unset.
  EXPECT_EQ(combo_entries(rel), (std::vector<std::string>{"<", ">"}));
  EXPECT_EQ(combo_shown_text(rel), "\u2014 choose \u2014");
  rel.required = false;
  // An optional choice gets a leading empty entry, which means "use the default".
  EXPECT_EQ(combo_entries(rel), (std::vector<std::string>{"", "<", ">"}));
  EXPECT_EQ(combo_shown_text(rel), "\u2014 default \u2014");
  rel.value = ">";
  EXPECT_EQ(combo_shown_text(rel), ">");
  const FormField flag = field("b", "boolean", true, "");
  // A boolean field supplies true and false itself, without any choices being set.
  EXPECT_EQ(combo_entries(flag), (std::vector<std::string>{"true", "false"}));
}

TEST(FormCard, TargetHidesItsFieldAndResetRestoresTheExample) {
  CapabilityForm form;
  form.fields = {field("a", "number", true), field("b", "number", false), field("c", "number", true)};
  for (FormField& f : form.fields) {
    f.example_value = f.symbol + "0";
    f.example_unit = "1";
    f.value = "edited";
    f.value_unit = "km";
  }
  form.from_question = true;
  // With no target set, every field is shown.
  EXPECT_EQ(shown_fields(form), (std::vector<size_t>{0, 1, 2}));
  EXPECT_EQ(target_shown_text(form), "");
  form.default_target = "c";
  form.target = "b";
  // Naming a field as the target hides that field, since its value is what gets computed.
  EXPECT_EQ(shown_fields(form), (std::vector<size_t>{0, 2}));
  EXPECT_EQ(target_shown_text(form), "b \u2014 the b");
  form.target = "zz";
  // A target that names no field hides nothing and is shown as its raw text.
  EXPECT_EQ(shown_fields(form), (std::vector<size_t>{0, 1, 2}));
  EXPECT_EQ(target_shown_text(form), "zz");

  EXPECT_EQ(field_meaning_text(form.fields[0]), "the a");
  EXPECT_EQ(field_meaning_text(form.fields[1]), "the b (optional)");

  reset_form(form);
  // Reset puts back default_target, each example value and unit, and clears from_question. The
  // introduction then speaks of a worked example.
  EXPECT_EQ(form.target, "c");
  for (const FormField& f : form.fields) {
    EXPECT_EQ(f.value, f.symbol + "0");
    EXPECT_EQ(f.value_unit, "1");
  }
  EXPECT_FALSE(form.from_question);
  EXPECT_EQ(form_intro(form), "Fill in the inputs (prefilled with a worked example), then press Compute.");
}

TEST(FormCard, TheIntroductionSaysWhereTheValuesCameFrom) {
  const std::string example = "Fill in the inputs (prefilled with a worked example), then press Compute.";
  const std::string question = "Fill in the inputs (prefilled from your question), then press Compute.";
  const std::string empty = "Fill in the inputs, then press Compute.";
  const std::string choose =
      "Choose the quantity to find, fill in the others (any unit of the right kind), then press Compute.";
  struct Case {
    std::vector<std::string> values;  // of the fields a, b, c
    std::optional<std::string> target;
    bool from_question;
    bool formula;
    const std::string& intro;
  };
  // Outside formula forms, the introduction depends on whether any shown, non-target field has
  // non-blank text. If one does, from_question picks the question wording over the example
  // wording. Whitespace-only text counts as blank.
  const Case cases[] = {
      {{"1", "2", "3"}, std::nullopt, false, false, example},
      {{"5", "", ""}, std::nullopt, true, false, question},
      {{"", "", " \t"}, std::nullopt, true, false, empty},
      {{"", "", ""}, std::nullopt, false, false, empty},
      // The target's own text is not shown, so it fills nothing.
      {{"7", "", ""}, "a", true, false, empty},
      {{"7", "", "4"}, "a", true, false, question},
      // The formula form's introduction names no source of its values.
      {{"", "", ""}, "a", true, true, choose},
      {{"1", "2", "3"}, "a", false, true, choose},
  };
  for (const Case& c : cases) {
    CapabilityForm form;
    form.fields = {field("a", "number", true), field("b", "number", true), field("c", "number", false)};
    // Every case must give exactly three values, one for each of the fields a, b and c.
    for (size_t i = 0; i < form.fields.size(); ++i) form.fields[i].value = c.values[i];
    form.target = c.target;
    form.from_question = c.from_question;
    form.is_formula = c.formula;
    EXPECT_EQ(form_intro(form), c.intro) << c.values[0] << "|" << c.values[1] << "|" << c.values[2]
                                         << (c.from_question ? " from the question" : "");
  }
}

TEST(FormCard, AnOptionalFieldSaysSoOnce) {
  FormField f = field("y", "number", false);
  f.meaning = "a value to invert (optional)";
  // A meaning that already ends in "(optional)" is not marked a second time.
  EXPECT_EQ(field_meaning_text(f), "a value to invert (optional)");
  f.meaning = "a value to invert";
  EXPECT_EQ(field_meaning_text(f), "a value to invert (optional)");
  // Every form of the built-in model, whatever its meanings say.
  const IndexModel* model = catalogue_entry(BUILTIN_MODELS[0].id);
  ASSERT_NE(model, nullptr);
  for (const IndexTopic& topic : model->topics) {
    for (const IndexCap& cap : topic.caps) {
      // Every capability of the built-in model must yield a form. Its optional marker must appear
      // exactly when the field is not required, and never twice.
      const std::optional<CapabilityForm> form = capability_form(cap.key);
      ASSERT_TRUE(form) << cap.key;
      for (const FormField& x : form->fields) {
        const std::string text = field_meaning_text(x);
        const size_t first = text.find("(optional)");
        EXPECT_EQ(first != std::string::npos, !x.required) << cap.key << ": " << text;
        if (first != std::string::npos) {
          EXPECT_EQ(text.find("(optional)", first + 1), std::string::npos) << cap.key << ": " << text;
        }
      }
    }
  }
}

TEST(FormCard, EnterStartsNoSecondComputationWhileOneRuns) {
  CapabilityPage page;
  // Enter starts a computation only while none is running, which keeps Enter from queueing a
  // second one.
  EXPECT_TRUE(enter_computes(page));
  page.busy = true;
  EXPECT_FALSE(enter_computes(page));
}

}  // namespace
