// The figures entry: the request JSON in, at most four figure documents out.
#include "testing.hpp"
#include "xml.hpp"
#include "qz/figures/entry.hpp"

namespace qz {
namespace {

using namespace figtest;

struct CacheScope {
  CacheScope() { answer_cache_slot()->reset(); }
  ~CacheScope() { answer_cache_slot()->reset(); }
};

// Which figures are made depends on the time left, so every request here runs on a clock that
// moves only when a test moves it.
class RenderFigures : public ::testing::Test {
 protected:
  FigureClockScope clock_{&read_fake_now};
};

std::vector<Figure> figures_of(const Pack& pack, const std::string& key, const std::string& inputs,
                               std::optional<uint64_t> budget = {}) {
  FigureRequest req;
  req.pack = &pack;
  req.key = key;
  req.inputs = inputs_of(inputs);
  req.budget = budget;
  return render_figures(req);
}

std::vector<std::string> titles(const std::vector<Figure>& figs) {
  std::vector<std::string> out;
  for (const Figure& f : figs) out.push_back(f.title);
  return out;
}

void expect_documents(const std::vector<Figure>& figs, const std::string& figure_key) {
  EXPECT_LE(figs.size(), 4u);
  for (size_t i = 0; i < figs.size(); ++i) {
    SCOPED_TRACE(figs[i].title);
    EXPECT_EQ(figs[i].slug, figure_key + "-live-" + std::to_string(i + 1));
    EXPECT_EQ(xml_problem(figs[i].svg), "");
    EXPECT_TRUE(figs[i].svg.starts_with("<svg class=\"qzp\""));
    EXPECT_EQ(figs[i].svg.find("CLIPID"), std::string::npos);
  }
}

TEST_F(RenderFigures, TextInputsGiveLetterShiftAndPrefixes) {
  auto figs = figures_of(shared_pack(), "words", R"({"t": "Hello"})");
  EXPECT_EQ(titles(figs), (std::vector<std::string>{"How far each letter of t moves",
                                                    "Letters counted for growing prefixes of t"}));
  expect_documents(figs, "words");
  ASSERT_EQ(figs.size(), 2u);
  EXPECT_TRUE(figs[0].caption.ends_with(" Your inputs: t = Hello."));
}

TEST_F(RenderFigures, NumbersGiveSweepsAndChoiceBars) {
  auto figs = figures_of(shared_pack(), "lin", R"({"x": 2, "k": 3, "mode": "Fast"})");
  expect_documents(figs, "lin");
  // Three figures after the grid: no further sweep.
  EXPECT_EQ(titles(figs), (std::vector<std::string>{"The scaled length as the length varies",
                                                    "The scaled length for each choice of speed mode",
                                                    "How big it is over x and k"}));
}

TEST_F(RenderFigures, DataFiguresAfterTheSweep) {
  // The matrix input gives points in the plane, the matrix output a heat map; the sum is a sweep.
  auto figs = figures_of(shared_pack(), "vec", R"({"v": [1, 2], "m": [[1, 2], [3, 4], [5, 6]]})");
  expect_documents(figs, "vec");
  EXPECT_EQ(titles(figs), (std::vector<std::string>{"The sum as the values, entry 2 varies",
                                                    "The points of m in the plane",
                                                    "The doubled matrix, as computed (3 x 2)"}));
}

TEST_F(RenderFigures, TimeLimitLeavesOnlyFiguresThatNeedNoEvaluation) {
  // Each solve takes a quarter of a second on the test's clock: the answer is measured, then the
  // time is up, so the sweep goes and the figures drawn from the answer alone stay.
  Pack slow = figure_pack([](const std::string& key, const ArgMap& args) {
    advance_micros(250000);
    return figure_hook(key, args);
  });
  auto figs = figures_of(slow, "vec", R"({"v": [1, 2], "m": [[1, 2], [3, 4], [5, 6]]})");
  expect_documents(figs, "vec");
  EXPECT_EQ(titles(figs), (std::vector<std::string>{"The points of m in the plane",
                                                    "The doubled matrix, as computed (3 x 2)"}));
  // Just under the limit the same request still sweeps.
  Pack quick = figure_pack([](const std::string& key, const ArgMap& args) {
    advance_micros(1);
    return figure_hook(key, args);
  });
  figs = figures_of(quick, "vec", R"({"v": [1, 2], "m": [[1, 2], [3, 4], [5, 6]]})");
  ASSERT_FALSE(figs.empty());
  EXPECT_EQ(figs[0].title, "The sum as the values, entry 2 varies");
}

TEST_F(RenderFigures, NoFigureWithoutASolvedAnswer) {
  CacheScope cache;
  EXPECT_TRUE(figures_of(shared_pack(), "lin", R"({"x": -1, "k": 3})").empty());
  EXPECT_TRUE(figures_of(shared_pack(), "nothing", "{}").empty());
  for (const char* request : {"", "[]", "{", R"({"key": 3})", R"({"inputs": {}})", R"({"key": "lin", "inputs": {"x": -2}})"})
    EXPECT_EQ(render_figures(shared_pack(), request), "[]") << request;
}

TEST_F(RenderFigures, BudgetOfOneMakesOnlyTheAnswer) {
  Pack counting = figure_pack([](const std::string& key, const ArgMap& args) {
    ++hook_cost();  // counts the calls in the cost cell, which stays small
    return figure_hook(key, args);
  });
  CacheScope cache;
  hook_cost() = 0;
  std::string out = render_figures(counting, R"({"key": "lin", "inputs": {"x": 2, "k": 3}, "budget": 0})");
  EXPECT_EQ(hook_cost(), 1u);  // the measuring solve alone
  hook_cost() = 100;
  EXPECT_NE(out, "[]");  // figures that need no evaluation still come
}

TEST_F(RenderFigures, CachedAnswerIsUsed) {
  CacheScope cache;
  std::string request = R"({"key": "words", "inputs": {"t": "Hello"}, "ms": 2.5})";
  auto parsed = json_parse(request);
  // An answer the capability would never give proves where the figures came from.
  Outcome cached = solved(shared_pack(), "words", R"({"t": "Hello"})");
  cached.values[1].value = Json::string("Jgnnq");
  *answer_cache_slot() = CachedAnswer{cached, request_cache_key(std::get<Json>(parsed)), 500};
  std::string out = render_figures(shared_pack(), request);
  EXPECT_NE(out.find("How far each letter of t moves"), std::string::npos);
  EXPECT_NE(out.find(">HJ<"), std::string::npos);  // H to J: two places
  EXPECT_NE(out.find(">2<"), std::string::npos);

  // Another request does not take it (the cache key holds key, inputs and target, not the time).
  std::string other = render_figures(shared_pack(), R"({"key": "words", "inputs": {"t": "Hello"}, "target": "n"})");
  EXPECT_EQ(other.find(">HJ<"), std::string::npos);

  // A cached answer that is not solved is ignored.
  cached.outcome = "INVALID_INPUT";
  *answer_cache_slot() = CachedAnswer{cached, request_cache_key(std::get<Json>(parsed)), 500};
  EXPECT_EQ(render_figures(shared_pack(), request).find(">HJ<"), std::string::npos);
}

TEST_F(RenderFigures, ResponseShape) {
  CacheScope cache;
  std::string out = render_figures(shared_pack(), R"({"key": "words", "inputs": {"t": "Hello"}, "target": 5})");
  auto parsed = json_parse(out);
  ASSERT_TRUE(std::holds_alternative<Json>(parsed));
  const Json& arr = std::get<Json>(parsed);
  ASSERT_TRUE(arr.is_array());
  ASSERT_EQ(arr.items().size(), 2u);
  std::vector<std::string> keys;
  for (const auto& [k, v] : arr.items()[0].members()) keys.push_back(k);
  EXPECT_EQ(keys, (std::vector<std::string>{"slug", "title", "svg", "caption"}));
  EXPECT_EQ(arr.items()[1].find("slug")->text(), "words-live-2");
}

TEST_F(RenderFigures, UserTextsAreEscapedEverywhere) {
  // Markup, quotes and control characters typed by the user reach titles, captions and bodies.
  std::string nasty = R"(<b>Hi</b> & \"q\" \u0001\u001b[0m x)";
  auto figs = figures_of(shared_pack(), "words", std::string(R"({"t": ")") + nasty + R"("})");
  ASSERT_FALSE(figs.empty());
  expect_documents(figs, "words");
  for (const Figure& f : figs) {
    EXPECT_EQ(f.svg.find("<b>"), std::string::npos);
    EXPECT_EQ(f.svg.find('\x01'), std::string::npos);
    EXPECT_EQ(f.svg.find('\x1b'), std::string::npos);
  }
}

TEST_F(RenderFigures, WorkLimitIsLeftUnlimited) {
  hook_cost() = 100;
  figures_of(shared_pack(), "lin", R"({"x": 2, "k": 3})");
  EXPECT_EQ(work_limit(), UINT64_MAX);
  EXPECT_FALSE(work_interrupted());
}

}  // namespace
}  // namespace qz
