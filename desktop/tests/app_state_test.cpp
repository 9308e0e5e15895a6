/*
 * Tests the app's state logic with every outside effect replaced. AppFixture fills an AppContext
 * whose back-end functions return set forms, answers and figures and record their calls. Its spawn
 * stores thread bodies instead of starting them, and its repaint and make_texture only count or
 * fake their work. A test calls the App functions, then runs the stored bodies in whatever order
 * it picks, and calls take_messages to apply what they sent. Job numbers and page serials carried
 * in each message decide which results still apply. One test uses real threads, and a separate
 * test checks the result channel with several sending threads.
 */
#include <gtest/gtest.h>
#include <imgui.h>

#include <atomic>
#include <chrono>
#include <map>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "app/app.hpp"
#include "threads.hpp"

namespace velqor {
namespace {

// Builds a number field whose value, unit and worked example all start equal. kind_unit goes into
// both unit and value_unit.
FormField field(std::string symbol, std::string kind_unit, std::string value, bool required = true) {
  FormField f;
  f.symbol = std::move(symbol);
  f.unit = std::move(kind_unit);
  f.type = "number";
  f.value = std::move(value);
  f.value_unit = f.unit;
  f.example_value = f.value;
  f.example_unit = f.value_unit;
  f.required = required;
  return f;
}

// Every form belongs to the first built-in model. A formula form targets its first field by
// default, as kinetic_energy targets E.
CapabilityForm form(std::string key, std::vector<FormField> fields, bool formula = false) {
  CapabilityForm f;
  f.key = std::move(key);
  f.fields = std::move(fields);
  f.model_id = BUILTIN_MODELS[0].id;
  f.is_formula = formula;
  if (formula && !f.fields.empty()) f.target = f.default_target = f.fields.front().symbol;
  return f;
}

SearchHit hit(std::string key) {
  SearchHit h;
  h.key = std::move(key);
  h.label = h.key;
  h.model_id = BUILTIN_MODELS[0].id;
  return h;
}

// A 1x1 raster of four equal bytes. Its first byte tells which call and theme made it: 20 or 200
// from build_figures, 21 or 201 from rasterize_svg.
Raster pixels(uint8_t shade) { return Raster{std::vector<uint8_t>(4, shade), 1, 1}; }

// With no shade the figure has no raster, standing for one that could not be drawn.
FigureView figure(std::string slug, std::optional<uint8_t> shade) {
  FigureView f;
  f.slug = slug;
  f.title = "title " + slug;
  f.caption = "caption " + slug;
  f.svg = "<svg>" + slug + "</svg>";
  if (shade) f.raster = std::make_shared<const Raster>(pixels(*shade));
  return f;
}

// The back end, the threads and the toolkit replaced by recorders: spawned threads wait until
// the test runs them, so that every interleaving is chosen by the test.
class AppFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    ImGui::CreateContext();
    // what_percent's worked example is 12 of 80. distance has an optional note field, and
    // no_inputs has no fields at all.
    forms["what_percent"] = form("what_percent", {field("part", "1", "12"), field("whole", "1", "80")});
    forms["kinetic_energy"] = form("kinetic_energy", {field("E", "J", ""), field("m", "kg", "2"), field("v", "m/s", "3")}, true);
    forms["no_inputs"] = form("no_inputs", {});
    forms["made_up_key"] = form("made_up_key", {field("x", "", "1")});
    forms["distance"] = form("distance", {field("d", "m", "5"), field("t", "s", "2"), field("note", "", "", false)});

    // Keys not in forms give no form, and the tests use this to reach the paths for a capability
    // without one.
    ctx.backend.capability_form = [this](std::string_view key) -> std::optional<CapabilityForm> {
      auto it = forms.find(std::string(key));
      if (it == forms.end()) return std::nullopt;
      return it->second;
    };
    // Records each question as it is passed in and answers with whatever question holds at that
    // moment, so a test sets question before calling submit_question.
    ctx.backend.read_question = [this](std::string_view q) {
      questions.emplace_back(q);
      return question;
    };
    // The message is the key, plus ":" and the first field's value when there is one, for example
    // "what_percent:12". Tests read it to learn which inputs a job computed. The request, "request
    // of " plus the message, is what build_figures receives later.
    ctx.backend.compute = [this](const BuiltinModel&, const CapabilityForm& f) {
      if (compute_throws) throw std::runtime_error("stopped");
      ComputedAnswer a;
      a.outcome = solved ? "SOLVED" : "INVALID_INPUT";
      a.solved = solved;
      a.message = f.fields.empty() ? f.key : f.key + ":" + f.fields.front().value;
      a.rows.push_back({"x", "", "1", "1.0", ""});
      a.request = "request of " + a.message;
      return a;
    };
    // Records each request with its theme and scale and returns two figures: "a", with a raster
    // shaded by the theme, and "bad", with none.
    ctx.backend.build_figures = [this](const qz::Pack& (*)(), std::string_view request, bool dark, float scale) {
      figure_calls.push_back({std::string(request), dark, scale});
      if (figures_throw) throw std::runtime_error("drawing failed");
      return std::vector<FigureView>{figure("a", dark ? 200 : 20), figure("bad", std::nullopt)};
    };
    // Returns nothing for any SVG containing "bad", so that figure never gets a picture, not even
    // on a redraw.
    ctx.backend.rasterize_svg = [](std::string_view svg, bool dark, float) -> std::optional<Raster> {
      if (svg.find("bad") != std::string_view::npos) return std::nullopt;
      return pixels(dark ? 201 : 21);
    };
    ctx.backend.warm_up = [this] { ++warm_ups; };
    // Stores the body to run later, or reports failure when spawn_fails is set.
    ctx.spawn = [this](std::function<void()> body) {
      if (spawn_fails) return false;
      threads.push_back(std::move(body));
      return true;
    };
    ctx.repaint = [this] { ++repaints; };
    // A texture with no handle, only a size and a name, so tests can tell which figure got one.
    ctx.make_texture = [](const Raster& r, std::string_view name) {
      return std::make_shared<const Texture>(Texture{nullptr, r.width, r.height, std::string(name)});
    };
  }
  void TearDown() override { ImGui::DestroyContext(); }

  // new_app spawns a warm-up thread. Dropping it here leaves only job and redraw threads in the
  // count a test checks.
  App make(StartOptions options = {}, bool dark = false) {
    App app = new_app(ctx, options, dark);
    threads.clear();  // the warm-up
    return app;
  }

  // Runs the spawned thread at position i (in spawning order) and forgets it.
  void run_thread(size_t i) {
    ASSERT_LT(i, threads.size());
    // The body is moved out and erased before it runs, so any thread it spawns is appended without
    // shifting the indices.
    auto body = std::move(threads[i]);
    threads.erase(threads.begin() + static_cast<long>(i));
    body();
  }
  // Runs the oldest body first, including any spawned meanwhile, until none is left.
  void run_threads() {
    while (!threads.empty()) run_thread(0);
  }

  // Returns the open capability page, and records a failure if none is open.
  CapabilityPage& page(App& app) {
    CapabilityPage* p = capability_page(app);
    EXPECT_NE(p, nullptr);
    return *p;
  }

  struct FigureCall {
    std::string request;
    bool dark;
    float scale;
  };

  std::map<std::string, CapabilityForm> forms;
  // By default read_question answers with a notice that suggests nothing.
  QuestionResult question = AskNotice{"Not read.", {}};
  std::vector<std::string> questions;
  std::vector<std::function<void()>> threads;
  std::vector<FigureCall> figure_calls;
  bool spawn_fails = false;
  bool solved = true;
  bool compute_throws = false;
  bool figures_throw = false;
  int repaints = 0;
  int warm_ups = 0;
  AppContext ctx;
};

// ---- creation and start-up requests ----

TEST_F(AppFixture, NewAppStartsAtHomeWithJobZeroAndWarmsUp) {
  // Calls new_app directly, not make, so the warm-up thread stays in the list to be counted and
  // run.
  App app = new_app(ctx, {}, true);
  EXPECT_TRUE(std::holds_alternative<HomePage>(app.page));
  EXPECT_EQ(app.job_number, 0u);
  EXPECT_TRUE(app.dark);
  EXPECT_TRUE(app.search_query.empty());
  EXPECT_TRUE(app.ask_text.empty());
  EXPECT_FALSE(app.current_reading || app.ask_notice || app.about_open);
  ASSERT_EQ(threads.size(), 1u);
  run_threads();
  EXPECT_EQ(warm_ups, 1);

  // The first capability opened with computing takes job number 1.
  open_capability(app, ctx, "corvane", "what_percent", true);
  EXPECT_EQ(app.job_number, 1u);
}

TEST_F(AppFixture, OpenOptionChoosesThePage) {
  struct Case {
    std::string open;
    int page;  // 0 home, 1 model, 2 capability
  };
  // The open option is matched exactly. A different model, an unknown key, a name in different
  // case or a stray option name leaves the home page open.
  const Case cases[] = {{"corvane", 1}, {"corvane/", 1}, {"corvane/what_percent", 2}, {"other/what_percent", 0},
                        {"corvane/no_such_key", 0}, {"Corvane", 0}, {"--theme", 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.open);
    App app = make({c.open, std::nullopt, std::nullopt});
    EXPECT_EQ(static_cast<int>(app.page.index()), c.page);
    // A capability opened from the command line computes its worked example at once.
    if (c.page == 2) {
      EXPECT_TRUE(page(app).busy);
      EXPECT_EQ(app.job_number, 1u);
      EXPECT_EQ(page(app).form.fields[0].value, "12");  // the worked example
    } else {
      EXPECT_EQ(app.job_number, 0u);
    }
  }
}

// With both options given, the question is read and its notice shown over the home page, and the
// open option is not used.
TEST_F(AppFixture, AskOptionWinsOverOpenAndKeepsItsText) {
  App app = make({"corvane/what_percent", std::nullopt, "What percent of 80 is 12?"});
  EXPECT_EQ(questions, std::vector<std::string>{"What percent of 80 is 12?"});
  EXPECT_TRUE(std::holds_alternative<HomePage>(app.page));
  EXPECT_TRUE(app.ask_notice);

  // Blank text is kept in the box but never sent to the reader.
  App blanks = make({std::nullopt, std::nullopt, "   "});
  EXPECT_EQ(blanks.ask_text, "   ");
  EXPECT_EQ(questions.size(), 1u);  // a blank question is not read
  EXPECT_FALSE(blanks.ask_notice || blanks.current_reading);
}

// ---- opening capabilities ----

TEST_F(AppFixture, OpenCapabilityBuildsAFreshPage) {
  App app = make();
  // An unknown model or key changes nothing and spawns nothing.
  open_capability(app, ctx, "other", "what_percent", true);
  open_capability(app, ctx, "corvane", "no_such_key", true);
  EXPECT_TRUE(std::holds_alternative<HomePage>(app.page));
  EXPECT_TRUE(threads.empty());

  open_capability(app, ctx, "corvane", "what_percent", false);
  CapabilityPage& p = page(app);
  EXPECT_EQ(p.label, "What percent one number is of another");
  EXPECT_EQ(p.topic, "Percentages");
  ASSERT_NE(p.cap_data, nullptr);
  EXPECT_FALSE(p.busy);
  EXPECT_EQ(app.last_capability, (CapabilityRef{"corvane", "what_percent"}));
  EXPECT_TRUE(app.scroll_to_top);

  // Reopening the same capability rebuilds the page from the worked example, which drops the edit
  // to "99", and it clears reading_capability.
  p.form.fields[0].value = "99";
  app.reading_capability = CapabilityRef{"corvane", "what_percent"};
  open_capability(app, ctx, "corvane", "what_percent", false);
  EXPECT_EQ(page(app).form.fields[0].value, "12");
  EXPECT_FALSE(app.reading_capability);

  // Unknown to the display data and the catalogue: the key stands in for the label.
  open_capability(app, ctx, "corvane", "made_up_key", false);
  // The label is the key with its underscores turned into spaces.
  EXPECT_EQ(page(app).label, "made up key");
  EXPECT_EQ(page(app).topic, "");
  EXPECT_EQ(page(app).cap_data, nullptr);
}

// ---- questions ----

AskReading reading(std::string key, std::vector<ReadInput> inputs, bool answered, std::vector<std::string> needs = {}) {
  AskReading r;
  r.hit = hit(std::move(key));
  r.inputs = std::move(inputs);
  r.answered = answered;
  r.needs = std::move(needs);
  return r;
}

TEST_F(AppFixture, AnsweredQuestionReplacesEditedValuesAndComputes) {
  App app = make();
  open_capability(app, ctx, "corvane", "distance", false);
  page(app).form.fields[0].value = "edited";
  page(app).form.fields[1].value = "edited";
  question = reading("distance", {{"d", "7", "km"}}, true);
  app.ask_text = "  How far? ";
  submit_question(app, ctx);
  // The reader gets the text trimmed of the spaces around it, while ask_text stays as typed.
  EXPECT_EQ(questions.back(), "How far?");
  EXPECT_EQ(app.ask_text, "  How far? ");
  const CapabilityPage& p = page(app);
  EXPECT_EQ(p.form.fields[0].value, "7");
  EXPECT_EQ(p.form.fields[0].value_unit, "km");
  // Fields the reading does not name are emptied. They keep neither the edit nor the worked
  // example.
  EXPECT_EQ(p.form.fields[1].value, "");  // not given by the question
  EXPECT_TRUE(p.form.from_question);
  EXPECT_TRUE(p.busy);
  // reading_capability records which capability received the question's values.
  EXPECT_EQ(app.reading_capability, (CapabilityRef{"corvane", "distance"}));
  EXPECT_FALSE(app.ask_notice);
}

// The reading opens distance without computing. focus_input names the first input the reader said
// it needs.
TEST_F(AppFixture, QuestionMissingAnInputFocusesWhatTheReaderNeeds) {
  App app = make();
  question = reading("distance", {{"d", "7", "m"}}, false, {"t"});
  app.ask_text = "How long?";
  submit_question(app, ctx);
  EXPECT_FALSE(page(app).busy);
  EXPECT_EQ(app.job_number, 0u);
  EXPECT_EQ(app.focus_input, "t");
}

TEST_F(AppFixture, PickedReadingsComputeOnlyWithACompleteForm) {
  App app = make();
  AskReading r = reading("distance", {{"d", "7", "m"}}, true);
  r.alternatives = {hit("what_percent"), hit("kinetic_energy")};
  app.current_reading = r;

  // No read input fits: the worked example is computed.
  open_reading(app, ctx, "corvane", "what_percent");
  EXPECT_TRUE(page(app).busy);
  EXPECT_EQ(page(app).form.fields[0].value, "12");
  EXPECT_FALSE(page(app).form.from_question) << "the worked example's values";

  // Some fit, a required one stays empty: no computation, focus on it.
  app.current_reading->inputs = {{"m", "4", "g"}, {"E", "9", "J"}};
  const uint64_t jobs = app.job_number;
  open_reading(app, ctx, "corvane", "kinetic_energy");
  const CapabilityPage& p = page(app);
  EXPECT_EQ(app.job_number, jobs);
  EXPECT_EQ(p.form.fields[0].value, "");  // the target keeps its text
  EXPECT_EQ(p.form.fields[1].value, "4");
  EXPECT_EQ(p.form.fields[2].value, "");
  EXPECT_TRUE(p.form.from_question);
  EXPECT_EQ(app.focus_input, "v");
}

TEST_F(AppFixture, ReadUnitsOfDimensionlessInputsAndTheTargetAreNotCopied) {
  App app = make();
  AskReading r = reading("what_percent", {{"part", "3", "kg"}, {"whole", "4", ""}}, true);
  app.current_reading = r;
  open_reading(app, ctx, "corvane", "what_percent");
  EXPECT_EQ(page(app).form.fields[0].value, "3");
  EXPECT_EQ(page(app).form.fields[0].value_unit, "1");

  AskReading k = reading("kinetic_energy", {{"E", "5", "J"}, {"m", "2", "kg"}, {"v", "3", "m/s"}}, false);
  // Making v the target turns E into an input, so E takes the read 5.
  k.target = "v";
  app.current_reading = k;
  open_reading(app, ctx, "corvane", "kinetic_energy");
  const CapabilityPage& p = page(app);
  EXPECT_EQ(p.form.target, "v");
  EXPECT_EQ(p.form.fields[0].value, "5");
  EXPECT_EQ(p.form.fields[2].value, "3");  // the target input's own text
  EXPECT_EQ(app.focus_input, std::nullopt);  // complete, but not answered: no computation
  EXPECT_FALSE(p.busy);
}

TEST_F(AppFixture, ReadingOfAFormWithoutInputs) {
  App app = make();
  // Without fields, only answered decides. With it false, focus goes to the needed n and no job
  // starts; with it true, job 1 starts.
  app.current_reading = reading("no_inputs", {}, false, {"n"});
  open_reading(app, ctx, "corvane", "no_inputs");
  EXPECT_EQ(app.focus_input, "n");
  EXPECT_EQ(app.job_number, 0u);
  app.current_reading->answered = true;
  open_reading(app, ctx, "corvane", "no_inputs");
  EXPECT_EQ(app.job_number, 1u);
}

// A reading for a capability with no form changes neither the open page nor its edits.
TEST_F(AppFixture, ReadingOfAnUnknownCapabilityLeavesTheOpenPageAlone) {
  App app = make();
  open_capability(app, ctx, "corvane", "distance", false);
  page(app).form.fields[0].value = "edited";
  app.current_reading = reading("gone", {{"d", "1", "m"}}, true);
  open_reading(app, ctx, "corvane", "gone");
  EXPECT_EQ(page(app).key, "distance");
  EXPECT_EQ(page(app).form.fields[0].value, "edited");
  EXPECT_FALSE(app.reading_capability);
  EXPECT_EQ(app.job_number, 0u);
}

TEST_F(AppFixture, NoticeAndReadingReplaceEachOther) {
  App app = make();
  app.ask_text = "   ";
  submit_question(app, ctx);
  EXPECT_TRUE(questions.empty());

  question = reading("what_percent", {}, true);
  app.ask_text = "what percent";
  submit_question(app, ctx);
  EXPECT_TRUE(app.current_reading);
  // The notice replaces the reading, just as the reading replaced the earlier notice. The page the
  // reading opened stays.
  question = AskNotice{"I could not read this.", {hit("distance")}};
  submit_question(app, ctx);
  EXPECT_FALSE(app.current_reading);
  ASSERT_TRUE(app.ask_notice);
  EXPECT_EQ(app.ask_notice->message, "I could not read this.");
  EXPECT_EQ(page(app).key, "what_percent");  // the page stays
}

// A notice closes a page only when that page came from a reading that left fields empty and
// computed nothing, and it has not been reopened since. Then home is shown from its top.
TEST_F(AppFixture, ANoticeTakesAwayOnlyAPageThatHoldsNothingButTheDroppedReadingsValues) {
  struct Case {
    const char* what;
    bool answered;      // the reader answered: the page computes at once
    bool result_in;     // the computation's answer has been applied
    bool opened_again;  // the capability was opened again from the side panel
    bool stays;
  };
  const Case cases[] = {
      {"an incomplete reading left empty fields and no answer", false, false, false, false},
      {"an answered reading is being computed", true, false, false, true},
      {"an answered reading's answer is shown", true, true, false, true},
      {"the page was opened again since", false, false, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    App app = make();
    question = reading("distance", {{"d", "7", "m"}}, c.answered, {"t"});
    app.ask_text = "How long?";
    submit_question(app, ctx);
    if (c.result_in) {
      run_threads();
      take_messages(app, ctx);
    }
    if (c.opened_again) open_capability(app, ctx, "corvane", "distance", false);
    // Cleared so the check below sees whether the notice itself asked to scroll to the top.
    app.scroll_to_top = false;
    question = AskNotice{"Not read.", {}};
    app.ask_text = "blorp";
    submit_question(app, ctx);
    EXPECT_TRUE(app.ask_notice);
    EXPECT_FALSE(app.current_reading);
    EXPECT_EQ(capability_page(app) != nullptr, c.stays);
    if (!c.stays) {
      EXPECT_TRUE(std::holds_alternative<HomePage>(app.page));
      EXPECT_TRUE(app.scroll_to_top);
    }
    threads.clear();
  }
}

TEST_F(AppFixture, NoticeAndReadingQuoteTheQuestionTheyWereMadeFrom) {
  App app = make();
  question = AskNotice{"Not read.", {}};
  app.ask_text = "  blorp  ";
  submit_question(app, ctx);
  // asked keeps the trimmed text of the last question that was read.
  EXPECT_EQ(app.asked, "blorp");
  // An empty question, or a question being typed, changes nothing the notice says.
  app.ask_text = "  ";
  // A blank submit is not read, and text typed afterwards leaves asked alone.
  submit_question(app, ctx);
  app.ask_text = "What perc";
  EXPECT_EQ(app.asked, "blorp");
  EXPECT_TRUE(app.ask_notice);

  question = reading("what_percent", {}, true);
  app.ask_text = "What percent of 80 is 12?";
  submit_question(app, ctx);
  app.ask_text.clear();
  EXPECT_EQ(app.asked, "What percent of 80 is 12?");
}

// Any open that really changes the page drops the notice, even reopening the page already open. An
// open that fails leaves the notice.
TEST_F(AppFixture, ANoticeStaysOnlyOverThePageItWasAskedOver) {
  struct Case {
    const char* what;
    std::function<void(App&)> open;
    bool kept;
  };
  const Case cases[] = {
      {"a search result or a tree row", [&](App& app) { open_capability(app, ctx, "corvane", "distance", true); },
       false},
      {"the capability already open", [&](App& app) { open_capability(app, ctx, "corvane", "what_percent", true); },
       false},
      {"the brand button", [](App& app) { go_home(app); }, false},
      {"the side panel's overview link", [](App& app) { open_model_page(app, "corvane"); }, false},
      {"a capability without a form leaves the window as it was",
       [&](App& app) { open_capability(app, ctx, "corvane", "no_such_key", true); }, true},
      {"another model leaves the window as it was",
       [&](App& app) { open_capability(app, ctx, "elsewhere", "distance", true); }, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    App app = make();
    open_capability(app, ctx, "corvane", "what_percent", true);
    question = AskNotice{"Not read.", {hit("distance")}};
    app.ask_text = "hello there how are you";
    submit_question(app, ctx);
    ASSERT_TRUE(app.ask_notice);
    ASSERT_EQ(page(app).key, "what_percent");  // asked over this page, which stays
    c.open(app);
    EXPECT_EQ(app.ask_notice.has_value(), c.kept);
    threads.clear();
  }
}

TEST_F(AppFixture, HomeFromTheBrandButtonStartsAtItsTop) {
  App app = make();
  open_capability(app, ctx, "corvane", "distance", false);
  app.scroll_to_top = false;
  app.current_reading = reading("distance", {}, true);
  go_home(app);
  EXPECT_TRUE(std::holds_alternative<HomePage>(app.page));
  EXPECT_FALSE(app.current_reading);
  EXPECT_TRUE(app.scroll_to_top);
}

TEST_F(AppFixture, OtherReadingsLeaveOutTheOpenCapability) {
  AskReading r = reading("a", {}, true);
  r.alternatives = {hit("b"), hit("a"), hit("c")};
  SearchHit foreign = hit("b");
  foreign.model_id = "other";
  r.alternatives.push_back(foreign);
  auto keys = [](const std::vector<SearchHit>& hits) {
    std::vector<std::string> out;
    for (const auto& h : hits) out.push_back(std::string(h.model_id) + "/" + h.key);
    return out;
  };
  // The reading's own hit comes first unless it is the open capability. Then come the
  // alternatives, minus any with the open model and key. Duplicates stay, and the same key under
  // another model stays.
  EXPECT_EQ(keys(other_readings(r, "corvane", "b")),
            (std::vector<std::string>{"corvane/a", "corvane/a", "corvane/c", "other/b"}));
  EXPECT_EQ(keys(other_readings(r, "corvane", "a")),
            (std::vector<std::string>{"corvane/b", "corvane/c", "other/b"}));
}

// ---- jobs and their results ----

TEST_F(AppFixture, SolvedJobSendsAnswerAndFiguresAndAsksForAFrame) {
  App app = make({}, true);
  open_capability(app, ctx, "corvane", "what_percent", true);
  run_threads();
  ASSERT_EQ(figure_calls.size(), 1u);
  EXPECT_EQ(figure_calls[0].request, "request of what_percent:12");
  EXPECT_TRUE(figure_calls[0].dark);
  // The figures are drawn at a scale of 2.
  EXPECT_EQ(figure_calls[0].scale, 2.0f);
  // One repaint is asked for when the job sends its result.
  EXPECT_EQ(repaints, 1);

  take_messages(app, ctx);
  const CapabilityPage& p = page(app);
  EXPECT_FALSE(p.busy);
  ASSERT_TRUE(p.shown_answer);
  EXPECT_EQ(p.shown_answer->message, "what_percent:12");
  // The request string, used only to draw the figures, is not kept in the shown answer.
  EXPECT_EQ(p.shown_answer->request, "");  // not kept
  ASSERT_EQ(p.shown_figures.size(), 2u);
  ASSERT_TRUE(p.shown_figures[0].texture);
  // Textures are named "fig-" plus the slug. "bad" has no raster and so gets no texture.
  EXPECT_EQ(p.shown_figures[0].texture->name, "fig-a");
  EXPECT_FALSE(p.shown_figures[1].texture);
  EXPECT_TRUE(p.figures_dark);
}

TEST_F(AppFixture, UnsolvedAnswerAsksForNoFigures) {
  solved = false;
  App app = make();
  open_capability(app, ctx, "corvane", "what_percent", true);
  run_threads();
  take_messages(app, ctx);
  // An unsolved answer never reaches build_figures.
  EXPECT_TRUE(figure_calls.empty());
  EXPECT_EQ(page(app).shown_answer->outcome, "INVALID_INPUT");
  EXPECT_TRUE(page(app).shown_figures.empty());
}

// A throw from compute or from build_figures ends in the same INTERNAL_ERROR answer, with no rows
// and no figures.
TEST_F(AppFixture, AFailureInComputingOrDrawingShowsOnlyTheStoppedAnswer) {
  for (int which = 0; which < 2; ++which) {
    compute_throws = which == 0;
    figures_throw = which == 1;
    App app = make();
    open_capability(app, ctx, "corvane", "what_percent", true);
    run_threads();
    take_messages(app, ctx);
    const CapabilityPage& p = page(app);
    ASSERT_TRUE(p.shown_answer);
    EXPECT_EQ(p.shown_answer->outcome, "INTERNAL_ERROR");
    EXPECT_EQ(p.shown_answer->message, "This computation stopped unexpectedly. Try other inputs.");
    EXPECT_TRUE(p.shown_answer->rows.empty());
    EXPECT_FALSE(p.shown_answer->solved);
    EXPECT_TRUE(p.shown_figures.empty());
    EXPECT_FALSE(p.busy);
  }
}

TEST_F(AppFixture, OnlyTheLatestJobIsShown) {
  App app = make();
  open_capability(app, ctx, "corvane", "what_percent", true);
  page(app).form.fields[0].value = "13";
  start_compute(app, ctx);  // Compute pressed again before the first result
  EXPECT_EQ(app.job_number, 2u);
  run_thread(0);
  take_messages(app, ctx);
  // Job 1's result is dropped because job 2 is now the latest, so the page stays busy.
  EXPECT_TRUE(page(app).busy);
  EXPECT_FALSE(page(app).shown_answer);
  run_thread(0);
  take_messages(app, ctx);
  EXPECT_FALSE(page(app).busy);
  EXPECT_EQ(page(app).shown_answer->message, "what_percent:13");
}

TEST_F(AppFixture, TwoAcceptedMessagesInOneFrameApplyInOrder) {
  App app = make();
  open_capability(app, ctx, "corvane", "what_percent", true);
  CapabilityPage& p = page(app);
  // The fields given are an empty answer, one figure, the current job number, the theme and the
  // page's serial.
  app.result_sender.send(Computed{{}, {figure("first", 1)}, app.job_number, false, p.serial});
  app.result_sender.send(Computed{{}, {figure("second", 2)}, app.job_number, true, p.serial});
  take_messages(app, ctx);
  // Both messages apply in one call, so the second replaces the first's figures and theme.
  ASSERT_EQ(p.shown_figures.size(), 1u);
  EXPECT_EQ(p.shown_figures[0].figure.slug, "second");
  EXPECT_TRUE(p.figures_dark);
}

TEST_F(AppFixture, ResultsAreDroppedAwayFromTheirPage) {
  App app = make();
  open_capability(app, ctx, "corvane", "what_percent", true);
  // Leaving the page before its job ends drops that job's result.
  go_home(app);
  run_threads();
  take_messages(app, ctx);
  EXPECT_TRUE(std::holds_alternative<HomePage>(app.page));

  // Another capability opened without computing keeps the job number; the running job's result
  // belongs to the first page and must not appear on the second.
  open_capability(app, ctx, "corvane", "what_percent", true);
  // Opening without computing leaves the job number at 1, so only the page serial shows that the
  // result belongs to the first page.
  open_capability(app, ctx, "corvane", "distance", false);
  run_threads();
  take_messages(app, ctx);
  EXPECT_FALSE(page(app).shown_answer);
}

TEST_F(AppFixture, ThreadThatCannotStartLeavesThePageBusy) {
  App app = make();
  spawn_fails = true;
  open_capability(app, ctx, "corvane", "what_percent", true);
  // No thread ran, so nothing will end this job. The page stays busy, and the job number has
  // already risen.
  EXPECT_TRUE(page(app).busy);
  EXPECT_EQ(app.job_number, 1u);
}

TEST_F(AppFixture, LoadFigureTexturesKeepsOrderAndRasterlessFigures) {
  std::vector<ShownFigure> shown =
      load_figure_textures(ctx, {figure("one", 1), figure("two", std::nullopt), figure("three", 3)});
  ASSERT_EQ(shown.size(), 3u);
  EXPECT_EQ(shown[0].texture->name, "fig-one");
  EXPECT_FALSE(shown[1].texture);
  EXPECT_EQ(shown[1].figure.title, "title two");
  EXPECT_EQ(shown[2].texture->name, "fig-three");
}

// ---- the theme switch and figure redraws ----

TEST_F(AppFixture, ThemeSwitchRedrawsOnlyFiguresOfTheOtherTheme) {
  App app = make();
  // On the home page, with no figures, switching only flips app.dark.
  switch_theme(app, ctx);  // home
  EXPECT_TRUE(app.dark);
  open_capability(app, ctx, "corvane", "what_percent", false);
  switch_theme(app, ctx);  // no figures
  EXPECT_TRUE(threads.empty());

  start_compute(app, ctx);
  run_threads();
  take_messages(app, ctx);  // figures drawn light
  // Going dark spawns one redraw of the light figures.
  switch_theme(app, ctx);   // to dark
  ASSERT_EQ(threads.size(), 1u);
  run_threads();
  // Two repaints: one from the job, one from the redraw.
  EXPECT_EQ(repaints, 2);
  take_messages(app, ctx);
  const CapabilityPage& p = page(app);
  EXPECT_TRUE(p.figures_dark);
  // 201 comes from rasterize_svg, so the redraw rasterized the kept SVG instead of calling
  // build_figures again.
  EXPECT_EQ(p.shown_figures[0].figure.raster->pixels[0], 201);
  EXPECT_FALSE(p.shown_figures[1].figure.raster);  // still no picture
  EXPECT_EQ(p.shown_figures[1].figure.svg, "<svg>bad</svg>");
}

TEST_F(AppFixture, RedrawWhileBusyReplacesFiguresButKeepsBusy) {
  App app = make();
  open_capability(app, ctx, "corvane", "what_percent", true);
  run_threads();
  take_messages(app, ctx);
  start_compute(app, ctx);
  switch_theme(app, ctx);
  // Thread 0 is the new computation and thread 1 the redraw.
  run_thread(1);  // the redraw finishes first
  take_messages(app, ctx);
  EXPECT_TRUE(page(app).busy);
  EXPECT_TRUE(page(app).figures_dark);
  EXPECT_EQ(page(app).shown_figures[0].figure.raster->pixels[0], 201);
}

TEST_F(AppFixture, RedrawNeverReplacesANewerAnswersFigures) {
  App app = make();
  open_capability(app, ctx, "corvane", "what_percent", true);
  run_threads();
  take_messages(app, ctx);  // light figures of job 1
  page(app).form.fields[0].value = "50";
  start_compute(app, ctx);  // job 2, light
  switch_theme(app, ctx);   // redraw of job 1's figures, tagged with job 2
  run_thread(0);            // job 2's answer arrives first
  take_messages(app, ctx);
  EXPECT_EQ(page(app).shown_answer->message, "what_percent:50");
  // Its light figures are drawn again for the dark theme now in force.
  ASSERT_EQ(threads.size(), 2u);
  run_thread(0);  // the old redraw: its figures belong to job 1
  take_messages(app, ctx);
  // Still light: job 1's redraw was dropped.
  EXPECT_FALSE(page(app).figures_dark);
  run_thread(0);
  take_messages(app, ctx);
  EXPECT_TRUE(page(app).figures_dark);
  EXPECT_EQ(page(app).shown_figures[0].figure.title, "title a");
}

TEST_F(AppFixture, RedrawForAThemeSwitchedAwayFromIsDropped) {
  App app = make();
  open_capability(app, ctx, "corvane", "what_percent", true);
  run_threads();
  take_messages(app, ctx);
  switch_theme(app, ctx);  // dark: a redraw starts
  // Switching back leaves the pending redraw in the list, but its result must not be applied.
  switch_theme(app, ctx);  // light again: the figures already match
  ASSERT_EQ(threads.size(), 1u);
  run_threads();
  take_messages(app, ctx);
  EXPECT_FALSE(page(app).figures_dark);
  // 20 is from the first light drawing, so the dark redraw was not applied.
  EXPECT_EQ(page(app).shown_figures[0].figure.raster->pixels[0], 20);
}

TEST_F(AppFixture, ComputingAfterASwitchDropsThePendingRedraw) {
  App app = make();
  open_capability(app, ctx, "corvane", "what_percent", true);
  run_threads();
  take_messages(app, ctx);
  switch_theme(app, ctx);
  start_compute(app, ctx);
  // The redraw was tagged with the earlier job, so start_compute has made it stale.
  run_thread(0);  // the redraw
  take_messages(app, ctx);
  EXPECT_FALSE(page(app).figures_dark);
  run_thread(0);
  take_messages(app, ctx);
  EXPECT_TRUE(page(app).figures_dark);
  // The new job draws for the dark theme directly, so no further redraw is spawned.
  EXPECT_TRUE(figure_calls.back().dark);
  EXPECT_TRUE(threads.empty());
}

// ---- keyboard ----

TEST_F(AppFixture, Shortcuts) {
  App app = make();
  // The flags say which keys were seen this frame.
  handle_shortcuts(app, ctx, {.ctrl_k = true});
  EXPECT_TRUE(app.focus_search);
  handle_shortcuts(app, ctx, {.ctrl_enter = true});
  // On the home page, neither Enter nor Ctrl+Enter starts a job.
  handle_shortcuts(app, ctx, {.enter = true});
  EXPECT_EQ(app.job_number, 0u);  // home

  open_capability(app, ctx, "corvane", "what_percent", false);
  // With focus_held set, Enter starts nothing.
  handle_shortcuts(app, ctx, {.enter = true, .focus_held = true});
  EXPECT_EQ(app.job_number, 0u);
  handle_shortcuts(app, ctx, {.enter = true});
  EXPECT_EQ(app.job_number, 1u);
  // Enter held down while the computation runs starts no second one.
  handle_shortcuts(app, ctx, {.enter = true});
  handle_shortcuts(app, ctx, {.enter = true});
  EXPECT_EQ(app.job_number, 1u);
  // Nor does Ctrl+Enter: one running computation of the page is enough, and one thread.
  handle_shortcuts(app, ctx, {.ctrl_enter = true, .enter = true});
  EXPECT_EQ(app.job_number, 1u);
  // Only the first Enter spawned a thread. Later presses, and Ctrl+Enter, leave the running job
  // alone.
  EXPECT_EQ(threads.size(), 1u);
  run_threads();
  take_messages(app, ctx);
  handle_shortcuts(app, ctx, {.ctrl_enter = true});
  EXPECT_EQ(app.job_number, 2u);
  run_threads();
  take_messages(app, ctx);
  handle_shortcuts(app, ctx, {.enter = true});
  EXPECT_EQ(app.job_number, 3u);
}

TEST_F(AppFixture, AFailureOnAWorkerThreadEndsThatJobOnlyAndThePageSaysWhatCouldNotBeDone) {
  // Real detached threads: a failure escaping one of them would end this test program.
  ctx.spawn = [](std::function<void()> body) {
    StackThread t;
    if (!start_thread(t, std::move(body))) return false;
    t.detach();
    return true;
  };
  auto settle = [&](App& app, const std::function<bool()>& done) {
    // No time budget: a loaded machine only makes this wait longer; a hang fails at the test's
    // time limit in ctest.
    for (;;) {
      take_messages(app, ctx);
      if (done()) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  };
  // No warm-up function for this test.
  ctx.backend.warm_up = nullptr;
  App app = make();
  open_capability(app, ctx, "corvane", "what_percent", true);
  settle(app, [&] { return !page(app).busy; });
  ASSERT_EQ(page(app).shown_figures.size(), 2u);

  ctx.backend.rasterize_svg = [](std::string_view, bool, float) -> std::optional<Raster> {
    throw std::runtime_error("the drawing library failed");
  };
  switch_theme(app, ctx);
  // A throw while redrawing sets redraw_failed instead of ending the program.
  settle(app, [&] { return page(app).redraw_failed; });
  EXPECT_FALSE(page(app).figures_dark);  // the figures shown before stay, in their theme
  EXPECT_EQ(page(app).shown_figures.size(), 2u);

  // The window goes on: the next computation is shown, and it clears the notice.
  ctx.backend.rasterize_svg = [](std::string_view, bool, float) -> std::optional<Raster> { return pixels(1); };
  request_compute(app, ctx);
  settle(app, [&] { return !page(app).busy; });
  // A new computation clears redraw_failed, and its figures follow the dark theme now in force.
  EXPECT_FALSE(page(app).redraw_failed);
  EXPECT_TRUE(page(app).figures_dark);

  // Whatever a job throws, its thread ends and the program does not.
  std::atomic<bool> after{false};
  StackThread t;
  // start_thread succeeds even though the body throws. After join, the same StackThread can start
  // another body, which runs.
  ASSERT_TRUE(start_thread(t, [] { throw std::logic_error("escaped"); }));
  t.join();
  ASSERT_TRUE(start_thread(t, [&] { after = true; }));
  t.join();
  EXPECT_TRUE(after);
}

TEST_F(AppFixture, ARequestWhileThePageComputesWaitsForTheRunningJob) {
  App app = make();
  open_capability(app, ctx, "corvane", "what_percent", true);
  page(app).form.fields[0].value = "30";
  request_compute(app, ctx);
  // While the page is busy, requests spawn no thread and take no job number.
  request_compute(app, ctx);
  EXPECT_EQ(threads.size(), 1u);
  EXPECT_EQ(app.job_number, 1u);
  run_threads();
  take_messages(app, ctx);
  // The running job's answer is shown, and one more job computes the inputs as they are now.
  ASSERT_TRUE(page(app).shown_answer);
  // The running job's answer for 12 is shown first. Then one job, not two, computes the current
  // 30.
  EXPECT_EQ(page(app).shown_answer->message, "what_percent:12");
  EXPECT_TRUE(page(app).busy);
  ASSERT_EQ(threads.size(), 1u);
  run_threads();
  take_messages(app, ctx);
  EXPECT_EQ(page(app).shown_answer->message, "what_percent:30");
  EXPECT_FALSE(page(app).busy);
  EXPECT_TRUE(threads.empty());
}

// ---- the channel ----

TEST(ResultChannel, ManySendersOneReceiverAndAClosedEnd) {
  auto [sender, receiver] = result_channel();
  std::vector<std::thread> senders;
  for (int t = 0; t < 4; ++t)
    senders.emplace_back([s = sender, t] {
      // i goes in as the job number and t as the page, so each message says which thread sent it
      // and in what order.
      for (uint64_t i = 0; i < 100; ++i) s.send(Rerendered{{}, i, false, static_cast<uint64_t>(t), 0});
    });
  for (auto& t : senders) t.join();
  std::vector<uint64_t> next(4, 0);
  size_t count = 0;
  while (auto m = receiver.try_receive()) {
    const auto& r = std::get<Rerendered>(*m);
    // Messages from different senders may interleave, but each sender's arrive in the order sent.
    EXPECT_EQ(r.job_number, next[r.page]++);  // each sender's messages in order
    ++count;
  }
  EXPECT_EQ(count, 400u);
  { ResultReceiver gone = std::move(receiver); }
  // Sending after the receiver has gone must not fail.
  sender.send(Rerendered{});  // dropped without harm
  // The moved-from receiver gives nothing.
  EXPECT_FALSE(receiver.try_receive());
}

}  // namespace
}  // namespace velqor
