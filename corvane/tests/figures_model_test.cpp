// Figures of the built-in model: the worked example of every capability gives well-formed,
// numbered figure documents, and several capabilities give the kinds made for them.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <variant>

#include "../../qz-engine/tests/figures/xml.hpp"
#include "case_helpers.hpp"
#include "corvane/lib.hpp"
#include "qz/figures/entry.hpp"
#include "qz/runtime/value.hpp"

namespace corvane {
namespace {

using qz::Json;

std::vector<qz::Figure> figures_of(const Json& request) {
  std::string out = qz::render_figures(native_table(), request.dump());
  std::vector<qz::Figure> figs;
  auto parsed = qz::json_parse(out);
  if (!std::holds_alternative<Json>(parsed)) {
    ADD_FAILURE() << "not JSON: " << out.substr(0, 200);
    return figs;
  }
  for (const Json& f : std::get<Json>(parsed).items())
    figs.push_back({f.find("slug")->text(), f.find("title")->text(), f.find("svg")->text(), f.find("caption")->text()});
  return figs;
}

// Which figures are made depends on the time left; a clock that never moves keeps a loaded
// machine from cutting them.
qz::FigureBudget::Clock::time_point stopped_clock() { return {}; }

class ModelFigures : public ::testing::Test {
 protected:
  qz::FigureClockScope clock_{&stopped_clock};
};

const qz::Procedure& procedure(const std::string& key) { return *qz::find_capability(native_table().procedures, key); }

TEST_F(ModelFigures, EveryWorkedExampleGivesWellFormedDocuments) {
  size_t with_figures = 0;
  for (const qz::Procedure& p : native_table().procedures) {
    SCOPED_TRACE(p.key);
    Json request = worked_request(p.structured_example);
    ASSERT_EQ(request.find("key")->text(), p.key);
    std::vector<qz::Figure> figs = figures_of(request);
    EXPECT_LE(figs.size(), 4u);
    with_figures += !figs.empty();
    std::string figure_key = qz::figure_key_of(p.key);
    for (size_t n = 0; n < figs.size(); ++n) {
      SCOPED_TRACE(figs[n].title);
      EXPECT_EQ(figs[n].slug, figure_key + "-live-" + std::to_string(n + 1));
      EXPECT_EQ(qz::figtest::xml_problem(figs[n].svg), "");
      EXPECT_EQ(figs[n].svg.find("CLIPID"), std::string::npos);
      EXPECT_NE(figs[n].svg.find("id=\"qzr-" + figure_key + "-" + std::to_string(n + 1) + "-t\""), std::string::npos);
      EXPECT_FALSE(figs[n].title.empty());
      EXPECT_NE(figs[n].caption.find(" Your inputs: "), std::string::npos);
    }
    EXPECT_EQ(qz::work_limit(), UINT64_MAX);
  }
  // Every worked example is solved, and nearly every answer has a number to draw.
  EXPECT_GE(with_figures, 95u);
}

TEST_F(ModelFigures, KindsMadeForTheirCapabilities) {
  struct Case {
    const char* key;
    const char* title;  // a figure among those of the worked example
  };
  const Case cases[] = {
      {"what_percent", "Part as a percentage of whole as the part varies"},
      {"fraction_arithmetic", "The result as a decimal for each choice of the operation"},
      {"polar_to_rectangular", "X = r cos(theta) for each choice of degrees or radians"},
      {"right_triangle_angle_side", "The hypotenuse for each choice of which side is known"},
      {"linear_system_3x3", "The value of x as augmented matrix, one row a b c d per equation... varies"},
      {"evaluate_function", "F(x0) as the number 2 in expression (2x^2 - 3x + 1) varies"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    std::vector<qz::Figure> figs = figures_of(worked_request(procedure(c.key).structured_example));
    std::string all;
    for (const qz::Figure& f : figs) all += f.title + "\n";
    EXPECT_NE(all.find(std::string(c.title) + "\n"), std::string::npos) << all;
  }
}

TEST_F(ModelFigures, TypedTextsAreEscaped) {
  // A formula typed with markup characters reaches the captions and the inputs note.
  Json request = Json::object(
      {{"key", Json::string("evaluate_function")},
       {"inputs", Json::object({{"expression", Json::string("x<2 & \"x\"\x01 + 1")}, {"x", Json::number(int64_t{3})}})}});
  std::vector<qz::Figure> figs = figures_of(request);
  for (const qz::Figure& f : figs) {
    EXPECT_EQ(qz::figtest::xml_problem(f.svg), "") << f.title;
    EXPECT_EQ(f.svg.find('\x01'), std::string::npos);
  }
}

}  // namespace
}  // namespace corvane
