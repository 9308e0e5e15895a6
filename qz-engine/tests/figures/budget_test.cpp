// The evaluation budget of a figures request and the figure document.
#include <stdexcept>

#include "testing.hpp"

namespace qz {
namespace {

using namespace figtest;

// Means no step limit. Every evaluation is expected to leave work_limit() back at this value.
constexpr uint64_t kUnlimited = UINT64_MAX;
// These inputs solve "lin" to 6.0, as the measuring test checks.
const char* const kLin = R"({"x": 2, "k": 3})";

// Steps the engine itself spends around the hook for one solve of lin.
uint64_t engine_overhead() {
  // Sets the hook cost to zero so that the counted steps are the engine's own, then restores it.
  // Tests subtract this so that hook cost plus overhead lands on an exact step count.
  uint64_t saved = hook_cost();
  hook_cost() = 0;
  uint64_t before = work_steps();
  Outcome o;
  solve(o, shared_pack(), "lin", inputs_of(kLin), std::nullopt);
  hook_cost() = saved;
  return work_steps() - before;
}

struct CostScope {
  // Sets the hook cost for one test and restores it on scope exit, also when an ASSERT returns
  // early.
  explicit CostScope(uint64_t c) : saved(hook_cost()) { hook_cost() = c; }
  ~CostScope() { hook_cost() = saved; }
  uint64_t saved;
};

TEST(FigureBudget, BudgetFieldIsClamped) {
  const std::pair<std::optional<uint64_t>, uint64_t> cases[] = {
      {std::nullopt, 400}, {0, 1}, {1, 1}, {399, 399}, {400, 400}, {1000, 400}};
  for (const auto& [asked, want] : cases) EXPECT_EQ(make_figure_budget(shared_pack(), "lin", {}, asked, {}).budget, want);
}

TEST(FigureBudget, BudgetOfOneAdmitsOnlyTheMeasuringSolve) {
  // With budget 1 the only evaluation is the one that measures answer work, and its cost of 100 is
  // raised to the 2000-step minimum.
  CostScope cost(100);
  FigureBudget b = fake_clock_budget(shared_pack(), "lin", 1);
  EXPECT_EQ(figure_evaluations_left(b), 1u);
  auto first = evaluate_for_figure(b, inputs_of(kLin));
  ASSERT_TRUE(first);
  EXPECT_EQ(first->values[0].value.dump(), "6.0");
  EXPECT_EQ(b.answer_work, kMinAnswerWork);  // a cheap solve is taken as 2000 steps
  EXPECT_EQ(b.work_used, kMinAnswerWork);
  EXPECT_EQ(b.limited_evaluations, 0u);
  EXPECT_TRUE(budget_exhausted(b));
  EXPECT_EQ(figure_evaluations_left(b), 0u);
  EXPECT_FALSE(evaluate_for_figure(b, inputs_of(kLin)));
  EXPECT_EQ(b.evaluations, 1u);
  EXPECT_FALSE(b.interrupted);
}

TEST(FigureBudget, HeavyAnswerWithKnownTimeLiftsTheCap) {
  CostScope cost(30000);
  FigureBudget b = fake_clock_budget(shared_pack(), "lin", 1, 10.0);
  ASSERT_TRUE(evaluate_for_figure(b, inputs_of(kLin)));
  ASSERT_GE(*b.answer_work, 30000u);
  // Known time and an answer work of at least 30,000 steps raise the cap to 400 despite a budget
  // of 1. The second evaluation is the first one limited.
  EXPECT_EQ(evaluation_cap(b), 400u);
  EXPECT_FALSE(budget_exhausted(b));
  EXPECT_TRUE(evaluate_for_figure(b, inputs_of(kLin)));
  EXPECT_EQ(b.evaluations, 2u);
  EXPECT_EQ(b.limited_evaluations, 1u);
}

TEST(FigureBudget, Allowances) {
  FigureBudget b = make_figure_budget(shared_pack(), "lin", {}, 7, 10.0);
  b.answer_work = 30000;
  EXPECT_EQ(evaluation_cap(b), 400u);
  // The expected allowance with 10 ms and 30,000 steps is 45 answers' worth. With 0.5 ms it is the
  // cap times the answer work.
  EXPECT_EQ(evaluation_allowance(b), 1350000u);
  b.ms = 0.5;
  EXPECT_EQ(evaluation_allowance(b), 400u * 30000u);
  b.answer_work = 19999;
  // At 19,999 steps the cap falls back to the asked budget of 7.
  EXPECT_EQ(evaluation_cap(b), 7u);
  b.ms.reset();
  b.answer_work = 2000;
  b.budget = 400;
  // Without ms, budget 400 and 2000 steps give 600 answers' worth.
  EXPECT_EQ(evaluation_allowance(b), 1200000u);
  b.answer_work = kUnlimited / 2;
  EXPECT_EQ(evaluation_allowance(b), kUnlimited / 2);  // the products saturate before the halving
  b.ms = 1e-300;
  b.answer_work = kUnlimited;
  EXPECT_EQ(evaluation_allowance(b), kUnlimited);
}

TEST(FigureBudget, StepLimitOfOneEvaluation) {
  const uint64_t overhead = engine_overhead();
  struct Case {
    std::optional<double> ms;
    uint64_t answer_work;
    uint64_t limit;
  };
  const Case cases[] = {
      {10.0, 30000, 168750},   // allowance 1,350,000; one eighth exceeds 1.5 x 30,000
      {std::nullopt, 2000, 150000},  // allowance 1,200,000 with budget 400; one eighth again
  };
  for (const Case& c : cases) {
    // extra 0 lands exactly on the step limit and succeeds. extra 1 is one step over and must be
    // interrupted.
    for (uint64_t extra : {uint64_t{0}, uint64_t{1}}) {
      SCOPED_TRACE(c.limit + extra);
      // The hook costs the limit minus the engine's overhead plus extra, so the solve takes limit
      // + extra steps in all.
      CostScope cost(c.limit - overhead + extra);
      FigureBudget b = fake_clock_budget(shared_pack(), "lin", std::nullopt, c.ms);
      // Setting answer_work skips the measuring solve, so this evaluation is a limited one and
      // limited_work equals work_used.
      b.answer_work = c.answer_work;
      auto got = evaluate_for_figure(b, inputs_of(kLin));
      EXPECT_EQ(got.has_value(), extra == 0);
      EXPECT_EQ(b.interrupted, extra == 1);
      EXPECT_EQ(b.work_used, c.limit + extra);  // the failing step is counted
      EXPECT_EQ(b.limited_work, b.work_used);
      // After the evaluation the global limit is unlimited again and no interruption is left
      // pending.
      EXPECT_EQ(work_limit(), kUnlimited);
      EXPECT_FALSE(work_interrupted());
    }
  }
}

TEST(FigureBudget, StepLimitNeverExceedsWhatIsLeft) {
  const uint64_t overhead = engine_overhead();
  CostScope cost(5000);
  FigureBudget b = fake_clock_budget(shared_pack(), "lin");
  b.answer_work = 2000;
  b.work_used = evaluation_allowance(b) - 2900;  // the limit is what is left, not 150,000
  ASSERT_GT(5000 + overhead, 2900u);
  EXPECT_FALSE(evaluate_for_figure(b, inputs_of(kLin)));
  EXPECT_TRUE(b.interrupted);
  // The step that went one past the allowance is counted, as in the exact-limit test.
  EXPECT_EQ(b.work_used, evaluation_allowance(b) + 1);
  // Spent allowance: refused before anything is counted.
  uint64_t evaluations = b.evaluations;
  EXPECT_FALSE(evaluate_for_figure(b, inputs_of(kLin)));
  EXPECT_FALSE(b.interrupted);
  // A refused call counts no evaluation.
  EXPECT_EQ(b.evaluations, evaluations);
}

TEST(FigureBudget, WorkUsedAtTheAllowanceRefuses) {
  FigureBudget b = fake_clock_budget(shared_pack(), "lin");
  b.answer_work = 2000;
  b.work_used = evaluation_allowance(b);
  EXPECT_TRUE(budget_exhausted(b));
  EXPECT_FALSE(evaluate_for_figure(b, inputs_of(kLin)));
  EXPECT_EQ(b.evaluations, 0u);
  EXPECT_EQ(figure_evaluations_left(b), 0u);
}

TEST(FigureBudget, CutOffAndNotSolvedAreApart) {
  CostScope cost(10);
  FigureBudget b = fake_clock_budget(shared_pack(), "lin");
  b.answer_work = 2000;
  EXPECT_FALSE(evaluate_for_figure(b, inputs_of(R"({"x": -1, "k": 3})")));  // refused by the capability
  EXPECT_FALSE(b.interrupted);
  EXPECT_EQ(b.limited_evaluations, 1u);
  // A cost far above any step limit makes the next solve stop.
  hook_cost() = 10000000;
  EXPECT_FALSE(evaluate_for_figure(b, inputs_of(kLin)));
  EXPECT_TRUE(b.interrupted);
  hook_cost() = 10;
  // A later cheap evaluation succeeds and clears the interrupted flag.
  EXPECT_TRUE(evaluate_for_figure(b, inputs_of(kLin)));
  EXPECT_FALSE(b.interrupted);
}

TEST(FigureBudget, MeasuringSolveThatFailsStillMeasures) {
  // The refused measuring solve still records its cost of at least 2500 steps as the answer work.
  CostScope cost(2500);
  FigureBudget b = fake_clock_budget(shared_pack(), "lin");
  EXPECT_FALSE(evaluate_for_figure(b, inputs_of(R"({"x": -1, "k": 3})")));
  ASSERT_TRUE(b.answer_work);
  EXPECT_GE(*b.answer_work, 2500u);
  EXPECT_EQ(b.work_used, *b.answer_work);
}

TEST(FigureBudget, TimeLimit) {
  FigureBudget b = fake_clock_budget(shared_pack(), "lin");
  b.answer_work = 2000;
  // 249,999 microseconds are still within the time limit, and one more microsecond exhausts it.
  advance_micros(249999);
  EXPECT_FALSE(budget_exhausted(b));
  EXPECT_TRUE(evaluate_for_figure(b, inputs_of(kLin)));
  advance_micros(1);
  EXPECT_TRUE(budget_exhausted(b));
  EXPECT_EQ(figure_evaluations_left(b), 0u);
  EXPECT_FALSE(evaluate_for_figure(b, inputs_of(kLin)));
  EXPECT_EQ(b.evaluations, 1u);
  // A clock that reads earlier than the start counts as no time at all.
  b.start = fake_now() + std::chrono::seconds(5);
  EXPECT_EQ(elapsed_micros(b), 0u);
}

TEST(FigureBudget, EvaluationsLeft) {
  FigureBudget b = fake_clock_budget(shared_pack(), "lin");
  EXPECT_EQ(figure_evaluations_left(b), 400u);
  b.answer_work = 100000;  // allowance 60,000,000 without ms: 600 answers' worth, the cap is lower
  EXPECT_EQ(figure_evaluations_left(b), 400u);
  b.work_used = 59000000;  // 1,000,000 left: 10 answers' worth when none was limited yet
  EXPECT_EQ(figure_evaluations_left(b), 10u);
  b.limited_evaluations = 4;
  b.limited_work = 1000000;  // 250,000 per evaluation
  EXPECT_EQ(figure_evaluations_left(b), 4u);
  b.work_used = 0;
  b.evaluations = 10;
  advance_micros(50000);  // 5,000 us per evaluation, 200,000 us left
  // The time term allows 200,000 / 5,000 = 40, which is below the 240 that the work term allows.
  EXPECT_EQ(figure_evaluations_left(b), 40u);
  b.evaluations = 0;  // no evaluation yet: no time term
  // 60,000,000 steps left at 250,000 per limited evaluation gives 240.
  EXPECT_EQ(figure_evaluations_left(b), 240u);
}

TEST(FigureBudget, LimitRestoredWhenTheSolveStopsAbruptly) {
  // A pack whose hook throws, used to check that the step limit is restored on exit by an
  // exception.
  Pack throwing = figure_pack([](const std::string&, const ArgMap&) -> NativeOutcome {
    throw std::runtime_error("stopped");
  });
  FigureBudget b = fake_clock_budget(throwing, "lin");
  b.answer_work = 2000;
  EXPECT_THROW(evaluate_for_figure(b, inputs_of(kLin)), std::runtime_error);
  EXPECT_EQ(work_limit(), kUnlimited);
}

// ---------------------------------------------------------------- document

FigureSketch sketch(std::string title, std::string body = "<g/>", std::string caption = "Cap.") {
  return {std::move(title), std::move(body), std::move(caption)};
}

TEST(FigureDocument, StylesheetIsFixed) {
  const std::string& css = figure_stylesheet();
  // The stylesheet is a fixed text without spaces. Its size and both ends are pinned.
  EXPECT_EQ(css.size(), 1230u);
  EXPECT_EQ(css.substr(0, 40), ".qzp-g{stroke:#8a879455;stroke-width:1}.");
  EXPECT_EQ(css.find(' '), std::string::npos);
  EXPECT_TRUE(css.ends_with(".qzp-ht{fill:#7f7c8a;font-family:ui-monospace,Menlo,Consolas,monospace}"));
}

TEST(FigureDocument, WholeDocument) {
  std::vector<Figure> figs;
  // The title and caption are escaped for XML, the inputs text is appended to the caption, and the
  // CLIPID placeholder becomes an id built from the slug and the figure number.
  figure_document(" Your inputs: a = 1.", "what-percent", figs,
                  sketch("A < B & C", "<clipPath id=\"CLIPID\"/><g clip-path=\"url(#CLIPID)\"/>", "It's \"it\"."));
  ASSERT_EQ(figs.size(), 1u);
  EXPECT_EQ(figs[0].slug, "what-percent-live-1");
  EXPECT_EQ(figs[0].title, "A < B & C");
  EXPECT_EQ(figs[0].caption, "It's \"it\". Your inputs: a = 1.");
  EXPECT_EQ(figs[0].svg,
            "<svg class=\"qzp\" viewBox=\"0 0 520 340\" role=\"img\" aria-labelledby=\"qzr-what-percent-1-t\" "
            "aria-describedby=\"qzr-what-percent-1-d\" xmlns=\"http://www.w3.org/2000/svg\" "
            "font-family=\"system-ui, sans-serif\" font-size=\"12\" width=\"520\" height=\"340\"><style>" +
                figure_stylesheet() +
                "</style><title id=\"qzr-what-percent-1-t\">A &lt; B &amp; C</title>"
                "<desc id=\"qzr-what-percent-1-d\">It's &quot;it&quot;. Your inputs: a = 1.</desc>"
                "<clipPath id=\"qzr-what-percent-1-k\"/><g clip-path=\"url(#qzr-what-percent-1-k)\"/></svg>");
}

TEST(FigureDocument, AtMostFourNumberedInOrder) {
  std::vector<Figure> figs;
  // An absent sketch adds no figure.
  figure_document("", "k", figs, std::nullopt);
  EXPECT_TRUE(figs.empty());
  // Five sketches are offered, and the fifth is dropped once four figures exist.
  for (int i = 1; i <= 5; ++i) figure_document("", "k", figs, sketch("t" + std::to_string(i), "<g id=\"CLIPID\"/>"));
  ASSERT_EQ(figs.size(), 4u);
  for (size_t i = 0; i < 4; ++i) {
    std::string n = std::to_string(i + 1);
    EXPECT_EQ(figs[i].title, "t" + n);
    EXPECT_EQ(figs[i].slug, "k-live-" + n);
    // Each figure's CLIPID becomes its own numbered id, so ids stay distinct across figures of one
    // document.
    EXPECT_NE(figs[i].svg.find("<g id=\"qzr-k-" + n + "-k\"/>"), std::string::npos);
    EXPECT_EQ(figs[i].caption, "Cap.");  // no inputs: the caption alone
  }
}

}  // namespace
}  // namespace qz
