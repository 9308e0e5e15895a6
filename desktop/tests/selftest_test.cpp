/*
 * Checks the text report and exit code of run_selftest, which takes every dependency through
 * SelftestServices: computing, figures, reading questions, forms, model data, output, verbose flag
 * and processor count. SelftestRun fills these with fakes under which every capability is solved,
 * explained and drawn, and it collects output. Each test then replaces one service to force a
 * failure. Report lines are picked out by prefix: header, column heading, model row, ASK, MATH,
 * indented listings and a final SUMMARY ending in PASS or FAIL, with code 0 or 1 to match.
 */
#include "selftest.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <mutex>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "json_testing.hpp"

namespace velqor {
namespace {

// getline drops each newline, so a trailing newline adds no empty last line.
std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) out.push_back(line);
  return out;
}

// rfind with position 0 can only match at the start, making this a prefix test.
std::vector<std::string> starting_with(const std::vector<std::string>& lines, std::string_view prefix) {
  std::vector<std::string> out;
  for (const std::string& l : lines)
    if (l.rfind(prefix, 0) == 0) out.push_back(l);
  return out;
}

// The catalogue's keys in its order: the order in which the self-test computes them.
std::vector<std::string> catalogue_keys() {
  std::vector<std::string> keys;
  for (const IndexTopic& t : MODEL_INDEX()[0].topics)
    for (const IndexCap& c : t.caps) keys.push_back(c.key);
  return keys;
}

// request is what the self-test passes on to the figures service; the UndrawnFigure test relies on
// this. Only an explanation makes an answer count as explained.
ComputedAnswer solved_answer(bool explained) {
  ComputedAnswer a;
  a.outcome = "SOLVED";
  a.solved = true;
  a.request = "{}";
  if (explained) a.explanation = "because";
  return a;
}

// A figure without a raster counts as not drawn.
FigureView figure(std::string slug, bool drawn) {
  FigureView f;
  f.slug = std::move(slug);
  if (drawn) f.raster = std::make_shared<Raster>();
  return f;
}

// Fakes for the computing and reading services: every capability solved and explained, one
// drawn figure each, every question read as its own capability. Output is collected.
struct SelftestRun {
  SelftestServices services;
  std::string out;
  std::string err;
  // Guards out and err, since the callbacks may be called from the self-test's worker threads.
  std::mutex lock;
  // Stays -1 until lines() has run the self-test.
  int code = -1;

  SelftestRun() {
    services.compute = [](const BuiltinModel&, const CapabilityForm&) { return solved_answer(true); };
    services.figures = [](const qz::Pack& (*)(), std::string_view, bool, float) {
      return std::vector<FigureView>{figure("plot", true)};
    };
    // A notice for every question means no example question is read as its own capability.
    services.read = [](std::string_view) -> QuestionResult {
      return AskNotice{};
    };
    services.out = [this](const std::string& s) {
      std::lock_guard<std::mutex> hold(lock);
      out += s;
    };
    services.err = [this](const std::string& s) {
      std::lock_guard<std::mutex> hold(lock);
      err += s;
    };
    // Fixed false so the environment is not consulted; tests set it to nullptr to make it read the
    // variable.
    services.verbose = [] { return false; };
  }

  std::vector<std::string> lines() {
    code = run_selftest(services);
    return lines_of(out);
  }
};

TEST(Selftest, ReportOfAPassingRun) {
  SelftestRun run;
  run.services.processors = 3;
  std::vector<std::string> lines = run.lines();
  EXPECT_EQ(run.code, 0);
  ASSERT_GE(lines.size(), 6u);
  EXPECT_EQ(lines[0], "VELQOR Corvane 1.2.0 self-test: 1 models");
  EXPECT_EQ(lines[1], "model                       caps  solved  figures  explain        ms");
  EXPECT_EQ(lines[2].substr(0, 59), "corvane                      100     100      100      100 ");
  // Column widths 26, 6, 8, 9, 9 and 10 give a 68-character row.
  EXPECT_EQ(lines[2].size(), 26u + 6 + 8 + 9 + 9 + 10);
  EXPECT_EQ(lines[3].rfind("ASK ", 0), 0u);
  EXPECT_EQ(lines[4], "MATH formulas=100 typeset=100 (100.00%) shown_as_text=0 conditions=151 "
                      "conditions_with_typeset_math=103 failed=0");
  const std::string& summary = lines.back();
  EXPECT_EQ(summary.rfind("SUMMARY models=1 capabilities=100 solved=100 not_answered=0 crashed=0 figures=100 "
                          "(capabilities with figures 100) figures_not_drawn=0 explained=100 slowest=",
                          0),
            0u)
      << summary;
  EXPECT_NE(summary.find(" threads=3 => PASS"), std::string::npos) << summary;
  EXPECT_EQ(summary.substr(summary.size() - 4), "PASS");
  // Six lines means no crash, not-answered, figure or formula listing was printed.
  EXPECT_EQ(lines.size(), 6u);
  EXPECT_EQ(run.err, "");
}

TEST(Selftest, PoolSize) {
  // Processors map to threads as 1 to 1, 0 (unknown) to 2, and 20 to a cap of 8.
  const std::pair<unsigned, const char*> cases[] = {{1, "threads=1 "}, {0, "threads=2 "}, {20, "threads=8 "}};
  for (const auto& [processors, shown] : cases) {
    SelftestRun run;
    run.services.processors = processors;
    run.lines();
    EXPECT_NE(run.out.find(shown), std::string::npos) << processors;
    EXPECT_EQ(run.code, 0);
  }
}

TEST(Selftest, CrashedCapabilityIsListedAndFailsQuietly) {
  for (bool verbose : {false, true}) {
    SelftestRun run;
    run.services.verbose = [verbose] { return verbose; };
    // A thrown exception counts as crashed, not as not answered. The other 99 are solved but
    // unexplained, so explained drops to 0.
    run.services.compute = [](const BuiltinModel&, const CapabilityForm& form) {
      if (form.key == "what_percent") throw std::runtime_error("boom");
      return solved_answer(false);
    };
    std::vector<std::string> lines = run.lines();
    EXPECT_EQ(run.code, 1);
    EXPECT_EQ(starting_with(lines, "  crashed: "), std::vector<std::string>{"  crashed: corvane/what_percent"});
    EXPECT_TRUE(starting_with(lines, "  not answered: ").empty());
    EXPECT_NE(lines.back().find("solved=99 not_answered=0 crashed=1 "), std::string::npos) << lines.back();
    EXPECT_NE(lines.back().find("explained=0 "), std::string::npos);
    EXPECT_EQ(lines.back().substr(lines.back().size() - 4), "FAIL");
    // Verbose output goes to err, starting with the model's start line and including the exception
    // text.
    if (verbose) {
      EXPECT_EQ(run.err.rfind("start corvane\n", 0), 0u) << run.err;
      EXPECT_NE(run.err.find("boom"), std::string::npos) << run.err;
    } else {
      EXPECT_EQ(run.err, "") << "nothing of the crash is printed";
    }
  }
}

TEST(Selftest, VerboseWhenTheVariableIsSetEvenEmpty) {
  // Any presence of the variable, even empty or "0", turns verbose on; only unsetting it turns it
  // off.
  for (const char* value : {static_cast<const char*>(nullptr), "", "0"}) {
    if (value)
      setenv("VELQOR_SELFTEST_VERBOSE", value, 1);
    else
      unsetenv("VELQOR_SELFTEST_VERBOSE");
    SelftestRun run;
    run.services.verbose = nullptr;  // read from the environment
    run.lines();
    EXPECT_EQ(run.err, value ? "start corvane\n" : "") << (value ? value : "unset");
  }
  // Removed again so that later tests see no leftover variable.
  unsetenv("VELQOR_SELFTEST_VERBOSE");
}

TEST(Selftest, NotAnsweredListShowsTheFirstFortyAndCountsAll) {
  const std::vector<std::string> keys = catalogue_keys();
  // The first 45 capabilities in catalogue order fail. Only 40 are listed, in that order, but all
  // 45 are counted, and figures are asked only for the 55 that are solved.
  const std::set<std::string> failing(keys.begin(), keys.begin() + 45);
  SelftestRun run;
  run.services.compute = [&](const BuiltinModel&, const CapabilityForm& form) {
    if (!failing.count(form.key)) return solved_answer(true);
    ComputedAnswer a;
    a.outcome = "INVALID_INPUT";
    a.message = "no good";
    return a;
  };
  std::vector<std::string> lines = run.lines();
  std::vector<std::string> listed = starting_with(lines, "  not answered: ");
  ASSERT_EQ(listed.size(), 40u);
  EXPECT_EQ(listed[0], "  not answered: corvane/" + keys[0] + ": INVALID_INPUT no good");
  EXPECT_EQ(listed[39], "  not answered: corvane/" + keys[39] + ": INVALID_INPUT no good");
  EXPECT_NE(lines.back().find("capabilities=100 solved=55 not_answered=45 "), std::string::npos) << lines.back();
  EXPECT_NE(lines.back().find("figures=55 (capabilities with figures 55)"), std::string::npos)
      << "no figures are asked for an answer that is not solved";
  EXPECT_EQ(run.code, 1);
}

TEST(Selftest, CapabilityWithoutAFormIsNotAnswered) {
  SelftestRun run;
  // A capability without a form is reported as not answered, with its own reason instead of an
  // outcome.
  run.services.form = [](std::string_view key) -> std::optional<CapabilityForm> {
    if (key == "heron_area") return std::nullopt;
    return capability_form(key);
  };
  std::vector<std::string> lines = run.lines();
  EXPECT_EQ(starting_with(lines, "  not answered: "),
            std::vector<std::string>{"  not answered: corvane/heron_area: not in the model's data"});
  EXPECT_EQ(run.code, 1);
}

TEST(Selftest, UndrawnFigureFailsTheRun) {
  SelftestRun run;
  run.services.compute = [](const BuiltinModel&, const CapabilityForm& form) {
    ComputedAnswer a = solved_answer(true);
    a.request = form.key;
    return a;
  };
  // The figures service receives the answer's request, a light theme and scale 1. For what_percent
  // it returns a second figure that is not drawn, which makes 101 figures over 100 capabilities.
  run.services.figures = [&](const qz::Pack& (*)(), std::string_view request, bool dark, float scale) {
    EXPECT_FALSE(dark);
    EXPECT_EQ(scale, 1.0f);
    if (request != "what_percent") return std::vector<FigureView>{figure("a", true)};
    return std::vector<FigureView>{figure("a", true), figure("b", false)};
  };
  std::vector<std::string> lines = run.lines();
  EXPECT_EQ(starting_with(lines, "  figure not drawn: "),
            std::vector<std::string>{"  figure not drawn: corvane/what_percent#b"});
  EXPECT_NE(lines.back().find("figures=101 (capabilities with figures 100) figures_not_drawn=1 "), std::string::npos)
      << lines.back();
  EXPECT_EQ(run.code, 1);
}

TEST(Selftest, QuestionCounts) {
  const struct {
    std::function<QuestionResult(std::string_view)> read;
    const char* line;
  } cases[] = {
      {[](std::string_view) -> QuestionResult { return AskNotice{}; },
       "ASK example_questions=100 read_as_own_capability=0 (0.0%) own_in_top6=0 (0.0%)"},
      {[](std::string_view q) -> QuestionResult {
         // Read as its own capability: the key whose example question this is.
         for (const auto& [key, cap] : model_data(0).caps)
           if (cap.question == q) {
             AskReading r;
             r.hit = make_search_hit("corvane", key, "", "", 1);
             // Every other question is read as another capability that names its own second.
             if (key.size() % 2 == 0) {
               r.alternatives = {r.hit};
               r.hit = make_search_hit("corvane", "x", "", "", 1);
             }
             return r;
           }
         return AskNotice{};
       },
       nullptr},
  };
  for (const auto& c : cases) {
    SelftestRun run;
    run.services.read = c.read;
    std::vector<std::string> ask = starting_with(run.lines(), "ASK ");
    ASSERT_EQ(ask.size(), 1u);
    if (c.line) {
      EXPECT_EQ(ask[0], c.line);
      continue;
    }
    unsigned even = 0;
    for (const auto& [key, cap] : model_data(0).caps) even += key.size() % 2 == 0;
    char expected[160];
    std::snprintf(expected, sizeof expected,
                  "ASK example_questions=100 read_as_own_capability=%u (%.1f%%) own_in_top6=100 (100.0%%)", 100 - even,
                  100.0 - even);
    EXPECT_EQ(ask[0], expected);
  }

  // Clearing every example question leaves the ASK line at zeros, and the run still passes.
  ModelData silent = model_data(0);
  for (auto& [key, cap] : silent.caps) cap.question.clear();
  SelftestRun run;
  run.services.data = [&](size_t) -> const ModelData& { return silent; };
  EXPECT_EQ(starting_with(run.lines(), "ASK "),
            std::vector<std::string>{"ASK example_questions=0 read_as_own_capability=0 (0.0%) own_in_top6=0 (0.0%)"});
  EXPECT_EQ(run.code, 0) << "questions never decide the verdict";
}

TEST(Selftest, FormulasThatCannotBeTypesetAreListedAndFail) {
  ModelData broken = model_data(0);
  const std::vector<std::string> keys = catalogue_keys();
  for (size_t i = 0; i < 24; ++i) broken.caps.at(keys[i]).math = testing::parse(R"(["no-such-tag", "x"])");
  CapData& with_condition = broken.caps.at(keys[30]);
  with_condition.cond_math.push_back(testing::parse(R"(["no-such-tag"])"));
  with_condition.conditions.push_back("x > 0");

  SelftestRun run;
  run.services.data = [&](size_t) -> const ModelData& { return broken; };
  std::vector<std::string> lines = run.lines();
  std::vector<std::string> listed = starting_with(lines, "  formula not typeset: ");
  EXPECT_EQ(listed.size(), 20u);
  for (const std::string& l : listed) EXPECT_NE(l.find("no-such-tag"), std::string::npos) << l;
  std::vector<std::string> math = starting_with(lines, "MATH ");
  ASSERT_EQ(math.size(), 1u);
  EXPECT_EQ(math[0], "MATH formulas=100 typeset=76 (76.00%) shown_as_text=24 conditions=152 "
                     "conditions_with_typeset_math=103 failed=25");
  EXPECT_EQ(run.code, 1);
  EXPECT_EQ(lines.back().substr(lines.back().size() - 4), "FAIL");

  ModelData one = model_data(0);
  // Replaces what_percent's condition math with one that is not typeset; its listing line names
  // the capability with "(condition)".
  one.caps.at("what_percent").cond_math = {testing::parse(R"(["i"])")};
  SelftestRun condition;
  condition.services.data = [&](size_t) -> const ModelData& { return one; };
  std::vector<std::string> failed = starting_with(condition.lines(), "  formula not typeset: ");
  ASSERT_EQ(failed.size(), 1u);
  EXPECT_EQ(failed[0].rfind("  formula not typeset: corvane/what_percent (condition): ", 0), 0u) << failed[0];
}

}  // namespace
}  // namespace velqor
